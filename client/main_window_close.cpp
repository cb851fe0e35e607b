// Closing the main window: the questions that may keep the client open, the saves, the model's
// close event, then the framework's close; the window's destruction and the object's end. Each
// step passes over an object that does not exist (a start-up that failed half-way, or telephony
// that is off).
#include "client/main_window.h"

#include "client/automation_server.h"
#include "client/client_messages.h"
#include "client/command_registry.h"
#include "client/cti_bars.h"
#include "client/cti_object.h"
#include "client/dock_session_dlg.h"
#include "client/ole_automation.h"
#include "client/page_queue.h"
#include "client/script_paused_dlg.h"
#include "client/status_bar.h"
#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "extlang/el_callscript.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/dialog_bar.h"
#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/flip_anim.h"
#include "uiframe/exchange/mail.h"
#include "uiframe/exchange/s_mail.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint16_t kMsgChangesLost = 22595, kMsgPagesPending = 22344, kMsgMailOpen = 20724;
constexpr uint16_t kMsgSessionNotWritten = 61720, kMsgPreferencesNotWritten = 61721, kMsgConfigNotWritten = 61722;

}  // namespace

int COVMainWindow::QueryClose() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    // 1. Queued pages would be lost.
    if (HasPendingPages() && OVShowMessage(kMsgPagesPending, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION, this) != ovui::IDYES)
        return 0;
    // 2. An open mail message: Yes closes its window, any other answer keeps the client open.
    if (COVMessageSite* site = COVMessageSite::GetLastMsgSite()) {
        if (OVShowMessage(kMsgMailOpen, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION, this) != ovui::IDYES) return 0;
        site->CloseMsgSite();
    }
    // 3. A paused guided script: OK resumes it; any other answer cancels it.
    if (COVELSScriptIface* script = model ? model->GetActiveQuorix() : nullptr) {
        int state = 0;
        if (script->GetPlayState(state) == 0 && state == COVELSScriptIface::kPlayPaused) {
            std::string name;
            script->GetScriptName(name);
            COVScriptPausedDlg dialog(name, this);
            if (dialog.doModal() == ovui::IDOK) {
                m_pFrameMgr->ResumeQuorix();
                return 0;
            }
            script->Cancel();
        }
    }
    // 4. The pre-close event: a failure is shown and passed over, a refusal keeps the client open.
    if (model) {
        int mayClose = 1;
        if (model->EventPreClose(mayClose)) m_pFrameMgr->ProcessError(model);
        else if (!mayClose) return 0;
    }
    // 5. Changes that cannot be posted: Yes drops the applet so that nothing posts them later.
    if (COVFrame* applet = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr) {
        if (!applet->PostChangesToBC(1)) {
            if (OVShowMessage(kMsgChangesLost, {}, ovui::MB_YESNO | ovui::MB_ICONSTOP, this) != ovui::IDYES) return 0;
            m_pFrameMgr->m_pActiveFrame = nullptr;
        }
    }
    return 1;
}

int COVMainWindow::QueryCloseSaving() {
    if (!m_pFrameMgr) return 1;
    // 6.
    m_pFrameMgr->SaveFramePreferences();
    // 7. A running synchronisation session is stopped and waited for, or keeps the client open.
    return QueryCloseSync();
}

void COVMainWindow::SaveOnClose() {
    if (!m_pFrameMgr) return;
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    // 8.
    SaveSyncOptions();
    // 9.
    OVGetCTIObject().Shutdown();
    // 10. A file that cannot be written is told and passed over.
    if (model) {
        if (m_pFrameMgr->GetSession() && !m_pFrameMgr->SaveSession()) {
            m_pFrameMgr->SetErrorMsg(kMsgSessionNotWritten);
            m_pFrameMgr->ProcessError();
        }
        if (!m_pFrameMgr->SavePreferences()) {
            m_pFrameMgr->SetErrorMsg(kMsgPreferencesNotWritten);
            m_pFrameMgr->ProcessError();
        }
        // 11.
        if (model->EventClose()) m_pFrameMgr->ProcessError(model);
    }
}

