// The private messages other components send the main window: the re-logon, the PIM
// synchronisation start and open requests, the drag start and the printer orientation. Other
// processes reach the window only through the drag-drop manager's dispatcher, which takes the
// open request, the two PIM messages and outside components' developer messages and copied data,
// and nothing else.
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "objmgr/model/service.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint32_t kMaxDragDelay = 256;

}  // namespace

void COVMainWindow::OpenComponentChannel() {
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    if (!ddm) return;
    ddm->SetComponentHandler([this](uint32_t message, uintptr_t number, const std::string& data) -> intptr_t {
        return message == COVDDM::kMsgDevMsg ? DevMessage(number) : CopyData(number, data);
    });
}

void COVMainWindow::CloseComponentChannel() {
    if (COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr) ddm->SetComponentHandler(nullptr);
}

intptr_t COVMainWindow::OnPrivateMessage(const ovui::Message& msg, bool& handled) {
    handled = true;
    switch (msg.message) {
    case COVFrameMgr::kMsgReconnect:
        return m_pFrameMgr ? OnReconnectMessage() : 1;
    case kMsgPimSync:
        OnPimSync(msg.wParam);
        return 0;
    case kMsgPimOpen:
        if (m_pFrameMgr && m_pFrameMgr->m_pModel) m_pFrameMgr->m_pModel->InvokeMethod("PIMSyncOpenObject");
        return 0;
    case COVFrameMgr::kMsgDragDrop:
        return OnBeginDrag(msg.wParam, msg.lParam);
    case COVFrameMgr::kMsgPrinterOrientation:
        if (m_pApp) m_pApp->SetDefaultPrinterOrientation(int16_t(msg.wParam));
        return 0;
    case kMsgDockConnect:
        // The local database's first set-up comes with the synchronisation commands.
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void COVMainWindow::OnPimSync(uintptr_t atStartup) {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return;
    if (atStartup) {
        COVPrfVelmor* prefs = m_pFrameMgr->GetPrefs();
        if (!prefs || !prefs->GetSchSyncRunAtStartup()) return;
    }
    COVService* service = nullptr;
    if (model->GetService("COVPIMSyncUIService", service) || !service) {
        m_pPIMSyncService = nullptr;
        m_pFrameMgr->ProcessError(model);
        return;
    }
    m_pPIMSyncService = service;
    if (service->Start(atStartup ? "Startup" : "")) {
        m_pFrameMgr->ProcessError(service);
        m_pPIMSyncService = nullptr;
    }
}

intptr_t COVMainWindow::OnBeginDrag(uintptr_t focusWindow, intptr_t pressTime) {
    ovui::Window* focus = ovui::Window::focus();
    if (!m_pFrameMgr || !focus || uintptr_t(focus->id()) != focusWindow) return 0;
    if (ovui::system().tickCount() - uint32_t(pressTime) > kMaxDragDelay) return 0;
    return m_pFrameMgr->DoDragDrop(focus, focus->screenToClient(ovui::system().cursorPos())) ? 1 : 0;
}

int COVVelmorApp::SetDefaultPrinterOrientation(int16_t orientation) {
    if (!m_printerDefaults) m_printerDefaults = ovui::Printers::instance().defaultPrinter();
    if (!m_printerDefaults) return 0;
    m_printerDefaults->orientation = orientation;
    return 1;
}
