// The status machine: the display values looked up once and in their order, the transitions of
// every action from every status (on another's report and on the user's own), and the actions
// applied to reports and read back with SQLite, stamps and refusals included.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace {

using exptest::LovCall;

class ExpenseStatusTest : public exptest::ExpenseTest {};

TEST_F(ExpenseStatusTest, TheNineDisplayValuesAreLookedUpOnceInTheirOrder) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    std::vector<LovCall> calls;
    RecordLookups(calls);
    EXPECT_EQ(bc->SetExprptStatusLov(), 0) << storetest::FirstMessage(*bc);
    const std::vector<LovCall> order = {
        {"In Progress", "EXP_STATUS"}, {"Submitted", "EXP_STATUS"}, {"Approved", "EXP_STATUS"},
        {"Accepted", "EXP_STATUS"},    {"Rejected", "EXP_STATUS"},  {"Rejected", "EXP_STATUS"},
        {"Cancelled", "EXP_STATUS"},   {"Part Paid", "EXP_STATUS"}, {"Paid", "EXP_STATUS"},
    };
    EXPECT_EQ(calls, order);
    // Kept for the component's life: checks and actions look nothing up again.
    EXPECT_EQ(bc->SetExprptStatusLov(), 0);
    EXPECT_TRUE(bc->CanSetExprptStatus("Submitted", "In Progress"));
    EXPECT_EQ(bc->SetExprptStatus("Submitted"), 0);
    EXPECT_EQ(calls.size(), order.size());
}

// The third look-up fails: its status, the model's messages behind it; nothing is looked up
// again, and every check refuses rather than compare with values never loaded (an empty
// "Approved" would otherwise let a report without a status be authorized).
TEST_F(ExpenseStatusTest, AFailedLookUpIsReturnedAndEveryLaterCheckRefusesWithoutLookingAgain) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    std::vector<LovCall> calls;
    constexpr uint16_t kRefused = 27525;
    RecordLookups(calls, kRefused);
    EXPECT_EQ(bc->SetExprptStatusLov(), kRefused);
    EXPECT_EQ(bc->GetErrorCode(), kRefused);
    EXPECT_EQ(storetest::FirstMessage(*bc), storetest::FirstMessage(*m_model)) << "not the model's message";
    EXPECT_NE(storetest::FirstMessage(*bc).find("EXP_STATUS"), std::string::npos);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), (LovCall{"Approved", "EXP_STATUS"}));

    EXPECT_EQ(bc->SetExprptStatusLov(), kRefused);
    EXPECT_FALSE(bc->CanSetExprptStatus("Submitted", "In Progress"));
    EXPECT_FALSE(bc->CanSetExprptStatus("Authorized", ""));
    EXPECT_FALSE(bc->CanIUDBasedOnStatus("In Progress"));
    EXPECT_FALSE(bc->CanUpdate("Name"));
    EXPECT_FALSE(bc->CanDelete());
    EXPECT_EQ(bc->SetExprptStatus("Submitted"), kRefused);
    EXPECT_EQ(omtest::Value(bc, "Status"), "In Progress");
    EXPECT_EQ(calls.size(), 3u);
}

// The list's display values are what "Status" holds and is compared with; a code the list lacks
// stands for itself.
class ExpenseDisplayValueTest : public exptest::ExpenseTest {
protected:
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        Sql("UPDATE O_LST_OF_VAL SET VAL = 'Sent In' WHERE TYPE = 'EXP_STATUS' AND NAME = 'Submitted'");
        Sql("DELETE FROM O_LST_OF_VAL WHERE TYPE = 'EXP_STATUS' AND NAME = 'Approved'");
        Start();
    }
};

