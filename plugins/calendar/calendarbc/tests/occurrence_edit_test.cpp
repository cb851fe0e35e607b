// The edits of single occurrences of the weekly lunch (1-KS3, Mondays from 3 May 1999) through the
// calendar's manager, on the rows of tests/acts/calendar.sql: the calendar stands on a plain
// appointment of the occurrence's date (the date the edit is for), the manager on the series.
// What the edits wrote is read back from the copy's database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/calendar/calendarbc/tests/repeat_fixture.h"

namespace {

using caltest::CalendarRowsTest;
using caltest::Lines;

// The plain appointments the calendar stands on: one on each Monday the edits are for.
constexpr const char* kFirstMonday = "1-KA7";  // 3 May, the series' start
constexpr const char* kThirdMonday = "1-KA6";  // 17 May
constexpr const char* kFourthMonday = "1-KA8";  // 24 May

class OccurrenceEditTest : public CalendarRowsTest {
protected:
    std::string Fixture() const override { return "calendar"; }

    // May 1999 shown; the calendar on that plain appointment, the manager on the lunch's
    // occurrence of the same date.
    COVRepApptMgr* OnLunch(const char* plain, const std::string& occurrence) {
        m_calendar = Shown("05/01/1999", "06/01/1999");
        if (!m_calendar) return nullptr;
        EXPECT_EQ(m_calendar->PositionById(plain, 0), 0) << storetest::FirstMessage(*m_calendar);
        COVRepApptMgr* manager = m_calendar->GetRepApptMgr();
        for (size_t i = 0; i < manager->GetRepApptCount(); ++i)
            if (manager->GetRepAppt(i).GetId() == occurrence) {
                EXPECT_EQ(manager->PositionOnAppt(&manager->GetRepAppt(i)), 0) << storetest::FirstMessage(*manager);
                return manager;
            }
        ADD_FAILURE() << "no occurrence " << occurrence;
        return nullptr;
    }
    // The lunch's rows (the series and those made from it), one line each, in the order they were made.
    Lines LunchRows() const {
        return Sql("SELECT ROW_ID || '|' || ifnull(DESCRIPTION, '') || '|' || START_DT || '|' || ifnull(REPEAT_FLG, '') || '|' || "
                   "ifnull(REPEAT_FREQ, '') || '|' || ifnull(REPEAT_END_DT, '') || '|' || ifnull(OVERRIDE_TYPE, '') || '|' || "
                   "ifnull(SERIES_ID, '') || '|' || ifnull(ACTIVITY_UID, '') || '|' || OWNER_ID FROM OV_ACTIVITY "
                   "WHERE ROW_ID NOT LIKE '0-%' AND (DESCRIPTION LIKE '%lunch%' OR SERIES_ID = '1-KS3') ORDER BY CREATED, length(ROW_ID), ROW_ID");
    }
    // The lunch's occurrences in May, shown again.
    Lines LunchDates() {
        COVBCCalendar* calendar = Shown("05/01/1999", "06/01/1999");
        Lines dates;
        if (!calendar) return dates;
        const Lines lines = Occurrences(*calendar->GetRepApptMgr());
        for (const std::string& line : lines)
            if (line.find("lunch") != std::string::npos) dates.push_back(line.substr(line.find('|') + 1));
        return dates;
    }

