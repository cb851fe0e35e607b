// The expense item component: its settings, amounts and update rules, spreading and unspreading,
// the next-day copy, generated items and the attendee lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objmgr/tests/recording_observer.h"
#include "plugins/sales/expensebc/exp_names.h"
#include "plugins/sales/expensebc/tests/item_fixture.h"

namespace {

using exptest::LovCall;

// Opens the item component through the object manager, calls it by field or by method name, and
// checks both what it returns and what plain SQL reads back from the tables. Item() releases the
// previous business object, so a pointer from an earlier call must not be used after the next one.
// A component loads its list-of-values settings once, so a test that needs particular answers
// installs them before the first call that uses them; they stay installed until replaced or until
// TearDown. The cases of a loop share one database, so rows changed by one pass are put back with
// SQL before the next.
class ItemTest : public exptest::ItemTest {};

// The lists in their order; every empty answer takes its default, the spacing by its rule.
TEST_F(ItemTest, SettingsLoadInOrderWithTheirDefaults) {
    // The hotel type is looked up twice, once for hotelType and once for hotelParentType, so the
    // list has eleven entries. The whole vector is compared, so a merged, dropped or reordered
    // look-up fails the test.
    const std::vector<LovCall> order{{"Mileage", "EXP_ITEM_TYPE"},
                                     {"Hotel", "EXP_ITEM_TYPE"},
                                     {"DeleteAutogenCmdType", "EXPRPT_AUTOGEN"},
                                     {"DeleteAutogenDftType", "EXPRPT_AUTOGEN"},
                                     {"DeleteAutogenCmdMenu", "EXPRPT_AUTOGEN"},
                                     {"Hotel", "EXP_ITEM_TYPE"},
                                     {"RefreshExpitmParent", "EXP_ITEM_AUTOREFRESH"},
                                     {"RefreshExphtlParent", "EXP_ITEM_AUTOREFRESH"},
                                     {"Delimiter", "EXP_ITEM_CONCAT"},
                                     {"DelimiterSp", "EXP_ITEM_CONCAT"},
                                     {"ToEndDate", "EXP_ITEM_SPREAD"}};
    // Declared outside the loop because the installed look-up holds a reference to it and is still
    // installed when the next pass opens its component.
    std::vector<LovCall> calls;
    struct Case {
        const char* spacing;
        const char* gives;
    };
    // An empty answer and "Space" both give one blank, "NoSpace" gives no text at all, and other
    // text such as "--" is used as it stands.
    for (const Case c : {Case{"", " "}, Case{"Space", " "}, Case{"NoSpace", ""}, Case{"--", "--"}}) {
        SCOPED_TRACE(c.spacing);
        COVBCExpitm* bc = Item("1-TXI1");
        ASSERT_TRUE(bc);
        // Cleared after Item(), so that a look-up made while opening, through the answers of the
        // previous pass, is not counted.
        calls.clear();
        // The refresh switch is answered with a lower-case "y", which leaves it off because the
        // comparison is case-sensitive. Codes missing from the map answer with an empty text, and
        // that is how the defaults below are reached.
        AnswerLookups(calls, {{"DelimiterSp", c.spacing}, {"RefreshExpitmParent", "y"}});
        ASSERT_EQ(bc->SetExpitmTypeLov(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(calls, order);
        const COVBCExpitm::Settings& s = bc->GetSettings();
        EXPECT_EQ(s.mileageType, "Mileage");
        EXPECT_EQ(s.hotelType, "Hotel");
        EXPECT_EQ(s.deleteCmdMode, "Nomore Autogen");
        EXPECT_EQ(s.deleteDftMode, "Redo Autogen");
        // No default replaces an empty menu text, unlike the two modes above it.
        EXPECT_EQ(s.deleteCmdMenu, "");
        EXPECT_EQ(s.hotelParentType, "Hotel");
        EXPECT_FALSE(s.refreshParentReport) << "only \"Y\" switches it on";
        EXPECT_FALSE(s.refreshParentHotel);
        EXPECT_EQ(s.delimiter, ";");
        EXPECT_EQ(s.delimiterSpacing, c.gives);
        EXPECT_FALSE(s.spreadToEndDate);
        // The second call on the same component must return 0 from what it already holds: calls
        // stays at 11 entries, where another load would make it 22.
        ASSERT_EQ(bc->SetExpitmTypeLov(), 0);
        EXPECT_EQ(calls.size(), order.size()) << "loaded once";
    }
}

// A failed look-up is returned with the model's message; the next call looks up again from the
// start, and the menu text method answers empty with the status.
TEST_F(ItemTest, AFailedLookupIsReturnedAndTriedAgain) {
    COVBCExpitm* bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    std::vector<LovCall> calls;
    // The third entry of the load order, DeleteAutogenCmdType, is the one that fails. The load
    // stops there, which is why three calls are expected and no fourth.
    RecordLookups(calls, 27525);
    // Starts with a text of its own, so that the empty result shows the method cleared it and did
    // not merely leave it alone.
    std::string menu = "before";
    EXPECT_EQ(Invoke(bc, "GetDeleteAutogenCmdMenu", {}, menu), 27525);
    EXPECT_EQ(menu, "");
    EXPECT_EQ(storetest::FirstMessage(*bc), storetest::FirstMessage(*m_model));
    EXPECT_EQ(calls.size(), 3u);
    OVExpenseSetLovLookup(nullptr);
    RecordLookups(calls);
    // Without this the three calls of the failed load would be counted too, giving 14 instead of
    // 11.
    calls.clear();
    EXPECT_EQ(Invoke(bc, "GetDeleteAutogenCmdMenu", {}, menu), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(menu, "Delete and Stop Generating");
    // Eleven means the load began again at the first list; going on from the failed third one
    // would have made only nine calls.
    EXPECT_EQ(calls.size(), 11u);
}

TEST_F(ItemTest, MileageAmountFollowsRateAndDistanceAndCannotBeTyped) {
    COVBCExpitm* bc = Item("1-TXI2");  // Mileage, 0.5 x 200 stored as 100
    ASSERT_TRUE(bc);
    // The lock applies to the user's entry only: the component itself still sets the amount when
    // rate or distance changes, as the next steps show with 0.5 x 150 = 75 and 0.4 x 150 = 60.
    EXPECT_FALSE(bc->CanUpdate("Amount"));
    ASSERT_EQ(bc->SetFieldValue("Mileage Distance", "150", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "75");
    ASSERT_EQ(bc->SetFieldValue("Mileage Rate", "0.4", 0, 0), 0);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "60");
    ASSERT_EQ(bc->SetFieldValue("Mileage Rate", "", 0, 0), 0);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "") << "an empty mileage amount empties the amount";
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    // ifnull makes NULL and an empty text look the same, so this checks only that no number is
    // left in the column.
    EXPECT_EQ(Items("ifnull(AMT, '')", "ROW_ID = '1-TXI2'"), (std::vector<std::string>{""}));

    // Another type takes the mileage amount when it becomes mileage.
    bc = Item("1-TXI1");  // Meals, 100
    ASSERT_TRUE(bc);
    EXPECT_TRUE(bc->CanUpdate("Amount"));
    // Rate and distance can be filled in on an item of another type without touching its amount.
    // The change of type is what applies them: 0.25 x 40 = 10 then replaces the typed 100, and the
    // amount is locked from there on.
    ASSERT_EQ(bc->SetFieldValue("Mileage Rate", "0.25", 0, 0), 0);
    ASSERT_EQ(bc->SetFieldValue("Mileage Distance", "40", 0, 0), 0);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "100") << "not a mileage item yet";
    ASSERT_EQ(bc->SetFieldValue("Expense Item Type", "Mileage", 0, 0), 0);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "10");
    EXPECT_FALSE(bc->CanUpdate("Amount"));
}

// The sample's hotel item 0-XIT2 has two nights of itemization (241 in all).
TEST_F(ItemTest, HotelAmountIsTheItemizationSumAndItsTypeIsKept) {
    COVBCExpitm* bc = Item("0-XIT2");
    ASSERT_TRUE(bc);
    EXPECT_EQ(omtest::Value(bc, "Hotel Item Count"), "2");
    // The type is locked because itemization exists below the item, not because it is a hotel: the
    // count of 2 above is what decides it.
    EXPECT_FALSE(bc->CanUpdate("Expense Item Type"));
    EXPECT_TRUE(bc->CanNavigateExpenseType());
    // Changed behind the component's back, so the new dinner amount can reach the item only if
    // UpdateExpitmAmount sums the itemization again. The sum rises by 12, from 241 to 253.
    Sql("UPDATE OV_EXP_ITEM SET DINNER_AMT = 40 WHERE ROW_ID = '0-XIT4'");
    ASSERT_EQ(Invoke(bc, "UpdateExpitmAmount"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "253");
    // Without itemization the type may change; a meal is no hotel to navigate to.
    bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    EXPECT_TRUE(bc->CanUpdate("Expense Item Type"));
    EXPECT_FALSE(bc->CanNavigateExpenseType());
    // On an item that is not a hotel the method succeeds and does nothing, so a caller need not
    // check the type first.
    ASSERT_EQ(Invoke(bc, "UpdateExpitmAmount"), 0);
    EXPECT_EQ(omtest::Value(bc, "Amount"), "100") << "not a hotel item";
}

TEST_F(ItemTest, SpreadCheck) {
    std::vector<LovCall> calls;
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        const char* type;
        const char* amount;
        const char* spread;
        bool toEnd;
        bool can;
    };
    // With the switch off the end date is not counted: 1 to 3 March gives two days and may be
    // spread, while 1 to 2 March gives one and may not. With the switch on, 1 to 2 March gives
    // two. At the upper end, 31 days between start and end are accepted and 32 are refused.
    const Case cases[] = {
        {"1 to 3 March, switch off", "03/01/2031", "03/03/2031", "Meals", "100", "N", false, true},
        {"1 to 3 March, switch on", "03/01/2031", "03/03/2031", "Meals", "100", "N", true, true},
        {"one day, switch off", "03/01/2031", "03/02/2031", "Meals", "100", "N", false, false},
        {"one day, switch on", "03/01/2031", "03/02/2031", "Meals", "100", "N", true, true},
        {"same day, switch on", "03/01/2031", "03/01/2031", "Meals", "100", "N", true, false},
        {"31 days", "03/01/2031", "04/01/2031", "Meals", "100", "N", false, true},
        {"32 days", "03/01/2031", "04/02/2031", "Meals", "100", "N", true, false},
        {"a hotel item", "03/01/2031", "03/03/2031", "Hotel", "100", "N", false, false},
        {"no amount", "03/01/2031", "03/03/2031", "Meals", "", "N", false, false},
        {"no end date", "03/01/2031", "", "Meals", "100", "N", false, false},
        {"a spread record", "03/01/2031", "03/03/2031", "Meals", "100", "Y", false, false},
        {"no type", "03/01/2031", "03/03/2031", "", "100", "N", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVBCExpitm* bc = Item("1-TXI1");
        ASSERT_TRUE(bc);
        // Has to come before the check below, which needs the switch; once the component has
        // loaded its settings, a new answer would no longer reach it.
        AnswerLookups(calls, {{"ToEndDate", c.toEnd ? "Y" : "N"}});
        // The values go into the current record only and are not written. UndoRecord at the end of
        // the pass drops them, so the stored row is the same for each case.
        for (auto [field, value] : {std::pair{"Start Date", c.start}, std::pair{"End Date", c.end},
                                    std::pair{"Expense Item Type", c.type}, std::pair{"Amount", c.amount},
                                    std::pair{"Spread", c.spread}})
            ASSERT_EQ(bc->SetFieldValue(field, value, 1, 0), 0) << field << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->CanSpreadExpitmRecord(), c.can ? 1 : 0);
        // The check is also reached by method name, and both ways must agree, since callers may
        // ask through either.
        EXPECT_EQ(bc->CanInvokeMethod("SpreadRecord"), c.can ? 1 : 0);
        bc->UndoRecord(0);
    }
}

// Show: the item becomes the first day; without the switch the end date is not a day of its own.
TEST_F(ItemTest, ShowSpreadLosesNoCent) {
    std::vector<LovCall> calls;
    struct Case {
        const char* toEnd;
        std::vector<std::string> rows;  // START_DT|END_DT|AMT|PARENT_ITEM_ID
    };
    // The last day takes what rounding leaves over: 100 over three days is 33.33 + 33.33 + 33.34,
    // while two days divide evenly into 50 each. The end date is emptied on each day, including
    // the first, which is the original row.
    const Case cases[] = {
        {"N", {"2031-03-01||50|", "2031-03-02||50|"}},
        {"Y", {"2031-03-01||33.33|", "2031-03-02||33.33|", "2031-03-03||33.34|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toEnd);
        // The previous pass left copies behind and turned the item itself into a single day, so
        // the copies are deleted and its end date and amount are set back.
        Sql("DELETE FROM OV_EXP_ITEM WHERE DESCRIPTION = 'Conference meals' AND ROW_ID <> '1-TXI1'");
        Sql("UPDATE OV_EXP_ITEM SET END_DT = '2031-03-03', AMT = 100 WHERE ROW_ID = '1-TXI1'");
        COVBCExpitm* bc = Item("1-TXI1");
        ASSERT_TRUE(bc);
        AnswerLookups(calls, {{"ToEndDate", c.toEnd}});
        // The copy flag: 26785 is "After", so each copy follows its record.
        EXPECT_EQ(bc->GetLocalString(OVSTR_EXP_COPY_AFTER), "After");
        COVRecordingObserver observer;
        const int registration = bc->RegNotifyObj(&observer);
        ASSERT_EQ(Invoke(bc, "SpreadShowRecord"), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(observer.Take("NotifyBeginLongOp").size(), 1u);
        // The observer lives on the stack of this pass, so it is taken off the component before it
        // goes out of scope.
        bc->UnRegNotifyObj(registration);
        EXPECT_EQ(Items("START_DT || '|' || ifnull(END_DT, '') || '|' || AMT || '|' || ifnull(PARENT_ITEM_ID, '')",
                        "DESCRIPTION = 'Conference meals'"),
                  c.rows);
        // The earliest day must still carry the original row id, which shows that the item was
        // changed in place and only the later days were added.
        EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_EXP_ITEM WHERE DESCRIPTION = 'Conference meals' ORDER BY START_DT").front(),
                  "1-TXI1");
    }
}

// A mileage item spreads its distance the same way, its amount following rate times distance.
TEST_F(ItemTest, ShowSpreadOfAMileageItemSpreadsTheDistance) {
    COVBCExpitm* bc = Item("1-TXI2");  // 0.5 x 200 over 1 to 3 March, the switch on in the sample
    ASSERT_TRUE(bc);
    ASSERT_EQ(Invoke(bc, "SpreadShowRecord"), 0) << storetest::FirstMessage(*bc);
    // The distance is rounded to two places and the last day takes the rest: 66.67 + 66.67 + 66.66
    // = 200. The amounts are 0.5 times each distance and are not rounded themselves, so 33.335 +
    // 33.335 + 33.33 still makes 100.
    EXPECT_EQ(Items("START_DT || '|' || MILEAGE_DIST || '|' || AMT", "DESCRIPTION = 'Site visits'"),
              (std::vector<std::string>{"2031-03-01|66.67|33.335", "2031-03-02|66.67|33.335", "2031-03-03|66.66|33.33"}));
}

// Hide: the item stays whole as the spread record, the day records below it; locked until unspread.
TEST_F(ItemTest, HideSpreadKeepsTheSpreadRecordAndItsChildren) {
    COVBCExpitm* bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    ASSERT_EQ(Invoke(bc, "SpreadHideRecord"), 0) << storetest::FirstMessage(*bc);
    // The spread record and its first day share a start date. Items() sorts an empty parent id
    // first, so the spread record comes before its day records. It keeps its span and its full
    // 100, and the day records add up to the same 100.
    EXPECT_EQ(Items("START_DT || '|' || ifnull(END_DT, '') || '|' || AMT || '|' || SPREAD_FLG || '|' || "
                    "ifnull(PARENT_ITEM_ID, '')",
                    "DESCRIPTION = 'Conference meals'"),
              (std::vector<std::string>{"2031-03-01|2031-03-03|100|Y|", "2031-03-01||33.33|N|1-TXI1",
                                        "2031-03-02||33.33|N|1-TXI1", "2031-03-03||33.34|N|1-TXI1"}));
    std::string id;
    ASSERT_EQ(bc->GetIdValue(id), 0);
    EXPECT_EQ(id, "1-TXI1") << "positioned on the spread record";
    // The amount could be typed on this item before the spread. While the flag is Y a change here
    // would no longer agree with the day records, so amount, exchange rate and type are refused
    // together.
    EXPECT_FALSE(bc->CanUpdate("Amount"));
    EXPECT_FALSE(bc->CanUpdate("Exchange Rate"));
    EXPECT_FALSE(bc->CanUpdate("Expense Item Type"));
    EXPECT_TRUE(bc->CanInvokeMethod("UnspreadRecord"));
    EXPECT_FALSE(bc->CanInvokeMethod("SpreadRecord"));
}

// A write refused by the database on the third copy takes every record back; the long operation
// is ended all the same.
TEST_F(ItemTest, ASpreadWhoseWriteFailsWritesNothing) {
    // One text made from the item rows serves as a fingerprint: a row added, removed or changed in
    // one of these columns gives a different text.
    const std::string before = Sql("SELECT group_concat(ROW_ID || START_DT || ifnull(END_DT, '') || AMT || SPREAD_FLG, ',') "
                                   "FROM OV_EXP_ITEM").front();
    // Both methods start from the same row without a reset in between, which works only because
    // the first failure leaves the database as it was.
    for (const char* method : {"SpreadHideRecord", "SpreadShowRecord"}) {
        SCOPED_TRACE(method);
        COVBCExpitm* bc = Item("1-TXI3");
        ASSERT_TRUE(bc);
        COVRecordingObserver observer;
        const int registration = bc->RegNotifyObj(&observer);
        // A trigger of the fixture refuses the item's third day, so earlier records of the same
        // spread have already been written when the error comes.
        EXPECT_NE(Invoke(bc, method), 0);
        // Whoever was told that a long operation began must also be told that it ended, exactly
        // once, even when the spread fails.
        EXPECT_EQ(observer.Take("NotifyEndLongOp").size(), 1u);
        bc->UnRegNotifyObj(registration);
        EXPECT_EQ(Sql("SELECT group_concat(ROW_ID || START_DT || ifnull(END_DT, '') || AMT || SPREAD_FLG, ',') "
                      "FROM OV_EXP_ITEM").front(),
                  before);
        // No transaction may stay open after the failure, and the record held in memory must be
        // back at 100 as well, not at one day's share.
        EXPECT_FALSE(bc->IsCommitPending());
        EXPECT_EQ(omtest::Value(bc, "Amount"), "100");
    }
}

TEST_F(ItemTest, UnspreadByMode) {
    struct Case {
        const char* mode;
        std::vector<std::string> children;  // REPORT_ID|PARENT_ITEM_ID of the day records
    };
    // "Amount" takes the day records off the spread record and puts them on its report, even
    // though their own report was emptied before the call. After "Remove" the day records still
    // exist and still point to the spread record.
    const Case cases[] = {
        {"Amount", {"0-XRP1|", "0-XRP1|", "0-XRP1|"}},
        {"Remove", {"0-XRP1|1-TXI1", "0-XRP1|1-TXI1", "0-XRP1|1-TXI1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Sql("DELETE FROM OV_EXP_ITEM WHERE DESCRIPTION = 'Conference meals' AND ROW_ID <> '1-TXI1'");
        // Hiding leaves the item's dates and amount alone, so after the day records are deleted
        // only the flag has to be set back.
        Sql("UPDATE OV_EXP_ITEM SET SPREAD_FLG = 'N' WHERE ROW_ID = '1-TXI1'");
        COVBCExpitm* bc = Item("1-TXI1");
        ASSERT_TRUE(bc);
        ASSERT_EQ(Invoke(bc, "SpreadHideRecord"), 0) << storetest::FirstMessage(*bc);
        // The day records lose their report while below the spread record, as a user may leave them.
        Sql("UPDATE OV_EXP_ITEM SET REPORT_ID = NULL WHERE PARENT_ITEM_ID = '1-TXI1'");
        // Under "Remove" the report is filled in again before the call, so the expected rows do
        // not depend on that mode restoring it.
        if (std::string(c.mode) == "Remove")
            Sql("UPDATE OV_EXP_ITEM SET REPORT_ID = '0-XRP1' WHERE PARENT_ITEM_ID = '1-TXI1'");
        ASSERT_EQ(Invoke(bc, "UnspreadRecord", {c.mode}), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Items("ifnull(REPORT_ID, '') || '|' || ifnull(PARENT_ITEM_ID, '')",
                        "DESCRIPTION = 'Conference meals' AND ROW_ID <> '1-TXI1'"),
                  c.children);
        // Both modes clear the flag on the spread record, so it counts as an ordinary item again.
        EXPECT_EQ(Items("SPREAD_FLG", "ROW_ID = '1-TXI1'"), (std::vector<std::string>{"N"}));
        std::string id;
        ASSERT_EQ(bc->GetIdValue(id), 0);
        EXPECT_EQ(id, "1-TXI1");
    }
    // Not a spread record: nothing to do.
    COVBCExpitm* bc = Item("1-TXI2");
    ASSERT_TRUE(bc);
    const std::string before = Sql("SELECT group_concat(ROW_ID || ifnull(PARENT_ITEM_ID, '') || SPREAD_FLG, ',') "
                                   "FROM OV_EXP_ITEM").front();
    EXPECT_FALSE(bc->CanInvokeMethod("UnspreadRecord"));
    // Called directly, past the CanInvokeMethod check, to show that the method itself returns 0
    // and changes no row when the item is not a spread record.
    EXPECT_EQ(bc->UnspreadExpitmRecord("Amount"), 0);
    EXPECT_EQ(Sql("SELECT group_concat(ROW_ID || ifnull(PARENT_ITEM_ID, '') || SPREAD_FLG, ',') FROM OV_EXP_ITEM").front(),
              before);
}

TEST_F(ItemTest, NextDayCopiesTheRecordOneDayLaterUnwritten) {
    COVBCExpitm* bc = Item("0-XIT3", "Expense Hotel Item");  // the first night of 0-XIT2
    ASSERT_TRUE(bc);
    // The expected date is worked out from the record's own start date, so the test holds no fixed
    // date for this sample row, and AddDays carries over the end of a month.
    const std::string start = omtest::Value(bc, "Start Date");
    COVDate day(start.c_str());
    day.AddDays(1);
    std::string next;
    day.GetAsString(next);
    const size_t rows = Sql("SELECT ROW_ID FROM OV_EXP_ITEM").size();
    ASSERT_EQ(Invoke(bc, "AddNextDayRecord"), 0) << storetest::FirstMessage(*bc);
    EXPECT_TRUE(bc->IsNewRecordPending());
    EXPECT_EQ(omtest::Value(bc, "Start Date"), next);
    EXPECT_EQ(omtest::Value(bc, "End Date"), "");
    EXPECT_EQ(omtest::Value(bc, "Room Amount"), "95");
    EXPECT_EQ(omtest::Value(bc, "Room Tax Amount"), "9.5");
    EXPECT_EQ(omtest::Value(bc, "Room Other Tax Amount"), "2");
    // The copy exists only as a pending new record. The caller still has to write it or, as here,
    // undo it.
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_EXP_ITEM").size(), rows) << "not written";
    bc->UndoRecord(0);

    // A span moves as a whole; without a current row, 27125.
    bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    ASSERT_EQ(Invoke(bc, "AddNextDayRecord"), 0);
    // Start and end both move by one day, so 1 to 3 March becomes 2 to 4 March and the length of
    // the span is kept.
    EXPECT_EQ(omtest::Value(bc, "Start Date"), "03/02/2031");
    EXPECT_EQ(omtest::Value(bc, "End Date"), "03/04/2031");
    bc->UndoRecord(0);
    // A search that matches nothing still executes with 0; it only leaves the component without a
    // current row, which is the state the next call needs.
    bc->SetSearchSpec("[Description] = 'none such'");
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    bc->Home();
    EXPECT_EQ(Invoke(bc, "AddNextDayRecord"), OVMSG_EXP_NO_RECORD);
}

// The sample's meal 0-XIT7 was generated from activity 0-XAC1 (expense related, on 0-XRP1).
TEST_F(ItemTest, DeletingAGeneratedItemGivesTheActivityBack) {
    struct Case {
        const char* name;
        bool command;
        const char* activity;  // EXP_RPT_ID|EXP_RELATED_FLG afterwards
    };
    // The item goes in both cases and the activity loses its report in both. Only the flag
    // differs: the command sets EXP_RELATED_FLG to N, while a plain delete leaves it at Y.
    const Case cases[] = {
        {"the command, Nomore Autogen", true, "|N"},
        {"a plain delete, Redo Autogen", false, "|Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the previous pass changed. On the first pass the item is still there, and
        // INSERT OR IGNORE leaves the sample's own row as it is.
        Sql("UPDATE OV_ACTIVITY SET EXP_RPT_ID = '0-XRP1', EXP_RELATED_FLG = 'Y' WHERE ROW_ID = '0-XAC1'");
        Sql("INSERT OR IGNORE INTO OV_EXP_ITEM (ROW_ID, REPORT_ID, ACTIVITY_ID, TYPE, START_DT, AMT, SPREAD_FLG) "
            "VALUES ('0-XIT7', '0-XRP1', '0-XAC1', 'Meals', '2031-03-05', 64.8, 'N')");
        COVBCExpitm* bc = Item("0-XIT7");
        ASSERT_TRUE(bc);
        EXPECT_TRUE(bc->CanInvokeMethod("CanDeleteAutogenExpitm"));
        // The plain delete goes through DeleteRecord, not through a named method, so the activity
        // must be updated by the component's own delete handling as well.
        ASSERT_EQ(c.command ? Invoke(bc, "DeleteAutogenExpitm") : bc->DeleteRecord(0), 0) << storetest::FirstMessage(*bc);
        EXPECT_TRUE(Sql("SELECT ROW_ID FROM OV_EXP_ITEM WHERE ROW_ID = '0-XIT7'").empty());
        EXPECT_EQ(Sql("SELECT ifnull(EXP_RPT_ID, '') || '|' || EXP_RELATED_FLG FROM OV_ACTIVITY WHERE ROW_ID = '0-XAC1'"),
                  (std::vector<std::string>{c.activity}));
    }
}

// A missing activity fails with 27125 and keeps the item; an id holding a double quote is a
// literal and touches no other activity.
TEST_F(ItemTest, AGeneratedItemWhoseActivityIsGoneIsKept) {
    const std::string activities = Sql("SELECT group_concat(ROW_ID || ifnull(EXP_RPT_ID, '') || ifnull(EXP_RELATED_FLG, ''), ',') "
                                       "FROM OV_ACTIVITY").front();
    // Put between double quotes without escaping, the second id would read as a condition that is
    // true for every activity. The fingerprint taken above would then change, while a correctly
    // quoted id finds no activity and fails just like 9-NONE.
    for (const char* activity : {"9-NONE", "x\" OR \"a\"<>\""}) {
        SCOPED_TRACE(activity);
        Sql(std::string("UPDATE OV_EXP_ITEM SET ACTIVITY_ID = '") + activity + "' WHERE ROW_ID = '0-XIT7'");
        // The item need not be restored between the two ways of deleting, because a refused delete
        // has to leave it in place.
        for (bool command : {true, false}) {
            COVBCExpitm* bc = Item("0-XIT7");
            ASSERT_TRUE(bc);
            EXPECT_EQ(command ? Invoke(bc, "DeleteAutogenExpitm") : bc->DeleteRecord(0), OVMSG_EXP_NO_RECORD);
            EXPECT_EQ(Sql("SELECT ACTIVITY_ID FROM OV_EXP_ITEM WHERE ROW_ID = '0-XIT7'"),
                      (std::vector<std::string>{activity}));
            EXPECT_EQ(Sql("SELECT group_concat(ROW_ID || ifnull(EXP_RPT_ID, '') || ifnull(EXP_RELATED_FLG, ''), ',') "
                          "FROM OV_ACTIVITY").front(),
                      activities);
        }
    }
    // Not a generated item: the command does nothing.
    COVBCExpitm* bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    EXPECT_FALSE(bc->CanInvokeMethod("CanDeleteAutogenExpitm"));
    // The command can be called on an item without an activity: it returns 0 and does not fall
    // back to a plain delete, so the row stays.
    EXPECT_EQ(Invoke(bc, "DeleteAutogenExpitm"), 0);
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_EXP_ITEM WHERE ROW_ID = '1-TXI1'").size(), 1u);
}

// After a write and a delete the report's item totals are queried again, only with the switch on.
TEST_F(ItemTest, AWriteAndADeleteRefreshTheReportTotals) {
    std::vector<LovCall> calls;
    for (const char* refresh : {"Y", "N"}) {
        SCOPED_TRACE(refresh);
        // Installed before the item is opened, so that the component cannot have loaded the other
        // value of the switch.
        AnswerLookups(calls, {{"RefreshExpitmParent", refresh}});
        COVBCExpitm* bc = Item("1-TXI1");
        ASSERT_TRUE(bc);
        COVBusComp* group = nullptr;
        // The observer is placed on the group of item amounts below the report, because a refresh
        // shows up there as one more execute.
        ASSERT_EQ(m_report->GetMvgBusComp("Item Converted Amount", group, 1), 0) << storetest::FirstMessage(*m_report);
        COVRecordingObserver observer;
        const int registration = group->RegNotifyObj(&observer);
        // Drops what was collected up to here, so that the counts below start with the write.
        observer.Take();
        ASSERT_EQ(bc->SetFieldValue("Amount", "120", 0, 0), 0);
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(observer.Take("NotifyExecute").size(), std::string(refresh) == "Y" ? 1u : 0u);
        ASSERT_EQ(bc->DeleteRecord(0), 0) << storetest::FirstMessage(*bc);
        // Take removes what it returns, so this counts the execute caused by the delete alone and
        // not the one from the write.
        EXPECT_EQ(observer.Take("NotifyExecute").size(), std::string(refresh) == "Y" ? 1u : 0u);
        group->UnRegNotifyObj(registration);
        // The delete above was real, so the row is inserted again for the next pass with the
        // values it had at the start.
        Sql("INSERT INTO OV_EXP_ITEM (ROW_ID, REPORT_ID, TYPE, DESCRIPTION, START_DT, END_DT, AMT, SPREAD_FLG) VALUES "
            "('1-TXI1', '0-XRP1', 'Meals', 'Conference meals', '2031-03-01', '2031-03-03', 100, 'N')");
    }
}

TEST_F(ItemTest, AttendeeLists) {
    std::vector<LovCall> calls;
    struct Case {
        const char* field;
        std::map<std::string, std::string> lov;
        const char* value;
    };
    // Without answers the separator is ";" and one blank, so the second case gives the same text
    // as the first. A delimiter that brings its own blanks, as " / " does, is paired with
    // "NoSpace". The empty value in the last case means that only the separator ",--" is searched
    // for, not the whole text.
    const Case cases[] = {
        {"Employee List", {{"Delimiter", ";"}, {"DelimiterSp", "Space"}}, "Mara Lindqvist; Kasia Valente"},
        {"Employee List", {}, "Mara Lindqvist; Kasia Valente"},
        {"Contact List", {{"Delimiter", " / "}, {"DelimiterSp", "NoSpace"}}, "Helen Ashworth / Ana Moreira"},
        {"Contact Title List", {}, "Helen Ashworth (Dr.); Ana Moreira (Ms.)"},
        {"Contact Account List", {{"Delimiter", ","}, {"DelimiterSp", "--"}}, ""},
    };
    COVBCExpitm* bc = Item("0-XIT6");
    ASSERT_TRUE(bc);
    const std::string accounts = omtest::Value(bc, "Contact Account List");
    EXPECT_NE(accounts.find("Ana Moreira ("), std::string::npos) << accounts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        AnswerLookups(calls, c.lov);
        bc = Item("0-XIT6");
        ASSERT_TRUE(bc);
        const std::string value = omtest::Value(bc, c.field);
        if (*c.value) {
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_NE(value.find(",--"), std::string::npos) << value;
        }
    }
    // No attendee leaves the value as the definition gives it.
    bc = Item("0-XIT1");
    ASSERT_TRUE(bc);
    EXPECT_EQ(omtest::Value(bc, "Employee List"), "");
}

// Fall-backs, a field without a group, and the cut on a whole character.
TEST_F(ItemTest, AttendeeListsFallBackAndAreCut) {
    if (m_bo) m_bo->Release();
    // Opened by hand because Item() goes through the report's business object, while these
    // definitions belong to another one. The cast also checks that this component is of the same
    // class.
    m_bo = BusObj("Expense Plain");
    ASSERT_TRUE(m_bo);
    auto* bc = dynamic_cast<COVBCExpitm*>(BusComp(m_bo, "Expense Plain Item"));
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
    bc->Home();
    ASSERT_EQ(bc->PositionById("0-XIT6", 0), 0);
    // This component's definitions join name and title with " - ", where the one in the previous
    // test puts the title in brackets.
    EXPECT_EQ(omtest::Value(bc, "Contact Title List"), "Helen Ashworth - Dr.; Ana Moreira - Ms.");
    EXPECT_NE(omtest::Value(bc, "Contact Account List").find("Ana Moreira - "), std::string::npos);
    std::string value;
    // A field whose group is missing fails with a status when it is read and does not pass as an
    // empty list. The message names the field that could not be reached.
    EXPECT_EQ(bc->FieldValue("Employee List", value), OVMSG_EXP_NO_GROUP);
    EXPECT_NE(storetest::FirstMessage(*bc).find("Employee Last Name"), std::string::npos);
    // 18 bytes: "Zoë Łukasiewicz" is 17, the 18th is the first half of the "ó" after it.
    ASSERT_EQ(bc->PositionById("1-TXI1", 0), 0);
    EXPECT_EQ(omtest::Value(bc, "Contact List"), "Zoë Łukasiewicz");
    // size() counts bytes, not characters: the name has 15 characters, two of which take two bytes
    // each in UTF-8. Cutting at 18 would leave half a character, so the cut falls back to 17.
    EXPECT_EQ(omtest::Value(bc, "Contact List").size(), 17u);
}

TEST_F(ItemTest, MethodsByName) {
    COVBCExpitm* bc = Item("1-TXI1");
    ASSERT_TRUE(bc);
    struct Case {
        const char* method;
        int can;
    };
    // The three spread names share one answer. DeleteAutogenExpitm can be invoked even on an item
    // that was not generated, so a caller that wants to offer it only where it has an effect asks
    // CanDeleteAutogenExpitm. Names are case-sensitive: "spreadrecord" is refused here and is an
    // unknown method when invoked.
    const Case cases[] = {
        {"SpreadRecord", 1},          {"SpreadHideRecord", 1},       {"SpreadShowRecord", 1},
        {"UnspreadRecord", 0},        {"CanDeleteAutogenExpitm", 0}, {"DeleteAutogenExpitm", 1},
        {"CanNavigateExpenseType", 0}, {"HasActiveRow", 1},          {"AddNextDayRecord", 1},
        {"GetDeleteAutogenCmdMenu", 1}, {"UpdateExpitmAmount", 1},    {"spreadrecord", 0},
        {"IsExecuted", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(bc->CanInvokeMethod(c.method), c.can);
    }
    std::string menu;
    EXPECT_EQ(Invoke(bc, "GetDeleteAutogenCmdMenu", {}, menu), 0);
    EXPECT_EQ(menu, "Delete and Stop Generating");
    EXPECT_EQ(Invoke(bc, "HasActiveRow"), 0);
    EXPECT_EQ(Invoke(bc, "spreadrecord"), OVMSG_METHOD_UNKNOWN);
    // A new item takes the mileage rate and payment type of the preferences.
    m_model->SetPreference("Expense", "MileageRate", "0.35");
    m_model->SetPreference("Expense", "PaymentType", "Cash");
    // The preferences have to be set before this call, because the new record takes its starting
    // values from them while it is being made.
    ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Mileage Rate"), "0.35");
    EXPECT_EQ(omtest::Value(bc, "Payment Type"), "Cash");
    bc->UndoRecord(0);
    EXPECT_FALSE(bc->CanInvokeMethod("HasActiveRow") && bc->IsNewRecordPending());
}

}  // namespace
