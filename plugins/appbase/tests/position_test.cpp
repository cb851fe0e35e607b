// Positions through COVBCPosition on the second fixture: a position is never its own parent, the
// hierarchy flag refuses structural changes, and every write and delete keeps OV_POSITION_RPT in
// step, read back from the database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/appbase/bc_position.h"
#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using Lines = std::vector<std::string>;

// Hierarchy maintenance allowed.
class PositionTest : public StatesTest {
protected:
    int CredentialsFlag() const override { return 0; }
    Lines Relations(const std::string& position) const {
        return Sql("SELECT MANAGER_POSTN_ID, RELATION_TYPE FROM OV_POSITION_RPT WHERE POSITION_ID = '" + position +
                   "' ORDER BY MANAGER_POSTN_ID");
    }
};
class LockedPositionTest : public StatesTest {};

TEST_F(PositionTest, APositionCannotReportToItself) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->SetFieldValue("Parent Position Id", "0-POS1", 0, 0), 27621);
    EXPECT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0) << storetest::FirstMessage(*position);
}

TEST_F(PositionTest, WritesAndDeletesKeepTheReportingTableInStep) {
    COVBusComp* position = Open("ST Position", "ST Position");
    ASSERT_TRUE(dynamic_cast<COVBCPosition*>(position));
    ASSERT_EQ(position->NewRecord(0), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->SetFieldValue("Name", "Porto Sales Lead", 0, 0), 0);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS2", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    const std::string id = Id(position);
    EXPECT_EQ(Relations(id), (Lines{"0-POS2|Direct", "0-POS3|Indirect"}));

    // A new parent: the chain above it; the old one goes.
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Relations(id), (Lines{"0-POS3|Direct"}));

    ASSERT_EQ(position->DeleteRecord(0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Relations(id), Lines{});
    EXPECT_EQ(Count("OV_POSITION", "ROW_ID = '" + id + "'"), 0);
    // The others keep theirs.
    EXPECT_EQ(Relations("0-POS1"), (Lines{"0-POS1|Self", "0-POS2|Direct", "0-POS3|Indirect"}));
}

// The flag refuses a new position, a deleted one and a change of the parent's name; other fields
// may change.
TEST_F(LockedPositionTest, TheHierarchyFlagRefusesStructuralChanges) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->CanInsert(1), 0);
    EXPECT_NE(position->NewRecord(0), 0);
    EXPECT_EQ(position->CanDelete(), 0);
    EXPECT_EQ(position->CanUpdate("Parent Position Name"), 0);
    EXPECT_EQ(position->CanUpdate("Name"), 1);
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Head");
}

TEST_F(PositionTest, WithoutTheFlagEverythingMayChange) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->CanInsert(1), 1);
    EXPECT_EQ(position->CanDelete(), 1);
}

// A change of the parent under the flag: the record is written, the reporting table refuses, and
// both are rolled back; the record stays modified.
TEST_F(LockedPositionTest, ARefusedReportingUpdateRollsTheWriteBack) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    EXPECT_EQ(position->WriteRecord(), 27335);
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Lead");
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS2");
    EXPECT_EQ(position->IsCommitPending(), 1);
    EXPECT_EQ(omtest::Value(position, "Name"), "Lisbon Sales Head");
    EXPECT_EQ(omtest::Value(position, "Parent Position Id"), "0-POS3");
}

TEST_F(PositionTest, TheReportingTableIsRebuilt) {
    Sql("DELETE FROM OV_POSITION_RPT");
    auto* position = dynamic_cast<COVBCPosition*>(Open("ST Position", "ST Position"));
    ASSERT_TRUE(position);
    ASSERT_EQ(position->GenRptRelTable(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Sql("SELECT POSITION_ID, MANAGER_POSTN_ID, RELATION_TYPE FROM OV_POSITION_RPT ORDER BY 1, 2"),
              (Lines{"0-POS1|0-POS2|Direct", "0-POS1|0-POS3|Indirect", "0-POS2|0-POS2|Self", "0-POS2|0-POS3|Direct",
                     "0-POS3|0-POS3|Self"}));
}

}  // namespace
