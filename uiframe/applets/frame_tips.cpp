// The applet's tips for its push buttons, on the frame manager's idle pass and the applet's own
// timer, and its accelerator commands.
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/tip_wnd.h"

namespace {

// Both sides are in screen coordinates. A null or hidden window gives false, so a caller that gets
// true may dereference the window.
bool UnderCursor(const ovui::Window* window, ovui::Point screen) {
    return window && window->isVisible() && window->windowRect().contains(screen);
}

}  // namespace

intptr_t COVFrame::onMessage(const ovui::Message& msg) {
    if (msg.message == COVFrameServices::kMsgIdle) return OnIdle(static_cast<long>(msg.wParam));
    return ovui::FormView::onMessage(msg);
}

long COVFrame::OnIdle(long) {
    CheckToggleField();
    TrackToolTip();
    return 0;
}

// Runs on every idle pass, so it must do nothing while the pointer rests on one button.
// m_nToolTipId holds the button already handled: another button with a tip text starts a new
// kToolTipDelay wait, and leaving the buttons stops the timer and resets the id to 0.
void COVFrame::TrackToolTip() {
    const ovui::Point cursor = ovui::system().cursorPos();
    COVFieldItem* under = nullptr;
    for (COVFieldItem* item : m_fieldItems)
        if (item->m_nItemType == OV_FIELD_PUSHBUTTON && item->m_nControlId && UnderCursor(GetFieldItemWnd(item), cursor)) {
            under = item;
            break;
        }
    if (!under) {
        if (m_nToolTipTimer) killTimer(kToolTipTimer);
        m_nToolTipTimer = 0;
        DestroyToolTip();
        m_nToolTipId = 0;
        return;
    }
    // The id stays set after a tip has timed out, so the tip does not come back until the pointer
    // has left the button.
    if (under->m_nControlId == m_nToolTipId) return;
    // A tip shown belongs to the button the pointer left.
    DestroyToolTip();
    if (under->m_strToolTip.empty()) return;
    m_nToolTipId = under->m_nControlId;
    m_nToolTipTimer = setTimer(kToolTipTimer, kToolTipDelay);
}

// One timer id serves two phases, told apart by m_pToolTipWnd: without a tip the delay has run out
// and one is made, with a tip its display time is over and it goes.
void COVFrame::ToolTipTimer() {
    killTimer(kToolTipTimer);
    m_nToolTipTimer = 0;
    if (m_pToolTipWnd) {
        DestroyToolTip();
        return;
    }
    COVFieldItem* item = m_nToolTipId ? GetFieldItem(m_nToolTipId) : nullptr;
    ovui::Window* button = GetFieldItemWnd(item);
    const ovui::Point cursor = ovui::system().cursorPos();
    // The pointer may have moved during the delay, so it is tested again.
    if (!item || item->m_strToolTip.empty() || !UnderCursor(button, cursor)) return;
    auto* tip = new COVTipWnd;
    const ovui::Point at = button->screenToClient(cursor);
    if (!tip->Create(item->m_strToolTip.c_str(), at.x, at.y, button)) {
        delete tip;
        return;
    }
    tip->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    tip->show(ovui::SW_SHOWNA);
    m_pToolTipWnd = tip;
    m_nToolTipTimer = setTimer(kToolTipTimer, kToolTipShown);
}

// The member is cleared first, so code reached from destroy() cannot find the dying tip.
void COVFrame::DestroyToolTip() {
    COVTipWnd* tip = m_pToolTipWnd;
    m_pToolTipWnd = nullptr;
    if (!tip) return;
    if (ovui::Window::isWindow(tip->id())) tip->destroy();
    delete tip;
}

void COVFrame::onTimer(uintptr_t id) {
    if (id == kToolTipTimer) {
        ToolTipTimer();
        return;
    }
    ovui::FormView::onTimer(id);
}

// The first item with this command and a method wins; later duplicates are not tried.
void COVFrame::OnAccelKey(unsigned id) {
    for (COVFieldItem* item : m_fieldItems) {
        if (!item->m_nAccelCommand || item->m_nAccelCommand != id || item->m_strMethod.empty()) continue;
        // A failure stays on the frame manager's stack, unshown.
        InvokeMethod(item->m_strMethod.c_str());
        return;
    }
    ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
}
