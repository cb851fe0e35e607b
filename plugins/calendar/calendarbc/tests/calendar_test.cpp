// COVBCCalendar on the rows of tests/acts/calendar.sql (May 1999): the view and its ranges, the
// query of a range, the appointment array with the occurrences merged in, the record buffers of
// its entries, and the methods the object manager's alarm service sends by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/method_args.h"
#include "common/tests/test_messages.h"
#include "objmgr/model/service.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/calendar/calendarbc/tests/repeat_fixture.h"

namespace {

using caltest::CalendarRowsTest;
using caltest::Lines;
using caltest::Text;

class CalendarArrayTest : public CalendarRowsTest {
protected:
    std::string Fixture() const override { return "calendar"; }
    // A field of a record buffer, read through the calendar's SQL object.
    static std::string Field(COVBusComp* bc, COVRecord& record, const std::string& name) {
        std::string value;
        EXPECT_EQ(bc->GetRecFieldValue(&record, name, value, 0), 0) << name << ": " << storetest::FirstMessage(*bc);
        return value;
    }
    // The entry of that id in the array.
    static const COVApptHeader* Entry(COVBCCalendar* calendar, const std::string& id) {
        for (int i = 0; i < calendar->GetApptCount(); ++i)
            if (calendar->GetAppt(i)->GetId() == id) return calendar->GetAppt(i);
        ADD_FAILURE() << "no entry " << id;
        return nullptr;
    }
};

TEST_F(CalendarArrayTest, InitCalendarTakesTodayAndTheWorkingDayForWhatIsNotGiven) {
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    COVDate view("01/01/2000"), begin, end;
    COVTime start, finish;
    int grid = 7;
    CALENDARTYPE kind = CALENDARTYPE_MONTH;
    EXPECT_EQ(calendar->IsInited(view, begin, end, start, finish, grid, kind), 0);
    EXPECT_EQ(Text(view), "01/01/2000");  // untouched
    EXPECT_EQ(grid, 7);
    struct Case {
        const char* start;
        const char* end;
        const char* wantStart;
        const char* wantEnd;
    };
    const Case cases[] = {
        {"", "", "08:00:00", "17:00:00"},
        {"09:00:00", "09:00:00", "08:00:00", "17:00:00"},  // equal times: the working day again
        {"07:30:00", "", "07:30:00", "17:00:00"},
        {"07:30:00", "16:00:00", "07:30:00", "16:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        ASSERT_EQ(calendar->InitCalendar(COVDate(), COVDate(), COVDate(), COVTime(c.start), COVTime(c.end), 1,
                                         CALENDARTYPE_DAY),
                  0)
            << storetest::FirstMessage(*calendar);
        EXPECT_FALSE(calendar->IsExecuted());
        ASSERT_EQ(calendar->IsInited(view, begin, end, start, finish, grid, kind), 1);
        EXPECT_EQ(Text(view) + " " + Text(begin) + " " + Text(end), "05/04/1999 05/04/1999 05/04/1999");
        EXPECT_EQ(Text(start) + " " + Text(finish), std::string(c.wantStart) + " " + c.wantEnd);
        EXPECT_EQ(grid, 1);
        EXPECT_EQ(kind, CALENDARTYPE_DAY);
        std::string first, last;
        calendar->CalcDateRange(first, last);
        EXPECT_EQ(first + " " + last, "05/04/1999 05/05/1999");
    }
    calendar->ResetInited();
    EXPECT_EQ(calendar->IsInited(view, begin, end, start, finish, grid, kind), 0);
}

