// The master forecast's period lists and period rules, its copy and the delete checks of master
// forecasts and periods, on copies of the sample (three years of periods, "Spring Outlook 2025"
// 0-MF1 from January to June 2025 with three forecasts, "Summer Outlook 2025" 0-MF2 from April
// to September with its history periods and one submitted forecast among three).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/tests/bc_rows.h"
#include "plugins/quotefcst/forecast_strings.h"
#include "plugins/quotefcst/tests/forecast_fixture.h"

namespace {

using fctest::Month;
using fctest::MonthName;

// Drives the master forecast component through the fixture's helpers and compares record values,
// statuses, messages and stored rows with expectations counted in months. A position is an index
// into the month list: Month gives its id, MonthName its name, and 0 is January 2025, so 35 is
// December 2027. NewMaster starts an unsaved record, Set or Pick changes it, and Periods reads the
// four period ids back as positions. The derived classes change the tables through SetupSql, so
// their rows must be in place before the component loads its month lists on its first query.
class MasterForecastTest : public fctest::ForecastTest {
protected:
    // A new master forecast, the forecast length 3.
    COVBCMasterForecast* NewMaster() {
        // The length is added to the start's position to give an end: a start of 5 gets the end 8,
        // which makes a span of four months, both ends counted. The expected positions of the
        // tests that use this helper rest on this value.
        Setting(kMFLengthKey, "3");
        COVBCMasterForecast* bc = MastersOn();
        if (!bc) return nullptr;
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. A failure here is recorded, but the test goes on with the component
        // it is given.
        EXPECT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Set(bc, "Name", "Case"), "");
        return bc;
    }
    // A period picked as a pick list does: its id, then its name.
    static std::string Pick(COVBusComp* bc, const std::string& field, int position) {
        // An empty text means success. The id goes first because the period rules judge it; when
        // they refuse it, their message is returned and the name is not touched.
        std::string result = Set(bc, field + " Id", Month(position));
        if (result.empty() && bc->SetFieldValue(field.c_str(), MonthName(position).c_str(), 1, 0))
            result = "name not set: " + storetest::FirstMessage(*bc);
        return result;
    }
    // The positions of the four periods, -1 for none: start, end, history start, history edit.
    std::vector<int> Periods(COVBCMasterForecast* bc) {
        std::vector<int> positions;
        for (const char* field : {"Start Period Id", "End Period Id", "History Start Period Id", "History Edit Period Id"}) {
            const std::string id = Value(bc, field);
            // The value -1 stands both for an empty field and for an id that FindPeriod does not
            // know, so a test that must tell the two apart has to read the field itself.
            positions.push_back(id.empty() ? -1 : bc->FindPeriod(id));
        }
        return positions;
    }
};

TEST_F(MasterForecastTest, ThePeriodListsHoldTheMonthsInTheComponentsOrder) {
    // The period component on a quarter with a search of its own: both come back.
    COVBusComp* periods = Get("Period");
    ASSERT_TRUE(periods);
    // The months have rank 3, so this search leaves them all out. The lists below can hold 36
    // months only if the load puts the search aside while it reads.
    ASSERT_EQ(periods->SetSearchSpec("[Rank] < 3"), 0);
    ASSERT_EQ(periods->Execute(0, 0, 0), 0);
    ASSERT_EQ(periods->PositionById("0-PQ252", 0), 0);

    COVBCMasterForecast* bc = MastersOn();
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->IsPeriodsPending(), 0);
    // The size is asserted, not just expected, because the loop below indexes up to 35 and a
    // shorter list would be read past its end.
    ASSERT_EQ(bc->GetPeriodIds().size(), 36u);
    // Both ends of the list and the step from December 2025 (11) to January 2026 (12) are probed,
    // so an order that goes wrong at a year's change shows.
    for (int p : {0, 1, 11, 12, 35}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(bc->GetPeriodIds()[static_cast<size_t>(p)], Month(p));
        EXPECT_EQ(bc->GetPeriodNames()[static_cast<size_t>(p)], MonthName(p));
        EXPECT_EQ(bc->FindPeriod(Month(p)), p);
    }
    // The lookup holds months, so the id of a period of another type gives -1 just as an unknown
    // id does.
    EXPECT_EQ(bc->FindPeriod("0-PQ251"), -1);
    EXPECT_EQ(bc->FindPeriod("0-PY25"), -1);

    std::string spec;
    periods->GetSearchSpec(spec);
    EXPECT_EQ(spec, "[Rank] < 3");
    EXPECT_EQ(Value(periods, "Id"), "0-PQ252");
}

