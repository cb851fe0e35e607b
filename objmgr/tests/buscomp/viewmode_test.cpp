// View modes, admin mode and the row status on the sample with the view-mode definitions of
// tests/buscomp/viewmode.rdef: the sample's positions Sales Director (0-POS3) above Northern Accounts
// Manager (0-POS2, the session's) above Lisbon Sales Lead (0-POS1); tasks kept by a position and
// an owner, teams visible to their positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

using Lines = std::vector<std::string>;

// Every message on an object's error stack.
std::string Messages(COVObjectBase& object) {
    std::string out;
    int more = 1;
    // Reads from index 0 upwards until GetErrorMsg reports through more that nothing follows, or
    // fails. Because more starts at 1, the first message is asked for even though nothing is known
    // yet about the stack; an empty stack gives an empty string.
    for (uint16_t i = 0; more; ++i) {
        uint16_t number = 0;
        std::string text;
        if (!object.GetErrorMsg(i, number, text, more)) break;
        out += std::to_string(number) + " " + text + "\n";
    }
    return out;
}

// Fixture whose tests choose the moment and the position of their login. SetUp is empty, so a test
// has to call Start before it touches m_model. A test may call Start several times, as the ones
// that vary the position or the rows do, and each call replaces the session before it.
class ViewModeTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "viewmode"; }
    // Each test starts its session.
    void SetUp() override {}
    // A fresh copy with the tasks and teams, changed by sql when given; the sample's user logged
    // on in position.
    void Start(const char* position = "0-POS2", const std::string& sql = "") {
        // Ends a session still running from an earlier Start, so the new copy is not prepared
        // under an open model.
        Stop();
        Prepare();
        // A fatal assertion inside Prepare returns from Prepare only. Without this check the
        // inserts would run against a copy that was not made.
        if (HasFatalFailure()) return;
        // One task belongs to the director, one to the session's position and two to the lead
        // below it. T-2 and T-3 share the owner login but not the position, so a test that finds
        // T-2 without T-3 shows that the position decides.
        Sql("INSERT INTO OV_VM_TASK (ROW_ID, NAME, OWNER_LOGIN, OWNER_POSTN_ID, SEEN_FLG) VALUES "
            "('T-1', 'Director plan', '0-EMP9', '0-POS3', 'Y'), "
            "('T-2', 'Manager review', '0-EMP1', '0-POS2', 'Y'), "
            "('T-3', 'Lead call', '0-EMP1', '0-POS1', 'Y'), "
            "('T-4', 'Lead visit', '0-EMP9', '0-POS1', 'N')");
        Sql("INSERT INTO OV_VM_NOTE (ROW_ID, TASK_ID, TEXT) VALUES ('N-1', 'T-2', 'Agenda')");
        // Owner name and position are crossed on purpose: Gamma and Delta carry the user's name
        // but hang on other positions, so a result shows which of the two was used.
        Sql("INSERT INTO OV_VM_TEAM (ROW_ID, NAME, PR_POSTN_ID, OWNER_NAME, SEEN_FLG) VALUES "
            "('M-1', 'Alpha', '0-POS2', 'ORVDEMO', 'Y'), ('M-2', 'Beta', '0-POS1', 'SOMEONE', 'Y'), "
            "('M-3', 'Gamma', '0-POS3', 'ORVDEMO', 'Y'), ('M-4', 'Delta', '0-POS1', 'ORVDEMO', 'N')");
        // These rows, not PR_POSTN_ID, decide who sees a team. Delta has two of them, for 0-POS1
        // and 0-POS3, so a query across all positions reaches it twice and must still list it
        // once.
        Sql("INSERT INTO OV_VM_TEAM_POSTN (ROW_ID, TEAM_ID, POSITION_ID) VALUES ('MP-1', 'M-1', '0-POS2'), "
            "('MP-2', 'M-2', '0-POS1'), ('MP-3', 'M-3', '0-POS3'), ('MP-4', 'M-4', '0-POS1'), ('MP-5', 'M-4', '0-POS3')");
        // Runs after the inserts, so it can take away or change rows just made, and before the
        // model is loaded, so the session never sees the earlier state.
        if (!sql.empty()) Sql(sql);
        // The position is stored on the employee before the login below, so that the session
        // starts in it. Changing it for a test therefore means a new Start.
        Sql(std::string("UPDATE OV_EMPLOYEE SET CURR_POSTN_ID = '") + position + "' WHERE LOGIN_NAME = 'ORVDEMO'");
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << storetest::FirstMessage(*m_model);
        // Set after the login, so the statements of the login itself do not reach the trace
        // through this callback. SelectHad depends on it.
        m_model->SetSqlTextCallback(&omtest::TraceSql);
    }
    // Logs off: the model and the library go.
    void Stop() {
        // Tests that loop over sessions call Stop themselves and TearDown calls it once more; the
        // flag makes the second call do nothing instead of tearing the fixture down twice.
        if (!m_started) return;
        omtest::SampleTest::TearDown();
        m_started = false;
    }
    void TearDown() override { Stop(); }
    // Records a failure and returns null when the object or component cannot be had, so callers
    // check the result with ASSERT_TRUE. The checks here are EXPECT because a function that
    // returns a value cannot use the ASSERT macros.
    COVBusComp* BusComp(const char* busObj, const char* name) {
        COVBusObj* bo = nullptr;
        EXPECT_EQ(m_model->GetBusObj(busObj, bo), 0) << storetest::FirstMessage(*m_model);
        COVBusComp* bc = nullptr;
        if (bo) {
            EXPECT_EQ(bo->GetBusComp(name, bc), 0) << Messages(*bo);
        }
        return bc;
    }
    // The names of the rows a new query finds, in their order.
    static std::string Names(COVBusComp* bc) {
        std::string names;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        // Home gives the first status and NextRecord the following ones; any status but 0 ends the
        // walk, so a query without rows gives an empty string.
        for (uint16_t status = bc->Home(); status == 0; status = bc->NextRecord()) {
            std::string name;
            bc->FieldValue("Name", name);
            names += (names.empty() ? "" : ",") + name;
        }
        // The walk ends on a status other than 0. Clearing the stack keeps a message left by that
        // from showing up in a later check of the same component.
        bc->ClearErrorMsg();
        return names;
    }
    // The same names in alphabetical order.
    static std::string Sorted(COVBusComp* bc) {
        Lines names;
        std::string all = Names(bc);
        // Splits the list at its commas. With "Beta,Alpha" the comma is at 4, so "Beta" is taken
        // and start becomes 5; no further comma is found, so the rest, "Alpha", is taken and the
        // loop ends. An empty list skips the loop, or it would yield one empty name. A name
        // holding a comma itself would be cut in two, so the sample names must not have one.
        for (size_t start = 0; start <= all.size() && !all.empty();) {
            const size_t end = all.find(',', start);
            names.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
        return out;
    }
    // Whether a traced SELECT of table held text.
    static bool SelectHad(const std::string& table, const std::string& text) {
        // All three texts must stand in the same traced entry, and upper and lower case count. The
        // trace keeps growing, so a caller that asks about one query clears it just before that
        // query.
        for (const std::string& line : omtest::TracedSql())
            if (line.find("SELECT") != std::string::npos && line.find(table) != std::string::npos &&
                line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

// Each mode is set on a component and judged by the rows it finds. The rows are compared in
// alphabetical order because this test is about which rows are found, not how they are sorted.
TEST_F(ViewModeTest, EachModeFindsItsRows) {
    Start();
    struct Case {
        const char* what;
        const char* busComp;
        uint16_t mode;
        std::string rows;       // in alphabetical order
        int16_t stored;         // the view mode afterwards
    };
    // The session's position is 0-POS2 with 0-POS1 below it. For tasks, mode 1 therefore takes
    // T-2, T-3 and T-4 and leaves out T-1 of 0-POS3. For teams it takes Alpha through 0-POS2 and
    // Beta and Delta through 0-POS1, while Gamma, linked to 0-POS3 alone, stays out.
    const Case cases[] = {
        {"mode 0 without a visibility link restricts as the owner's", "VM Task", 0, "Manager review", 0},
        {"mode 1 finds the positions' below the manager", "VM Task", 1, "Lead call,Lead visit,Manager review", 1},
        {"mode 2 finds the session's own", "VM Task", 2, "Manager review", 2},
        {"mode 3 finds all", "VM Task", 3, "Director plan,Lead call,Lead visit,Manager review", 3},
        {"mode 4 becomes 0", "VM Task", 4, "Manager review", 0},
        {"mode 0 through the visibility link", "VM Team", 0, "Alpha", 0},
        {"mode 1 in team form over the positions' managers", "VM Team", 1, "Alpha,Beta,Delta", 1},
        {"mode 2 without owner fields acts as 0", "VM Team", 2, "Alpha", 2},
        {"mode 3 through the visibility link finds all", "VM Team", 3, "Alpha,Beta,Delta,Gamma", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = BusComp(c.busComp, c.busComp);
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->SetViewMode(c.mode, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetViewMode(), c.stored);
        // Mode 4 is stored as 0 but does not count as a choice, so GetViewMode alone cannot tell
        // it from a mode 0 that was asked for.
        EXPECT_EQ(bc->IsViewModeSet(), c.mode == 4 ? 0 : 1);
        EXPECT_EQ(Sorted(bc), c.rows);
    }
}

// Setting the mode on the tasks passes it on to the notes of the same business object, with mode 1
// as the exception.
TEST_F(ViewModeTest, EveryModeButTheManagersReachesTheChildren) {
    Start();
    struct Case {
        uint16_t mode;
        int16_t child;  // the child's view mode afterwards
        int childSet;
    };
    // After mode 1 the notes still read 4 and not set, so nothing reached them. A request for 4
    // arrives at the notes as 0 and counts there as set, although on the tasks themselves it does
    // not count as a choice.
    const Case cases[] = {{1, 4, 0}, {0, 0, 1}, {2, 2, 1}, {3, 3, 1}, {4, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        COVBusObj* bo = nullptr;
        ASSERT_EQ(m_model->GetBusObj("VM Task", bo), 0);
        COVBusComp* tasks = nullptr;
        COVBusComp* notes = nullptr;
        // Both components are fetched before the mode is set, so the test covers a child that
        // exists already when its parent's mode changes.
        ASSERT_EQ(bo->GetBusComp("VM Task", tasks), 0);
        ASSERT_EQ(bo->GetBusComp("VM Note", notes), 0);
        ASSERT_EQ(tasks->SetViewMode(c.mode, 0), 0) << storetest::FirstMessage(*tasks);
        EXPECT_EQ(notes->GetViewMode(), c.child);
        EXPECT_EQ(notes->IsViewModeSet(), c.childSet);
    }
}

// Admin mode is switched on in each case and, where admin is 0, off again. The cases that end with
// it off check that the restriction comes back from the view mode in force instead of staying
// lifted or falling back to a fixed one.
TEST_F(ViewModeTest, AdminModeLiftsTheRestrictionExceptOnAPickList) {
    Start();
    struct Case {
        const char* what;
        const char* busComp;
        // With 0 the component comes from the business object; any other value is passed to
        // ConstructBusComp as the kind, 1 being the pick list.
        uint16_t kind;
        uint16_t mode;
        // The admin mode asked for last. A pick list reports 0 whatever stands here.
        int admin;
        std::string rows;
    };
    const Case cases[] = {
        {"the owner's restriction lifted", "VM Task", 0, 2, 1, "Director plan,Lead call,Lead visit,Manager review"},
        {"the visibility lifted", "VM Team", 0, 0, 1, "Alpha,Beta,Delta,Gamma"},
        {"admin mode off again restricts", "VM Team", 0, 0, 0, "Alpha"},
        // Switched off again, the restriction is the view mode's own.
        {"admin mode off again in mode 2 restricts to the owner", "VM Task", 0, 2, 0, "Manager review"},
        {"admin mode off again in mode 3 shows all", "VM Task", 0, 3, 0, "Director plan,Lead call,Lead visit,Manager review"},
        {"admin mode off again in mode 1 shows the manager's", "VM Task", 0, 1, 0, "Lead call,Lead visit,Manager review"},
        {"admin mode off again in mode 0 restricts as the owner's", "VM Task", 0, 0, 0, "Manager review"},
        {"admin mode off again in mode 3 through the visibility link", "VM Team", 0, 3, 0, "Alpha,Beta,Delta,Gamma"},
        {"a pick list stays restricted", "VM Task", 1, 2, 1, "Manager review"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = nullptr;
        ASSERT_EQ(m_model->GetBusObj(c.busComp, bo), 0);
        COVBusComp* bc = nullptr;
        if (c.kind == 0) {
            ASSERT_EQ(bo->GetBusComp(c.busComp, bc), 0);
        } else {
            // A pick list is built straight from the definition, since GetBusComp takes no kind.
            // ConstructBusComp's result is not checked here, so a failure shows as a null bc.
            COVSqlBCDef* def = nullptr;
            ASSERT_EQ(m_model->GetSqlBCDef(c.busComp, def, 1, 0), 0);
            m_model->ConstructBusComp(def, bo, bc, c.kind, nullptr);
            ASSERT_TRUE(bc);
        }
        ASSERT_EQ(bc->SetViewMode(c.mode, 0), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->SetAdminMode(1), 0) << storetest::FirstMessage(*bc);
        if (!c.admin) {
            ASSERT_EQ(bc->SetAdminMode(0), 0) << storetest::FirstMessage(*bc);
        }
        // On the pick list SetAdminMode(1) still returns 0, so the refusal can be seen only in
        // GetAdminMode and in the rows.
        EXPECT_EQ(bc->GetAdminMode(), c.kind == 0 ? c.admin : 0);
        EXPECT_EQ(Sorted(bc), c.rows);
        // The pick list was constructed by this test, which gives it back itself; the components
        // had from GetBusComp are not released here.
        if (c.kind != 0) bc->Release();
    }
}

// The user property "All Mode Sort" governs the sort in modes 1 and 3. The statement sent is
// checked as well as the rows, because unsorted rows may come back in the expected order by
// chance.
TEST_F(ViewModeTest, TheAllModeSortFollowsTheUserProperty) {
    Start();
    struct Case {
        const char* what;
        uint16_t mode;
        const char* allModeSort;  // null: not set
        // Left empty where the order is not checked, as without an ORDER BY the database promises
        // none.
        std::string rows;         // in the order found
        bool sorted;              // whether the statement sorts
    };
    // The order expected in mode 3 follows the task names. Sorting by ROW_ID would put Manager
    // review, T-2, second instead of last. The value is written both as "false" and as "False", so
    // the property must be read without regard to case.
    const Case cases[] = {
        {"mode 3 sorts by the base table's key, not as defined", 3, nullptr,
         "Director plan,Lead call,Lead visit,Manager review", true},
        {"mode 3 with false sorts not at all", 3, "false", "", false},
        {"mode 1 sorts by the manager's position", 1, nullptr, "", true},
        {"mode 1 with false sorts not at all", 1, "False", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = BusComp("VM Task", "VM Task");
        ASSERT_TRUE(bc);
        // The property is put on the component's definition before the mode is set, and it is
        // erased at the end of the case so that a later case starts without it.
        if (c.allModeSort) bc->GetSqlBCDef()->m_userProps["All Mode Sort"] = c.allModeSort;
        ASSERT_EQ(bc->SetViewMode(c.mode, 0), 0) << storetest::FirstMessage(*bc);
        // Cleared after SetViewMode, so that only statements from the query in Names are searched
        // for ORDER BY.
        omtest::TracedSql().clear();
        const std::string rows = Names(bc);
        if (!c.rows.empty()) {
            EXPECT_EQ(rows, c.rows);
        }
        EXPECT_EQ(SelectHad("OV_VM_TASK", "ORDER BY"), c.sorted);
        bc->GetSqlBCDef()->m_userProps.erase("All Mode Sort");
    }
}

// Whether a record may be inserted in mode 1 depends on the session's position having others below
// it. The lead's second case shows that mode 1, not the position as such, is what forbids it.
TEST_F(ViewModeTest, InManagerModeOnlyAManagerInserts) {
    struct Case {
        const char* position;
        uint16_t mode;
        int canInsert;
    };
    const Case cases[] = {
        {"0-POS2", 1, 1},  // the manager
        {"0-POS1", 1, 0},  // a lead, manager of nobody
        {"0-POS1", 2, 1},  // the lead in its own mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " mode " + std::to_string(c.mode));
        // Each case needs a session of its own, because the position is fixed by the login inside
        // Start.
        Start(c.position);
        COVBusComp* bc = BusComp("VM Task", "VM Task");
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->SetViewMode(c.mode, 1), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->CanInsert(1), c.canInsert);
        Stop();
    }
}

// ResetRowStatus sets the seen flag to N on a record that is the session's own and leaves any
// other as it is. Tasks are judged by position: T-3 has the same owner login as T-2 and still
// keeps Y. Teams are judged by the owner's name.
TEST_F(ViewModeTest, TheRowStatusIsClearedOnlyOnAnOwnedRecord) {
    Start();
    struct Case {
        const char* what;
        const char* busComp;
        const char* id;
        const char* table;
        std::string seen;  // the flag afterwards
    };
    const Case cases[] = {
        {"a task of the session's position", "VM Task", "T-2", "OV_VM_TASK", "N"},
        {"a task of another position", "VM Task", "T-3", "OV_VM_TASK", "Y"},
        {"a team of the user's name", "VM Team", "M-1", "OV_VM_TEAM", "N"},
        {"a team of another user's name", "VM Team", "M-2", "OV_VM_TEAM", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = BusComp(c.busComp, c.busComp);
        ASSERT_TRUE(bc);
        // Mode 3 is needed to reach the records of others; in a narrower mode PositionById could
        // not be expected to find M-2, which belongs to 0-POS1.
        ASSERT_EQ(bc->SetViewMode(3, 1), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->PositionById(c.id, 0), 0) << storetest::FirstMessage(*bc);
        // Leaving a foreign record alone is no error: the call returns 0, and so does the write
        // after it. Only the stored flag read below tells the two outcomes apart.
        EXPECT_EQ(bc->ResetRowStatus(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Sql(std::string("SELECT SEEN_FLG FROM ") + c.table + " WHERE ROW_ID = '" + c.id + "'"), Lines{c.seen});
    }
}

// The drill-down tries mode 0 first and moves a manager to mode 1 when that finds no row.
TEST_F(ViewModeTest, ADrillDownByIdGivesAManagerMode1WhereMode0FindsNothing) {
    struct Case {
        const char* what;
        const char* removedLink;  // an intersection row taken away before the session
        int16_t mode;
        std::string rows;
    };
    // Without MP-1, Alpha has no position row left, so mode 0 finds nothing. Mode 1 then finds
    // Beta and Delta through 0-POS1, but not Alpha, although its PR_POSTN_ID still names 0-POS2.
    const Case cases[] = {
        {"mode 0 finds the team", "", 0, "Alpha"},
        {"mode 0 finds nothing, the manager gets mode 1", "MP-1", 1, "Beta,Delta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start("0-POS2", std::string("DELETE FROM OV_VM_TEAM_POSTN WHERE ROW_ID = '") + c.removedLink + "'");
        COVBusComp* bc = BusComp("VM Team", "VM Team");
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->SetDDownByIdViewMode("Account List View", "VM Team"), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetViewMode(), c.mode);
        EXPECT_EQ(Sorted(bc), c.rows);
        Stop();
    }
}

// The mode passed to SetAppletViewMode takes effect only when the applet is itself the visibility
// applet; otherwise the mode in force stays. An applet's own search is applied in either case, and
// a change of mode or search makes the component need a new query.
TEST_F(ViewModeTest, AnAppletSetsTheModeAndItsSearch) {
    Start();
    struct Case {
        const char* what;
        const char* before;  // the visibility applet opened first (mode 3), null: none
        const char* applet;
        const char* visibilityApplet;
        int16_t viewMode;    // afterwards
        int executed;        // whether the component stays executed
        std::string rows;
    };
    // The lead applet's search keeps the two lead tasks. In mode 2 only Manager review is visible,
    // so search and mode together leave no row; in mode 3 the same search finds Lead call and Lead
    // visit.
    const Case cases[] = {
        {"another applet without a search changes nothing", nullptr, "VM Task List Applet", "VM Lead Task Applet", 2, 1,
         "Manager review"},
        {"the visibility applet sets the mode", nullptr, "VM Task List Applet", "VM Task List Applet", 3, 0,
         "Director plan,Lead call,Lead visit,Manager review"},
        {"an applet's search restricts", nullptr, "VM Lead Task Applet", "", 2, 0, ""},
        {"the visibility applet with its search", nullptr, "VM Lead Task Applet", "VM Lead Task Applet", 3, 0,
         "Lead call,Lead visit"},
        {"another applet without a search keeps the search in force", "VM Lead Task Applet", "VM Task List Applet",
         "VM Lead Task Applet", 3, 1, "Lead call,Lead visit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = BusComp("VM Task", "VM Task");
        ASSERT_TRUE(bc);
        // The second argument 1 runs the query as well, so that each case starts from an executed
        // component and IsExecuted can show whether the applet call undid that.
        ASSERT_EQ(bc->SetViewMode(2, 1), 0) << storetest::FirstMessage(*bc);
        if (c.before) {
            ASSERT_EQ(bc->SetAppletViewMode(c.before, c.before, 3), 0) << storetest::FirstMessage(*bc);
            // Run for its query, not its result: setting the first applet left the component not
            // executed, and the last case expects 1.
            Names(bc);
        }
        ASSERT_EQ(bc->SetAppletViewMode(c.applet, c.visibilityApplet, 3), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetViewMode(), c.viewMode);
        // Asked before Sorted, which executes the component itself and would make the answer 1 in
        // every case.
        EXPECT_EQ(bc->IsExecuted(), c.executed);
        EXPECT_EQ(Sorted(bc), c.rows);
    }
}

// A request that does not alter what the query finds must leave the executed query in force; the
// last case is the counterexample, where a real change drops it.
TEST_F(ViewModeTest, RequestsThatChangeNothing) {
    Start();
    struct Case {
        const char* what;
        const char* busObj;
        const char* busComp;
        uint16_t first, then;
        int16_t mode;   // afterwards
        int executed;   // whether the query of the first mode still counts
    };
    // Mode 4 asks for the default and gives way to a mode already chosen, so 3 stays. The note
    // takes over mode 3 as its stored value yet keeps its query, because the mode does not
    // restrict its rows.
    const Case cases[] = {
        {"the default on a mode chosen already", "VM Task", "VM Task", 3, 4, 3, 1},
        {"the same mode again", "VM Task", "VM Task", 2, 2, 2, 1},
        {"a component without visibility only stores the mode", "VM Task", "VM Note", 0, 3, 3, 1},
        {"another mode needs a new query", "VM Task", "VM Task", 2, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = nullptr;
        ASSERT_EQ(m_model->GetBusObj(c.busObj, bo), 0);
        COVBusComp* bc = nullptr;
        ASSERT_EQ(bo->GetBusComp(c.busComp, bc), 0);
        // The first mode is set with 1, which also runs the query, and the second with 0, which
        // does not. An executed state seen afterwards can therefore only be the first query's.
        ASSERT_EQ(bc->SetViewMode(c.first, 1), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->SetViewMode(c.then, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetViewMode(), c.mode);
        EXPECT_EQ(bc->IsExecuted(), c.executed);
    }
}
