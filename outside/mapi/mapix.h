// The mail library's extended interface: a session with its default store (Outbox, Sent Items),
// messages of tagged properties with recipient rows and attachments, the personal address book
// with its one-off templates, the profile table and the form manager whose forms talk back
// through a message site. The entries are looked up by name like the simple ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ovmapi {

using HResult = int32_t;
constexpr HResult Code(uint32_t bits) { return static_cast<HResult>(bits); }
inline constexpr HResult kOk = 0;
inline constexpr HResult kEFail = Code(0x80004005), kEInvalidArg = Code(0x80070057),
                         kENoInterface = Code(0x80004002), kENotFound = Code(0x8004010F),
                         kENoSupport = Code(0x80040102), kELogonFailed = Code(0x80040111),
                         kEUserCancel = Code(0x80040113), kEBadValue = Code(0x80040301),
                         kETooBig = Code(0x80040305);
inline constexpr HResult kWErrorsReturned = Code(0x00040380);

// Property types (the low 16 bits of a tag) and the tags the senders use.
inline constexpr uint32_t kPtI2 = 2, kPtLong = 3, kPtR4 = 4, kPtR8 = 5, kPtError = 10, kPtBoolean = 11,
                          kPtObject = 13, kPtString8 = 30, kPtSysTime = 64, kPtBinary = 0x102;
constexpr uint32_t PropType(uint32_t tag) { return tag & 0xFFFF; }
constexpr uint32_t ChangeType(uint32_t tag, uint32_t type) { return (tag & 0xFFFF0000u) | type; }

inline constexpr uint32_t kPrMessageClass = 0x001A001E, kPrSubject = 0x0037001E, kPrBody = 0x1000001E,
                          kPrMessageFlags = 0x0E070003, kPrSentMailEntryId = 0x0E0A0102,
                          kPrMsgStatus = 0x0E170003, kPrEntryId = 0x0FFF0102, kPrObjectType = 0x0FFE0003,
                          kPrRecipientType = 0x0C150003, kPrDisplayName = 0x3001001E, kPrAddrType = 0x3002001E,
                          kPrEmailAddress = 0x3003001E, kPrDefaultStore = 0x3400000B,
                          kPrIpmOutboxEntryId = 0x35E20102, kPrIpmSentMailEntryId = 0x35E40102,
                          kPrCreateTemplates = 0x3604000D, kPrDisplayType = 0x39000003,
                          kPrSelectable = 0x3609000B, kPrAttachDataBin = 0x37010102,
                          kPrAttachFileName = 0x3704001E, kPrAttachMethod = 0x37050003,
                          kPrRenderingPosition = 0x370B0003, kPrAttachSize = 0x0E200003,
                          kPrMaxSubmitMessageSize = 0x666D0003;

// Object types OpenEntry gives.
inline constexpr uint32_t kObjStore = 1, kObjAddrBook = 2, kObjFolder = 3, kObjMessage = 5, kObjMailUser = 6,
                          kObjAbContainer = 4;
// Flags.
inline constexpr uint32_t kLogonUi = 0x1, kNewSession = 0x2, kUseDefault = 0x40, kMdbWrite = 0x4,
                          kBestAccess = 0x10, kModify = 0x1, kAbNoDialog = 0x1, kKeepOpenReadOnly = 0x1,
                          kKeepOpenReadWrite = 0x2, kModRecipAdd = 0x2, kLogoffOrderly = 0x2,
                          kLogoffUi = 0x2, kFormDialogs = 0x8, kSaveNo = 1, kMapiCreate = 0x2;
// Site status bits.
inline constexpr uint32_t kSiteAllowSubmit = 0x80000, kSiteAllowSave = 0x200000;

// A property: l holds 16- and 32-bit integers, booleans and error codes; d the floats; s the
// 8-bit strings and the bytes of binary values.
struct PropValue {
    uint32_t tag = 0;
    int32_t l = 0;
    double d = 0;
    std::string s;
};
using Row = std::vector<PropValue>;
using RowSet = std::vector<Row>;
// The recipients ModifyRecipients adds, one row each.
struct AdrList {
    std::vector<Row> entries;
};

