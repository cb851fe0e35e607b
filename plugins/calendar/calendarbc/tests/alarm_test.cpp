// The rules of COVBCActCal on a field set, with the clock at 4 May 1999, 12:00:00: an alarm only
// for an appointment that has not begun (or still repeats), the alarm switched off when the start
// moves into the past, and the repeating flag and end date following the repeat frequency. Values
// are written and read back from the copy's database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace {

using caltest::CalendarTest;

class AlarmTest : public CalendarTest {};

TEST_F(AlarmTest, AnAlarmIsTakenOnlyByAnAppointmentThatHasNotBegun) {
    struct Case {
        const char* id;
        uint16_t status;
    };
    const Case cases[] = {
        {"1-CA01", OVMSG_CAL_ALARM_TIME_PASSED},  // today, 09:00 has passed
        {"1-CA02", 0},                            // today at 15:00
        {"1-CA12", 0},                            // today at 12:00, the clock's time: not yet begun
        {"1-CA03", 0},                            // tomorrow
        {"1-CA04", OVMSG_CAL_ALARM_PAST},         // yesterday
        {"1-CS01", 0},                            // repeating, began weeks ago, last occurrence tomorrow
        {"1-CS02", OVMSG_CAL_ALARM_PAST},         // repeating, last occurrence today at 09:00
        {"1-CS04", 0},                            // repeating, last occurrence today at 16:00
        {"1-CS09", 0},                            // repeating, last occurrence today at 12:00, the clock's time
        {"1-CS05", OVMSG_CAL_ALARM_PAST},         // repeating, last occurrence yesterday
        {"1-CS03", 0},                            // repeating without an end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COVBusComp* bc = AnyActivity(c.id);
        ASSERT_TRUE(bc);
        EXPECT_EQ(Set(bc, OVSTR_CAL_ALARM, "Y"), c.status) << storetest::FirstMessage(*bc);
        if (c.status) {
            EXPECT_EQ(MessageNumbers(*bc).front(), c.status);
            EXPECT_EQ(Get(bc, OVSTR_CAL_ALARM), "N") << "a refused alarm is not stored";
        }
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Column("OV_ACTIVITY", "ALARM_FLG", c.id), c.status ? "N" : "Y");
    }
}

// Without the start date or time the rule needs, 27152 names the alarm field and the empty one by
// their display names; switching the alarm off needs neither.
TEST_F(AlarmTest, AnAlarmNeedsTheStartItComparesWith) {
    struct Case {
        const char* id;
        const char* emptyField;
    };
    const Case cases[] = {
        {"1-CA05", "Start Day"},   // no start date
        {"1-CA06", "Begins At"},   // today without a start time
        {"1-CS07", "Begins At"},   // repeating from today, without a start time
        {"1-CS06", "Begins At"},   // repeating, last occurrence today, without a start time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COVBusComp* bc = AnyActivity(c.id);
        ASSERT_TRUE(bc);
        bc->ActivateField(Name(bc, OVSTR_CAL_ALARM), "Reminder", "");
        bc->ActivateField(Name(bc, OVSTR_CAL_START_DATE), "Start Day", "");
        bc->ActivateField(Name(bc, OVSTR_CAL_START_TIME), "Begins At", "");
        EXPECT_EQ(Set(bc, OVSTR_CAL_ALARM, "y"), OVMSG_CAL_ALARM_NEEDS);
        EXPECT_EQ(storetest::FirstMessage(*bc), std::string("Reminder cannot be switched on while ") + c.emptyField +
                                                    " is empty.");
        EXPECT_EQ(Set(bc, OVSTR_CAL_ALARM, "N"), 0) << storetest::FirstMessage(*bc);
    }
}

// An appointment with an alarm whose start moves into the past keeps the new start and loses its
// alarm (27143); a move that stays ahead, or one of a repeating appointment, keeps the alarm.
TEST_F(AlarmTest, MovingTheStartIntoThePastSwitchesTheAlarmOff) {
    struct Case {
        const char* what;
        const char* id;
        uint16_t field;
        const char* value;
        uint16_t status;
        const char* storedDate;
        const char* storedTime;
        const char* alarm;
    };
    const Case cases[] = {
        {"to yesterday", "1-CA07", OVSTR_CAL_START_DATE, "05/03/1999", OVMSG_CAL_ALARM_OFF, "1999-05-03", "11:00:00", "N"},
        {"to today, its time passed", "1-CA07", OVSTR_CAL_START_DATE, "05/04/1999", OVMSG_CAL_ALARM_OFF, "1999-05-04",
         "11:00:00", "N"},
        {"to an earlier time tomorrow", "1-CA07", OVSTR_CAL_START_TIME, "08:00:00", 0, "1999-05-05", "08:00:00", "Y"},
        {"to an empty date", "1-CA07", OVSTR_CAL_START_DATE, "", OVMSG_CAL_ALARM_OFF, "", "11:00:00", "N"},
        {"a repeating one to yesterday", "1-CS08", OVSTR_CAL_START_DATE, "05/03/1999", 0, "1999-05-03", "09:00:00", "Y"},
        {"one without alarm to yesterday", "1-CA03", OVSTR_CAL_START_DATE, "05/03/1999", 0, "1999-05-03", "10:00:00",
         "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("UPDATE OV_ACTIVITY SET START_DT = '1999-05-05', START_TM = '11:00:00', ALARM_FLG = 'Y' WHERE ROW_ID = '1-CA07'");
        COVBusComp* bc = AnyActivity(c.id);
        ASSERT_TRUE(bc);
        EXPECT_EQ(Set(bc, c.field, c.value), c.status) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Get(bc, c.field), c.value);
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Column("OV_ACTIVITY", "IFNULL(START_DT, '') || '|' || START_TM || '|' || ALARM_FLG", c.id),
                  std::string(c.storedDate) + "|" + c.storedTime + "|" + c.alarm);
    }
}

// A frequency makes the appointment repeat and keeps its end date; no frequency ends the
// repeating and its end date.
TEST_F(AlarmTest, TheRepeatFrequencyDecidesWhetherTheAppointmentRepeats) {
    struct Case {
        const char* id;
        const char* frequency;
        const char* stored;
    };
    const Case cases[] = {
        {"1-CA10", "Weekly", "Weekly|Y|1999-06-30"},
        {"1-CS05", "Daily", "Daily|Y|1999-05-03"},
        {"1-CS01", "", "|N|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COVBusComp* bc = AnyActivity(c.id);
        ASSERT_TRUE(bc);
        EXPECT_EQ(Set(bc, OVSTR_CAL_FREQUENCY, c.frequency), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Column("OV_ACTIVITY", "IFNULL(REPEAT_FREQ, '') || '|' || REPEAT_FLG || '|' || IFNULL(REPEAT_END_DT, '')",
                         c.id),
                  c.stored);
    }
}

}  // namespace
