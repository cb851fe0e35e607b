// The date, date-time and time pickers on the market stall form of a copy of the sample (a
// 12-hour clock): the keys, the month grid's layout, mouse and painting, the month and year
// menus, the time boxes and what each picker writes back.
#include <gtest/gtest.h>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/date_picker.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/month_wnd.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using ovui::Point;
using ovui::Rect;
using Ids = OVPickerIds;

// The grid's paper and ink.
const ovui::Color kGridPaper = ovui::Color::rgb(255, 255, 255), kGridInk = ovui::Color::rgb(0, 0, 0);

class Pickers : public UiSampleSession {
protected:
    // The control's editor showing text, focused, and its popup opened.
    template <class P>
    P* Open(COVFrame* frame, const char* control, const char* text = nullptr) {
        COVUIField* editor = Editor(frame, control);
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        env.click(*editor->GetSubEdit(), {4, 4});
        if (text) editor->setText(text);
        editor->Popup();
        auto* popup = dynamic_cast<P*>(editor->GetPopup());
        EXPECT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
        return popup;
    }
    ovui::ComboBox* Box(ovui::Dialog& picker, uint32_t id) { return dynamic_cast<ovui::ComboBox*>(picker.getDlgItem(id)); }
    // The box focused, emptied and typed into, as a user replaces its text.
    void TypeInto(ovui::ComboBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setText("");
        env.type(text);
    }
    Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Pixels of a colour inside a rectangle of a picture.
    static int Count(const ovui::Bitmap& picture, const Rect& r, ovui::Color color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += picture.pixel(x, y) == color;
        return n;
    }
};