// In a view that shows none of the period component's fields (the master forecast view) the
// fields read are made active for the query.
TEST_F(MasterForecastTest, ThePeriodListsDoNotNeedThePeriodFieldsShown) {
    COVBusComp* periods = Get("Period");
    ASSERT_TRUE(periods);
    // This has to come before MastersOn, whose query loads the month lists; done later, it would
    // not show that the load activates the fields it needs.
    ASSERT_EQ(periods->DeactivateFields(), 0);
    COVBCMasterForecast* bc = MastersOn();
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->GetPeriodIds().size(), 36u);
    EXPECT_EQ(bc->GetPeriodNames()[4], MonthName(4));
    // The dates read too: a date picks its month.
    ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Set(bc, "Date", "05/15/2025"), "");
    // May 15 lies in the fifth month, position 4. The start can be found only if the start and end
    // dates were read along with the ids and names.
    EXPECT_EQ(Value(bc, "Start Period Id"), Month(4));
}

class NoMonthTest : public MasterForecastTest {
    std::vector<std::string> SetupSql() const override {
        return {"UPDATE OV_PERIOD SET PERIOD_TYPE = 'Week' WHERE PERIOD_TYPE = 'Month'"};
    }
};

TEST_F(NoMonthTest, WithoutAMonthTheQueryFailsAndTheNextOneTriesAgain) {
    // The component is taken without a query, because the status of the failing Execute is what is
    // tested.
    COVBCMasterForecast* bc = Masters();
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->Execute(0, 0, 0), OVMSG_MF_NO_MONTH);
    EXPECT_EQ(storetest::FirstMessage(*bc), Message(OVMSG_MF_NO_MONTH, {}));
    // The pending flag outlives the failed load. It is what lets the next Execute load the lists
    // again instead of going on with empty ones.
    EXPECT_EQ(bc->IsPeriodsPending(), 1);
    EXPECT_TRUE(bc->GetPeriodIds().empty());

    // The type was overwritten, so the former months are recognized by their rank. Only those of
    // 2025 get the type back, and the 12 entries expected below show that the retry reads the
    // table afresh.
    Exec("UPDATE OV_PERIOD SET PERIOD_TYPE = 'Month' WHERE PERIOD_RANK = 3 AND START_DT < '2026-01-01'");
    EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(bc->IsPeriodsPending(), 0);
    EXPECT_EQ(bc->GetPeriodIds().size(), 12u);
}

// The period table without its key, so that two rows share an id: the later one is found.
class SharedIdTest : public MasterForecastTest {
    std::vector<std::string> SetupSql() const override {
        // A table created from a SELECT gets the rows but not the primary key, which would
        // otherwise reject the second row with the id 0-PM2501.
        return {"CREATE TABLE OV_PERIOD_COPY AS SELECT * FROM OV_PERIOD",
                "DROP TABLE OV_PERIOD",
                "ALTER TABLE OV_PERIOD_COPY RENAME TO OV_PERIOD",
                "INSERT INTO OV_PERIOD (ROW_ID, NAME, PERIOD_TYPE, START_DT, END_DT, PERIOD_RANK) VALUES "
                "('0-PM2501', 'January 2028', 'Month', '2028-01-01', '2028-01-31', 3)"};
    }
};

TEST_F(SharedIdTest, TwoPeriodsWithOneIdFindTheLaterOne) {
    COVBCMasterForecast* bc = MastersOn();
    ASSERT_TRUE(bc);
    // Both rows stay in the list: 36 months and the added January 2028, which comes last at
    // position 36. Only the lookup by id has to choose between them, so position 0 still holds the
    // id while FindPeriod answers 36.
    ASSERT_EQ(bc->GetPeriodIds().size(), 37u);
    EXPECT_EQ(bc->GetPeriodIds()[0], "0-PM2501");
    EXPECT_EQ(bc->FindPeriod("0-PM2501"), 36);
}

