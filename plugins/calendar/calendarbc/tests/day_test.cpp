// "Day Activity" (COVBCCalAct): "InitCalAct" with a date narrows the component, from its next
// query on, to that day's activities that neither repeat nor have a start time; without a date it
// is refused and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "plugins/calendar/calendarbc/bc_cal_act.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace {

using caltest::CalendarTest;
using Lines = std::vector<std::string>;

class DayActivityTest : public CalendarTest {
protected:
    COVBCCalAct* DayList() {
        auto* list = dynamic_cast<COVBCCalAct*>(Open("Day Activity", "Day Activity"));
        EXPECT_TRUE(list) << "Day Activity is not made as COVBCCalAct";
        return list;
    }
    static Lines Ids(COVBusComp* bc) {
        Lines ids = omtest::Rows(bc, "Id");
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::string Invoke(COVBusComp* bc, CStringArray args) {
        std::string result = "untouched";
        if (uint16_t status = bc->InvokeMethod("initcalact", args, result)) return "status " + std::to_string(status);
        return result;
    }
};

TEST_F(DayActivityTest, InitCalActNarrowsTheNextQueryToTheDaysActivitiesWithoutTime) {
    struct Case {
        const char* date;
        Lines ids;
    };
    const Case cases[] = {
        // Not the timed ones, not the repeating 1-CS06 and 1-CS07; the excluded one is listed.
        {"05/04/1999", {"1-CA06", "1-CA08"}},
        {"05/05/1999", {"1-CA09"}},
        {"05/06/1999", {}},
    };
    COVBCCalAct* list = DayList();
    ASSERT_TRUE(list);
    const size_t all = omtest::Rows(list, "Id").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ASSERT_EQ(list->Home(), 0);
        std::string before;
        ASSERT_EQ(list->GetIdValue(before), 0);
        EXPECT_EQ(Invoke(list, {c.date}), "");
        EXPECT_EQ(list->GetListDate().GetDayNumber(), COVDate(c.date).GetDayNumber());
        // The records stay those of the last query until the next one.
        EXPECT_FALSE(list->IsExecuted());
        std::string current;
        EXPECT_EQ(list->GetIdValue(current), 0);
        EXPECT_EQ(current, before);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        EXPECT_EQ(Ids(list), c.ids);
        EXPECT_LT(c.ids.size(), all);
    }
}

// The date enters the search as the stored text of the date read, never as the caller's text: a
// text that reads as no date searches for activities without a date.
TEST_F(DayActivityTest, OnlyTheDateReadEntersTheSearch) {
    COVBCCalAct* list = DayList();
    ASSERT_TRUE(list);
    for (const char* text : {"05/04/1999' OR 'x' = 'x", "13/45/1999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Invoke(list, {text}), "");
        EXPECT_TRUE(list->GetListDate().IsNull());
        std::string search;
        list->GetNamedSearch(kCalDayFilter, search);
        EXPECT_EQ(search, "[Start Date] IS NULL AND ([Repeating] <> \"Y\" OR [Repeating] IS NULL) AND [Start Time] IS NULL");
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        EXPECT_EQ(Ids(list), Lines{});
    }
}

TEST_F(DayActivityTest, InitCalActWithoutADateIsRefusedAndChangesNothing) {
    COVBCCalAct* list = DayList();
    ASSERT_TRUE(list);
    ASSERT_EQ(Invoke(list, {"05/04/1999"}), "");
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    std::string search;
    list->GetNamedSearch(kCalDayFilter, search);
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(Invoke(list, {}), "status 27168");
    EXPECT_EQ(storetest::FirstMessage(*list), "The method initcalact was given 0 arguments; it takes 1.");
    EXPECT_EQ(list->GetListDate().GetDayNumber(), COVDate("05/04/1999").GetDayNumber());
    std::string after;
    list->GetNamedSearch(kCalDayFilter, after);
    EXPECT_EQ(after, search);
    EXPECT_TRUE(list->IsExecuted());
    EXPECT_EQ(Ids(list), (Lines{"1-CA06", "1-CA08"}));
}

}  // namespace
