// Queries of business components on a copy of the sample database, logged on as the sample's
// user; the connector is loaded by name through the data source.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/bookmark.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

using Names = std::vector<std::string>;

// Runs its query scrollable and answers a forward-only request with 27375, as a component that
// cannot read forward only does.
class ScrollOnlyBusComp : public COVBusComp {
protected:
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override {
        // The base class is passed 0 in place of forwardOnly, so the rows are already read
        // scrollable when the refusal is returned. A real failure of the query goes first and is
        // returned as it is.
        if (uint16_t status = COVBusComp::SqlExecute(noQuery, 0, ignoreMaxCursorSize)) return status;
        return forwardOnly ? Fail(OVMSG_FORWARD_ONLY_REFUSED, {GetName()}) : 0;
    }
    uint16_t SqlSetForwardOnlyMode() override { return Fail(OVMSG_FORWARD_ONLY_REFUSED, {GetName()}); }
};

// Gives each test its own copy of the sample, with a model loaded and logged on. The tests reach
// their components through BusObj and BusComp and must release the business object themselves. The
// helpers report a failing call with the text of the first message of the object that failed.
class SampleQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        // Keeps the locks inside the test's own folder. TearDown removes the variable again, so
        // that it does not reach a later test of the same process.
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string secret, error;
        ASSERT_TRUE(storetest::CopySample(m_dir, secret, error)) << error;
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        // Set only after the library has started. TearDown also runs when an ASSERT ends SetUp
        // early, and must then not close a library that was never started.
        m_started = true;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        m_model = std::make_unique<COVModel>();
        // The repository is read from the build folder, not from the copy, and has to be named
        // before Load.
        m_model->SetRepositoryFileName(ov::test::BuildDir() + "/sample/orvane.rep");
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->Login(storetest::SampleLogon(secret), nullptr), 0) << storetest::FirstMessage(*m_model);
    }
    void TearDown() override {
        // The model goes before the configuration, which it was given as a plain pointer in Load,
        // and both go before the library is closed.
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_started) QRXObjMgrDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }

    COVBusObj* BusObj() {
        COVBusObj* bo = nullptr;
        // A failure is only recorded and null returned, so a test that goes on using the object
        // checks it first.
        EXPECT_EQ(m_model->GetBusObj("Account", bo), 0) << storetest::FirstMessage(*m_model);
        return bo;
    }
    static COVBusComp* BusComp(COVBusObj* bo, const char* name) {
        COVBusComp* bc = nullptr;
        EXPECT_EQ(bo->GetBusComp(name, bc), 0) << storetest::FirstMessage(*bo);
        return bc;
    }
    // Accounts with no row, so that their children have no parent record.
    static void ExecuteEmpty(COVBusComp* account) {
        ASSERT_EQ(account->SetSearchSpec("[Name] = 'Nobody'"), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        // A status other than 0 shows that there is no current record. The ASSERTs leave this
        // function only, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(account->CheckActiveRow(), 0);
    }
    // The field's values in the rows of the component's last query, from its first row on.
    static Names Values(COVBusComp* bc, const char* field) {
        Names values;
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        // CheckActiveRow answers 0 while there is a current row, so an empty result skips the loop
        // and gives an empty list. Any other status of NextRecord ends the loop, which leaves the
        // component at the end of its rows.
        for (uint16_t at = bc->CheckActiveRow(); at == 0; at = bc->NextRecord()) {
            std::string value;
            EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
            values.push_back(value);
        }
        return values;
    }

    std::string m_dir;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
};

