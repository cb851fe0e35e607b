/*
 * Sends mail through an extended MAPI library that is bound at run time. Constructing a COVSMail
 * logs on if needed and creates a message in the Outbox; the setters then fill in subject, text,
 * attachments and recipients, and SendMail opens the message in a form. From then on a
 * COVMessageSite owns the mail: the form calls the site back to submit, and the site's destruction
 * deletes the mail. Session, store, folder, form manager and library entries are static and shared
 * by all mails, so Logoff takes them away from every one of them. Temporary address book entries
 * and temporary files last until the mail is destroyed.
 */
#include "uiframe/exchange/s_mail.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/file.h"
#include "platform/core/file_object.h"
#include "platform/core/library.h"
#include "platform/core/text.h"
#include "platform/ui/system.h"
#include "uiframe/dialogs/compose_form.h"


namespace {

constexpr uint16_t kMsgRecipientSeparator = 26202, kMsgRecipientSeparatorTail = 26644, kMsgAttachmentTooBig = 26203;

// Clearing the pointer makes a second call harmless and lets a null pointer stand for an object
// that is not open.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// All rows of table in columns; empty when the table fails.
ovmapi::RowSet MailRows(ovmapi::Table* table, const std::vector<uint32_t>& columns) {
    ovmapi::RowSet out;
    ovmapi::RowSet* rows = nullptr;
    // The rows are copied out, because the library's row set is freed before the function returns.
    // The table itself stays with the caller, who releases it.
    if (table->SetColumns(columns) >= 0 && table->QueryRows(0, 0, &rows) >= 0 && rows) out = *rows;
    if (rows) {
        // A row set has to go back through the library's own free function when that is bound;
        // delete serves only when it is not.
        if (COVSMail::sm_pfnFreeProws) COVSMail::sm_pfnFreeProws(rows);
        else delete rows;
    }
    return out;
}

// The table of an object property of prop; null when it cannot be opened.
ovmapi::Table* OpenMailTable(ovmapi::Prop* prop, uint32_t tag) {
    ovmapi::Unknown* u = nullptr;
    // The caller receives the reference from OpenProperty and has to release the table.
    if (prop->OpenProperty(tag, ovmapi::Iid::Table, 0, &u) < 0 || !u) return nullptr;
    return static_cast<ovmapi::Table*>(u);
}

// The pointer leads into the row, so it is valid only while the row set lives. Null means that the
// row lacks the property, which differs from an empty text.
const std::string* RowText(const ovmapi::Row& row, uint32_t tag) {
    const ovmapi::PropValue* v = ovmapi::FindProp(row, tag);
    return v ? &v->s : nullptr;
}

}  // namespace

// Set between a successful MAPIInitialize and the matching MAPIUninitialize, so that the two calls
// stay balanced.
int COVSMail::sm_bInited = 0;
ovmapi::Session* COVSMail::sm_lpSession = nullptr;
ovmapi::MsgStore* COVSMail::sm_lpMDB = nullptr;
ovmapi::Folder* COVSMail::sm_lpFolder = nullptr;
ovmapi::FormMgr* COVSMail::sm_lpFormMgr = nullptr;
OVMapiAdminProfilesFn COVSMail::sm_pfnMAPIAdminProfiles = nullptr;
OVMapiAllocateBufferFn COVSMail::sm_pfnMAPIAllocateBuffer = nullptr;
OVMapiFreeBufferFn COVSMail::sm_pfnMAPIFreeBuffer = nullptr;
OVMapiInitializeFn COVSMail::sm_pfnMAPIInitialize = nullptr;
OVMapiLogonExFn COVSMail::sm_pfnMAPILogonEx = nullptr;
OVMapiOpenFormMgrFn COVSMail::sm_pfnMAPIOpenFormMgr = nullptr;
OVMapiUninitializeFn COVSMail::sm_pfnMAPIUninitialize = nullptr;
OVFreePadrlistFn COVSMail::sm_pfnFreePadrlist = nullptr;
OVFreeProwsFn COVSMail::sm_pfnFreeProws = nullptr;

// Clears the entries together, because Initialize looks at sm_pfnMAPIInitialize alone to decide
// whether binding is still to be done.
void COVSMail::Unbind() {
    sm_pfnMAPIAdminProfiles = nullptr;
    sm_pfnMAPIAllocateBuffer = nullptr;
    sm_pfnMAPIFreeBuffer = nullptr;
    sm_pfnMAPIInitialize = nullptr;
    sm_pfnMAPILogonEx = nullptr;
    sm_pfnMAPIOpenFormMgr = nullptr;
    sm_pfnMAPIUninitialize = nullptr;
    sm_pfnFreePadrlist = nullptr;
    sm_pfnFreeProws = nullptr;
}

