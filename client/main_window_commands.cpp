// The main window's commands: the dynamic ranges (views of the Screens menu and of the view
// pop-up menu, reports, application methods, repository commands), the fixed commands whose
// applet operations exist, the commands the frame manager posts to the window, the finish of the
// start-up, and the window messages of other components.
#include "client/main_window.h"

#include "client/client_messages.h"
#include "client/command_registry.h"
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
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/posted_commands.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint32_t kLastViewCommand = 16999, kLastViewPopupCommand = 16299;
constexpr uint32_t kFirstReportCommand = 17000, kLastReportCommand = 17499;
constexpr uint32_t kLastAppMethodCommand = 18499;
constexpr uint32_t kMsgDevMsg = 1025, kMsgCopyData = 0x004A, kMsgMouseWheel = 0x020A;
constexpr uint16_t kMsgNoDevHandler = 20965, kMsgNoExpenseView = 21628;
constexpr const char* kExpenseView = "Expense List View";

bool Within(uint32_t id, uint32_t first, uint32_t last) { return id >= first && id <= last; }

}  // namespace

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
        if (!model || n >= model->m_viewMenuList.size()) return 1;
        const std::string view = model->m_viewMenuList[n];
        updateWindow();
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
        // The reports come with the report classes; the status pane is cleared as after one.
        if (m_pStatusBar) m_pStatusBar->setPaneText(0, "");
        return 1;
    }
    if (Within(id, kFirstViewPopupCommand, kLastViewPopupCommand)) {
        if (!m_viewMenuMap.empty()) {
            m_bViewSwitch = 1;
            const size_t n = id - kFirstViewPopupCommand;
            if (n < m_viewMenuMap.size()) postMessage(ovui::WM_COMMAND, ovui::makeWParam(m_viewMenuMap[n], 0), 0);
        }
        return 1;
    }
    if (Within(id, kFirstAppMethodCommand, kLastAppMethodCommand)) {
        COVUdfMenu* menu = nullptr;
        if (model) model->GetMethodMenu(menu);
        std::string method;
        if (!menu || !menu->GetInvokeMethod(id, method)) {
            ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
            return 1;
        }
        if (model->InvokeMethod(method.c_str())) m_pFrameMgr->ProcessError(model);
        return 1;
    }
    // The applets' method menus (18500-18999) reach the active applet along the frame's routing.
    return 0;
}

int COVMainWindow::UpdateDynamicCommand(uint32_t id, ovui::CmdUI& cmdUI) {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (Within(id, kFirstViewCommand, kLastViewCommand)) {
        const size_t n = id - kFirstViewCommand;
        const bool inside = id != kLastViewCommand && model && n < model->m_viewMenuList.size();
        cmdUI.enable(inside);
        cmdUI.setCheck(inside && model->m_viewMenuList[n] == m_pFrameMgr->m_strViewName ? 1 : 0);
        return 1;
    }
    if (Within(id, kFirstReportCommand, kLastReportCommand)) {
        COVFrame* active = ActiveApplet();
        const bool on = id != kLastReportCommand && !m_pFrameMgr->IsAnyFrameRotated() && active &&
                        !active->IsMultiRecSelected() && m_pFrameMgr->GetFrame(active->GetName().c_str());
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

bool COVMainWindow::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (!control && RouteDynamicCommand(ovui::makeWParam(id, code))) return true;
    return ovui::MainFrame::onCommand(id, code, control);
}

bool COVMainWindow::onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (code == ovui::CN_UPDATE_COMMAND_UI && cmdUI && UpdateDynamicCommand(id, *cmdUI)) return true;
    if (code == ovui::CN_HAS_HANDLER && (Within(id, kFirstViewPopupCommand, kLastViewCommand) ||
                                         Within(id, kFirstReportCommand, kLastAppMethodCommand)))
        return true;
    return ovui::MainFrame::onCmdMsg(id, code, cmdUI);
}

// --- Fixed commands ----------------------------------------------------------------------------------

namespace {

// A command that needs the active applet, with the test that enables it.
struct AppletCommand {
    uint32_t id;
    void (*run)(COVMainWindow& main, COVFrame& applet);
    int (*enabled)(COVFrame& applet);
};

void SendToFocus(uint32_t message) {
    if (ovui::Window* focus = ovui::Window::focus()) focus->sendMessage(message);
}

const AppletCommand kAppletCommands[] = {
    {57632, [](COVMainWindow&, COVFrame&) { SendToFocus(ovui::WM_CLEAR); }, [](COVFrame& f) { return f.CanClear(); }},
    {57634, [](COVMainWindow&, COVFrame&) { SendToFocus(ovui::WM_COPY); }, [](COVFrame& f) { return f.CanCopy(); }},
    {57635, [](COVMainWindow&, COVFrame&) { SendToFocus(ovui::WM_CUT); }, [](COVFrame& f) { return f.CanCut(); }},
    {57637, [](COVMainWindow&, COVFrame&) { SendToFocus(ovui::WM_PASTE); }, [](COVFrame& f) { return f.CanPaste(); }},
    {15319, [](COVMainWindow&, COVFrame& f) { ovui::WaitCursor w; f.OnActionsSortOne(1); },
     [](COVFrame& f) { return f.CanSort(); }},
    {15320, [](COVMainWindow&, COVFrame& f) { ovui::WaitCursor w; f.OnActionsSortOne(0); },
     [](COVFrame& f) { return f.CanSort(); }},
};

}  // namespace

