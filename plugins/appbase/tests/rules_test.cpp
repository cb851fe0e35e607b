// "On Field Update" rules and named methods on the rule records, the methods invoked recorded by
// the marks: set rules and their chains, a cycle refused, invoke rules on a change, after a write
// and after an undo or redo, refreshes, and named methods of each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/busobj/bus_obj.h"
#include "plugins/appbase/appbase_messages.h"
#include "platform/core/text.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Rows;
using omtest::Value;

class RulesTest : public AppBaseTest {
protected:
    void SetUp() override {
        AppBaseTest::SetUp();
        if (HasFatalFailure()) return;
        m_rule = Open("AB Rule", "AB Rule");
        ASSERT_TRUE(m_rule);
        ASSERT_EQ(Value(m_rule, "Id"), "1-ABR1");
    }
    // What the marks recorded, one call a line.
    std::vector<std::string> Marks() {
        COVBusComp* marks = nullptr;
        if (!m_rule->GetBusObj()->IsBusCompLoaded("AB Mark", marks)) return {};
        const std::string log = Invoke(marks, "Log");
        return log.empty() ? std::vector<std::string>{} : ov::Split(log, '\n');
    }
    void AddMarks() {
        Sql("INSERT INTO OV_AB_MARK (ROW_ID, NAME) VALUES ('1-ABM1', 'first'), ('1-ABM2', 'second')");
    }
    COVBusComp* m_rule = nullptr;
};

// Each row sets one field and reads another.
TEST_F(RulesTest, SetRulesSetTheirTargets) {
    struct Case {
        const char* what;
        const char* field;
        const char* value;
        const char* target;
        const char* want;
    };
    const Case cases[] = {
        {"no expression: the new value", "Alpha", "b", "Beta", "b"},
        {"a chain of two", "Alpha", "c", "Gamma", "c1"},
        {"a blank before the comma: no expression", "Delta", "e", "Mirror", "e"},
        {"two quotes: an empty text", "Status", "Done", "Label", ""},
        {"a trigger-only field", "Trigger", "ping", "Note", "ping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_rule->SetFieldValue(c.field, c.value, 0, 0), 0) << storetest::FirstMessage(*m_rule);
        EXPECT_EQ(Value(m_rule, c.target), c.want);
    }
    EXPECT_EQ(Value(m_rule, "Trigger"), "-") << "a trigger-only field stores nothing";
    ASSERT_EQ(m_rule->WriteRecord(), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Column("OV_AB_RULE", "BETA || '|' || GAMMA || '|' || MIRROR || '|' || IFNULL(LABEL, '') || '|' || NOTE",
                     "1-ABR1"),
              "c|c1|e||ping");
}

// Left sets Right, Right sets Left again: the second set of Left, while its rules still run, fails
// the field set instead of looping.
TEST_F(RulesTest, ARuleCycleFailsTheFieldSet) {
    EXPECT_EQ(m_rule->SetFieldValue("Left", "L", 0, 0), OVMSG_APP_RULE_CYCLE);
    const std::string message = storetest::FirstMessage(*m_rule);
    EXPECT_NE(message.find("Left > Right > Left"), std::string::npos) << message;
    // The set that does not come back is fine.
    EXPECT_EQ(m_rule->SetFieldValue("Alpha", "z", 0, 0), 0) << storetest::FirstMessage(*m_rule);
}

TEST_F(RulesTest, InvokeRulesRunOnAChangeAndAfterEveryWrite) {
    ASSERT_EQ(m_rule->SetFieldValue("Status", "Done", 0, 0), 0) << storetest::FirstMessage(*m_rule);
    ASSERT_EQ(m_rule->WriteRecord(), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Marks(), (std::vector<std::string>{"Record(Status|Open|Done)", "Record(||)"}));
}

TEST_F(RulesTest, AnInvokeRuleOnTheComponentItselfRunsItsMethod) {
    ASSERT_EQ(m_rule->SetFieldValue("Kind", "survey", 0, 0), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Value(m_rule, "Label"), "x12");
}

// Undoing a change runs the rules with the values swapped, a redo runs them again; undoing a new
// record runs none.
TEST_F(RulesTest, UndoAndRedoRunTheInvokeRulesOfTheChangedFields) {
    ASSERT_EQ(m_rule->SetFieldValue("Status", "Done", 0, 0), 0);
    ASSERT_EQ(m_rule->UndoRecord(1), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Value(m_rule, "Status"), "Open");
    ASSERT_EQ(m_rule->RedoRecord(), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Value(m_rule, "Status"), "Done");
    EXPECT_EQ(Marks(), (std::vector<std::string>{"Record(Status|Open|Done)", "Record(Status|Done|Open)",
                                                  "Record(Status|Open|Done)"}));
    ASSERT_EQ(m_rule->UndoRecord(0), 0);

    ASSERT_EQ(m_rule->NewRecord(0), 0) << storetest::FirstMessage(*m_rule);
    ASSERT_EQ(m_rule->SetFieldValue("Status", "New", 0, 0), 0);
    ASSERT_EQ(m_rule->UndoRecord(0), 0) << storetest::FirstMessage(*m_rule);
    const std::vector<std::string> marks = Marks();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[3], "Record(Status|Done|Open)");
    EXPECT_EQ(marks[4], "Record(Status||New)");
}

