// The main window's commands: the dynamic ranges (views of the Screens menu and of the view
// pop-up menu, reports, application methods, repository commands), the fixed commands whose
// applet operations exist, the commands the frame manager posts to the window, the finish of the
// start-up, and the window messages of other components.
#include "client/main_window.h"

#include "client/client_messages.h"
#include "client/command_registry.h"
#include "client/cti_object.h"
#include "client/customize_sheet.h"
#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "extlang/el_application.h"
#include "objmgr/model/service.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "client/status_bar.h"
#include "platform/ui/system.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/posted_commands.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Routes the window's commands by numeric range and turns an id into a list index or a method
// name. onCommand tries RouteDynamicCommand before the base class, and onCmdMsg answers the
// matching questions about an item's state and handler. An item of the view pop-up does no work of
// its own: it sets m_bViewSwitch and posts the view command it maps to, which then builds on the
// same screen. FinishInit runs the last start-up steps once, in a fixed order, when its posted
// command arrives.
constexpr uint32_t kLastViewCommand = 16999, kLastViewPopupCommand = 16299;
constexpr uint32_t kFirstReportCommand = 17000, kLastReportCommand = 17499;
constexpr uint32_t kLastAppMethodCommand = 18499, kFirstAppletMethodCommand = 18500, kLastAppletMethodCommand = 18999;
constexpr uint32_t kMsgDevMsg = 1025, kMsgCopyData = 0x004A, kMsgMouseWheel = 0x020A;
constexpr uint16_t kMsgNoDevHandler = 20965;
constexpr uint32_t kGeneralHelpContext = 0x20000;

bool Within(uint32_t id, uint32_t first, uint32_t last) { return id >= first && id <= last; }

}  // namespace

// Null without a frame manager as well as without an active frame, so one test by the caller
// covers both.
COVFrame* COVMainWindow::ActiveApplet() const { return m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr; }

// --- The dynamic ranges ----------------------------------------------------------------------------

int COVMainWindow::RouteDynamicCommand(uintptr_t commandWord) {
    // A command with a notification code matches no range.
    if (commandWord > 0xFFFF || !m_pFrameMgr) return 0;
    const uint32_t id = uint32_t(commandWord);
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    ovui::WaitCursor wait;
    if (Within(id, kFirstViewCommand, kLastViewCommand)) {
        const size_t n = id - kFirstViewCommand;
        // An id past the end of the list counts as handled, so onCommand does not offer it to the
        // base class.
        if (!model || n >= model->m_viewMenuList.size()) return 1;
        const std::string view = model->m_viewMenuList[n];
        updateWindow();
        // The flag is set by the pop-up branch below and picks the same-screen build. A BuildView
        // that returns nonzero clears it, so the following view command navigates again.
        if (m_bViewSwitch) {
            if (m_pFrameMgr->BuildView(view.c_str(), BUILDSCREEN_SAME_SCREEN, nullptr, 1, nullptr, nullptr))
                m_bViewSwitch = 0;
        } else {
            m_pFrameMgr->BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
        }
        return 1;
    }
    if (Within(id, kFirstReportCommand, kLastReportCommand)) {
        if (COVFrame* active = ActiveApplet(); active && !active->PostChangesToBC(1)) return 1;
        // Id 17003 asks for report 3. ExportData has the first turn, and the preview opens only
        // when it returns zero.
        if (COVReport* report = m_pFrameMgr->BuildReport(int(id - kFirstReportCommand)); report && report->Initialize())
            if (!report->ExportData()) report->Preview();
        m_pFrameMgr->SetStatusBarText("", 0);
        return 1;
    }
    if (Within(id, kFirstViewPopupCommand, kLastViewPopupCommand)) {
        if (!m_viewMenuMap.empty()) {
            m_bViewSwitch = 1;
            const size_t n = id - kFirstViewPopupCommand;
            // Posted, not called: the mapped id comes back through onCommand as a command of its
            // own, with a zero notification code and no control, as the view range requires.
            if (n < m_viewMenuMap.size()) postMessage(ovui::WM_COMMAND, ovui::makeWParam(m_viewMenuMap[n], 0), 0);
        }
        return 1;
    }
    if (Within(id, kFirstAppMethodCommand, kLastAppMethodCommand)) {
        std::string method;
        // UpdateDynamicCommand enables the ids of the method ranges without a lookup, so an id
        // with no method behind it is found out here and answered with a beep.
        if (!model || !m_pFrameMgr->LookupMenuMethod(id, method)) {
            ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
            return 1;
        }
        if (model->InvokeMethod(method.c_str())) m_pFrameMgr->ProcessError(model);
        return 1;
    }
    if (Within(id, kFirstAppletMethodCommand, kLastAppletMethodCommand)) {
        COVFrame* applet = ActiveApplet();
        // Without an applet the command stays unhandled and the base class gets it, unlike the
        // other ranges, which report it as handled.
        if (!applet) return 0;
        std::string method;
        if (!applet->LookupMenuMethod(id, method)) {
            ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
            return 1;
        }
        if (applet->InvokeMenuMethod(method)) m_pFrameMgr->ProcessError();
        return 1;
    }
    return 0;
}

