// Revisions: the current task becomes inactive and a copy with the next revision number, the
// revision copy fields and its source takes its place; undone as one action and redone with the
// same row id, each step read back from the database.
#include <gtest/gtest.h>

#include <string>

#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Value;

class ReviseTest : public AppBaseTest {};

TEST_F(ReviseTest, AReviseIsUndoneAndRedoneWithTheSameRowId) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    ASSERT_TRUE(task->CanInvokeMethod("Revise"));
    ASSERT_EQ(Invoke(task, "Revise"), "");
    ASSERT_EQ(task->WriteRecord(), 0) << storetest::FirstMessage(*task);
    const std::string revision = Value(task, "Id");
    ASSERT_NE(revision, "1-ABT2");
    EXPECT_EQ(Column("OV_AB_TASK", "NAME || '|' || PRIORITY || '|' || REV_NUM || '|' || ACTIVE_FLG || '|' || SOURCE_ID",
                     revision),
              "Crane check|Low|2|Y|1-ABT2");
    EXPECT_EQ(Column("OV_AB_TASK", "ACTIVE_FLG", "1-ABT2"), "N");
    std::string name, text;
    ASSERT_TRUE(task->EnumUndo(1, name, text));
    EXPECT_EQ(name, task->GetLocalString(26745));

    ASSERT_EQ(task->Undo(), 0) << storetest::FirstMessage(*task);
    ASSERT_EQ(task->WriteRecord(), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Id"), "1-ABT2");
    EXPECT_EQ(Column("OV_AB_TASK", "ACTIVE_FLG", revision), "<no row>");
    EXPECT_EQ(Column("OV_AB_TASK", "ACTIVE_FLG", "1-ABT2"), "Y");

    ASSERT_EQ(task->Redo(), 0) << storetest::FirstMessage(*task);
    ASSERT_EQ(task->WriteRecord(), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Id"), revision);
    EXPECT_EQ(Column("OV_AB_TASK", "REV_NUM || '|' || ACTIVE_FLG", revision), "2|Y");
    EXPECT_EQ(Column("OV_AB_TASK", "ACTIVE_FLG", "1-ABT2"), "N");
}

// Without "Revision Field" the method does nothing and answers 0.
TEST_F(ReviseTest, AComponentWithoutRevisionFieldDoesNothing) {
    COVBusComp* seed = Open("AB Seed", "AB Seed");
    const auto before = Sql("SELECT COUNT(*) FROM OV_AB_TASK");
    EXPECT_FALSE(seed->CanInvokeMethod("Revise"));
    EXPECT_EQ(Invoke(seed, "Revise"), "");
    EXPECT_FALSE(seed->IsCommitPending());
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_AB_TASK"), before);
}

}  // namespace
