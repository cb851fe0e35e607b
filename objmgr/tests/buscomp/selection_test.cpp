// The selection of a business component on a copy of the sample database with generated
// accounts: clicks, toggles, extensions, select all and invert, as the observers hear them and as
// EnumAllSelections and GetNumSelected give them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Adds count accounts named after the sample's three (Z-00001 ...), in one statement.
std::string GenerateAccounts(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO OV_ACCOUNT (ROW_ID, NAME) SELECT printf('Z-%05d', i), printf('Zeta %05d', i) FROM n";
}

class SelectionTest : public omtest::SampleTest {
protected:
    // The sample's accounts by name (rows 0 to 2), then generated ones (seven, unless a test
    // generated its own), rows 0 to 9 in the cache; kind 1 makes the component a pick list.
    COVBusComp* Accounts(uint16_t kind) {
        if (!m_generated) Sql(GenerateAccounts(7));
        m_generated = true;
        COVBusObj* bo = BusObj("Account");
        COVBusComp* bc = nullptr;
        if (kind == 0) {
            bc = BusComp(bo, "Account");
        } else {
            COVSqlBCDef* def = nullptr;
            EXPECT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0);
            m_model->ConstructBusComp(def, bo, bc, kind, nullptr);
            if (bc) m_made.push_back(bc);
        }
        if (!bc) return nullptr;
        m_reg = static_cast<uint16_t>(bc->RegNotifyObj(&m_observer));
        EXPECT_EQ(bc->SetWorkSetSize(m_reg, 10, 1), 0);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    void TearDown() override {
        for (COVBusComp* bc : m_made) bc->Release();
        omtest::SampleTest::TearDown();
    }
    // The cache rows of ids, in order, as their indices ("0 3").
    static std::string Rows(COVBusComp* bc, const CStringArray& ids) {
        std::string out;
        for (const std::string& id : ids) {
            long number = 0;
            const bool found = bc->PositionById(id, 0) == 0 && bc->GetRowNum(number) == 0;
            out += (out.empty() ? "" : " ") + (found ? std::to_string(number - 1) : "?" + id);
        }
        return out;
    }
    // The selection notifications since the last take, joined by ",".
    std::string SelectionNotes() {
        std::string out;
        for (const std::string& line : m_observer.Take())
            if (line.rfind("NotifySelModeChange", 0) == 0 || line.rfind("NotifyChangeSelection", 0) == 0 ||
                line.rfind("NotifyNewSelection", 0) == 0)
                out += (out.empty() ? "" : ",") + line;
        return out;
    }

    COVRecordingObserver m_observer;
    uint16_t m_reg = 0;
    std::vector<COVBusComp*> m_made;
    bool m_generated = false;
};

// Reaches the saved selection state.
struct StateAccess : COVBusComp {
    static CStringArray Ids(COVBusComp* bc) {
        int multi = 0, inverse = 0;
        CStringArray ids;
        (bc->*(&StateAccess::GetSelectionState))(multi, inverse, ids);
        return ids;
    }
};

// Runs steps separated by blanks: tN toggle, eN extend, teN both, pN a plain click, cN a plain
// click that activates, "all" SelectAll, "inv" InvertSelection, "x" a new query and Home.
void RunSteps(COVBusComp* bc, uint16_t reg, const std::string& steps) {
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
        uint16_t status = 0;
        if (step == "all") {
            status = bc->SelectAll();
        } else if (step == "inv") {
            status = bc->InvertSelection();
        } else if (step == "x") {
            status = bc->Execute(0, 0, 0);
            if (!status) status = bc->Home();
        } else {
            const bool toggle = step[0] == 't', extend = step[0] == 'e' || step.rfind("te", 0) == 0;
            const bool activate = step[0] == 'c';
            const uint16_t row = static_cast<uint16_t>(std::stoi(step.substr(step.find_first_of("0123456789"))));
            status = bc->SelectRow(reg, row, toggle, extend, activate);
        }
        EXPECT_EQ(status, 0) << step << ": " << storetest::FirstMessage(*bc);
    }
}

}  // namespace

