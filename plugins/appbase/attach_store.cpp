/*
 * Keeps attachment files in configured folders and builds the list of stores from a configuration
 * value. A folder store turns a stored name into a path with StoredPath, hands that path to the
 * archive or file-system layer, and sets the time and read-only attribute last, once the content
 * is complete. Failures go to the owning COVBCFile; methods that return uint16_t give its message
 * number or 0, while the size and time queries give 1 or 0. StoreFile and ExtractFile run inside
 * LongOperation, but StoreFileFromPtr feeds the archive block by block and closes its long
 * operation itself.
 */
#include "plugins/appbase/attach_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "plugins/appbase/attach_archive.h"
#include "plugins/appbase/attach_bc_file.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/attach_utl_file.h"

namespace fs = std::filesystem;

namespace {

// Also the step between two progress calls in StoreFileFromPtr: 2500 bytes go as 1024, 1024 and
// 452, and a cancel is noticed between them.
constexpr size_t kStoreBlock = 1024;

std::time_t StoreTimeOf(fs::file_time_type time) {
    using namespace std::chrono;
    // The file clock may have another epoch and tick than the system clock, so the time is
    // converted first and then cast to the duration to_time_t accepts.
    return system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(time)));
}

// The cause and system code of a failed file-layer step as 25748 (path) and 25749.
uint16_t FileLayerFailure(COVBCFile* owner, const std::string& path, const std::error_code& error) {
    // The path message is set first and the cause added behind it; the returned number is that of
    // the path message.
    owner->SetErrorMsg(OVMSG_FILE_LAYER, path.c_str());
    CStringArray cause{error.message(), std::to_string(error.value())};
    owner->AddErrorMsg(OVMSG_FILE_LAYER_CAUSE, cause, nullptr, 1);
    return OVMSG_FILE_LAYER;
}

}  // namespace

std::string OVFileDateTimeText(std::time_t seconds) {
    // localtime hands out a shared buffer, so the text is formed at once. A time it cannot convert
    // gives an empty text.
    const std::tm* local = std::localtime(&seconds);
    char text[32] = {};
    if (local) std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", local);
    return text;
}

// Text left over behind the seconds is not read and does not fail the parse.
bool OVFileParseDateTime(const std::string& text, std::time_t& seconds) {
    std::tm local{};
    std::istringstream in(text);
    in >> std::get_time(&local, "%m/%d/%Y %H:%M:%S");
    if (in.fail()) return false;
    // -1 lets mktime find out whether daylight saving applied on that date; the 0 from the
    // initialisation would claim standard time and shift summer times.
    local.tm_isdst = -1;
    seconds = std::mktime(&local);
    // mktime reports failure as -1, so the second just before the epoch is refused as well. By now
    // seconds has been overwritten even when the result is false.
    return seconds != -1;
}

void OVBuildFileSystems(const std::string& value, const std::string& urlPrefix, COVBCFile* owner,
                        std::vector<std::unique_ptr<COVFileSystem>>& stores, const std::string& baseDir) {
    if (value.empty()) return;
    for (const std::string& entry : ov::Split(value, ',')) {
        // An empty prefix would match every entry, hence the first test. With prefix "URL" the
        // entry "URL = host" starts at 3, skips blank, equals sign and blank, and gives the root
        // "host". The comparison is case-sensitive.
        if (!urlPrefix.empty() && entry.compare(0, urlPrefix.size(), urlPrefix) == 0) {
            size_t at = urlPrefix.size();
            while (at < entry.size() && (entry[at] == ' ' || entry[at] == '=')) ++at;
            stores.push_back(std::make_unique<COVInternetFileSystem>(entry.substr(at), owner));
        } else {
            // An empty entry is kept as an empty root and not joined, as it would otherwise come
            // to mean baseDir itself.
            const bool inBase = !baseDir.empty() && !entry.empty() && !ov::IsAbsolutePath(entry);
            stores.push_back(std::make_unique<COVDirectFileSystem>(inBase ? ov::JoinPath(baseDir, entry) : entry, owner));
        }
    }
}

bool COVFileSystem::StoredPath(const std::string& name, std::string& path) {
    return m_pBCFile->PathInFolder(m_strRoot, name, path) == 0;
}

