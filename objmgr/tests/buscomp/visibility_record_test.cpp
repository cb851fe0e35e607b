// The visibility row a new team gets on a copy of the sample with the view-mode fixture: the
// session's position sees the team through its position link as soon as the team is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A team made new, or as a copy of the current one.
struct MadeTeam {
    const char* what;
    bool copy;
};
constexpr MadeTeam kMadeTeams[] = {{"a new team", false}, {"a copied team", true}};
// Returns the status of the call, 0 for success. Copying works on the current record, so the
// component must stand on one, which Queried sees to.
uint16_t MakeTeam(COVBusComp* teams, const MadeTeam& how) {
    return how.copy ? teams->CopyRecord(0) : teams->NewRecord(0);
}

// Fixture that logs on in SetUp, with one team, one task and one crew in place. A test gets its
// component through Queried, which keeps the business object in m_bo; releasing that object is how
// a test ends a component's life.
class VisibilityRecordTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "viewmode"; }
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        Sql("INSERT INTO OV_VM_TEAM (ROW_ID, NAME, PR_POSTN_ID, OWNER_NAME, SEEN_FLG) VALUES "
            "('M-1', 'Alpha', '0-POS2', 'ORVDEMO', 'Y')");
        // The only team position row at the start. Several tests count the whole table and expect
        // 1, meaning this row and no other.
        Sql("INSERT INTO OV_VM_TEAM_POSTN (ROW_ID, TEAM_ID, POSITION_ID) VALUES ('MP-1', 'M-1', '0-POS2')");
        Sql("INSERT INTO OV_VM_TASK (ROW_ID, NAME, OWNER_LOGIN, OWNER_POSTN_ID, SEEN_FLG) VALUES "
            "('T-1', 'Lead call', '0-EMP1', '0-POS2', 'Y')");
        Sql("INSERT INTO OV_VM_CREW (ROW_ID, NAME, PR_POSTN_ID) VALUES ('C-1', 'Crew One', '0-POS2')");
        // The crew has a second position besides its primary one, so that a test can make 0-POS1
        // the primary without adding a row first.
        Sql("INSERT INTO OV_VM_CREW_POSTN (ROW_ID, CREW_ID, POSITION_ID) VALUES ('CP-1', 'C-1', '0-POS2'), "
            "('CP-2', 'C-1', '0-POS1')");
        // Must come before Start, so that the session is opened in this position.
        Sql("UPDATE OV_EMPLOYEE SET CURR_POSTN_ID = '0-POS2' WHERE LOGIN_NAME = 'ORVDEMO'");
        Start();
    }
    void TearDown() override {
        // Covers tests that leave their object open and those that stop at a failed assertion. The
        // object goes before the base class ends the session it belongs to.
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    // The primary component of that business object, queried, on its first record.
    COVBusComp* Queried(const char* name) {
        // Overwrites m_bo without releasing it, so a test that calls this in a loop releases the
        // object and sets m_bo to null at the end of each pass.
        m_bo = BusObj(name);
        COVBusComp* bc = m_bo ? BusComp(m_bo, name) : nullptr;
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }

    // The reference the test holds, or null. It must be null after a Release in the test, or
    // TearDown would release the object a second time.
    COVBusObj* m_bo = nullptr;
};

TEST_F(VisibilityRecordTest, ANewOrCopiedTeamIsSeenByTheSessionsPositionAtOnce) {
    for (const MadeTeam& c : kMadeTeams) {
        SCOPED_TRACE(c.what);
        COVBusComp* teams = Queried("VM Team");
        ASSERT_TRUE(teams);
        ASSERT_EQ(MakeTeam(teams, c), 0) << storetest::FirstMessage(*teams);
        std::string id;
        ASSERT_EQ(teams->GetIdValue(id), 0);
        // Checked before WriteRecord: a team's position row is stored as soon as the record is
        // made, while the team itself is not yet written.
        EXPECT_EQ(Sql("SELECT POSITION_ID FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"0-POS2"});
        // The team of the first pass stays stored during the second, so the two get different
        // names.
        ASSERT_EQ(teams->SetFieldValue("Name", c.copy ? "Gamma" : "Beta", 0, 0), 0) << storetest::FirstMessage(*teams);
        ASSERT_EQ(teams->WriteRecord(), 0) << storetest::FirstMessage(*teams);
        // Still one row: writing the team must not add a second one for the same position.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"1"});
        // The session's position is the new team's primary.
        EXPECT_EQ(Sql("SELECT PR_POSTN_ID FROM OV_VM_TEAM WHERE ROW_ID = '" + id + "'"), Lines{"0-POS2"});
        m_bo->Release();
        m_bo = nullptr;
    }
}

// A team made and never written takes its visibility row along when it is undone, and when its
// component is destroyed (its view closed, the changes lost): no position row names a team that
// is not there.
TEST_F(VisibilityRecordTest, ANewTeamGivenUpTakesItsVisibilityRowAlong) {
    // In one pass the record is undone and then the object released; in the other the release
    // alone has to clear the row away.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "its component destroyed" : "undone");
        COVBusComp* teams = Queried("VM Team");
        ASSERT_TRUE(teams);
        ASSERT_EQ(teams->NewRecord(0), 0) << storetest::FirstMessage(*teams);
        std::string id;
        ASSERT_EQ(teams->GetIdValue(id), 0);
        // Makes sure the row was there to begin with. Otherwise the count of 0 below would also
        // pass if no row had ever been made.
        ASSERT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"1"});
        if (!destroyed) ASSERT_EQ(teams->UndoRecord(0), 0) << storetest::FirstMessage(*teams);
        m_bo->Release();
        m_bo = nullptr;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN WHERE TEAM_ID = '" + id + "'"), Lines{"0"});
        // The remaining row is MP-1, so the clean-up took the new team's row and not one of
        // another team.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN"), Lines{"1"});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN p WHERE NOT EXISTS "
                      "(SELECT 1 FROM OV_VM_TEAM t WHERE t.ROW_ID = p.TEAM_ID)"),
                  Lines{"0"});
    }
}