// Works in two stages, each done once: the entries are bound, then the library is initialised.
// Without a loaded library and without bound entries the result is kEFail.
ovmapi::HResult COVSMail::Initialize() {
    if (g_hInstMail && !sm_pfnMAPIInitialize) {
        sm_pfnMAPIAdminProfiles = g_hInstMail->EntryAs<OVMapiAdminProfilesFn>("MAPIAdminProfiles");
        sm_pfnMAPIAllocateBuffer = g_hInstMail->EntryAs<OVMapiAllocateBufferFn>("MAPIAllocateBuffer");
        sm_pfnMAPIFreeBuffer = g_hInstMail->EntryAs<OVMapiFreeBufferFn>("MAPIFreeBuffer");
        sm_pfnMAPIInitialize = g_hInstMail->EntryAs<OVMapiInitializeFn>("MAPIInitialize");
        sm_pfnMAPILogonEx = g_hInstMail->EntryAs<OVMapiLogonExFn>("MAPILogonEx");
        sm_pfnMAPIOpenFormMgr = g_hInstMail->EntryAs<OVMapiOpenFormMgrFn>("MAPIOpenFormMgr");
        sm_pfnMAPIUninitialize = g_hInstMail->EntryAs<OVMapiUninitializeFn>("MAPIUninitialize");
        sm_pfnFreePadrlist = g_hInstMail->EntryAs<OVFreePadrlistFn>("FreePadrlist@4");
        sm_pfnFreeProws = g_hInstMail->EntryAs<OVFreeProwsFn>("FreeProws@4");
        // Binding is all or nothing. One missing entry clears the others, so later code can take a
        // set sm_pfnMAPIInitialize as proof that the whole set is there.
        if (!sm_pfnMAPIAdminProfiles || !sm_pfnMAPIAllocateBuffer || !sm_pfnMAPIFreeBuffer || !sm_pfnMAPIInitialize ||
            !sm_pfnMAPILogonEx || !sm_pfnMAPIOpenFormMgr || !sm_pfnMAPIUninitialize || !sm_pfnFreePadrlist ||
            !sm_pfnFreeProws) {
            Unbind();
            return ovmapi::kEFail;
        }
    }
    if (sm_bInited) return ovmapi::kOk;
    if (!sm_pfnMAPIInitialize) return ovmapi::kEFail;
    ovmapi::HResult hr = sm_pfnMAPIInitialize(nullptr);
    if (hr >= 0) sm_bInited = 1;
    return hr;
}

void COVSMail::Uninitialize() {
    if (!sm_bInited) return;
    if (sm_pfnMAPIUninitialize) sm_pfnMAPIUninitialize();
    sm_bInited = 0;
}

// Opens session, default store, Outbox and form manager in that order. Each step runs only while
// hr is not negative, and a failure ends in the one Logoff below, which closes whatever was opened
// up to that point.
ovmapi::HResult COVSMail::Logon(unsigned long ownerWindow, const char* profileName) {
    // The form manager is opened last, so when it is set the session, store and folder are open
    // too and the logon can be shared.
    if (sm_lpFormMgr) return ovmapi::kOk;
    ovmapi::HResult hr = Initialize();
    if (hr < 0) {
        Logoff();
        return hr;
    }
    // A given profile name asks for a new session under that profile, while a null or empty name
    // asks for the default profile. Both may show the logon dialog.
    bool named = profileName && *profileName;
    hr = sm_pfnMAPILogonEx(ownerWindow, profileName, nullptr, named ? (ovmapi::kLogonUi | ovmapi::kNewSession) : (ovmapi::kLogonUi | ovmapi::kUseDefault),
                           &sm_lpSession);
    if (hr >= 0) {
        // The default store.
        ovmapi::Table* stores = nullptr;
        hr = sm_lpSession->GetMsgStoresTable(0, &stores);
        if (hr >= 0) {
            ovmapi::RowSet rows = MailRows(stores, {ovmapi::kPrDefaultStore, ovmapi::kPrEntryId});
            stores->Release();
            const std::string* entry = nullptr;
            for (const ovmapi::Row& row : rows) {
                const ovmapi::PropValue* d = ovmapi::FindProp(row, ovmapi::kPrDefaultStore);
                // The first row flagged as default that also has an entry id wins. A flagged row
                // without an id is passed over and the search goes on.
                if (d && d->l) {
                    entry = RowText(row, ovmapi::kPrEntryId);
                    if (entry) {
                        hr = sm_lpSession->OpenMsgStore(0, *entry, ovmapi::Iid::Unknown, ovmapi::kMdbWrite, &sm_lpMDB);
                        break;
                    }
                }
            }
            // Without this, a table with no usable default store would leave hr successful and the
            // next step would use a null store.
            if (!entry) hr = ovmapi::kEFail;
        }
    }
    if (hr >= 0) {
        // Its Outbox.
        std::vector<ovmapi::PropValue> v;
        hr = sm_lpMDB->GetProps({ovmapi::kPrIpmOutboxEntryId}, v);
        // GetProps can return a positive warning when a property is missing, so only an exact kOk
        // proves that v[0] holds the entry id.
        if (hr == ovmapi::kOk) {
            uint32_t type = 0;
            ovmapi::Unknown* folder = nullptr;
            hr = sm_lpMDB->OpenEntry(v[0].s, ovmapi::Iid::Folder, ovmapi::kBestAccess, &type, &folder);
            // An entry that opens but is no folder is released here, because sm_lpFolder was not
            // set and Logoff would not find it.
            if (hr >= 0 && type != ovmapi::kObjFolder) {
                folder->Release();
                hr = ovmapi::kEFail;
            } else if (hr >= 0) {
                sm_lpFolder = static_cast<ovmapi::Folder*>(folder);
            }
        } else {
            hr = ovmapi::kEFail;
        }
    }
    if (hr >= 0) hr = sm_pfnMAPIOpenFormMgr(sm_lpSession, &sm_lpFormMgr);
    if (hr < 0) {
        Logoff();
        return hr;
    }
    // Our own form shows messages of the note class.
    sm_lpFormMgr->RegisterForm("IPM.Note", COVComposeForm::Create);
    return hr;
}