uint16_t COVInternetFileSystem::Refuse() {
    // No transfer has run that could supply a text, so the configured root fills the message's
    // argument.
    m_pBCFile->SetErrorMsg(OVMSG_FILE_TRANSFER, m_strRoot.c_str());
    return OVMSG_FILE_TRANSFER;
}

// --- The directory store ---------------------------------------------------------------------------

template <class Transfer>
uint16_t COVDirectFileSystem::LongOperation(uint16_t textId, Transfer transfer) {
    m_pBCFile->BeginLongOp(textId);
    const bool done = transfer();
    // The cancel state is read while the long operation is still open, and is used only if the
    // transfer failed: a cancel that comes too late to stop it still gives 0.
    const int cancelled = m_pBCFile->IsCancelled();
    m_pBCFile->EndLongOp();
    if (done) return 0;
    if (cancelled) {
        m_pBCFile->SetErrorMsg(OVMSG_FILE_CANCELLED);
        return OVMSG_FILE_CANCELLED;
    }
    // If 25747 is already the owner's current code, its message is left alone so that its text is
    // not replaced by an empty one.
    if (m_pBCFile->GetErrorCode() != OVMSG_FILE_TRANSFER) m_pBCFile->SetErrorMsg(OVMSG_FILE_TRANSFER, "");
    return OVMSG_FILE_TRANSFER;
}

// Errors here are dropped on purpose of the signature: the content is already in place, and the
// caller's status speaks for the transfer alone. Removing the three write bits leaves the read and
// execute bits as they were.
void COVDirectFileSystem::ApplyTimes(const std::string& path, const std::string& timeSource, int keepTime, int readOnly) {
    std::error_code error;
    if (keepTime) {
        const auto time = fs::last_write_time(timeSource, error);
        if (!error) fs::last_write_time(path, time, error);
    }
    if (readOnly)
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
}

// When the name gives no path the result is 0 and same is untouched, so callers must check the
// result before they read same.
int COVDirectFileSystem::CompareFile(const std::string& stored, const std::string& local, int& same) {
    std::string path;
    if (!StoredPath(stored, path)) return 0;
    return UTLZipCompareFile(local.c_str(), path.c_str(), &same);
}

uint16_t COVDirectFileSystem::StoreFile(const std::string& source, const std::string& stored, int keepTime,
                                        int readOnly) {
    std::string path;
    if (!StoredPath(stored, path)) return m_pBCFile->GetErrorCode();
    const uint16_t status = LongOperation(OVSTR_FILE_STORING, [&] {
        return UTLZipCompressFile(source.c_str(), path.c_str(), m_pBCFile->GetCompressMode(),
                                  &COVBCFile::CompressProgressCB, m_pBCFile, m_pBCFile->GetErrInfo()) == 1;
    });
    // Writing the archive gives it a fresh modification time, so the source's time can only be set
    // afterwards. ExtractFile passes it back from the archive to the plain file.
    if (!status) ApplyTimes(path, source, keepTime, readOnly);
    return status;
}

