// The toolbar's input: pressing and activating buttons, the split grip's drag, hot tracking on the
// frame manager's idle passes, customise mode, tips, help and the buttons' command states.
#include <algorithm>

#include "platform/core/text.h"
#include "platform/ui/feedback_line.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/tool_tip.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/toolbar.h"

using ovui::Point;
using ovui::Rect;

namespace {

constexpr int kDragLineWidth = 4;
constexpr ovui::Color kDragLineColor = ovui::Color::rgb(192, 192, 192);

// A button's state as the command-update pass gives it: disabled until an update handler
// enables it, so a command with a handler but no update handler stays grey.
class COVToolBarCmdUI : public ovui::CmdUI {
public:
    using ovui::CmdUI::CmdUI;
    // Keeps the handler's answer in enabled, which onUpdateCmdUI reads once doUpdate has returned.
    void enable(bool on) override {
        enabled = on;
        ovui::CmdUI::enable(on);
    }
    void setCheck(int) override {}
    void setText(const std::string&) override {}
    bool enabled = false;
};

void WarningBeep() { ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION); }

}  // namespace

// --- Pressing and activating ---------------------------------------------------------------------

void COVToolBar::PressButton(COVToolBarBtn* button) {
    // With the capture the release arrives here even when the mouse has left the bar. SetHot makes
    // this button m_pHotBtn, the one onLButtonUp compares the release point with.
    setCapture();
    m_bCapture = 1;
    m_bTracking = 1;
    SetHot(button);
    button->m_bPressed = 1;
    RepaintButton(button);
}

void COVToolBar::onLButtonDown(uint32_t flags, Point point) {
    // Order matters: in customise mode a click selects and never presses or drags, and the grip is
    // tried before the buttons. A grip percent below 1 means the bar has no split grip.
    if (IsCustomizing()) {
        Customize(flags, point);
        return;
    }
    if (m_nGripPercent >= 1 && m_rectGrip.contains(point)) {
        StartGripDrag(point);
        return;
    }
    COVToolBarBtn* button = GetButtonAt(point);
    if (button && !button->IsSeparator() && button->m_bEnabled) PressButton(button);
}

void COVToolBar::onLButtonDblClk(uint32_t, Point point) {
    // The second click of a quick pair arrives as a double click, so it has to press the button
    // too, or fast clicking would lose every other press.
    COVToolBarBtn* button = IsCustomizing() ? nullptr : GetButtonAt(point);
    if (!button) {
        WarningBeep();
        return;
    }
    if (!button->IsSeparator() && button->m_bEnabled) PressButton(button);
}

void COVToolBar::onLButtonUp(uint32_t, Point point) {
    if (m_bGripDrag) {
        EndGripDrag(point);
        return;
    }
    if (!m_bTracking) return;
    // Cleared before any release of the capture, so that onCaptureChanged does not take the
    // release for a cancelled press.
    m_bTracking = 0;
    COVToolBarBtn* button = m_pHotBtn;
    // Only a release over the pressed button runs its command; a release elsewhere lifts the
    // button and does nothing more.
    if (button && GetButtonAt(point) == button) {
        ActivateButton(button);
        return;
    }
    m_bCapture = 0;
    if (capture() == this) releaseCapture();
    if (button) {
        button->m_bPressed = 0;
        RepaintButton(button);
    }
}

void COVToolBar::ActivateButton(COVToolBarBtn* button) {
    if (!button) return;
    m_bCapture = 0;
    if (capture() == this) releaseCapture();
    button->m_bPressed = 1;
    if (!button->m_pControl) RepaintButton(button);
    // Window id and command are copied before the message goes out, since neither the bar nor the
    // button may be there afterwards. The send returns only when the command is done, so the
    // button looks pressed all that time.
    const ovui::WindowId me = id();
    const uint32_t command = button->m_nID;
    if (ovui::Window* main = OVFrameMainWindow())
        main->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(command, 0), 0);
    // The command may have taken the bar or the button away.
    if (!isWindow(me)) return;
    // The pointer is only compared with the list's entries until a match proves that the button
    // still exists; only then is it written to.
    for (auto& b : m_buttons) {
        if (b.get() != button) continue;
        button->m_bPressed = 0;
        RepaintButton(button);
    }
}

