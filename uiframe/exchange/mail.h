// The mail senders' common base: ten operations the client program fills and sends a mail with,
// and the binding of the mail library "MAPI32.DLL" (loaded once, for every sender).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/object_base.h"

namespace ov {
class Library;
}
namespace ovui {
class Window;
}

using CMapStringToString = std::map<std::string, std::string>;

// Called when a mail has been sent: note text, recipients text and the caller's names and values
// lists, passed back as given.
using OVSentMailCallback = void (*)(const char* noteText, const char* recipients, const CStringArray* names,
                                    const CStringArray* values);

// One addressee, as the client program fills it.
struct COVRecipient {
    std::string m_strDisplayName, m_strAccount, m_strCity, m_strCountry, m_strEmailAddress, m_strFaxPhone,
        m_strFirstName, m_strFullName, m_strHomePhone, m_strJobTitle, m_strLastName, m_strMailStop,
        m_strPostalCode, m_strSite, m_strState, m_strStreetAddress, m_strWorkPhone;
};

class COVMailBase : public COVObjectBase {
public:
    COVMailBase(unsigned long ownerWindow, const char* profileName);
    ~COVMailBase() override;

    virtual void GetTemplateList(CStringArray& names, CStringArray& addressTypes) = 0;
    virtual void OpenAdrBookObjs(const char* templateName, const char* addressType, unsigned long ownerWindow) = 0;
    virtual void CloseAdrBookObjs() = 0;
    virtual int IsValid() = 0;
    virtual int SetRecipient(COVRecipient* recipient, CMapStringToString* extra) = 0;
    virtual int SetRecipient(COVRecipient* recipient) = 0;
    virtual int SetEnclosure(const char* path, int temporary) = 0;
    virtual int SetNoteText(const char* text) = 0;
    virtual int SetSubject(const char* text) = 0;
    // 0 when the caller must report a failure (and delete the sender); otherwise the sender has
    // deleted itself or belongs to its open form.
    virtual int SendMail(CStringArray* names, CStringArray* values, OVSentMailCallback callback) = 0;

    // Loads "MAPI32.DLL" unless loaded; 1 when it is loaded.
    static int MapiInit();
    // Ends both sessions and frees the library.
    static void MapiUnInit();
    // 1 when mail can be offered: [MAIL] MAPI of mapi.ini non-zero and the library loaded; only a
    // positive answer is kept.
    static int IsAvailable(void* cmdUI = nullptr);

    static std::unique_ptr<ov::Library> g_hInstMail;
    static int g_bIsMailAvail;

protected:
    // The owner of the mail library's dialogs: the window's own handle; without one, the top-level
    // window of the application's main window; 0 without a main window.
    static unsigned long SafeOwnerOf(ovui::Window* window);
    // Holds the lists a send is given (the sender owns them), deleting those held before.
    static void TakeLists(CStringArray*& names, CStringArray*& values, CStringArray* newNames, CStringArray* newValues);
    // Deletes each file of paths, as a sender's destructor does with its temporary files.
    static void DeleteTemporaryFiles(const CStringArray& paths);
};
