/*
 * Puts a label and the query list into the base toolbar's layout, painting and input. The
 * overrides, onCommand apart, let COVToolBar do its share first and then add the list's. The list
 * object exists from construction but its window only from OnCreate, so m_pList->id() is tested
 * before the window is used. LayoutBar measures the label and sets m_rectQuery, which AdjustGripX
 * and DoPaint read later. A choice returns through onCommand and runs by way of the frame manager.
 */
#include "uiframe/shell/toolbar_combo.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/frame_mgr.h"

using ovui::Rect;

namespace {
constexpr const char* kComboBarText = "(toolbar combo)";
constexpr uint32_t kListStyle = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_VSCROLL | ovui::CBS_DROPDOWNLIST |
                                ovui::CBS_OWNERDRAWFIXED | ovui::CBS_HASSTRINGS | ovui::CBS_AUTOHSCROLL;
}  // namespace

COVToolBarCombo::COVToolBarCombo(COVFrameMgr* frameMgr)
    : COVToolBar("Main", frameMgr), m_pList(std::make_unique<COVBitmapCombo>(frameMgr)), m_strLabel(LocalText(kLabelText)) {
    SetGripPercent(RightToLeft() ? kGripPercentRightToLeft : kGripPercent);
}

COVToolBarCombo::~COVToolBarCombo() {
    // Cleared only while it still points at this list, so a list registered by another bar stays.
    if (m_pFrameMgr && m_pFrameMgr->m_pQueryCombo == m_pList.get()) m_pFrameMgr->m_pQueryCombo = nullptr;
    if (m_pList->id()) m_pList->destroy();
}

void COVToolBarCombo::SetQueryLabel(const char* label) {
    m_strLabel = label ? label : "";
    LayoutAll(0);
}

int COVToolBarCombo::OpenQueries() {
    if (m_pList->id()) m_pList->showDropDown(true);
    return 1;
}

void COVToolBarCombo::SetFont(const ovui::Font* font) {
    COVToolBar::SetFont(font);
    if (m_pList->id()) m_pList->setFont(m_pFont, true);
}

void COVToolBarCombo::SetCustomizing(ovui::Window* customizeWnd) {
    COVToolBar::SetCustomizing(customizeWnd);
    if (m_pList->id()) m_pList->enable(customizeWnd == nullptr);
}

int COVToolBarCombo::OnCreate() {
    if (COVToolBar::OnCreate() == -1) return -1;
    setText(kComboBarText);
    const Rect client = clientRect();
    if (!m_pList->create(kListStyle, {1, 1, client.width() / 2, client.height() - 2}, this, kListId)) return -1;
    m_pList->LoadBitmap(kListBitmap, kPictureTransparent);
    if (m_pFrameMgr) m_pFrameMgr->RegisterForIdle(m_pList.get());
    m_pList->setFont(m_pFont, false);
    LayoutAll(0);
    return 0;
}

void COVToolBarCombo::LayoutBar() {
    COVToolBar::LayoutBar();
    const ovui::Size label = m_strLabel.empty() ? ovui::Size{} : BarFont().textExtent(m_strLabel);
    m_nLabelWidth = label.cx;
    m_nLabelHeight = label.cy;
    const Rect bar = Mirrored(m_rectBar);
    // The sums are done in left-to-right terms; Mirrored turns the rectangles over for
    // right-to-left layout, and again when they are stored or placed.
    const Rect area{Mirrored(m_rectGrip).right + 6, bar.top, bar.right, bar.bottom};
    m_rectQuery = Mirrored(area);
    if (!m_pList->id() || !isVisible()) return;
    const int rowHeight = m_pList->GetRowHeight();
    Rect list{area.left + (m_strLabel.empty() ? 0 : m_nLabelWidth + 6), 0, area.right, 0};
    list.right = std::max(list.right, list.left + 1);
    list.top = std::max(bar.top, bar.top + (bar.height() - rowHeight) / 2);
    // A drop-down's window height includes its dropped part: a row of 20 and items of 16 give 20 +
    // 10 * 16 = 180 pixels.
    list.bottom = list.top + rowHeight + kDroppedRows * m_pList->getItemHeight(0);
    const Rect placed = Mirrored(list);
    m_pList->setWindowPos(ovui::InsertAfter::Top, placed, ovui::SWP_NOZORDER | ovui::SWP_NOACTIVATE);
    m_pList->show(placed.width() > kHideWidth ? ovui::SW_SHOWNA : ovui::SW_HIDE);
}

void COVToolBarCombo::AdjustGripX(int& x) {
    COVToolBar::AdjustGripX(x);
    const bool rtl = RightToLeft() != 0;
    // Not before the command buttons' start; then room for the label and a little of the list.
    x = rtl ? std::min(x, m_rectButtons.right) : std::max(x, m_rectButtons.left);
    if (m_rectQuery.isEmpty()) return;
    // The query area ends with the bar.
    const int room = m_nLabelWidth + 12;
    // Applied last, so it wins over the buttons' limit: with a label of 60 and the bar ending at
    // 800, the grip stops at 800 - 72 = 728.
    x = rtl ? std::max(x, m_rectBar.left + room) : std::min(x, m_rectBar.right - room);
}

int COVToolBarCombo::GetMinHeight() {
    const int height = COVToolBar::GetMinHeight();
    return m_pList->id() ? std::max(height, m_pList->GetRowHeight() + 2) : height;
}

void COVToolBarCombo::DoPaint(ovui::Painter& painter) {
    COVToolBar::DoPaint(painter);
    // The label names the list: none while the view has no list to show.
    if (m_pList->id() && (m_pList->style() & ovui::WS_VISIBLE)) DrawLabel(painter, m_strLabel, m_rectQuery);
}

bool COVToolBarCombo::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id != kListId || !control) return COVToolBar::onCommand(id, code, control);
    // Only a confirmed choice runs the query; the list's other notifications count as handled and
    // do nothing.
    if (code == ovui::CBN_SELENDOK) OnSelectQuery();
    return true;
}

void COVToolBarCombo::OnSelectQuery() {
    const int selected = m_pList->getCurSel();
    if (selected < 0 || !m_pFrameMgr) return;
    const std::string query = m_pList->getLBText(selected);
    m_pFrameMgr->ExecNamedQuery(query.c_str());
}