int COVMainWindow::UpdateDynamicCommand(uint32_t id, ovui::CmdUI& cmdUI) {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (Within(id, kFirstViewCommand, kLastViewCommand)) {
        const size_t n = id - kFirstViewCommand;
        // The last id, 16999, stays disabled whatever the list holds. When inside is true, the
        // model and so the frame manager exist, which the check mark below relies on.
        const bool inside = id != kLastViewCommand && model && n < model->m_viewMenuList.size();
        cmdUI.enable(inside);
        cmdUI.setCheck(inside && model->m_viewMenuList[n] == m_pFrameMgr->m_strViewName ? 1 : 0);
        return 1;
    }
    if (Within(id, kFirstReportCommand, kLastReportCommand)) {
        COVFrame* active = ActiveApplet();
        const bool on = id != kLastReportCommand && !m_pFrameMgr->IsAnyFrameRotated() && active &&
                        !active->IsMultiRecSelected() && m_pFrameMgr->GetFrame(active->GetName().c_str()) &&
                        !active->GetPopup();
        cmdUI.enable(on);
        return 1;
    }
    if (Within(id, kFirstViewPopupCommand, kLastViewPopupCommand)) {
        const size_t n = id - kFirstViewPopupCommand;
        if (n >= m_viewMenuMap.size()) return 0;
        // The mapped view's state, given on to this item.
        OVCmdUIState proxy(m_viewMenuMap[n]);
        if (!UpdateDynamicCommand(m_viewMenuMap[n], proxy)) return 0;
        cmdUI.enable(proxy.enabled);
        cmdUI.setCheck(proxy.checked);
        return 1;
    }
    if (Within(id, kFirstAppMethodCommand, 18999)) {
        cmdUI.enable(true);
        return 1;
    }
    return 0;
}

// Commands that come from a control skip the ranges, since a control's id could fall into one by
// chance.
bool COVMainWindow::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (!control && RouteDynamicCommand(ovui::makeWParam(id, code))) return true;
    return ovui::MainFrame::onCommand(id, code, control);
}

bool COVMainWindow::onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (code == ovui::CN_UPDATE_COMMAND_UI && cmdUI && UpdateDynamicCommand(id, *cmdUI)) return true;
    // The first span covers the view pop-up and the views, the second the reports and application
    // methods. Applet methods, 18500 and up, are left to the base class.
    if (code == ovui::CN_HAS_HANDLER && (Within(id, kFirstViewPopupCommand, kLastViewCommand) ||
                                         Within(id, kFirstReportCommand, kLastAppMethodCommand)))
        return true;
    return ovui::MainFrame::onCmdMsg(id, code, cmdUI);
}

// Needs a frame manager. The rows in FixedCommands meet this, because HandleFixedCommand returns
// before any row runs without one. The frame commands are tried first; an id that neither they nor
// the switch know is dropped.
void COVMainWindow::OnPostedCommand(uint32_t id) {
    COVFrameMgr& mgr = *m_pFrameMgr;
    if (OVRunPostedFrameCommand(mgr, clientArea(), id)) return;
    switch (id) {
    case COVFrameMgr::kCmdShowViewMenu:
        ShowViewMenu();
        return;
    case kCmdFinishInit:
        FinishInit();
        return;
    default:
        return;
    }
}

