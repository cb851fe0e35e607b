// COVMonthWnd, the month grid of the date pickers: seven columns from Sunday to Saturday under a
// band of weekday headings, up to six week rows, one cell per day. A click on a day tells the
// parent the picked date with the day-picked message (lParam a COVDate valid during the call);
// a double click also closes the popup that holds the picker. The window deletes its object when
// it is destroyed.
#pragma once
#include <cstdint>
#include <string>

#include "common/date_value.h"
#include "platform/ui/window.h"

class COVFrameMgr;

namespace ovui {
class Font;
}

class COVMonthWnd : public ovui::Window {
public:
    static constexpr uint32_t kControlId = 1079;
    static constexpr uint32_t kMsgDayPicked = ovui::WM_USER + 1;
    // The weekday headings, Sunday to Saturday.
    static constexpr uint16_t kHeadingIds[7] = {23298, 23295, 23300, 23301, 23299, 23294, 23297};
    static const ovui::Color kWeekendColor, kSelectedColor, kLineColor;

    COVMonthWnd(COVFrameMgr* frameMgr, ovui::Point topLeft, ovui::Window* parent, const COVDate* shown, int embedded);

    // The window at the top-left point with the given size; 0 when it cannot be made.
    int Create(uint32_t style, ovui::Size size, uint32_t id = kControlId);
    // The layout: fonts, cell and heading sizes, the selection.
    void Setup();
    // A day's cell in client coordinates; 0 for a day the month does not have.
    int DayRectInMonth(int day, ovui::Rect* rect) const;
    void SelectDay(int day);
    void DeselectDay();
    // Shows another date, its day selected.
    void Update(const COVDate* date);
    void GetCurrentDay(COVDate& date) const { date = m_date; }
    void DrawADay(ovui::Painter& painter, int day);

    // Day d's row and column in a month whose first day is the weekday f (0 Sunday).
    static void DayCell(int firstWeekday, int day, int& row, int& column);
    // The day under a client point, 0 for none.
    int DayFromPoint(ovui::Point point) const;
    int GetSelectedDay() const { return m_nSelectedDay; }
    int GetFirstWeekday() const { return m_nFirstWeekday; }
    int GetHeadingHeight() const { return m_nHeadingHeight; }
    ovui::Size GetCellSize() const { return {m_nCellWidth, m_nCellHeight}; }
    int IsPressed() const { return m_bPressed; }

protected:
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onSetFocus(ovui::Window* old) override;
    void onKillFocus(ovui::Window* next) override;
    intptr_t onGetDlgCode() override { return ovui::DLGC_WANTARROWS; }

private:
    void FirstWeekday();
    void RepaintDay(int day);
    // A release: the pressed day picked when the point is on it.
    void Release(ovui::Point point);

    COVDate m_date;
    COVFrameMgr* m_pFrameMgr;
    ovui::Point m_topLeft;
    ovui::Window* m_pParent;
    int m_bEmbedded;
    int m_nFirstWeekday = 0;
    int m_nSelectedDay = 0;
    ovui::Rect m_rectSelected;
    ovui::Rect m_rectPressed;
    int m_nPressedDay = 0;
    int m_bPressed = 0;
    const ovui::Font* m_pFont = nullptr;
    const ovui::Font* m_pBoldFont = nullptr;
    int m_nCellWidth = 0, m_nCellHeight = 0, m_nHeadingHeight = 0;
    int m_nTextHeight = 0, m_nAverageCharWidth = 0;
};
