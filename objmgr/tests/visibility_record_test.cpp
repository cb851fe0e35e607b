// The visibility row a new team gets on a copy of the sample with the view-mode fixture: the
// session's position sees the team through its position link as soon as the team is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/tests/store_test_util.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Checks that a new or copied team gets a row in OV_VM_TEAM_POSTN for the session's position
// before it is written, that undo removes this row, and that a new task adds none. SetUp seeds its
// rows between Prepare and Start, Queried opens a component on its first record, and the tests
// then compare the tables through Sql. The open business object sits in m_bo, which TearDown
// releases.
class VisibilityRecordTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "viewmode"; }
    void SetUp() override {
        Prepare();
        // A fatal assertion inside Prepare leaves only Prepare, so the seeding has to stop here
        // itself.
        if (HasFatalFailure()) return;
        Sql("INSERT INTO OV_VM_TEAM (ROW_ID, NAME, PR_POSTN_ID, OWNER_NAME, SEEN_FLG) VALUES "
            "('M-1', 'Alpha', '0-POS2', 'ORVDEMO', 'Y')");
        // The only link row seeded: the whole-table counts of 1 in the later tests stand for this
        // row.
        Sql("INSERT INTO OV_VM_TEAM_POSTN (ROW_ID, TEAM_ID, POSITION_ID) VALUES ('MP-1', 'M-1', '0-POS2')");
        Sql("INSERT INTO OV_VM_TASK (ROW_ID, NAME, OWNER_LOGIN, OWNER_POSTN_ID, SEEN_FLG) VALUES "
            "('T-1', 'Lead call', '0-EMP1', '0-POS2', 'Y')");
        Sql("UPDATE OV_EMPLOYEE SET CURR_POSTN_ID = '0-POS2' WHERE LOGIN_NAME = 'ORVDEMO'");
        Start();
    }
    void TearDown() override {
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    // The primary component of that business object, queried, on its first record.
    COVBusComp* Queried(const char* name) {
        // Overwrites m_bo without releasing it, so a test that calls this twice must release the
        // first object itself.
        m_bo = BusObj(name);
        COVBusComp* bc = m_bo ? BusComp(m_bo, name) : nullptr;
        if (!bc) return nullptr;
        // A fatal assertion cannot be used in a function that returns a value, so the component
        // comes back even when the query failed.
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }

    COVBusObj* m_bo = nullptr;
};

TEST_F(VisibilityRecordTest, ANewOrCopiedTeamIsSeenByTheSessionsPositionAtOnce) {
    struct Case {
        const char* what;
        bool copy;
    };
    const Case cases[] = {{"a new team", false}, {"a copied team", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* teams = Queried("VM Team");
        ASSERT_TRUE(teams);
        ASSERT_EQ(c.copy ? teams->CopyRecord(0) : teams->NewRecord(0), 0) << storetest::FirstMessage(*teams);
        std::string id;
        ASSERT_EQ(teams->GetIdValue(id), 0);
        // Read before WriteRecord, so the row must come from making the record and not from saving
        // it.
        EXPECT_EQ(Sql("SELECT POSITION_ID FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"0-POS2"});
        ASSERT_EQ(teams->SetFieldValue("Name", c.copy ? "Gamma" : "Beta", 0, 0), 0) << storetest::FirstMessage(*teams);
        ASSERT_EQ(teams->WriteRecord(), 0) << storetest::FirstMessage(*teams);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"1"});
        m_bo->Release();
        // Cleared so that TearDown does not release the object a second time.
        m_bo = nullptr;
    }
}

TEST_F(VisibilityRecordTest, ANewTeamUndoneTakesItsVisibilityRowAlong) {
    COVBusComp* teams = Queried("VM Team");
    ASSERT_TRUE(teams);
    ASSERT_EQ(teams->NewRecord(0), 0) << storetest::FirstMessage(*teams);
    std::string id;
    ASSERT_EQ(teams->GetIdValue(id), 0);
    ASSERT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"1"});
    ASSERT_EQ(teams->UndoRecord(0), 0) << storetest::FirstMessage(*teams);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"0"});
    // The seeded row MP-1 is left: undo took only the new team's row.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN"), Lines{"1"});
}

TEST_F(VisibilityRecordTest, AComponentWithoutAVisibilityLinkMakesNoVisibilityRow) {
    COVBusComp* tasks = Queried("VM Task");
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->NewRecord(0), 0) << storetest::FirstMessage(*tasks);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN"), Lines{"1"});
}

}  // namespace
