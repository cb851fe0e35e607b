// The calendar through its method names, the calendars the user may see, navigation over the
// array, its bookmark and its editing, on the rows of tests/acts/calendar.sql (May 1999) and the
// sample's two colleagues who share their calendars (0-CEM1 may be changed, 0-CEM2 only seen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/method_args.h"
#include "common/property_set.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/busobj/bookmark.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "plugins/calendar/calendarbc/tests/repeat_fixture.h"

namespace {

using caltest::CalendarRowsTest;
using caltest::Lines;
using caltest::Text;

std::string Call(COVBusComp* bc, const char* method, CStringArray args, uint16_t* status = nullptr) {
    std::string reply;
    const uint16_t got = bc->InvokeMethod(method, args, reply);
    if (status) *status = got;
    return reply;
}

Lines Unpacked(const std::string& text) {
    CStringArray values;
    EXPECT_EQ(COVInvokeMethodUtility::StringToArray(text.c_str(), values), 1) << text;
    return values;
}

// A bookmark's property-set bytes, the form calendar_bookmark_fuzz reads.
std::string SetBytes(const COVBCBookmark& bookmark) { return bookmark.GetAsPropertySet("")->ToBytes(); }

// The fuzz target's seeds are the bookmarks this test makes: with OV_WRITE_CALENDAR_SEEDS naming a
// folder they are written there; the checked-in seed of that name must still read back to the
// same strings.
void CheckSeed(const char* name, const COVBCBookmark& bookmark) {
    SCOPED_TRACE(name);
    std::string error;
    if (const char* folder = std::getenv("OV_WRITE_CALENDAR_SEEDS"))
        ASSERT_TRUE(ov::WriteFileBytes(std::string(folder) + "/" + name, SetBytes(bookmark), error)) << error;
    auto bytes = ov::ReadFileBytes(ov::test::SourceDir() + "/fuzz/corpus/calendar_bookmark_fuzz/" + name, error);
    ASSERT_TRUE(bytes) << error;
    COVPropertySet set;
    ASSERT_TRUE(set.FromBytes(*bytes, &error)) << error;
    COVBCBookmark seed;
    ASSERT_TRUE(seed.SetAsPropertySet(&set));
    EXPECT_EQ(seed.m_arrExtraInfo, bookmark.m_arrExtraInfo);
}

// The generic notifications the calendar sends, as "name:arg|arg".
class Listener : public COVBusCompNotify {
public:
    void NotifyGeneric(const char* name, const CStringArray& args) override {
        std::string line = name;
        line += ":";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? "|" : "") + args[i];
        m_lines.push_back(line);
    }
    void NotifyExecute() override { m_lines.push_back("execute"); }
    Lines m_lines;
};

class CalendarMethodsTest : public CalendarRowsTest {
protected:
    std::string Fixture() const override { return "calendar"; }
    // A week of May shown in list mode through the method names.
    COVBCCalendar* Week(const char* day = "05/10/1999", const char* grid = "N") {
        COVBCCalendar* calendar = Calendar();
        if (!calendar) return nullptr;
        uint16_t status = 1;
        EXPECT_EQ(Call(calendar, "InitCalendar", {day, "", "", "", "", grid, "WEEK"}, &status), "OK");
        EXPECT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        return calendar;
    }
    static Lines Ids(const COVBCCalendar& calendar) {
        Lines ids;
        for (int i = 0; i < calendar.GetApptCount(); ++i) ids.push_back(calendar.GetAppt(i)->GetId());
        return ids;
    }
};