bool COVMainWindow::HandleFixedCommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    for (const AppletCommand& c : kAppletCommands) {
        if (c.id != id) continue;
        COVFrame* applet = ActiveApplet();
        if (code == ovui::CN_UPDATE_COMMAND_UI) {
            if (cmdUI) cmdUI->enable(applet && c.enabled(*applet));
            return true;
        }
        if (code == ovui::CN_HAS_HANDLER) return true;
        if (code == ovui::CN_COMMAND && applet) c.run(*this, *applet);
        return code == ovui::CN_COMMAND;
    }
    switch (id) {
    case 15347: {  // totals
        COVProductConfig* config = OVGetProductConfig();
        const bool allowed = config && config->m_bEnableShowTotals;
        COVFrame* applet = ActiveApplet();
        if (code == ovui::CN_UPDATE_COMMAND_UI) {
            int can = 0, on = 0;
            if (allowed && applet) applet->CanCalculateTotal(can, on);
            if (cmdUI) {
                cmdUI->enable(can != 0);
                cmdUI->setCheck(on);
            }
            return true;
        }
        if (code == ovui::CN_COMMAND && allowed && applet) {
            ovui::WaitCursor wait;
            applet->OnActionsCalculateTotal();
        }
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
    case 15380: {  // log on again
        COVProductConfig* config = OVGetProductConfig();
        const bool allowed = config && config->m_bEnableReconnect && m_pFrameMgr && m_pFrameMgr->m_pModel;
        if (code == ovui::CN_UPDATE_COMMAND_UI && cmdUI) cmdUI->enable(allowed);
        if (code == ovui::CN_COMMAND && allowed) Reconnect(nullptr, nullptr, nullptr);
        return true;
    }
    case 15391: {  // customise the toolbars
        if (code == ovui::CN_COMMAND && m_pFrameMgr) {
            if (COVFrame* applet = ActiveApplet()) applet->PostChangesToBC(1);
            COVCustomizeSheet sheet(this);
            sheet.RunCustomize();
            if (m_pFrameMgr->m_pModel && m_pFrameMgr->m_pModel->IsPrefsDirty()) m_pFrameMgr->SavePreferences();
        }
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
    case 15411: {  // new expense
        if (code == ovui::CN_COMMAND) OnNewExpense();
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
    case COVFrameMgr::kCmdProcessError:
    case COVFrameMgr::kCmdActivateFrame:
    case COVFrameMgr::kCmdShowViewMenu:
    case COVFrameMgr::kCmdBuildView:
    case kCmdFinishInit:
        if (code == ovui::CN_COMMAND) OnPostedCommand(id);
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    default:
        return false;
    }
}

void COVMainWindow::OnNewExpense() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return;
    if (!model->IsViewAccessible(kExpenseView)) {
        OVShowMessage(kMsgNoExpenseView, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    COVService* service = nullptr;
    if (model->GetService("COVExpenseGenService", service) || !service) {
        m_pFrameMgr->ProcessError(model);
        return;
    }
    if (service->Start("")) m_pFrameMgr->ProcessError(service);
}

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
    if (m_bInitFinished) return;
    m_bInitFinished = 1;
    COVFrameMgr& mgr = *m_pFrameMgr;
    COVUdfLoader* model = mgr.m_pModel;
    if (!model) return;
    // 1. No telephony bar. 2. The screen bar's items come with its class.
    updateWindow();
    // 3.
    model->LockErrorMsg();
    model->EnableCdfFlushing();
    model->UnLockErrorMsg();
    // 4. The views' definitions are read on first use.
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
    if (m_pApp)
        for (const std::string& token : m_pApp->CommandLineTokens()) commandLine += (commandLine.empty() ? "" : " ") + token;
    if (model->EventStart(commandLine)) mgr.ProcessError(model);
    // 9.
    mgr.FinishInit();
}

// --- Window messages of other components -----------------------------------------------------------

intptr_t COVMainWindow::OnComponentMessage(const ovui::Message& msg, bool& handled) {
    handled = true;
    COVFrameMgr::DevMsgHandler handler = nullptr;
    if (m_pFrameMgr) m_pFrameMgr->GetDevMsgHandler(handler);
    switch (msg.message) {
    case kMsgMouseWheel:
        if (COVFrame* applet = ActiveApplet()) {
            if (int16_t(ovui::hiWord(msg.wParam)) < 0) applet->OnActionsNextrecord();
            else applet->OnActionsPreviousrecord();
        }
        return 1;
    case kMsgDevMsg:
        return handler ? handler(unsigned(msg.wParam), nullptr, 0) : kMsgNoDevHandler;
    case kMsgCopyData: {
        // Only from inside the process: the data's own size goes to the handler.
        const auto* data = reinterpret_cast<const OVCopyData*>(msg.lParam);
        if (!handler || !data) return kMsgNoDevHandler;
        return handler(unsigned(data->number), const_cast<void*>(data->data), unsigned(data->size));
    }
    default:
        handled = false;
        return 0;
    }
}
