// COVRepApptMgr on the rows of tests/acts/repeat.sql: series expanded into the occurrences of a
// range by their frequency, the override records applied, the occurrences ordered and named, and
// the alarm filter's query. The calendar (the sample's "Calendar") executes first, which gives
// the manager its owner and query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/calendar/calendarbc/tests/repeat_fixture.h"

namespace {

using caltest::CalendarRowsTest;
using caltest::Lines;

class RepeatTest : public CalendarRowsTest {
protected:
    std::string Fixture() const override { return "repeat"; }
};

TEST_F(RepeatTest, EachFrequencyGivesItsDatesInTheRange) {
    struct Case {
        const char* series;
        const char* begin;
        const char* end;
        Lines dates;
    };
    const Case cases[] = {
        // Daily from 1 to 10 May, and one to 6 May.
        {"1-RD1", "05/05/1999", "05/07/1999", {"05/05/1999", "05/06/1999", "05/07/1999"}},
        {"1-RD2", "05/05/1999", "05/07/1999", {"05/05/1999", "05/06/1999"}},
        // Weekly from Wednesday 5 May: Monday 10 to Sunday 16 May holds the 12th only.
        {"1-RW1", "05/10/1999", "05/16/1999", {"05/12/1999"}},
        {"1-RW1", "05/05/1999", "05/05/1999", {"05/05/1999"}},
        // The list of values' code found whatever the case of the value.
        {"1-RL1", "05/10/1999", "05/16/1999", {"05/10/1999"}},
        // Monthly from 31 January: every date from the start, cut to the month's length.
        {"1-RM1", "02/01/1999", "04/30/1999", {"02/28/1999", "03/31/1999", "04/30/1999"}},
        {"1-RM1", "01/01/1999", "01/31/1999", {"01/31/1999"}},
        {"1-RM2", "02/01/2000", "03/31/2000", {"02/29/2000", "03/31/2000"}},
        // Every three months, by the value shown.
        {"1-RQ1", "02/01/1999", "01/31/2000", {"04/30/1999", "07/31/1999", "10/31/1999", "01/31/2000"}},
        // The repeat end before the range, a start after it: nothing.
        {"1-RE1", "05/01/1999", "05/31/1999", {}},
        {"1-RS1", "05/01/1999", "05/31/1999", {}},
        // A frequency neither in the list nor a value shown.
        {"1-RF1", "05/01/1999", "05/31/1999", {}},
        // "Annually" is the yearly value of the fixture's list: its code is the yearly one.
        {"1-RA1", "05/01/1999", "05/31/1999", {"05/06/1999"}},
        // An excluded series and another owner's are not read.
        {"1-RX1", "05/01/1999", "05/31/1999", {}},
        {"1-RN1", "05/01/1999", "05/31/1999", {}},
        // A range whose end is before its begin.
        {"1-RD1", "05/07/1999", "05/05/1999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.series) + " " + c.begin + " - " + c.end);
        COVBCCalendar* calendar = Calendar();
        ASSERT_TRUE(calendar);
        ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        COVRepApptMgr* manager = calendar->GetRepApptMgr();
        ASSERT_EQ(manager->GenRepAppts(COVDate(c.begin), COVDate(c.end)), 0) << storetest::FirstMessage(*manager);
        EXPECT_EQ(DatesOf(Occurrences(*manager), c.series), c.dates);
    }
}

// Each yearly occurrence is the start's month and day in its year, 29 February cut to 28 in the
// years that have none, whatever year the range starts in.
TEST_F(RepeatTest, YearlyFromTheLeapDayKeepsItInLeapYears) {
    struct Case {
        const char* begin;
        const char* end;
        Lines dates;
    };
    const Case cases[] = {
        {"02/01/2001", "02/28/2001", {"02/28/2001"}},
        {"02/01/2004", "02/29/2004", {"02/29/2004"}},
        {"01/01/2000", "12/31/2004", {"02/29/2000", "02/28/2001", "02/28/2002", "02/28/2003", "02/29/2004"}},
        {"03/01/2001", "02/27/2002", {}},
        {"02/29/2000", "02/29/2000", {"02/29/2000"}},
        {"01/01/1999", "12/31/1999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.begin) + " - " + c.end);
        EXPECT_EQ(DatesOf(Expanded(c.begin, c.end), "1-RY1"), c.dates);
    }
}

TEST_F(RepeatTest, OverrideRecordsChangeOrRemoveTheirSeriesOccurrenceOfTheirDate) {
    const Lines lines = Expanded("05/05/1999", "06/02/1999");
    // "DELETE" of the 12th, and an override of Thursday the 13th, which has no occurrence.
    EXPECT_EQ(DatesOf(lines, "1-RO1"), (Lines{"05/05/1999", "05/19/1999", "05/26/1999", "06/02/1999"}));
    // "NDELETE" of the 19th.
    EXPECT_EQ(DatesOf(lines, "1-RO2"), (Lines{"05/05/1999", "05/12/1999", "05/26/1999", "06/02/1999"}));
    // An override of another type is a series of its own; one without a series changes nothing.
    EXPECT_EQ(DatesOf(lines, "1-RV7"), Lines{"06/02/1999"});
    for (const char* override : {"1-RV1", "1-RV2", "1-RV3", "1-RV4", "1-RV5", "1-RV6"})
        EXPECT_EQ(DatesOf(lines, override), Lines{}) << override;
    // "UPDATE" and "NUPDATE" of the 26th: the time, duration and description are the override's,
    // the occurrence id the series', and the day is ordered again.
    Lines day;
    for (const std::string& line : lines)
        if (line.find("|05/26/1999|") != std::string::npos) day.push_back(line);
    EXPECT_EQ(day, (Lines{"1-RO105/26/1999|05/26/1999|08:00:00|30|Weekly planning, early",
                          "1-RP105/26/1999|05/26/1999|08:30:00|30|Daily check",
                          "1-RW105/26/1999|05/26/1999|09:00:00|30|Weekly from a Wednesday",
                          "1-RO205/26/1999|05/26/1999|10:00:00|15|Weekly review, short"}));
}

TEST_F(RepeatTest, OccurrencesAreOrderedAndNamedByTheirSeriesAndDate) {
    COVBCCalendar* calendar = Shown("07/01/1999", "07/02/1999", CALENDARTYPE_DAY);
    ASSERT_TRUE(calendar);
    // At the same time the shorter first, the same duration in the order the series were made;
    // an occurrence without a time before the timed ones, as the database orders rows.
    EXPECT_EQ(Occurrences(*calendar->GetRepApptMgr()),
              (Lines{"1-RT407/01/1999|07/01/1999||0|All day", "1-RS107/01/1999|07/01/1999|09:00:00|30|Starts in June",
                     "1-RT207/01/1999|07/01/1999|10:00:00|30|Half an hour",
                     "1-RT107/01/1999|07/01/1999|10:00:00|60|An hour, made first",
                     "1-RT307/01/1999|07/01/1999|10:00:00|60|An hour, made next"}));

    calendar = Shown("05/04/1999", "05/05/1999", CALENDARTYPE_DAY);
    ASSERT_TRUE(calendar);
    COVRepApptMgr* manager = calendar->GetRepApptMgr();
    struct Case {
        const char* id;
        int is;
        const char* series;
    };
    const Case cases[] = {
        {"1-2X705/04/1999", 1, "1-2X7"},
        {"1-RD105/04/1999", 1, "1-RD1"},
        {"1-RD105/03/1999", 0, ""},   // a date outside the range
        {"1-RW105/04/1999", 0, ""},   // no occurrence that day
        {"1-2X7", 0, ""},             // the series itself
        {"1-2X705/4/1999", 0, ""},    // not the stored form of the date
        {"1-2X705/04/1999 ", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string series = "untouched";
        EXPECT_EQ(manager->IsRepApptId(c.id, series), c.is);
        EXPECT_EQ(series, c.is ? c.series : "untouched");
    }
    // The walk of the occurrences.
    COVDate date;
    COVTime time;
    int duration = 0;
    std::string description, id;
    Lines walked;
    for (int more = manager->EnumRepAppts(1, date, time, duration, description, id); more;
         more = manager->EnumRepAppts(0, date, time, duration, description, id))
        walked.push_back(id + "|" + caltest::Text(date) + "|" + caltest::Text(time) + "|" + std::to_string(duration) + "|" +
                         description);
    EXPECT_EQ(walked, Occurrences(*manager));
    EXPECT_FALSE(walked.empty());
    EXPECT_EQ(manager->EnumRepAppts(0, date, time, duration, description, id), 0);
    // The manager positioned on an occurrence's series.
    ASSERT_EQ(manager->PositionOnAppt(&manager->GetRepAppt(0)), 0) << storetest::FirstMessage(*manager);
    EXPECT_EQ(omtest::Value(manager, "Id"), manager->GetRepAppt(0).GetId().substr(0, 5));
}

// With the owner's alarm filter on, the manager reads only the series with an alarm and the
// override records, which still act on them; off again, it reads every series once more.
TEST_F(RepeatTest, TheAlarmFilterReadsSeriesWithAlarmsAndOverrideRecords) {
    COVBCCalendar* calendar = Shown("08/04/1999", "08/19/1999");
    ASSERT_TRUE(calendar);
    const Lines all = Occurrences(*calendar->GetRepApptMgr());
    EXPECT_EQ(DatesOf(all, "1-RK1"), (Lines{"08/04/1999", "08/18/1999"}));
    EXPECT_EQ(DatesOf(all, "1-RK2"), (Lines{"08/04/1999", "08/11/1999", "08/18/1999"}));
    calendar->SetAlarmFilter(1);
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
    const Lines filtered = Occurrences(*calendar->GetRepApptMgr());
    EXPECT_EQ(DatesOf(filtered, "1-RK1"), (Lines{"08/04/1999", "08/18/1999"}));
    EXPECT_EQ(DatesOf(filtered, "1-RK2"), Lines{});
    std::string search;
    calendar->GetRepApptMgr()->GetNamedSearch(kCalMgrAlarmSearch, search);
    EXPECT_EQ(search, "[Alarm] = \"Y\" OR [Override Type] IS NOT NULL");
    calendar->GetNamedSearch(kCalAlarmSearch, search);
    EXPECT_EQ(search, "[Alarm] = \"Y\"");
    calendar->SetAlarmFilter(0);
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Occurrences(*calendar->GetRepApptMgr()), all);
}

}  // namespace
