// The association list of a contact's related accounts on a copy of the sample database: every
// account with the flag telling whether the contact works with it already.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "datamgr/repository/bc_def.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using omtest::Rows;
using omtest::Value;
using Lines = std::vector<std::string>;

// The tests share one path: Group() positions the contact 0-CON1 and returns the component of its
// related accounts, GetAssocList gives the list for that group, and the tests query the list, pick
// rows and associate them. Results are then checked three ways: in the list's flag, in the group's
// rows and in the table OV_CONTACT_ACCOUNT.
class AssocListTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        // The business object goes while the model that made it still exists; the base TearDown
        // comes after.
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    // The group of 0-CON1's related accounts.
    COVBusComp* Group() {
        // Overwrites m_bo without releasing it, so a test that calls Group() again has to release
        // the old object first.
        EXPECT_EQ(m_model->GetBusObj("Contact", m_bo), 0) << storetest::FirstMessage(*m_model);
        COVBusComp* contact = m_bo ? BusComp(m_bo, "Contact") : nullptr;
        if (!contact) return nullptr;
        // The group belongs to the contact's current row, so the contact is narrowed to one
        // record, queried and positioned before the group is asked for.
        EXPECT_EQ(contact->SetSearchSpec("[Id] = \"0-CON1\""), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(contact->Home(), 0) << storetest::FirstMessage(*contact);
        COVBusComp* group = nullptr;
        EXPECT_EQ(contact->GetMvgBusComp("Related Account Name", group, 1), 0) << storetest::FirstMessage(*contact);
        return group;
    }

    // The list's search: none, then the flag's value and the list's own search (when given).
    static void SetFlagSearch(COVAssocList* list, const char* flagValue, const char* search) {
        // The order matters. The empty search clears what an earlier case left, the flag is set by
        // field, and the list's own search comes last so that it joins the flag. A null search
        // skips the last step and keeps the flag alone, while "" is really set and clears the flag
        // too.
        ASSERT_EQ(list->SetSearchSpec(""), 0);
        ASSERT_EQ(list->SetSearchSpec(list->FlagFieldName(), flagValue, 0, 0), 0);
        if (search) {
            ASSERT_EQ(list->SetSearchSpec(search), 0) << storetest::FirstMessage(*list);
        }
    }

    COVRecordingObserver m_observer;
    // Set by Group() and released by TearDown; a test that releases it earlier has to null it, or
    // set it anew through Group().
    COVBusObj* m_bo = nullptr;
};

TEST_F(AssocListTest, TheListAssociatesItsCurrentRowAndFiltersOnItsFlagInMemory) {
    COVBusComp* group = Group();
    ASSERT_TRUE(group);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    ASSERT_TRUE(list);
    // A second request hands back the same list, so a search or selection made through one pointer
    // shows through the other.
    COVAssocList* again = nullptr;
    ASSERT_EQ(group->GetAssocList(again, 1), 0);
    EXPECT_EQ(again, list);
    const std::string flag = list->FlagFieldName();

    // Before any query there is no current row: nothing is associated.
    EXPECT_EQ(list->AssocCurrentRow(0), 0);
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}));
    EXPECT_EQ(Rows(list, flag.c_str()), (Lines{"N", "Y", "Y"}));

    // The statement text is kept as evidence: if it's the same after a search on the flag, the
    // filter didn't reach the database.
    COVSqlObj* listSql = nullptr;
    list->GetSqlObj(listSql);
    const std::string traced = listSql->GetSqlText();
    ASSERT_EQ(list->SetSearchSpec(flag, "Y", 0, 0), 0);
    std::string spec;
    // The same search is read in two forms: by field it is the bare value Y, as a whole it is [Is
    // Associated] = "Y".
    EXPECT_EQ(list->GetSearchSpec(flag, spec, 0), 0);
    EXPECT_EQ(spec, "Y");
    EXPECT_EQ(list->GetSearchSpec(spec), 0);
    EXPECT_EQ(spec, "[" + flag + "] = \"Y\"");
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
    // The rows went from three to two while the SQL stayed as it was, so the flag was matched in
    // memory.
    EXPECT_EQ(listSql->GetSqlText(), traced);
    ASSERT_EQ(list->SetSearchSpec(flag, "N", 0, 0), 0);
    ASSERT_EQ(list->Execute(0, 0, 0), 0);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Blue Fern Studio"}));

    // The search for "N" leaves one row, so Home puts the list on Blue Fern Studio, 0-ACC3, the
    // account about to be associated.
    ASSERT_EQ(list->Home(), 0);
    ASSERT_EQ(list->AssocCurrentRow(0), 0) << storetest::FirstMessage(*list);
    // The group moves to the account just added, and HasIdValue finds it beside 0-ACC1, which was
    // there before.
    EXPECT_EQ(Value(group, "Name"), "Blue Fern Studio");
    int found = 0;
    EXPECT_EQ(group->HasIdValue("0-ACC3", found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(group->HasIdValue("0-ACC1", found), 0);
    EXPECT_EQ(found, 1);
    // The list stays on its row and the flag turns to "Y" at once, although the search still asks
    // for "N"; the filter isn't applied again until the next Execute.
    EXPECT_EQ(Value(list, "Id"), "0-ACC3");
    EXPECT_EQ(Value(list, flag.c_str()), "Y");
    // The association is already in the table, with no WriteRecord on the group in this test.
    EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' ORDER BY ACCOUNT_ID"),
              (Lines{"0-ACC1", "0-ACC2", "0-ACC3"}));
    // Adding an account doesn't move the contact's primary, which remains 0-ACC1.
    EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), Lines{"0-ACC1"});
}