TEST_F(MasterForecastTest, TheStartPeriodMovesTheEndAndTheHistory) {
    struct Step {
        const char* field;
        int position;
    };
    struct Case {
        const char* what;
        std::vector<Step> before;
        int start;
        std::vector<int> periods;  // start, end, history start, history edit after the move
    };
    // In the second case the start 5 first gives the end 8. Moving it to 7 shifts everything by 2:
    // end 10, history start 4, history edit 6. In the third the shift is -1, which would take the
    // history start from 0 to -1, so it stays at 0. In the last there is no old start to measure a
    // shift from, so the history start becomes the smaller of 6 and the new start 3.
    const Case cases[] = {
        {"no start or end: the length", {}, 5, {5, 8, -1, -1}},
        {"the span kept, the history moved", {{"Start Period Id", 5}, {"History Start Period Id", 2}, {"History Edit Period Id", 4}},
         7, {7, 10, 4, 6}},
        {"history not below the first period", {{"Start Period Id", 1}, {"History Start Period Id", 0}}, 0, {0, 3, 0, -1}},
        {"no start: the smaller history", {{"History Start Period Id", 6}}, 3, {3, 6, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBCMasterForecast* bc = NewMaster();
        ASSERT_TRUE(bc);
        // The steps run through the same rules as the move under test, so their order matters: a
        // start set first has already filled the end.
        for (const Step& s : c.before) ASSERT_EQ(Set(bc, s.field, Month(s.position)), "") << s.field;
        EXPECT_EQ(Set(bc, "Start Period Id", Month(c.start)), "");
        EXPECT_EQ(Periods(bc), c.periods);
        EXPECT_EQ(Value(bc, "End Period"), MonthName(c.periods[1]));
        // Without a history start the position is -1, for which there is no month name to compare.
        if (c.periods[2] >= 0) {
            EXPECT_EQ(Value(bc, "History Start Period"), MonthName(c.periods[2]));
        }
        // The unsaved record is dropped so that the next case begins with empty periods and not
        // with those of this one.
        EXPECT_EQ(bc->UndoRecord(0), 0);
    }
}

TEST_F(MasterForecastTest, TheMovedPeriodsAreWritten) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    ASSERT_EQ(Set(bc, "Start Period Id", Month(5)), "");
    ASSERT_EQ(Set(bc, "History Start Period Id", Month(2)), "");
    ASSERT_EQ(Set(bc, "Start Period Id", Month(7)), "");
    std::string id = Value(bc, "Id");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    // The move from 5 to 7 carried the end from 8 to 10 and the history start from 2 to 4. One
    // write of the record has to store the fields the rules changed as well as the one that was
    // set.
    EXPECT_EQ(Column("OV_MSTR_FCST", "NAME, START_PER_ID, END_PER_ID, HIST_START_PER_ID", id),
              "Case|" + Month(7) + "|" + Month(10) + "|" + Month(4));
    // The periods themselves are untouched.
    EXPECT_EQ(Column("OV_PERIOD", "NAME", Month(10)), MonthName(10));
}

TEST_F(MasterForecastTest, AStartThatCannotBeMovedIsRefused) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    ASSERT_EQ(Set(bc, "Start Period Id", Month(30)), "");
    // The start 30 has the end 33, a span of 3. A start of 34 would need the end 37, beyond the
    // last position 35, so the move is refused as a whole and the message carries the id of the
    // present end.
    EXPECT_EQ(Set(bc, "Start Period Id", Month(34)), Failed(OVMSG_MF_PAST_LAST_PERIOD, {Month(33)}));
    EXPECT_EQ(Periods(bc), (std::vector<int>{30, 33, -1, -1}));
    // An existing quarter is refused with the same message as an id that does not exist, since the
    // rules know a period only through the month list.
    EXPECT_EQ(Set(bc, "Start Period Id", "0-PQ251"), Failed(OVMSG_MF_UNKNOWN_PERIOD, {"0-PQ251"}));
    EXPECT_EQ(Set(bc, "End Period Id", "0-NONE"), Failed(OVMSG_MF_UNKNOWN_PERIOD, {"0-NONE"}));
    // Without an end the past-the-end message names none.
    ASSERT_EQ(bc->UndoRecord(0), 0);
    bc = NewMaster();
    ASSERT_TRUE(bc);
    // With no end yet the length is used instead of a span: 34 + 3 = 37 is again beyond 35.
    EXPECT_EQ(Set(bc, "Start Period Id", Month(34)), Failed(OVMSG_MF_PAST_LAST_PERIOD, {""}));
}

