/*
 * Draws the steps of the current thread as a row of buttons and drops down the list of saved
 * threads. Step positions are worked out left to right, starting from GetThreadStart and moving on
 * through m_nNextPos, and pass through Mirrored only when they meet real window coordinates. The
 * base toolbar's layout has to run first, because the thread area, the steps and the list are all
 * placed from its rectangles. Steps beyond the button limit are merely counted in m_nUnshown, and
 * no button is pressed while that count is above zero. Clicks are posted to the main window, and
 * list choices go straight to the history.
 */
#include "uiframe/shell/thread_bar.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/frame_mgr.h"

using ovui::Point;
using ovui::Rect;

namespace {
constexpr const char* kThreadBarText = "(thread bar)";
// Without WS_VISIBLE the list starts hidden; OpenHistory shows it and OnCloseHistory hides it
// again. Without CBS_SORT the rows keep the order in which they were added, which OnSelectHistory
// relies on.
constexpr uint32_t kHistoryListStyle = ovui::WS_CHILD | ovui::WS_VSCROLL | ovui::CBS_DROPDOWNLIST | ovui::CBS_OWNERDRAWFIXED |
                                       ovui::CBS_HASSTRINGS | ovui::CBS_AUTOHSCROLL;
constexpr uint32_t kStepStyle = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP | ovui::BS_OWNERDRAW;

int VScrollWidth() { return ovui::system().metric(ovui::SM_CXVSCROLL); }
}  // namespace

// --- The step button -------------------------------------------------------------------------------

COVIndexButton::COVIndexButton(COVFrameMgr* frameMgr, COVThreadBar* bar, int naturalWidth)
    : m_nNaturalWidth(naturalWidth), m_pFrameMgr(frameMgr), m_pBar(bar) {}

// The early return spares a repaint when nothing changes, which matters because AppendThreadBtn
// releases every button each time. The id tests allow a call before either window exists.
void COVIndexButton::SetSelected(int selected) {
    if (selected == m_bSelected) return;
    m_bSelected = selected;
    if (m_pBar && m_pBar->id()) m_pBar->invalidate();
    if (id()) invalidate();
}

void COVIndexButton::drawItem(ovui::DrawItem& item) {
    ovui::Painter& p = item.painter;
    const Rect r = clientRect();
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    const ovui::Color face = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    const ovui::Color highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    if (m_bSelected) {
        p.fillRect(r, face);
        p.draw3dRect(r, shadow, highlight);
    } else {
        // The arrow on the bar's own background; its corners, written left to right, mirrored
        // in right-to-left layout.
        if (m_pBar) m_pBar->PaintBackground(this, p, r);
        else p.fillRect(r, face);
        // The point takes a third of the height: in a rectangle 60 wide and 18 high at the origin,
        // c is 6, neck 53, tip 59, mid 9 and bottom 17.
        const int h = r.height(), c = std::max(h / 3, 1);
        const int neck = r.right - c - 1, tip = r.right - 1, mid = r.top + h / 2, bottom = r.bottom - 1;
        // Mirroring maps the first pixel column to the last: with r from 0 to 60, x 0 becomes 59
        // and the tip at 59 becomes 0.
        const auto at = [&](int x, int y) { return Point{rtl ? r.left + r.right - 1 - x : x, y}; };
        p.selectPen({face, 1, ovui::PenStyle::InsideFrame});
        p.selectBrush(ovui::Brush(face));
        p.polygon({at(r.left, r.top), at(neck, r.top), at(tip, mid), at(neck, bottom), at(r.left, bottom)});
        // Lines leave out their end point: each run ends where the next begins, the last is closed.
        p.selectPen({highlight, 1});
        p.polyline({at(r.left, bottom), at(r.left, r.top), at(neck, r.top)});
        p.selectPen({shadow, 1});
        p.polyline({at(neck, r.top), at(tip, mid), at(neck, bottom), at(r.left, bottom)});
        p.fillRect({at(r.left, bottom).x, bottom, at(r.left, bottom).x + 1, bottom + 1}, shadow);
    }
    // The wider margin of 8 is on the side of the arrow's tip, which changes with the layout
    // direction.
    Rect text{r.left + (rtl ? 8 : 4), r.top + 3, r.right - (rtl ? 4 : 8), r.bottom - 3};
    uint32_t flags = ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX;
    if (rtl) flags |= ovui::DT_RIGHT | ovui::DT_RTLREADING;
    p.setBkMode(ovui::TRANSPARENT);
    p.setTextColor(ovui::System::sysColor(isEnabled() ? ovui::COLOR_BTNTEXT : ovui::COLOR_GRAYTEXT));
    if (const ovui::Font* f = font()) p.selectFont(*f);
    p.drawText(this->text(), text, flags);
}