void COVToolBar::onCaptureChanged(ovui::Window* newCapture) {
    if (newCapture == this) return;
    // Losing the capture to another window abandons the drag: the line goes and the grip percent
    // stays as it was.
    if (m_bGripDrag) {
        m_bGripDrag = 0;
        if (m_pDragLine) m_pDragLine->hide();
    }
    if (m_pHotBtn && (m_bCapture || m_bTracking)) {
        // Unpressed; still hot only while the cursor is over it.
        COVToolBarBtn* hot = m_pHotBtn;
        hot->m_bPressed = 0;
        if (GetButtonAt(screenToClient(ovui::system().cursorPos())) != hot) m_pHotBtn = nullptr;
        RepaintButton(hot);
    }
    m_bTracking = 0;
    m_bCapture = 0;
}

// --- The split grip ------------------------------------------------------------------------------

void COVToolBar::DragLineAt(int x, Point& from, Point& to) {
    int gripX = x;
    // The line keeps to the limits the grip itself obeys, then moves into the main window's
    // coordinates, where it is drawn. With the bar's left edge at 4 and the grip at 300, the line
    // stands at 304.
    AdjustGripX(gripX);
    ovui::Window* main = OVFrameMainWindow();
    const Rect bar = main ? main->screenToClient(windowRect()) : clientRect();
    from = {bar.left + gripX, bar.top + 1};
    to = {bar.left + gripX, bar.bottom - 1};
}

void COVToolBar::StartGripDrag(Point point) {
    setCapture();
    m_bCapture = 1;
    m_bGripDrag = 1;
    ovui::Window* main = OVFrameMainWindow();
    m_pDragLine = std::make_unique<ovui::FeedbackLine>(main ? main : parent());
    Point from, to;
    DragLineAt(point.x, from, to);
    m_pDragLine->show(from, to, kDragLineWidth, kDragLineColor);
}

void COVToolBar::EndGripDrag(Point point) {
    m_bGripDrag = 0;
    if (m_pDragLine) m_pDragLine->hide();
    m_bCapture = 0;
    if (capture() == this) releaseCapture();
    const int width = clientRect().width();
    // Kept within 1 to 99, because below 1 the grip counts as absent. In a bar 800 wide a release
    // at 600 gives 600 * 100 / 800 = 75; a release left of the bar gives 1.
    m_nGripPercent = std::clamp(width > 0 ? point.x * 100 / width : 1, 1, 99);
    m_nGripX = point.x;
    AdjustGripX(m_nGripX);
    m_bGripMoved = 1;
    LayoutAll(0);
}

bool COVToolBar::onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) {
    const Point point = screenToClient(ovui::system().cursorPos());
    // The sizing cursor stays for the whole drag, even off the grip. In customise mode it is not
    // offered, as a click there goes to Customize.
    if (m_bGripDrag || (!IsCustomizing() && m_nGripPercent >= 1 && m_rectGrip.contains(point))) {
        ovui::system().setCursor(ovui::Cursor::SizeWE);
        return true;
    }
    return DialogBar::onSetCursor(over, hitTest, message);
}

// --- Hot tracking on the idle pass ---------------------------------------------------------------

void COVToolBar::SetHot(COVToolBarBtn* button) {
    // An unchanged button returns early, so idle passes cause no repaint and no status bar
    // message. m_pHotBtn changes before the repaints because DrawButton compares against it.
    if (button == m_pHotBtn) return;
    COVToolBarBtn* old = m_pHotBtn;
    m_pHotBtn = button;
    RepaintButton(old);
    RepaintButton(button);
    // The hot button's prompt in the main window's status bar, the idle text once none is hot.
    if (ovui::Window* main = OVFrameMainWindow(); main && !IsCustomizing())
        main->sendMessage(ovui::WM_SETMESSAGESTRING, button ? button->m_nID : ovui::IDS_IDLEMESSAGE, 0);
}

void COVToolBar::onMouseMove(uint32_t, Point point) {
    // Only noted here; the hot button and the drag line follow in onMessage, on the next idle
    // message.
    m_ptLastMouse = point;
    m_bMouseMoved = 1;
}

