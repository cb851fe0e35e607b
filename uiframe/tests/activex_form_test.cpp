// An embedded control on a form, on a copy of the sample: the calendar bound to a contact's birth
// date shows the date of the record, a clicked day is stored into the field and written to the
// database, and the next record's empty date empties it; the form's picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/colors.h"
#include "platform/ui/embedded_control.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/activex_container.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

class ActiveXForm : public UiSampleSession {
protected:
    ActiveXForm() : UiSampleSession("controls", "Orvane Controls Test") {}

    static std::string Value(COVActiveXContainer* host) {
        const std::string name = "Value";
        std::string value = "unset";
        host->GetProp(&name, &value);
        return value;
    }
    std::string Stored(COVFrame* frame) {
        std::string value;
        frame->GetBusComp()->FieldValue("Birth Date", value);
        return value;
    }
    // Where the calendar shows the day, in frame's client coordinates.
    static ovui::Point DayIn(COVActiveXContainer* host, ovui::Window* frame, int y, int m, int d, int dx = -1, int dy = -1) {
        const ovui::Rect day = ovui::CalendarDayRect(*host->GetControl(), y, m, d);
        EXPECT_FALSE(day.isEmpty());
        ovui::Point p{dx < 0 ? (day.left + day.right) / 2 : day.left + dx, dy < 0 ? (day.top + day.bottom) / 2 : day.top + dy};
        if (frame) ovui::Window::mapPoints(host->GetControl()->window(), frame, &p, 1);
        return p;
    }
};

TEST_F(ActiveXForm, TheCalendarShowsTheBirthDateAndStoresAClickedDay) {
    COVFrame* frame = Build("Contact Birthday View");
    ASSERT_NE(frame, nullptr);
    auto* host = dynamic_cast<COVActiveXContainer*>(frame->GetFieldItemWnd("Birthday"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetClassName(), "Calendar");
    // The first contact by last name.
    ASSERT_EQ(Editor(frame, "Last Name")->text(), "Ashworth");
    EXPECT_EQ(Stored(frame), "11/02/1979");
    EXPECT_EQ(Value(host), "11/02/1979");

    // The form's picture: the shown day is marked, another day is not.
    const ovui::test::Picture before = ovui::test::Env::render(*frame);
    SaveAndReadBack(before, "activex-calendar");
    const ovui::Point marked = DayIn(host, frame, 1979, 11, 2, 3, 3);
    const ovui::Point plain = DayIn(host, frame, 1979, 11, 14, 3, 3);
    EXPECT_FALSE(before.pixel(marked.x, marked.y) == before.pixel(plain.x, plain.y));

    // A clicked day goes into the field at once and into the database with the record.
    ovui::Window* calendar = host->GetControl()->window();
    const ovui::Point day = DayIn(host, nullptr, 1979, 11, 20);
    env.click(*calendar, day);
    EXPECT_EQ(Value(host), "11/20/1979");
    EXPECT_EQ(Stored(frame), "11/20/1979");
    EXPECT_EQ(Sql("SELECT BIRTH_DATE FROM OV_CONTACT WHERE ROW_ID = '0-CON3'"), std::vector<std::string>{"1979-11-02"});
    ASSERT_EQ(frame->GetBusComp()->WriteRecord(), 0);
    EXPECT_EQ(Sql("SELECT BIRTH_DATE FROM OV_CONTACT WHERE ROW_ID = '0-CON3'"), std::vector<std::string>{"1979-11-20"});
    EXPECT_TRUE(ShownNumbers().empty());

    // The next contact has no birth date: the control is emptied, and the field stays empty.
    ASSERT_EQ(frame->OnActionsNextrecord(), 0);
    ASSERT_EQ(Editor(frame, "Last Name")->text(), "de Vries");
    EXPECT_EQ(Value(host), "");
    EXPECT_EQ(Stored(frame), "");
    EXPECT_EQ(Sql("SELECT BIRTH_DATE IS NULL FROM OV_CONTACT WHERE ROW_ID = '0-CON4'"), std::vector<std::string>{"1"});
    EXPECT_TRUE(ShownNumbers().empty());
}

}  // namespace
}  // namespace uiframe::test