TEST(MonthGrid, DayPositionsFromTheFirstWeekday) {
    struct Case {
        int firstWeekday, day, row, column;
    };
    const Case cases[] = {
        {0, 1, 0, 0},  {0, 7, 0, 6},   {0, 8, 1, 0},  {3, 1, 0, 3},  {3, 5, 1, 0},
        // A month starting on a Saturday: day 1 in the last column, its 31st in the sixth row.
        {6, 1, 0, 6},  {6, 2, 1, 0},   {6, 30, 5, 0}, {6, 31, 5, 1}, {5, 31, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstWeekday) + "/" + std::to_string(c.day));
        int row = -1, column = -1;
        COVMonthWnd::DayCell(c.firstWeekday, c.day, row, column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

TEST(TimeBoxes, TheMinuteStepRule) {
    const std::vector<int> entries{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
    struct Case {
        int minute;
        bool down;
        int entry;
    };
    const Case cases[] = {
        {7, true, 10},  {7, false, 5},    // between entries: the first above, the one before it
        {57, true, 0},  {57, false, 55},  // above every entry: the first, the last
        {30, true, 35}, {30, false, 25},  // on an entry: the next and the previous
        {55, true, 55}, {0, false, 0},    // the ends stay
        {0, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minute) + (c.down ? " down" : " up"));
        EXPECT_EQ(entries[COVTimeBoxes::StepMinute(entries, c.minute, c.down)], c.entry);
    }
}

TEST_F(Pickers, TheDatePickersKeys) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* from;
        uint32_t key;
        const char* to;  // month/day/year
    };
    const Case cases[] = {
        {"01/31/24", ovui::VK_NEXT, "2/29/2024"},  // the day cut to February's last
        {"01/31/24", ovui::VK_PRIOR, "12/31/2023"}, {"01/31/24", ovui::VK_HOME, "1/1/2024"},
        {"01/15/24", ovui::VK_END, "1/31/2024"},    {"01/31/24", ovui::VK_LEFT, "1/30/2024"},
        {"01/31/24", ovui::VK_RIGHT, "2/1/2024"},   {"01/31/24", ovui::VK_UP, "1/24/2024"},
        {"01/31/24", ovui::VK_DOWN, "2/7/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " key " + std::to_string(c.key));
        auto* popup = Open<COVPopupDate>(frame, "Opened", c.from);
        ASSERT_NE(popup, nullptr);
        env.key(c.key);
        const COVDateTime& value = popup->GetPicker()->GetValue();
        EXPECT_EQ(std::to_string(value.GetMonth()) + "/" + std::to_string(value.GetDay()) + "/" + std::to_string(value.GetYear()), c.to);
        // The grid and the buttons follow.
        COVMonthWnd* grid = popup->GetPicker()->GetMonthWnd();
        EXPECT_EQ(grid->GetSelectedDay(), value.GetDay());
        EXPECT_EQ(popup->GetPicker()->getDlgItem(Ids::kYearButton)->text(), std::to_string(value.GetYear()));
        // Escape puts the start value back: the field keeps its text.
        env.key(ovui::VK_ESCAPE);
        env.pump();
        EXPECT_EQ(frame->GetPopup(), nullptr);
        EXPECT_EQ(Editor(frame, "Opened")->text(), c.from);
    }
    // An unknown key beeps; F1 asks for the date picker's help.
    auto* popup = Open<COVPopupDate>(frame, "Opened");
    ASSERT_NE(popup, nullptr);
    const size_t beeps = env.prompt.beeps.size();
    env.key('Q');
    EXPECT_EQ(env.prompt.beeps.size(), beeps + 1);
    EXPECT_EQ(ovui::Window::focus(), static_cast<ovui::Window*>(popup));
    env.key(ovui::VK_F1);
    EXPECT_EQ(env.help.contexts, std::vector<uint32_t>{0x20000 + 11447});
    frame->DeletePopup();
}

TEST_F(Pickers, AMonthStartingOnSaturdayAndTheDayUnderThePointer) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    auto* popup = Open<COVPopupDate>(frame, "Opened", "06/15/24");
    ASSERT_NE(popup, nullptr);
    COVMonthWnd* grid = popup->GetPicker()->GetMonthWnd();
    EXPECT_EQ(grid->GetFirstWeekday(), 6);
    const ovui::Size cell = grid->GetCellSize();
    const int heading = grid->GetHeadingHeight();
    ASSERT_GT(cell.cx, 0);
    ASSERT_GT(cell.cy, 0);
    struct Case {
        int day, row, column;
    };
    const Case cases[] = {{1, 0, 6}, {2, 1, 0}, {15, 2, 6}, {29, 4, 6}, {30, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        Rect r;
        ASSERT_EQ(grid->DayRectInMonth(c.day, &r), 1);
        EXPECT_EQ(r, (Rect{1 + c.column * cell.cx, heading + c.row * cell.cy, 1 + (c.column + 1) * cell.cx,
                           heading + (c.row + 1) * cell.cy}));
        EXPECT_EQ(grid->DayFromPoint(Middle(r)), c.day);
    }
    // No day: the heading band, the cells before the first and after the last.
    EXPECT_EQ(grid->DayFromPoint({2 + 6 * cell.cx, heading - 3}), 0);
    EXPECT_EQ(grid->DayFromPoint({2, heading + 2}), 0);
    EXPECT_EQ(grid->DayFromPoint({2 + cell.cx, heading + 5 * cell.cy + 2}), 0);
    EXPECT_EQ(grid->DayRectInMonth(31, nullptr), 0);
    frame->DeletePopup();
}

TEST_F(Pickers, TheMonthAndYearMenus) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> shown;
    uint32_t answer = 0;
    auto track = [&](ovui::ModalRequest&) -> intptr_t {
        shown.clear();
        for (const auto& item : ovui::MenuService::trackedMenu()->items()) shown.push_back(std::to_string(item.id) + " " + item.text);
        return answer;
    };
    env.modal.answer(ovui::ModalKind::PopupMenu, "PickerMonthMenu", track);
    env.modal.answer(ovui::ModalKind::PopupMenu, "PickerYearMenu", track);
    auto* popup = Open<COVPopupDate>(frame, "Opened", "01/31/24");
    ASSERT_NE(popup, nullptr);
    COVDatePickerDlg* picker = popup->GetPicker();
    struct Case {
        uint32_t button, answer;
        const char* first;  // the first item of the menu shown
        const char* last;
        const char* to;
    };
    const Case cases[] = {
        {Ids::kMonthButton, 1027, "1026 Jan", "1037 Dec", "2/29/2024"},  // February: its last day
        {Ids::kMonthButton, 1027, "1026 Jan", "1037 Dec", "2/29/2024"},  // the month shown: no change
        {Ids::kYearButton, 1041, "1038 2023", "1042 2027", "2/28/2026"},
        {Ids::kYearButton, 1039, "1038 2025", "1042 2029", "2/28/2026"},  // the year shown: no change
        {Ids::kYearButton, 0, "1038 2025", "1042 2029", "2/28/2026"},     // nothing chosen
        {Ids::kPreviousYear, 0, "", "", "2/28/2025"},
        {Ids::kNextMonth, 0, "", "", "3/28/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.answer));
        shown.clear();
        answer = c.answer;
        env.click(*picker->getDlgItem(c.button), {4, 4});
        if (*c.first) {
            ASSERT_EQ(shown.size(), c.button == Ids::kMonthButton ? 12u : 5u);
            EXPECT_EQ(shown.front(), c.first);
            EXPECT_EQ(shown.back(), c.last);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        const COVDateTime& value = picker->GetValue();
        EXPECT_EQ(std::to_string(value.GetMonth()) + "/" + std::to_string(value.GetDay()) + "/" + std::to_string(value.GetYear()), c.to);
        EXPECT_EQ(picker->getDlgItem(Ids::kMonthButton)->text(), COVDatePickerDlg::MonthNames()[static_cast<size_t>(value.GetMonth() - 1)]);
        EXPECT_EQ(picker->getDlgItem(Ids::kYearButton)->text(), std::to_string(value.GetYear()));
    }
    frame->DeletePopup();
}

TEST_F(Pickers, ADayClickedOrDoubleClickedIsWrittenBack) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "click");
        auto* popup = Open<COVPopupDate>(frame, "Opened", "03/01/24");
        ASSERT_NE(popup, nullptr);
        COVMonthWnd* grid = popup->GetPicker()->GetMonthWnd();
        const int day = twice ? 20 : 12;
        Rect cell;
        ASSERT_EQ(grid->DayRectInMonth(day, &cell), 1);
        if (twice)
            env.dblClick(*grid, Middle(cell));
        else
            env.click(*grid, Middle(cell));
        EXPECT_EQ(popup->GetPicker()->GetValue().GetDay(), day);
        env.pump();
        EXPECT_EQ(frame->GetPopup(), nullptr);
        EXPECT_EQ(Editor(frame, "Opened")->text(), twice ? "03/20/24" : "03/12/24");
        std::string stored;
        frame->GetBusComp()->FieldValue("Opened", stored);
        EXPECT_EQ(stored, twice ? "03/20/2024" : "03/12/2024");
    }
}

