// The expression-test component on records of the sample database with the special components'
// tables: what an expression parses to, evaluates to in the expected class, and whether that
// matches the record's expectation.
#include <gtest/gtest.h>

#include <string>

#include "common/datum.h"
#include "objmgr/special/bc_expr_test.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

// Returned both when "Test Result" is read with a stored type that names no value class and when
// such a type is set in the field "Type".
constexpr uint16_t kNoValueClass = 27467;

// The members are pasted into an INSERT as they are. A single quote in one would end its literal,
// and amount goes in without quotes, so it has to be a valid SQL number.
struct ExprCase {
    const char* expression;
    const char* type;
    const char* isNull;
    const char* result;
    const char* amount;
};

class ExprTestBcTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "special"; }
    // One record, queried, the component on it.
    COVBusComp* Bench(const ExprCase& c) {
        // The table is emptied first, so a test may call this repeatedly and Home always lands on
        // the one record. LABEL is 'abc' in each.
        Sql("DELETE FROM OV_EXPR_CASE");
        Sql(std::string("INSERT INTO OV_EXPR_CASE (ROW_ID, EXPRESSION, VALUE_TYPE, IS_NULL, RESULT, AMOUNT, LABEL) "
                        "VALUES ('0-EX1', '") +
            c.expression + "', '" + c.type + "', '" + c.isNull + "', '" + c.result + "', " + c.amount + ", 'abc')");
        COVBusObj* bo = BusObj("Expression Bench");
        if (!bo) return nullptr;
        COVBusComp* bc = BusComp(bo, "Expression Test");
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->CheckActiveRow(), 0);
        return bc;
    }
    // For reads that should succeed. Tests that expect a failing read call FieldValue themselves
    // and compare its status.
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        EXPECT_EQ(bc->FieldValue(field, value), 0) << field << ": " << storetest::FirstMessage(*bc);
        return value;
    }
};

TEST_F(ExprTestBcTest, SuccessComparesTheResultWithTheRecordsExpectation) {
    struct Case {
        ExprCase record;
        const char* result;
        const char* success;
    };
    // Amount is 41, so the expression gives 42 each time, and only the expectation varies. A
    // different result or null flag makes "N", while an empty result counts as nothing to compare
    // and makes "Y". The last case compares after conversion to a string.
    const Case cases[] = {
        {{"[Amount] + 1", "", "N", "42", "41"}, "42", "Y"},
        {{"[Amount] + 1", "", "N", "43", "41"}, "42", "N"},
        {{"[Amount] + 1", "", "Y", "42", "41"}, "42", "N"},  // the null flag differs
        {{"[Amount] + 1", "", "N", "", "41"}, "42", "Y"},    // no expectation
        {{"[Amount] + 1", "COVString", "N", "42", "41"}, "42", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record.expression << " " << c.record.isNull << " " << c.record.result);
        COVBusComp* bc = Bench(c.record);
        ASSERT_TRUE(bc);
        EXPECT_EQ(Value(bc, "Test Result"), c.result);
        EXPECT_EQ(Value(bc, "Test IsNull"), "N");
        EXPECT_EQ(Value(bc, "Success"), c.success);
    }
}

TEST_F(ExprTestBcTest, ShowsHowTheExpressionParsesAndWhatItReads) {
    COVBusComp* bc = Bench({"[Amount] + 1 > [Label]", "", "N", "", "41"});
    ASSERT_TRUE(bc);
    // The fields are listed in the order the expression reads them.
    EXPECT_EQ(Value(bc, "Test Dependencies"), "[Amount], [Label]");
    EXPECT_NE(Value(bc, "Test Log Expr").find("[Amount]"), std::string::npos);
    // The search is case-sensitive, so AMOUNT and LABEL can only be found as column names, not as
    // the field names [Amount] and [Label].
    const std::string phys = Value(bc, "Test Phys Expr");
    EXPECT_NE(phys.find("AMOUNT"), std::string::npos) << phys;
    EXPECT_NE(phys.find("LABEL"), std::string::npos) << phys;
}

TEST_F(ExprTestBcTest, AnExpressionThatCannotBeEvaluatedShowsItsMessages) {
    COVBusComp* bc = Bench({"[Amount] / 0", "", "N", "1", "41"});
    ASSERT_TRUE(bc);
    // The read itself succeeds: the division by zero appears as message text in place of a result,
    // and the type stays empty since there is no value.
    const std::string result = Value(bc, "Test Result");
    EXPECT_NE(result.find(bc->GetLocalString(27343)), std::string::npos) << result;
    EXPECT_EQ(Value(bc, "Test Type"), "");
}