TEST_F(CalendarMethodsTest, TheMethodsAnswerByNameWhateverTheCase) {
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    uint16_t status = 1;
    // Not initialised: the reply stays empty.
    EXPECT_EQ(Call(calendar, "IsInited", {}, &status), "");
    EXPECT_EQ(status, 0);
    // Too few arguments: 27168, "NOTOK" where the method answers so.
    struct Short {
        const char* method;
        CStringArray args;
        const char* reply;
    };
    const Short shorts[] = {{"SetEmployeeId", {}, "NOTOK"},      {"initcalendar", {"05/10/1999"}, "NOTOK"},
                            {"GetOverrideMappedId", {}, ""},     {"SetGridBeginEndDate", {"05/10/1999"}, ""},
                            {"SetActivityContact", {}, "NOTOK"}, {"IsRepApptId", {}, ""}};
    for (const Short& s : shorts) {
        SCOPED_TRACE(s.method);
        EXPECT_EQ(Call(calendar, s.method, s.args, &status), s.reply);
        EXPECT_EQ(status, 27168);
    }
    // A view other than the three: "NOTOK" and 65535.
    EXPECT_EQ(Call(calendar, "InitCalendar", {"05/10/1999", "", "", "", "", "Y", "YEAR"}, &status), "NOTOK");
    EXPECT_EQ(status, 0xFFFF);
    // Lower-case "y" is list mode; the method name in lower case is accepted.
    EXPECT_EQ(Call(calendar, "initcalendar", {"05/12/1999", "", "", "09:00:00", "18:00:00", "y", "MONTH"}, &status), "OK");
    EXPECT_EQ(Unpacked(Call(calendar, "ISINITED", {})),
              (Lines{"05/12/1999", "05/04/1999", "05/04/1999", "09:00:00", "18:00:00", "N", "MONTH"}));
    // "on" is the filter off.
    Call(calendar, "SetAlarmFilter", {"on"});
    EXPECT_EQ(calendar->GetAlarmFilter(), 0);
    Call(calendar, "setalarmfilter", {"ON"});
    EXPECT_EQ(calendar->GetAlarmFilter(), 1);
    Call(calendar, "SetAlarmFilter", {"OFF"});
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    // A plain id is no occurrence; an occurrence names its series.
    EXPECT_EQ(Call(calendar, "IsRepApptId", {"1-KA1"}), "2#0#1#N");
    EXPECT_EQ(Unpacked(Call(calendar, "IsRepApptId", {"1-KS305/10/1999"})), (Lines{"1-KS3", "Y"}));
    // No entry in the map: the id itself.
    EXPECT_EQ(Call(calendar, "GetOverrideMappedId", {"1-KA1"}), "1-KA1");
    // The same id again answers "OK" without executing again.
    ASSERT_EQ(calendar->Home(), 0);
    const int count = calendar->GetApptCount();
    Call(calendar, "EmptyApptArray", {});
    EXPECT_EQ(calendar->GetApptCount(), 0);
    EXPECT_EQ(Call(calendar, "SetEmployeeId", {"0-EMP1"}, &status), "OK");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calendar->GetApptCount(), 0);
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    EXPECT_EQ(calendar->GetApptCount(), count);
}

// The viewable calendars, their names and which may be changed, read once per component.
struct Viewable {
    Lines ids;
    Lines names;
    Lines editable;
};

Viewable ReadViewable(COVBCCalendar* calendar) {
    uint16_t status = 1;
    EXPECT_EQ(Call(calendar, "SetAvailCalendars", {}, &status), "OK") << storetest::FirstMessage(*calendar);
    Viewable read{Unpacked(Call(calendar, "GetAvailEmpId", {})), Unpacked(Call(calendar, "GetAvailEmpName", {})), {}};
    for (const std::string& id : read.ids)
        if (calendar->IsEditableEmployee(id)) read.editable.push_back(id);
    return read;
}