int COVMainWindow::SaveDockConnString(const std::string& dataSource, const std::string& connString) {
    COVProductConfig* config = OVGetProductConfig();
    COVDataSource* source = nullptr;
    if (!config || !config->LookupDataSource(dataSource.c_str(), source) || !source) return 0;
    // A password is never kept in the configuration file.
    const std::string kept = OVConnStringWithoutPassword(connString);
    if (source->m_dockConnString == kept) return 1;
    std::string error;
    auto profile = ov::Profile::Open(config->m_cfgFileName, error);
    if (profile && !profile->Set(source->GetName(), "DockConnString", kept)) error = "DockConnString";
    if (!profile || !error.empty() || !profile->Save(error)) {
        if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(kMsgConfigNotWritten, {config->m_cfgFileName, error});
        return 0;
    }
    source->m_dockConnString = kept;
    return 1;
}

void COVMainWindow::onClose() {
    if (!QueryClose() || !QueryCloseSaving()) return;
    SaveOnClose();
    // 12. The applets' windows go while the window tree and the frame manager they use are whole;
    // changes an applet still could not post are not written (the user was asked, or none was
    // active), so the view always closes.
    if (m_pFrameMgr && !m_pFrameMgr->BuildView(nullptr, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr) &&
        !m_pFrameMgr->m_frames.empty()) {
        m_pFrameMgr->m_bPostChanges = 0;
        m_pFrameMgr->BuildView(nullptr, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr);
    }
    // Automation objects keep the program: the window hides until the last of them goes.
    if (OVAutomationKeepsRunning(*this)) return;
    ovui::MainFrame::onClose();
}

void COVMainWindow::onDestroy() {
    // 1.
    if (m_pFrameMgr && m_nIdleTimer) m_pFrameMgr->KillTimer(this);
    m_nIdleTimer = 0;
    m_pScriptDebugService = nullptr;
    CloseComponentChannel();
    // 2-4. The bars' windows go with this window's tree after this handler, when the frame
    // manager is gone: the message bar ends its broadcasting now, while the model is there, and
    // no bar reaches the frame manager afterwards. The status bar and the navigation bars delete
    // themselves then, the toolbars' objects go with this object.
    if (m_pMessageBar) m_pMessageBar->DetachFrameMgr();
    m_pMessageBar = nullptr;
    for (COVIconBar* bar : {m_pScreenBar, m_pViewBar})
        if (bar) bar->DetachFrameMgr();
    m_pScreenBar = m_pViewBar = nullptr;
    for (COVToolBar* bar : m_toolbars) bar->DetachFrameMgr();
    // The synchronisation pane's animation runs on the frame manager's timers.
    if (m_pStatusBar && m_pStatusBar->m_pFlipAnim) m_pStatusBar->m_pFlipAnim->Finish();
    m_toolbars.clear();
    m_pMainToolbar = nullptr;
    m_pHistoryBar = nullptr;
    m_pCTIBar = nullptr;
    OVGetCTIObject().SetDockedBar(nullptr);
    m_pCTIBarLink.reset();
    m_pStatusBar = nullptr;
    // 5. The drop target, which reaches the frame manager, takes no drop from here on.
    ovui::revokeDropTarget(*this);
    // Automation objects still held lose their peers before the model goes.
    OVDisconnectAutomationObjects();
    m_pFrameMgr.reset();
    OVSetFrameMgr(nullptr);
    if (OVGetMainWindow() == this) OVSetMainWindow(nullptr);
    // 6.
    ovui::MainFrame::onDestroy();
}

COVMainWindow::~COVMainWindow() {
    // The window tree first, while the objects its destruction uses exist.
    if (id()) destroy();
    // 1, 2.
    COVMailBase::MapiUnInit();
    DeleteAllPageJobs();
    // 3-5.
    ReleaseSync();
    // 6, 7.
    ClearCommandRegistry();
    m_ownedToolbars.clear();
    m_pDropTarget.reset();
    // 8.
    m_pNavBarItemFont.reset();
    m_pNavBarSelectFont.reset();
    m_pNavBarTitleFont.reset();
}
