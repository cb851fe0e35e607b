// The checks the user properties switch on: seed data, administration mode, the active field,
// fields that must not be emptied, and the owner links of a component without a link of its own.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/model/product_config.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Rows;
using omtest::Value;

class ChecksTest : public AppBaseTest {};

TEST_F(ChecksTest, SampleRowsBeginningWithZeroAreSeedDataAndProtected) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "0-ABT1");
    COVBCBase* base = Base(task);
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->IsSeedData());
    EXPECT_FALSE(task->CanUpdate("Name"));
    EXPECT_FALSE(task->CanDelete());
    EXPECT_TRUE(task->IsChildUpdateDisabled("AB Note"));
    ASSERT_EQ(task->PositionById("1-ABT2", 0), 0);
    EXPECT_FALSE(base->IsSeedData());
    EXPECT_TRUE(task->CanUpdate("Name"));
    EXPECT_TRUE(task->CanDelete());
    ASSERT_EQ(task->NewRecord(0), 0) << storetest::FirstMessage(*task);
    EXPECT_FALSE(base->IsSeedData()) << Value(task, "Id");
    EXPECT_TRUE(task->CanUpdate("Name"));
}

TEST_F(ChecksTest, ProtectionNeedsExactlyYAndTheSeedEditingSwitchOff) {
    COVBusComp* lower = Open("AB Seed", "AB Seed");
    ASSERT_EQ(lower->PositionById("0-ABT1", 0), 0);
    EXPECT_TRUE(lower->CanUpdate("Name")) << "\"y\" is not \"Y\"";
    EXPECT_TRUE(lower->CanDelete());

    m_config->m_bEditSeedData = 1;
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "0-ABT1");
    EXPECT_TRUE(task->CanUpdate("Name")) << "seed data may be edited";
    EXPECT_TRUE(task->CanDelete());
}

TEST_F(ChecksTest, AnInactiveRecordTakesOnlyItsActiveField) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT3");
    COVBCBase* base = Base(task);
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->IsActive());
    EXPECT_FALSE(task->CanUpdate("Name"));
    EXPECT_FALSE(task->CanSetPrimary("Anything"));
    EXPECT_TRUE(task->IsChildUpdateDisabled("AB Note"));
    EXPECT_TRUE(task->CanUpdate("Active"));
    ASSERT_EQ(task->SetFieldValue("Active", "Y", 0, 0), 0) << storetest::FirstMessage(*task);
    EXPECT_TRUE(base->IsActive());
    EXPECT_TRUE(base->IsYes("Active"));
    EXPECT_FALSE(base->IsYes("Name"));
    EXPECT_TRUE(task->CanUpdate("Name"));
    EXPECT_FALSE(task->IsChildUpdateDisabled("AB Note"));
}

// "Admin NoDelete" and "Admin NoUpdate" keep records and fields in administration mode that the
// mode would otherwise open.
TEST_F(ChecksTest, AdministrationModeKeepsRecordsAndProtectedFields) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    struct Case {
        const char* field;
        bool normal;
        bool admin;
    };
    const Case cases[] = {
        {"Name", true, true},
        {"Note", false, false},     // its read-only flag field "Locked" reads "Y"
        {"Code", false, false},     // a read-only field
        {"Nowhere", false, false},  // not a field of the component
    };
    for (int admin = 0; admin <= 1; ++admin) {
        ASSERT_EQ(task->SetAdminMode(admin), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (admin ? " in admin mode" : ""));
            EXPECT_EQ(task->CanUpdate(c.field) != 0, admin ? c.admin : c.normal);
        }
        EXPECT_EQ(task->CanDelete() != 0, !admin);
    }
    // A new record can always be given up.
    ASSERT_EQ(task->NewRecord(0), 0) << storetest::FirstMessage(*task);
    EXPECT_TRUE(task->CanDelete());
}

TEST_F(ChecksTest, ANoClearFieldIsNotEmptiedOutsideUndoAndRedo) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    struct Case {
        const char* field;
        uint16_t status;
    };
    const Case cases[] = {{"Name", OVMSG_APP_NO_CLEAR_FIELD}, {"Status", OVMSG_APP_NO_CLEAR_FIELD}, {"Priority", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(task->SetFieldValue(c.field, "", 0, 0), c.status);
        if (c.status) {
            EXPECT_EQ(task->GetErrorCode(), c.status);
            EXPECT_NE(storetest::FirstMessage(*task).find(c.field), std::string::npos) << storetest::FirstMessage(*task);
        }
    }
    EXPECT_EQ(Value(task, "Name"), "Crane check");

    // A new record's empty name comes back by undo.
    ASSERT_EQ(task->NewRecord(0), 0) << storetest::FirstMessage(*task);
    ASSERT_EQ(task->SetFieldValue("Name", "Pier lights", 0, 0), 0);
    ASSERT_EQ(task->Undo(), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Name"), "");
    ASSERT_EQ(task->Redo(), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Name"), "Pier lights");
}

// With both properties only the employee link applies; alone the position link does.
TEST_F(ChecksTest, TheEmployeeLinkWinsOverThePositionLink) {
    EXPECT_EQ(Rows(Open("AB Owned", "AB Owned Both"), "Name"), (std::vector<std::string>{"Mine elsewhere"}));
    EXPECT_EQ(Rows(Open("AB Owned", "AB Owned Position"), "Name"), (std::vector<std::string>{"Colleague here"}));
}

}  // namespace
