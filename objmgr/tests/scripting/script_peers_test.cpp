// The script peers of business objects and components on a copy of the sample: what a script's
// calls do to the component, the external numbers they answer, and who owns what.
#include <gtest/gtest.h>

#include <functional>

#include "common/tests/test_messages.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/script_fixture.h"

namespace {

using ScriptPeersTest = omtest::ScriptSampleTest;

// An engine's peer that, told its component goes, queries it and reads its first record's name.
class CallingBackPeer : public COVELMechInst {
public:
    // The peer keeps a reference to the caller's string and writes to it while the component is
    // released, so the string has to outlive the business object.
    CallingBackPeer(COVELIface* iface, std::string& heard) : COVELMechInst(iface), m_heard(heard) {}
    COVELMechanism* GetMechanism() override { return nullptr; }
    void IfaceReleasing() override {
        // The cast is unchecked, so this class may be attached to a component's peer and to no
        // other kind.
        auto* peer = static_cast<COVELBusCompImpl*>(GetELIface());
        int found = 0;
        std::string name;
        const uint16_t queried = peer->ExecuteQuery(0, 0);
        const uint16_t first = peer->FirstRecord(found);
        const uint16_t read = peer->GetFieldValue("Name", name);
        // The statuses are written out side by side, in the order query, first record, found,
        // read, then the name, so a failed comparison shows which call went wrong.
        m_heard = std::to_string(queried) + " " + std::to_string(first) + " " + std::to_string(found) + " " +
                  std::to_string(read) + " " + name;
    }

private:
    std::string& m_heard;
};

// Each row puts a fresh component in a known position, makes one call through its peer and checks
// three answers: the status a script sees, the found flag and the message kept on the peer.
// Running past either end of the records is no error: status 0, no message, found 0.
TEST_F(ScriptPeersTest, ComponentCallsAnswerAsScriptsExpect) {
    struct Case {
        const char* what;
        const char* search;  // the component's search before its query; null: never queried
        std::function<uint16_t(COVELBusCompImpl&, int&)> call;
        uint16_t status;  // external
        int found;
        uint16_t message;  // first on the peer; 0: none
    };
    // Builds the call for a given mode. The mode is captured by value, as the inner function
    // outlives this one's argument. The rows accept 0 and 3 and refuse -1 and 4 with 4099.
    auto newRecord = [](int mode) { return [mode](COVELBusCompImpl& peer, int&) { return peer.NewRecord(mode); }; };
    const Case cases[] = {
        {"next past the last record", "[Name] = 'Blue Fern Studio'",
         [](COVELBusCompImpl& peer, int& found) { return peer.NextRecord(found); }, 0, 0, 0},
        {"previous before the first record", "", [](COVELBusCompImpl& peer, int& found) { return peer.PreviousRecord(found); },
         0, 0, 0},
        {"next within the rows", "", [](COVELBusCompImpl& peer, int& found) { return peer.NextRecord(found); }, 0, 1, 0},
        {"first of no rows", "[Name] = 'Nobody At All'",
         [](COVELBusCompImpl& peer, int& found) { return peer.FirstRecord(found); }, 0, 0, 0},
        {"last of the rows", "", [](COVELBusCompImpl& peer, int& found) { return peer.LastRecord(found); }, 0, 1, 0},
        {"a new record on a component never queried", nullptr, newRecord(0), 0, 0, 0},
        {"a copy after the current record", "", newRecord(3), 0, 0, 0},
        {"new record mode 4", "", newRecord(4), 4099, 0, ELMSG_BAD_NEW_MODE},
        {"new record mode -1", "", newRecord(-1), 4099, 0, ELMSG_BAD_NEW_MODE},
        {"view mode 5", "", [](COVELBusCompImpl& peer, int&) { return peer.SetViewMode(5); }, 4100, 0, ELMSG_BAD_VIEW_MODE},
        {"view mode 0", "", [](COVELBusCompImpl& peer, int&) { return peer.SetViewMode(0); }, 0, 0, 0},
        {"all records where no view grants them", "", [](COVELBusCompImpl& peer, int&) { return peer.SetViewMode(3); },
         4100, 0, ELMSG_BAD_VIEW_MODE},
        {"associating at 2: the place is checked first", "", [](COVELBusCompImpl& peer, int&) { return peer.Associate(2); },
         4188, 0, ELMSG_BAD_ASSOC_PLACE},
        {"associating on a component that is no association list", "",
         [](COVELBusCompImpl& peer, int&) { return peer.Associate(0); }, 4109, 0, ELMSG_NOT_ASSOC_LIST},
        {"a named search of the system's", "",
         [](COVELBusCompImpl& peer, int&) { return peer.SetNamedSearch(kBookmarkIdSearchName, "[Id] = '1'"); },
         ELExternal(ELMSG_RESERVED_SEARCH), 0, ELMSG_RESERVED_SEARCH},
        {"a named search of the script's", "",
         [](COVELBusCompImpl& peer, int& found) {
             const uint16_t status = peer.SetNamedSearch("Mine", "[Name] = 'X'");
             std::string spec;
             EXPECT_EQ(peer.GetNamedSearch("Mine", spec), 0);
             // Looks for the field and the value and not for the exact text, so the search may
             // come back in another wording. The flag serves as the verdict: 1 when both are
             // there.
             found = spec.find("Name") != std::string::npos && spec.find('X') != std::string::npos;
             return status;
         },
         0, 1, 0},
        {"clearing the query always succeeds", "", [](COVELBusCompImpl& peer, int&) { return peer.ClearToQuery(); }, 0, 0, 0},
        {"an unknown field", "",
         [](COVELBusCompImpl& peer, int& found) {
             std::string value = "old";
             const uint16_t status = peer.GetFieldValue("No Such Field", value);
             // The flag reports that the old text was cleared, so the 1 expected in this row means
             // an empty value and not a record found.
             found = value.empty();
             return status;
         },
         ELExternal(OVMSG_FIELD_NOT_IN_BC), 1, OVMSG_FIELD_NOT_IN_BC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new business object for each row keeps pending new records, view modes and named
        // searches from reaching the next one.
        COVBusObj* bo = BusObj("Account");
        ASSERT_TRUE(bo);
        COVBusComp* bc = BusComp(bo, "Account");
        ASSERT_TRUE(bc);
        // An empty search and none at all differ: "" queries for all accounts, while null leaves
        // the component without a query, which the row for a new record needs.
        if (c.search) {
            ASSERT_EQ(bc->SetSearchSpec(c.search), 0);
            // The order by name makes the position predictable: Home then stands on the first
            // record, so previous finds nothing and next finds a row.
            ASSERT_EQ(bc->SetSortSpec("Name", 0), 0);
            ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
            bc->Home();
        }
        auto* peer = new COVELBusCompImpl(bc);
        int found = -1;
        EXPECT_EQ(c.call(*peer, found), c.status) << storetest::FirstMessage(*peer);
        // A call that does not touch the flag leaves it at -1, and then there is nothing to
        // compare. The 0 given in such rows, as for new record mode 4, is a filler.
        if (c.found >= 0 && found != -1) {
            EXPECT_EQ(found, c.found);
        }
        EXPECT_EQ(peer->GetErrorCode(), c.message);
        bo->Release();  // the component goes, and its peer with it
    }
}

TEST_F(ScriptPeersTest, ANewRecordOnAComponentNeverQueriedIsInserted) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* bc = BusComp(bo, "Account");
    ASSERT_TRUE(bc);
    auto* peer = new COVELBusCompImpl(bc);
    ASSERT_EQ(peer->NewRecord(0), 0) << storetest::FirstMessage(*peer);
    // The test itself runs no query, so it is NewRecord that brought the component into the
    // executed state.
    EXPECT_TRUE(bc->IsExecuted());
    ASSERT_EQ(peer->SetFieldValue("Name", "Quillmoor Ltd"), 0) << storetest::FirstMessage(*peer);
    ASSERT_EQ(peer->WriteRecord(), 0) << storetest::FirstMessage(*peer);
    // Counted with SQL of its own and not through the component, so a record held in memory alone
    // would not pass.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT WHERE NAME = 'Quillmoor Ltd'"), std::vector<std::string>{"1"});
    bo->Release();
}

// The engine refuses to let the peer be deleted, so the peer outlives its component. Without that
// refusal it would go with the business object, and the calls after Release would use freed
// memory.
TEST_F(ScriptPeersTest, APeerWhoseComponentIsGoneAnswers4110) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* bc = BusComp(bo, "Account");
    ASSERT_TRUE(bc);
    auto* peer = new COVELBusCompImpl(bc);
    COVELMechInst* engine = eltest::Engine::Peer(peer, "candelete no");  // the engine keeps the peer
    bo->Release();
    ASSERT_FALSE(peer->IsValid());
    std::string name = "old";
    // The name is the exception: asking for it still answers 1, with an empty text, where the
    // other calls here answer 4110.
    EXPECT_EQ(peer->GetObjectName(name), 1);
    EXPECT_EQ(name, "");
    // Starts at 1, so that the 0 below shows the flag is reset although the call failed.
    int found = 1;
    EXPECT_EQ(peer->NextRecord(found), 4110);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(peer->GetErrorCode(), ELMSG_OBJECT_GONE);
    // Mode 9 is out of range as well and would give 4100 on a live component, as mode 5 does in
    // the table of calls. Getting 4110 shows that the component is checked before the argument.
    EXPECT_EQ(peer->SetViewMode(9), 4110);  // gone is said first
    delete engine;  // its last engine peer leaving, the peer goes
}

