// Groups of a component with a visibility link, on a fixture served by the recording connector:
// the flags that tell how a primary over that link was chosen, and a group whose source is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

// A desk that counts the groups its fields' upkeep asks for.
class COVTestCountingDesk : public COVBusComp {
    // The upkeep test puts this class's name into the Desk definition's m_className and casts the
    // component made from it back to this type, so the class has to be creatable by name.
    OV_DECLARE_DYNCREATE(COVTestCountingDesk)

public:
    // Counts calls whatever their outcome, including those made while a desk is being queried, so
    // a test sets it to 0 right before the step it measures.
    int m_nGroupsAsked = 0;
    // Counts first and leaves the work to the base, so the desk behaves like an ordinary component
    // and the status and group come back unchanged.
    uint16_t GetMvgBusComp(const char* field, COVBusComp*& group, int position) override {
        ++m_nGroupsAsked;
        return COVBusComp::GetMvgBusComp(field, group, position);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestCountingDesk, COVBusComp)

namespace {

using Lines = std::vector<std::string>;
using Values = std::map<std::string, std::string>;

constexpr const char* kManual = "Primary Assignment Manual Flag";
constexpr const char* kSystem = "Primary Assignment System Flag";
constexpr const char* kDenorm = "Primary Assignment Denorm Flag";
constexpr const char* kSource = "Primary Assignment Source";

// Keeps one component at a time in m_bc, which TearDown releases. Rows are registered with the
// connector under a statement's SQL text, so a component has to produce its statement before it
// can be given rows.
class VisibilityGroupTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "visibility"; }
    void SetUp() override {
        // Visibility reads the system preferences; this session has none.
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t { return 0; });
        // The reader is replaced before the session is set up, so that a preference read during
        // the set-up already meets the stub, which answers 0 and leaves the object as it was.
        omtest::SessionTest::SetUp();
    }
    void TearDown() override {
        // The component is released before the session it was made in. The reader is set through a
        // static call and outlives the test, so it is put back at the very end.
        if (m_bc) m_bc->Release();
        omtest::SessionTest::TearDown();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
    }
    // A Desk on its one row of these values.
    COVBusComp* Desk(const Values& values) {
        // Overwrites m_bc without releasing what it held, so a test that makes a second desk
        // releases the first one before. On failure the result is null and the caller has to
        // assert it.
        m_bc = Make("Desk", 0);
        EXPECT_TRUE(m_bc) << storetest::FirstMessage(*m_model);
        if (!m_bc) return nullptr;
        Answer(m_bc, {values});
        return m_bc;
    }
    // Executes bc with a query that answers these rows (ids 1-1, 1-2 ...), on its first row.
    void Answer(COVBusComp* bc, const std::vector<Values>& rows) {
        COVSqlObj* obj = nullptr;
        bc->GetSqlObj(obj);
        // The fields are activated before the first execution, because a value can be placed below
        // only if its field has a column in the statement.
        for (const Values& values : rows)
            for (const auto& [field, value] : values) EXPECT_EQ(bc->ActivateField(field, "", ""), 0) << field;
        // This execution comes before any rows are registered; it supplies the SQL text and the
        // column numbers. The one after AddRows brings the rows.
        EXPECT_EQ(bc->Execute(0, 1, 0), 0) << storetest::FirstMessage(*bc);
        COVSqlField* id = nullptr;
        EXPECT_EQ(obj->GetSqlField("Id", id), 0);
        std::vector<RecConnScript::Row> lines;
        for (const Values& values : rows) {
            // One blank row of 40 columns. Column numbers index it through at(), so a number of 40
            // or more throws instead of writing past the end.
            RecConnScript::Row line(40);
            // The id follows from the position: lines is empty for the first row, which gives 1-1,
            // and holds one entry for the second, which gives 1-2.
            if (id) line.at(static_cast<size_t>(id->m_nColumn)) = "1-" + std::to_string(lines.size() + 1);
            for (const auto& [field, value] : values) {
                COVSqlField* sqlField = nullptr;
                EXPECT_EQ(obj->GetSqlField(field, sqlField), 0) << field;
                // A field with a negative column number has no place in the row; its value is left
                // out without a failure.
                if (sqlField && sqlField->m_nColumn >= 0) line.at(static_cast<size_t>(sqlField->m_nColumn)) = value;
            }
            lines.push_back(line);
        }
        // The rows belong to this exact text. A change to the component's fields or search between
        // here and the next Execute could give another statement, which these rows do not answer.
        m_conn->AddRows(obj->GetSqlText(), lines);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    }

    // Outlives the components, which are released first.
    COVRecordingObserver m_observer;
    COVBusComp* m_bc = nullptr;
};