// The value of tag in row; null when the row lacks it (or holds an error for it).
inline const PropValue* FindProp(const Row& row, uint32_t tag) {
    for (const PropValue& v : row)
        if (v.tag == tag) return &v;
    return nullptr;
}

enum class Iid : uint32_t {
    Unknown,
    MessageSite,
    Form,
    PersistMessage,
    Table,
    Stream,
    Message,
    Folder,
    Container,
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Unknown {
public:
    virtual HResult QueryInterface(Iid iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~Unknown() = default;
};

class Stream : public Unknown {
public:
    virtual HResult Stat(uint64_t* size) = 0;
    virtual HResult Read(void* buffer, uint32_t count, uint32_t* read) = 0;
    // Appends count bytes; a stream opened for reading only refuses (kENoSupport), one that would
    // grow past what its property may hold too (kETooBig), writing nothing.
    virtual HResult Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
};

class Table : public Unknown {
public:
    virtual HResult SetColumns(const std::vector<uint32_t>& tags) = 0;
    // Up to count rows from the cursor (count <= 0: all), in the columns set; FreeProws frees them.
    virtual HResult QueryRows(int32_t count, uint32_t flags, RowSet** rows) = 0;
};

class Prop : public Unknown {
public:
    // One value per tag, in order; a missing one has type kPtError and l = kENotFound, and the
    // result is kWErrorsReturned.
    virtual HResult GetProps(const std::vector<uint32_t>& tags, std::vector<PropValue>& out) = 0;
    virtual HResult SetProps(const std::vector<PropValue>& values) = 0;
    virtual HResult SaveChanges(uint32_t flags) = 0;
    // A stream over a string or binary property, or the table of an object property. With
    // kMapiCreate an attachment's PR_ATTACH_DATA_BIN opens empty for writing: its data goes to the
    // store as it is written, never held whole in memory.
    virtual HResult OpenProperty(uint32_t tag, Iid iid, uint32_t flags, Unknown** out) = 0;
};

class Attach : public Prop {};

class Message : public Prop {
public:
    virtual HResult CreateAttach(Iid iid, uint32_t flags, uint32_t* number, Attach** out) = 0;
    virtual HResult DeleteAttach(uint32_t number, uint32_t flags) = 0;
    virtual HResult GetAttachmentTable(uint32_t flags, Table** out) = 0;
    // kModRecipAdd adds the rows; 0 replaces the recipients with them.
    virtual HResult ModifyRecipients(uint32_t flags, const AdrList* list) = 0;
    virtual HResult GetRecipientTable(uint32_t flags, Table** out) = 0;
    virtual HResult SubmitMessage(uint32_t flags) = 0;
};

class Folder : public Prop {
public:
    virtual HResult CreateMessage(Iid iid, uint32_t flags, Message** out) = 0;
    // Rows of PR_ENTRYID, PR_SUBJECT and PR_MESSAGE_CLASS.
    virtual HResult GetContentsTable(uint32_t flags, Table** out) = 0;
};

class MsgStore : public Prop {
public:
    virtual HResult OpenEntry(const std::string& entryId, Iid iid, uint32_t flags, uint32_t* objType,
                              Unknown** out) = 0;
    virtual HResult StoreLogoff(uint32_t* flags) = 0;
};

// The personal address book.
class Container : public Prop {
public:
    // A new entry from a one-off template; it exists once saved.
    virtual HResult CreateEntry(const std::string& templateId, uint32_t flags, Prop** out) = 0;
    virtual HResult DeleteEntries(const std::vector<std::string>& entryIds, uint32_t flags) = 0;
};

class AddrBook : public Unknown {
public:
    virtual HResult GetPAB(std::string& entryId) = 0;
    virtual HResult OpenEntry(const std::string& entryId, Iid iid, uint32_t flags, uint32_t* objType,
                              Unknown** out) = 0;
};

class Session : public Unknown {
public:
    virtual HResult GetMsgStoresTable(uint32_t flags, Table** out) = 0;
    virtual HResult OpenMsgStore(uint64_t uiParam, const std::string& entryId, Iid iid, uint32_t flags,
                                 MsgStore** out) = 0;
    virtual HResult OpenAddressBook(uint64_t uiParam, Iid iid, uint32_t flags, AddrBook** out) = 0;
    virtual HResult Logoff(uint64_t uiParam, uint32_t flags, uint32_t reserved) = 0;
};

class ProfAdmin : public Unknown {
public:
    // Rows of PR_DISPLAY_NAME, one per profile.
    virtual HResult GetProfileTable(uint32_t flags, Table** out) = 0;
};

class FormMgr;

// What a form asks of the program that opened it.
class MessageSite : public Unknown {
public:
    virtual HResult GetLastError(HResult result, uint32_t flags, void** error) = 0;
    virtual HResult GetSession(Session** out) = 0;
    virtual HResult GetStore(MsgStore** out) = 0;
    virtual HResult GetFolder(Folder** out) = 0;
    virtual HResult GetMessage(Message** out) = 0;
    virtual HResult GetFormManager(FormMgr** out) = 0;
    virtual HResult NewMessage() = 0;
    virtual HResult CopyMessage() = 0;
    virtual HResult MoveMessage() = 0;
    virtual HResult DeleteMessage() = 0;
    virtual HResult SaveMessage() = 0;
    virtual HResult SubmitMessage(uint32_t flags) = 0;
    virtual HResult GetSiteStatus(uint32_t* status) = 0;
};

class Form : public Unknown {
public:
    virtual HResult DoVerb(int32_t verb, void* viewContext, uint64_t parent, const Rect* rect) = 0;
    virtual HResult ShutdownForm(uint32_t saveOptions) = 0;
};

class PersistMessage : public Unknown {
public:
    virtual HResult Save(Message* message, uint32_t sameAsLoad) = 0;
    virtual HResult HandsOffMessage() = 0;
    virtual HResult Load(MessageSite* site, Message* message, uint32_t status, uint32_t flags) = 0;
};

// Makes a form object with one reference, the interface iid of it in out.
using FormFactory = HResult (*)(Iid iid, void** out);

class FormMgr : public Unknown {
public:
    // A form of the class (null: the message's own) loaded with the message through the site.
    virtual HResult LoadForm(uint64_t uiParam, uint32_t flags, const char* messageClass, uint32_t status,
                             uint32_t messageFlags, Folder* folder, MessageSite* site, Message* message,
                             void* viewContext, Iid iid, void** out) = 0;
    // The program's form for a message class.
    virtual HResult RegisterForm(const char* messageClass, FormFactory factory) = 0;
};

}  // namespace ovmapi

extern "C" {
using OVMapiAdminProfilesFn = ovmapi::HResult (*)(uint32_t flags, ovmapi::ProfAdmin** out);
using OVMapiAllocateBufferFn = ovmapi::HResult (*)(uint32_t size, void** out);
using OVMapiFreeBufferFn = uint32_t (*)(void* buffer);
using OVMapiInitializeFn = ovmapi::HResult (*)(void* options);
using OVMapiLogonExFn = ovmapi::HResult (*)(uint64_t uiParam, const char* profile, const char* password,
                                            uint32_t flags, ovmapi::Session** out);
using OVMapiOpenFormMgrFn = ovmapi::HResult (*)(ovmapi::Session* session, ovmapi::FormMgr** out);
using OVMapiUninitializeFn = void (*)();
using OVFreePadrlistFn = void (*)(ovmapi::AdrList* list);
using OVFreeProwsFn = void (*)(ovmapi::RowSet* rows);
}