void COVIndexButton::onRButtonDown(uint32_t, Point) {}
void COVIndexButton::onRButtonDblClk(uint32_t, Point) {}

// The base handler is not called, so the context menu message is sent from here, with the point in
// screen coordinates as that message expects.
void COVIndexButton::onRButtonUp(uint32_t, Point point) {
    const Point screen = clientToScreen(point);
    sendMessage(ovui::WM_CONTEXTMENU, uintptr_t(id()), ovui::makeLParam(screen.x, screen.y));
}

// Only the pressed step opens the view menu; on other steps the request ends here without effect.
void COVIndexButton::onContextMenu(ovui::Window*, Point) {
    if (m_bSelected && m_pFrameMgr) m_pFrameMgr->ShowViewMenuAsync();
}

// --- The bar ---------------------------------------------------------------------------------------

COVThreadBar::COVThreadBar(COVFrameMgr* frameMgr, uint32_t baseId)
    : COVToolBar("History", frameMgr), m_pList(std::make_unique<COVBitmapCombo>(frameMgr)),
      m_strLabel(LocalText(kLabelText)), m_nBaseId(baseId) {
    // A starting value only: until the user drags the grip, LayoutBar replaces it with a position
    // just after the command buttons.
    SetGripPercent(1);
}

// The step windows go first, while the bar they point to is still whole. The frame manager's and
// the history's pointers are cleared only if they name this bar, so another bar that has taken its
// place stays connected.
COVThreadBar::~COVThreadBar() {
    ClearThreadBtns();
    if (m_pFrameMgr) {
        COVThreadBarIface* self = this;
        if (m_pFrameMgr->m_pThreadBar == self) m_pFrameMgr->m_pThreadBar = nullptr;
        if (m_pFrameMgr->m_pThreadArray && m_pFrameMgr->m_pThreadArray->GetThreadBar() == self)
            m_pFrameMgr->m_pThreadArray->SetThreadBar(nullptr);
    }
    if (m_pList->id()) m_pList->destroy();
}

// The base comes first because the list is created as a child of the bar. A result of -1 from
// either step reports failure.
int COVThreadBar::OnCreate() {
    if (COVToolBar::OnCreate() == -1) return -1;
    setText(kThreadBarText);
    if (!m_pList->create(kHistoryListStyle, {0, 0, 1, 100}, this, kListId)) return -1;
    m_pList->LoadBitmap(kListBitmap, kPictureTransparent);
    m_pList->SetDeferRedraw(0);
    m_pList->SetNoRedraw(1);
    // The same width GetComboWidth gives for an empty list: its minimum of 100, plus 6 and the
    // scroll bar.
    m_pList->setDroppedWidth(VScrollWidth() + 106);
    if (m_pFrameMgr) m_pFrameMgr->RegisterForIdle(m_pList.get());
    m_pList->setFont(m_pFont, false);
    LayoutAll(0);
    return 0;
}

void COVThreadBar::SetThreadsLabel(const char* label) {
    m_strLabel = label ? label : "";
    LayoutAll(0);
}

// The base runs first, and the children are then given m_pFont, not the argument.
void COVThreadBar::SetFont(const ovui::Font* font) {
    COVToolBar::SetFont(font);
    if (m_pList->id()) m_pList->setFont(m_pFont, true);
    for (auto& button : m_threadBtns)
        if (button->id()) button->setFont(m_pFont, true);
}

// The list and the steps are disabled while customizing is on and enabled again when customizeWnd
// is null. AppendThreadBtn does the same for a step added in the meantime.
void COVThreadBar::SetCustomizing(ovui::Window* customizeWnd) {
    COVToolBar::SetCustomizing(customizeWnd);
    if (m_pList->id()) m_pList->enable(customizeWnd == nullptr);
    for (auto& button : m_threadBtns)
        if (button->id()) button->enable(customizeWnd == nullptr);
}

// --- Step buttons ----------------------------------------------------------------------------------

int COVThreadBar::GetThreadStart() const {
    // Mirrored turns the stored window rectangle into left-to-right form. With the area starting
    // at 200 and a label 40 wide, the steps start at 246; without a label, at 200.
    const Rect area = Mirrored(m_rectThreads);
    return area.left + (m_strLabel.empty() ? 0 : m_nLabelWidth + 6);
}

