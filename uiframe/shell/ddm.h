// COVDDM, the drag-drop manager: the one place that knows the bookmark file (".QVT"): a header
// block (magic, version, flags, file name, object type, the connection identity, an optional view
// bookmark) and the drag object's bytes after it. It fills drag data sources with it in several
// formats, reads dropped data and files and answers questions about them, registers the file type
// and runs the hidden dispatcher window through which a second program hands over a bookmark file
// to open.
//
// Bookmark files and dropped data are outside input: the header's length is checked against the
// file, every counted string and count is bounded by the bytes left, and the view bookmark is read
// by its own bounded reader.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "platform/core/file_object.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/window.h"
#include "uiframe/shell/conn_info.h"

class COVFrameMgr;
class COVViewBookmark;
class COVDDM;

namespace ovui {
class ShellOpenChannel;
}

// A file object owning its bytes.
class COVBytesFile final : public ov::FileObject {
public:
    explicit COVBytesFile(std::string bytes) : m_bytes(std::move(bytes)) {}
    size_t Read(void* data, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    uint64_t m_position = 0;
};

struct DDM_TYPEINFO {
    std::string extension;  // with or without the leading "."
    std::string typeName;   // the registry's file-type key and the clipboard format's name
    std::string displayName;
    std::string iconFile;
    int iconIndex = 0;
};

// What the bookmark header holds.
struct COVDDMHeader {
    int bHasBookmark = 0;
    int bHasObjectData = 0;
    std::string fileName;
    std::string type;
    COVConnectionInfo identity;
    std::unique_ptr<COVViewBookmark> bookmark;  // read only when asked for
};

// The drag's data source: the bookmark file's parts, rendered on request.
class COVDDMDataSource : public ovui::DataSource {
public:
    COVDDMDataSource() = default;
    ~COVDDMDataSource();  // deletes a temporary file written
    COVDDMDataSource(const COVDDMDataSource&) = delete;
    COVDDMDataSource& operator=(const COVDDMDataSource&) = delete;

    // The complete bookmark file: N, the header block, the object data.
    std::string FileBytes() const;
    // N and the header block.
    std::string HeaderBytes() const;
    // The 336-byte file group: one item, flags 0x8040, the file's size, its name.
    std::string GroupDescriptor() const;
    // The temporary file for a file drop, written once: its path, empty when it cannot be made.
    std::string TemporaryFile();
    const std::string& GetFileName() const { return m_strFileName; }
    const std::string& GetTempPath() const { return m_strTempPath; }

private:
    friend class COVDDM;
    std::string m_strFileName;
    std::string m_header;      // the header block
    std::string m_objectData;  // the drag object's bytes
    int m_bHasObjectData = 0;
    std::string m_strText;
    uint16_t m_nOwnFormat = 0;
    int m_bOfferFileDrop = 0;
    std::string m_strTempPath;
    int m_bTempTried = 0;
};

// The shell bridge's two calls: where the running client is told of a bookmark file to open, and
// the path handed over.
class COVShellNavigator {
public:
    virtual ~COVShellNavigator() = default;
    // window 0 unregisters. window is told message for each path handed over, and the messages
    // of outside components (COVDDM::kOutsideMessages), each with its data.
    virtual bool SetShellNavigatorWindow(ovui::WindowId window, uint32_t message) = 0;
    // The path (or the data) handed over with the oldest message (at most size - 1 bytes), then
    // forgotten; empty when none is.
    virtual std::string GetShellNavigatorLinkFileName(size_t size) = 0;
    // Why the last SetShellNavigatorWindow could not serve; empty when it serves or had nothing
    // to serve (no runtime folder of the user's).
    virtual std::string ListenError() const { return {}; }
    // The bridge's program, which the file type opens with the file as its argument; empty when
    // the bridge is not installed.
    virtual std::string OpenProgram() const = 0;
};

// Over the same-user open channel: the dispatcher window is served at the channel's path.
class COVChannelShellNavigator : public COVShellNavigator {
public:
    // path empty: the channel's default path; program empty: "shellbridge" in the program folder.
    explicit COVChannelShellNavigator(std::string path = {}, std::string program = {});
    ~COVChannelShellNavigator() override;
    bool SetShellNavigatorWindow(ovui::WindowId window, uint32_t message) override;
    std::string GetShellNavigatorLinkFileName(size_t size) override;
    // The program when it is a regular file.
    std::string OpenProgram() const override;
    std::string ListenError() const override { return m_strListenError; }
    const std::string& Path() const { return m_strPath; }
    const std::string& Error() const { return m_strError; }

private:
    std::string m_strPath;
    std::string m_strProgram;
    std::string m_strError;
    std::string m_strListenError;
    std::unique_ptr<ovui::ShellOpenChannel> m_pChannel;
};

class COVDDM : public COVObject {
public:
    using ShellOpenHandler = int (*)(const char* path, const char* type, ov::FileObject* data, long user);
    static constexpr uint32_t kMagic = 4679, kVersion = 0;
    static constexpr uint32_t kMsgShellOpen = 1024;
    // What other programs of the user may send the main window through the dispatcher besides
    // the open request: the developer message and copied data of outside components, and the
    // shell bridge's two PIM requests. Every other message is refused at the channel.
    static constexpr uint32_t kMsgDevMsg = 1025, kMsgCopyData = 0x004A, kMsgPimSync = 1124, kMsgPimOpen = 1125;
    static constexpr uint32_t kOutsideMessages[] = {kMsgDevMsg, kMsgCopyData, kMsgPimSync, kMsgPimOpen};
    static constexpr uint16_t kMsgNoBookmark = 25742, kStrOpenError = 25020, kMsgNoOpenChannel = 25743;
    static constexpr const char* kDispatcherTitle = "Orvane Shell Command Dispatcher Window";