TEST_F(CalendarArrayTest, TheRangeFollowsTheViewDateAndKindUnlessTheGridDatesGiveOne) {
    struct Case {
        const char* view;
        const char* begin;
        const char* end;
        CALENDARTYPE kind;
        int grid;
        const char* range;
    };
    const Case cases[] = {
        {"05/12/1999", "", "", CALENDARTYPE_DAY, 1, "05/12/1999 05/13/1999"},
        // A Sunday belongs to the week that began six days before.
        {"05/09/1999", "", "", CALENDARTYPE_WEEK, 0, "05/03/1999 05/10/1999"},
        {"05/09/1999", "", "", CALENDARTYPE_WEEK, 1, "05/03/1999 05/10/1999"},
        {"05/10/1999", "", "", CALENDARTYPE_WEEK, 0, "05/10/1999 05/17/1999"},
        // The month grid: February 1999 starts on a Monday and has four weeks; May 1999 starts on
        // a Saturday and needs six from 26 April; June 1999 five from 31 May.
        {"02/10/1999", "", "", CALENDARTYPE_MONTH, 1, "02/01/1999 03/01/1999"},
        {"05/20/1999", "", "", CALENDARTYPE_MONTH, 1, "04/26/1999 06/07/1999"},
        {"06/30/1999", "", "", CALENDARTYPE_MONTH, 1, "05/31/1999 07/05/1999"},
        // The month in list mode is the month itself.
        {"02/10/1999", "", "", CALENDARTYPE_MONTH, 0, "02/01/1999 03/01/1999"},
        {"05/20/1999", "", "", CALENDARTYPE_MONTH, 0, "05/01/1999 06/01/1999"},
        // Grid dates with begin before end are the range as they are.
        {"05/20/1999", "05/02/1999", "05/05/1999", CALENDARTYPE_MONTH, 1, "05/02/1999 05/05/1999"},
        {"05/20/1999", "05/02/1999", "05/03/1999", CALENDARTYPE_WEEK, 0, "05/02/1999 05/03/1999"},
        // An end before the begin does not count: the view's range.
        {"05/20/1999", "05/09/1999", "05/02/1999", CALENDARTYPE_DAY, 0, "05/20/1999 05/21/1999"},
    };
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " kind " + std::to_string(c.kind) + " grid " + std::to_string(c.grid));
        const char* begin = *c.begin ? c.begin : c.view;
        const char* end = *c.end ? c.end : c.view;
        ASSERT_EQ(calendar->InitCalendar(COVDate(c.view), COVDate(begin), COVDate(end), COVTime(), COVTime(), c.grid,
                                         c.kind),
                  0)
            << storetest::FirstMessage(*calendar);
        std::string first, last;
        calendar->CalcDateRange(first, last);
        EXPECT_EQ(first + " " + last, c.range);
        // In grid mode the grid's dates are those of the range from then on.
        COVDate view, gridBegin, gridEnd;
        COVTime start, finish;
        int grid = 0;
        CALENDARTYPE kind = CALENDARTYPE_DAY;
        ASSERT_EQ(calendar->IsInited(view, gridBegin, gridEnd, start, finish, grid, kind), 1);
        if (c.grid && c.kind != CALENDARTYPE_DAY) EXPECT_EQ(Text(gridBegin) + " " + Text(gridEnd), c.range);
    }
    // The grid's dates computed from the view date alone, kind by kind.
    calendar->InitCalendar(COVDate("05/20/1999"), COVDate("05/20/1999"), COVDate("05/20/1999"), COVTime(), COVTime(), 0,
                           CALENDARTYPE_DAY);
    calendar->SetGridBeginEndDate();
    std::string first, last;
    calendar->CalcDateRange(first, last);
    EXPECT_EQ(first + " " + last, "05/20/1999 05/21/1999");
    calendar->SetGridBeginEndDate(COVDate("05/01/1999"), COVDate("05/08/1999"));
    calendar->CalcDateRange(first, last);
    EXPECT_EQ(first + " " + last, "05/01/1999 05/08/1999");
    calendar->SetCurrentViewDate(COVDate());
    COVDate view, gridBegin, gridEnd;
    COVTime start, finish;
    int grid = 0;
    CALENDARTYPE kind = CALENDARTYPE_DAY;
    calendar->IsInited(view, gridBegin, gridEnd, start, finish, grid, kind);
    EXPECT_EQ(Text(view), "05/20/1999");  // a null date leaves it
    calendar->SetCurrentViewDate(COVDate("05/22/1999"));
    calendar->IsInited(view, gridBegin, gridEnd, start, finish, grid, kind);
    EXPECT_EQ(Text(view), "05/22/1999");
}