// Ends the shared session for every mail and can be called at any stage of a logon, since objects
// that are not open are skipped.
void COVSMail::Logoff() {
    if (sm_bInited) {
        // In the reverse order of opening; each object that is open goes, so that a logon
        // undone after a failed step leaves nothing open.
        ReleaseAndClear(sm_lpFormMgr);
        ReleaseAndClear(sm_lpFolder);
        if (sm_lpMDB) {
            // The flags ask for an orderly store logoff, which has to happen before the store is
            // released.
            uint32_t flags = ovmapi::kLogoffOrderly;
            sm_lpMDB->StoreLogoff(&flags);
            ReleaseAndClear(sm_lpMDB);
        }
        if (sm_lpSession) {
            sm_lpSession->Logoff(0, ovmapi::kLogoffUi, 0);
            ReleaseAndClear(sm_lpSession);
        }
    }
    // The closed forms are freed while the library is still initialised, ahead of Uninitialize and
    // the clearing of the entries.
    COVComposeForm::FreeClosed();
    Uninitialize();
    // The next logon binds the entries again (the library may have changed).
    Unbind();
}

// Lists the profiles without a logon, as only the library has to be initialised. On failure the
// list comes back empty, because it is cleared first.
void COVSMail::GetProfileList(CStringArray& names) {
    names.clear();
    if (Initialize() < 0 || !sm_pfnMAPIAdminProfiles) return;
    ovmapi::ProfAdmin* admin = nullptr;
    if (sm_pfnMAPIAdminProfiles(0, &admin) < 0 || !admin) return;
    ovmapi::Table* table = nullptr;
    if (admin->GetProfileTable(0, &table) >= 0 && table) {
        for (const ovmapi::Row& row : MailRows(table, {ovmapi::kPrDisplayName}))
            if (const std::string* name = RowText(row, ovmapi::kPrDisplayName)) names.push_back(*name);
        table->Release();
    }
    admin->Release();
}

// Success or failure is left in m_hrLogonStatus, and SendMail reads it later. After a failed logon
// the mail has no message, which IsValid reports and the setters tolerate.
COVSMail::COVSMail(unsigned long ownerWindow, const char* profileName) : COVMailBase(ownerWindow, profileName) {
    m_hrLogonStatus = Logon(ownerWindow, profileName);
    if (m_hrLogonStatus < 0) return;
    ovmapi::HResult hr = sm_lpFolder->CreateMessage(ovmapi::Iid::Message, 0, &m_lpMessage);
    if (hr < 0) {
        // The null message tells IsValid, the setters and the destructor that there is nothing to
        // work on.
        m_lpMessage = nullptr;
        m_hrLogonStatus = hr;
        Logoff();
        return;
    }
    SetText(ovmapi::kPrMessageClass, "IPM.Note");
    std::vector<ovmapi::PropValue> v;
    hr = sm_lpMDB->GetProps({ovmapi::kPrIpmSentMailEntryId}, v);
    // The store's Sent Mail folder id is copied into the message, so that the sent message is
    // filed there. A property that could not be read comes back with the error type in its tag,
    // and its value must not be used.
    if (hr == ovmapi::kOk && ovmapi::PropType(v[0].tag) != ovmapi::kPtError) m_lpMessage->SetProps({ovmapi::PropValue{ovmapi::kPrSentMailEntryId, 0, 0, v[0].s}});
    else m_hrLogonStatus = hr;
}

// The address book part goes first, since it deletes the temporary entries while the container is
// still open. The lists taken over in SendMail and the temporary attachment files go with the
// mail.
COVSMail::~COVSMail() {
    CloseAdrBookObjs();
    ReleaseAndClear(m_lpMessage);
    delete m_pNames;
    delete m_pValues;
    DeleteTemporaryFiles(m_tempFiles);
}

// Does nothing without a message, so the callers need not check for one.
void COVSMail::SetText(uint32_t tag, const std::string& text) {
    if (m_lpMessage) m_lpMessage->SetProps({ovmapi::PropValue{tag, 0, 0, text}});
}

int COVSMail::IsValid() { return m_lpMessage ? 1 : 0; }

int COVSMail::SetSubject(const char* text) {
    // A null text is stored as an empty one, because a std::string must not be built from a null
    // pointer.
    SetText(ovmapi::kPrSubject, text ? text : "");
    return 1;
}

int COVSMail::SetNoteText(const char* text) {
    SetText(ovmapi::kPrBody, text ? text : "");
    return 1;
}

// The store gives its limit in kilobytes, so 10240 becomes 10485760 bytes. No store, no such
// property or a value of 0 or less means no limit, expressed as UINT64_MAX.
uint64_t COVSMail::AttachmentLimit() const {
    std::vector<ovmapi::PropValue> v;
    if (!sm_lpMDB || sm_lpMDB->GetProps({ovmapi::kPrMaxSubmitMessageSize}, v) != ovmapi::kOk || v.empty() || v[0].l <= 0)
        return UINT64_MAX;
    return uint64_t(v[0].l) * 1024;
}