// Stores the whole content of an open file, wherever its position stands, by measuring it,
// rewinding and compressing it in blocks. The file stays open and belongs to the caller; its
// position is moved.
uint16_t COVDirectFileSystem::StoreFileFromPtr(std::FILE* file, const std::string& sourceName,
                                               const std::string& stored, int keepTime, int readOnly) {
    std::string path;
    if (!StoredPath(stored, path)) return m_pBCFile->GetErrorCode();
    if (!file || std::fseek(file, 0, SEEK_END) != 0) {
        m_pBCFile->HandleFileError(OVMSG_FILE_OPEN, sourceName);
        return OVMSG_FILE_OPEN;
    }
    const long length = std::ftell(file);
    std::rewind(file);
    // ftell gives -1 on failure, and the largest length taken is 2147483647 bytes. Where long has
    // 32 bits only the negative test can apply.
    if (length < 0 || static_cast<unsigned long>(length) >= (1ul << 31)) {
        m_pBCFile->HandleFileError(OVMSG_FILE_OPEN, sourceName);
        return OVMSG_FILE_OPEN;
    }
    UTLZipInfo* zip = UTLZipOpen(path.c_str(), kUtlZipCreate, m_pBCFile->GetErrInfo());
    if (!zip) {
        m_pBCFile->HandleFileError(OVMSG_FILE_OPEN, path);
        return OVMSG_FILE_OPEN;
    }
    UTLCompressInfo* stream = nullptr;
    m_pBCFile->BeginLongOp(OVSTR_FILE_STORING);
    auto finish = [&](uint16_t status) {
        if (stream) UTLCompressFree(stream);
        if (zip) UTLZipDiscard(zip);
        m_pBCFile->EndLongOp();
        if (status && status != m_pBCFile->GetErrorCode()) m_pBCFile->SetErrorMsg(status, path.c_str());
        return status;
    };
    auto stopped = [&] { return finish(m_pBCFile->IsCancelled() ? OVMSG_FILE_CANCELLED : OVMSG_FILE_TRANSFER); };
    const std::string entry = COVBCFile::GetExternalFileName(sourceName);
    if (!UTLZipWriteEntryName(zip, entry.c_str())) return finish(OVMSG_FILE_TRANSFER);
    if (!UTLCompressAlloc(m_pBCFile->GetErrInfo(), &stream) ||
        !UTLCompressOpen(stream, UTLZipGetOutFile(zip), m_pBCFile->GetCompressMode()))
        return finish(OVMSG_FILE_STREAM);
    long done = 0;
    // Reporting 0 bytes first lets the user cancel before anything is read; for an empty file this
    // is the only progress call.
    if (!COVBCFile::CompressProgressCB(m_pBCFile, sourceName.c_str(), 0, 1, done, length, done, length)) return stopped();
    unsigned char block[kStoreBlock];
    while (done < length) {
        const size_t got = std::fread(block, 1, sizeof block, file);
        // Nothing read while bytes are still due means a read error or a file that became shorter
        // after it was measured. In the second case errno may be 0, and EIO stands in so that the
        // cause is never "success".
        if (got == 0) {
            FileLayerFailure(m_pBCFile, sourceName, std::error_code(errno ? errno : EIO, std::generic_category()));
            return finish(OVMSG_FILE_LAYER);
        }
        if (UTLCompressFWrite(block, 1, got, stream) != got) return finish(OVMSG_FILE_STREAM);
        done += static_cast<long>(got);
        if (!COVBCFile::CompressProgressCB(m_pBCFile, sourceName.c_str(), 0, 1, done, length, done, length))
            return stopped();
    }
    // Both calls return non-zero on failure. If the flush fails the close is skipped, and finish
    // frees the stream.
    if (UTLCompressFFlush(stream, 3) || UTLCompressClose(stream)) return finish(OVMSG_FILE_STREAM);
    UTLCompressFree(stream);
    stream = nullptr;
    // The pointer is cleared before the close, so that finish cannot discard an archive already
    // handed to UTLZipClose, even when that call fails.
    UTLZipInfo* closing = zip;
    zip = nullptr;
    if (!UTLZipClose(closing)) {
        m_pBCFile->HandleFileError(OVMSG_FILE_CLOSE, path);
        return finish(OVMSG_FILE_CLOSE);
    }
    ApplyTimes(path, path, 0, readOnly);
    (void)keepTime;  // an open file object has no path whose time could be kept
    return finish(0);
}

uint16_t COVDirectFileSystem::GetCachedFile(const std::string& stored, const std::string& fileName, std::string& out,
                                            int keepTime, int readOnly, int& cached) {
    cached = 0;
    if (uint16_t status = m_pBCFile->PathInFolder(m_pBCFile->GetLocalFilesDirectory(), fileName, out)) return status;
    // Existence alone decides: a file already there is used as it is, without comparing it with
    // the stored archive or applying keepTime and readOnly.
    if (ov::FileExists(out)) {
        cached = 1;
        // No transfer runs on this way, so the progress and end notices are sent directly.
        m_pBCFile->NotifyLongOpProgress("");
        m_pBCFile->NotifyEndLongOp();
        return 0;
    }
    return ExtractFile(stored, out, keepTime, readOnly);
}