TEST_F(SelectionTest, ClicksTogglesAndExtensionsSelectRows) {
    struct Case {
        const char* what;
        uint16_t kind;
        const char* steps;
        std::string notes;  // the selection notifications of the last step
        int multi, inverse;
        std::string ids;        // the selected ids, as rows
        std::string selected;   // what EnumAllSelections gives, as rows
        long count;
        int current;            // IsCurRecordSelected
        int cursor;             // IsCurWSRecSelected: the window's cursor stays on row 0
    };
    const std::string modeOn = "NotifySelModeChange 1,NotifyChangeSelection";
    const Case cases[] = {
        {"a toggle on B while A is current selects both", 0, "t1", modeOn, 1, 0, "0 1", "0 1", 2, 1, 1},
        {"a toggle on the current row takes it out", 0, "t0", modeOn, 1, 0, "", "", 0, 0, 0},
        {"a second toggle takes the row out again", 0, "t1 t1", "NotifyNewSelection 0", 1, 0, "0", "0", 1, 1, 1},
        {"a third toggle puts it back", 0, "t1 t1 t1", "NotifyNewSelection 1", 1, 0, "0 1", "0 1", 2, 1, 1},
        {"an extension from the current row", 0, "c3 e7", modeOn, 1, 0, "3 4 5 6 7", "3 4 5 6 7", 5, 1, 0},
        {"a shorter extension without toggle starts again", 0, "c3 e7 e5", "NotifyChangeSelection", 1, 0, "3 4 5",
         "3 4 5", 3, 1, 0},
        {"an extension backwards", 0, "c6 e4", modeOn, 1, 0, "6 5 4", "6 5 4", 3, 1, 0},
        {"an extension with toggle keeps what was selected", 0, "t8 te2", "NotifyChangeSelection", 1, 0,
         "0 8 7 6 5 4 3 2", "0 8 7 6 5 4 3 2", 8, 1, 1},
        {"after a query and select all an extension starts at the first row", 0, "t4 x all e2",
         "NotifyChangeSelection", 1, 0, "0 1 2", "0 1 2", 3, 1, 1},
        {"select all selects every row", 0, "all", modeOn, 1, 1, "", "0 1 2 3 4 5 6 7 8 9", 10, 1, 1},
        {"a toggle after select all leaves the row out", 0, "all t1", "NotifyNewSelection 0", 1, 1, "1",
         "0 2 3 4 5 6 7 8 9", 9, 1, 1},
        {"invert in single mode leaves the current row out", 0, "inv", modeOn, 1, 1, "0", "1 2 3 4 5 6 7 8 9", 9, 0, 0},
        {"invert twice selects the row alone", 0, "inv inv", "NotifyChangeSelection", 1, 0, "0", "0", 1, 1, 1},
        {"a plain click ends multi-select", 0, "t1 p2", "NotifySelModeChange 0,NotifyChangeSelection", 0, 0, "", "0",
         1, 1, 1},
        {"a pick list takes a toggle as a plain click", 1, "t1", "", 0, 0, "", "0", 1, 1, 1},
        {"a pick list takes an extension as a plain click", 1, "e4", "", 0, 0, "", "0", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = Accounts(c.kind);
        ASSERT_TRUE(bc);
        const std::string steps = c.steps;
        const size_t last = steps.rfind(' ');
        RunSteps(bc, m_reg, last == std::string::npos ? "" : steps.substr(0, last));
        m_observer.Take();
        RunSteps(bc, m_reg, last == std::string::npos ? steps : steps.substr(last + 1));
        EXPECT_EQ(SelectionNotes(), c.notes);
        EXPECT_EQ(bc->IsInMultiSelMode(), c.multi);
        EXPECT_EQ(bc->IsInverseSelection(), c.inverse);
        EXPECT_EQ(bc->IsCurRecordSelected(), c.current);
        EXPECT_EQ(bc->IsCurWSRecSelected(m_reg), c.cursor);
        long count = -1;
        EXPECT_EQ(bc->GetNumSelected(count), 1);
        EXPECT_EQ(count, c.count);
        std::string id;
        if (!c.multi) {
            EXPECT_EQ(bc->EnumAllSelections(0, id), 0) << "single mode gives nothing without first";
        }
        CStringArray selected;
        for (int first = 1; bc->EnumAllSelections(first, id); first = 0) selected.push_back(id);
        const CStringArray ids = StateAccess::Ids(bc);
        EXPECT_EQ(Rows(bc, ids), c.ids);
        EXPECT_EQ(Rows(bc, selected), c.selected);
    }
}

TEST_F(SelectionTest, SelectAllOverMoreRowsThanSixteenBitsCountsThemAll) {
    Sql(GenerateAccounts(70000 - 3));
    m_generated = true;
    COVBusComp* bc = Accounts(0);
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->SelectAll(), 0);
    ASSERT_EQ(bc->SelectRow(m_reg, 1, 1, 0, 0), 0) << storetest::FirstMessage(*bc);
    CStringArray excluded = StateAccess::Ids(bc);
    ASSERT_EQ(excluded.size(), 1u);
    long enumerated = 0;
    bool skipped = true;
    std::string id;
    for (int first = 1; bc->EnumAllSelections(first, id); first = 0) {
        ++enumerated;
        if (id == excluded[0]) skipped = false;
    }
    EXPECT_TRUE(skipped);
    EXPECT_EQ(enumerated, 69999);
    long count = 0;
    EXPECT_EQ(bc->GetNumSelected(count), 1) << "the enumeration read the whole result";
    EXPECT_EQ(count, 69999);
}

