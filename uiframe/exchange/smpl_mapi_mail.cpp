/*
 * Collects subject, note text, recipients and file paths as strings, then turns them into one
 * simple MAPI message and passes it to the MAPISendMail entry with the send dialog requested. The
 * constructor logs on and keeps the result code, which SendMail looks at before it composes
 * anything. The session handle and the entry pointers are static, so a logoff also affects senders
 * that still exist. SendMail deletes the object whenever it returns 1; after 0 the object is still
 * alive.
 */
#include "uiframe/exchange/smpl_mapi_mail.h"

#include "platform/core/library.h"
#include "platform/ui/system.h"

unsigned long COVSmplMapiMail::sm_lhSession = 0;
int COVSmplMapiMail::sm_bInited = 0;
OVMapiSendMailFn COVSmplMapiMail::sm_pfnMAPISendMail = nullptr;
OVMapiLogonFn COVSmplMapiMail::sm_pfnMAPILogon = nullptr;
OVMapiLogoffFn COVSmplMapiMail::sm_pfnMAPILogoff = nullptr;

COVSmplMapiMail::COVSmplMapiMail(unsigned long ownerWindow, const char* profileName)
    : COVMailBase(ownerWindow, profileName) {
    m_ulLogonStatus = Logon(ownerWindow, profileName);
}

COVSmplMapiMail::~COVSmplMapiMail() {
    CloseAdrBookObjs();
    delete m_pNames;
    delete m_pValues;
    // Temporary files are deleted no earlier than here, because the message refers to them by path
    // and holds no copy of their contents.
    DeleteTemporaryFiles(m_tempFiles);
}

// Only MAPISendMail is required; the other two entries may stay null, and Logon and Logoff test
// for that. A null g_hInstMail still counts as success here, and SendMail makes its own check for
// it.
unsigned long COVSmplMapiMail::Initialize() {
    if (g_hInstMail && !sm_pfnMAPISendMail) {
        auto send = g_hInstMail->EntryAs<OVMapiSendMailFn>("MAPISendMail");
        if (!send) return kMapiFailure;
        sm_pfnMAPISendMail = send;
        sm_pfnMAPILogon = g_hInstMail->EntryAs<OVMapiLogonFn>("MAPILogon");
        sm_pfnMAPILogoff = g_hInstMail->EntryAs<OVMapiLogoffFn>("MAPILogoff");
    }
    sm_bInited = 1;
    return kMapiSuccess;
}

void COVSmplMapiMail::Uninitialize() { sm_bInited = 0; }

unsigned long COVSmplMapiMail::Logon(unsigned long ownerWindow, const char* profileName) {
    // An open session is reused whatever profile name is passed.
    if (sm_lhSession) return kMapiSuccess;
    if (unsigned long rc = Initialize(); rc != kMapiSuccess) {
        Logoff();
        return rc;
    }
    if (!sm_pfnMAPILogon) return kMapiSuccess;
    bool named = profileName && *profileName;
    // A named profile needs a session of its own; without a name MAPI may join a shared session
    // that already exists.
    unsigned long flags = named ? (kMapiLogonUi | kMapiNewSession) : kMapiLogonUi;
    unsigned long rc = sm_pfnMAPILogon(ownerWindow, profileName, nullptr, flags, 0, &sm_lhSession);
    if (rc != kMapiSuccess) Logoff();
    return rc;
}

void COVSmplMapiMail::Logoff() {
    if (!sm_bInited) return;
    // Must come before the pointers are cleared, since closing the session needs the logoff entry.
    if (sm_lhSession && sm_pfnMAPILogoff) sm_pfnMAPILogoff(sm_lhSession, 0, 0, 0);
    sm_lhSession = 0;
    // Unbound: the next logon binds the entries again (the library may have changed).
    sm_pfnMAPISendMail = nullptr;
    sm_pfnMAPILogon = nullptr;
    sm_pfnMAPILogoff = nullptr;
    Uninitialize();
}

void COVSmplMapiMail::GetProfileList(CStringArray& names) { names.clear(); }

void COVSmplMapiMail::GetTemplateList(CStringArray& names, CStringArray& addressTypes) {
    names.clear();
    addressTypes.clear();
}

void COVSmplMapiMail::OpenAdrBookObjs(const char*, const char* addressType, unsigned long) {
    m_strAddressType = addressType && *addressType ? addressType : "FAX";
}