// The engine must be told before the component is taken apart, since it may still run a whole
// query from inside that notice. The test only sets the sort order and never queries, so the
// record heard comes from the callback.
TEST_F(ScriptPeersTest, AnEngineCallingBackAsTheComponentGoesFindsItWhole) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* bc = BusComp(bo, "Account");
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->SetSortSpec("Name", 0), 0);
    auto* peer = new COVELBusCompImpl(bc);
    std::string heard;
    new CallingBackPeer(peer, heard);  // goes with the peer
    bo->Release();
    // Read from the left: query status 0, first record status 0, found 1, read status 0, then the
    // name that sorts first.
    EXPECT_EQ(heard, "0 0 1 0 Blue Fern Studio");
}

TEST_F(ScriptPeersTest, ABusinessObjectHandsOutItsComponentsWithTheirFieldsToActivate) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    auto* peer = new COVELBusObjImpl(bo);
    COVELBusCompIface* contact = nullptr;
    ASSERT_EQ(peer->GetBusComp("Contact", contact, ELMechBasic), 0) << storetest::FirstMessage(*peer);
    ASSERT_TRUE(contact);
    COVBusComp* bc = static_cast<COVELBusCompImpl*>(contact)->GetBusComp();
    EXPECT_FALSE(bc->IsFieldActive("Last Name"));  // made by this call: nothing active
    ASSERT_EQ(contact->ActivateField("Last Name"), 0);
    COVELBusCompIface* again = nullptr;
    ASSERT_EQ(peer->GetBusComp("Contact", again, ELMechBasic), 0);
    // Within one business object a component has one peer, so asking again gives the same pointer,
    // unlike the application's GetBusObject, which makes a new object at each call.
    EXPECT_EQ(again, contact);
    EXPECT_TRUE(bc->IsFieldActive("Last Name"));  // loaded before: left as the script set it
    std::string name;
    contact->GetObjectName(name);
    EXPECT_EQ(name, "Contact");
    COVELBusObjIface* owner = nullptr;
    ASSERT_EQ(contact->BusObject(owner), 0);
    EXPECT_EQ(owner, peer);

    COVELIfaceList all;
    // Lists the components not asked for so far as well, and uses the peer that Contact already
    // has instead of making a second one.
    ASSERT_EQ(peer->BusComps(all), 0);
    // The sample's Account holds the account, its contacts and its proposals.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(static_cast<COVELBusCompImpl*>(all[1])->GetBusComp()->GetName(), "Contact");
    EXPECT_EQ(all[1], contact);
    EXPECT_EQ(static_cast<COVELBusCompImpl*>(all[2])->GetBusComp()->GetName(), "Proposal");

    COVELBusCompIface* missing = contact;
    EXPECT_NE(peer->GetBusComp("No Such Component", missing, ELMechBasic), 0);
    EXPECT_EQ(missing, nullptr);
    bo->Release();
}

