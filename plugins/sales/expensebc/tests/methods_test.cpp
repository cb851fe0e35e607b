// A new report's defaults from the preferences, the methods by name, and the refresh of the
// report's totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/tests/recording_observer.h"
#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace {

using exptest::LovCall;

class ExpenseMethodTest : public exptest::ExpenseTest {};

// "ChargeNum" and "CashAdvance" of the section "Expense" go into the new report; an empty one is
// passed over; the first refused value ends the new record ("Strict Expense Report" takes charge
// numbers of at most 8 characters and cash advances below 1000).
TEST_F(ExpenseMethodTest, ANewReportTakesItsChargeNumberAndCashAdvanceFromThePreferences) {
    struct Case {
        const char* name;
        bool strict;
        const char* chargeNum;
        const char* cashAdvance;
        uint16_t status;
        const char* refusedField;  // named by the refusal
        const char* stored;        // CHARGE_NUM|CASH_ADV_AMT|OWNER_LOGIN|STATUS once written
    };
    const Case cases[] = {
        {"both", false, "ORV-2041", "150", 0, nullptr, "ORV-2041|150|ORVDEMO|In Progress"},
        {"no charge number", false, "", "75", 0, nullptr, "|75|ORVDEMO|In Progress"},
        {"neither", false, "", "", 0, nullptr, "||ORVDEMO|In Progress"},
        {"both refused: the first", true, "ORV-2041-EXTRA", "5000", exptest::kMsgValueRefused, "Charge Number", nullptr},
        {"the second refused", true, "ORV-2041", "5000", exptest::kMsgValueRefused, "Cash Advance", nullptr},
        {"the first refused, the second empty", true, "ORV-2041-EXTRA", "", exptest::kMsgValueRefused, "Charge Number",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_model->SetPreference("Expense", "ChargeNum", c.chargeNum);
        m_model->SetPreference("Expense", "CashAdvance", c.cashAdvance);
        COVBCExprpt* bc = c.strict ? Strict() : Report();
        ASSERT_TRUE(bc);
        const size_t before = Sql("SELECT ROW_ID FROM OV_EXP_RPT").size();
        ASSERT_EQ(bc->NewRecord(0), c.status) << storetest::FirstMessage(*bc);
        if (c.status) {
            EXPECT_NE(storetest::FirstMessage(*bc).find(c.refusedField), std::string::npos)
                << storetest::FirstMessage(*bc);
            EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_EXP_RPT").size(), before);
            continue;
        }
        EXPECT_EQ(omtest::Value(bc, "Charge Number"), c.chargeNum);
        EXPECT_EQ(omtest::Value(bc, "Cash Advance"), c.cashAdvance);
        std::string id;
        ASSERT_EQ(bc->GetIdValue(id), 0);
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Stored("ifnull(CHARGE_NUM, '') || '|' || ifnull(CASH_ADV_AMT, '') || '|' || OWNER_LOGIN || '|' || STATUS", id),
                  c.stored);
    }
}

