/*
 * Draws one month as a grid of day cells and turns mouse clicks into picked dates. Create makes
 * the window and runs Setup, which fixes the fonts and cell sizes that painting and hit testing
 * both use. DayCell and m_nFirstWeekday place every day, so FirstWeekday must run again whenever
 * m_date moves to another month. A press marks a day, and Release sends it to the parent if the
 * button comes up on the same day. The parent may destroy the window during that message, so the
 * handlers check the window id before touching members again.
 */
#include "uiframe/applets/month_wnd.h"

#include <array>

#include "platform/core/resource.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "uiframe/shell/frame_mgr.h"

const ovui::Color COVMonthWnd::kWeekendColor = ovui::Color::rgb(255, 0, 0);
const ovui::Color COVMonthWnd::kSelectedColor = ovui::Color::rgb(255, 255, 0);
const ovui::Color COVMonthWnd::kLineColor = ovui::Color::rgb(64, 64, 64);

namespace {

constexpr int kTextPad = 3;  // between a right-aligned number and its cell's right edge

// The weekday headings, loaded once.
const std::array<std::string, 7>& Headings() {
    static const std::array<std::string, 7> headings = [] {
        std::array<std::string, 7> texts;
        for (size_t i = 0; i < texts.size(); ++i) ov::LoadString(COVMonthWnd::kHeadingIds[i], texts[i]);
        return texts;
    }();
    // Setup calls this too, so the texts are already loaded when the first paint needs them.
    return headings;
}

bool IsWeekendColumn(int column) { return column == 0 || column == 6; }

// Fonts for a grid whose frame manager has none.
const ovui::Font& FallbackFont(int bold) {
    // Both fonts are static because Setup keeps pointers to them in m_pFont and m_pBoldFont.
    static const ovui::Font normal = ovui::System::defaultFont();
    static const ovui::Font heavy = [] {
        ovui::FontSpec spec = ovui::System::defaultFont().spec();
        spec.weight = ovui::FW_BOLD;
        return ovui::Font(spec);
    }();
    return bold ? heavy : normal;
}

}  // namespace

// Only records the arguments and the date; Create makes the window. A null pointer or a null date
// shows today, so FirstWeekday has a real month to work on.
COVMonthWnd::COVMonthWnd(COVFrameMgr* frameMgr, ovui::Point topLeft, ovui::Window* parent, const COVDate* shown,
                         int embedded)
    : m_pFrameMgr(frameMgr), m_topLeft(topLeft), m_pParent(parent), m_bEmbedded(embedded) {
    if (shown) m_date = *shown;
    if (m_date.IsNull()) m_date.SetToToday();
    FirstWeekday();
}

int COVMonthWnd::Create(uint32_t style, ovui::Size size, uint32_t id) {
    ovui::CreateParams p;
    p.style = style | ovui::WS_CHILD;
    p.rect = {m_topLeft.x, m_topLeft.y, m_topLeft.x + size.cx, m_topLeft.y + size.cy};
    p.parent = m_pParent;
    p.controlId = id;
    p.background = ovui::Color::rgb(255, 255, 255);
    // Auto-delete is off while the window is made, so after a failure the object still exists and
    // belongs to the caller. Once creation succeeds, the window owns it.
    setAutoDelete(false);
    if (!m_pParent || !ovui::Window::create(p)) return 0;
    setAutoDelete(true);
    Setup();
    return 1;
}

// The weekday of the month's first day, 0 for Sunday, which is also the number of empty cells
// before day 1.
void COVMonthWnd::FirstWeekday() {
    COVDate first(m_date.GetYear(), m_date.GetMonth(), 1);
    m_nFirstWeekday = first.GetDayOfWeek();
}

void COVMonthWnd::Setup() {
    const ovui::Rect client = clientRect();
    // The frame manager's main family in the middle size; the smallest size when that does not
    // fit, decided once.
    for (int sizeIndex : {1, 0}) {
        // Size 1 is tried first, then size 0, whose values stay even if they do not fit either. A
        // font the manager lacks is replaced, so both pointers are set from here on.
        m_pFont = m_pFrameMgr ? m_pFrameMgr->GetFont(sizeIndex, 0) : nullptr;
        m_pBoldFont = m_pFrameMgr ? m_pFrameMgr->GetFont(sizeIndex, 1) : nullptr;
        if (!m_pFont) m_pFont = &FallbackFont(0);
        if (!m_pBoldFont) m_pBoldFont = &FallbackFont(1);
        const ovui::FontMetrics metrics = m_pFont->metrics();
        m_nTextHeight = metrics.height;
        m_nAverageCharWidth = metrics.avgCharWidth;
        m_nCellWidth = (client.width() - 2) / 7;
        // Six rows are always reserved, whatever the month needs. With a text height of 13 and a
        // client height of 138, a cell is (138 - 13 - 5) / 6 = 20 high, and the rows end at 17 +
        // 120 = 137.
        m_nCellHeight = (client.height() - m_nTextHeight - 5) / 6;
        m_nHeadingHeight = m_nTextHeight + 4;
        // A cell must hold two average characters, for a two-digit day, and one line of text.
        if (m_nCellWidth >= 2 * m_nAverageCharWidth && m_nCellHeight >= m_nTextHeight) break;
    }
    Headings();
    SelectDay(m_date.GetDay());
}