TEST_F(VisibilityGroupTest, TheManualFlagIsSetAtEveryChangeTheOthersClearedOnlyAtARealOne) {
    struct Case {
        const char* what;
        const char* link;
        const char* oldId;
        const char* newId;
        Values after;
    };
    // The flags start opposite to what a manual change of primary gives, so a flag that was
    // written differs from one left alone. Name is there to show that other fields keep their
    // values.
    const Values before = {{kManual, "N"}, {kSystem, "Y"}, {kDenorm, "Y"}, {kSource, "System"}, {"Name", "Desk A"}};
    // Setting 1-7 over 1-7 still marks the choice as manual but keeps the system and denorm flags
    // at Y. Going from 1-7 to 1-8 turns both to N, and so does an empty old id, which counts as a
    // real change. For Helpers the expected values are the starting ones, so none of the fields
    // may move.
    const Case cases[] = {
        {"the same primary again", "Owners", "1-7", "1-7",
         {{kManual, "Y"}, {kSystem, "Y"}, {kDenorm, "Y"}, {kSource, "Manual"}, {"Name", "Desk A"}}},
        {"another primary", "Owners", "1-7", "1-8",
         {{kManual, "Y"}, {kSystem, "N"}, {kDenorm, "N"}, {kSource, "Manual"}, {"Name", "Desk A"}}},
        {"a first primary", "Owners", "", "1-8",
         {{kManual, "Y"}, {kSystem, "N"}, {kDenorm, "N"}, {kSource, "Manual"}, {"Name", "Desk A"}}},
        {"a link that is not the visibility link", "Helpers", "1-7", "1-8", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_bc) m_bc->Release();
        m_conn->Reset();
        COVBusComp* desk = Desk(before);
        ASSERT_TRUE(desk);
        std::string oldId = c.oldId, newId = c.newId;
        EXPECT_EQ(desk->OnPrimarySet(c.link, oldId, newId), 0) << storetest::FirstMessage(*desk);
        for (const auto& [field, value] : c.after) EXPECT_EQ(omtest::Value(desk, field.c_str()), value) << field;
        m_bc->Release();
        // Cleared after the release, since TearDown releases whatever m_bc still points to and
        // would otherwise release this desk twice.
        m_bc = nullptr;
    }
}