TEST_F(MasterForecastTest, TheEndAndHistoryPeriodsStayInOrder) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    ASSERT_EQ(Pick(bc, "Start Period", (5)), "");
    // The start at 5 has already put the end at 8. The position 4 lies before the start and is
    // refused with the start's name; 5 itself is allowed, so a forecast of a single month is
    // valid.
    EXPECT_EQ(Pick(bc, "End Period", (4)), Failed(OVMSG_MF_END_BEFORE_START, {MonthName(5)}));
    EXPECT_EQ(Pick(bc, "End Period", (5)), "");
    // Without a history edit period the start is the limit.
    EXPECT_EQ(Pick(bc, "History Start Period", (6)), Failed(OVMSG_MF_HIST_START_AFTER, {MonthName(5)}));
    EXPECT_EQ(Pick(bc, "History Edit Period", (3)), "");
    // Once a history edit period is set it replaces the start as the upper limit: 4 would be
    // allowed by the start at 5 but not by the edit period at 3.
    EXPECT_EQ(Pick(bc, "History Start Period", (4)), Failed(OVMSG_MF_HIST_START_AFTER, {MonthName(3)}));
    EXPECT_EQ(Pick(bc, "History Start Period", (2)), "");
    // One position on each side of the allowed range, which runs from the history start 2 to the
    // start 5. The message names both limits whichever one is broken.
    for (int position : {1, 6}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Pick(bc, "History Edit Period", (position)),
                  Failed(OVMSG_MF_HIST_EDIT_OUTSIDE, {MonthName(2), MonthName(5)}));
    }
    // The refused picks left nothing behind: the four values are those of the last accepted picks.
    EXPECT_EQ(Periods(bc), (std::vector<int>{5, 5, 2, 3}));
}

