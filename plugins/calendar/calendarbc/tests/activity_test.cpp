// The sample's "Activity" (COVBCActivity): the records of repeating appointments are not among its
// rows, and a field set keeps the repeat end date after the start, the exclusion and repeating
// flags apart, the duration with the start time, and "Status" with "Done". Values are written and
// read back from the copy's database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "objmgr/model/model.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace {

using caltest::CalendarTest;
using Lines = std::vector<std::string>;

class ActivityTest : public CalendarTest {
protected:
    void SetDefaultDuration(const char* minutes) { m_model->SetPreference(kCalPrefSection, kCalPrefDuration, minutes); }
};

TEST_F(ActivityTest, TheRecordsOfRepeatingAppointmentsAreNotListed) {
    COVBusComp* bc = Activity();
    ASSERT_TRUE(bc);
    Lines listed = omtest::Rows(bc, "Id");
    std::sort(listed.begin(), listed.end());
    // Every plain activity of the fixture and of the sample, none of the series or override rows.
    const Lines plain = Sql("SELECT ROW_ID FROM OV_ACTIVITY WHERE REPEAT_FLG IS NULL OR REPEAT_FLG <> 'Y' ORDER BY ROW_ID");
    EXPECT_EQ(listed, plain);
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& id) { return id.rfind("1-CA", 0) == 0; }),
              12);
    // The same table through a component of the base class shows them.
    Lines all = omtest::Rows(AnyActivity(), "Id");
    for (const char* id : {"1-CS01", "1-CS07", "1-CO01"}) {
        EXPECT_EQ(std::count(all.begin(), all.end(), id), 1) << id;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 0) << id;
    }
}

// The repeat end date must lie after the start date: the start date itself and an earlier date
// are refused with the start date as shown, a later date and no date are taken.
TEST_F(ActivityTest, TheRepeatEndDateLiesAfterTheStart) {
    struct Case {
        const char* end;
        uint16_t status;
        const char* stored;
    };
    const Case cases[] = {
        {"05/05/1999", OVMSG_CAL_REPEAT_END, "1999-06-30"},
        {"05/01/1999", OVMSG_CAL_REPEAT_END, "1999-06-30"},
        {"05/06/1999", 0, "1999-05-06"},
        {"", 0, ""},
    };
    std::string shown;
    COVDate("05/05/1999").GetAsFormattedString(shown, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        Sql("UPDATE OV_ACTIVITY SET REPEAT_END_DT = '1999-06-30' WHERE ROW_ID = '1-CA10'");
        COVBusComp* bc = Activity("1-CA10");
        ASSERT_TRUE(bc);
        EXPECT_EQ(Set(bc, OVSTR_CAL_REPEAT_END, c.end), c.status) << storetest::FirstMessage(*bc);
        if (c.status) EXPECT_EQ(storetest::FirstMessage(*bc), "The repeat end date must lie after the start date " + shown + ".");
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Column("OV_ACTIVITY", "IFNULL(REPEAT_END_DT, '')", "1-CA10"), c.stored);
    }
}

// An excluded activity does not repeat, and a repeating one is not excluded: whichever flag is
// set second is refused, its display name first.
TEST_F(ActivityTest, ExclusionAndRepeatingExcludeEachOther) {
    COVBusComp* bc = Activity("1-CA10");
    ASSERT_TRUE(bc);
    bc->ActivateField(Name(bc, OVSTR_CAL_EXCLUDE), "Hidden", "");
    bc->ActivateField(Name(bc, OVSTR_CAL_REPEATING), "Repeats", "");
    ASSERT_EQ(Set(bc, OVSTR_CAL_REPEATING, "Y"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Set(bc, OVSTR_CAL_EXCLUDE, "Y"), OVMSG_CAL_EXCLUDE_REPEAT);
    EXPECT_EQ(storetest::FirstMessage(*bc), "Hidden cannot be set together with Repeats.");
    EXPECT_EQ(Get(bc, OVSTR_CAL_EXCLUDE), "N");

    bc = Activity("1-CA08");
    ASSERT_TRUE(bc);
    bc->ActivateField(Name(bc, OVSTR_CAL_EXCLUDE), "Hidden", "");
    bc->ActivateField(Name(bc, OVSTR_CAL_REPEATING), "Repeats", "");
    EXPECT_EQ(Set(bc, OVSTR_CAL_REPEATING, "Y"), OVMSG_CAL_EXCLUDE_REPEAT);
    EXPECT_EQ(storetest::FirstMessage(*bc), "Repeats cannot be set together with Hidden.");
    // The frequency sets the repeating flag, so it is refused as well.
    EXPECT_EQ(Set(bc, OVSTR_CAL_FREQUENCY, "Weekly"), OVMSG_CAL_EXCLUDE_REPEAT);
    EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Column("OV_ACTIVITY", "REPEAT_FLG || '|' || EXCLUDE_FLG || '|' || IFNULL(REPEAT_FREQ, '')", "1-CA08"), "N|Y|");
}