TEST_F(AssocListTest, AFlagSearchGoesInFrontOfTheListsOwnSearch) {
    COVBusComp* group = Group();
    ASSERT_TRUE(group);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    const std::string flag = list->FlagFieldName();
    struct Case {
        const char* what;
        const char* flagValue;
        const char* search;  // the list's own search, after the flag's
        const char* whole;   // the whole search then
        Lines names;
    };
    // Of the two associated accounts only Kettleby Mills is in Leeds, so the second case shows
    // both conditions at work. In the third the flag's value is empty and leaves no trace in the
    // whole search. In the last, "N" would give Blue Fern Studio alone, so three rows prove the
    // flag was cleared.
    const Case cases[] = {
        {"the flag alone", "Y", nullptr, "[Is Associated] = \"Y\"", {"Harbour Supplies", "Kettleby Mills"}},
        {"the flag and a search", "Y", "[Location] = \"Leeds\"", "[Is Associated] = \"Y\" AND [Location] = \"Leeds\"",
         {"Kettleby Mills"}},
        {"a search without the flag", "", "[Location] = \"Utrecht\"", "[Location] = \"Utrecht\"", {"Blue Fern Studio"}},
        {"an empty search clears the flag", "N", "", "", {"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the helper only leaves the helper, so the macro is needed to end the
        // test here.
        ASSERT_NO_FATAL_FAILURE(SetFlagSearch(list, c.flagValue, c.search));
        std::string whole;
        EXPECT_EQ(list->GetSearchSpec(whole), 0);
        EXPECT_EQ(whole, c.whole);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        EXPECT_EQ(Rows(list, "Name"), c.names);
    }
}

// The whole search the list gives back, its flag's part in front, is taken again as it is: set
// back directly, and by a saved state that queried with another search meanwhile.
TEST_F(AssocListTest, AFlagSearchIsSetBackAsTheListGaveIt) {
    COVBusComp* group = Group();
    ASSERT_TRUE(group);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    const std::string flag = list->FlagFieldName();
    struct Case { const char* what; const char* flagValue; const char* search; bool bySavedState; Lines names; };
    const Case cases[] = {
        {"the flag alone", "Y", nullptr, false, {"Harbour Supplies", "Kettleby Mills"}},
        {"the flag and a search", "Y", "[Location] = \"Leeds\"", false, {"Kettleby Mills"}},
        {"the other flag", "N", nullptr, false, {"Blue Fern Studio"}},
        {"by a saved state", "Y", nullptr, true, {"Harbour Supplies", "Kettleby Mills"}},
        {"by a saved state, with a search", "Y", "[Location] = \"Leeds\"", true, {"Kettleby Mills"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetFlagSearch(list, c.flagValue, c.search));
        std::string whole;
        ASSERT_EQ(list->GetSearchSpec(whole), 0);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->Home(), 0) << storetest::FirstMessage(*list);
        if (c.bySavedState) {
            COVBCState state;
            // Utrecht matches only Blue Fern Studio, which neither saved-state case expects, so a
            // search left behind by the save would show in the names.
            EXPECT_EQ(state.SaveBCState(list, "[Location] = \"Utrecht\""), 0) << storetest::FirstMessage(state);
            EXPECT_EQ(state.RestoreBCState(list), 0) << storetest::FirstMessage(state);
        } else {
            // Starts from no search at all, so the flag's part can only come back from the text in
            // whole.
            ASSERT_EQ(list->SetSearchSpec(""), 0);
            EXPECT_EQ(list->SetSearchSpec(whole), 0) << storetest::FirstMessage(*list);
            ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        }
        std::string again;
        EXPECT_EQ(list->GetSearchSpec(again), 0);
        EXPECT_EQ(again, whole);
        // Reading by field shows that the flag's part was recognised as a flag search again, and
        // not merely kept as text that happens to compare equal.
        EXPECT_EQ(list->GetSearchSpec(flag, again, 0), 0);
        EXPECT_EQ(again, c.flagValue);
        EXPECT_EQ(Rows(list, "Name"), c.names);
    }
}

TEST_F(AssocListTest, OnlyTheAssociationListAssociatesAndItDoesNotAssociateItself) {
    COVBusComp* group = Group();
    ASSERT_TRUE(group);
    // The group is an ordinary component here: it answers both calls as unknown methods, and its
    // message names the method asked for.
    EXPECT_EQ(group->AssocCurrentRow(0), OVMSG_METHOD_UNKNOWN);
    EXPECT_NE(storetest::FirstMessage(*group).find("AssocCurrentRow"), std::string::npos);
    EXPECT_EQ(group->AssocSelection(0), OVMSG_METHOD_UNKNOWN);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    // The list can't be a group in turn, so asking it for a list of its own is refused.
    EXPECT_EQ(list->CanAssociate(), 0);
    COVAssocList* nested = nullptr;
    EXPECT_EQ(list->GetAssocList(nested, 0), OVMSG_CANNOT_ASSOCIATE);
    // The list keeps hold of the group it was made for, which is where its associations go.
    COVBusComp* master = nullptr;
    list->GetMasterBusComp(master);
    EXPECT_EQ(master, group);
    // Associating a row the group holds already fails and changes nothing.
    ASSERT_EQ(list->Execute(0, 0, 0), 0);
    ASSERT_EQ(list->Home(), 0);
    ASSERT_EQ(Value(list, "Name"), "Blue Fern Studio");
    // The second row by name is Harbour Supplies, which the contact already has. No row is
    // selected explicitly, so AssocSelection works on this current row.
    ASSERT_EQ(list->NextRecord(), 0);
    ASSERT_EQ(Value(list, "Name"), "Harbour Supplies");
    EXPECT_EQ(list->AssocSelection(0), OVMSG_ALREADY_ASSOCIATED);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1'"), Lines{"2"});
    EXPECT_EQ(Rows(group, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
}

// What an observer hears that waits on the notification switch (the reports and the work-set
// calls to the first observer come whatever the switch says).
Lines Heard(COVRecordingObserver& observer) {
    // Matched as prefixes. The plain "NotifyNewData" is shorter than "NotifyNewDataWS" and so
    // isn't caught by it: it stays in the result, as the tests below need.
    static const char* const kAlways[] = {"NotifyStateChanged", "NotifyInsertWorkSet", "NotifyDeleteWorkSet",
                                          "NotifyNewDataWS",    "NotifyNewRecordDataWS", "NotifyNewPrimary",
                                          "NotifyNewSelIds",    "NotifyInfo"};
    Lines out;
    // Take() empties the observer, so each call hears only what came since the one before.
    for (const std::string& line : observer.Take()) {
        bool always = false;
        for (const char* prefix : kAlways) always = always || line.rfind(prefix, 0) == 0;
        if (!always) out.push_back(line);
    }
    return out;
}

// Associating a selection keeps the list and the group quiet while it works and tells each once
// at the end, also when a row is refused (here by the database, at the write of its association).
TEST_F(AssocListTest, AssociatingASelectionTellsTheListAndTheGroupOnceAtTheEnd) {
    // By name: Blue Fern Studio (0-ACC3), Harbour Supplies (0-ACC1, held), Harbour Tiles
    // (0-ACC4), Kettleby Mills (0-ACC2, held), Orchard Row (0-ACC5).
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC4', 'Harbour Tiles', 'Porto')");
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC5', 'Orchard Row', 'Ghent')");
    struct Case { const char* what; bool refuseTiles; Lines held; };
    // The selected rows are 0, 2 and 4: 0-ACC3, 0-ACC4 and 0-ACC5. When 0-ACC4 is refused, 0-ACC3
    // stays associated and 0-ACC5 isn't added, so work stops at the refused row and what was done
    // before it is kept.
    const Case cases[] = {
        {"all associated", false, {"0-ACC1", "0-ACC2", "0-ACC3", "0-ACC4", "0-ACC5"}},
        {"one refused", true, {"0-ACC1", "0-ACC2", "0-ACC3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run on one database, so the associations and the trigger of the case before
        // are removed first.
        Sql("DELETE FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' AND ACCOUNT_ID NOT IN ('0-ACC1', '0-ACC2')");
        Sql("DROP TRIGGER IF EXISTS REFUSE_TILES");
        if (c.refuseTiles)
            Sql("CREATE TRIGGER REFUSE_TILES BEFORE INSERT ON OV_CONTACT_ACCOUNT WHEN NEW.ACCOUNT_ID = '0-ACC4' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // A new business object makes the group read the cleaned table instead of keeping rows of
        // the previous case, and Group() would overwrite the pointer.
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
        COVBusComp* group = Group();
        ASSERT_TRUE(group);
        COVAssocList* list = nullptr;
        ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
        const uint16_t reg = static_cast<uint16_t>(list->RegNotifyObj(&m_observer));
        COVRecordingObserver master;
        const int masterReg = group->RegNotifyObj(&master);
        // Ten rows hold all five accounts, so the row numbers given to SelectRow below count from
        // the first account.
        ASSERT_EQ(list->SetWorkSetSize(reg, 10, 1), 0);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        // Home makes row 0 current, and that row is part of the selection once rows 2 and 4 are
        // added.
        ASSERT_EQ(list->Home(), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->SelectRow(reg, 2, 1, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->SelectRow(reg, 4, 1, 0, 0), 0) << storetest::FirstMessage(*list);
        // Forgets what the query and the selecting reported, so that only AssocSelection is heard
        // below.
        m_observer.Take();
        master.Take();
        const uint16_t status = list->AssocSelection(0);
        if (c.refuseTiles) {
            EXPECT_NE(status, 0);
        } else {
            EXPECT_EQ(status, 0) << storetest::FirstMessage(*list);
        }
        // Several rows were worked on, yet each side reports new data once. The expectation is the
        // same for both cases, so a refusal must not cut the closing notifications short.
        EXPECT_EQ(Heard(m_observer), (Lines{"NotifySelModeChange 0", "NotifyNewData"}));
        EXPECT_EQ(Heard(master), (Lines{"NotifyExecute", "NotifyNewData"}));
        // The switch has to be back on for both components, also on the path that returns an
        // error.
        EXPECT_EQ(list->IsNotifyEnabled(), 1);
        EXPECT_EQ(group->IsNotifyEnabled(), 1);
        EXPECT_EQ(list->IsInMultiSelMode(), 0);
        // Only the case without a refusal writes what is pending. UndoRecord then drops anything
        // the group still holds unwritten, so the table shows just the associations that were
        // really stored.
        if (!c.refuseTiles) {
            EXPECT_EQ(group->WriteRecord(), 0) << storetest::FirstMessage(*group);
        }
        group->UndoRecord(0);
        EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' ORDER BY ACCOUNT_ID"), c.held);
        // The observer named master is a local of this pass, so the group must let go of it before
        // it is destroyed.
        list->UnRegNotifyObj(reg);
        group->UnRegNotifyObj(masterReg);
    }
}

TEST_F(AssocListTest, AssociatingEveryRowButOnePassesTheCursorSizeLimit) {
    // By name: Blue Fern Studio (0-ACC3), Harbour Supplies (0-ACC1), Harbour Tiles (0-ACC4),
    // Kettleby Mills (0-ACC2), Orchard Row (0-ACC5); the list keeps two rows at a time.
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC4', 'Harbour Tiles', 'Porto')");
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC5', 'Orchard Row', 'Ghent')");
    // The definition is changed before the group and the list are made, so that they work under
    // the limit of two rows. The old value is put back at the end.
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0);
    const int limit = def->m_maxCursorSize;
    def->m_maxCursorSize = 2;
    COVBusComp* group = Group();
    ASSERT_TRUE(group);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    const uint16_t reg = static_cast<uint16_t>(list->RegNotifyObj(&m_observer));
    ASSERT_EQ(list->SetWorkSetSize(reg, 2, 1), 0);
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    ASSERT_EQ(list->Home(), 0) << storetest::FirstMessage(*list);
    // Selecting all and then picking row 0 takes that row out again. What remains is every account
    // but Blue Fern Studio, including rows beyond the two kept at a time.
    ASSERT_EQ(list->SelectAll(), 0) << storetest::FirstMessage(*list);
    ASSERT_EQ(list->SelectRow(reg, 0, 1, 0, 0), 0) << storetest::FirstMessage(*list);
    long count = 0;
    ASSERT_EQ(list->GetNumSelected(count), 0) << "the count is not known while rows are held back";
    // The selection contains two accounts the contact already has. They don't make it fail, unlike
    // the single held row that is answered with OVMSG_ALREADY_ASSOCIATED.
    EXPECT_EQ(list->AssocSelection(0), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(list->IsInMultiSelMode(), 0);
    EXPECT_EQ(list->IsInverseSelection(), 0);
    // Neither component may be left forward-only after passing the limit, since the reads and the
    // undo below go back over the rows.
    EXPECT_EQ(list->IsForwardOnly(), 0);
    EXPECT_EQ(group->IsForwardOnly(), 0);
    // Sorted so that the check rests on which accounts are held and not on the order the group has
    // them in.
    Lines held = Rows(group, "Name");
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (Lines{"Harbour Supplies", "Harbour Tiles", "Kettleby Mills", "Orchard Row"}));
    // The undo entry is kept by the contact, the group's parent, so it is asked for there.
    COVBusComp* contact = BusComp(m_bo, "Contact");
    std::string names, name, text;
    // The first call passes 1 to start the enumeration and later calls pass 0 to go on, until
    // EnumUndo returns 0. Joined names of "Associate;" mean the whole selection is a single entry.
    for (int first = 1; contact->EnumUndo(first, name, text); first = 0) names += name + ";";
    EXPECT_EQ(names, "Associate;");
    // One Undo takes out both new accounts, Harbour Tiles and Orchard Row, and leaves the two held
    // before; one Redo brings both back.
    ASSERT_EQ(contact->Undo(), 0) << storetest::FirstMessage(*contact);
    EXPECT_EQ(Rows(group, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
    ASSERT_EQ(contact->Redo(), 0) << storetest::FirstMessage(*contact);
    ASSERT_EQ(group->WriteRecord(), 0) << storetest::FirstMessage(*group);
    // 0-ACC3 is absent because its row was taken out of the selection.
    EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' ORDER BY ACCOUNT_ID"),
              (Lines{"0-ACC1", "0-ACC2", "0-ACC4", "0-ACC5"}));
    list->UnRegNotifyObj(reg);
    def->m_maxCursorSize = limit;
}

}  // namespace
