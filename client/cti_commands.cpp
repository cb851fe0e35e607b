// The main window's side of telephony: the object's start at creation and the routing of the
// telephony command range to it.
#include "client/cti_object.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "uiframe/shell/frame_mgr.h"

void COVMainWindow::StartTelephony() {
    COVCTIObject& cti = OVGetCTIObject();
    const std::string language = m_pApp ? m_pApp->m_strResourceLanguage : "ENU";
    cti.Init(this, m_pFrameMgr.get(), OVGetProductConfig(), language);
    // Its status is the object's to show.
    if (cti.IsEnabled()) cti.Load();
}

bool COVMainWindow::HandleCTICommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    COVCTIObject& cti = OVGetCTIObject();
    switch (code) {
    case ovui::CN_UPDATE_COMMAND_UI:
        if (cmdUI) cti.UpdateCommandUI(id, *cmdUI);
        return true;
    case ovui::CN_HAS_HANDLER:
        return true;
    case ovui::CN_COMMAND:
        cti.ExecuteCommand(id);
        return true;
    default:
        return false;
    }
}