TEST_F(SampleQueryTest, TheSearchAndSortSpecificationsGiveTheRowsInOrder) {
    struct Case { const char* search; const char* sort; Names names; };
    const Case cases[] = {
        {"[Type] = 'Customer'", "Name", {"Blue Fern Studio", "Harbour Supplies"}},
        {"[Type] = 'Customer'", "Name (DESC)", {"Harbour Supplies", "Blue Fern Studio"}},
        {"", "Location", {"Kettleby Mills", "Harbour Supplies", "Blue Fern Studio"}},  // Leeds, Lisbon, Utrecht
    };
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    // The cases share one component, so each must replace the specifications of the one before.
    // The third shows it for the search: its empty text brings back Kettleby Mills, which the
    // Customer search had left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.sort);
        ASSERT_EQ(account->SetSearchSpec(c.search), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->SetSortSpec(c.sort, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_TRUE(account->IsExecuted());
        EXPECT_EQ(Values(account, "Name"), c.names);
    }
    bo->Release();
}

TEST_F(SampleQueryTest, AChildOfAParentWithoutCurrentRecordRunsNoQueryOrOneForNoRecord) {
    struct Case { const char* what; bool executedBefore; };
    const Case cases[] = {
        {"never executed: not queried", false},
        {"executed before: queried for no parent", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        COVBusComp* contact = BusComp(bo, "Contact");
        ASSERT_TRUE(contact);
        COVSqlObj* obj = nullptr;
        contact->GetSqlObj(obj);
        // Account is not loaded in this business object yet, so this query has no parent to follow
        // and returns all four contacts.
        if (c.executedBefore) {
            // Before its parent is loaded the component reads every contact.
            ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
            ASSERT_EQ(Values(contact, "Last Name"), (Names{"Ashworth", "de Vries", "Moreira", "Teixeira"}));
        }
        // Kept to tell later whether Execute built a new statement; the row count alone would not,
        // as both cases end with no rows.
        const std::string sqlBefore = obj->GetSqlText();
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_TRUE(account);
        COVBusComp* parent = nullptr;
        contact->GetParentBusComp(parent);
        // Loading Account has made it the parent of the contact component that was there before
        // it.
        ASSERT_EQ(parent, account);
        ASSERT_NO_FATAL_FAILURE(ExecuteEmpty(account));

        // Registered after the preparing queries, so that it hears only the Execute under test.
        COVRecordingObserver observer;
        contact->RegNotifyObj(&observer);
        ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
        // Without an earlier query Execute succeeds and sends its notification, yet the component
        // still counts as not executed.
        EXPECT_EQ(contact->IsExecuted(), c.executedBefore ? 1 : 0);
        EXPECT_EQ(obj->GetSqlText() != sqlBefore, c.executedBefore);  // a statement with the link, or none
        EXPECT_TRUE(Values(contact, "Last Name").empty());
        EXPECT_EQ(observer.Take("NotifyExecute"), Names{"NotifyExecute"});
        bo->Release();
    }
}

TEST_F(SampleQueryTest, ForwardOnlyRefusedByTheComponentIsASuccessThatStaysScrollable) {
    struct Case { const char* what; bool refuses; };
    const Case cases[] = {
        {"the base class reads forward only", false},
        {"a component that refuses reads scrollable", true},
    };
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        // The component is made directly instead of through GetBusComp, so that the refusing class
        // can take the place of the base class on the same definition. The cast gives both
        // branches one pointer type.
        COVBusComp* bc = c.refuses ? new ScrollOnlyBusComp : static_cast<COVBusComp*>(COVBusComp::CreateObject());
        ASSERT_EQ(bc->SqlCreate(def, bo, 0, nullptr), 0) << storetest::FirstMessage(*bc);
        // The first argument asks for forward only; the other tests pass 0 there.
        ASSERT_EQ(bc->Execute(1, 0, 0), 0) << storetest::FirstMessage(*bc);
        // The refusal returned by SqlExecute must leave no error behind, neither as the status of
        // Execute nor as the component's error code.
        EXPECT_EQ(bc->GetErrorCode(), 0);
        EXPECT_TRUE(bc->IsExecuted());
        EXPECT_EQ(bc->IsForwardOnly(), c.refuses ? 0 : 1);
        ASSERT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->PriorRecord(), c.refuses ? 0 : OVMSG_FORWARD_ONLY);  // back one row only when scrollable
        if (c.refuses) {
            // Asking again after the query meets the refusal of SqlSetForwardOnlyMode, which is
            // likewise turned into a success without changing the mode.
            EXPECT_EQ(bc->SetForwardOnlyMode(), 0);
            EXPECT_EQ(bc->IsForwardOnly(), 0);
        }
        // The test made this component itself and so releases it itself, before the business
        // object it was created on.
        bc->Release();
        bo->Release();
    }
}

