// COVSmplMapiMail: the sender that hands a mail to the user's mail program through the simple
// entries of the mail library and its send dialog.
#pragma once
#include <vector>

#include "outside/mapi/mapi.h"
#include "uiframe/exchange/mail.h"

// Setters only store what they are given; nothing reaches the mail library until SendMail builds
// the message from it. Because SendMail may end with the object deleting itself, a sender has to
// be created with new and must not be touched after a result of 1.
class COVSmplMapiMail : public COVMailBase {
public:
    COVSmplMapiMail(unsigned long ownerWindow, const char* profileName);
    ~COVSmplMapiMail() override;

    void GetTemplateList(CStringArray& names, CStringArray& addressTypes) override;
    void OpenAdrBookObjs(const char* templateName, const char* addressType, unsigned long ownerWindow) override;
    void CloseAdrBookObjs() override;
    int IsValid() override;
    int SetRecipient(COVRecipient* recipient, CMapStringToString* extra) override;
    int SetRecipient(COVRecipient* recipient) override;
    int SetEnclosure(const char* path, int temporary) override;
    int SetNoteText(const char* text) override;
    int SetSubject(const char* text) override;
    int SendMail(CStringArray* names, CStringArray* values, OVSentMailCallback callback) override;

    // A simple result code; all senders share one session.
    static unsigned long Logon(unsigned long ownerWindow, const char* profileName);
    static void Logoff();
    static void GetProfileList(CStringArray& names);

    unsigned long GetLogonStatus() const { return m_ulLogonStatus; }

    // Shared by all senders.
    static unsigned long sm_lhSession;
    // Set once Initialize succeeds; while it is 0, Logoff does nothing.
    static int sm_bInited;
    static OVMapiSendMailFn sm_pfnMAPISendMail;
    static OVMapiLogonFn sm_pfnMAPILogon;
    static OVMapiLogoffFn sm_pfnMAPILogoff;

protected:
    virtual unsigned long GetSafeOwner(ovui::Window* window);
    unsigned long ComposeMessage(unsigned long ownerWindow);

private:
    static unsigned long Initialize();
    static void Uninitialize();

    // The constructor's logon result; if it is not success, SendMail uses it as the send result
    // and composes nothing.
    unsigned long m_ulLogonStatus = 0;
    OVMapiMessage m_message{};
    // Rebuilt by each ComposeMessage; m_message points into this array and the next one.
    std::vector<OVMapiRecipient> m_recipDescs;
    std::vector<OVMapiFile> m_fileDescs;
    // Paths to delete in the destructor; such a file is normally listed in m_attachments as well.
    CStringArray m_tempFiles;
    CStringArray* m_pNames = nullptr;
    CStringArray* m_pValues = nullptr;
    OVSentMailCallback m_pfnCallback = nullptr;
    std::string m_strSubject, m_strNoteText;
    CStringArray m_attachments;
    CStringArray m_recipients;
    std::string m_strAddressType = "FAX";
};