// For a month that starts on Wednesday, 3, day 4 gives row 6 / 7 = 0 and remainder 0, so column 6.
// Day 5 gives row 7 / 7 = 1 and remainder 1, so column 0. Day 31 of a month that starts on
// Saturday falls in row 5, the sixth and last.
void COVMonthWnd::DayCell(int firstWeekday, int day, int& row, int& column) {
    row = (firstWeekday + day - 1) / 7;
    const int remainder = (firstWeekday + day) % 7;
    column = remainder == 0 ? 6 : remainder - 1;
}

// A day outside the month leaves rect untouched. The pointer may be null when only the check is
// wanted.
int COVMonthWnd::DayRectInMonth(int day, ovui::Rect* rect) const {
    if (day < 1 || day > m_date.GetDaysInMonth()) return 0;
    int row = 0, column = 0;
    DayCell(m_nFirstWeekday, day, row, column);
    const int x = 1 + column * m_nCellWidth, y = m_nHeadingHeight + row * m_nCellHeight;
    if (rect) *rect = {x, y, x + m_nCellWidth, y + m_nCellHeight};
    return 1;
}

int COVMonthWnd::DayFromPoint(ovui::Point point) const {
    // The cell sizes are zero until Setup has run and would divide by zero. Points left of or
    // above the cells are refused here because integer division rounds toward zero and would put
    // them in the first column or row.
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0 || point.x < 1 || point.y < m_nHeadingHeight) return 0;
    const int column = (point.x - 1) / m_nCellWidth, row = (point.y - m_nHeadingHeight) / m_nCellHeight;
    if (column > 6) return 0;
    // Reverses DayCell: with the first weekday 3, column 0 of row 1 gives 0 + 7 - 3 + 1 = 5. Blank
    // cells before day 1 or after the last day fall out of range and give 0.
    const int day = column + 7 * row - m_nFirstWeekday + 1;
    return day >= 1 && day <= m_date.GetDaysInMonth() ? day : 0;
}

void COVMonthWnd::RepaintDay(int day) {
    ovui::Rect cell;
    // Day 0, meaning no day, has no cell, so callers can pass it without a check.
    if (id() && DayRectInMonth(day, &cell)) invalidate(&cell);
}

// A day the month does not have clears the selection. The old cell is repainted as well as the new
// one, to remove its highlight.
void COVMonthWnd::SelectDay(int day) {
    const int old = m_nSelectedDay;
    m_nSelectedDay = DayRectInMonth(day, &m_rectSelected) ? day : 0;
    if (!m_nSelectedDay) m_rectSelected = {};
    RepaintDay(old);
    RepaintDay(m_nSelectedDay);
}

// Clears the highlight only; m_date still holds its day.
void COVMonthWnd::DeselectDay() {
    const int old = m_nSelectedDay;
    m_nSelectedDay = 0;
    m_rectSelected = {};
    RepaintDay(old);
}

// A null pointer or null date keeps the current date and selects its day again. The first weekday
// must be found before SelectDay, which computes the cell from it.
void COVMonthWnd::Update(const COVDate* date) {
    if (date && !date->IsNull()) m_date = *date;
    FirstWeekday();
    // Drops a press begun in the old month, so that its release picks nothing in the new one.
    m_bPressed = 0;
    m_nSelectedDay = 0;
    SelectDay(m_date.GetDay());
    if (id()) invalidate();
}

bool COVMonthWnd::onEraseBkgnd(ovui::Painter& painter) {
    painter.fillRect(clientRect(), ovui::Color::rgb(255, 255, 255));
    return true;
}

void COVMonthWnd::onPaint(ovui::Painter& painter) {
    const ovui::Rect client = clientRect();
    painter.setBkMode(ovui::TRANSPARENT);
    painter.selectFont(*m_pFont);
    const std::array<std::string, 7>& headings = Headings();
    for (int column = 0; column < 7; ++column) {
        const int x = 1 + column * m_nCellWidth;
        // The right edge is pulled in by the same kTextPad as the day numbers, so headings and
        // numbers line up.
        const ovui::Rect band{x, 1, x + m_nCellWidth - kTextPad, m_nHeadingHeight};
        painter.setTextColor(IsWeekendColumn(column) ? kWeekendColor : ovui::System::sysColor(ovui::COLOR_WINDOWTEXT));
        painter.drawText(headings[static_cast<size_t>(column)], band, ovui::DT_RIGHT | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX);
    }
    painter.fillRect({client.left, m_nHeadingHeight - 2, client.right, m_nHeadingHeight - 1}, kLineColor);
    for (int day = 1; day <= m_date.GetDaysInMonth(); ++day) DrawADay(painter, day);
}

