// Mail and faxes about the selected records of the active applet: the addressees found through
// the component's user properties, the source and template dialog, and the hand-over to a sender.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class COVBusComp;
class COVFrame;
class COVMailBase;
class COVMainWindow;
class COVMessageSite;

using CStringArray = std::vector<std::string>;

// The recipient sources and, when allowed, the message templates to choose from.
class COVSendMailDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15039;
    static constexpr uint32_t kSourcesId = 15586, kTemplatesId = 15587;

    COVSendMailDlg(int templatesAllowed, ovui::Window* parent);

    CStringArray m_sources;      // the source codes shown
    std::string m_strSource;     // the chosen one; empty for none
    std::string m_strTemplate;   // the chosen template (preset on entry); empty for none
    int m_bTemplatesAllowed = 0;
    std::map<std::string, std::string> m_displayToCode;

protected:
    bool onInitDialog() override;
    void onOK() override;
};

// Sends a mail (fax 0) or a fax (fax 1) about the active applet's selected records.
void SendMailOrFax(COVMainWindow* main, int fax);

// Adds the records' files, the template's subject and body, and sends (or shows the open form
// again); 0 when the caller must delete the sender.
int ComposeAndSend(COVMailBase* mail, COVMessageSite* site, COVFrame* applet, COVMainWindow* main,
                   const std::string& templateName, uint16_t activityTypeId);