void COVMainWindow::FinishInit() {
    // The flag is set before any step runs, so a second finish command, even one handled during
    // these steps, returns here.
    if (m_bInitFinished) return;
    m_bInitFinished = 1;
    COVFrameMgr& mgr = *m_pFrameMgr;
    COVUdfLoader* model = mgr.m_pModel;
    if (!model) return;
    // 1.
    OVGetCTIObject().ShowBar(1);
    // 2.
    if (m_pScreenBar) m_pScreenBar->SetFirstItem(0);
    updateWindow();
    // 3.
    model->LockErrorMsg();
    model->EnableCdfFlushing();
    model->UnLockErrorMsg();
    // 4.
    if (!m_bLocalDbInitPending) model->PreloadViews();
    // 5.
    mgr.CalculateSectors();
    // 6.
    if (!m_bLocalDbInitPending) {
        mgr.InitAlarmMgr(nullptr);
    }
    // 7.
    if (COVPrfVelmor* prefs = mgr.GetPrefs()) {
        mgr.SetFontSizeIndex(int(prefs->GetListFontSizeIndex()));
    }
    // 8.
    std::string commandLine;
    // Tokens are joined with one blank and none in front, so a and b give "a b". Without an
    // application the start event still runs, with an empty line.
    if (m_pApp)
        for (const std::string& token : m_pApp->CommandLineTokens()) commandLine += (commandLine.empty() ? "" : " ") + token;
    if (model->EventStart(commandLine)) mgr.ProcessError(model);
    // 9.
    mgr.FinishInit();
    if (m_pApp) m_pApp->ScheduleScreenshot();
}

// --- Window messages of other components -----------------------------------------------------------

intptr_t COVMainWindow::DevMessage(uintptr_t number) {
    COVFrameMgr::DevMsgHandler handler = nullptr;
    if (m_pFrameMgr) m_pFrameMgr->GetDevMsgHandler(handler);
    return handler ? handler(unsigned(number), nullptr, 0) : kMsgNoDevHandler;
}

intptr_t COVMainWindow::CopyData(uintptr_t number, const std::string& data) {
    COVFrameMgr::DevMsgHandler handler = nullptr;
    if (m_pFrameMgr) m_pFrameMgr->GetDevMsgHandler(handler);
    // Empty data gets the same answer as a missing handler, and the handler is not called.
    if (!handler || data.empty()) return kMsgNoDevHandler;
    // The handler may write into the data as into a sender's buffer: it gets a copy of its own.
    std::string copy = data;
    // What the handler writes stays in the copy and is lost on return; the length excludes the
    // terminating null.
    return handler(unsigned(number), copy.data(), unsigned(copy.size()));
}

bool COVMainWindow::onCommandHelp() {
    // The layer's request carries no context: the active applet may answer it first.
    if (COVFrame* applet = ActiveApplet(); applet && applet->sendMessage(ovui::WM_COMMANDHELP, 0, 0)) return true;
    ovui::Help::instance().showContext(kGeneralHelpContext);
    return true;
}

uint32_t COVMainWindow::onHelpHitTest(ovui::Point) { return ActiveApplet() ? 0 : kGeneralHelpContext; }

void COVMainWindow::onActivate(uint32_t state, ovui::Window* other) {
    ovui::MainFrame::onActivate(state, other);
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    // An activation by a click counts as not active.
    if (COVAppRunLoopExtBase* extension = model ? model->GetRunLoopExt() : nullptr)
        extension->RunLoopActivate(state == ovui::WA_ACTIVE ? 1 : 0);
}

intptr_t COVMainWindow::OnComponentMessage(const ovui::Message& msg, bool& handled) {
    handled = true;
    switch (msg.message) {
    case kMsgMouseWheel:
        if (COVFrame* applet = ActiveApplet()) {
            // The wheel delta is signed: a step of -120 arrives as 0xFF88, or 65416, and would
            // look positive without the cast. Each message moves one record, however large the
            // delta.
            if (int16_t(ovui::hiWord(msg.wParam)) < 0) applet->OnActionsNextrecord();
            else applet->OnActionsPreviousrecord();
        }
        return 1;
    case kMsgDevMsg:
        return DevMessage(msg.wParam);
    case kMsgCopyData:
        // The data comes only through CopyData or the components' channel: a message's lParam is
        // never read as the sender's memory.
        return kMsgNoDevHandler;
    default:
        handled = false;
        return 0;
    }
}