void COVMonthWnd::DrawADay(ovui::Painter& painter, int day) {
    ovui::Rect cell;
    if (!DayRectInMonth(day, &cell)) return;
    int row = 0, column = 0;
    DayCell(m_nFirstWeekday, day, row, column);
    if (day == m_nSelectedDay) painter.fillRect(cell, kSelectedColor);
    // Today is read at each draw, so the bold day follows a change of date at the next repaint.
    COVDate today;
    today.SetToToday();
    const bool isToday = today.GetYear() == m_date.GetYear() && today.GetMonth() == m_date.GetMonth() && today.GetDay() == day;
    painter.selectFont(isToday ? *m_pBoldFont : *m_pFont);
    painter.setBkMode(ovui::TRANSPARENT);
    painter.setTextColor(IsWeekendColumn(column) ? kWeekendColor : ovui::System::sysColor(ovui::COLOR_WINDOWTEXT));
    const ovui::Rect text{cell.left, cell.top, cell.right - kTextPad, cell.bottom};
    painter.drawText(std::to_string(day), text, ovui::DT_RIGHT | ovui::DT_VCENTER | ovui::DT_SINGLELINE);
    if (day == m_nSelectedDay && ovui::Window::focus() == this) painter.drawFocusRect(cell);
    // Comes last so that the inversion covers the fill, the number and the focus frame.
    if (m_bPressed && day == m_nPressedDay) painter.invertRect(cell);
}

void COVMonthWnd::onLButtonDown(uint32_t, ovui::Point point) {
    // With the capture, the release arrives here even if the mouse has left the window.
    setCapture();
    if (point.y < m_nHeadingHeight) return;
    const int day = DayFromPoint(point);
    if (!day) {
        // A popup grid hides on a press outside its client area; an embedded one stays.
        if (!m_bEmbedded && !clientRect().contains(point)) show(ovui::SW_HIDE);
        return;
    }
    m_nPressedDay = day;
    m_bPressed = 1;
    DayRectInMonth(day, &m_rectPressed);
    // The date moves at the press already, while the selection follows only in Release.
    m_date.SetDate(m_date.GetYear(), m_date.GetMonth(), day);
    RepaintDay(day);
}

void COVMonthWnd::Release(ovui::Point point) {
    if (!m_bPressed) return;
    // Cleared before the repaint, so the cell is drawn without inversion, and before the message,
    // so a nested release cannot pick again.
    m_bPressed = 0;
    const int day = m_nPressedDay;
    RepaintDay(day);
    if (DayFromPoint(point) != day) return;
    const ovui::WindowId me = id();
    // The parent gets a pointer to this local copy, which stays valid even if the handler destroys
    // the window and its object.
    COVDate picked = m_date;
    if (m_pParent) m_pParent->sendMessage(kMsgDayPicked, 0, reinterpret_cast<intptr_t>(&picked));
    if (!ovui::Window::isWindow(me)) return;
    SelectDay(day);
    if (!m_bEmbedded) show(ovui::SW_HIDE);
}

void COVMonthWnd::onLButtonUp(uint32_t, ovui::Point point) {
    // Saved first because Release clears the press and may lead to the object's deletion.
    const bool wasPressed = m_bPressed != 0;
    const int pressedDay = m_nPressedDay;
    const ovui::WindowId me = id();
    Release(point);
    if (!ovui::Window::isWindow(me)) return;
    // A grid of its own keeps the mouse while a press ends away from its day.
    const bool away = wasPressed && DayFromPoint(point) != pressedDay;
    if (m_bEmbedded || !away) ovui::Window::releaseCapture();
}

void COVMonthWnd::onLButtonDblClk(uint32_t flags, ovui::Point point) {
    // The second press of a double click: a pick, then the popup closes.
    const ovui::WindowId me = id();
    // The parent is the picker and its parent the popup. The popup's id is taken now, since the
    // pick below may destroy this window.
    ovui::Window* popup = m_pParent ? m_pParent->parent() : nullptr;
    const ovui::WindowId popupId = popup ? popup->id() : 0;
    onLButtonDown(flags, point);
    if (ovui::Window::isWindow(me)) Release(point);
    // Posted and not sent, so the popup closes after this handler has returned and not while it is
    // running.
    if (popupId) ovui::postMessage(popupId, ovui::WM_CLOSE, 0, 0);
}

// DrawADay frames the selected day only while the window has the focus, so gaining or losing it
// means redrawing that cell.
void COVMonthWnd::onSetFocus(ovui::Window*) { RepaintDay(m_nSelectedDay); }

void COVMonthWnd::onKillFocus(ovui::Window*) { RepaintDay(m_nSelectedDay); }