intptr_t COVToolBar::onMessage(const ovui::Message& msg) {
    if (msg.message != COVFrameMgr::kMsgIdle) return DialogBar::onMessage(msg);
    if (m_bShowToolTips && m_pToolTip) m_pToolTip->activate(true);
    const Point point = screenToClient(ovui::system().cursorPos());
    // The cursor position is compared as well as the flag, because a mouse that has left the bar
    // sends it no more moves; without this the last button would stay hot.
    const bool moved = m_bMouseMoved || !(point == m_ptLastMouse);
    m_ptLastMouse = point;
    m_bMouseMoved = 0;
    if (!moved || IsCustomizing()) return 0;
    if (m_bGripDrag) {
        Point from, to;
        DragLineAt(point.x, from, to);
        if (m_pDragLine) m_pDragLine->move(from, to);
        return 0;
    }
    if (!m_bTracking) {
        ovui::Window* held = capture();
        const bool focused = m_pFrameMgr && m_pFrameMgr->IsFocusedWindow();
        // Nothing turns hot while the application lacks the focus or another window holds the
        // capture.
        COVToolBarBtn* under = focused && (!held || held == this) ? GetButtonAt(point) : nullptr;
        if (under && (under->IsSeparator() || !under->m_bEnabled)) under = nullptr;
        SetHot(under);
    } else if (m_pHotBtn) {
        // During a press the hot button stays the same; it rises when the cursor leaves it and
        // sinks again when the cursor returns.
        const int over = GetButtonAt(point) == m_pHotBtn ? 1 : 0;
        if (over != m_pHotBtn->m_bPressed) {
            m_pHotBtn->m_bPressed = over;
            RepaintButton(m_pHotBtn);
        }
    }
    return 0;
}

// --- Customise mode ------------------------------------------------------------------------------

void COVToolBar::SetCustomizing(ovui::Window* customizeWnd) {
    // Released while the old state still stands, so onCaptureChanged can lift a pressed button or
    // hide the drag line before m_pHotBtn is forgotten.
    if (m_bCapture && capture() == this) releaseCapture();
    m_bCapture = 0;
    m_pCustomizeWnd = customizeWnd;
    m_pHotBtn = nullptr;
    m_nDropIndex = -1;
    m_rectDropMarker = {};
    if (id()) invalidate(&m_rectButtons, false);
}

int COVToolBar::SetActiveButton(COVToolBarBtn* button) {
    if (!IsCustomizing()) return 0;
    COVToolBarBtn* old = m_pHotBtn;
    // Customise mode uses m_pHotBtn for the selected button, which DrawButton then frames in
    // black; the status bar is not told, as SetHot would do.
    m_pHotBtn = button;
    RepaintButton(old);
    RepaintButton(button);
    return 1;
}

void COVToolBar::Customize(uint32_t flags, Point point) {
    COVToolBarBtn* button = GetButtonAt(point);
    SetActiveButton(button);
    ovui::Window* dialog = m_pCustomizeWnd;
    // The dialog may have closed since it was set, so its window is checked before the message.
    // The button travels as a raw pointer that the bar still owns.
    if (!dialog || !isWindow(dialog->id())) return;
    if (button) dialog->sendMessage(kMsgCustomizeButton, flags, reinterpret_cast<intptr_t>(button));
    else dialog->sendMessage(kMsgCustomizeNone, flags, 0);
}

int COVToolBar::GetDropIndex(Point point) const {
    const bool rtl = RightToLeft() != 0;
    const Rect client = clientRect();
    // Right-to-left points are turned over so the tests below need one direction only: in a client
    // area from 0 to 800, x 10 becomes 789.
    const Point p{rtl ? client.left + client.right - 1 - point.x : point.x, point.y};
    const Rect area = Mirrored(m_rectButtons), bar = Mirrored(m_rectBar);
    if (p.x < area.left || p.y < area.top || p.x >= bar.right || p.y >= area.bottom) return -1;
    // The split grip and what follows it take no buttons.
    if (m_nGripPercent >= 1 && !m_rectGrip.isEmpty() && p.x >= Mirrored(m_rectGrip).left) return -1;
    // The first visible button whose right edge lies past the point gives the index, so a drop on
    // a button goes before it. With buttons at 0 to 20 and 20 to 40, x 25 gives the second one's
    // index; past the last button the count is returned, which means the end.
    for (const auto& button : m_buttons)
        if (!button->m_bHidden && Mirrored(button->m_rect).right > p.x) return button->m_nIndex;
    return GetButtonCount();
}