// Each period of a master forecast is picked from the month periods in their order: the pick sets
// the id, the period rules move the others, and the names show at once and after the write.
TEST_F(MasterForecastTest, ThePeriodPickListsOfferTheMonthsAndSetTheNames) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    for (const char* field : {"Start Period", "End Period", "History Start Period", "History Edit Period"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(bc->HasPickList(field), 1);
        COVBusComp* pick = nullptr;
        ASSERT_EQ(bc->GetPickList(field, pick), 0) << storetest::FirstMessage(*bc);
        ASSERT_TRUE(pick);
        ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        const std::vector<std::string> names = omtest::Rows(pick, "Period");
        ASSERT_EQ(names.size(), 36u);
        EXPECT_EQ(names.front(), MonthName(0));
        // Position 13 is February 2026. It shows that the second year follows the first, which a
        // list sorted by month name would not give.
        EXPECT_EQ(names[13], MonthName(13));
        EXPECT_EQ(names.back(), MonthName(35));
    }
    struct Step {
        const char* field;
        int position;
    };
    // The history edit period is picked before the history start, so the start of 2 is checked
    // against the edit period 4. The end is not picked at all: the start's rule sets it to 8.
    for (const Step& s : {Step{"Start Period", 5}, Step{"History Edit Period", 4}, Step{"History Start Period", 2}}) {
        SCOPED_TRACE(s.field);
        COVBusComp* pick = nullptr;
        ASSERT_EQ(bc->GetPickList(s.field, pick), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        ASSERT_EQ(pick->PositionById(Month(s.position), 0), 0) << storetest::FirstMessage(*pick);
        // The pick writes the current row of the pick list into the master forecast, so the list
        // has to be queried and positioned first.
        ASSERT_EQ(pick->PickCurrentRow(), 0) << storetest::FirstMessage(*pick);
        EXPECT_EQ(Value(bc, s.field), MonthName(s.position));
    }
    EXPECT_EQ(Periods(bc), (std::vector<int>{5, 8, 2, 4}));
    EXPECT_EQ(Value(bc, "End Period"), MonthName(8));
    // A pick the rules refuse leaves the record as it was.
    COVBusComp* pick = nullptr;
    ASSERT_EQ(bc->GetPickList("End Period", pick), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
    ASSERT_EQ(pick->PositionById(Month(3), 0), 0) << storetest::FirstMessage(*pick);
    // Position 3 lies before the start 5. The refusal has to come back through the pick list's own
    // status, and the end must keep both its id and its name.
    EXPECT_NE(pick->PickCurrentRow(), 0);
    EXPECT_EQ(Value(bc, "End Period"), MonthName(8));
    const std::string id = Value(bc, "Id");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Column("OV_MSTR_FCST", "START_PER_ID, END_PER_ID, HIST_START_PER_ID, HIST_EDIT_PER_ID", id),
              Month(5) + "|" + Month(8) + "|" + Month(2) + "|" + Month(4));
    // Queried again so that the names below come from the stored ids and not from values left in
    // the record by the picks.
    ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->PositionById(id, 0), 0);
    EXPECT_EQ(Value(bc, "Start Period"), MonthName(5));
    EXPECT_EQ(Value(bc, "History Edit Period"), MonthName(4));
}

TEST_F(MasterForecastTest, TheDateSelectsTheStartPeriod) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    // The periods end with 2027, so no month holds this date. The date is still accepted, and the
    // periods stay empty instead of the record being refused.
    EXPECT_EQ(Set(bc, "Date", "01/01/2030"), "");
    EXPECT_EQ(Value(bc, "Date"), "01/01/2030");
    EXPECT_EQ(Periods(bc), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(Set(bc, "Date", "03/15/2025"), "");
    // March is position 2, and setting the start through the date runs the same rule as setting it
    // directly: the length 3 gives the end 5.
    EXPECT_EQ(Periods(bc), (std::vector<int>{2, 5, -1, -1}));
    EXPECT_EQ(Value(bc, "Start Period"), MonthName(2));
}

// January's end moved onto February's first day: that day is January's, the first in the list.
class BoundaryTest : public MasterForecastTest {
    std::vector<std::string> SetupSql() const override {
        return {"UPDATE OV_PERIOD SET END_DT = '2025-02-01' WHERE ROW_ID = '0-PM2501'"};
    }
};

TEST_F(BoundaryTest, ADateOnABoundaryTakesTheFirstPeriod) {
    COVBCMasterForecast* bc = NewMaster();
    ASSERT_TRUE(bc);
    // February 1 now lies in two months, since an end date belongs to its period. The search takes
    // the first match in list order, position 0; a day later only February matches.
    EXPECT_EQ(Set(bc, "Date", "02/01/2025"), "");
    EXPECT_EQ(Value(bc, "Start Period Id"), Month(0));
    EXPECT_EQ(Set(bc, "Date", "02/02/2025"), "");
    EXPECT_EQ(Value(bc, "Start Period Id"), Month(1));
}

TEST_F(MasterForecastTest, ACopyAdvancesTheDateAndItsPeriods) {
    // The unit and the number are read from this text, so the copy is expected three months on.
    Setting(kMFIntervalKey, "Every 3 Months");
    COVBCMasterForecast* bc = MastersOn("0-MF1");
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->CopyRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value(bc, "Date"), "04/15/2025");
    ASSERT_EQ(Set(bc, "Name", "Spring Outlook 2025 (next)"), "");
    const std::string id = Value(bc, "Id");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    // The original runs from position 0 to 5. Moved by three months it runs from 3 to 8, so the
    // span of the original is kept; no forecast length is set in this test.
    EXPECT_EQ(Column("OV_MSTR_FCST", "FCST_DT, START_PER_ID, END_PER_ID", id),
              "2025-04-15|" + Month(3) + "|" + Month(8));
}

