/*
 * Packs application records and view bookmarks for drag, clipboard and files, and unpacks them on
 * the receiving side. The layout is a 4-byte length, a header block and then the object data;
 * FillDataSource builds it and offers it in several formats. Receivers go through
 * CommonGetObjectFile, which finds the bytes in whichever format is present, and then
 * ReadFileHeader. Files opened from the desktop arrive as messages at a hidden dispatcher and go
 * to OnShellOpen, which asks the registered handlers before it opens a bookmark. Initialize has to
 * run first, since it sets the extension, own format and database identity used here.
 */
#include "uiframe/shell/ddm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/registry.h"
#include "platform/core/temp_file.h"
#include "platform/core/text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell_integration.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

constexpr const char* kNotInName = "\\/:*?\"<>|";
constexpr size_t kGrowStep = 1024;
// These sizes depend on each other: a group with one item is 4 + 332 = 336 bytes, and the name
// field ends its descriptor, 72 + 260 = 332.
constexpr size_t kGroupBytes = 336, kDescriptorBytes = 332, kDescriptorNameAt = 72, kDescriptorName = 260;
constexpr uint32_t kGroupFlags = 0x8040;
constexpr int kMaxTempTries = 32;
constexpr size_t kMaxLinkPath = 260;
constexpr size_t kCopyBlock = 16384;
constexpr const char* kBridgeProgram = "shellbridge";