TEST_F(SelectionTest, MergeFoldsTheSelectedRecordsIntoTheCurrentOne) {
    // Contacts by last name: Ashworth 0-CON3, de Vries 0-CON4, ...; accounts by name: Blue Fern
    // Studio 0-ACC3, Harbour Supplies 0-ACC1, Kettleby Mills 0-ACC2. The first row is current.
    struct Case {
        const char* what;
        const char* busObj;
        const char* select;     // the selection's steps
        const char* flagField;  // read "Y" on the second row, it makes that record read-only
        const char* flagSql;
        uint16_t status;
        const char* message;    // a part of the first message
        const char* left;       // SQL: what is left afterwards
        const char* want;
    };
    const Case cases[] = {
        {"two selected contacts become one", "Contact", "t1", "", "", 0, "", "SELECT ROW_ID FROM OV_CONTACT ORDER BY ROW_ID",
         "0-CON1,0-CON2,0-CON3"},
        {"a record that may not be deleted stops the merge and names its key", "Account", "t1", "Type",
         "UPDATE OV_ACCOUNT SET ACCOUNT_TYPE = 'Y' WHERE ROW_ID = '0-ACC1'", 27175, "Harbour Supplies",
         "SELECT ROW_ID FROM OV_ACCOUNT ORDER BY ROW_ID", "0-ACC1,0-ACC2,0-ACC3"},
        // The flag of the row before stays: it is only read while the property names it.
        {"all accounts but one are merged into the current one", "Account", "all t2", "", "", 0, "",
         "SELECT ROW_ID FROM OV_ACCOUNT ORDER BY ROW_ID", "0-ACC2,0-ACC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.flagSql) Sql(c.flagSql);
        COVBusComp* bc = BusComp(BusObj(c.busObj), c.busObj);
        ASSERT_TRUE(bc);
        if (*c.flagField) bc->GetSqlBCDef()->m_userProps["BC Read Only Field"] = c.flagField;
        const uint16_t reg = static_cast<uint16_t>(bc->RegNotifyObj(&m_observer));
        ASSERT_EQ(bc->SetWorkSetSize(reg, 10, 1), 0);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0);
        ASSERT_EQ(bc->Home(), 0);
        RunSteps(bc, reg, c.select);
        EXPECT_EQ(bc->MergeRecords(), c.status) << storetest::FirstMessage(*bc);
        EXPECT_NE(storetest::FirstMessage(*bc).find(c.message), std::string::npos) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->IsInMultiSelMode(), c.status ? 1 : 0);
        std::string left;
        for (const std::string& row : Sql(c.left)) left += (left.empty() ? "" : ",") + row;
        EXPECT_EQ(left, c.want);
        bc->GetSqlBCDef()->m_userProps.erase("BC Read Only Field");
    }
}

