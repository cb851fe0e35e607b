// The sample's own expense reports, on a copy of the built sample as a user of scripts/run has it:
// the reports the list view shows with their status, and the status actions taken on them, each
// written and its stamps read back with SQLite.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace {

class ExpenseSampleTest : public exptest::ExpenseTest {
protected:
    std::string Fixture() const override { return ""; }
};

TEST_F(ExpenseSampleTest, TheSampleReportsShowTheirStatus) {
    COVBCExprpt* bc = Report();
    ASSERT_TRUE(bc);
    std::vector<std::string> rows;
    for (uint16_t status = bc->Home(); status == 0; status = bc->NextRecord()) {
        std::string id;
        ASSERT_EQ(bc->GetIdValue(id), 0);
        rows.push_back(id + "|" + omtest::Value(bc, "Owner Login") + "|" + omtest::Value(bc, "Name") + "|" +
                       omtest::Value(bc, "Status"));
    }
    // The list sorts by the start of the period, which some share: compared by id.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0-XRP1|ORVDEMO|Lisbon customer visits|In Progress",
                        "0-XRP2|ORVDEMO|Northern accounts tour|Submitted",
                        "0-XRP3|ORVDEMO|Utrecht trade fair|Paid",
                        "0-XRP4|KVALENTE|Quarterly finance review travel|Submitted",
                        "0-XRP5|KVALENTE|Auditor training course|Submitted",
                    }));
}

// The sample user submits the report in progress, then approves, accepts and pays the other
// login's submitted one; approving their own submitted report is refused.
TEST_F(ExpenseSampleTest, TheStatusActionsOnTheSampleReportsStampWhoAndWhen) {
    struct Step {
        const char* id;
        const char* action;
        const char* status;   // stored afterwards
        const char* date;     // the stamp's date column; null: none
        const char* stamps;   // the other stamp columns afterwards
    };
    const Step steps[] = {
        {"0-XRP1", "Submitted", "Submitted", "SUBMIT_DT", "SUBMIT_FLG"},
        {"0-XRP2", "Approved", "Submitted", nullptr, "ifnull(APPR_BY, '') || ifnull(APPR_FLG, '')"},
        {"0-XRP4", "Approved", "Approved", "APPR_DT", "APPR_BY || '|' || APPR_BY_LOGIN || '|' || APPR_FLG"},
        {"0-XRP4", "Authorized", "Accepted", "ACCPT_DT", "ACCPT_BY || '|' || ACCPT_BY_LOGIN || '|' || ACCPT_FLG"},
        {"0-XRP4", "Part Paid", "Part Paid", nullptr, "APPR_FLG || ACCPT_FLG"},
        {"0-XRP4", "Paid", "Paid", nullptr, "APPR_FLG || ACCPT_FLG"},
    };
    const std::vector<std::string> stamps = {"Y", "", "0-EMP1|ORVDEMO|Y", "0-EMP1|ORVDEMO|Y", "YY", "YY"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(std::string(step.id) + " " + step.action);
        COVBCExprpt* bc = Report(step.id);
        ASSERT_TRUE(bc);
        const std::string before = StoredNow();
        ASSERT_EQ(Invoke(bc, "SetExprptStatus", {step.action}), 0) << storetest::FirstMessage(*bc);
        const std::string after = StoredNow();
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Stored("STATUS", step.id), step.status);
        EXPECT_EQ(Stored(step.stamps, step.id), stamps[i]);
        if (!step.date) continue;
        const std::string date = Stored(step.date, step.id);
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    // The submit stamp of the other login's report stays as the sample has it.
    EXPECT_EQ(Stored("SUBMIT_FLG || '|' || (SUBMIT_DT < APPR_DT)", "0-XRP4"), "Y|1");
}

}  // namespace