    COVDDM();
    ~COVDDM() override;
    COVDDM(const COVDDM&) = delete;
    COVDDM& operator=(const COVDDM&) = delete;

    virtual int Initialize(COVFrameMgr* frameMgr, const DDM_TYPEINFO* typeInfo, int doRegister);
    // The handle (for revoking) of the handler, kept in descending priority, equal ones in order.
    virtual int RegisterShellOpenHandler(ShellOpenHandler handler, long user, int priority);
    virtual void RevokeShellOpenHandler(int handle);
    virtual int CanCreateBookmark();
    virtual std::unique_ptr<COVDDMDataSource> CreateDataSource();
    virtual int FillDataSource(COVDDMDataSource* source, const char* type, ov::FileObject* objectData,
                               const char* fileName, const char* text, int withBookmark, int offerFileDrop);
    virtual int FillDataSourceWithFileNames(ovui::DataSource* source, const std::vector<std::string>& paths);
    virtual int GetFileCount(const ovui::DataObject* data);
    virtual int GetFileObjectType(const ovui::DataObject* data, int index, std::string& type);
    virtual int GetFileName(const ovui::DataObject* data, int index, std::string& name);
    // The file at its object data (raw: at its start); the caller gives it back with ReleaseFile.
    virtual std::unique_ptr<ov::FileObject> GetFileData(const ovui::DataObject* data, int index, int raw);
    virtual int HasBookmarkData(const ovui::DataObject* data, int index);
    virtual int GotoBookmark(const ovui::DataObject* data, int index);
    virtual void ReleaseFile(std::unique_ptr<ov::FileObject> file);
    // A data object of a file drop of the paths.
    virtual std::unique_ptr<ovui::DataObject> CreateOleDataFromHDROP(const std::vector<std::string>* paths);
    // 1 when the dropped object's identity (read into identity) is this manager's own.
    virtual int CompareDragObjVersion(COVConnectionInfo& identity, const ovui::DataObject* data, int index);
    virtual int CreateQvtFile(const std::string& path, const COVDDMDataSource* source);

    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    const COVConnectionInfo* GetConnectionInfo() const { return m_pConnInfo.get(); }
    const std::string& GetExtension() const { return m_strExtension; }
    const std::string& GetDisplayName() const { return m_strDisplayName; }
    uint16_t GetClipboardFormat() const { return m_nFormat; }
    ovui::Window* GetDispatcherWindow() const { return m_pDispatcher.get(); }
    // Set before Initialize: the bridge the dispatcher registers with (null: the open channel's).
    void SetShellNavigator(std::unique_ptr<COVShellNavigator> navigator);
    COVShellNavigator* GetShellNavigator() const { return m_pNavigator.get(); }
    // Whether registration also writes the desktop's file type (off unless set).
    void SetDesktopRegistration(int on) { m_bDesktopRegistration = on; }
    // Who takes the developer message and copied data of outside components: the message, its
    // number (wParam) and the data received (null: they are answered 0).
    using ComponentHandler = std::function<intptr_t(uint32_t message, uintptr_t number, const std::string& data)>;
    void SetComponentHandler(ComponentHandler handler) { m_componentHandler = std::move(handler); }

    // The header read from the file's start: false (outputs as they were) for a short or foreign
    // file; dataOffset is N + 4.
    static bool ReadFileHeader(ov::FileObject& file, uint64_t* dataOffset, COVDDMHeader& header, bool withBookmark);
    // The header block of the parts.
    static std::string WriteHeaderBlock(int hasObjectData, const std::string& fileName, const std::string& type,
                                        const COVConnectionInfo& identity, COVViewBookmark* bookmark);
    // The block after its 4-byte length.
    static std::string WithLength(const std::string& block);
    // name without \ / : * ? " < > | (blanks instead), control characters and leading "." and
    // "-", trimmed.
    static std::string SanitizeName(std::string_view name);

    int OnShellOpen(const char* path);
    intptr_t DispatcherMessage(const ovui::Message& msg);

protected:
    std::unique_ptr<ov::FileObject> CommonGetObjectFile(const ovui::DataObject* data, int preferOwn, int checkExtension,
                                                        int index);

private:
    struct Handler {
        ShellOpenHandler callback;
        long user;
        int priority;
        int handle;
    };
    bool HasExtension(const std::string& name) const;
    int Register(const DDM_TYPEINFO& typeInfo);

    std::vector<Handler> m_handlers;
    int m_nNextHandle = 1;
    std::string m_strExtension;
    std::string m_strDisplayName;
    uint16_t m_nFormat = 0;
    std::unique_ptr<ovui::Window> m_pDispatcher;
    COVFrameMgr* m_pFrameMgr = nullptr;
    std::unique_ptr<COVConnectionInfo> m_pConnInfo;
    std::unique_ptr<COVShellNavigator> m_pNavigator;
    ComponentHandler m_componentHandler;
    int m_bDesktopRegistration = 0;
};

// The clipboard formats by name.
uint16_t OVFormatFileContents();
uint16_t OVFormatFileGroupDescriptor();
uint16_t OVFormatFileName();