TEST_F(ExpenseMethodTest, CanSetExprptStatusAnswersZeroOr27125) {
    COVBCExprpt* bc = Report("1-TRP02");  // Submitted, another login's
    ASSERT_TRUE(bc);
    struct Case {
        std::vector<std::string> args;
        uint16_t status;
    };
    const Case cases[] = {
        {{"Approved"}, 0}, {{"Cancelled"}, 0}, {{"Paid"}, OVMSG_NO_ACTIVE_ROW}, {{}, OVMSG_NO_ACTIVE_ROW},
        {{"approved"}, OVMSG_NO_ACTIVE_ROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
        EXPECT_EQ(Invoke(bc, "CanSetExprptStatus", c.args), c.status);
        EXPECT_EQ(bc->GetErrorCode(), c.status);
    }
    EXPECT_EQ(omtest::Value(bc, "Status"), "Submitted");
}

// The four parts of the activity search joined with a blank after each of the first three that
// is not empty; a failed look-up is returned with the model's messages and no text.
TEST_F(ExpenseMethodTest, SetAutogenSearchSpecJoinsTheFourPartsOfTheList) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    std::string result;
    ASSERT_EQ(Invoke(bc, "SetAutogenSearchSpec", {}, result), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(result,
              "[Expense Related Flag] = 'Y' AND [Owner Id] = LoginId () AND [Expense Report Id] IS NULL AND [Started] <");

    struct Case {
        std::vector<std::string> parts;
        const char* joined;
    };
    const Case cases[] = {
        {{"A", "B", "C", "D"}, "A B C D"},
        {{"A", "", "C", "D"}, "A C D"},
        {{"", "", "", "D"}, "D"},
        {{"A", "B", "C", ""}, "A B C "},
        {{"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        std::vector<LovCall> calls;
        OVExpenseSetLovLookup([&](COVModelPhysDef&, const std::string& code, const std::string& type, std::string& display) {
            calls.emplace_back(code, type);
            display = c.parts[calls.size() - 1];
            return uint16_t{0};
        });
        ASSERT_EQ(Invoke(bc, "SetAutogenSearchSpec", {}, result), 0);
        EXPECT_EQ(result, c.joined);
        EXPECT_EQ(calls, (std::vector<LovCall>{{"EXPRPT_AUTOGEN_ACT_SRCHSPEC1", "EXPRPT_AUTOGEN"},
                                               {"EXPRPT_AUTOGEN_ACT_SRCHSPEC2", "EXPRPT_AUTOGEN"},
                                               {"EXPRPT_AUTOGEN_ACT_SRCHSPEC3", "EXPRPT_AUTOGEN"},
                                               {"EXPRPT_AUTOGEN_ACT_SRCHSPEC4", "EXPRPT_AUTOGEN"}}));
    }

    std::vector<LovCall> calls;
    constexpr uint16_t kRefused = 27525;
    RecordLookups(calls, kRefused);
    EXPECT_EQ(Invoke(bc, "SetAutogenSearchSpec", {}, result), kRefused);
    EXPECT_EQ(result, "");
    EXPECT_EQ(storetest::FirstMessage(*bc), storetest::FirstMessage(*m_model)) << "not the model's message";
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ExpenseMethodTest, TheExpenseTypesComeFromTheirLists) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    struct Case {
        const char* method;
        std::vector<std::string> args;
        const char* result;
    };
    const Case cases[] = {
        {"GetAutogenExptype", {}, "Meals"},
        {"GetExptype", {"Hotel"}, "Hotel"},
        {"GetExptype", {"taxi"}, "Taxi"},  // codes are looked up without regard to case too
        {"GetExptype", {"Boat"}, ""},      // no such code
        {"GetExptype", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.args.empty() ? "" : " " + c.args[0]));
        std::string result = "before";
        EXPECT_EQ(Invoke(bc, c.method, c.args, result), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(result, c.result);
    }
    // A failed look-up: its status, the model's messages behind it, no text.
    OVExpenseSetLovLookup([](COVModelPhysDef& model, const std::string&, const std::string&, std::string& display) {
        display = "half";
        model.SetErrorMsg(27525, "Item Types");
        return uint16_t{27525};
    });
    for (const char* method : {"GetAutogenExptype", "GetExptype"}) {
        SCOPED_TRACE(method);
        std::string result;
        EXPECT_EQ(Invoke(bc, method, {"Hotel"}, result), 27525);
        EXPECT_EQ(result, "");
        EXPECT_NE(storetest::FirstMessage(*bc).find("Item Types"), std::string::npos) << storetest::FirstMessage(*bc);
    }
}

// The long-operation pair reaches the component's first observer; a name in another case is not
// this component's and goes to the base, which knows it not.
TEST_F(ExpenseMethodTest, TheLongOperationPairReachesTheObserversAndOtherCasesGoToTheBase) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    COVRecordingObserver observer;
    const int registration = bc->RegNotifyObj(&observer);
    observer.Take();
    EXPECT_EQ(Invoke(bc, "NotifyBeginLongOp"), 0);
    EXPECT_EQ(observer.Take("NotifyBeginLongOp"), (std::vector<std::string>{"NotifyBeginLongOp"}));
    EXPECT_EQ(Invoke(bc, "NotifyEndLongOp"), 0);
    EXPECT_EQ(observer.Take("NotifyEndLongOp"), (std::vector<std::string>{"NotifyEndLongOp"}));
    bc->UnRegNotifyObj(registration);

    for (const char* name : {"setexprptstatus", "SETEXPRPTSTATUS", "CanSetExprptstatus", "refreshExprptTotal"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Invoke(bc, name, {"Submitted"}), OVMSG_METHOD_UNKNOWN);
        EXPECT_EQ(omtest::Value(bc, "Status"), "In Progress");
        EXPECT_FALSE(bc->IsCommitPending());
    }
}

// On the component named 24625 ("Expense Report") the items' group is queried again and put on
// its first record; "Per Diem" keeps its value, also once written.
TEST_F(ExpenseMethodTest, RefreshQueriesTheItemGroupAgainAndKeepsThePerDiem) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    COVBusComp* group = nullptr;
    ASSERT_EQ(bc->GetMvgBusComp("Item Converted Amount", group, 1), 0) << storetest::FirstMessage(*bc);
    // Its items by name, Air and Hotel.
    ASSERT_EQ(omtest::Rows(group, "Converted Amount"), (std::vector<std::string>{"310", "220"}));
    long row = -1;
    ASSERT_EQ(group->GetRowNum(row), 0);
    ASSERT_EQ(row, 2) << "rows are numbered from 1; Rows leaves the group on its last";
    // Behind the group's back: an item that sorts first.
    Sql("INSERT INTO OV_EXP_TEST_ITEM (ROW_ID, REPORT_ID, NAME, CONV_AMT) VALUES ('1-TIT9', '1-TRP01', 'Aa taxi', 20)");
    EXPECT_EQ(Invoke(bc, "RefreshExprptTotal"), 0) << storetest::FirstMessage(*bc);
    EXPECT_TRUE(group->IsExecuted());
    EXPECT_EQ(group->GetRowNum(row), 0);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(omtest::Value(group, "Converted Amount"), "20");
    EXPECT_EQ(omtest::Value(bc, "Per Diem"), "40");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Stored("PER_DIEM_AMT", "1-TRP01"), "40");
}