TEST_F(CalendarMethodsTest, TheCalendarsOfTheUserAndOfThoseWhoShareTheirs) {
    struct Case {
        const char* setup;
        Viewable want;
    };
    const Case cases[] = {
        {"", {{"0-EMP1", "0-CEM1", "0-CEM2"}, {"ORVDEMO", "TBRANDT", "IOKAFOR"}, {"0-EMP1", "0-CEM1"}}},
        // No manager and no shares: the login user alone.
        {"DELETE FROM OV_CAL_SHARE", {{"0-EMP1"}, {"ORVDEMO"}, {"0-EMP1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        if (*c.setup) ASSERT_EQ(Sql(c.setup), Lines{});
        COVBCCalendar* calendar = Calendar();
        ASSERT_TRUE(calendar);
        const Viewable got = ReadViewable(calendar);
        EXPECT_EQ(got.ids, c.want.ids);
        EXPECT_EQ(got.names, c.want.names);
        EXPECT_EQ(got.editable, c.want.editable);
    }
}

// A manager's primary position: the employee below is listed once, editable as first met, though
// that employee also shares read-only.
TEST_F(CalendarMethodsTest, AManagerSeesTheEmployeesBelowOnceEach) {
    for (const char* sql :
         {"INSERT INTO OV_POSITION (ROW_ID, NAME, PAR_POSTN_ID) VALUES ('0-CPS1', 'Lisbon Junior', '0-POS1')",
          "INSERT INTO OV_POSITION (ROW_ID, NAME, PAR_POSTN_ID) VALUES ('0-CPS2', 'Lisbon Vacancy', '0-POS1')",
          "INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, PRIMARY_POSTN_ID) VALUES ('0-CEM3', 'JUNIOR', '0-CPS1')",
          "UPDATE OV_CAL_SHARE SET OWNER_EMP_ID = '0-CEM3' WHERE ROW_ID = '0-CSH2'"})
        ASSERT_EQ(Sql(sql), Lines{}) << sql;
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    const Viewable got = ReadViewable(calendar);
    EXPECT_EQ(got.ids, (Lines{"0-EMP1", "0-CEM3", "0-CEM1"}));
    EXPECT_EQ(got.names, (Lines{"ORVDEMO", "Lisbon Junior", "TBRANDT"}));
    EXPECT_EQ(got.editable, (Lines{"0-EMP1", "0-CEM3", "0-CEM1"}));
}

TEST_F(CalendarMethodsTest, AnotherCalendarIsShownOnlyWhenViewableAndChangedOnlyWhenEditable) {
    COVBCCalendar* calendar = Week();
    ASSERT_TRUE(calendar);
    const Lines before = Ids(*calendar);
    // Outside the list, a quote inside the id too: refused, nothing changed.
    for (const char* id : {"0-EMP2", "0-CEM1\" OR \"1\" = \"1"}) {
        SCOPED_TRACE(id);
        uint16_t status = 0;
        EXPECT_EQ(Call(calendar, "SetEmployeeId", {id}, &status), "NOTOK");
        EXPECT_EQ(status, OVMSG_CAL_NOT_VIEWABLE);
        EXPECT_NE(storetest::FirstMessage(*calendar).find(id), std::string::npos) << storetest::FirstMessage(*calendar);
        EXPECT_EQ(calendar->GetCurrentEmployeeId(), "0-EMP1");
        EXPECT_EQ(Ids(*calendar), before);
    }
    // The read-only share: shown, but no insert, update or delete.
    ASSERT_EQ(Sql("INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, OWNER_ID) VALUES "
                  "('1-KC1', 'Director''s call', '1999-05-11', '15:00:00', 45, '0-CEM2')"),
              Lines{});
    EXPECT_EQ(Call(calendar, "SetEmployeeId", {"0-CEM2"}), "OK") << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Ids(*calendar), Lines{"1-KC1"});
    EXPECT_EQ(calendar->GetCurrentEmployeeName(), "IOKAFOR");
    EXPECT_EQ(calendar->CanDelete(), 0);
    EXPECT_EQ(calendar->CanInsert(1), 0);
    EXPECT_EQ(calendar->CanUpdate(1), 0);
    // The editable share: a new appointment is that employee's, on the view date (in list mode
    // it followed the director's appointment of 11 May) at the day's start.
    EXPECT_EQ(Call(calendar, "SetEmployeeId", {"0-CEM1"}), "OK");
    EXPECT_EQ(calendar->CanInsert(1), 1);
    ASSERT_EQ(calendar->GetApptCount(), 0);
    ASSERT_EQ(calendar->NewRecord(0), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DESCRIPTION, "Sample crates"), 0);
    ASSERT_EQ(calendar->WriteRecord(), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(calendar->GetApptCount(), 1);
    const std::string id = calendar->GetAppt(0)->GetId();
    EXPECT_EQ(Column("OV_ACTIVITY", "OWNER_ID || '|' || START_DT || '|' || START_TM || '|' || DESCRIPTION", id),
              "0-CEM1|1999-05-11|08:00:00|Sample crates");
    std::string current;
    ASSERT_EQ(calendar->GetIdValue(current), 0);
    EXPECT_EQ(current, id);
}

TEST_F(CalendarMethodsTest, NavigationRunsOverTheArray) {
    COVBCCalendar* calendar = Week();
    ASSERT_TRUE(calendar);
    const Lines ids = Ids(*calendar);
    ASSERT_GE(ids.size(), 3u);
    ASSERT_EQ(calendar->PositionById(ids[2], 0), 0);
    long row = 0;
    ASSERT_EQ(calendar->GetRowNum(row), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(calendar->PositionByRowNum(1), 0);
    EXPECT_EQ(omtest::Value(calendar, "Id"), ids[0]);
    EXPECT_EQ(calendar->PositionByRowNum(0), OVMSG_CAL_PAST_LAST);
    EXPECT_EQ(calendar->PositionByRowNum(static_cast<long>(ids.size()) + 1), OVMSG_CAL_PAST_LAST);
    // The times cannot be searched; an empty search is accepted.
    EXPECT_EQ(calendar->SetSearchSpec("Start Time", "", 0, 0), 0);
    EXPECT_EQ(calendar->SetSearchSpec("Start Time", "> '10:00:00'", 0, 0), OVMSG_CAL_NOT_SEARCHABLE);
    EXPECT_NE(storetest::FirstMessage(*calendar).find("Start Time"), std::string::npos);
    EXPECT_EQ(calendar->SetSortSpec("Description", 1), OVMSG_CAL_NO_SORT);
    // An empty week.
    calendar = Week("01/04/1999");
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->GetApptCount(), 0);
    // The array's first and last entries are missing (27459), which the component takes for an
    // empty result: no failure and no current record.
    std::string id;
    EXPECT_EQ(calendar->Home(), 0);
    EXPECT_NE(calendar->GetIdValue(id), 0);
    EXPECT_EQ(calendar->End(), 0);
    EXPECT_NE(calendar->GetIdValue(id), 0);
    EXPECT_EQ(calendar->NextRecord(), OVMSG_CAL_PAST_LAST);
    EXPECT_EQ(calendar->PriorRecord(), OVMSG_CAL_NO_PRIOR);
}

TEST_F(CalendarMethodsTest, ABookmarkRestoresTheViewAndQueryWithoutPositioning) {
    COVBCCalendar* calendar = Calendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(Call(calendar, "InitCalendar", {"05/12/1999", "", "", "07:30:00", "16:00:00", "Y", "MONTH"}), "OK");
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    ASSERT_EQ(calendar->Home(), 0);
    ASSERT_EQ(calendar->NextRecord(), 0);
    const std::string inited = Call(calendar, "IsInited", {});
    COVBCBookmark* bookmark = nullptr;
    ASSERT_EQ(calendar->CreateBookmark(bookmark, 0), 0);
    std::unique_ptr<COVBCBookmark> held(bookmark);
    EXPECT_EQ(bookmark->m_strId, "");
    ASSERT_EQ(bookmark->m_arrExtraInfo.size(), 7u);
    EXPECT_EQ(bookmark->m_arrExtraInfo[5], "TRUE");
    EXPECT_EQ(bookmark->m_arrExtraInfo[6], "MONTH");
    // Another view, then the bookmark: the month grid again.
    EXPECT_EQ(Call(calendar, "InitCalendar", {"01/04/1999", "", "", "", "", "N", "DAY"}), "OK");
    ASSERT_EQ(calendar->GotoBookmark(bookmark, 1, 1), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Call(calendar, "IsInited", {}), inited);
    // Six strings, or an unknown kind: 27160, the settings as they were.
    for (auto strings : {CStringArray(bookmark->m_arrExtraInfo.begin(), bookmark->m_arrExtraInfo.end() - 1),
                         CStringArray{"01/04/1999", "", "", "", "", "TRUE", "YEAR"}}) {
        COVBCBookmark bad(*bookmark);
        bad.m_arrExtraInfo = strings;
        EXPECT_EQ(calendar->GotoBookmark(&bad, 0, 0), OVMSG_CAL_BAD_BOOKMARK);
        EXPECT_EQ(Call(calendar, "IsInited", {}), inited);
        OVCalendarSettings settings;
        settings.kind = 9;
        EXPECT_EQ(ParseCalendarBookmark(strings, settings), OVMSG_CAL_BAD_BOOKMARK);
        EXPECT_EQ(settings.kind, 9);
        CheckSeed(strings.size() == 6 ? "six-strings" : "unknown-kind", bad);
    }
    CheckSeed("month-grid", *bookmark);
    // A week in list mode, and a day.
    for (const char* kind : {"WEEK", "DAY"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Call(calendar, "InitCalendar", {"05/10/1999", "", "", "", "", "N", kind}), "OK");
        COVBCBookmark* made = nullptr;
        ASSERT_EQ(calendar->CreateBookmark(made, 0), 0);
        std::unique_ptr<COVBCBookmark> own(made);
        OVCalendarSettings settings;
        ASSERT_EQ(ParseCalendarBookmark(made->m_arrExtraInfo, settings), 0);
        EXPECT_EQ(settings.kind, std::string(kind) == "WEEK" ? CALENDARTYPE_WEEK : CALENDARTYPE_DAY);
        EXPECT_EQ(settings.gridMode, 0);
        CheckSeed(std::string(kind) == "WEEK" ? "week-list" : "day-list", *made);
    }
}

TEST_F(CalendarMethodsTest, TheDurationBarsFollowTheChanges) {
    COVBCCalendar* calendar = Week();
    ASSERT_TRUE(calendar);
    Listener listener;
    const int registration = calendar->RegNotifyObj(&listener);
    ASSERT_EQ(calendar->PositionById("1-KA5", 0), 0);
    listener.m_lines.clear();
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DURATION, "20"), 0) << storetest::FirstMessage(*calendar);
    Lines generic;
    for (const std::string& line : listener.m_lines)
        if (line.find("ApptDur") != std::string::npos || line.find("DurWnd") != std::string::npos) generic.push_back(line);
    ASSERT_EQ(generic.size(), 2u) << ::testing::PrintToString(listener.m_lines);
    EXPECT_EQ(generic[0], "DeleteApptDurBar:1-KA5|05/12/1999");
    EXPECT_EQ(Unpacked(generic[1].substr(generic[1].find(':') + 1)),
              (Lines{"05/12/1999", "08:00:00", Get(calendar, OVSTR_CAL_END_TIME), "20", "1-KA5"}));
    // The description: nothing until the write.
    listener.m_lines.clear();
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DESCRIPTION, "Wednesday earlier"), 0);
    EXPECT_EQ(listener.m_lines, Lines{});
    ASSERT_EQ(calendar->WriteRecord(), 0) << storetest::FirstMessage(*calendar);
    int deletes = 0, appends = 0;
    for (const std::string& line : listener.m_lines) {
        deletes += line.rfind("DeleteApptDurBar:", 0) == 0;
        appends += line.rfind("DurWndApptDataAppend:", 0) == 0;
    }
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(appends, 1);
    // An execution sends every bar, five elements each.
    listener.m_lines.clear();
    ASSERT_EQ(calendar->Execute(0, 0, 0), 0);
    std::string all;
    for (const std::string& line : listener.m_lines)
        if (line.rfind("DurWndApptData:", 0) == 0) all = line;
    ASSERT_FALSE(all.empty()) << ::testing::PrintToString(listener.m_lines);
    EXPECT_EQ(Unpacked(all.substr(all.find(':') + 1, all.find('|') - all.find(':') - 1)).size(), 5u);
    // The view date is sent only in list mode; nothing at all with notifications off.
    listener.m_lines.clear();
    Call(calendar, "SetCurrentViewDate", {"05/13/1999"});
    EXPECT_EQ(listener.m_lines, Lines{"SetCurrentViewDate:05/13/1999"});
    calendar->DisableNotify();
    listener.m_lines.clear();
    ASSERT_EQ(calendar->PositionById("1-KA1", 0), 0);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DURATION, "50"), 0);
    Call(calendar, "SetCurrentViewDate", {"05/14/1999"});
    EXPECT_EQ(listener.m_lines, Lines{});
    calendar->EnableNotify();
    calendar->UndoRecord(0);
    calendar = Week("05/10/1999", "Y");
    ASSERT_TRUE(calendar);
    calendar->UnRegNotifyObj(registration);
}