TEST_F(CalendarArrayTest, TheQueryTakesTheRangesOwnAppointmentsInOrder) {
    struct Case {
        const char* view;
        CALENDARTYPE kind;
        const char* search;
        Lines rows;
    };
    const Case cases[] = {
        // The day view takes an appointment without a start time; the excluded one never comes.
        {"05/11/1999", CALENDARTYPE_DAY,
         "[Start Date] >= \"05/11/1999\" AND [Start Date] < \"05/12/1999\" AND ([Exclude] = \"N\" OR [Exclude] IS NULL) "
         "AND ([Repeating] = \"N\" OR [Repeating] IS NULL)",
         {"1-KA3"}},
        // The week needs a start time. Neither series nor override records are rows, nor another
        // employee's appointments.
        {"05/12/1999", CALENDARTYPE_WEEK,
         "[Start Date] >= \"05/10/1999\" AND [Start Date] < \"05/17/1999\" AND [Start Time] IS NOT NULL AND "
         "([Exclude] = \"N\" OR [Exclude] IS NULL) AND ([Repeating] = \"N\" OR [Repeating] IS NULL)",
         {"1-KA1", "1-KA2", "1-KA5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        COVBCCalendar* calendar = Calendar();
        ASSERT_TRUE(calendar);
        ASSERT_EQ(calendar->InitCalendar(COVDate(c.view), COVDate(c.view), COVDate(c.view), COVTime(), COVTime(), 0, c.kind),
                  0);
        std::string search, sort;
        calendar->GetNamedSearch(calendar->GetLocalString(OVSTR_CAL_RANGE_SEARCH), search);
        EXPECT_EQ(search, c.search);
        calendar->GetSortSpec(sort);
        EXPECT_EQ(sort, "Start Date, Start Time, Duration");
        ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        // The login user's appointments, the owner's search through the quoting function.
        calendar->GetNamedSearch(calendar->GetLocalString(OVSTR_CAL_OWNER_SEARCH), search);
        EXPECT_EQ(search, "[Owner Id] = \"0-EMP1\"");
        EXPECT_EQ(calendar->GetCurrentEmployeeId(), "0-EMP1");
        Lines rows;
        for (int i = 0; i < calendar->GetApptCount(); ++i)
            if (!calendar->GetAppt(i)->IsGenerated()) rows.push_back(calendar->GetAppt(i)->GetId());
        EXPECT_EQ(rows, c.rows);
        // The component's own navigation walks the whole array, occurrences included, in its order.
        Lines entries;
        for (int i = 0; i < calendar->GetApptCount(); ++i) entries.push_back(calendar->GetAppt(i)->GetId());
        EXPECT_EQ(omtest::Rows(calendar, "Id"), entries);
    }
}

// Rows in the order fetched, each occurrence before the rows of the same date, time and duration.
TEST_F(CalendarArrayTest, TheOccurrencesAreMergedAmongTheRows) {
    struct Case {
        const char* view;
        CALENDARTYPE kind;
        Lines entries;
    };
    const Case cases[] = {
        {"05/12/1999", CALENDARTYPE_WEEK,
         {"1-KS105/10/1999|05/10/1999|09:00:00|60|Daily at nine", "1-KA1|05/10/1999|09:00:00|60|",
          "1-KA2|05/10/1999|09:00:00|60|", "1-KS305/10/1999|05/10/1999|12:30:00|20|Weekly lunch, late",
          "1-KS105/11/1999|05/11/1999|09:00:00|60|Daily at nine",
          "1-KS205/12/1999|05/12/1999|08:00:00|15|Weekly early", "1-KA5|05/12/1999|08:00:00|15|",
          "1-KS105/12/1999|05/12/1999|09:00:00|60|Daily at nine"}},
        // An appointment without a time comes first, as the database orders it.
        {"05/11/1999", CALENDARTYPE_DAY,
         {"1-KA3|05/11/1999||0|", "1-KS105/11/1999|05/11/1999|09:00:00|60|Daily at nine"}},
        // Nothing at all: an empty array.
        {"05/04/1980", CALENDARTYPE_WEEK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        COVBCCalendar* calendar = Calendar();
        ASSERT_TRUE(calendar);
        ASSERT_EQ(calendar->InitCalendar(COVDate(c.view), COVDate(c.view), COVDate(c.view), COVTime(), COVTime(), 0, c.kind),
                  0);
        ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        EXPECT_EQ(Entries(*calendar), c.entries);
        EXPECT_TRUE(MessageNumbers(*calendar).empty());
        // Each row keeps its own copy of the row's record; an occurrence has none.
        for (int i = 0; i < calendar->GetApptCount(); ++i) {
            const COVApptHeader* entry = calendar->GetAppt(i);
            EXPECT_EQ(entry->GetRecord() == nullptr, entry->IsGenerated() != 0) << entry->GetId();
        }
    }
    // A new execution builds the array anew; emptying it leaves nothing.
    COVBCCalendar* calendar = Calendar();
    ASSERT_EQ(calendar->InitCalendar(COVDate("05/12/1999"), COVDate("05/12/1999"), COVDate("05/12/1999"), COVTime(),
                                     COVTime(), 0, CALENDARTYPE_WEEK),
              0);
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    EXPECT_EQ(calendar->GetApptCount(), 8);
    EXPECT_EQ(calendar->GetAppt(8), nullptr);
    EXPECT_EQ(calendar->GetAppt(-1), nullptr);
    calendar->EmptyApptArray();
    EXPECT_EQ(calendar->GetApptCount(), 0);
}

// This component lacks the override type: the manager fails to read it in its walk, and with the
// alarm filter on its query, which names it, fails before. Either way the calendar's array stays
// empty, with the manager's messages behind its own.
TEST_F(CalendarArrayTest, AFailingManagerLeavesTheArrayEmpty) {
    m_bo = BusObj("Calendar Check");
    ASSERT_TRUE(m_bo);
    auto* calendar = dynamic_cast<COVBCCalendar*>(BusComp(m_bo, "Calendar Without Override Type"));
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->InitCalendar(COVDate("05/12/1999"), COVDate("05/12/1999"), COVDate("05/12/1999"), COVTime(),
                                     COVTime(), 0, CALENDARTYPE_WEEK),
              0);
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        calendar->SetAlarmFilter(filter);
        const uint16_t status = calendar->Execute(0, 0, 0);
        ASSERT_NE(status, 0);
        EXPECT_EQ(calendar->GetApptCount(), 0);
        const std::vector<uint16_t> own = MessageNumbers(*calendar);
        const std::vector<uint16_t> managers = MessageNumbers(*calendar->GetRepApptMgr());
        ASSERT_FALSE(own.empty());
        ASSERT_FALSE(managers.empty());
        EXPECT_EQ(own.front(), status);
        EXPECT_EQ(managers.front(), status);
        EXPECT_NE(AllMessageTexts(*calendar).find("Override Type"), std::string::npos) << AllMessageTexts(*calendar);
        EXPECT_NE(AllMessageTexts(*calendar).find(FirstMessageText(*calendar->GetRepApptMgr())), std::string::npos)
            << AllMessageTexts(*calendar);
        EXPECT_EQ(calendar->GetRepApptMgr()->GetRepApptCount(), 0u);
    }
}

TEST_F(CalendarArrayTest, AnOccurrencesRecordIsItsSeriesWithItsOwnIdDateTimeDurationAndDescription) {
    COVBCCalendar* calendar = Shown("05/01/1999", "06/01/1999");
    ASSERT_TRUE(calendar);
    COVRepApptMgr* manager = calendar->GetRepApptMgr();
    struct Case {
        const char* id;
        std::map<std::string, std::string> values;
    };
    const Case cases[] = {
        // Changed on its date by an override: its time, duration and description.
        {"1-KS305/10/1999",
         {{"Id", "1-KS305/10/1999"}, {"Start Date", "05/10/1999"}, {"Start Time", "12:30:00"}, {"Duration", "20"},
          {"Description", "Weekly lunch, late"}, {"End Time", "12:45:00"}, {"Alarm", "Y"}, {"Repeating", "Y"},
          {"Repeat Frequency", "Weekly"}, {"Repeat End Date", ""}, {"Owner Id", "0-EMP1"},
          {"Activity UID", "uid-weekly-lunch"}}},
        {"1-KS305/17/1999",
         {{"Id", "1-KS305/17/1999"}, {"Start Date", "05/17/1999"}, {"Start Time", "12:00:00"}, {"Duration", "45"},
          {"Description", "Weekly lunch"}, {"Repeat Frequency", "Weekly"}}},
        {"1-KS105/12/1999",
         {{"Id", "1-KS105/12/1999"}, {"Start Date", "05/12/1999"}, {"Repeat End Date", "05/12/1999"},
          {"Description", "Daily at nine"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const COVApptHeader* entry = Entry(calendar, c.id);
        ASSERT_TRUE(entry);
        COVRecord record;
        ASSERT_EQ(calendar->InitApptRec(entry, &record), 0) << storetest::FirstMessage(*calendar);
        for (const auto& [name, value] : c.values) EXPECT_EQ(Field(calendar, record, name), value) << name;
        // The manager stands on the series.
        EXPECT_EQ(omtest::Value(manager, "Id"), std::string(c.id).substr(0, 5));
        EXPECT_EQ(calendar->IsRecordRepAppt(&record), 1);
    }
    // A row's record is a copy of the row's.
    COVRecord record;
    ASSERT_EQ(calendar->InitApptRec(Entry(calendar, "1-KA8"), &record), 0);
    EXPECT_EQ(Field(calendar, record, "Description"), "The last Monday");
    EXPECT_EQ(Field(calendar, record, "Id"), "1-KA8");
    EXPECT_EQ(calendar->IsRecordRepAppt(&record), 0);
    // Without a buffer nothing is filled.
    EXPECT_EQ(calendar->InitApptRec(Entry(calendar, "1-KA8"), nullptr), 0);
}

// The owner's search tests every occurrence in its own record (time, duration and description of
// an override included, whether or not the series' own occurrence of that date passed); the
// records built for it leave the manager's walk where it was, so every series after an override
// record is still read once.
TEST_F(CalendarArrayTest, TheOwnersSearchTestsTheOccurrencesAndLeavesTheWalkAlone) {
    struct Case {
        const char* search;
        Lines kept;
    };
    const Case cases[] = {
        {"[Description] = 'Weekly lunch'",
         {"1-KS305/03/1999", "1-KS305/17/1999", "1-KS305/24/1999", "1-KS305/31/1999"}},
        {"[Description] LIKE 'Weekly*'",
         {"1-KS305/03/1999", "1-KS205/05/1999", "1-KS305/10/1999", "1-KS205/12/1999", "1-KS305/17/1999", "1-KS205/19/1999",
          "1-KS305/24/1999", "1-KS205/26/1999", "1-KS305/31/1999"}},
        {"[Start Time] >= '12:15:00'", {"1-KS305/10/1999"}},
        {"[Duration] < 30", {"1-KS205/05/1999", "1-KS305/10/1999", "1-KS205/12/1999", "1-KS205/19/1999", "1-KS205/26/1999"}},
        // The series' occurrence of the 10th passes, its changed one does not.
        {"[Duration] >= 30",
         {"1-KS305/03/1999", "1-KS105/10/1999", "1-KS105/11/1999", "1-KS105/12/1999", "1-KS305/17/1999", "1-KS305/24/1999",
          "1-KS305/31/1999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        COVBCCalendar* calendar = Calendar();
        ASSERT_TRUE(calendar);
        ASSERT_EQ(calendar->InitCalendar(COVDate("05/01/1999"), COVDate("05/01/1999"), COVDate("06/01/1999"), COVTime(),
                                         COVTime(), 0, CALENDARTYPE_MONTH),
                  0);
        ASSERT_EQ(calendar->SetSearchSpec(c.search), 0) << storetest::FirstMessage(*calendar);
        ASSERT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        Lines kept;
        const COVRepApptMgr& manager = *calendar->GetRepApptMgr();
        for (size_t i = 0; i < manager.GetRepApptCount(); ++i) kept.push_back(manager.GetRepAppt(i).GetId());
        EXPECT_EQ(kept, c.kept);
    }
}

// What the object manager's alarm service sends by name: the alarm filter, the day's view and
// whether the current record repeats.
TEST_F(CalendarArrayTest, TheAlarmServicesMethodsAreAnsweredByName) {
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    // The base class's CanInvokeMethod does not list them; InvokeMethod reaches them all the same.
    for (const char* method : {"SetAlarmFilter", "InitCalendar", "IsRecordRepAppt"})
        EXPECT_EQ(calendar->CanInvokeMethod(method), 0) << method;
    struct Case {
        CStringArray args;
        const char* reply;
        uint16_t status;
    };
    const Case cases[] = {
        {{"05/24/1999", "05/24/1999", "05/24/1999", "10:00:00", "10:00:00", "N", "DAY"}, "OK", 0},
        {{"05/24/1999", "05/24/1999", "05/24/1999", "", "", "y", "WEEK"}, "OK", 0},
        {{"05/24/1999", "05/24/1999", "05/24/1999", "", "", "N", "week"}, "NOTOK", 0xFFFF},
        {{"05/24/1999", "05/24/1999"}, "NOTOK", 27168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 6 ? c.args[6] : "too few");
        CStringArray args = c.args;
        std::string reply;
        EXPECT_EQ(calendar->InvokeMethod("InitCalendar", args, reply), c.status);
        EXPECT_EQ(reply, c.reply);
    }
    // The last good one: a week in list mode, the working day from 08:00:00.
    COVDate view, begin, end;
    COVTime start, finish;
    int grid = 1;
    CALENDARTYPE kind = CALENDARTYPE_DAY;
    ASSERT_EQ(calendar->IsInited(view, begin, end, start, finish, grid, kind), 1);
    EXPECT_EQ(grid, 0);
    EXPECT_EQ(kind, CALENDARTYPE_WEEK);
    EXPECT_EQ(Text(start), "08:00:00");
    for (const auto& [argument, on] : std::vector<std::pair<std::string, int>>{{"ON", 1}, {"on", 0}, {"OFF", 0}}) {
        CStringArray args{argument};
        std::string reply;
        EXPECT_EQ(calendar->InvokeMethod("SetAlarmFilter", args, reply), 0);
        EXPECT_EQ(calendar->GetAlarmFilter(), on) << argument;
    }
    CStringArray none;
    std::string reply;
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    ASSERT_EQ(calendar->Home(), 0);
    EXPECT_EQ(calendar->InvokeMethod("IsRecordRepAppt", none, reply), 0);
    EXPECT_EQ(reply, "N");
}

// The alarm service reads the day's alarms from the sample's calendar and switches one off
// through "Calendar Alarm".
TEST_F(CalendarArrayTest, TheAlarmServiceReadsAndClearsAlarmsOfTheSamplesCalendar) {
    COVService* alarms = nullptr;
    ASSERT_EQ(m_model->GetService("COVOMAlarmMgr", alarms), 0) << storetest::FirstMessage(*m_model);
    CStringArray args{"05/24/1999"};
    std::string result;
    ASSERT_EQ(alarms->InvokeMethod("GetAlarms", args, result), 0) << storetest::FirstMessage(*alarms);
    CStringArray texts;
    ASSERT_EQ(COVInvokeMethodUtility::StringToArray(result.c_str(), texts), 1);
    const CStringArray plain{"05/24/1999", "10:00:00", "The last Monday", "1-KA8", "N"};
    EXPECT_NE(std::search(texts.begin(), texts.end(), plain.begin(), plain.end()), texts.end()) << result;
    args = {"1-KA8"};
    ASSERT_EQ(alarms->InvokeMethod("ClearAlarm", args, result), 0) << storetest::FirstMessage(*alarms);
    EXPECT_EQ(Column("OV_ACTIVITY", "ALARM_FLG", "1-KA8"), "N");
}

// The string table of a language pack, loaded by its plain name and not entered.
std::map<uint16_t, std::string> PackStrings(const std::string& name) {
    std::map<uint16_t, std::string> strings;
    std::string error;
    std::unique_ptr<ov::Library> library = ov::Library::Load(name, error);
    EXPECT_TRUE(library) << error;
    auto table = library ? library->EntryAs<const ov::StringTable* (*)()>("OVResourceTable") : nullptr;
    if (!table) return strings;
    const ov::StringTable* t = table();
    for (size_t i = 0; i < t->count; ++i) strings[t->entries[i].id] = t->entries[i].text;
    return strings;
}

// A number of the packs means one text: the repeat frequency's values shown are also the user
// interface's choices of the calendar's default view.
TEST(CalendarTexts, ThePacksAgreeOnTheNumbersTheyShare) {
    const std::map<uint16_t, std::string> ours = PackStrings("apprespack.ENU");
    const std::map<uint16_t, std::string> theirs = PackStrings("uirespack.ENU");
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    int shared = 0;
    for (const auto& [id, text] : ours) {
        auto other = theirs.find(id);
        if (other == theirs.end()) continue;
        ++shared;
        EXPECT_EQ(text, other->second) << id;
    }
    EXPECT_GE(shared, 3);
    EXPECT_EQ(ours.at(OVSTR_CAL_SHOWN_WEEKLY), "Weekly");
    EXPECT_EQ(ours.at(OVSTR_CAL_SHOWN_MONTHLY), "Monthly");
}

}  // namespace