int COVSMail::RefuseEnclosure(const std::string& name, uint64_t limit) {
    // The message names the limit in whole megabytes, with 1 as the least: 10485760 >> 20 gives
    // 10, while 524288 >> 20 gives 0 and is shown as 1.
    SetErrorMsg(kMsgAttachmentTooBig, CStringArray{name, std::to_string(std::max<uint64_t>(limit >> 20, 1))});
    return 0;
}

// Gives 0 for an empty path and for a file that is too large, with the error message set in the
// second case. Otherwise the result is 1.
int COVSMail::SetEnclosure(const char* path, int temporary) {
    // Recorded before anything can return, so the destructor deletes the temporary file even when
    // the attachment is refused.
    if (temporary && path) m_tempFiles.emplace_back(path);
    if (!path || !*path) return 0;
    if (!m_lpMessage) return 1;
    const std::string name = ov::BaseName(path);
    std::string error;
    std::unique_ptr<ov::DiskFile> file = ov::DiskFile::OpenRead(path, error);
    // What the message cannot carry is refused before any of it is taken.
    const uint64_t limit = AttachmentLimit();
    // The length is compared with the limit first, so the subtraction cannot wrap below zero, and
    // no sum is formed that could overflow. With a limit of 10485760, 8000000 bytes attached and a
    // file of 3000000, the room left for earlier files is 7485760; 8000000 exceeds that, so the
    // file is refused.
    if (file && (file->GetLength() > limit || m_nAttachedBytes > limit - file->GetLength())) return RefuseEnclosure(name, limit);
    ovmapi::Attach* attach = nullptr;
    uint32_t number = 0;
    if (m_lpMessage->CreateAttach(ovmapi::Iid::Unknown, 0, &number, &attach) < 0 || !attach) return 1;
    // The attachment carries only the base name, so the folder on this machine is not sent along.
    attach->SetProps({ovmapi::PropValue{ovmapi::kPrAttachMethod, 1, 0, {}}, ovmapi::PropValue{ovmapi::kPrRenderingPosition, -1, 0, {}},
                      ovmapi::PropValue{ovmapi::kPrAttachFileName, 0, 0, name}});
    // The data is streamed into the attachment a piece at a time (a file that cannot be read
    // gives none).
    ovmapi::Unknown* u = nullptr;
    ovmapi::HResult hr = attach->OpenProperty(ovmapi::kPrAttachDataBin, ovmapi::Iid::Stream,
                                              ovmapi::kMapiCreate | ovmapi::kModify, &u);
    uint64_t copied = 0;
    if (hr >= 0 && u) {
        auto* stream = static_cast<ovmapi::Stream*>(u);
        std::vector<char> piece(64 * 1024);
        // Pieces of up to 64 KB keep memory use independent of the file size. The loop ends at the
        // end of the file or on the first failed write.
        for (size_t got; file && hr >= 0 && (got = file->Read(piece.data(), piece.size())) > 0; copied += got)
            hr = stream->Write(piece.data(), static_cast<uint32_t>(got), nullptr);
        stream->Release();
    }
    if (hr == ovmapi::kETooBig) {
        // The file grew past what the message may carry while it was read.
        attach->Release();
        // The attachment is released before it is deleted by its number, so the message does not
        // keep a half-written one.
        m_lpMessage->DeleteAttach(number, 0);
        return RefuseEnclosure(name, limit);
    }
    // The attachment becomes part of the message only with this call, so it follows the writing of
    // the data.
    attach->SaveChanges(ovmapi::kKeepOpenReadWrite);
    attach->Release();
    // Counted only after the attachment is kept, so a refused file does not use up room for the
    // next one.
    m_nAttachedBytes += copied;
    return 1;
}

// Adds a recipient by display name alone, leaving out the address entry that the overload with
// extra properties creates.
int COVSMail::SetRecipient(COVRecipient* recipient) {
    if (!m_lpMessage) return 1;
    auto* list = new ovmapi::AdrList;
    list->entries.push_back({ovmapi::PropValue{ovmapi::kPrRecipientType, 1, 0, {}}, ovmapi::PropValue{ovmapi::kPrDisplayName, 0, 0, recipient->m_strDisplayName}});
    m_lpMessage->ModifyRecipients(ovmapi::kModRecipAdd, list);
    // The list stays with this method after ModifyRecipients, so it is freed here, through the
    // library's function when that is bound.
    if (sm_pfnFreePadrlist) sm_pfnFreePadrlist(list);
    else delete list;
    return 1;
}

// Adds a recipient with an address of its own, backed by a temporary address book entry.
// OpenAdrBookObjs has to run first, since it sets the address type and the template that the entry
// is made from.
int COVSMail::SetRecipient(COVRecipient* recipient, CMapStringToString* extra) {
    if (!m_lpMessage) return 1;
    auto* list = new ovmapi::AdrList;
    // The name carries the address in brackets: the name Smith with type FAX and number 5550100
    // gives Smith[FAX:5550100].
    ovmapi::Row row{ovmapi::PropValue{ovmapi::kPrRecipientType, 1, 0, {}},
            ovmapi::PropValue{ovmapi::kPrDisplayName, 0, 0,
                      recipient->m_strDisplayName + "[" + m_strAddressType + ":" + recipient->m_strFaxPhone + "]"}};
    ovmapi::PropValue entry;
    // Without an entry the recipient is still added, with its type and display name only.
    if (CreateTempEntry(recipient, entry, extra) >= 0) row.push_back(entry);
    list->entries.push_back(std::move(row));
    m_lpMessage->ModifyRecipients(ovmapi::kModRecipAdd, list);
    if (sm_pfnFreePadrlist) sm_pfnFreePadrlist(list);
    else delete list;
    return 1;
}