Rect COVThreadBar::LogicalRect(const COVIndexButton& button) const {
    return Mirrored(screenToClient(button.windowRect()));
}

void COVThreadBar::AppendThreadBtn(const char* text) {
    // Released before the limit is checked, so that no button looks current when the new step gets
    // none.
    for (auto& button : m_threadBtns) button->SetSelected(0);
    if (int(m_threadBtns.size()) >= kMaxStepButtons) {
        // Its command id would leave the range the main window routes: the step keeps no
        // button (the history list still reaches it).
        ++m_nUnshown;
        return;
    }
    const std::string caption = text ? text : "";
    // A caption 50 wide gives a button of 62; placed at 100 it ends at 162, and the next one
    // starts at 163. Long captions stop at kMaxButtonWidth.
    const int width = std::min(BarFont().textExtent(caption).cx + 12, kMaxButtonWidth);
    const Rect r{m_nNextPos, m_nTextTop - 3, m_nNextPos + width, m_nTextBottom + 3};
    m_nNextPos = r.right + 1;
    auto button = std::make_unique<COVIndexButton>(m_pFrameMgr, this, width);
    // The index is the count before the button is added, so ids run without gaps from the base id.
    // onCommand posts this id unchanged, so a button's place in m_threadBtns must keep matching
    // it.
    const uint32_t commandId = m_nBaseId + uint32_t(m_threadBtns.size());
    if (id() && button->create(caption, kStepStyle, Mirrored(r), this, commandId)) {
        button->setFont(m_pFont, false);
        if (IsCustomizing()) button->enable(false);
    }
    // Taken before the move, which leaves button null.
    COVIndexButton* made = button.get();
    m_threadBtns.push_back(std::move(button));
    made->SetSelected(1);
    if (r.right > clientRect().right) AdjustButtons();
}

// Undoes the latest AppendThreadBtn. Steps without a button are the newest, so they are used up
// first; when the last of them goes, the last button becomes the current step again.
void COVThreadBar::RemoveLastThreadBtn() {
    if (m_nUnshown > 0) {
        if (--m_nUnshown == 0 && !m_threadBtns.empty()) m_threadBtns.back()->SetSelected(1);
        return;
    }
    if (m_threadBtns.empty()) return;
    if (m_threadBtns.size() == 1) {
        ClearThreadBtns();
        return;
    }
    // Read before the button is destroyed, so that the press can pass to the one before it.
    const int selected = m_threadBtns.back()->IsSelected();
    if (m_threadBtns.back()->id()) m_threadBtns.back()->destroy();
    m_threadBtns.pop_back();
    COVIndexButton& last = *m_threadBtns.back();
    // Taken from the real window, since the button may be narrower than its natural width.
    if (last.id()) m_nNextPos = LogicalRect(last).right + 1;
    if (selected) last.SetSelected(1);
    // With one step fewer the others may have room to widen again.
    if (m_bShrunk) AdjustButtons();
}

// Each window is destroyed before its object is freed. The next position returns to the thread
// area's start, ready for a new thread.
void COVThreadBar::ClearThreadBtns() {
    for (auto& button : m_threadBtns)
        if (button->id()) button->destroy();
    m_threadBtns.clear();
    m_nUnshown = 0;
    m_nNextPos = GetThreadStart();
    m_bShrunk = 0;
}

int COVThreadBar::GetThreadBtnCount() const { return int(m_threadBtns.size()) + m_nUnshown; }

void COVThreadBar::RepaintNow() {
    if (!id()) return;
    invalidate();
    updateWindow();
}

// Places all steps again from their natural widths, so that shrinking is undone as soon as there
// is room. From 200 to a client edge of 500, five steps of 80 need 405, which is too much, so each
// gets (500 - 200 - 1) / 5 = 59. Steps naturally narrower than the share keep their width. The
// share never drops below kMinShare, so a long thread can run past the edge.
void COVThreadBar::AdjustButtons() {
    m_nNextPos = GetThreadStart();
    const int count = int(m_threadBtns.size());
    if (count == 0) {
        m_bShrunk = 0;
        return;
    }
    int needed = 0;
    for (const auto& button : m_threadBtns) needed += button->GetNaturalWidth() + 1;
    const int right = clientRect().right;
    int share = 0;
    m_bShrunk = m_nNextPos + needed > right - 1 ? 1 : 0;
    if (m_bShrunk) share = std::max((right - m_nNextPos - 1) / count, kMinShare);
    for (auto& button : m_threadBtns) {
        const int width = m_bShrunk ? std::min(button->GetNaturalWidth(), share) : button->GetNaturalWidth();
        const Rect r{m_nNextPos, m_nTextTop - 3, m_nNextPos + width, m_nTextBottom + 4};
        m_nNextPos = r.right + 1;
        if (button->id())
            button->setWindowPos(ovui::InsertAfter::Top, Mirrored(r),
                                 ovui::SWP_NOZORDER | ovui::SWP_NOACTIVATE | ovui::SWP_NOREDRAW);
    }
}