TEST_F(SampleQueryTest, AFailingExecuteRestoresTheQueryStateOfEntry) {
    struct Case { const char* what; int queryState; };
    const Case cases[] = {
        {"in query state", 1},
        {"outside query state", 0},
    };
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    COVRecordingObserver observer;
    account->RegNotifyObj(&observer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(account->SetSearchSpec(""), 0);
        // A query that succeeds comes first, so that IsExecuted being false at the end is the work
        // of the failing one.
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        if (c.queryState) {
            ASSERT_EQ(account->BeginQuery(), 0);
        }
        // A field's value that is no condition is refused when the statement is built.
        ASSERT_EQ(account->SetSearchSpec("Name", "> AND", 0, 0), 0) << storetest::FirstMessage(*account);
        // Drops what the preparing calls sent, so that a NotifyExecute found below could only come
        // from the failing Execute.
        observer.Take();
        const uint16_t status = account->Execute(0, 0, 0);
        EXPECT_NE(status, 0);
        EXPECT_EQ(account->GetErrorCode(), status);
        // Case 1 entered with BeginQuery and must still be in query state; case 2 did not and must
        // not be left in it.
        EXPECT_EQ(account->IsInQueryState(), c.queryState);
        EXPECT_FALSE(account->IsExecuted());
        EXPECT_TRUE(observer.Take("NotifyExecute").empty());
        // Takes the refused value back and leaves the query state, since the next case uses the
        // same component.
        ASSERT_EQ(account->SetSearchSpec("Name", "", 0, 0), 0);
        account->SetQueryState(0);
    }
    bo->Release();
}

}  // namespace