// The type part of the tag decides how the text is converted. False means the type is not
// supported and the caller skips the property.
bool COVSMail::ExtraProp(uint32_t tag, const std::string& text, ovmapi::PropValue& out) {
    out = ovmapi::PropValue{tag, 0, 0, {}};
    switch (ovmapi::PropType(tag)) {
    // Text that is not a number gives 0, and a value beyond 16 bits is narrowed: 70000 becomes
    // 4464.
    case ovmapi::kPtI2: out.l = static_cast<int16_t>(std::atoi(text.c_str())); return true;
    case ovmapi::kPtLong: out.l = static_cast<int32_t>(std::atol(text.c_str())); return true;
    case ovmapi::kPtR4:
    case ovmapi::kPtR8: out.d = std::atof(text.c_str()); return true;
    // Y in either case is true; other texts, Yes among them, are false.
    case ovmapi::kPtBoolean: out.l = ov::EqualsNoCase(text, "Y") ? 1 : 0; return true;
    case ovmapi::kPtString8: out.s = text; return true;
    default: return false;
    }
}

// Creates an entry in the personal address book from the chosen template and returns its entry id.
// The id is also recorded, because CloseAdrBookObjs deletes the entry again.
ovmapi::HResult COVSMail::CreateTempEntry(COVRecipient* r, ovmapi::PropValue& entryId, CMapStringToString* extra) {
    // Both are set by OpenAdrBookObjs; without them there is no container or template to create
    // the entry from.
    if (!m_bHasTemplate || !m_lpPAB) return ovmapi::kEFail;
    ovmapi::Prop* entry = nullptr;
    ovmapi::HResult hr = m_lpPAB->CreateEntry(m_templateId, 0, &entry);
    if (hr < 0 || !entry) return hr < 0 ? hr : ovmapi::kEFail;
    // The table pairs a property tag with the text that fills it. Some texts serve twice: the fax
    // number is both the email address and the number property 0x3A24001E.
    const std::pair<uint32_t, const std::string*> props[] = {
        {ovmapi::kPrDisplayName, &r->m_strDisplayName}, {ovmapi::kPrEmailAddress, &r->m_strFaxPhone},
        {ovmapi::kPrAddrType, &m_strAddressType},       {0x3A00001E, &r->m_strAccount},
        {0x3A16001E, &r->m_strAccount},         {0x3A27001E, &r->m_strCity},
        {0x3A26001E, &r->m_strCountry},         {0x3A24001E, &r->m_strFaxPhone},
        {0x3A06001E, &r->m_strFirstName},       {0x3A09001E, &r->m_strHomePhone},
        {0x3A17001E, &r->m_strJobTitle},        {0x3A11001E, &r->m_strLastName},
        {0x3A0D001E, &r->m_strMailStop},        {0x3A2A001E, &r->m_strPostalCode},
        {0x3A19001E, &r->m_strSite},            {0x3A28001E, &r->m_strState},
        {0x3A29001E, &r->m_strStreetAddress},   {0x3A08001E, &r->m_strWorkPhone},
    };
    // The results are not looked at, so a property that the entry refuses does not stop the
    // others.
    for (const auto& [tag, text] : props) entry->SetProps({ovmapi::PropValue{tag, 0, 0, *text}});
    if (extra) {
        for (const auto& [key, value] : *extra) {
            ovmapi::PropValue v;
            // Keys are property tags written in hexadecimal, so 3A27001E names the tag that
            // received the city above. The extra values are set after the table's and therefore
            // replace it for the same tag.
            if (ExtraProp(static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 16)), value, v)) entry->SetProps({v});
        }
    }
    // The entry is saved before its id is read, as the id is needed for the saved entry. It is
    // kept open for reading to allow that.
    hr = entry->SaveChanges(ovmapi::kKeepOpenReadOnly);
    if (hr >= 0) {
        std::vector<ovmapi::PropValue> v;
        hr = entry->GetProps({ovmapi::kPrEntryId}, v);
        if (hr == ovmapi::kOk) {
            m_createdEntries.push_back(v[0].s);
            entryId = ovmapi::PropValue{ovmapi::kPrEntryId, 0, 0, v[0].s};
        } else if (hr >= 0) {
            // A warning means the id was not delivered, so it is turned into an error; otherwise
            // the caller would add an empty entry id to the recipient.
            hr = ovmapi::kENotFound;
        }
    }
    entry->Release();
    return hr;
}