TEST_F(Pickers, TheGridsPixelsAndThePicture) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // March 2024: Friday the 1st (selected), Saturday the 2nd, Monday the 4th.
    auto* popup = Open<COVPopupDate>(frame, "Opened", "03/01/24");
    ASSERT_NE(popup, nullptr);
    COVMonthWnd* grid = popup->GetPicker()->GetMonthWnd();
    Rect friday, saturday, monday, pressed;
    ASSERT_TRUE(grid->DayRectInMonth(1, &friday) && grid->DayRectInMonth(2, &saturday) && grid->DayRectInMonth(4, &monday) &&
                grid->DayRectInMonth(13, &pressed));
    // A press shows its cell inverted until the release.
    env.press(*grid, Middle(pressed));
    EXPECT_EQ(grid->IsPressed(), 1);
    env.pump();
    SavePicture(ovui::test::Env::render(*popup), "date-picker");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/date-picker.png");
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), popup->windowRect().size());
    // The grid's client points in the picture of the popup's window.
    const Point origin = grid->clientToScreen(Point{0, 0});
    const Rect outer = popup->windowRect();
    auto in = [&](Rect r) { return r.offset(origin.x - outer.left, origin.y - outer.top); };
    auto at = [&](Point p) { return picture.pixel(p.x + origin.x - outer.left, p.y + origin.y - outer.top); };
    // Weekend numbers red, weekday numbers in the window text colour.
    EXPECT_GT(Count(picture, in(saturday), COVMonthWnd::kWeekendColor), 0);
    EXPECT_EQ(Count(picture, in(monday), COVMonthWnd::kWeekendColor), 0);
    EXPECT_GT(Count(picture, in(monday), kGridInk), 0);
    // The selected cell yellow (its focus frame on its edge), the others white.
    EXPECT_EQ(at({friday.left + 3, friday.top + 3}), COVMonthWnd::kSelectedColor);
    EXPECT_EQ(at({monday.left + 3, monday.top + 3}), kGridPaper);
    // The line under the headings, two pixels above the first row.
    const int heading = grid->GetHeadingHeight();
    EXPECT_EQ(at({5, heading - 2}), COVMonthWnd::kLineColor);
    EXPECT_EQ(at({grid->clientRect().right - 3, heading - 2}), COVMonthWnd::kLineColor);
    EXPECT_EQ(at({5, heading - 1}), kGridPaper);
    // The pressed cell inverted: white turned black.
    EXPECT_EQ(at({pressed.left + 3, pressed.top + 3}), kGridInk);
    // Released away from it: nothing picked, the cell white again.
    env.release(*grid, Middle(monday));
    EXPECT_EQ(grid->IsPressed(), 0);
    EXPECT_EQ(frame->GetPopup(), popup);
    const ovui::test::Picture after = ovui::test::Env::render(*grid);
    EXPECT_EQ(after.pixel(pressed.left + 3, pressed.top + 3), kGridPaper);
    EXPECT_EQ(after.pixel(friday.left + 3, friday.top + 3), COVMonthWnd::kSelectedColor);
    frame->DeletePopup();
}