// Searches by address, so null or a button that is not in this bar gives -1; onCommand uses this
// to recognise its own steps.
int COVThreadBar::GetThreadBtnIndex(const COVIndexButton* button) const {
    for (size_t i = 0; i < m_threadBtns.size(); ++i)
        if (button && m_threadBtns[i].get() == button) return int(i);
    return -1;
}

COVIndexButton* COVThreadBar::GetThreadBtn(int index) const {
    return index < 0 || index >= int(m_threadBtns.size()) ? nullptr : m_threadBtns[size_t(index)].get();
}

// Null when there are no steps, and also while the current step is one without a button.
COVIndexButton* COVThreadBar::GetSelectedThreadBtn() const {
    for (const auto& button : m_threadBtns)
        if (button->IsSelected()) return button.get();
    return nullptr;
}

// --- Layout and painting ---------------------------------------------------------------------------

void COVThreadBar::LayoutBar() {
    COVToolBar::LayoutBar();
    if (!isVisible() || !m_pList->id()) return;
    // Until the grip is dragged, it follows the end of the command buttons. That end is computed
    // left to right and then flipped if needed: in a client 800 wide, 320 becomes 480. The base
    // layout is repeated only when the position changes, because it placed its parts by the old
    // one.
    if (!m_bGripMoved) {
        const Rect client = clientRect();
        const int end = Mirrored(m_rectButtons).left + m_nTotalWidth + 6;
        int x = RightToLeft() ? client.left + client.right - end : end;
        AdjustGripX(x);
        if (x != m_nGripX) {
            m_nGripX = x;
            // At least 1, so that an empty bar does not divide by zero.
            const int width = std::max(m_rectBar.width(), 1);
            SetGripPercent(std::max(1, x * 100 / width));
            COVToolBar::LayoutBar();
        }
    }
    const ovui::Size label = m_strLabel.empty() ? ovui::Size{} : BarFont().textExtent(m_strLabel);
    m_nLabelWidth = label.cx;
    m_nLabelHeight = label.cy;
    const Rect bar = Mirrored(m_rectBar);
    // Measured after any second base layout, because that can move the grip.
    m_rectThreads = Mirrored(Rect{Mirrored(m_rectGrip).right + 6, bar.top, bar.right, bar.bottom});
    PlaceList();
}

// Gives the hidden list a place one pixel wide, centred on the bar's height, at the "History List"
// button or, while that has no usable rectangle, at the button area. In right-to-left layout the
// dropped list's right edge meets the button's.
void COVThreadBar::PlaceList() {
    if (!m_pList->id()) return;
    const COVToolBarBtn* button = m_pHistoryListBtn;
    const bool placed = button && button->m_rect.left > 0 && button->m_rect.left < button->m_rect.right;
    const Rect at = placed ? button->m_rect : m_rectButtons;
    const int left = RightToLeft() ? at.right - m_pList->getDroppedWidth() : at.left;
    const int rowHeight = m_pList->GetRowHeight();
    const int top = std::max(m_rectBar.top, m_rectBar.top + (m_rectBar.height() - rowHeight) / 2);
    // A combo box's height includes its dropped part: a row height of 22 and items of 18 give 22 +
    // 20 * 18 = 382.
    const Rect r{left, top, left + 1, top + rowHeight + kDroppedRows * m_pList->getItemHeight(0)};
    if (r == m_rectList) return;
    m_rectList = r;
    m_pList->setWindowPos(ovui::InsertAfter::Bottom, r, ovui::SWP_NOACTIVATE);
}

void COVThreadBar::LayoutButtons() {
    COVToolBar::LayoutButtons();
    AdjustButtons();
    PlaceList();
}