// Opens the address book and its personal container, then picks the template for CreateTempEntry.
// Each failure returns quietly and leaves m_bHasTemplate untouched. What an earlier call opened is
// used again.
void COVSMail::OpenAdrBookObjs(const char* templateName, const char* addressType, unsigned long ownerWindow) {
    // The type is set before the first return, so SetRecipient has one for the display name even
    // when the address book does not open.
    m_strAddressType = addressType && *addressType ? addressType : "FAX";
    if (!m_lpMessage) return;
    if (!m_lpAdrBook && sm_lpSession->OpenAddressBook(ownerWindow, ovmapi::Iid::Unknown, ovmapi::kAbNoDialog, &m_lpAdrBook) < 0) {
        m_lpAdrBook = nullptr;
        return;
    }
    if (!m_lpPAB) {
        std::string pab;
        if (m_lpAdrBook->GetPAB(pab) < 0) return;
        uint32_t type = 0;
        ovmapi::Unknown* container = nullptr;
        if (m_lpAdrBook->OpenEntry(pab, ovmapi::Iid::Container, ovmapi::kModify, &type, &container) < 0 || !container) return;
        m_lpPAB = static_cast<ovmapi::Container*>(container);
    }
    ovmapi::Table* table = OpenMailTable(m_lpPAB, ovmapi::kPrCreateTemplates);
    if (!table) return;
    ovmapi::RowSet rows = MailRows(table, {ovmapi::kPrAddrType, ovmapi::kPrEntryId, ovmapi::kPrDisplayName});
    table->Release();
    // Points into rows, which therefore has to live until the end of the method.
    const ovmapi::Row* chosen = nullptr;
    if (templateName && *templateName) {
        for (const ovmapi::Row& row : rows) {
            const std::string* name = RowText(row, ovmapi::kPrDisplayName);
            // Template names are compared without regard to case, and the first match is taken.
            if (name && ov::EqualsNoCase(*name, templateName)) {
                chosen = &row;
                break;
            }
        }
    }
    if (!chosen) {
        for (const ovmapi::Row& row : rows) {
            const std::string* type = RowText(row, ovmapi::kPrAddrType);
            // When no template has the wanted name, a row with an empty address type serves. There
            // is no break, so the last such row is taken; a row lacking the property does not
            // count.
            if (type && type->empty()) chosen = &row;
        }
    }
    if (!chosen) return;
    const std::string* id = RowText(*chosen, ovmapi::kPrEntryId);
    if (!id) return;
    m_templateId = *id;
    m_bHasTemplate = true;
    // The template's own address type replaces the requested one. After the fallback above it is
    // empty, so the requested type or FAX stays.
    if (const std::string* type = RowText(*chosen, ovmapi::kPrAddrType); type && !type->empty()) m_strAddressType = *type;
}

// Takes back what OpenAdrBookObjs set up. It can be called repeatedly, because the address book
// pointer is null after the first time.
void COVSMail::CloseAdrBookObjs() {
    if (!m_lpAdrBook) return;
    if (m_lpPAB && m_bHasTemplate) {
        // The recorded entries are deleted while the container is still open; once it is released
        // they could not be reached and would stay in the user's address book.
        if (!m_createdEntries.empty()) m_lpPAB->DeleteEntries(m_createdEntries, 0);
        m_createdEntries.clear();
        m_templateId.clear();
        m_bHasTemplate = false;
    }
    ReleaseAndClear(m_lpPAB);
    ReleaseAndClear(m_lpAdrBook);
}

// Lists the templates that can be chosen. It needs the container opened by OpenAdrBookObjs, and
// without one both lists come back empty.
void COVSMail::GetTemplateList(CStringArray& names, CStringArray& addressTypes) {
    names.clear();
    addressTypes.clear();
    if (!m_lpPAB) return;
    ovmapi::Table* table = OpenMailTable(m_lpPAB, ovmapi::kPrCreateTemplates);
    if (!table) return;
    for (const ovmapi::Row& row : MailRows(table, {ovmapi::kPrSelectable, ovmapi::kPrDisplayType, ovmapi::kPrDisplayName, ovmapi::kPrAddrType})) {
        const ovmapi::PropValue* selectable = ovmapi::FindProp(row, ovmapi::kPrSelectable);
        const ovmapi::PropValue* display = ovmapi::FindProp(row, ovmapi::kPrDisplayType);
        const std::string* name = RowText(row, ovmapi::kPrDisplayName);
        const std::string* type = RowText(row, ovmapi::kPrAddrType);
        // A row must have all four properties to be listed. Both lists grow together, so an index
        // refers to the same template in each.
        if (selectable && selectable->l && display && display->l == 0 && name && type) {
            names.push_back(*name);
            addressTypes.push_back(*type);
        }
    }
    table->Release();
}

unsigned long COVSMail::GetSafeOwner(ovui::Window* window) { return SafeOwnerOf(window); }

// The first two values are an eighth of the screen and the last two are six eighths, divided
// before multiplying: 1366 by 768 gives 170, 96, 1020 and 576.
ovmapi::Rect COVSMail::FormRect(int width, int height) {
    return ovmapi::Rect{width / 8, height / 8, 6 * (width / 8), 6 * (height / 8)};
}

// Passes the message to a form and the mail to a site. On success the site owns the mail, which
// may be gone when the method returns; on failure the mail stays with the caller.
ovmapi::HResult COVSMail::ComposeMessage(unsigned long ownerWindow) {
    // The extra reference keeps the message alive for the length of the LoadForm call.
    m_lpMessage->AddRef();
    auto* site = new COVMessageSite(this);
    void* form = nullptr;
    ovmapi::HResult hr = sm_lpFormMgr->LoadForm(ownerWindow, ovmapi::kFormDialogs, nullptr, 0, 0, sm_lpFolder, site, m_lpMessage,
                                        nullptr, ovmapi::Iid::Form, &form);
    // The form holds the message as long as it needs it.
    m_lpMessage->Release();
    if (hr < 0 || !form) {
        // The site's destructor deletes its mail, so the pointer is cleared before the release;
        // otherwise SendMail would go on with a deleted object.
        site->m_pMail = nullptr;
        site->Release();
        return hr < 0 ? hr : ovmapi::kEFail;
    }
    site->m_pForm = static_cast<ovmapi::Form*>(form);
    const ovui::Size screen = ovui::system().screenSize();
    ovmapi::Rect rect = FormRect(screen.cx, screen.cy);
    site->m_pForm->DoVerb(0, nullptr, ownerWindow, &rect);
    // Gives up this method's own reference. If nobody else holds one, the site goes and takes the
    // mail with it, so neither may be touched afterwards.
    site->Release();
    return hr;
}