TEST_F(CalendarMethodsTest, EditingKeepsTheAppointmentInItsDayAndItsRepeatSettings) {
    COVBCCalendar* calendar = Week("05/03/1999");
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->PositionById("1-KA7", 0), 0) << storetest::FirstMessage(*calendar);  // 3 May, 10:00
    struct Case {
        uint16_t field;
        const char* value;
        uint16_t status;
        uint16_t readField;
        const char* read;
    };
    const Case cases[] = {
        {OVSTR_CAL_START_TIME, "23:00:00", 0, OVSTR_CAL_START_TIME, "23:00:00"},
        {OVSTR_CAL_DURATION, "120", 0, OVSTR_CAL_DURATION, "59"},
        {OVSTR_CAL_START_TIME, "23:30:00", 0, OVSTR_CAL_DURATION, "29"},
        {OVSTR_CAL_START_TIME, "10:00:00", 0, OVSTR_CAL_START_TIME, "10:00:00"},
        {OVSTR_CAL_DURATION, "30", 0, OVSTR_CAL_DURATION, "30"},
        {OVSTR_CAL_START_DATE, "", OVMSG_CAL_START_EMPTY, OVSTR_CAL_START_DATE, "05/03/1999"},
        {OVSTR_CAL_START_TIME, "", OVMSG_CAL_START_EMPTY, OVSTR_CAL_START_TIME, "10:00:00"},
        {OVSTR_CAL_REPEAT_END, "05/01/1999", OVMSG_CAL_REPEAT_END, OVSTR_CAL_REPEAT_END, ""},
        {OVSTR_CAL_REPEATING, "Y", 0, OVSTR_CAL_REPEAT_END, "07/12/1999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(calendar, c.field)) + " " + c.value);
        EXPECT_EQ(Set(calendar, c.field, c.value), c.status) << storetest::FirstMessage(*calendar);
        EXPECT_EQ(Get(calendar, c.readField), c.read);
    }
    EXPECT_EQ(Get(calendar, OVSTR_CAL_FREQUENCY), "Weekly");
    EXPECT_EQ(Get(calendar, OVSTR_CAL_REPEATING), "Y");
    // Emptying the frequency of the new series: not repeating, no end date.
    EXPECT_EQ(Set(calendar, OVSTR_CAL_FREQUENCY, ""), 0);
    EXPECT_EQ(Get(calendar, OVSTR_CAL_REPEATING), "N");
    EXPECT_EQ(Get(calendar, OVSTR_CAL_REPEAT_END), "");
    calendar->UndoRecord(0);
    // An occurrence cannot be copied.
    ASSERT_EQ(calendar->PositionById("1-KS305/03/1999", 0), 0);
    EXPECT_EQ(calendar->CopyRecord(0), OVMSG_CAL_COPY_OCCURRENCE);
    // A new appointment of the week stands at the end of the array.
    ASSERT_EQ(calendar->NewRecord(0), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_START_TIME, "07:00:00"), 0);
    ASSERT_EQ(calendar->WriteRecord(), 0) << storetest::FirstMessage(*calendar);
    const COVApptHeader* last = calendar->GetAppt(calendar->GetApptCount() - 1);
    EXPECT_EQ(Text(last->GetStartTime()), "07:00:00");
    EXPECT_EQ(Column("OV_ACTIVITY", "OWNER_ID", last->GetId()), "0-EMP1");
}