void COVThreadBar::AdjustGripX(int& x) {
    COVToolBar::AdjustGripX(x);
    if (m_rectThreads.isEmpty()) return;
    // The thread area ends with the bar.
    const int room = m_nLabelWidth + 12;
    // Keeps space for the label and 12 pixels more: with a label 40 wide and the bar ending at
    // 800, the grip stops at 748.
    x = RightToLeft() ? std::max(x, m_rectBar.left + room) : std::min(x, m_rectBar.right - room);
}

void COVThreadBar::DoPaint(ovui::Painter& painter) {
    COVToolBar::DoPaint(painter);
    DrawLabel(painter, m_strLabel, m_rectThreads);
}

// --- The list of saved threads ---------------------------------------------------------------------

void COVThreadBar::CreatedButton(COVToolBarBtn* button) {
    COVToolBar::CreatedButton(button);
    if (!button || button->m_strCommand != kHistoryListCommand) return;
    m_pHistoryListBtn = button;
    // Ties the list to the button; DoUpdateButton looks for this pointer to decide which button
    // depends on the list.
    button->m_pControl = m_pList.get();
}

void COVThreadBar::DeletingButton(COVToolBarBtn* button) {
    // Forgotten before the base handles the deletion, so PlaceList and the repaints are not left
    // with a stale pointer.
    if (button && button == m_pHistoryListBtn) m_pHistoryListBtn = nullptr;
    COVToolBar::DeletingButton(button);
}

// This only ever disables: a button with a control goes grey while the list is missing or empty.
void COVThreadBar::DoUpdateButton(COVToolBarBtn* button) {
    if (button && button->m_pControl && (!m_pList->id() || m_pList->getCount() == 0)) button->m_bEnabled = 0;
}

void COVThreadBar::ResetHistoryList() {
    if (m_pList->id()) m_pList->resetContent();
}

void COVThreadBar::AddHistoryEntry(const char* text) {
    if (m_pList->id()) m_pList->addString(text ? text : "");
}

int COVThreadBar::GetComboWidth() const {
    int widest = 100;
    const int count = m_pList->id() ? m_pList->getCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::string entry = m_pList->getLBText(i);
        // The list draws an entry's leading tab as an indent.
        if (!entry.empty() && entry.front() == '\t') entry.erase(0, 1);
        // A widest entry of 180 gives 212, and with a scroll bar of 17 the result is 212 + 17 + 6
        // = 235.
        widest = std::max(widest, BarFont().textExtent(entry).cx + 32);
    }
    return widest + VScrollWidth() + 6;
}

int COVThreadBar::OpenHistory() {
    if (!m_pList->id() || m_pList->getCount() == 0) {
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        return 0;
    }
    // Shown before it takes the focus, because a hidden window cannot receive keyboard input.
    m_pList->show(ovui::SW_SHOW);
    m_pList->setFocus();
    const int width = GetComboWidth();
    m_pList->setDroppedWidth(width);
    m_pList->showDropDown(true);
    m_pList->setDroppedWidth(width);
    RepaintButton(m_pHistoryListBtn);
    return 1;
}

void COVThreadBar::OnCloseHistory() {
    RepaintButton(m_pHistoryListBtn);
    m_pList->show(ovui::SW_HIDE);
}

void COVThreadBar::OnSelectHistory() {
    ovui::WaitCursor wait;
    m_pList->invalidate();
    const int selected = m_pList->getCurSel();
    COVThreadArray* history = m_pFrameMgr ? m_pFrameMgr->m_pThreadArray.get() : nullptr;
    // The row number is handed over as the history's index, so entries must be added in the
    // history's order. A selection of -1, meaning no row, is ignored.
    if (selected >= 0 && history) history->SelectThread(selected);
}

// Every notification from the list or from a step ends here, including those that cause no action;
// the rest go to the base toolbar.
bool COVThreadBar::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (control && id == kListId) {
        if (code == ovui::CBN_SELENDOK) OnSelectHistory();
        else if (code == ovui::CBN_CLOSEUP) OnCloseHistory();
        return true;
    }
    const auto* step = dynamic_cast<const COVIndexButton*>(control);
    if (step && GetThreadBtnIndex(step) >= 0) {
        // Posted: the history rebuilds the step buttons, this one among them.
        if (code == ovui::BN_CLICKED)
            if (ovui::Window* main = OVFrameMainWindow())
                main->postMessage(ovui::WM_COMMAND, ovui::makeWParam(id, 0), 0);
        return true;
    }
    return COVToolBar::onCommand(id, code, control);
}