// The mail has to be allocated with new. After 1 it belongs to the site or is already deleted, and
// the caller must not use it; after 0 the caller still owns it.
int COVSMail::SendMail(CStringArray* names, CStringArray* values, OVSentMailCallback callback) {
    ovmapi::HResult result;
    {
        ovui::WaitCursor wait;
        // The lists are stored in the mail for the callback after the submission, and the
        // destructor deletes them.
        TakeLists(m_pNames, m_pValues, names, values);
        m_pfnCallback = callback;
        if (!g_hInstMail) return 0;
        unsigned long owner = GetSafeOwner(nullptr);
        // A failed logon is reported as the result without trying a form. The result is a local
        // variable, because the mail may no longer exist after ComposeMessage.
        result = m_hrLogonStatus < 0 ? m_hrLogonStatus : (m_lpMessage ? ComposeMessage(owner) : ovmapi::kEFail);
    }
    if (result >= 0) return 1;
    // A cancelled or failed logon counts as handled, so the mail deletes itself and the caller
    // sees 1 as after a success.
    if (result == ovmapi::kEUserCancel || result == ovmapi::kELogonFailed) {
        delete this;
        return 1;
    }
    return 0;
}

// ---- COVMessageSite

std::list<COVMessageSite*> COVMessageSite::sm_listSites;

// The list holds bare pointers in order of creation and does not keep a site alive; the destructor
// takes the entry out.
COVMessageSite::COVMessageSite(COVSMail* mail) : m_pMail(mail) { sm_listSites.push_back(this); }

// The form is released before the mail is deleted, so the mail still holds its message while the
// form goes. m_pMail is null after a failed ComposeMessage, and deleting null does nothing.
COVMessageSite::~COVMessageSite() {
    sm_listSites.remove(this);
    ReleaseAndClear(m_pForm);
    delete m_pMail;
}

// Answers for Unknown and MessageSite only, and the caller has to release the reference it
// receives. The output is null after kENoInterface.
ovmapi::HResult COVMessageSite::QueryInterface(ovmapi::Iid iid, void** out) {
    if (!out) return ovmapi::kEInvalidArg;
    *out = nullptr;
    if (iid != ovmapi::Iid::Unknown && iid != ovmapi::Iid::MessageSite) return ovmapi::kENoInterface;
    AddRef();
    *out = static_cast<ovmapi::MessageSite*>(this);
    return ovmapi::kOk;
}

uint32_t COVMessageSite::AddRef() { return ++m_cRef; }

uint32_t COVMessageSite::Release() {
    uint32_t n = --m_cRef;
    if (n == 0) delete this;
    return n;
}

// The site keeps no extended error information, so the answer is a null pointer with success.
ovmapi::HResult COVMessageSite::GetLastError(ovmapi::HResult, uint32_t, void** error) {
    if (error) *error = nullptr;
    return ovmapi::kOk;
}

namespace {
// Gives the caller a reference of its own, as COM getters do. An object that is not open is
// answered with null and kOk, so the caller has to check the pointer.
template <class T>
ovmapi::HResult HandOut(T* object, T** out) {
    if (!out) return ovmapi::kEInvalidArg;
    *out = object;
    if (object) object->AddRef();
    return ovmapi::kOk;
}
}  // namespace

ovmapi::HResult COVMessageSite::GetSession(ovmapi::Session** out) { return HandOut(COVSMail::sm_lpSession, out); }
ovmapi::HResult COVMessageSite::GetStore(ovmapi::MsgStore** out) { return HandOut(COVSMail::sm_lpMDB, out); }
ovmapi::HResult COVMessageSite::GetFolder(ovmapi::Folder** out) { return HandOut(COVSMail::sm_lpFolder, out); }
// The message is the only one of these objects that belongs to the single mail; the others are
// shared by all of them.
ovmapi::HResult COVMessageSite::GetMessage(ovmapi::Message** out) { return HandOut(m_pMail ? m_pMail->m_lpMessage : nullptr, out); }
ovmapi::HResult COVMessageSite::GetFormManager(ovmapi::FormMgr** out) { return HandOut(COVSMail::sm_lpFormMgr, out); }
ovmapi::HResult COVMessageSite::NewMessage() { return ovmapi::kEFail; }
ovmapi::HResult COVMessageSite::CopyMessage() { return ovmapi::kEFail; }
ovmapi::HResult COVMessageSite::MoveMessage() { return ovmapi::kEFail; }
ovmapi::HResult COVMessageSite::DeleteMessage() { return ovmapi::kEFail; }
ovmapi::HResult COVMessageSite::SaveMessage() { return ovmapi::kEFail; }

ovmapi::HResult COVMessageSite::GetSiteStatus(uint32_t* status) {
    if (!status) return ovmapi::kEInvalidArg;
    *status = ovmapi::kSiteAllowSubmit | ovmapi::kSiteAllowSave;
    return ovmapi::kOk;
}