TEST_F(ExprTestBcTest, AnotherValueClassConvertsAndAFailedConversionIsTheReadsStatus) {
    COVBusComp* bc = Bench({"[Amount] + 1", "COVString", "N", "", "41"});
    ASSERT_TRUE(bc);
    // "Test Type" tells the class the expression yields by itself, a number, even though the
    // record asks for the result as COVString.
    EXPECT_EQ(Value(bc, "Test Type"), "COVNumber");
    EXPECT_EQ(Value(bc, "Test Result"), "42");

    bc = Bench({"[Label]", "COVDateTime", "N", "", "41"});
    ASSERT_TRUE(bc);
    std::string value;
    // Unlike a failed evaluation, a failed conversion isn't shown as text: the read returns the
    // status, and the component keeps it as its error code.
    const uint16_t status = bc->FieldValue("Test Result", value);
    EXPECT_EQ(status, OVMSG_DATUM_BAD_DATETIME);  // "abc" is no date
    EXPECT_EQ(bc->GetErrorCode(), status);
}

TEST_F(ExprTestBcTest, ABadExpressionIsRefusedAndTheOldOneStays) {
    COVBusComp* bc = Bench({"[Amount] + 1", "", "N", "", "41"});
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
    // The trailing plus has no right operand, so the set fails and the field keeps its value. The
    // next set shows that the record can still be edited: 41 * 2 = 82.
    EXPECT_NE(bc->SetFieldValue("Expression", "[Amount] +", 0, 0), 0);
    EXPECT_EQ(Value(bc, "Expression"), "[Amount] + 1");
    EXPECT_EQ(bc->SetFieldValue("Expression", "[Amount] * 2", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value(bc, "Test Result"), "82");
}

TEST_F(ExprTestBcTest, ATypeThatIsNoValueClassIsRefused) {
    // The first name looks like a class of the object manager and the second is made up; both get
    // the same status.
    for (const char* type : {"COVBusComp", "NoSuchValueClass"}) {
        SCOPED_TRACE(type);
        COVBusComp* bc = Bench({"[Amount] + 1", type, "N", "", "41"});
        ASSERT_TRUE(bc);
        std::string value;
        EXPECT_EQ(bc->FieldValue("Test Result", value), kNoValueClass);

        // A fresh record with an empty type tests the other way in: the set is refused and the
        // field stays empty.
        bc = Bench({"[Amount] + 1", "", "N", "", "41"});
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->SetFieldValue("Type", type, 0, 0), kNoValueClass);
        EXPECT_EQ(Value(bc, "Type"), "");
    }
}

TEST_F(ExprTestBcTest, AChangedFieldThatTheExpressionReadsIsEvaluatedAgain) {
    COVBusComp* bc = Bench({"[Amount] + 1", "", "N", "", "41"});
    ASSERT_TRUE(bc);
    // Reading before the change matters: the result has been evaluated with 41, so 11 afterwards
    // shows that the old value wasn't kept.
    EXPECT_EQ(Value(bc, "Test Result"), "42");
    ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->SetFieldValue("Amount", "10", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value(bc, "Test Result"), "11");
}

// A change that evaluates again re-displays every computed field; a change of the expectation
// only "Success".
TEST_F(ExprTestBcTest, AFieldChangeTellsTheComputedFieldsThatChanged) {
    COVBusComp* bc = Bench({"[Amount] + 1", "", "N", "", "41"});
    ASSERT_TRUE(bc);
    // Evaluates once before the observer is registered, so this first evaluation isn't among the
    // notifications.
    EXPECT_EQ(Value(bc, "Test Result"), "42");
    COVRecordingObserver observer;
    const int registration = bc->RegNotifyObj(&observer);
    ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
    // Leaves out the line for the edited field itself: "NotifyNewData Amount" contains neither
    // "Test " nor "Success".
    auto computed = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : observer.Take("NotifyNewData "))
            if (line.find("Test ") != std::string::npos || line.find("Success") != std::string::npos) lines.push_back(line);
        return lines;
    };
    observer.Take();
    // The expression doesn't read "Result", so its value stays 42 and only the comparison changes,
    // now to a match.
    ASSERT_EQ(bc->SetFieldValue("Result", "42", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(computed(), std::vector<std::string>{"NotifyNewData Success"});
    EXPECT_EQ(Value(bc, "Success"), "Y");
    // Now the expression gives 11 while the expectation is still 42, so all seven computed fields
    // are told and "Success" falls back to "N".
    ASSERT_EQ(bc->SetFieldValue("Amount", "10", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(computed(), (std::vector<std::string>{"NotifyNewData Test Type", "NotifyNewData Test Dependencies",
                                                   "NotifyNewData Test Log Expr", "NotifyNewData Test Phys Expr",
                                                   "NotifyNewData Test IsNull", "NotifyNewData Test Result",
                                                   "NotifyNewData Success"}));
    EXPECT_EQ(Value(bc, "Success"), "N");
    bc->UnRegNotifyObj(registration);
}

}  // namespace