// A start time given to an activity without one brings the preferred duration (none while the
// preference is unset), a start time taken away takes the duration with it, a duration cleared on
// a timed appointment becomes 30 minutes, and an activity that stops being excluded gets the
// preferred duration for its start time.
TEST_F(ActivityTest, TheDurationFollowsTheStartTime) {
    struct Case {
        const char* what;
        const char* preference;  // null: unset
        const char* id;
        uint16_t field;
        const char* value;
        const char* duration;
    };
    const Case cases[] = {
        {"a start time set", "45", "1-CA06", OVSTR_CAL_START_TIME, "10:00:00", "45"},
        {"a start time set, no preference", nullptr, "1-CA09", OVSTR_CAL_START_TIME, "10:00:00", ""},
        {"a start time set on an excluded one", "45", "1-CA08", OVSTR_CAL_START_TIME, "10:00:00", ""},
        {"another start time", "45", "1-CA03", OVSTR_CAL_START_TIME, "11:00:00", "60"},
        {"the start time cleared", "45", "1-CA03", OVSTR_CAL_START_TIME, "", ""},
        {"the duration cleared", "45", "1-CA02", OVSTR_CAL_DURATION, "", "30"},
        {"no longer excluded", "45", "1-CA11", OVSTR_CAL_EXCLUDE, "N", "45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDefaultDuration(c.preference ? c.preference : "");
        Sql("UPDATE OV_ACTIVITY SET DURATION = 15 WHERE ROW_ID = '1-CA02'");
        COVBusComp* bc = Activity(c.id);
        ASSERT_TRUE(bc);
        EXPECT_EQ(Set(bc, c.field, c.value), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Get(bc, OVSTR_CAL_DURATION), c.duration);
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Column("OV_ACTIVITY", "IFNULL(DURATION, '')", c.id), c.duration);
    }
}

// The status whose code is "Done" (shown as "Completed") fills "Done" with the time of day once;
// another status empties it; "Done" given sets that status.
TEST_F(ActivityTest, StatusAndDoneFollowEachOther) {
    COVBusComp* bc = Activity("1-CA02");
    ASSERT_TRUE(bc);
    auto state = [&] { return omtest::Value(bc, kCalStatusField) + "|" + omtest::Value(bc, kCalDoneField); };
    EXPECT_EQ(bc->SetFieldValue(kCalStatusField, "Completed", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(state(), "Completed|12:00:00");
    // Later, the same status again in other letters: "Done" stays as it was.
    const COVDateTime later("05/04/1999 17:30:00");
    OVCalendarSetClock(&later);
    EXPECT_EQ(bc->SetFieldValue(kCalStatusField, "completed", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(state(), "completed|12:00:00");
    EXPECT_EQ(bc->SetFieldValue(kCalStatusField, "In Progress", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(state(), "In Progress|");
    EXPECT_EQ(bc->SetFieldValue(kCalDoneField, "08:30:00", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(state(), "Completed|08:30:00");
    EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Column("OV_ACTIVITY", "STATUS || '|' || DONE_TM", "1-CA02"), "Completed|08:30:00");
    // A status the list does not hold empties "Done" too.
    EXPECT_EQ(bc->SetFieldValue(kCalStatusField, "Postponed", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(state(), "Postponed|");
}

}  // namespace
