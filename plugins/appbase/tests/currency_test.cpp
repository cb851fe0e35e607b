// Currency rules: a task's amount follows a change of its currency code, converted at the rate of
// its exchange date; from or to an empty code nothing is converted; "UpdateCurrencyAll" converts
// and writes every task.
#include <gtest/gtest.h>

#include <string>

#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Value;

class CurrencyTest : public AppBaseTest {};

TEST_F(CurrencyTest, ACodeChangeConvertsTheAmountAtItsExchangeDate) {
    struct Case {
        const char* date;
        const char* from;
        const char* to;
        const char* want;
    };
    const Case cases[] = {
        {"06/01/2022", "AXR", "BLU", "20"},  // the rate of 2020
        {"06/01/2024", "AXR", "BLU", "30"},  // the rate of 2024
        {"06/01/2024", "", "BLU", "10"},     // from an empty code: nothing
        {"06/01/2024", "AXR", "", "10"},     // to an empty code: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.from + " to " + c.to);
        COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
        ASSERT_EQ(task->SetFieldValue("Currency Code", c.from, 0, 0), 0) << storetest::FirstMessage(*task);
        ASSERT_EQ(task->SetFieldValue("Exchange Date", c.date, 0, 0), 0) << storetest::FirstMessage(*task);
        ASSERT_EQ(task->SetFieldValue("Amount", "10", 0, 0), 0) << storetest::FirstMessage(*task);
        ASSERT_EQ(task->SetFieldValue("Currency Code", c.to, 0, 0), 0) << storetest::FirstMessage(*task);
        EXPECT_EQ(Value(task, "Amount"), c.want);
        task->UndoRecord(0);
    }
}

TEST_F(CurrencyTest, UpdateCurrencyAllConvertsAndWritesEveryRecord) {
    Sql("UPDATE OV_AB_TASK SET AMT = 5, CURCY_CD = 'AXR', EXCH_DT = '2021-03-01'");
    COVBusComp* task = UnderProject("AB Task", "0-ABP1");
    EXPECT_EQ(Invoke(task, "UpdateCurrencyAll", {"Currency Code", "AXR"}), "") << "another count: nothing";
    EXPECT_EQ(Sql("SELECT DISTINCT AMT FROM OV_AB_TASK"), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Invoke(task, "UpdateCurrencyAll", {"Currency Code", "AXR", "BLU"}), "");
    EXPECT_EQ(Sql("SELECT ROW_ID, AMT FROM OV_AB_TASK ORDER BY ROW_ID"),
              (std::vector<std::string>{"0-ABT1|10", "1-ABT2|10", "1-ABT3|10"}));
}

}  // namespace