// Copies bytes as they are, without packing or unpacking. Each side is resolved against the root
// only if its flag is set; otherwise the name is used as a complete path.
uint16_t COVDirectFileSystem::CopyPlainFile(const std::string& source, const std::string& target, int keepTime,
                                            int readOnly, int sourceInStore, int targetInStore) {
    std::string from = source;
    std::string to = target;
    if (sourceInStore && !StoredPath(source, from)) return m_pBCFile->GetErrorCode();
    if (targetInStore && !StoredPath(target, to)) return m_pBCFile->GetErrorCode();
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        m_pBCFile->HandleFileError(OVMSG_FILE_OPEN, from);
        return OVMSG_FILE_OPEN;
    }
    std::string temp;
    std::FILE* out = UTLZipCreateSibling(to, temp);
    if (!out) {
        std::fclose(in);
        m_pBCFile->HandleFileError(OVMSG_FILE_OPEN, to);
        return OVMSG_FILE_OPEN;
    }
    // Serves the failures while the input is still open. The removal uses its own error code, so a
    // failure to delete the temporary file neither throws nor hides the reported one.
    auto fail = [&](uint16_t number, const std::string& path) {
        std::fclose(in);
        if (out) std::fclose(out);
        std::error_code error;
        fs::remove(temp, error);
        m_pBCFile->HandleFileError(number, path);
        return number;
    };
    unsigned char block[kStoreBlock];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, in);
        // fread gives 0 both at the end and on an error; without ferror a broken read would pass
        // as a complete, shorter copy.
        if (got == 0) {
            if (std::ferror(in)) return fail(OVMSG_FILE_READ, from);
            break;
        }
        if (std::fwrite(block, 1, got, out) != got) return fail(OVMSG_FILE_WRITE, from);
    }
    // Buffered bytes may only now reach the disk, so a late write error surfaces here and is
    // reported as a write failure, not a close failure.
    if (std::fflush(out) != 0) return fail(OVMSG_FILE_WRITE, to);
    const int closed = std::fclose(out);
    // fclose gives up the stream even when it fails, so fail must not see the pointer again.
    out = nullptr;
    if (closed != 0) return fail(OVMSG_FILE_CLOSE, to);
    std::fclose(in);
    if (!UTLZipPutInPlace(temp, to)) {
        m_pBCFile->HandleFileError(OVMSG_FILE_WRITE, to);
        return OVMSG_FILE_WRITE;
    }
    ApplyTimes(to, from, keepTime, readOnly);
    return 0;
}

// Only the stored name is resolved against the root. target is taken as a complete path, which
// GetCachedFile has obtained from PathInFolder.
uint16_t COVDirectFileSystem::ExtractFile(const std::string& stored, const std::string& target, int keepTime,
                                          int readOnly) {
    std::string path;
    if (!StoredPath(stored, path)) return m_pBCFile->GetErrorCode();
    const uint16_t status = LongOperation(OVSTR_FILE_EXTRACTING, [&] {
        return UTLZipUncompressFile(path.c_str(), target.c_str(), &COVBCFile::CompressProgressCB, m_pBCFile,
                                    m_pBCFile->GetErrInfo()) == 1;
    });
    if (!status) ApplyTimes(target, path, keepTime, readOnly);
    return status;
}

int COVDirectFileSystem::GetOpenFileSize(std::FILE* file, long& size) {
    if (!file) return 0;
    // The caller's position is remembered and restored, so measuring does not disturb a read in
    // progress.
    const long at = std::ftell(file);
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    size = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return size >= 0 ? 1 : 0;
}

// This is the size of the archive on disk; GetUnCompressedSize gives that of the content. On
// failure size keeps its old value.
int COVDirectFileSystem::GetStoredFileSize(const std::string& stored, long& size) {
    std::string path;
    if (!StoredPath(stored, path)) return 0;
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error) return 0;
    size = static_cast<long>(bytes);
    return 1;
}

int COVDirectFileSystem::GetCreateTime(const std::string& stored, std::time_t& seconds) {
    std::string path;
    int64_t birth = 0;
    // A refused name and a failed lookup both give 0 and leave seconds as it was.
    if (!StoredPath(stored, path) || !ov::FileCreateTime(path, birth)) return 0;
    seconds = static_cast<std::time_t>(birth);
    return 1;
}

int COVDirectFileSystem::GetCreateDateTime(const std::string& stored, std::string& dateTime) {
    return AsDateTime(&COVDirectFileSystem::GetCreateTime, stored, dateTime);
}