TEST_F(MasterForecastTest, AnIntervalInWeeksIsRefusedAndTheCopyUndone) {
    Setting(kMFIntervalKey, "Every 2 weeks");
    COVBCMasterForecast* bc = MastersOn("0-MF1");
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->CopyRecord(0), OVMSG_MF_BAD_INTERVAL_UNIT);
    // The message quotes the unit as the setting spells it, here "weeks", along with the setting's
    // name, so the text of the setting must reach the message unchanged.
    EXPECT_EQ(storetest::FirstMessage(*bc),
              Message(OVMSG_MF_BAD_INTERVAL_UNIT, {"weeks", "Forecast Interval", "", "Master Forecast"}));
    EXPECT_EQ(bc->IsNewRecordPending(), 0);
    // With the copy undone there is nothing to write, so the write succeeds and the table keeps
    // the two master forecasts of the sample.
    EXPECT_EQ(bc->WriteRecord(), 0);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_MSTR_FCST"), std::vector<std::string>{"2"});
}

// A third master forecast without forecasts, and a forecast detail row.
class DeleteCheckTest : public MasterForecastTest {
    std::vector<std::string> SetupSql() const override {
        return {"INSERT INTO OV_MSTR_FCST (ROW_ID, NAME, FCST_DT) VALUES ('0-MF3', 'Autumn Outlook 2025', '2025-07-15')"};
    }
};

TEST_F(DeleteCheckTest, AMasterForecastWithForecastsAsksFirst) {
    struct Case {
        const char* id;
        uint16_t status;
    };
    // A submitted forecast outranks the plain finding that forecasts exist: 0-MF2 has both
    // submitted and other forecasts and gives the submitted status.
    const Case cases[] = {{"0-MF1", OVMSG_MF_HAS_FORECASTS}, {"0-MF2", OVMSG_MF_HAS_SUBMITTED}, {"0-MF3", 0}};
    COVBCMasterForecast* bc = MastersOn();
    ASSERT_TRUE(bc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(bc->PositionById(c.id, 0), 0);
        // Starts at a value that is neither answer, so that the 1 expected below must have been
        // set by the call. It is 1 even with a status other than 0: the status raises the
        // question, while the delete itself stays possible.
        int can = -1;
        EXPECT_EQ(bc->VerifyCanDelete(can), c.status) << storetest::FirstMessage(*bc);
        EXPECT_EQ(can, 1);
        // The forecast lists it opened are inactive again.
        for (const char* name : {"Person Forecast", "Managed Person Forecast", "All Person Forecast"}) {
            int active = -1;
            EXPECT_EQ(Forecast()->GetBCState(name, active), 1) << name;
            EXPECT_EQ(active, 0) << name;
        }
    }
    // A new record may go.
    ASSERT_EQ(bc->NewRecord(0), 0);
    int can = -1;
    EXPECT_EQ(bc->VerifyCanDelete(can), 0);
    EXPECT_EQ(can, 1);
}

// The forecast lists without their fields shown, as the view has those it does not show: the
// submitted forecast is found all the same.
TEST_F(DeleteCheckTest, TheSubmittedForecastIsFoundWithoutItsFieldShown) {
    for (const char* name : {"Person Forecast", "Managed Person Forecast", "All Person Forecast"}) {
        COVBusComp* forecasts = Get(name);
        ASSERT_TRUE(forecasts) << name;
        ASSERT_EQ(forecasts->DeactivateFields(), 0) << name;
        // Set before the check runs, so that it meets lists that are inactive and have no active
        // fields, and has to prepare them itself.
        forecasts->SetActiveState(0, 1, 0);
    }
    COVBCMasterForecast* bc = MastersOn("0-MF2");
    ASSERT_TRUE(bc);
    int can = -1;
    // OVMSG_MF_HAS_FORECASTS here would mean that the forecasts were found but the submitted one
    // was not recognized.
    EXPECT_EQ(bc->VerifyCanDelete(can), OVMSG_MF_HAS_SUBMITTED) << storetest::FirstMessage(*bc);
    EXPECT_EQ(can, 1);
}

