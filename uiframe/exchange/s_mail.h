// COVSMail: the sender that makes a real message in the Outbox of the default store, fills it and
// opens it in the form of its class, modeless; the user edits and sends it there. COVMessageSite
// is how that form talks back: it hands out the shared objects and, on send, saves and submits
// the message and calls the sender's callback with the final body and the recipients.
#pragma once
#include <atomic>
#include <list>
#include <vector>

#include "outside/mapi/mapix.h"
#include "uiframe/exchange/mail.h"

class COVSMail : public COVMailBase {
public:
    COVSMail(unsigned long ownerWindow, const char* profileName);
    ~COVSMail() override;

    void GetTemplateList(CStringArray& names, CStringArray& addressTypes) override;
    void OpenAdrBookObjs(const char* templateName, const char* addressType, unsigned long ownerWindow) override;
    void CloseAdrBookObjs() override;
    int IsValid() override;
    int SetRecipient(COVRecipient* recipient, CMapStringToString* extra) override;
    int SetRecipient(COVRecipient* recipient) override;
    // The file's data streamed into a new attachment. A file the message cannot carry (the
    // store's limit for the files of one message, which this sender's files so far count
    // against) is refused before any of it is taken: 0, with the reason on the sender's error.
    int SetEnclosure(const char* path, int temporary) override;
    int SetNoteText(const char* text) override;
    int SetSubject(const char* text) override;
    int SendMail(CStringArray* names, CStringArray* values, OVSentMailCallback callback) override;

    // One logon shared by all senders.
    static ovmapi::HResult Logon(unsigned long ownerWindow, const char* profileName);
    static void Logoff();
    static void GetProfileList(CStringArray& names);

    ovmapi::HResult GetLogonStatus() const { return m_hrLogonStatus; }
    ovmapi::Message* GetMessage() const { return m_lpMessage; }
    const std::string& GetAddressType() const { return m_strAddressType; }
    size_t GetCreatedEntryCount() const { return m_createdEntries.size(); }
    bool HasTemplate() const { return m_bHasTemplate; }

    static int sm_bInited;
    static ovmapi::Session* sm_lpSession;
    static ovmapi::MsgStore* sm_lpMDB;
    static ovmapi::Folder* sm_lpFolder;
    static ovmapi::FormMgr* sm_lpFormMgr;
    static OVMapiAdminProfilesFn sm_pfnMAPIAdminProfiles;
    static OVMapiAllocateBufferFn sm_pfnMAPIAllocateBuffer;
    static OVMapiFreeBufferFn sm_pfnMAPIFreeBuffer;
    static OVMapiInitializeFn sm_pfnMAPIInitialize;
    static OVMapiLogonExFn sm_pfnMAPILogonEx;
    static OVMapiOpenFormMgrFn sm_pfnMAPIOpenFormMgr;
    static OVMapiUninitializeFn sm_pfnMAPIUninitialize;
    static OVFreePadrlistFn sm_pfnFreePadrlist;
    static OVFreeProwsFn sm_pfnFreeProws;

    // The form rectangle on a screen of width by height pixels.
    static ovmapi::Rect FormRect(int width, int height);
    // The value of an extra property text for its tag; false for a type that is skipped.
    static bool ExtraProp(uint32_t tag, const std::string& text, ovmapi::PropValue& out);

protected:
    virtual unsigned long GetSafeOwner(ovui::Window* window);
    ovmapi::HResult ComposeMessage(unsigned long ownerWindow);

private:
    friend class COVMessageSite;
    static ovmapi::HResult Initialize();
    static void Uninitialize();
    static void Unbind();
    ovmapi::HResult CreateTempEntry(COVRecipient* recipient, ovmapi::PropValue& entryId, CMapStringToString* extra);
    // The bytes the files of one message may take (the store's maximum submit size).
    uint64_t AttachmentLimit() const;
    int RefuseEnclosure(const std::string& name, uint64_t limit);
    void SetText(uint32_t tag, const std::string& text);

    ovmapi::HResult m_hrLogonStatus = 0;
    ovmapi::Message* m_lpMessage = nullptr;
    CStringArray m_tempFiles;
    std::string m_strAddressType = "FAX";
    std::vector<std::string> m_createdEntries;
    CStringArray* m_pNames = nullptr;
    CStringArray* m_pValues = nullptr;
    OVSentMailCallback m_pfnCallback = nullptr;
    ovmapi::AddrBook* m_lpAdrBook = nullptr;
    ovmapi::Container* m_lpPAB = nullptr;
    std::string m_templateId;
    bool m_bHasTemplate = false;
    uint64_t m_nAttachedBytes = 0;
};

class COVMessageSite : public ovmapi::MessageSite {
public:
    explicit COVMessageSite(COVSMail* mail);
    // The site owns its sender: a copy would delete it twice.
    COVMessageSite(const COVMessageSite&) = delete;
    COVMessageSite& operator=(const COVMessageSite&) = delete;

    ovmapi::HResult QueryInterface(ovmapi::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    ovmapi::HResult GetLastError(ovmapi::HResult result, uint32_t flags, void** error) override;
    ovmapi::HResult GetSession(ovmapi::Session** out) override;
    ovmapi::HResult GetStore(ovmapi::MsgStore** out) override;
    ovmapi::HResult GetFolder(ovmapi::Folder** out) override;
    ovmapi::HResult GetMessage(ovmapi::Message** out) override;
    ovmapi::HResult GetFormManager(ovmapi::FormMgr** out) override;
    ovmapi::HResult NewMessage() override;
    ovmapi::HResult CopyMessage() override;
    ovmapi::HResult MoveMessage() override;
    ovmapi::HResult DeleteMessage() override;
    ovmapi::HResult SaveMessage() override;
    ovmapi::HResult SubmitMessage(uint32_t flags) override;
    ovmapi::HResult GetSiteStatus(uint32_t* status) override;

    // The newest site still alive, or null: whether a mail form is open.
    static COVMessageSite* GetLastMsgSite();
    // Has the form shut down without saving.
    void CloseMsgSite();
    // Has the form save into its message and let it go.
    ovmapi::HResult SaveForm();
    // Reloads the message into the form and shows it.
    ovmapi::HResult LoadForm();

    COVSMail* GetMail() const { return m_pMail; }

    static std::list<COVMessageSite*> sm_listSites;

private:
    friend class COVSMail;
    ~COVMessageSite() override;

    COVSMail* m_pMail;
    ovmapi::Form* m_pForm = nullptr;
    std::atomic<uint32_t> m_cRef{1};
};