TEST_F(ScriptPeersTest, AScriptMadeBusinessObjectDiesWithItsPeer) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    auto* peer = new COVELBusObjImpl(bo);
    // Turns the ownership round: with this mark the business object goes when its peer does. That
    // is why the test ends without bo->Release(), which would touch an object already gone.
    peer->SetWasLoaded(1);  // as when a script asked for it
    COVELBusCompIface* account = nullptr;
    ASSERT_EQ(peer->GetBusComp("Account", account, ELMechBasic), 0);
    EXPECT_TRUE(account->WasELCreated());
    COVELMechInst* engine = eltest::Engine::Peer(peer);
    ASSERT_TRUE(engine);
    COVBusObj* loaded = nullptr;
    // Makes sure the object is there beforehand; otherwise the empty walk at the end would prove
    // nothing.
    ASSERT_TRUE(m_model->EnumLoadedBusObjs(1, loaded));
    delete engine;  // the last engine peer leaves: the peer goes, and the business object with it
    EXPECT_FALSE(m_model->EnumLoadedBusObjs(1, loaded));
}

TEST_F(ScriptPeersTest, ScriptsWalkTheSelectedRecords) {
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* bc = BusComp(bo, "Account");
    ASSERT_TRUE(bc);
    COVRecordingObserver observer;
    const int reg = bc->RegNotifyObj(&observer);
    // Three rows in the working set give the row numbers 0 to 2, which the two selections below
    // rely on.
    ASSERT_EQ(bc->SetWorkSetSize(static_cast<uint16_t>(reg), 3, 1), 0);
    ASSERT_EQ(bc->SetSortSpec("Name", 0), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->Home(), 0);
    // Two rows are to be selected at once, so multiple selection is switched on before the first.
    bc->SetMultiSelMode(1);
    ASSERT_EQ(bc->SelectRow(static_cast<uint16_t>(reg), 0, 1, 0, 0), 0) << storetest::FirstMessage(*bc);
    // Row 1 stays unselected between the two, so NextSelected has a gap to step over.
    ASSERT_EQ(bc->SelectRow(static_cast<uint16_t>(reg), 2, 1, 0, 0), 0) << storetest::FirstMessage(*bc);
    auto* peer = new COVELBusCompImpl(bc);
    struct Step { const char* what; bool first; int found; const char* name; };
    // The last step finds nothing, yet the name is still "Kettleby Mills": a walk that ends
    // answers 0 with found 0 and leaves the current record on the last one selected.
    const Step steps[] = {
        {"the first selected", true, 1, "Blue Fern Studio"},
        {"the next, past one not selected", false, 1, "Kettleby Mills"},
        {"no more", false, 0, "Kettleby Mills"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int found = -1;
        EXPECT_EQ(s.first ? peer->FirstSelected(found) : peer->NextSelected(found), 0) << storetest::FirstMessage(*peer);
        EXPECT_EQ(found, s.found);
        std::string name;
        EXPECT_EQ(peer->GetFieldValue("Name", name), 0);
        EXPECT_EQ(name, s.name);
    }
    // The observer is a local object, so it is taken off the component while both still exist.
    bc->UnRegNotifyObj(reg);
    bo->Release();
}

}  // namespace