// A rule without a method refreshes the marks only when the business object holds them.
TEST_F(RulesTest, ARefreshRuleRefreshesOnlyALoadedComponent) {
    COVBusObj* bo = m_rule->GetBusObj();
    COVBusComp* marks = nullptr;
    ASSERT_EQ(m_rule->SetFieldValue("Note", "one", 0, 0), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_FALSE(bo->IsBusCompLoaded("AB Mark", marks)) << "not made by the refresh";
    marks = BusComp(bo, "AB Mark");
    ASSERT_EQ(marks->Execute(0, 0, 0), 0);
    EXPECT_EQ(Rows(marks, "Name"), std::vector<std::string>{});
    AddMarks();
    ASSERT_EQ(m_rule->SetFieldValue("Note", "two", 0, 0), 0) << storetest::FirstMessage(*m_rule);
    EXPECT_EQ(Rows(marks, "Name"), (std::vector<std::string>{"first", "second"}));
}

TEST_F(RulesTest, ANamedMethodDefinedTwiceRunsBothInOrder) {
    COVBCBase* base = Base(m_rule);
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->IsNamedMethod("Stamp"));
    EXPECT_FALSE(base->IsNamedMethod("stamp")) << "named methods compare with regard to case";
    EXPECT_TRUE(base->CanInvokeNamedMethod("Stamp"));
    EXPECT_FALSE(m_rule->CanInvokeMethod("Stamp")) << "not reported as an ordinary method";
    EXPECT_EQ(Invoke(m_rule, "Stamp"), "");
    EXPECT_EQ(Value(m_rule, "Label"), "x12");
}

// A named method of which one entry cannot run (its target is read-only) runs none of them; an
// invalid entry keeps its name a named method that never runs.
TEST_F(RulesTest, ANamedMethodRunsOnlyWhenEveryEntryCan) {
    COVBCBase* base = Base(m_rule);
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->CanInvokeNamedMethod("StampLocked"));
    EXPECT_EQ(Invoke(m_rule, "StampLocked"), "");
    EXPECT_EQ(Value(m_rule, "Label"), "x");
    EXPECT_TRUE(base->IsNamedMethod("Broken"));
    EXPECT_FALSE(base->CanInvokeNamedMethod("Broken"));
    EXPECT_EQ(Invoke(m_rule, "Broken"), "") << "neither the built-in methods nor the base see the name";
    EXPECT_EQ(Invoke(m_rule, "NoSuchMethod"), "status 27244");
}

TEST_F(RulesTest, InvokeNamedMethodsRunOnTheCurrentOrEveryRecord) {
    EXPECT_EQ(Invoke(m_rule, "Ping"), "") << "no marks: no record to run on";
    EXPECT_EQ(Marks(), std::vector<std::string>{});
    AddMarks();
    EXPECT_EQ(Invoke(m_rule, "PingAll"), "");
    EXPECT_EQ(Marks(), (std::vector<std::string>{"Record() on first", "Record() on second"}));
    COVBusComp* marks = nullptr;
    ASSERT_TRUE(m_rule->GetBusObj()->IsBusCompLoaded("AB Mark", marks));
    ASSERT_EQ(marks->Home(), 0);
    EXPECT_EQ(Invoke(m_rule, "Ping"), "");
    EXPECT_EQ(Marks(), (std::vector<std::string>{"Record() on first", "Record() on second", "Record() on first"}));
}

}  // namespace