TEST_F(SelectionTest, SelectingNeedsAQueryACurrentRecordAndARegistration) {
    struct Case {
        const char* what;
        bool executed;
        const char* where;  // search of the query: "" finds every account
        std::function<uint16_t(COVBusComp*, uint16_t)> select;
        uint16_t status;
    };
    const Case cases[] = {
        {"select all before a query", false, "", [](COVBusComp* bc, uint16_t) { return bc->SelectAll(); }, 27466},
        {"invert before a query", false, "", [](COVBusComp* bc, uint16_t) { return bc->InvertSelection(); }, 27466},
        {"select all without a record", true, "[Name] = 'Nobody'", [](COVBusComp* bc, uint16_t) { return bc->SelectAll(); },
         27125},
        {"a toggle without a record", true, "[Name] = 'Nobody'",
         [](COVBusComp* bc, uint16_t reg) { return bc->SelectRow(reg, 0, 1, 0, 0); }, 27125},
        {"a toggle through an unknown registration", true, "",
         [](COVBusComp* bc, uint16_t reg) { return bc->SelectRow(static_cast<uint16_t>(reg + 5), 0, 1, 0, 0); }, 27201},
        {"a plain click needs neither", true, "[Name] = 'Nobody'",
         [](COVBusComp* bc, uint16_t reg) { return bc->SelectRow(reg, 0, 0, 0, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = BusComp(BusObj("Account"), "Account");
        ASSERT_TRUE(bc);
        const uint16_t reg = static_cast<uint16_t>(bc->RegNotifyObj(&m_observer));
        if (c.executed) {
            ASSERT_EQ(bc->SetSearchSpec(c.where), 0);
            ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
            bc->Home();
        }
        EXPECT_EQ(c.select(bc, reg), c.status);
        EXPECT_EQ(bc->IsInMultiSelMode(), 0);
        long count = 0;
        EXPECT_EQ(bc->GetNumSelected(count), 1);
        EXPECT_EQ(count, 1);
    }
}

// An extension over 10 000 rows marks each row once: from an empty anchor (after a query and
// select all) the walk starts at the first row, also when End filled the cache from the end;
// from an anchor by id it walks back to the first row.
TEST_F(SelectionTest, AnExtensionOverTenThousandRowsSelectsEachRowOnce) {
    constexpr long kRows = 10000;
    Sql(GenerateAccounts(static_cast<int>(kRows) - 3));
    m_generated = true;
    struct Case { const char* what; std::function<uint16_t(COVBusComp*, uint16_t)> select; };
    const Case cases[] = {
        {"from an empty anchor after End",
         [](COVBusComp* bc, uint16_t reg) {
             uint16_t status = bc->SelectAll();
             if (!status) status = bc->End();
             return status ? status : bc->SelectRow(reg, 9, 0, 1, 0);
         }},
        {"from the last row back to the first",
         [](COVBusComp* bc, uint16_t reg) {
             uint16_t status = bc->End();
             if (!status) status = bc->SelectRow(reg, 9, 1, 0, 0);  // the current row: the anchor
             if (!status) status = bc->Home();
             return status ? status : bc->SelectRow(reg, 0, 0, 1, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = Accounts(0);
        ASSERT_TRUE(bc);
        EXPECT_EQ(c.select(bc, m_reg), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->IsInMultiSelMode(), 1);
        EXPECT_EQ(bc->IsInverseSelection(), 0);
        long count = 0;
        EXPECT_EQ(bc->GetNumSelected(count), 1);
        EXPECT_EQ(count, kRows);
        std::set<std::string> enumerated;
        std::string id;
        long ids = 0;
        for (int first = 1; bc->EnumAllSelections(first, id); first = 0, ++ids) enumerated.insert(id);
        EXPECT_EQ(ids, kRows);
        EXPECT_EQ(static_cast<long>(enumerated.size()), kRows);
        EXPECT_EQ(enumerated.count("Z-00001"), 1u);
        EXPECT_EQ(enumerated.count("0-ACC3"), 1u);  // Blue Fern Studio, the first row
        bc->UnRegNotifyObj(m_reg);
    }
}

// A deleted record leaves the selection: the count and the enumeration agree on what is left,
// and a merge of the selection finds each record it names.
TEST_F(SelectionTest, ADeletedRecordLeavesTheSelection) {
    // Rows 3 to 9 are the generated accounts Z-00001 to Z-00007.
    // A deferred delete is carried out by the next write.
    struct Case { const char* what; const char* steps; int deleted; int deferred; long count; const char* left; };
    const Case cases[] = {
        {"a selected record", "c3 t4 t5", 4, 0, 2, "Z-00001,Z-00004,Z-00005,Z-00006,Z-00007"},
        {"a selected record, deferred", "c3 t4 t5", 4, 1, 2, "Z-00001,Z-00004,Z-00005,Z-00006,Z-00007"},
        {"the one left out of select all", "c3 all t4", 4, 0, 9, ""},
        {"the one left out of select all, deferred", "c3 all t4", 4, 1, 9, ""},
        {"a selected record under select all", "c3 all t4", 5, 0, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM OV_ACCOUNT WHERE ROW_ID LIKE 'Z-%'");
        Sql(GenerateAccounts(7));
        COVBusComp* bc = Accounts(0);
        ASSERT_TRUE(bc);
        RunSteps(bc, m_reg, c.steps);
        ASSERT_EQ(bc->SetActiveRow(m_reg, static_cast<uint16_t>(c.deleted)), 0) << storetest::FirstMessage(*bc);
        std::string deletedId;
        ASSERT_EQ(bc->GetIdValue(deletedId), 0);
        ASSERT_EQ(bc->DeleteRecord(c.deferred), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '" + deletedId + "'"), Lines{"0"});
        long count = 0;
        EXPECT_EQ(bc->GetNumSelected(count), 1);
        EXPECT_EQ(count, c.count);
        CStringArray enumerated;
        std::string id;
        for (int first = 1; bc->EnumAllSelections(first, id); first = 0) enumerated.push_back(id);
        EXPECT_EQ(static_cast<long>(enumerated.size()), c.count);
        EXPECT_EQ(std::count(enumerated.begin(), enumerated.end(), deletedId), 0);
        if (*c.left) {
            // The first selected record survives and takes the others in.
            ASSERT_EQ(bc->PositionById(enumerated.front(), 0), 0);
            EXPECT_EQ(bc->MergeRecords(), 0) << storetest::FirstMessage(*bc);
            std::string left;
            for (const std::string& row : Sql("SELECT ROW_ID FROM OV_ACCOUNT WHERE ROW_ID LIKE 'Z-%' ORDER BY ROW_ID"))
                left += (left.empty() ? "" : ",") + row;
            EXPECT_EQ(left, c.left);
        }
        bc->UnRegNotifyObj(m_reg);
    }
}