TEST_F(VisibilityGroupTest, AGroupsPickListWritesTheGroupsFieldsForTheMastersMaps) {
    COVBusComp* desk = Desk({{"Name", "Desk A"}});
    ASSERT_TRUE(desk);
    COVBusComp* owners = nullptr;
    ASSERT_EQ(desk->GetMvgBusComp("Owner Name", owners, 1), 0) << storetest::FirstMessage(*desk);
    ASSERT_TRUE(owners);
    struct Case {
        const char* what;
        COVBusComp* bc;
        const char* field;
        Lines targets;  // each map's field, its UpdOnlyIfNull fields after a "/"
    };
    // The same pick list is reached from both sides. Asked of the desk, its maps name the desk's
    // fields, such as Owner Region; asked of the group, they name the group's own, such as Region.
    // The fields in m_updOnlyIfNull have to be renamed along with the target.
    const Case cases[] = {
        {"the master's field", desk, "Owner Name", {"Owner Name", "Owner Region/Owner Name"}},
        {"the group's field", owners, "Name", {"Name", "Region/Name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* pick = nullptr;
        ASSERT_EQ(c.bc->GetPickList(c.field, pick), 0) << storetest::FirstMessage(*c.bc);
        ASSERT_TRUE(pick);
        EXPECT_EQ(pick->GetName(), "Owner");
        Lines targets;
        COVPickMapDef* map = nullptr;
        int index = 0;
        // A first argument of 1 starts the enumeration and 0 continues it from index; a result of
        // 0 ends it. The maps are compared in this order.
        for (int more = pick->EnumPickMapDefs(1, map, index); more; more = pick->EnumPickMapDefs(0, map, index)) {
            std::string target = map->m_field;
            for (const std::string& name : map->m_updOnlyIfNull) target += "/" + name;
            targets.push_back(target);
        }
        EXPECT_EQ(targets, c.targets);
    }
}

TEST_F(VisibilityGroupTest, OnlyTheVisibilityLinkRestrictsSettingThePrimary) {
    COVBusComp* desk = Desk({{"Name", "Desk A"}});
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->CanSetPrimary("Helpers"), 1);
    // Two different questions: IsSetPrimaryRestricted tells what kind of link it is, CanSetPrimary
    // whether this desk may do it now. For Owners the second answer goes from 0 to 1 when admin
    // mode is switched on.
    EXPECT_EQ(desk->IsSetPrimaryRestricted("Owners"), 1);
    // The refusal expected next is stated for a desk outside view mode 1, so the test stops here
    // if the desk is in that mode.
    ASSERT_NE(desk->GetViewMode(), 1);
    EXPECT_EQ(desk->CanSetPrimary("Owners"), 0);
    ASSERT_EQ(desk->SetAdminMode(1), 0);
    EXPECT_EQ(desk->CanSetPrimary("Owners"), 1);
}

TEST_F(VisibilityGroupTest, AGroupOfAnEmptySourceHasNoRowsInsertsOrAssociations) {
    COVBusComp* desk = Desk({{"Name", "Desk A"}, {"Shelf Id", ""}});
    ASSERT_TRUE(desk);
    // Drops the calls made while the desk itself was queried, so the check at the end sees just
    // those the group causes.
    m_conn->TakeCalls();
    COVBusComp* group = nullptr;
    ASSERT_EQ(desk->GetMvgBusComp("Shelf Owner Name", group, 1), 0) << storetest::FirstMessage(*desk);
    ASSERT_TRUE(group);
    // Being positioned does not mean having a row: the group counts as placed on its desk, yet
    // CheckActiveRow finds no active row.
    EXPECT_TRUE(group->IsGroupPositioned());
    EXPECT_TRUE(group->IsNoInsertMarked());
    EXPECT_EQ(group->CheckActiveRow(), OVMSG_NO_ACTIVE_ROW);
    // Both the question and the act are tried. CanInsert answers 0 and NewRecord is refused with
    // its own message, and the same holds for associating below.
    EXPECT_EQ(group->CanInsert(1), 0);
    EXPECT_EQ(group->NewRecord(0), OVMSG_CANNOT_INSERT);
    EXPECT_EQ(group->CanAssociate(), 0);
    COVAssocList* list = nullptr;
    EXPECT_EQ(group->GetAssocList(list, 1), OVMSG_CANNOT_ASSOCIATE);
    EXPECT_EQ(list, nullptr);
    // rfind with position 0 can match at the start of the text alone, so this is a prefix test.
    // The group has to know that it is empty without fetching rows.
    for (const std::string& call : m_conn->TakeCalls()) EXPECT_NE(call.rfind("fetch", 0), 0u) << call;
}

TEST_F(VisibilityGroupTest, APickWritingALinksSourceAndPrimaryIdRunsItsUpkeepOnce) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Desk", def, 1, 0), 0);
    const std::string className = def->m_className;
    // Desks made from here on are counting desks. The name sits in the model's definition rather
    // than in one component, so the former one is kept to be put back after the cases.
    def->m_className = "COVTestCountingDesk";
    struct Case {
        const char* what;
        bool pick;  // through the pick list, else the two fields set one by one
        int asked;  // groups the upkeep asked for
    };
    // The pick writes both fields as one change, so a group is asked for once. Set one by one,
    // each field runs the upkeep by itself, which makes two.
    const Case cases[] = {{"a pick", true, 1}, {"two settings", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_bc) m_bc->Release();
        m_bc = nullptr;
        m_conn->Reset();
        auto* desk = dynamic_cast<COVTestCountingDesk*>(Desk({{"Name", "Desk A"}, {"Shelf Id", ""}}));
        ASSERT_TRUE(desk);
        desk->m_nGroupsAsked = 0;
        if (c.pick) {
            COVBusComp* shelves = nullptr;
            ASSERT_EQ(desk->GetPickList("Shelf Code", shelves), 0) << storetest::FirstMessage(*desk);
            ASSERT_TRUE(shelves);
            // Answer gives this shelf the id 1-1, which is what the pick leaves in Shelf Id. The
            // other branch sets the same id by hand, so both cases end on the same value.
            Answer(shelves, {{{"Code", "S-9"}, {"Keeper Id", "1-5"}}});
            // Getting the pick list and answering its query may ask for groups as well; the count
            // restarts so that it covers the pick alone.
            desk->m_nGroupsAsked = 0;
            ASSERT_EQ(shelves->PickCurrentRow(), 0) << storetest::FirstMessage(*shelves);
        } else {
            ASSERT_EQ(desk->SetFieldValue("Shelf Id", "1-1", 0, 0), 0) << storetest::FirstMessage(*desk);
            ASSERT_EQ(desk->SetFieldValue("Primary Shelf Owner Id", "1-5", 0, 0), 0) << storetest::FirstMessage(*desk);
        }
        EXPECT_EQ(desk->m_nGroupsAsked, c.asked);
        EXPECT_EQ(omtest::Value(desk, "Shelf Id"), "1-1");
    }
    def->m_className = className;
}