TEST_F(ExpenseDisplayValueTest, StatusHoldsTheDisplayValueOrTheCodeTheListLacks) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->SetExprptStatus("Submitted"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Status"), "Sent In");
    // The stored code text is no status of this language.
    EXPECT_FALSE(bc->CanSetExprptStatus("Approved", "Submitted"));
    EXPECT_EQ(bc->SetExprptStatus("Approved"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Status"), "Approved");
    EXPECT_EQ(bc->SetExprptStatus("Authorized"), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::Value(bc, "Status"), "Accepted");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Stored("STATUS", "1-TRP01"), "Accepted");
}

// Every action against every status, on a report of another login and on the user's own, whose
// "Owner Login" differs from the login only in case: the approving side's six actions are never
// the owner's.
TEST_F(ExpenseStatusTest, EveryActionAgainstEveryStatus) {
    const std::vector<std::string> statuses = {"",         "In Progress", "Submitted", "Cancelled", "Approved",
                                               "Accepted", "Rejected",    "Part Paid", "Paid",      "Closed"};
    struct Case {
        const char* action;
        std::set<std::string> from;
        bool approving;
    };
    const Case cases[] = {
        {"Submitted", {"", "In Progress", "Cancelled", "Rejected"}, false},
        {"Cancelled", {"Rejected", "In Progress", "Submitted"}, false},
        {"In Progress", {"", "Cancelled"}, false},
        {"Approved", {"Submitted"}, true},
        {"Rejected", {"Submitted"}, true},
        {"Authorized", {"Approved"}, true},
        {"Revoked", {"Approved"}, true},
        {"Part Paid", {"Accepted"}, true},
        {"Paid", {"Accepted", "Part Paid"}, true},
        {"Reopen", {}, false},     // no such action
        {"submitted", {}, false},  // names are compared exactly
        {"Accepted", {}, false},   // a status, not an action
    };
    for (const char* id : {"1-TRP02", "1-TRP10"}) {
        COVBCExprpt* bc = Report(id);
        ASSERT_TRUE(bc);
        const bool own = std::string(id) == "1-TRP10";
        for (const Case& c : cases)
            for (const std::string& status : statuses) {
                SCOPED_TRACE(std::string(id) + ": " + c.action + " from \"" + status + "\"");
                const bool allowed = c.from.count(status) && !(own && c.approving);
                EXPECT_EQ(bc->CanSetExprptStatus(c.action, status.c_str()), allowed ? 1 : 0);
            }
    }
}

// Each stamping action, and the one after, on another login's report in progress: written and
// read back; the date lies between the moments before and after the action.
TEST_F(ExpenseStatusTest, TheStampingActionsWriteTheirStampsThroughToPaid) {
    COVBCExprpt* bc = Report("1-TRP01");
    ASSERT_TRUE(bc);
    struct Step {
        const char* action;
        const char* status;
        const char* dateColumn;     // null: no stamp
        const char* otherColumns;   // read back after the date
        const char* otherValues;
    };
    const Step steps[] = {
        {"Submitted", "Submitted", "SUBMIT_DT", "SUBMIT_FLG", "Y"},
        {"Approved", "Approved", "APPR_DT", "APPR_BY || '|' || APPR_BY_LOGIN || '|' || APPR_FLG", "0-EMP1|ORVDEMO|Y"},
        {"Authorized", "Accepted", "ACCPT_DT", "ACCPT_BY || '|' || ACCPT_BY_LOGIN || '|' || ACCPT_FLG",
         "0-EMP1|ORVDEMO|Y"},
        {"Paid", "Paid", nullptr, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        const std::string before = StoredNow();
        ASSERT_EQ(Invoke(bc, "SetExprptStatus", {step.action}), 0) << storetest::FirstMessage(*bc);
        const std::string after = StoredNow();
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Stored("STATUS", "1-TRP01"), step.status);
        if (!step.dateColumn) continue;
        const std::string date = Stored(step.dateColumn, "1-TRP01");
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
        EXPECT_EQ(Stored(step.otherColumns, "1-TRP01"), step.otherValues);
    }
    // The earlier stamps stay; only the three actions stamp.
    EXPECT_EQ(Stored("SUBMIT_FLG || APPR_FLG || ACCPT_FLG", "1-TRP01"), "YYY");
}

// A refused action answers 0 and changes nothing: not the field, not the pending state, not the
// error stack, not the database.
TEST_F(ExpenseStatusTest, ARefusedActionAnswersZeroAndChangesNothing) {
    struct Case {
        const char* id;
        const char* action;
    };
    const Case cases[] = {
        {"1-TRP02", "Paid"},       // from Submitted
        {"1-TRP08", "Submitted"},  // Paid is final
        {"1-TRP10", "Paid"},       // the user's own report (Approved)
        {"0-XRP2", "Approved"},    // the user's own Submitted report of the sample
        {"0-XRP2", "Rejected"},
        {"1-TRP05", "Approved"},   // from Accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.action);
        COVBCExprpt* bc = Report(c.id);
        ASSERT_TRUE(bc);
        const std::string stored = Stored("*", c.id);
        const std::string status = omtest::Value(bc, "Status");
        bc->SetErrorMsg(27125);
        EXPECT_EQ(bc->SetExprptStatus(c.action), 0);
        EXPECT_EQ(bc->GetErrorCode(), 0);
        EXPECT_EQ(omtest::Value(bc, "Status"), status);
        EXPECT_FALSE(bc->IsCommitPending());
        EXPECT_EQ(Invoke(bc, "CanSetExprptStatus", {c.action}), OVMSG_NO_ACTIVE_ROW);
        ASSERT_EQ(bc->WriteRecord(), 0);
        EXPECT_EQ(Stored("*", c.id), stored);
    }
}

TEST_F(ExpenseStatusTest, WithoutACurrentRecordBothAnswer27125) {
    COVBCExprpt* bc = Report();
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->SetSearchSpec("Name", "'No such report'", 0, 0), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    bc->Home();
    ASSERT_NE(bc->CheckActiveRow(), 0);
    EXPECT_EQ(bc->SetExprptStatus("Submitted"), OVMSG_NO_ACTIVE_ROW);
    EXPECT_EQ(bc->GetErrorCode(), OVMSG_NO_ACTIVE_ROW);
    EXPECT_EQ(Invoke(bc, "SetExprptStatus", {"Submitted"}), OVMSG_NO_ACTIVE_ROW);
    EXPECT_EQ(Invoke(bc, "CanSetExprptStatus", {"Submitted"}), OVMSG_NO_ACTIVE_ROW);
}

// Both rejections leave the same text, from which a report is submitted again or cancelled; Paid
// comes from Accepted and from Part Paid, Part Paid only from Accepted.
TEST_F(ExpenseStatusTest, RejectionsShareTheirTextAndPaymentsFollowAcceptance) {
    struct Case {
        const char* id;
        std::vector<std::string> actions;
        const char* status;
        std::vector<std::string> allowedNext;
        std::vector<std::string> refusedNext;
    };
    const Case cases[] = {
        {"1-TRP02", {"Rejected"}, "Rejected", {"Submitted", "Cancelled"}, {"In Progress", "Approved", "Paid"}},
        {"1-TRP04", {"Revoked"}, "Rejected", {"Submitted", "Cancelled"}, {"In Progress", "Authorized", "Paid"}},
        {"1-TRP05", {"Part Paid"}, "Part Paid", {"Paid"}, {"Part Paid", "Cancelled"}},
        {"1-TRP05", {"Paid"}, "Paid", {}, {"Paid", "Part Paid", "Submitted", "Cancelled", "In Progress"}},
        {"1-TRP05", {"Part Paid", "Paid"}, "Paid", {}, {"Part Paid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.actions.back());
        COVBCExprpt* bc = Report(c.id);
        ASSERT_TRUE(bc);
        for (const std::string& action : c.actions) ASSERT_EQ(bc->SetExprptStatus(action.c_str()), 0);
        EXPECT_EQ(omtest::Value(bc, "Status"), c.status);
        for (const std::string& next : c.allowedNext) EXPECT_EQ(Invoke(bc, "CanSetExprptStatus", {next}), 0) << next;
        for (const std::string& next : c.refusedNext)
            EXPECT_EQ(Invoke(bc, "CanSetExprptStatus", {next}), OVMSG_NO_ACTIVE_ROW) << next;
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Stored("STATUS", c.id), c.status);
    }
}

// A stamp field refuses its value ("Strict Expense Report" wants an approver's login longer than
// 20 characters): every field the action set gets its value back, the refusal is returned, and
// nothing different is written.
TEST_F(ExpenseStatusTest, AnActionWhoseStampIsRefusedLeavesTheReportAsItWas) {
    COVBCExprpt* bc = Strict("1-TRP02");
    ASSERT_TRUE(bc);
    const char* columns = "STATUS || '|' || ifnull(APPR_DT, '') || '|' || ifnull(APPR_BY, '') || '|' || ifnull(APPR_FLG, '')";
    const std::string stored = Stored(columns, "1-TRP02");
    EXPECT_EQ(stored, "Submitted|||");
    EXPECT_EQ(bc->SetExprptStatus("Approved"), exptest::kMsgValueRefused);
    EXPECT_EQ(bc->GetErrorCode(), exptest::kMsgValueRefused);
    for (const char* field : {"Approved Date", "Approved By", "Approved By Login", "Approved Flag"})
        EXPECT_EQ(omtest::Value(bc, field), "") << field;
    EXPECT_EQ(omtest::Value(bc, "Status"), "Submitted");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Stored(columns, "1-TRP02"), stored);
    // The component goes on: an action without the refused stamp still works.
    EXPECT_EQ(bc->SetExprptStatus("Rejected"), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->WriteRecord(), 0);
    EXPECT_EQ(Stored("STATUS", "1-TRP02"), "Rejected");
}

}  // namespace
