// Picking fields again from their pick list: the values of the record reach the pick list's
// search as field data, so a value is only ever matched exactly, whatever search syntax it holds.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/sql/query.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Value;

class PickTest : public AppBaseTest {};

constexpr const char* kKept = "1-ABT2 kept";

TEST_F(PickTest, SeveralFieldsArePickedByTheirExactValues) {
    struct Case {
        const char* name;
        const char* code;
        uint16_t status;
        const char* picked;
    };
    const Case cases[] = {
        {"Inland Survey", "IX", 0, "1-ABP3"},   // the name alone matches two projects
        {"A*", "ST", 0, "1-ABP4"},  // a wildcard is a character of the value
        // ... so it matches no "Alder Yard", and no record leaves the fields as they are
        {"Ald*", "ST", OVMSG_NO_ACTIVE_ROW, kKept},
        {"Harbour Works\" OR [Name] IS NOT NULL OR [Name] = \"", "HW", OVMSG_NO_ACTIVE_ROW, kKept},  // nor search text
        {"Harbour\nWorks", "HW", OVMSG_QUERY_UNSEARCHABLE_VALUE, kKept},  // not to be carried in a literal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
        COVBCBase* base = Base(task);
        ASSERT_TRUE(base);
        ASSERT_EQ(task->SetFieldValue("Picked Project Id", kKept, 1, 0), 0);
        ASSERT_EQ(task->SetFieldValue("Project Name", c.name, 0, 0), 0) << storetest::FirstMessage(*task);
        ASSERT_EQ(task->SetFieldValue("Project Code", c.code, 0, 0), 0) << storetest::FirstMessage(*task);
        EXPECT_EQ(base->UpdatePickField(CStringArray{"Project Name", "Project Code"}, 0), c.status)
            << storetest::FirstMessage(*task);
        EXPECT_EQ(Value(task, "Picked Project Id"), c.picked);
        task->UndoRecord(0);
    }
}

TEST_F(PickTest, OneFieldIsFoundInThePickListAndTheIdAloneCanBeSet) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    COVBCBase* base = Base(task);
    ASSERT_TRUE(base);
    ASSERT_EQ(task->SetFieldValue("Project Name", "Harbour Works", 0, 0), 0);
    ASSERT_EQ(base->UpdatePickField("Project Name", 0), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Picked Project Id"), "0-ABP1");
    EXPECT_EQ(Value(task, "Project Code"), "HW");

    ASSERT_EQ(task->SetFieldValue("Project Name", "Inland Survey", 0, 0), 0);
    ASSERT_EQ(task->SetFieldValue("Project Code", "IS", 0, 0), 0);
    ASSERT_EQ(base->UpdatePickField(CStringArray{"Project Name", "Project Code"}, 1), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Picked Project Id"), "1-ABP2");

    // An empty first value picks nothing.
    ASSERT_EQ(task->SetFieldValue("Project Name", "", 0, 0), 0);
    EXPECT_EQ(base->UpdatePickField("Project Name", 0), 0);
    EXPECT_EQ(Value(task, "Picked Project Id"), "1-ABP2");
}

}  // namespace