TEST_F(VisibilityGroupTest, ChangingAGroupQueriesItsSiblingsOfTheSameDestinationAgain) {
    COVBusComp* desk = Desk({{"Name", "Desk A"}, {"Shelf Id", "1-9"}});
    ASSERT_TRUE(desk);
    COVBusComp* shelfOwners = nullptr;
    ASSERT_EQ(desk->GetMvgBusComp("Shelf Owner Name", shelfOwners, 1), 0) << storetest::FirstMessage(*desk);
    COVBusComp* owners = nullptr;
    ASSERT_EQ(desk->GetMvgBusComp("Owner Name", owners, 1), 0) << storetest::FirstMessage(*desk);
    // The two fields must give two components, or the observer would hear about the changed group
    // itself and not about a sibling.
    ASSERT_TRUE(owners && shelfOwners && owners != shelfOwners);
    COVRecordingObserver& observer = m_observer;
    shelfOwners->RegNotifyObj(&observer);
    // Take hands over what was heard and starts a new record, so what is read next comes from the
    // call on owners.
    observer.Take();
    ASSERT_EQ(owners->OnDeleteRecord(), 0) << storetest::FirstMessage(*owners);
    const Lines told = observer.Take();
    EXPECT_NE(std::find(told.begin(), told.end(), "NotifyNewRecordData"), told.end());
    observer.Take();
    // The desk is the master and not a sibling group, so the same call on it must leave the shelf
    // owners silent.
    EXPECT_EQ(desk->OnDeleteRecord(), 0);
    EXPECT_TRUE(observer.Take().empty());
}

}  // namespace
