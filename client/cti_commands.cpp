// The main window's side of telephony: the object's start at creation, its bars, the routing of
// the telephony command range to it and the range's status-bar prompts.
#include "client/client_messages.h"
#include "client/command_registry.h"
#include "client/cti_bars.h"
#include "client/cti_object.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "platform/core/resource.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {
constexpr uint16_t kMsgEndTelephony = 25016, kStrTelephonyTitle = 25009, kMsgNoFloatingBar = 21545;
}  // namespace

void COVMainWindow::StartTelephony() {
    COVCTIObject& cti = OVGetCTIObject();
    const std::string language = m_pApp ? m_pApp->m_strResourceLanguage : "ENU";
    // Init comes first because IsEnabled is asked of the object it has set up; Load follows only
    // when telephony is enabled.
    cti.Init(this, m_pFrameMgr.get(), OVGetProductConfig(), language);
    // Its status is the object's to show.
    if (!cti.IsEnabled()) return;
    cti.Load();
    if (auto bar = menu()) cti.SaveMenuTexts(*bar);
}

bool COVMainWindow::HandleCTICommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    COVCTIObject& cti = OVGetCTIObject();
    switch (code) {
    case ovui::CN_UPDATE_COMMAND_UI:
        if (cmdUI) cti.UpdateCommandUI(id, *cmdUI);
        return true;
    // Every id passed in counts as handled; whether the command can run now is decided in the
    // update case.
    case ovui::CN_HAS_HANDLER:
        return true;
    case ovui::CN_COMMAND:
        cti.ExecuteCommand(id);
        return true;
    default:
        return false;
    }
}

bool COVMainWindow::EndTelephonyForRelogon() {
    COVCTIObject& cti = OVGetCTIObject();
    // With no active telephony there is nothing to ask or end, so the relogon may go on. Only an
    // answer other than Yes returns false, and then the session and menu are untouched.
    if (!cti.IsActive()) return true;
    std::string text, caption;
    ov::LoadString(kMsgEndTelephony, text);
    ov::LoadString(kStrTelephonyTitle, caption);
    if (ovui::Prompt::instance().messageBox(nullptr, text, caption, ovui::MB_YESNO | ovui::MB_ICONEXCLAMATION) != ovui::IDYES) return false;
    cti.EndSession();
    cti.Shutdown();
    if (auto bar = menu()) {
        // The menu is removed by position, so it must still stand at kMenuPosition;
        // RestartTelephony inserts it again.
        bar->deleteMenu(COVCTIObject::kMenuPosition, ovui::MF_BYPOSITION);
        drawMenuBar();
    }
    return true;
}

void COVMainWindow::RestartTelephony() {
    COVCTIObject& cti = OVGetCTIObject();
    if (!cti.IsEnabled()) return;
    cti.Load();
    // Asked again after Load, since an enabled object need not have become active; menu and bars
    // are then left alone.
    if (!cti.IsActive()) return;
    if (auto bar = menu()) {
        cti.InsertMenu(*bar);
        drawMenuBar();
    }
    cti.MapButtonIds(m_toolbars);
    SetUpTelephonyBars(true);
}

bool COVMainWindow::SetUpTelephonyBars(bool show) {
    COVCTIObject& cti = OVGetCTIObject();
    // Set before the checks, so the object has the docked link even when telephony is off. Being
    // off is no failure and returns true; false means only that the floating bar could not be
    // made.
    cti.SetDockedBar(m_pCTIBarLink.get());
    if (!cti.IsEnabled() || !cti.IsActive()) return true;
    if (cti.CreateFloatingBar() != 1) {
        m_pFrameMgr->SetErrorMsg(kMsgNoFloatingBar);
        m_pFrameMgr->ProcessError();
        return false;
    }
    if (show) cti.ShowBar(1);
    COVPrfVelmor* prefs = m_pFrameMgr->GetPrefs();
    if (prefs && prefs->GetCTIAutoACDLogin()) cti.AcdLogin();
    return true;
}

void COVMainWindow::GetMessageString(uint32_t id, std::string& text) const {
    // Prompts in the range come from the telephony object, whose commands depend on the phone;
    // other ids go to the base class.
    if (id >= kFirstCTICommand && id <= kLastCTICommand) OVGetCTIObject().GetToolTip(id, text);
    else ovui::MainFrame::getMessageString(id, text);
}