// A component of another name has no such group to query; the per diem is set and set back all
// the same. One whose set back is refused ("Strict Expense Report" wants more than 100) undoes the
// change, so that the made-up amount is never written.
TEST_F(ExpenseMethodTest, RefreshOnAnotherComponentAndARefusedSetBack) {
    Sql("UPDATE OV_EXP_RPT SET PER_DIEM_AMT = 250 WHERE ROW_ID = '1-TRP03'");
    COVBCExprpt* bc = Strict("1-TRP03");
    ASSERT_TRUE(bc);
    EXPECT_EQ(Invoke(bc, "RefreshExprptTotal"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Per Diem"), "250");

    bc = Strict("1-TRP01");
    ASSERT_TRUE(bc);
    const std::string stored = Stored("*", "1-TRP01");
    EXPECT_EQ(Invoke(bc, "RefreshExprptTotal"), exptest::kMsgValueRefused);
    EXPECT_EQ(bc->GetErrorCode(), exptest::kMsgValueRefused);
    EXPECT_EQ(omtest::Value(bc, "Per Diem"), "40");
    EXPECT_FALSE(bc->IsCommitPending());
    ASSERT_EQ(bc->WriteRecord(), 0);
    ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Stored("*", "1-TRP01"), stored);
}

}  // namespace