TEST_F(VisibilityRecordTest, ANewOrCopiedTeamWhoseVisibilityRowFailsIsGoneWithItsMessage) {
    // The trigger makes SQLite refuse any new position row. It is created after SetUp has stored
    // MP-1, which therefore stays.
    Sql("CREATE TRIGGER OV_VM_TEAM_POSTN_REFUSED BEFORE INSERT ON OV_VM_TEAM_POSTN "
        "BEGIN SELECT RAISE(ABORT, 'team positions are closed'); END");
    for (const MadeTeam& c : kMadeTeams) {
        SCOPED_TRACE(c.what);
        COVBusComp* teams = Queried("VM Team");
        ASSERT_TRUE(teams);
        ASSERT_EQ(omtest::Rows(teams, "Name"), Lines{"Alpha"});
        // The position row is inserted while the record is being made, so the refusal already
        // fails NewRecord or CopyRecord and not a later write.
        EXPECT_NE(MakeTeam(teams, c), 0);
        EXPECT_NE(AllMessageTexts(*teams).find("team positions are closed"), std::string::npos)
            << AllMessageTexts(*teams);
        // The failed record is dropped completely: nothing waits to be written, and the component
        // stands on Alpha again.
        EXPECT_EQ(teams->IsCommitPending(), 0);
        EXPECT_EQ(omtest::Value(teams, "Name"), "Alpha");
        // Nothing of it is written by a later move or a write, and the rows read as before.
        EXPECT_EQ(teams->WriteRecord(), 0) << storetest::FirstMessage(*teams);
        ASSERT_EQ(teams->Home(), 0) << storetest::FirstMessage(*teams);
        EXPECT_EQ(omtest::Rows(teams, "Name"), Lines{"Alpha"});
        EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_VM_TEAM"), Lines{"M-1"});
        EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_VM_TEAM_POSTN"), Lines{"MP-1"});
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(VisibilityRecordTest, AComponentWithoutAVisibilityLinkMakesNoVisibilityRow) {
    COVBusComp* tasks = Queried("VM Task");
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->NewRecord(0), 0) << storetest::FirstMessage(*tasks);
    // For a team the row would be there already after NewRecord, so no write is needed before
    // counting. The one row is MP-1.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_TEAM_POSTN"), Lines{"1"});
}

// Unlike a team's, a crew's position row is held back when the record is made. It is stored when
// the crew is written or when its positions are opened, whichever comes first, and it must not
// outlive a crew that is undone or deleted.
TEST_F(VisibilityRecordTest, ACrewsPositionRowWaitsForTheCrewOrItsPositions) {
    enum class Act { Write, ShowPositions, Undo, ShowPositionsAndUndo, Delete, DeleteDeferred };
    struct Case {
        const char* what;
        Act act;
        // Empty for the acts that do not open the positions, which shows that NewRecord alone
        // stores nothing.
        Lines shown;    // the position rows once the positions are shown, else before the act
        Lines stored;   // the crew's position rows afterwards: position, role, seen
        Lines crew;     // the crew's primary position afterwards
    };
    // The form in which Sql returns a row of three columns, joined by bars: position, role, seen
    // flag.
    const Lines row = {"0-POS2|Member|N"};
    // In the case where the crew is undone after its positions were shown, the row is already
    // stored at that point, so the undo has to delete it and not merely forget it.
    const Case cases[] = {
        {"written with the crew", Act::Write, {}, row, {"0-POS2"}},
        {"written when the positions are shown", Act::ShowPositions, row, row, {"0-POS2"}},
        {"the crew undone", Act::Undo, {}, {}, {}},
        {"the crew undone after its positions were shown", Act::ShowPositionsAndUndo, row, {}, {}},
        {"the crew deleted", Act::Delete, {}, {}, {}},
        {"the crew deleted when the component next writes", Act::DeleteDeferred, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* crews = Queried("VM Crew");
        ASSERT_TRUE(crews);
        ASSERT_EQ(crews->NewRecord(0), 0) << storetest::FirstMessage(*crews);
        std::string id;
        ASSERT_EQ(crews->GetIdValue(id), 0);
        const std::string rows = "SELECT POSITION_ID, ROLE, SEEN_FLG FROM OV_VM_CREW_POSTN WHERE CREW_ID = '" + id + "'";
        // The crew shows its row's values before the row is written.
        EXPECT_EQ(omtest::Value(crews, "Position Role"), "Member");
        EXPECT_EQ(omtest::Value(crews, "Position Seen"), "N");
        EXPECT_EQ(omtest::Value(crews, "Primary Position Id"), "0-POS2");
        ASSERT_EQ(crews->SetFieldValue("Name", "Crew", 0, 0), 0) << storetest::FirstMessage(*crews);
        if (c.act == Act::ShowPositions || c.act == Act::ShowPositionsAndUndo) {
            COVBusComp* positions = nullptr;
            // Opening the positions stores the held-back row, even though the crew itself is not
            // written. The component is wanted only for this effect.
            ASSERT_EQ(crews->GetMvgBusComp("Position Name", positions, 1), 0) << storetest::FirstMessage(*crews);
        }
        EXPECT_EQ(Sql(rows), c.shown);
        const bool undone = c.act == Act::Undo || c.act == Act::ShowPositionsAndUndo;
        if (undone) {
            ASSERT_EQ(crews->UndoRecord(0), 0) << storetest::FirstMessage(*crews);
        } else if (c.act == Act::Delete || c.act == Act::DeleteDeferred) {
            // With 1 the deletion waits for the next WriteRecord; with 0 it is done at once.
            ASSERT_EQ(crews->DeleteRecord(c.act == Act::DeleteDeferred ? 1 : 0), 0) << storetest::FirstMessage(*crews);
        }
        // An undone crew and one deleted at once have nothing left to write. The deferred deletion
        // is the case that needs this call to take effect.
        if (!undone && c.act != Act::Delete) {
            ASSERT_EQ(crews->WriteRecord(), 0) << storetest::FirstMessage(*crews);
        }
        EXPECT_EQ(Sql(rows), c.stored);
        // An empty result means that the crew has no row at all, which is expected wherever it was
        // undone or deleted.
        EXPECT_EQ(Sql("SELECT PR_POSTN_ID FROM OV_VM_CREW WHERE ROW_ID = '" + id + "'"), c.crew);
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(VisibilityRecordTest, ACrewWhosePositionRowFailsIsWrittenOnlyWithIt) {
    COVBusComp* crews = Queried("VM Crew");
    ASSERT_TRUE(crews);
    ASSERT_EQ(crews->NewRecord(0), 0) << storetest::FirstMessage(*crews);
    std::string id;
    ASSERT_EQ(crews->GetIdValue(id), 0);
    ASSERT_EQ(crews->SetFieldValue("Name", "Crew", 0, 0), 0) << storetest::FirstMessage(*crews);
    // Created only after NewRecord, which is possible because a crew's position row waits: the
    // refusal strikes in WriteRecord.
    Sql("CREATE TRIGGER OV_VM_CREW_POSTN_REFUSED BEFORE INSERT ON OV_VM_CREW_POSTN "
        "BEGIN SELECT RAISE(ABORT, 'crew positions are closed'); END");
    EXPECT_NE(crews->WriteRecord(), 0);
    EXPECT_NE(AllMessageTexts(*crews).find("crew positions are closed"), std::string::npos)
        << AllMessageTexts(*crews);
    // The crew stays pending after the failure, with its values, so that it can be written again.
    // A team whose row fails is dropped instead.
    EXPECT_EQ(crews->IsCommitPending(), 1);
    // Crew and position row are stored together or not at all; a crew stored alone would be one
    // that its own position could not see.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_CREW WHERE ROW_ID = '" + id + "'"), Lines{"0"});
    // Written again, the crew goes in only with its position row.
    EXPECT_NE(crews->WriteRecord(), 0);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_VM_CREW WHERE ROW_ID = '" + id + "'"), Lines{"0"});
    Sql("DROP TRIGGER OV_VM_CREW_POSTN_REFUSED");
    // With the trigger gone the same pending record goes in, along with the position row kept
    // through both failures.
    ASSERT_EQ(crews->WriteRecord(), 0) << storetest::FirstMessage(*crews);
    EXPECT_EQ(Sql("SELECT POSITION_ID, ROLE, SEEN_FLG FROM OV_VM_CREW_POSTN WHERE CREW_ID = '" + id + "'"),
              Lines{"0-POS2|Member|N"});
    EXPECT_EQ(Sql("SELECT PR_POSTN_ID FROM OV_VM_CREW WHERE ROW_ID = '" + id + "'"), Lines{"0-POS2"});
}

// The activities written for the crews; the planned date shows as "today" when it is today's.
constexpr const char* kActivities =
    "SELECT KIND, DESCR, CASE WHEN PLANNED_DT IN (date('now'), date('now', 'localtime')) THEN 'today' "
    "ELSE PLANNED_DT END FROM OV_VM_ACTIVITY";

// Calls OnPrimarySet directly with an old and a new position, so cases such as a position that
// does not exist can be tried without storing them on a crew.
TEST_F(VisibilityRecordTest, AChangeOfACrewsPrimaryPositionIsKeptAsAnActivity) {
    struct Case {
        const char* what;
        const char* busObj;
        const char* link;
        const char* oldId;
        const char* newId;
        Lines activities;
    };
    // An activity is written only for the link "Position", with a new position given, and in the
    // crew's business object. The text uses the positions' names: an old position that is not
    // given, or a new one that is not found, leaves its place blank, hence the two spaces in "from
    // to".
    const Case cases[] = {
        {"another position", "VM Crew", "Position", "0-POS2", "0-POS1",
         {"Primary Position Change|The primary position changed from Northern Accounts Manager to Lisbon Sales "
          "Lead.|today"}},
        {"a first position", "VM Crew", "Position", "", "0-POS1",
         {"Primary Position Change|The primary position changed from  to Lisbon Sales Lead.|today"}},
        {"a position that is not there", "VM Crew", "Position", "0-POS2", "0-POS9",
         {"Primary Position Change|The primary position changed from Northern Accounts Manager to .|today"}},
        {"no position", "VM Crew", "Position", "0-POS2", "", {}},
        {"another link", "VM Crew", "Helpers", "0-POS2", "0-POS1", {}},
        {"a business object without activities", "VM Team", "Position", "0-POS2", "0-POS1", {}},
    };
    COVSqlBCDef* team = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("VM Team", team, 1, 0), 0);
    const int handover = team->m_bHandoverRecords;
    // Switched on for the team, so that the last case finds no activity because its business
    // object has none to write to, and not because the flag was off. The old value is put back
    // after the loop.
    team->m_bHandoverRecords = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case compares the whole table, so the activities of the case before have to go
        // first.
        Sql("DELETE FROM OV_VM_ACTIVITY");
        COVBusComp* bc = Queried(c.busObj);
        ASSERT_TRUE(bc);
        std::string oldId = c.oldId, newId = c.newId;
        // Returns 0 in the cases without an activity too; having nothing to record is not an
        // error.
        EXPECT_EQ(bc->OnPrimarySet(c.link, oldId, newId), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Sql(kActivities), c.activities);
        m_bo->Release();
        m_bo = nullptr;
    }
    team->m_bHandoverRecords = handover;
}

// The same change made the way a user's edit would go: the flag is set on a position in the crew's
// list, and writing the crew stores the new primary and its activity. The crew is C-1, the only
// one in the fixture.
TEST_F(VisibilityRecordTest, MakingAnotherPositionTheCrewsPrimaryKeepsAnActivity) {
    COVBusComp* crews = Queried("VM Crew");
    ASSERT_TRUE(crews);
    COVBusComp* positions = nullptr;
    ASSERT_EQ(crews->GetMvgBusComp("Position Name", positions, 1), 0) << storetest::FirstMessage(*crews);
    ASSERT_TRUE(positions);
    ASSERT_EQ(positions->PositionById("0-POS1", 0), 0) << storetest::FirstMessage(*positions);
    // The name of the primary flag field is looked up as a message string and not written out, so
    // the test follows whatever name the strings give it.
    const std::string flag = positions->GetLocalString(OVSTR_PRIMARY_FLAG_FIELD);
    ASSERT_EQ(positions->SetFieldValue(flag.c_str(), "Y", 0, 0), 0) << storetest::FirstMessage(*positions);
    // The write is asked of the crew, not of the positions, and it has to carry the changed flag
    // into PR_POSTN_ID on the crew's row.
    ASSERT_EQ(crews->WriteRecord(), 0) << storetest::FirstMessage(*crews);
    EXPECT_EQ(Sql("SELECT PR_POSTN_ID FROM OV_VM_CREW WHERE ROW_ID = 'C-1'"), Lines{"0-POS1"});
    EXPECT_EQ(Sql(kActivities),
              Lines{"Primary Position Change|The primary position changed from Northern Accounts Manager to Lisbon "
                    "Sales Lead.|today"});
}

}  // namespace
