/*
 * Stands in for the client's main window, partly acting on commands and partly only recording them
 * for tests to inspect. Commands arrive in handleCmdMsg, which tries the history first, then the
 * frame manager's posted commands, then the report and method ranges; what none of them takes is
 * returned as not handled. Window messages arrive in onMessage, which notes drags, reconnects and
 * printer orientations and leaves the rest to the base frame. make must succeed first, since it
 * sets the frame manager that most answers use.
 */
#include "uiframe/testing/main_window.h"

#include "platform/ui/system.h"
#include "platform/ui/view.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/posted_commands.h"
#include "uiframe/shell/history.h"

namespace uiframe::test {

bool TestMainWindow::make(COVFrameMgr& frameMgr, const ovui::Rect& rect) {
    if (!create("Bakery", rect, ovui::WS_VISIBLE)) return false;
    this->frameMgr = &frameMgr;
    ovui::Application::instance().setMainWindow(this);
    auto host = std::make_unique<ovui::ChildFrame>();
    if (!host->create(clientArea(), "host", ovui::WS_CHILD)) return false;
    // Until the child is created the unique_ptr frees it on the early return; after that the
    // window frees itself, and m_host only refers to it.
    host->setAutoDelete(true);
    m_host = host.release();
    frameMgr.m_pHostChild = m_host;
    auto made = std::make_unique<COVDocTemplate>(
        0, [] { return std::make_unique<COVVelmorDoc>(); }, nullptr, nullptr);
    m_template = static_cast<COVDocTemplate*>(ovui::Application::instance().addDocTemplate(std::move(made)));
    ovui::CreateContext context;
    context.docTemplate = m_template;
    // Applets are created through this context, so it has to be set before a view is built.
    COVFrame::SetCreateContext(context);
    frameMgr.CalculateSectors();
    return true;
}

// The navigation commands as the client program routes them.
bool TestMainWindow::HistoryCommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    const bool step = id >= kCmdFirstStep && id <= kCmdLastStep;
    // False here lets handleCmdMsg try its other ranges.
    if (id != kCmdGoBack && id != kCmdGoForward && id != kCmdStepUp && !step) return false;
    COVThreadArray* history = frameMgr ? frameMgr->m_pThreadArray.get() : nullptr;
    if (code == ovui::CN_UPDATE_COMMAND_UI) {
        if (id != kCmdGoBack && id != kCmdGoForward) return false;
        if (cmdUI) cmdUI->enable(history && (id == kCmdGoBack ? history->CanGoBack() : history->CanGoForward()));
        return true;
    }
    if (code == ovui::CN_HAS_HANDLER) return true;
    // Without a history a command still counts as handled but does nothing; codes other than a
    // command are not handled.
    if (code != ovui::CN_COMMAND || !history) return code == ovui::CN_COMMAND;
    COVThreadBarIface* bar = history->GetThreadBar();
    if (id == kCmdGoBack) {
        history->GoBack();
    } else if (id == kCmdGoForward) {
        history->GoForward();
    } else if (id == kCmdStepUp) {
        // The last button is the current step, so one step up is the one before it: with 4
        // buttons, index 2 is pushed. Fewer than two buttons leave nothing to go up to.
        if (history->IsThreadInProgress() && bar && bar->GetThreadBtnCount() > 1)
            history->ThreadButtonPushed(static_cast<unsigned>(bar->GetThreadBtnCount() - 2));
    } else {
        // The offset in the range is the button's index: 19503 pushes button 3.
        history->ThreadButtonPushed(id - kCmdFirstStep);
    }
    return true;
}

bool TestMainWindow::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (HistoryCommand(id, code, cmdUI)) return true;
    const bool posted = id == COVFrameMgr::kCmdCreateRecord || id == COVFrameMgr::kCmdNewRecord ||
                        id == COVFrameMgr::kCmdProcessError || id == COVFrameMgr::kCmdActivateFrame ||
                        id == COVFrameMgr::kCmdShowViewMenu || id == COVFrameMgr::kCmdBuildView;
    if (posted && frameMgr) {
        if (code == ovui::CN_HAS_HANDLER) return true;
        if (code != ovui::CN_COMMAND) return false;
        COVFrameMgr& mgr = *frameMgr;
        COVFrame* active = mgr.GetActiveFrame();
        switch (id) {
        case COVFrameMgr::kCmdCreateRecord:
        case COVFrameMgr::kCmdNewRecord:
            // Both commands are recorded only when the active applet has a business component and
            // no multiple selection. Only the create command goes on to make the record.
            if (active && active->GetBusComp() && !active->IsMultiRecSelected()) {
                newRecords.push_back(id);
                if (id == COVFrameMgr::kCmdCreateRecord) active->OnActionsNewrecord();
            }
            break;
        case COVFrameMgr::kCmdShowViewMenu:
            ++viewMenus;
            break;
        default:
            OVRunPostedFrameCommand(mgr, clientArea(), id);
            break;
        }
        return true;
    }
    // Here and in the method range below, a command is recorded but not run. The handler query
    // also gets true, while update requests get false. The upper bounds are exclusive, so 17499 is
    // the last report command and 18499 the last method command.
    if (id >= COVFrameMgr::kFirstReportCommand && id < 17500) {
        if (code == ovui::CN_COMMAND) reportCommands.push_back(id);
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
    if (id < 18000 || id >= 18500) return false;
    if (code == ovui::CN_COMMAND) methodCommands.push_back(id);
    return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
}

intptr_t TestMainWindow::onMessage(const ovui::Message& msg) {
    switch (msg.message) {
    case COVFrameMgr::kMsgDragDrop: {
        // Only a fresh gesture whose focus is unchanged starts the drag.
        ovui::Window* focus = ovui::Window::focus();
        // The message carries its posting time in lParam and the focused window's id in wParam.
        // Unsigned subtraction stays right when the tick counter wraps: posted at 0xFFFFFFF0 and
        // read at 0x10 gives 32. An elapsed 256 still counts, 257 does not.
        const uint32_t elapsed = ovui::system().tickCount() - static_cast<uint32_t>(msg.lParam);
        if (focus && static_cast<uintptr_t>(focus->id()) == msg.wParam && elapsed <= 256) ++dragStarts;
        return 0;
    }
    case COVFrameMgr::kMsgReconnect:
        if (frameMgr) {
            reconnects.push_back(frameMgr->m_strReconnectSource + "/" + frameMgr->m_strReconnectUser);
            // Pushed together with the line above, so the same index in both lists belongs to one
            // reconnect.
            reconnectPasswords.push_back(frameMgr->TakeReconnectPassword());
        }
        return 0;
    case COVFrameMgr::kMsgPrinterOrientation:
        orientations.push_back(static_cast<int>(msg.wParam));
        return 0;
    default:
        return ovui::MainFrame::onMessage(msg);
    }
}

}  // namespace uiframe::test