TEST_F(Pickers, TwelveHourTimes) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* hour;
        bool pm;
        int hour24;
    };
    const Case cases[] = {{"12", false, 0}, {"12", true, 12}, {"1", true, 13}, {"9", false, 9}, {"11", true, 23}};
    // The closing time may not be changed: the picker opens, and writes nothing back.
    auto* popup = Open<COVPopupTime>(frame, "Closes At");
    ASSERT_NE(popup, nullptr);
    COVTimePickerDlg* picker = popup->GetPicker();
    COVTimeBoxes& boxes = picker->GetTimeBoxes();
    ASSERT_EQ(boxes.Is24Hour(), 0);
    // 5:30:45 PM: a 12-hour list from 1 to 12, the hour written "%2d".
    EXPECT_EQ(boxes.GetHourLabels().front(), "1");
    EXPECT_EQ(boxes.GetHourLabels().back(), "12");
    EXPECT_EQ(Box(*picker, Ids::kHourBox)->text(), " 5");
    EXPECT_EQ(Box(*picker, Ids::kMinuteBox)->text(), "30");
    EXPECT_EQ(Box(*picker, Ids::kAmPmBox)->text(), "PM");
    EXPECT_EQ(picker->getDlgItem(Ids::kSeparator)->text(), ":");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + (c.pm ? " PM" : " AM"));
        ovui::ComboBox* half = Box(*picker, Ids::kAmPmBox);
        half->setFocus();
        env.key(c.pm ? ovui::VK_DOWN : ovui::VK_UP);
        EXPECT_EQ(half->text(), c.pm ? "PM" : "AM");
        TypeInto(Box(*picker, Ids::kHourBox), c.hour);
        EXPECT_EQ(picker->GetValue().GetHour(), c.hour24);
        EXPECT_EQ(picker->GetValue().GetMinute(), 30);
        EXPECT_EQ(picker->GetValue().GetSecond(), 45);
    }
    // The keys typed on the popup frame reach the picker.
    popup->setFocus();
    env.key(ovui::VK_F1);
    EXPECT_EQ(env.help.contexts, std::vector<uint32_t>{0x20000 + 11470});
    env.key(ovui::VK_RETURN);
    env.pump();
    EXPECT_EQ(frame->GetPopup(), nullptr);
    EXPECT_EQ(Editor(frame, "Closes At")->text(), "5:30:45 PM");
}