TEST_F(DeleteCheckTest, AnActiveForecastListStaysActive) {
    COVBCMstrFcstChild* forecasts = Forecasts();
    ASSERT_TRUE(forecasts);
    COVBCMasterForecast* bc = MastersOn("0-MF3");
    ASSERT_TRUE(bc);
    int can = -1;
    EXPECT_EQ(bc->VerifyCanDelete(can), 0);
    int active = -1;
    EXPECT_EQ(Forecast()->GetBCState("Person Forecast", active), 1);
    // The check has to restore the state it found, not simply switch the lists off. This list was
    // in use before the check and stays active, while the managed list, not in use before, ends
    // inactive.
    EXPECT_EQ(active, 1);
    EXPECT_EQ(Forecast()->GetBCState("Managed Person Forecast", active), 1);
    EXPECT_EQ(active, 0);
}

TEST_F(DeleteCheckTest, APeriodInUseAsksFirst) {
    COVBusComp* periods = Get("Period");
    ASSERT_TRUE(periods);
    ASSERT_EQ(periods->Execute(0, 0, 0), 0);
    struct Case {
        const char* what;
        std::string id;
        uint16_t status;
    };
    // January 2025 starts 0-MF1, September 2025 (position 8) ends 0-MF2, and March 2025 (position
    // 2) is a history edit period. Each reference field needs its own case, because a check that
    // skipped one would still pass the others. Position 35 is used by no master forecast.
    const Case cases[] = {
        {"a start period", Month(0), OVMSG_MF_PERIOD_IN_USE},
        {"an end period", Month(8), OVMSG_MF_PERIOD_IN_USE},
        {"a history edit period", Month(2), OVMSG_MF_PERIOD_IN_USE},
        {"unused", Month(35), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(periods->PositionById(c.id, 0), 0);
        int can = -1;
        EXPECT_EQ(periods->VerifyCanDelete(can), c.status) << storetest::FirstMessage(*periods);
        EXPECT_EQ(can, 1);
        int active = -1;
        // The check opens the master forecast list to search it and must leave it inactive,
        // whether or not it found a use.
        EXPECT_EQ(Forecast()->GetBCState("Master Forecast", active), 1);
        EXPECT_EQ(active, 0);
    }
    // A period that is not yet written cannot be referred to, so the check gives 0.
    ASSERT_EQ(periods->NewRecord(0), 0);
    int can = -1;
    EXPECT_EQ(periods->VerifyCanDelete(can), 0);
    EXPECT_EQ(can, 1);
}

// A forecast detail row: every period counts as in use.
class DetailRowTest : public MasterForecastTest {
    std::vector<std::string> SetupSql() const override {
        return {"INSERT INTO O_PER_FCST_DTL (ROW_ID, PER_FCST_ID, SCENARIO_ID, START_PER_ID) VALUES "
                "('0-FD1', '0-PF1', '0-FSC1', '0-PM2501')"};
    }
};

TEST_F(DetailRowTest, AForecastDetailMakesAPeriodInUse) {
    COVBusComp* periods = Get("Period");
    ASSERT_TRUE(periods);
    ASSERT_EQ(periods->Execute(0, 0, 0), 0);
    // This month is unused in the test above, and the added detail row names another one, position
    // 0. The status therefore comes from the mere presence of a detail row, not from a match of
    // ids.
    ASSERT_EQ(periods->PositionById(Month(35), 0), 0);
    int can = -1;
    EXPECT_EQ(periods->VerifyCanDelete(can), OVMSG_MF_PERIOD_IN_USE);
    EXPECT_EQ(can, 1);
    int active = -1;
    // The detail list is opened for the check like the other lists and has to be inactive again
    // afterwards.
    EXPECT_EQ(Forecast()->GetBCState("Person Forecast Detail - Wide", active), 1);
    EXPECT_EQ(active, 0);
}

}  // namespace