    COVBCCalendar* m_calendar = nullptr;
};

constexpr const char* kSeries = "1-KS3|Weekly lunch|1999-05-03|Y|Weekly||||uid-weekly-lunch|0-EMP1";
constexpr const char* kOverride = "1-KV1|Weekly lunch, late|1999-05-10|Y|Weekly|1999-05-10|UPDATE|1-KS3||0-EMP1";

// Deleting the first occurrence deletes the series; a later one ends the series the day before.
TEST_F(OccurrenceEditTest, DeletingAnOccurrenceEndsTheSeriesOrDeletesItAtItsStart) {
    struct Case {
        const char* plain;
        const char* occurrence;
        Lines rows;
    };
    const Case cases[] = {
        {kThirdMonday, "1-KS305/17/1999",
         {"1-KS3|Weekly lunch|1999-05-03|Y|Weekly|1999-05-16|||uid-weekly-lunch|0-EMP1", kOverride}},
        {kFirstMonday, "1-KS305/03/1999", {kOverride}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occurrence);
        ASSERT_EQ(Sql("UPDATE OV_ACTIVITY SET REPEAT_END_DT = NULL WHERE ROW_ID = '1-KS3'"), Lines{});
        COVRepApptMgr* manager = OnLunch(c.plain, c.occurrence);
        ASSERT_TRUE(manager);
        ASSERT_EQ(manager->DeleteRecord(0), 0) << storetest::FirstMessage(*manager);
        EXPECT_EQ(LunchRows(), c.rows);
    }
    EXPECT_EQ(LunchDates(), Lines{});
}

// An occurrence made a plain appointment: a new row of its date with the edited values and the
// current employee, a "DELETE" override that takes it out of the series, the series unchanged.
TEST_F(OccurrenceEditTest, AnOccurrenceThatNoLongerRepeatsBecomesAnAppointmentOfItsOwn) {
    COVRepApptMgr* manager = OnLunch(kFourthMonday, "1-KS305/24/1999");
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->SetFieldValue("Repeating", "N", 0, 0), 0) << storetest::FirstMessage(*manager);
    ASSERT_EQ(manager->SetFieldValue("Description", "Lunch with the auditors", 0, 0), 0)
        << storetest::FirstMessage(*manager);
    ASSERT_EQ(manager->WriteRecord(), 0) << storetest::FirstMessage(*manager);

    const Lines rows = LunchRows();
    ASSERT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], kSeries);
    EXPECT_EQ(rows[1], kOverride);
    // The new rows, the plain appointment first; neither the uid nor the repeat fields are its.
    const std::string plainId = rows[2].substr(0, rows[2].find('|'));
    const std::string overrideId = rows[3].substr(0, rows[3].find('|'));
    EXPECT_EQ(rows[2].substr(plainId.size()), "|Lunch with the auditors|1999-05-24|||||||0-EMP1");
    EXPECT_EQ(rows[3].substr(overrideId.size()), "||1999-05-24|Y|Weekly|1999-05-24|DELETE|1-KS3||0-EMP1");
    EXPECT_EQ(Column("OV_ACTIVITY", "START_TM || '|' || DURATION || '|' || ALARM_FLG", plainId), "12:00:00|45|Y");

    // The calendar's current record is the new appointment: the override's record and entry take
    // its id, the old one kept in the calendar's map.
    COVRecord record;
    COVApptHeader entry(COVDate("05/24/1999"), COVTime("12:00:00"), 45, "Lunch with the auditors", "1-KS305/24/1999", 1,
                        nullptr);
    ASSERT_EQ(m_calendar->InitRepApptRec(&record, &manager->GetRepAppt(0)), 0) << storetest::FirstMessage(*m_calendar);
    ASSERT_EQ(manager->ProcessOverrideRec(&record, &entry), 0) << storetest::FirstMessage(*manager);
    EXPECT_EQ(entry.GetId(), plainId);
    EXPECT_FALSE(entry.IsGenerated());
    ASSERT_TRUE(entry.GetRecord());
    std::string value;
    ASSERT_EQ(m_calendar->GetRecFieldValue(entry.GetRecord(), "Id", value, 0), 0);
    EXPECT_EQ(value, plainId);
    ASSERT_EQ(m_calendar->GetRecFieldValue(&record, "Mod Id", value, 0), 0);
    EXPECT_EQ(value, Column("OV_ACTIVITY", "MODIFICATION_NUM", plainId));
    EXPECT_EQ(m_calendar->GetOverrideIds().at(plainId), manager->GetRepAppt(0).GetId());
    // Consumed: a second call changes nothing.
    entry = COVApptHeader(COVDate("05/24/1999"), COVTime(), 0, "", "kept", 1, nullptr);
    ASSERT_EQ(manager->ProcessOverrideRec(nullptr, &entry), 0);
    EXPECT_EQ(entry.GetId(), "kept");

    EXPECT_EQ(LunchDates(), (Lines{"05/03/1999|12:00:00|45|Weekly lunch", "05/10/1999|12:30:00|20|Weekly lunch, late",
                                   "05/17/1999|12:00:00|45|Weekly lunch", "05/31/1999|12:00:00|45|Weekly lunch"}));
}