void PutDWord(std::string& out, size_t at, uint32_t v) {
    // The low byte goes first whatever the machine's byte order, so 0x8040 becomes 40 80 00 00.
    // The string must already reach to at + 4, as nothing is grown here.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetDWord(std::string_view in, size_t at) {
    uint32_t v = 0;
    // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would
    // otherwise spread ones over the higher bytes.
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// The rest of a file from its position, in blocks.
std::string ReadRest(ov::FileObject& file) {
    std::string out;
    char block[kCopyBlock];
    for (size_t n; (n = file.Read(block, sizeof block)) > 0;) out.append(block, n);
    return out;
}

// The file's name with " (n)" before its extension.
std::string NumberedName(const std::string& name, int n) {
    if (n < 2) return name;
    const size_t dot = name.rfind('.');
    char number[16];
    std::snprintf(number, sizeof number, " (%d)", n);
    // A dot in first place starts the name and not an extension, so ".memo" becomes ".memo (2)",
    // while "a.b.memo" becomes "a.b (2).memo".
    if (dot == std::string::npos || dot == 0) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

// The window that receives the channel's posts and hands the listed messages to the manager. It
// holds a plain reference, so it must not outlive the manager; everything else gets the default
// treatment.
class COVDispatcherWnd : public ovui::Window {
public:
    explicit COVDispatcherWnd(COVDDM& ddm) : m_ddm(ddm) {}

protected:
    intptr_t onMessage(const ovui::Message& msg) override {
        // Only the channel posts these here, each with its data waiting.
        if (msg.message == COVDDM::kMsgShellOpen ||
            std::find(std::begin(COVDDM::kOutsideMessages), std::end(COVDDM::kOutsideMessages), msg.message) !=
                std::end(COVDDM::kOutsideMessages))
            return m_ddm.DispatcherMessage(msg);
        return ovui::Window::onMessage(msg);
    }

private:
    COVDDM& m_ddm;
};

}  // namespace

uint16_t OVFormatFileContents() { return ovui::Clipboard::registerFormat("FileContents"); }
uint16_t OVFormatFileGroupDescriptor() { return ovui::Clipboard::registerFormat("FileGroupDescriptor"); }
uint16_t OVFormatFileName() { return ovui::Clipboard::registerFormat("FileName"); }

// --- Files ------------------------------------------------------------------------------------

size_t COVBytesFile::Read(void* data, size_t size) {
    // Seek accepts positions past the end, so this test must come before the subtraction below,
    // which would otherwise wrap to a huge count.
    if (m_position >= m_bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(size, m_bytes.size() - m_position);
    std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

bool COVBytesFile::Seek(uint64_t position) {
    m_position = position;
    return true;
}

// --- The data source ----------------------------------------------------------------------------

COVDDMDataSource::~COVDDMDataSource() {
    // The temporary file lives as long as the data source, so a receiver that was given its path
    // can read it only until then.
    if (!m_strTempPath.empty()) std::remove(m_strTempPath.c_str());
}

// Puts the block's size before it, as ReadFileHeader expects: "abc" becomes 03 00 00 00 followed
// by the three letters.
std::string COVDDM::WithLength(const std::string& block) {
    std::string out(4, '\0');
    PutDWord(out, 0, static_cast<uint32_t>(block.size()));
    return out + block;
}

// The length and header alone, without object data. This is what the own format carries, enough
// for type, name, identity and bookmark.
std::string COVDDMDataSource::HeaderBytes() const { return COVDDM::WithLength(m_header); }

std::string COVDDMDataSource::FileBytes() const { return HeaderBytes() + m_objectData; }

std::string COVDDMDataSource::GroupDescriptor() const {
    std::string out(kGroupBytes, '\0');
    PutDWord(out, 0, 1);
    PutDWord(out, 4, kGroupFlags);
    const size_t item = 4;
    // The announced size must equal that of FileBytes: a header of 100 bytes and data of 50 give 4
    // + 100 + 50 = 154.
    PutDWord(out, item + 68, static_cast<uint32_t>(4 + m_header.size() + m_objectData.size()));
    // At most 259 bytes of the name are copied. The buffer started as zeros, so at least one zero
    // remains to end the name.
    const size_t n = std::min(m_strFileName.size(), kDescriptorName - 1);
    std::memcpy(out.data() + item + kDescriptorNameAt, m_strFileName.data(), n);
    return out;
}

std::string COVDDMDataSource::TemporaryFile() {
    if (m_bTempTried) return m_strTempPath;
    // Set before the attempt, so a failure is final too: later calls return the empty path and do
    // not try again.
    m_bTempTried = 1;
    std::string error;
    const auto folder = ov::PrivateTempFolder(error);
    if (!folder) return {};
    const std::string bytes = FileBytes();
    // The first try uses the plain name, later ones " (2)" up to " (32)". A file that cannot be
    // created, for whatever reason, just leads to the next number.
    for (int n = 1; n <= kMaxTempTries; ++n) {
        const std::string name = NumberedName(m_strFileName, n);
        std::FILE* file = ov::CreateExclusiveFile(*folder, name, error);
        if (!file) continue;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // The close is checked as well, since buffered bytes may reach the disk only then. A file
        // that is not complete is removed and no other name is tried.
        const bool closed = std::fclose(file) == 0;
        const std::string path = ov::JoinPath(*folder, name);
        if (!written || !closed) {
            std::remove(path.c_str());
            return {};
        }
        m_strTempPath = path;
        return m_strTempPath;
    }
    return {};
}

// --- The shell bridge over the open channel -----------------------------------------------------

COVChannelShellNavigator::COVChannelShellNavigator(std::string path, std::string program)
    : m_strPath(std::move(path)),
      m_strProgram(program.empty() ? ov::JoinPath(ov::ProgramFolder(), kBridgeProgram) : std::move(program)) {}

// The overload with an error code does not throw; a path that cannot be examined counts as no
// program. Register then writes nothing.
std::string COVChannelShellNavigator::OpenProgram() const {
    std::error_code ignored;
    return std::filesystem::is_regular_file(m_strProgram, ignored) ? m_strProgram : std::string();
}

COVChannelShellNavigator::~COVChannelShellNavigator() = default;

// Window 0 closes the channel; any other window gets a new one in place of the old. ListenError is
// filled only when listening itself fails, so a missing default path returns false without a text
// for Initialize to show.
bool COVChannelShellNavigator::SetShellNavigatorWindow(ovui::WindowId window, uint32_t message) {
    m_strListenError.clear();
    if (!window) {
        m_pChannel.reset();
        return true;
    }
    if (m_strPath.empty()) {
        auto path = ovui::ShellOpenChannel::defaultPath(m_strError);
        if (!path) return false;
        m_strPath = *path;
    }
    m_pChannel = std::make_unique<ovui::ShellOpenChannel>();
    // The refusals of other processes' messages go to standard error, as the channel tells them.
    std::vector<uint32_t> accepted = {message};
    accepted.insert(accepted.end(), std::begin(COVDDM::kOutsideMessages), std::end(COVDDM::kOutsideMessages));
    // The filter is set before listening starts, so that no message can come in ahead of it.
    m_pChannel->acceptOnly(std::move(accepted));
    if (m_pChannel->listen(m_strPath, window, m_strError)) return true;
    m_strListenError = m_strError;
    m_pChannel.reset();
    return false;
}

std::string COVChannelShellNavigator::GetShellNavigatorLinkFileName(size_t size) {
    if (!m_pChannel || size == 0) return {};
    std::string path = m_pChannel->takePayload().value_or("");
    // The size counts a closing zero, as for a character buffer: with 260, at most 259 bytes are
    // returned and a longer path is cut. Size 0 was turned away above, which keeps size - 1 from
    // wrapping.
    if (path.size() > size - 1) path.resize(size - 1);
    return path;
}

// --- The manager --------------------------------------------------------------------------------

COVDDM::COVDDM() = default;

COVDDM::~COVDDM() {
    if (m_pDispatcher) {
        // The channel is closed before its target window is destroyed, so that it has no dead
        // window to post to.
        if (m_pNavigator) m_pNavigator->SetShellNavigatorWindow(0, 0);
        m_pDispatcher->destroy();
    }
}

// Call this before Initialize. That is where the navigator gets its window, and where a default
// one is made if none was set.
void COVDDM::SetShellNavigator(std::unique_ptr<COVShellNavigator> navigator) { m_pNavigator = std::move(navigator); }

std::string COVDDM::SanitizeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters are dropped here, a zero byte included. Otherwise strchr would match
        // a zero with the end of its list and turn it into a blank.
        if (u < 0x20 || u == 0x7F) continue;
        out += std::strchr(kNotInName, c) ? ' ' : c;
    }
    // Leading dots, dashes and blanks go next: "../Re: plan" is ".. Re  plan" at this point and
    // ends as "Re  plan". The result may be empty, so callers need a fallback.
    std::string_view kept = ov::Trim(out);
    while (!kept.empty() && (kept.front() == '.' || kept.front() == '-' || kept.front() == ' ')) kept.remove_prefix(1);
    return std::string(ov::Trim(kept));
}

int COVDDM::Initialize(COVFrameMgr* frameMgr, const DDM_TYPEINFO* typeInfo, int doRegister) {
    if (!typeInfo) return 0;
    // 1.
    m_pFrameMgr = frameMgr;
    // The extension is kept with its leading dot, which HasExtension compares and Register cuts
    // off again for the desktop's file type.
    m_strExtension = typeInfo->extension.empty() || typeInfo->extension[0] != '.' ? "." + typeInfo->extension
                                                                                    : typeInfo->extension;
    m_strDisplayName = SanitizeName(typeInfo->displayName);
    // 2.
    if (!m_pNavigator) m_pNavigator = std::make_unique<COVChannelShellNavigator>();
    // A second call keeps the existing window and its channel. A window that cannot be created
    // does not fail the call; drag and clipboard work without it.
    if (!m_pDispatcher) {
        auto window = std::make_unique<COVDispatcherWnd>(*this);
        ovui::CreateParams params;
        params.text = kDispatcherTitle;
        if (window->create(params)) {
            m_pDispatcher = std::move(window);
            // Documents opened from the desktop and other programs' messages come no more: told.
            if (!m_pNavigator->SetShellNavigatorWindow(m_pDispatcher->id(), kMsgShellOpen) && m_pFrameMgr) {
                if (const std::string error = m_pNavigator->ListenError(); !error.empty()) {
                    m_pFrameMgr->SetErrorMsg(kMsgNoOpenChannel, error.c_str());
                    m_pFrameMgr->ProcessError();
                }
            }
        }
    }
    // 3.
    m_nFormat = ovui::Clipboard::registerFormat(typeInfo->typeName);
    // Without doRegister the call ends after this step and no identity is made. FillDataSource
    // then stamps a blank one, and CompareDragObjVersion answers 0.
    if (!m_nFormat) return 0;
    // 4.
    if (!doRegister) return 1;
    // 5, 6.
    const int registered = Register(*typeInfo);
    // 7. Made even when the registration failed, so that drags work.
    m_pConnInfo = std::make_unique<COVConnectionInfo>(frameMgr);
    const int identified = m_pConnInfo->Initialize();
    // Both steps have already run, so a failure of one does not keep the other from being done.
    return registered && identified ? 1 : 0;
}

int COVDDM::Register(const DDM_TYPEINFO& typeInfo) {
    // The open command is the bridge's program with the file as its argument; without the bridge
    // nothing is written.
    const std::string program = m_pNavigator ? m_pNavigator->OpenProgram() : std::string();
    // Returns 0 with the registry untouched, which makes Initialize return 0 as well, although
    // drags work by then.
    if (program.empty()) return 0;
    const std::string classes = "HKEY_CLASSES_ROOT\\";
    const std::string ext = classes + m_strExtension, type = classes + typeInfo.typeName;
    const std::string openError = m_pFrameMgr ? m_pFrameMgr->GetLocalString(kStrOpenError) : std::string();
    char icon[1024];
    std::snprintf(icon, sizeof icon, "%s,%d", typeInfo.iconFile.c_str(), typeInfo.iconIndex);
    ov::Registry& registry = ov::TheRegistry();
    const struct {
        std::string key;
        const char* name;
        std::string data;
    } values[] = {
        {ext, "", typeInfo.typeName},
        {ext, "OpenError", openError},
        {type, "", typeInfo.displayName},
        {type, "IsShortcut", ""},
        {type, "NeverShowExt", ""},
        {type + "\\DefaultIcon", "", icon},
        {type + "\\shell\\open\\command", "", "\"" + program + "\" \"%1\""},
    };
    // The first failure stops the loop, and values already set are not taken back. Save runs only
    // after all of them were accepted.
    for (const auto& v : values)
        if (!registry.SetValue(v.key, v.name, v.data)) return 0;
    std::string error;
    if (!registry.Save(error)) return 0;
    // With desktop registration switched off, the saved registry values are enough for success.
    if (!m_bDesktopRegistration) return 1;
    ovui::FileType fileType;
    fileType.extension = ov::ToLower(m_strExtension.substr(1));
    fileType.mimeType = ovui::Clipboard::mimeType(m_nFormat);
    fileType.displayName = typeInfo.displayName;
    fileType.iconPath = typeInfo.iconFile;
    fileType.openArgv = {program};
    return ovui::ShellIntegration::instance().registerFileType(fileType, error) ? 1 : 0;
}

int COVDDM::RegisterShellOpenHandler(ShellOpenHandler handler, long user, int priority) {
    auto at = m_handlers.begin();
    while (at != m_handlers.end() && at->priority >= priority) ++at;
    // Handles count upward and are not reused after a revoke, so an old handle cannot remove a
    // newer handler.
    const int handle = m_nNextHandle++;
    // The list stays sorted from high to low priority, and equals keep their order of
    // registration: a new 5 added to 5, 3 goes between them.
    m_handlers.insert(at, Handler{handler, user, priority, handle});
    return handle;
}

void COVDDM::RevokeShellOpenHandler(int handle) {
    std::erase_if(m_handlers, [handle](const Handler& h) { return h.handle == handle; });
}

int COVDDM::CanCreateBookmark() { return m_pFrameMgr && m_pFrameMgr->CanCreateViewBookmark() ? 1 : 0; }

std::unique_ptr<COVDDMDataSource> COVDDM::CreateDataSource() { return std::make_unique<COVDDMDataSource>(); }

// --- The header -----------------------------------------------------------------------------------

std::string COVDDM::WriteHeaderBlock(int hasObjectData, const std::string& fileName, const std::string& type,
                                     const COVConnectionInfo& identity, COVViewBookmark* bookmark) {
    std::vector<uint8_t> out;
    out.reserve(kGrowStep);
    ov::Archive ar(out);
    // Order and widths must match ReadFileHeader field by field. The bookmark comes last so that a
    // reader who does not want it can stop before it.
    ar.WriteDWord(kMagic);
    ar.WriteDWord(kVersion);
    ar.WriteByte(bookmark ? 1 : 0);
    ar.WriteByte(hasObjectData ? 1 : 0);
    ar.WriteString(fileName);
    ar.WriteString(type);
    // Serialize is not a const method, so the constant identity is copied and the copy is written.
    COVConnectionInfo stamped;
    stamped.Copy(identity);
    stamped.Serialize(ar);
    if (bookmark) bookmark->Serialize(ar);
    return std::string(out.begin(), out.end());
}

bool COVDDM::ReadFileHeader(ov::FileObject& file, uint64_t* dataOffset, COVDDMHeader& header, bool withBookmark) {
    if (!file.Seek(0)) return false;
    unsigned char lengthBytes[4];
    if (file.Read(lengthBytes, 4) != 4) return false;
    const uint32_t n = GetDWord(std::string_view(reinterpret_cast<char*>(lengthBytes), 4), 0);
    // Four bytes have just been read, so the subtraction cannot wrap. The test also limits the
    // allocation below to what the file really holds.
    if (n > file.GetLength() - 4) return false;
    std::string block(n, '\0');
    if (file.Read(block.data(), n) != n) return false;
    ov::Archive ar(block);
    if (ar.ReadDWord() != kMagic || ar.ReadDWord() != kVersion || !ar.ok()) return false;
    const uint8_t hasBookmark = ar.ReadByte(), hasData = ar.ReadByte();
    std::string fileName = ar.ReadString(), type = ar.ReadString();
    COVConnectionInfo identity;
    identity.Serialize(ar);
    std::unique_ptr<COVViewBookmark> bookmark;
    if (withBookmark && hasBookmark && ar.ok()) {
        bookmark = std::make_unique<COVViewBookmark>();
        bookmark->Serialize(ar);
    }
    // Flags other than 0 and 1 mean a damaged header. The caller's header and offset are set only
    // after this last test, so a failed read leaves both as they were.
    if (!ar.ok() || hasBookmark > 1 || hasData > 1) return false;
    // The object data begins right after the length and the block: a block of 100 bytes puts it at
    // 104.
    if (dataOffset) *dataOffset = uint64_t(n) + 4;
    header.bHasBookmark = hasBookmark;
    header.bHasObjectData = hasData;
    header.fileName = std::move(fileName);
    header.type = std::move(type);
    header.identity.Copy(identity);
    header.bookmark = std::move(bookmark);
    return true;
}

// --- Filling data sources -------------------------------------------------------------------------

int COVDDM::FillDataSource(COVDDMDataSource* source, const char* type, ov::FileObject* objectData,
                           const char* fileName, const char* text, int withBookmark, int offerFileDrop) {
    if (!source) return 0;
    // 1.
    std::unique_ptr<COVViewBookmark> bookmark;
    std::string bookmarkName;
    // The frame manager also suggests a name here, used when the caller passes none.
    if (withBookmark && CanCreateBookmark()) m_pFrameMgr->CreateViewBookmark(bookmark, bookmarkName, 0, 1);
    // 2.
    if (!objectData && !bookmark) return 0;
    // 3.
    std::string name = SanitizeName(fileName && *fileName ? fileName : bookmarkName);
    if (name.empty()) name = m_strDisplayName;
    name += m_strExtension;
    // 4.
    const COVConnectionInfo none;
    source->m_header = WriteHeaderBlock(objectData ? 1 : 0, name, type ? type : "", m_pConnInfo ? *m_pConnInfo : none,
                                        bookmark.get());
    // The bookmark is already serialized into the header, so the object is no longer needed.
    bookmark.reset();
    // 5.
    source->m_bHasObjectData = objectData ? 1 : 0;
    source->m_objectData.clear();
    if (objectData) {
        // The whole file is taken, wherever the caller had left its position.
        objectData->Seek(0);
        source->m_objectData = ReadRest(*objectData);
    }
    source->m_strFileName = name;
    source->m_strText = text ? text : "";
    source->m_nOwnFormat = m_nFormat;
    source->m_bOfferFileDrop = offerFileDrop;
    *static_cast<ovui::DataSource*>(source) = ovui::DataSource();
    // The assignment above replaced just the base part, which clears earlier offers but keeps the
    // fields filled in here.
    if (!source->m_strText.empty()) source->offerText(source->m_strText);
    if (offerFileDrop)
        source->offer(ovui::CF_HDROP, 0, [source]() -> std::string {
            const std::string path = source->TemporaryFile();
            return path.empty() ? std::string() : ovui::pathsToUriList({path});
        });
    // The renderers hold the plain pointer and read the fields when they are called, so the source
    // must stay alive and at the same address while its data is on offer.
    source->offer(OVFormatFileGroupDescriptor(), 0, [source] { return source->GroupDescriptor(); });
    // Header only: a receiver that needs the object data has to take the file contents offered
    // next.
    if (m_nFormat) source->offer(m_nFormat, 0, [source] { return source->HeaderBytes(); });
    source->offer(OVFormatFileContents(), 0, [source] { return source->FileBytes(); });
    return 1;
}

int COVDDM::FillDataSourceWithFileNames(ovui::DataSource* source, const std::vector<std::string>& paths) {
    if (!source) return 0;
    source->offerPaths(paths);
    return 1;
}

int COVDDM::CreateQvtFile(const std::string& path, const COVDDMDataSource* source) {
    if (!source) return 0;
    std::string error;
    // The same bytes as the offered file contents, so ReadFileHeader can read the file back.
    return ov::WriteFileBytes(path, source->FileBytes(), error) ? 1 : 0;
}

std::unique_ptr<ovui::DataObject> COVDDM::CreateOleDataFromHDROP(const std::vector<std::string>* paths) {
    if (!paths) return nullptr;
    return ovui::DataObject::fromPaths(*paths);
}

// --- Reading dropped data -------------------------------------------------------------------------

bool COVDDM::HasExtension(const std::string& name) const {
    // The length test comes first because the subtraction after it would wrap for a name shorter
    // than the extension.
    return name.size() >= m_strExtension.size() &&
           ov::EqualsNoCase(std::string_view(name).substr(name.size() - m_strExtension.size()), m_strExtension);
}

namespace {

// The item count and the names of a file group, bounded by its bytes.
std::vector<std::string> GroupNames(std::string_view group) {
    std::vector<std::string> names;
    if (group.size() < 4) return names;
    const uint32_t count = GetDWord(group, 0);
    // The count is believed only as far as the bytes reach: a group of 336 bytes that claims 5
    // items yields one name, as the second would need 668.
    for (uint32_t i = 0; i < count && 4 + (i + 1) * kDescriptorBytes <= group.size(); ++i) {
        std::string_view name = group.substr(4 + i * kDescriptorBytes + kDescriptorNameAt, kDescriptorName);
        // The name ends at its first zero; without one, the full 260 bytes are taken.
        names.emplace_back(name.substr(0, name.find('\0')));
    }
    return names;
}

}  // namespace

// Tries the own format, then a file group, then a file list, then a single file name. The first
// one that applies decides: if its data cannot be had, the result is null and later formats are
// not tried. With both flags 0 the extension is not checked, which lets foreign files through.
std::unique_ptr<ov::FileObject> COVDDM::CommonGetObjectFile(const ovui::DataObject* data, int preferOwn,
                                                            int checkExtension, int index) {
    if (!data || index < 0) return nullptr;
    const bool raw = !preferOwn && !checkExtension;
    // 1.
    if (index == 0 && preferOwn && m_nFormat && data->has(m_nFormat)) {
        auto bytes = data->data(m_nFormat, 0);
        return bytes ? std::make_unique<COVBytesFile>(std::move(*bytes)) : nullptr;
    }
    // 2. No storage medium is copied here: a group's contents come as bytes only.
    if (data->has(OVFormatFileGroupDescriptor())) {
        if (!raw) {
            const auto group = data->data(OVFormatFileGroupDescriptor(), 0);
            const std::vector<std::string> names = group ? GroupNames(*group) : std::vector<std::string>();
            // A group with fewer names than the index, or a name with a different extension, is
            // refused before the contents are asked for.
            if (size_t(index) >= names.size() || !HasExtension(names[index])) return nullptr;
        }
        auto bytes = data->data(OVFormatFileContents(), index);
        return bytes ? std::make_unique<COVBytesFile>(std::move(*bytes)) : nullptr;
    }
    // 3, 4.
    std::string path;
    if (data->has(ovui::CF_HDROP)) {
        const std::vector<std::string> paths = data->filePaths();
        if (size_t(index) < paths.size()) path = paths[index];
    } else if (index == 0 && data->has(OVFormatFileName())) {
        path = data->data(OVFormatFileName(), 0).value_or("");
        // The data may carry a closing zero and more behind it; the path stops at the first zero.
        path = path.substr(0, path.find('\0'));
    }
    // 5.
    if (path.empty() || (!raw && !HasExtension(path))) return nullptr;
    std::string error;
    return ov::DiskFile::OpenRead(path, error);
}

int COVDDM::GetFileCount(const ovui::DataObject* data) {
    if (!data) return 0;
    // A lone file name counts as one only without a file list, which may name several. This order
    // has to be kept in step with GetFileName.
    if ((m_nFormat && data->has(m_nFormat)) || (data->has(OVFormatFileName()) && !data->has(ovui::CF_HDROP))) return 1;
    if (data->has(OVFormatFileGroupDescriptor())) {
        const auto group = data->data(OVFormatFileGroupDescriptor(), 0);
        return group ? static_cast<int>(GroupNames(*group).size()) : 0;
    }
    if (data->has(ovui::CF_HDROP)) return static_cast<int>(data->filePaths().size());
    return 0;
}

int COVDDM::GetFileName(const ovui::DataObject* data, int index, std::string& name) {
    name.clear();
    if (!data || index < 0) return 0;
    // When the own format is present it alone decides: an index above 0 gets no name, even if a
    // file group is there too. The name comes from the stored header.
    if (m_nFormat && data->has(m_nFormat)) {
        if (index == 0)
            if (auto file = CommonGetObjectFile(data, 1, 0, 0)) {
                COVDDMHeader header;
                if (ReadFileHeader(*file, nullptr, header, false)) name = header.fileName;
            }
    } else if (data->has(OVFormatFileGroupDescriptor())) {
        const auto group = data->data(OVFormatFileGroupDescriptor(), 0);
        const std::vector<std::string> names = group ? GroupNames(*group) : std::vector<std::string>();
        if (size_t(index) < names.size()) name = names[index];
    } else if (data->has(ovui::CF_HDROP)) {
        const std::vector<std::string> paths = data->filePaths();
        // For a file list this is the full path and not just the last part.
        if (size_t(index) < paths.size()) name = paths[index];
    } else if (index == 0 && data->has(OVFormatFileName())) {
        name = data->data(OVFormatFileName(), 0).value_or("");
        name = name.substr(0, name.find('\0'));
    }
    return name.empty() ? 0 : 1;
}

int COVDDM::GetFileObjectType(const ovui::DataObject* data, int index, std::string& type) {
    auto file = CommonGetObjectFile(data, 1, 1, index);
    if (!file) return 0;
    COVDDMHeader header;
    if (!ReadFileHeader(*file, nullptr, header, false)) return 0;
    // The caller's text is set only on success and otherwise stays as it was.
    type = header.type;
    return 1;
}

std::unique_ptr<ov::FileObject> COVDDM::GetFileData(const ovui::DataObject* data, int index, int raw) {
    // The own format is not preferred here because it lacks the object data. Raw also skips the
    // extension test, so files of other kinds can be fetched.
    auto file = CommonGetObjectFile(data, 0, raw ? 0 : 1, index);
    if (!file) return nullptr;
    if (raw) {
        file->Seek(0);
        return file;
    }
    COVDDMHeader header;
    uint64_t offset = 0;
    if (!ReadFileHeader(*file, &offset, header, false) || !header.bHasObjectData) return nullptr;
    // The file is handed over positioned at the first byte of object data, so the caller must not
    // go back to 0 to read its record.
    file->Seek(offset);
    return file;
}

int COVDDM::HasBookmarkData(const ovui::DataObject* data, int index) {
    auto file = CommonGetObjectFile(data, 1, 1, index);
    COVDDMHeader header;
    return file && ReadFileHeader(*file, nullptr, header, false) ? header.bHasObjectData : 0;
}

int COVDDM::GotoBookmark(const ovui::DataObject* data, int index) {
    if (!m_pFrameMgr) return 0;
    auto file = CommonGetObjectFile(data, 1, 1, index);
    COVDDMHeader header;
    // Unreadable data ends quietly with 0, while a good header without a bookmark is reported to
    // the user below.
    if (!file || !ReadFileHeader(*file, nullptr, header, true)) return 0;
    if (!header.bookmark) {
        m_pFrameMgr->SetErrorMsg(kMsgNoBookmark);
        m_pFrameMgr->ProcessError();
        return 0;
    }
    return m_pFrameMgr->OpenViewBookmark(header.bookmark.get());
}

// Ownership comes in with the argument, so the file object is destroyed when this returns.
void COVDDM::ReleaseFile(std::unique_ptr<ov::FileObject> file) {
    if (file) file->Seek(0);
}

int COVDDM::CompareDragObjVersion(COVConnectionInfo& identity, const ovui::DataObject* data, int index) {
    if (!m_pFrameMgr) return 0;
    auto file = CommonGetObjectFile(data, 1, 1, index);
    if (!file) return 0;
    COVDDMHeader header;
    // The caller gets the sender's identity back. The copy includes the frame manager pointer,
    // which is null in a header that was read, so Initialize cannot be called on it afterwards.
    if (ReadFileHeader(*file, nullptr, header, false)) identity.Copy(header.identity);
    return m_pConnInfo && identity.Compare(m_pConnInfo.get()) ? 1 : 0;
}

// --- Opening a bookmark file handed over ----------------------------------------------------------

int COVDDM::OnShellOpen(const char* path) {
    if (!path || !*path) return 0;
    ovui::WaitCursor wait;
    // 1.
    if (ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr) {
        // The main window is restored and brought forward before the file is read, so this happens
        // even for a file that turns out to be unreadable.
        if (main->isIconic()) main->show(ovui::SW_RESTORE);
        main->setForeground();
    }
    // 2.
    std::string error;
    auto file = ov::DiskFile::OpenRead(path, error);
    COVDDMHeader header;
    uint64_t offset = 0;
    if (!file || !ReadFileHeader(*file, &offset, header, true)) return 0;
    // 3.
    int taken = 0;
    if (header.bHasObjectData) {
        // The loop runs over a copy, so a handler may register or revoke others meanwhile. One
        // revoked during the loop can still be called this time.
        for (const Handler& handler : std::vector<Handler>(m_handlers)) {
            // An earlier handler may have read from the file before declining, so each one starts
            // at the object data again.
            file->Seek(offset);
            if ((taken = handler.callback(path, header.type.c_str(), file.get(), handler.user)) != 0) break;
        }
    }
    // The file is closed before a bookmark is opened or a message is shown.
    file.reset();
    if (taken || !m_pFrameMgr) return taken ? 1 : 0;
    // 4.
    if (header.bookmark) return m_pFrameMgr->OpenViewBookmark(header.bookmark.get());
    m_pFrameMgr->SetErrorMsg(kMsgNoBookmark);
    m_pFrameMgr->ProcessError();
    return 0;
}

intptr_t COVDDM::DispatcherMessage(const ovui::Message& msg) {
    if (msg.message == kMsgShellOpen) {
        // A path is cut to 259 bytes here. If nothing is waiting, the message is still answered
        // with 1, as it is when the open fails.
        const std::string path = m_pNavigator ? m_pNavigator->GetShellNavigatorLinkFileName(kMaxLinkPath) : "";
        if (!path.empty()) OnShellOpen(path.c_str());
        return 1;
    }
    // Each message's data is taken with it, so that the next open takes its own.
    const std::string data =
        m_pNavigator ? m_pNavigator->GetShellNavigatorLinkFileName(ovui::ShellOpenChannel::kMaxPayload + 1) : "";
    if (msg.message == kMsgDevMsg || msg.message == kMsgCopyData)
        return m_componentHandler ? m_componentHandler(msg.message, msg.wParam, data) : 0;
    // The PIM requests: their number only, the sender's lParam is nothing here.
    ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr;
    return main ? main->sendMessage(msg.message, msg.wParam, 0) : 0;
}