int COVToolBar::SetActiveIndex(int index) {
    if (!IsCustomizing()) return 0;
    const Rect area = Mirrored(m_rectButtons);
    const int top = area.top + 1, bottom = area.bottom - 1;
    Rect marker;
    if (index == 0) marker = {area.left, top, area.left + 3, bottom};
    else if (index > 0 && index < GetButtonCount()) {
        // The marker covers the 3 pixels before the button that the drop would push on: a left
        // edge of 120 gives 117 to 120. A negative index leaves the marker empty and so removes
        // it.
        const int left = Mirrored(m_buttons[size_t(index)]->m_rect).left;
        marker = {left - 3, top, left, bottom};
    } else if (index >= GetButtonCount()) {
        marker = {area.right - 3, top, area.right, bottom};
    }
    // The old place is kept so that it can be repainted too; otherwise the former marker would
    // stay on the screen.
    const Rect old = m_rectDropMarker;
    m_nDropIndex = index < 0 ? -1 : index;
    m_rectDropMarker = marker.isEmpty() ? Rect{} : Mirrored(marker);
    if (id()) {
        invalidate(&old, false);
        invalidate(&m_rectDropMarker, false);
    }
    return 1;
}

// --- Tips and help ---------------------------------------------------------------------------------

int COVToolBar::GetToolTip(COVToolBarBtn* button, std::string& text) {
    text = button ? button->m_strToolTip : std::string();
    return text.empty() ? 0 : 1;
}

std::string COVToolBar::TipText(uint32_t commandId) {
    std::string text;
    if (!GetToolTip(GetButtonMenu(commandId), text)) return {};
    // At most kMaxTipChars characters, never part of one.
    size_t end = 0;
    for (size_t chars = 0; end < text.size() && chars < kMaxTipChars; ++chars) end = ov::NextChar(text, end);
    return text.substr(0, end);
}

void COVToolBar::SetupToolTips() {
    m_pToolTip = std::make_unique<ovui::ToolTipCtl>(this);
    m_pToolTip->setAlwaysTip(true);
    UpdateToolTips();
}

void COVToolBar::UpdateToolTips() {
    if (!m_pToolTip) return;
    for (const auto& button : m_buttons) {
        if (!button->m_nID) continue;
        // A button with no place on the bar loses its tip, or the tip would still answer at the
        // old rectangle.
        if (button->m_bHidden || button->m_rect.isEmpty()) {
            m_pToolTip->delTool(button->m_nID);
            continue;
        }
        // The text is fetched through TipText when a tip is wanted, not stored here. The control
        // belongs to the bar, so the captured pointer is good for as long as the control lives.
        m_pToolTip->addTool(button->m_nID, button->m_rect, [this](uint32_t id) { return TipText(id); });
    }
}

intptr_t COVToolBar::windowProc(ovui::Message& msg) {
    // A tip control of our own sees the mouse only through the bar.
    if (m_pToolTip && msg.message >= ovui::WM_MOUSEMOVE && msg.message <= ovui::WM_RBUTTONDBLCLK)
        m_pToolTip->relayEvent(msg);
    return DialogBar::windowProc(msg);
}

uint32_t COVToolBar::onHelpHitTest(Point point) {
    const COVToolBarBtn* button = GetButtonAt(point);
    return button && button->m_nHelpID ? button->m_nHelpID : kNoButtonHelp;
}

// --- Command states --------------------------------------------------------------------------------

void COVToolBar::onUpdateCmdUI(ovui::CommandTarget* target, bool) {
    // A layout put off earlier is made up for here, once the bar can be seen.
    if (m_bLayoutPending && isVisible()) LayoutAll(0);
    ovui::Window* owner = parent();
    // States are asked of the owning frame first, then of the parent frame, and only then of the
    // target passed in.
    ovui::CommandTarget* route = owner && owner->isFrame() ? owner : parentFrame();
    if (!route) route = target;
    if (!route) return;
    const ovui::WindowId me = id();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        COVToolBarBtn* button = m_buttons[i].get();
        if (button->IsSeparator() || !button->m_nID) continue;
        COVToolBarCmdUI state(button->m_nID);
        state.doUpdate(*route);
        // An update handler can destroy the bar or rebuild its buttons. The window, the index and
        // the pointer are checked before the button is used again, and a mismatch ends the pass.
        if (!isWindow(me) || i >= m_buttons.size() || m_buttons[i].get() != button) return;
        const int before = button->m_bEnabled;
        button->m_bEnabled = state.enabled ? 1 : 0;
        // Called before the comparison, so a change it makes to m_bEnabled is repainted as well.
        // An unchanged button is left alone, which keeps this frequent pass from flickering.
        DoUpdateButton(button);
        if (button->m_bEnabled != before && !button->m_bHidden) RepaintButton(button);
    }
}