// A change at a later occurrence splits the series there: a new series from that date with the
// change, the old one ending the day before; at the first occurrence the whole series changes.
TEST_F(OccurrenceEditTest, AChangedOccurrenceSplitsTheSeriesOrChangesItAtItsStart) {
    COVRepApptMgr* manager = OnLunch(kThirdMonday, "1-KS305/17/1999");
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->SetFieldValue("Description", "Weekly lunch upstairs", 0, 0), 0)
        << storetest::FirstMessage(*manager);
    ASSERT_EQ(manager->WriteRecord(), 0) << storetest::FirstMessage(*manager);
    Lines rows = LunchRows();
    ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "1-KS3|Weekly lunch|1999-05-03|Y|Weekly|1999-05-16|||uid-weekly-lunch|0-EMP1");
    EXPECT_EQ(rows[1], kOverride);
    const std::string newId = rows[2].substr(0, rows[2].find('|'));
    EXPECT_EQ(rows[2].substr(newId.size()), "|Weekly lunch upstairs|1999-05-17|Y|Weekly|||||0-EMP1");
    EXPECT_EQ(Column("OV_ACTIVITY", "START_TM || '|' || DURATION || '|' || ALARM_FLG || '|' || END_TM", newId),
              "12:00:00|45|Y|12:45:00");
    EXPECT_EQ(LunchDates(),
              (Lines{"05/03/1999|12:00:00|45|Weekly lunch", "05/10/1999|12:30:00|20|Weekly lunch, late",
                     "05/17/1999|12:00:00|45|Weekly lunch upstairs", "05/24/1999|12:00:00|45|Weekly lunch upstairs",
                     "05/31/1999|12:00:00|45|Weekly lunch upstairs"}));

    // At its first occurrence the old series changes as a whole, and nothing is made.
    manager = OnLunch(kFirstMonday, "1-KS305/03/1999");
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->SetFieldValue("Description", "Weekly lunch downstairs", 0, 0), 0)
        << storetest::FirstMessage(*manager);
    ASSERT_EQ(manager->WriteRecord(), 0) << storetest::FirstMessage(*manager);
    rows = LunchRows();
    ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "1-KS3|Weekly lunch downstairs|1999-05-03|Y|Weekly|1999-05-16|||uid-weekly-lunch|0-EMP1");
}

// A failed detach or split takes back what it made: the database refuses the override record, or
// the end of the old series, and the rows are what they were.
TEST_F(OccurrenceEditTest, AFailedDetachOrSplitLeavesTheRowsAsTheyWere) {
    struct Case {
        const char* refused;  // the trigger's condition
        const char* plain;
        const char* occurrence;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"INSERT ON OV_ACTIVITY WHEN NEW.OVERRIDE_TYPE = 'DELETE'", kFourthMonday, "1-KS305/24/1999", "Repeating", "N"},
        {"UPDATE ON OV_ACTIVITY WHEN NEW.ROW_ID = '1-KS3' AND NEW.REPEAT_END_DT IS NOT NULL", kThirdMonday,
         "1-KS305/17/1999", "Description", "Weekly lunch upstairs"},
    };
    const Lines before = LunchRows();
    const Lines all = Sql("SELECT count(*) FROM OV_ACTIVITY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ASSERT_EQ(Sql(std::string("CREATE TRIGGER REFUSED BEFORE ") + c.refused +
                      " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  Lines{});
        COVRepApptMgr* manager = OnLunch(c.plain, c.occurrence);
        ASSERT_TRUE(manager);
        ASSERT_EQ(manager->SetFieldValue(c.field, c.value, 0, 0), 0) << storetest::FirstMessage(*manager);
        EXPECT_NE(manager->WriteRecord(), 0);
        EXPECT_FALSE(storetest::FirstMessage(*manager).empty());
        manager->UndoRecord(0);
        ASSERT_EQ(Sql("DROP TRIGGER REFUSED"), Lines{});
        EXPECT_EQ(LunchRows(), before);
        EXPECT_EQ(Sql("SELECT count(*) FROM OV_ACTIVITY"), all);
    }
}

}  // namespace