void COVSmplMapiMail::CloseAdrBookObjs() {}

int COVSmplMapiMail::IsValid() { return 1; }

int COVSmplMapiMail::SetSubject(const char* text) {
    m_strSubject = text ? text : "";
    return 1;
}

int COVSmplMapiMail::SetNoteText(const char* text) {
    m_strNoteText = text ? text : "";
    return 1;
}

int COVSmplMapiMail::SetRecipient(COVRecipient* recipient) {
    m_recipients.push_back(recipient->m_strDisplayName);
    return 1;
}

int COVSmplMapiMail::SetRecipient(COVRecipient* recipient, CMapStringToString*) {
    // The address travels inside the name: display name "Ann", type "FAX" and number "555" give
    // "Ann[FAX:555]". The type is the one set by the last OpenAdrBookObjs, so that call has to
    // come first.
    m_recipients.push_back(recipient->m_strDisplayName + "[" + m_strAddressType + ":" + recipient->m_strFaxPhone + "]");
    return 1;
}

int COVSmplMapiMail::SetEnclosure(const char* path, int temporary) {
    if (temporary && path) m_tempFiles.emplace_back(path);
    if (!path || !*path) return 0;
    m_attachments.emplace_back(path);
    return 1;
}

unsigned long COVSmplMapiMail::GetSafeOwner(ovui::Window* window) { return SafeOwnerOf(window); }

// The descriptors hold raw pointers into m_recipients, m_attachments and the text members, so none
// of these may change until the send entry has returned.
unsigned long COVSmplMapiMail::ComposeMessage(unsigned long ownerWindow) {
    m_recipDescs.assign(m_recipients.size(), OVMapiRecipient{});
    for (size_t i = 0; i < m_recipients.size(); ++i) {
        m_recipDescs[i].recipClass = kMapiTo;
        m_recipDescs[i].name = m_recipients[i].data();
    }
    m_fileDescs.assign(m_attachments.size(), OVMapiFile{});
    if (!m_attachments.empty()) {
        size_t length = m_strNoteText.size();
        for (size_t i = 0; i < m_attachments.size(); ++i) {
            m_fileDescs[i].pathName = m_attachments[i].data();
            // Each file gets a character position of its own behind the text: with "Hello" and two
            // files the positions are 5 and 6, and the two blanks appended below make the text 7
            // long.
            m_fileDescs[i].position = static_cast<unsigned long>(length + i);
        }
        // Every position lies inside the text.
        m_strNoteText.append(m_attachments.size(), ' ');
    }
    m_message = OVMapiMessage{};
    m_message.subject = m_strSubject.data();
    // Taken only after the blanks are appended, because the append can move the string's buffer.
    m_message.noteText = m_strNoteText.data();
    m_message.recipCount = static_cast<unsigned long>(m_recipDescs.size());
    m_message.recips = m_recipDescs.empty() ? nullptr : m_recipDescs.data();
    m_message.fileCount = static_cast<unsigned long>(m_fileDescs.size());
    m_message.files = m_fileDescs.empty() ? nullptr : m_fileDescs.data();
    if (!sm_pfnMAPISendMail) return kMapiFailure;
    return sm_pfnMAPISendMail(sm_lhSession, ownerWindow, &m_message, kMapiLogonUi | kMapiDialog, 0);
}

int COVSmplMapiMail::SendMail(CStringArray* names, CStringArray* values, OVSentMailCallback callback) {
    unsigned long result;
    {
        ovui::WaitCursor wait;
        TakeLists(m_pNames, m_pValues, names, values);
        m_pfnCallback = callback;
        if (!g_hInstMail) return 0;
        unsigned long owner = GetSafeOwner(nullptr);
        result = m_ulLogonStatus != kMapiSuccess ? m_ulLogonStatus : ComposeMessage(owner);
    }
    if (result == kMapiSuccess) {
        // The wait cursor is gone by now. The lists are freed with the object right after this
        // call, so the callback must not keep the pointers.
        if (m_pfnCallback) m_pfnCallback("", "", m_pNames, m_pValues);
        delete this;
        return 1;
    }
    // A cancelled dialog or logon counts as handled: the sender goes away and returns 1, but the
    // callback is not called.
    if (result == kMapiUserAbort || result == kMapiLoginFailure) {
        delete this;
        return 1;
    }
    return 0;
}