TEST_F(Pickers, TheMinuteBoxStepsAndRefusesWhatIsOutOfRange) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    auto* popup = Open<COVPopupTime>(frame, "Closes At");
    ASSERT_NE(popup, nullptr);
    COVTimePickerDlg* picker = popup->GetPicker();
    ovui::ComboBox* minutes = Box(*picker, Ids::kMinuteBox);
    // The first arrow steps by the rule from the typed minute; the next is the list's own.
    TypeInto(minutes, "07");
    EXPECT_EQ(picker->GetValue().GetMinute(), 7);
    env.key(ovui::VK_DOWN);
    EXPECT_EQ(minutes->text(), "10");
    EXPECT_EQ(picker->GetValue().GetMinute(), 10);
    env.key(ovui::VK_DOWN);
    EXPECT_EQ(minutes->text(), "15");
    EXPECT_EQ(picker->GetValue().GetMinute(), 15);
    // What the range check refuses puts back the minute the box had when it got the focus.
    struct Case {
        const char* typed;  // typed, or set and announced as typed
        bool set;
        const char* message;
    };
    const Case cases[] = {{"75", false, "Please enter an integer between 0 and 59."},
                          // The box keeps two characters: never a number that does not fit.
                          {"99999999999", true, "Please enter an integer between 0 and 59."},
                          {"x", false, "Please enter an integer."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picker->getDlgItem(Ids::kHourBox)->setFocus();
        minutes->setFocus();  // remembers 5:15 PM
        const size_t boxes = env.prompt.boxes.size();
        env.prompt.script(ovui::IDOK);
        if (c.set) {
            minutes->setText(c.typed);
            picker->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(Ids::kMinuteBox, ovui::CBN_EDITCHANGE),
                                static_cast<intptr_t>(minutes->id()));
        } else {
            TypeInto(minutes, c.typed);
        }
        ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
        EXPECT_EQ(env.prompt.boxes.back().text, c.message);
        EXPECT_EQ(minutes->text(), "15");
        EXPECT_EQ(picker->GetValue().GetHour(), 17);
        EXPECT_EQ(picker->GetValue().GetMinute(), 15);
    }
    frame->DeletePopup();
}

TEST_F(Pickers, ADayClickInTheDateTimePickerKeepsTheNewTime) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // 03/01/2024 6:45:10 AM.
    auto* popup = Open<COVPopupDateTime>(frame, "Checked");
    ASSERT_NE(popup, nullptr);
    COVDateTimePickerDlg* picker = popup->GetPicker();
    EXPECT_EQ(Box(*picker, Ids::kHourBox)->text(), "6");  // "%d" here
    TypeInto(Box(*picker, Ids::kMinuteBox), "50");
    COVMonthWnd* grid = picker->GetMonthWnd();
    Rect cell;
    ASSERT_EQ(grid->DayRectInMonth(15, &cell), 1);
    env.click(*grid, Middle(cell));
    env.pump();
    EXPECT_EQ(frame->GetPopup(), nullptr);
    std::string stored;
    frame->GetBusComp()->FieldValue("Checked", stored);
    EXPECT_EQ(stored, "03/15/2024 06:50:10");
}

}  // namespace
}  // namespace uiframe::test