// Called by the form to send. The form writes its content into the message and lets go of it, the
// texts for the callback are read, and then the message is submitted. The callback runs only after
// a submission that worked.
ovmapi::HResult COVMessageSite::SubmitMessage(uint32_t flags) {
    if (!m_pForm || !m_pMail || !m_pMail->m_lpMessage) return ovmapi::kEFail;
    ovmapi::Message* message = m_pMail->m_lpMessage;
    ovmapi::PersistMessage* persist = nullptr;
    ovmapi::HResult hr = m_pForm->QueryInterface(ovmapi::Iid::PersistMessage, reinterpret_cast<void**>(&persist));
    if (hr < 0) return hr;
    hr = persist->Save(message, 1);
    // After the save the form must let go of the message, so that the site alone works on it while
    // it is read and submitted.
    if (hr >= 0) hr = persist->HandsOffMessage();
    if (hr < 0) {
        persist->Release();
        return hr;
    }
    std::string note, recipients;
    // Body and recipients are collected before the submission, because a message must not be used
    // any more once it is submitted. Without a callback the work is skipped.
    if (m_pMail->m_pfnCallback) {
        message->SaveChanges(ovmapi::kKeepOpenReadWrite);
        ovmapi::Unknown* u = nullptr;
        if (message->OpenProperty(ovmapi::kPrBody, ovmapi::Iid::Stream, 0, &u) >= 0 && u) {
            auto* stream = static_cast<ovmapi::Stream*>(u);
            uint64_t size = 0;
            if (stream->Stat(&size) >= 0) {
                note.resize(size_t(size));
                uint32_t read = 0;
                if (stream->Read(note.data(), static_cast<uint32_t>(size), &read) < 0) read = 0;
                // Cut to what was really read: a size of 500 with 480 bytes read gives 480, and a
                // failed read gives an empty text.
                note.resize(read);
            }
            stream->Release();
        }
        ovmapi::Table* table = nullptr;
        if (message->GetRecipientTable(0, &table) >= 0 && table) {
            const std::string separator =
                m_pMail->GetLocalString(kMsgRecipientSeparator) + m_pMail->GetLocalString(kMsgRecipientSeparatorTail);
            for (const ovmapi::Row& row : MailRows(table, {ovmapi::kPrDisplayName})) {
                // The separator goes in front of a name only when there is text already, so two
                // recipients get one separator between them and none at the ends.
                if (!recipients.empty()) recipients += separator;
                if (const std::string* name = RowText(row, ovmapi::kPrDisplayName)) recipients += *name;
            }
            table->Release();
        }
    }
    hr = message->SubmitMessage(flags);
    if (hr >= 0 && m_pMail->m_pfnCallback)
        m_pMail->m_pfnCallback(note.c_str(), recipients.c_str(), m_pMail->m_pNames, m_pMail->m_pValues);
    persist->Release();
    return hr;
}

// Gives the most recently created site that still exists, or null when there is none. No reference
// is added for the caller.
COVMessageSite* COVMessageSite::GetLastMsgSite() { return sm_listSites.empty() ? nullptr : sm_listSites.back(); }

// Closes the form without saving, so changes not yet written to the message are dropped.
void COVMessageSite::CloseMsgSite() {
    if (m_pForm) m_pForm->ShutdownForm(ovmapi::kSaveNo);
}

// Writes the form's content into the message and makes the form let go of it, without submitting.
// LoadForm is the counterpart that gives the message back to the form.
ovmapi::HResult COVMessageSite::SaveForm() {
    if (!m_pForm || !m_pMail) return ovmapi::kEFail;
    ovmapi::PersistMessage* persist = nullptr;
    ovmapi::HResult hr = m_pForm->QueryInterface(ovmapi::Iid::PersistMessage, reinterpret_cast<void**>(&persist));
    if (hr < 0) return hr;
    hr = persist->Save(m_pMail->m_lpMessage, 1);
    // Letting go is asked for only after a save that worked, so on failure the form keeps the
    // message and its content.
    if (hr >= 0) hr = persist->HandsOffMessage();
    persist->Release();
    return hr;
}

// Loads the mail's message into the existing form again, with this site as its site.
ovmapi::HResult COVMessageSite::LoadForm() {
    if (!m_pForm || !m_pMail) return ovmapi::kEFail;
    ovmapi::Message* message = m_pMail->m_lpMessage;
    std::vector<ovmapi::PropValue> v;
    message->GetProps({ovmapi::kPrMsgStatus, ovmapi::kPrMessageFlags}, v);
    // A property that is missing arrives with the error type in its tag, and 0 is passed to the
    // form in its place.
    uint32_t status = v.size() == 2 && ovmapi::PropType(v[0].tag) != ovmapi::kPtError ? uint32_t(v[0].l) : 0;
    uint32_t flags = v.size() == 2 && ovmapi::PropType(v[1].tag) != ovmapi::kPtError ? uint32_t(v[1].l) : 0;
    ovmapi::PersistMessage* persist = nullptr;
    ovmapi::HResult hr = m_pForm->QueryInterface(ovmapi::Iid::PersistMessage, reinterpret_cast<void**>(&persist));
    if (hr < 0) return hr;
    hr = persist->Load(this, message, status, flags);
    persist->Release();
    m_pForm->DoVerb(0, nullptr, 0, nullptr);
    return hr;
}