// Bookmarks on the sample: an account with its contact, restored in another business object.
class SampleBookmarkTest : public SampleQueryTest {
protected:
    // The business object on Harbour Supplies and its contact 0-CON2, and its bookmark.
    std::unique_ptr<COVBOBookmark> MarkAccountAndContact() {
        COVBusObj* bo = BusObj();
        COVBusComp* account = BusComp(bo, "Account");
        COVBusComp* contact = BusComp(bo, "Contact");
        EXPECT_EQ(account->SetSearchSpec("[Name] = 'Harbour Supplies'"), 0);
        EXPECT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
        // 0-CON2 is not the account's first contact, so a restore that merely stopped at the first
        // row would be noticed.
        EXPECT_EQ(contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*contact);
        COVBOBookmark* bookmark = nullptr;
        EXPECT_EQ(bo->CreateBookmark(bookmark, 0), 0);
        bo->Release();
        // The caller owns the bookmark, which stays usable after the business object it was taken
        // from is released.
        return std::unique_ptr<COVBOBookmark>(bookmark);
    }
    static std::string Id(COVBusComp* bc) {
        std::string id;
        EXPECT_EQ(bc->GetIdValue(id), 0) << storetest::FirstMessage(*bc);
        return id;
    }
    // Deletes through a connection of its own, so the model is not told that the row is gone.
    void DeleteContact(const char* id) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ov::JoinPath(m_dir, "orvane.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "DELETE FROM OV_CONTACT WHERE ROW_ID = ?", -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_text(stmt, 1, id, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        // Shows that the contact was there to be deleted; a DELETE that matches no row also ends
        // with SQLITE_DONE. It has to be asked before the connection is closed.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
};

TEST_F(SampleBookmarkTest, AnAccountAndItsContactAreRestored) {
    auto bookmark = MarkAccountAndContact();
    // Two components were positioned, but only one bookmark stands at the top; the contact's is
    // found in the account's map of children, by component name.
    ASSERT_EQ(bookmark->m_arrBCBookmarks.size(), 1u);  // the contact rides below its account
    const COVBCBookmark& mark = *bookmark->m_arrBCBookmarks[0];
    EXPECT_EQ(mark.m_strBusCompName, "Account");
    EXPECT_EQ(mark.m_strId, "0-ACC1");
    ASSERT_TRUE(mark.m_mapChildBookmarks.count("Contact"));
    EXPECT_EQ(mark.m_mapChildBookmarks.at("Contact")->m_strId, "0-CON2");

    // Through its stored form, as it comes back from a file.
    auto stored = COVBOBookmark::FromBytes(bookmark->ToBytes());
    ASSERT_TRUE(stored);
    COVBusObj* bo = BusObj();
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
    // Neither component was queried here before, so the rows found below come from the bookmark
    // alone.
    ASSERT_EQ(bo->GotoBookmark(stored.get()), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC1");
    EXPECT_EQ(Id(contact), "0-CON2");
    bo->Release();
}

TEST_F(SampleBookmarkTest, AContactDeletedMeanwhileGivesTheFirstRow) {
    auto bookmark = MarkAccountAndContact();
    DeleteContact("0-CON2");
    COVBusObj* bo = BusObj();
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
    // The business object reports success although the contact cannot be found again; only the
    // contact's own GotoBookmark below tells of it.
    ASSERT_EQ(bo->GotoBookmark(bookmark.get()), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC1");
    // Borrowed from the bookmark, which keeps owning it.
    COVBCBookmark* contactMark = bookmark->m_arrBCBookmarks[0]->m_mapChildBookmarks.at("Contact").get();
    EXPECT_EQ(contact->GotoBookmark(contactMark, 0, 1), OVMSG_POSITION_NOT_FOUND);
    EXPECT_EQ(Id(contact), "0-CON1");  // the account's first contact left
    // SetContext also reports the missing record, but with another message than GotoBookmark. For
    // a component that is not loaded in this business object it does nothing and succeeds.
    EXPECT_EQ(bo->SetContext("Contact", contactMark), OVMSG_NO_RECORD_FOUND);
    EXPECT_EQ(bo->SetContext("Opportunity", contactMark), 0);  // not loaded
    bo->Release();
}

TEST_F(SampleBookmarkTest, ABookmarkNeitherSwitchesOnAdminModeNorSetsAReservedSearch) {
    auto bookmark = MarkAccountAndContact();
    // The bookmark is altered by hand to ask for what a restore must ignore.
    bookmark->m_bAdmin = 1;
    COVBCBookmark& mark = *bookmark->m_arrBCBookmarks[0];
    // The reserved name is a localized text, so it is looked up rather than written out. An empty
    // name would make the entry below meaningless, hence the check.
    const std::string team = COVObject().GetLocalString(OVSTR_VIEW_MODE_SEARCH);
    ASSERT_FALSE(team.empty());
    // No account is called Nobody, so if either search were applied the account 0-ACC1 could not
    // be found below.
    mark.m_mapNamedSearches[team] = "[Name] = 'Nobody'";
    mark.m_mapNamedSearches["Bookmark Id Named Search"] = "[Name] = 'Nobody'";
    COVBusObj* bo = BusObj();
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_EQ(bo->GotoBookmark(bookmark.get()), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(bo->GetAdminMode(), 0);
    EXPECT_EQ(account->GetAdminMode(), 0);
    EXPECT_EQ(Id(account), "0-ACC1");
    // Looks at the component itself as well: the search must not even be stored there under the
    // reserved name.
    std::string spec;
    account->GetNamedSearch("Bookmark Id Named Search", spec);
    EXPECT_EQ(spec, "");
    bo->Release();
}