TEST_F(CalendarMethodsTest, OccurrencesAreChangedAndDeletedThroughTheirSeries) {
    COVBCCalendar* calendar = Week("05/24/1999");
    ASSERT_TRUE(calendar);
    // Detached: a plain appointment of its own and a "DELETE" override; the entry takes its id.
    ASSERT_EQ(calendar->PositionById("1-KS305/24/1999", 0), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_REPEATING, "N"), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DESCRIPTION, "Lunch with the auditors"), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(calendar->WriteRecord(), 0) << storetest::FirstMessage(*calendar);
    const Lines plain = Sql("SELECT ROW_ID FROM OV_ACTIVITY WHERE DESCRIPTION = 'Lunch with the auditors'");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_ACTIVITY WHERE SERIES_ID = '1-KS3' AND OVERRIDE_TYPE = 'DELETE' AND "
                  "START_DT = '1999-05-24'"),
              Lines{"1"});
    EXPECT_EQ(calendar->GetOverrideIds().at(plain[0]), "1-KS305/24/1999");
    std::string mapped;
    calendar->GetOverrideMappedId(plain[0].c_str(), mapped);
    EXPECT_EQ(mapped, "1-KS305/24/1999");
    // A later occurrence changed: the series split, its end the day before.
    calendar = Week("05/17/1999");
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->PositionById("1-KS305/17/1999", 0), 0);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DESCRIPTION, "Weekly lunch upstairs"), 0) << storetest::FirstMessage(*calendar);
    ASSERT_EQ(calendar->WriteRecord(), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Column("OV_ACTIVITY", "REPEAT_END_DT", "1-KS3"), "1999-05-16");
    EXPECT_EQ(Sql("SELECT START_DT FROM OV_ACTIVITY WHERE DESCRIPTION = 'Weekly lunch upstairs'"), Lines{"1999-05-17"});
    // An undone change leaves both sides as they were.
    calendar = Week("05/03/1999");
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->PositionById("1-KS305/03/1999", 0), 0);
    ASSERT_EQ(Set(calendar, OVSTR_CAL_DESCRIPTION, "Never written"), 0);
    ASSERT_EQ(calendar->UndoRecord(0), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Column("OV_ACTIVITY", "DESCRIPTION", "1-KS3"), "Weekly lunch");
    // Deleting the first occurrence deletes the series.
    ASSERT_EQ(calendar->PositionById("1-KS305/03/1999", 0), 0);
    ASSERT_EQ(calendar->DeleteRecord(0), 0) << storetest::FirstMessage(*calendar);
    EXPECT_EQ(Column("OV_ACTIVITY", "ROW_ID", "1-KS3"), "<no row>");
}

}  // namespace