int COVDirectFileSystem::GetModifyTime(const std::string& stored, std::time_t& seconds) {
    std::string path;
    if (!StoredPath(stored, path)) return 0;
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error) return 0;
    seconds = StoreTimeOf(time);
    return 1;
}

int COVDirectFileSystem::GetModifyDateTime(const std::string& stored, std::string& dateTime) {
    return AsDateTime(&COVDirectFileSystem::GetModifyTime, stored, dateTime);
}

int COVDirectFileSystem::AsDateTime(int (COVDirectFileSystem::*time)(const std::string&, std::time_t&),
                                    const std::string& stored, std::string& dateTime) {
    std::time_t seconds = 0;
    // A call through a pointer to a virtual member still dispatches virtually, so a derived
    // store's own time method would be used.
    if (!(this->*time)(stored, seconds)) return 0;
    dateTime = OVFileDateTimeText(seconds);
    return 1;
}

// The standard library keeps no access time; the modification time stands in for it.
int COVDirectFileSystem::GetAccessTime(const std::string& stored, std::time_t& seconds) {
    return GetModifyTime(stored, seconds);
}

int COVDirectFileSystem::GetAccessDateTime(const std::string& stored, std::string& dateTime) {
    return GetModifyDateTime(stored, dateTime);
}

uint16_t COVDirectFileSystem::UpdateFileFields(const std::string& stored, const std::string& fileField, int,
                                               int keepDate) {
    long size = 0;
    std::string date;
    // Both values are read before a field is set, so a missing file changes nothing in the row.
    // After that, a field that fails ends the update with the earlier ones already set.
    if (!GetStoredFileSize(stored, size) || !GetModifyDateTime(stored, date)) {
        m_pBCFile->HandleFileError(OVMSG_FILE_LAYER, stored);
        return OVMSG_FILE_LAYER;
    }
    const std::string prefix = m_pBCFile->GetFieldPrefix(fileField);
    if (uint16_t status = m_pBCFile->SetAndNotify(m_pBCFile->GroupField(prefix, OVSTR_FILE_SIZE), std::to_string(size)))
        return status;
    if (!keepDate)
        if (uint16_t status = m_pBCFile->SetAndNotify(m_pBCFile->GroupField(prefix, OVSTR_FILE_DATE), date))
            return status;
    return m_pBCFile->SetAndNotify(m_pBCFile->GroupField(prefix, OVSTR_FILE_SRC_TYPE), "FILE");
}

int COVDirectFileSystem::GetUnCompressedSize(const std::string& stored, long& size) {
    std::string path;
    size = 0;
    if (!StoredPath(stored, path)) return 0;
    if (UTLZipGetUncompressedSize(path.c_str(), &size)) return 1;
    // The archive call may have written to size before it failed, so it is reset and a failure
    // always shows 0.
    size = 0;
    return 0;
}

uint16_t COVDirectFileSystem::RemoveFile(const std::string& name, int inStore) {
    std::string path = name;
    if (inStore && !StoredPath(name, path)) return m_pBCFile->GetErrorCode();
    std::error_code error;
    // ApplyTimes may have taken the write permission away, which on some platforms prevents
    // deletion. An error here does not matter, as the removal sets the code anew.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    // remove returns false without an error when the file does not exist; that case is turned into
    // an error, so deleting a missing file is reported.
    if (!fs::remove(path, error) && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error) return FileLayerFailure(m_pBCFile, path, error);
    return 0;
}

// A returned search is passed on to FindNext and has to be ended with EndFind.
UTLFileFind* COVDirectFileSystem::FindFirst(const std::string& prefix, const std::string& suffix, UTLFileInfo& info) {
    return UTLFileFindMatching(m_strRoot, prefix, suffix, &info);
}

int COVDirectFileSystem::FindNext(UTLFileFind* find, UTLFileInfo& info) { return UTLFileFindNext(find, &info); }

void COVDirectFileSystem::EndFind(UTLFileFind* find) { UTLFileFindClose(find); }

int COVDirectFileSystem::FileExists(const std::string& stored) {
    std::string path;
    // Testing the name first answers an unfit one with a quiet 0, where StoredPath would leave an
    // error on the owner. A state that cannot be read also counts as absent.
    if (!UTLFileIsPlainComponent(stored) || !StoredPath(stored, path)) return 0;
    std::error_code error;
    return fs::exists(path, error) ? 1 : 0;
}
