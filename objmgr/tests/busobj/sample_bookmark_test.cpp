// Bookmarks on a copy of the sample database: an account with its contact, restored in another
// business object, also after the contact was deleted meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "datamgr/tests/store_test_util.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"

namespace {

class SampleBookmarkTest : public omtest::SampleTest {
protected:
    // The business object on Harbour Supplies and its contact 0-CON2, and its bookmark.
    std::unique_ptr<COVBOBookmark> MarkAccountAndContact() {
        // The account is placed first, because the contacts are those of the current account.
        // Checks are EXPECT, as the ASSERT macros of GoogleTest return without a value and do not
        // compile in a function that returns one.
        COVBusObj* bo = BusObj();
        COVBusComp* account = BusComp(bo, "Account");
        COVBusComp* contact = BusComp(bo, "Contact");
        EXPECT_EQ(account->SetSearchSpec("[Name] = 'Harbour Supplies'"), 0);
        EXPECT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*contact);
        // CreateBookmark hands back a bookmark the caller owns. It outlives the business object
        // released below, so tests can restore it in another one.
        COVBOBookmark* bookmark = nullptr;
        EXPECT_EQ(bo->CreateBookmark(bookmark, 0), 0);
        bo->Release();
        return std::unique_ptr<COVBOBookmark>(bookmark);
    }
    static std::string Id(COVBusComp* bc) {
        std::string id;
        EXPECT_EQ(bc->GetIdValue(id), 0) << storetest::FirstMessage(*bc);
        return id;
    }
    void DeleteContact(const char* id) {
        // Uses a connection of its own, so the row disappears without the business components
        // being told.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ov::JoinPath(m_dir, "orvane.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "DELETE FROM OV_CONTACT WHERE ROW_ID = ?", -1, &stmt, nullptr), SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the id, so the caller's text need not outlive the
        // call.
        sqlite3_bind_text(stmt, 1, id, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        // The statement has to be finalized before the close, since sqlite3_close refuses a
        // connection that still has one open.
        sqlite3_finalize(stmt);
        // A DELETE that matches no row also ends in SQLITE_DONE; only the count shows that the
        // contact was there.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
};

TEST_F(SampleBookmarkTest, AnAccountAndItsContactAreRestored) {
    auto bookmark = MarkAccountAndContact();
    ASSERT_EQ(bookmark->m_arrBCBookmarks.size(), 1u);  // the contact rides below its account
    const COVBCBookmark& mark = *bookmark->m_arrBCBookmarks[0];
    EXPECT_EQ(mark.m_strBusCompName, "Account");
    EXPECT_EQ(mark.m_strId, "0-ACC1");
    ASSERT_TRUE(mark.m_mapChildBookmarks.count("Contact"));
    EXPECT_EQ(mark.m_mapChildBookmarks.at("Contact")->m_strId, "0-CON2");

    // Through its stored form, as it comes back from a file.
    auto stored = COVBOBookmark::FromBytes(bookmark->ToBytes());
    ASSERT_TRUE(stored);
    // A fresh business object with no search or position, so what the checks find comes from the
    // bookmark.
    COVBusObj* bo = BusObj();
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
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
    // A lost child row does not fail the whole: the account is restored and the call returns 0.
    // Asked directly, the component below reports that the position was not found, yet still ends
    // on a row.
    ASSERT_EQ(bo->GotoBookmark(bookmark.get()), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC1");
    COVBCBookmark* contactMark = bookmark->m_arrBCBookmarks[0]->m_mapChildBookmarks.at("Contact").get();
    EXPECT_EQ(contact->GotoBookmark(contactMark, 0, 1), OVMSG_POSITION_NOT_FOUND);
    EXPECT_EQ(Id(contact), "0-CON1");  // the account's first contact left
    // The same lost row gives another status by this route, so callers cannot test for one code in
    // both places. A component that is not loaded has nothing to place, and the call returns 0.
    EXPECT_EQ(bo->SetContext("Contact", contactMark), OVMSG_NO_RECORD_FOUND);
    EXPECT_EQ(bo->SetContext("Opportunity", contactMark), 0);  // not loaded
    bo->Release();
}

TEST_F(SampleBookmarkTest, ABookmarkNeitherSwitchesOnAdminModeNorSetsAReservedSearch) {
    auto bookmark = MarkAccountAndContact();
    bookmark->m_bAdmin = 1;
    COVBCBookmark& mark = *bookmark->m_arrBCBookmarks[0];
    const std::string team = COVObject().GetLocalString(OVSTR_VIEW_MODE_SEARCH);
    // The name comes from the localized messages; were it empty, the search below would be stored
    // under no name and the test would prove nothing.
    ASSERT_FALSE(team.empty());
    // If either search were taken over, 'Nobody' would filter out Harbour Supplies, and the
    // account could not end on 0-ACC1.
    mark.m_mapNamedSearches[team] = "[Name] = 'Nobody'";
    mark.m_mapNamedSearches["Bookmark Id Named Search"] = "[Name] = 'Nobody'";
    COVBusObj* bo = BusObj();
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_EQ(bo->GotoBookmark(bookmark.get()), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(bo->GetAdminMode(), 0);
    EXPECT_EQ(account->GetAdminMode(), 0);
    EXPECT_EQ(Id(account), "0-ACC1");
    std::string spec;
    account->GetNamedSearch("Bookmark Id Named Search", spec);
    EXPECT_EQ(spec, "");
    bo->Release();
}

TEST_F(SampleBookmarkTest, GoingToABookmarkWritesThePendingChangeFirstOrStays) {
    auto bookmark = MarkAccountAndContact();
    enum class Via { Component, Context, BusObj };
    struct Case {
        const char* what;
        Via via;
        const char* field;
        const char* value;
        uint16_t status;
        const char* at;  // the current account after it
    };
    // In the first three cases the change can be written, so the account moves on to 0-ACC1. In
    // the last two the required name is empty: the status is passed on, and the account stays on
    // 0-ACC3.
    const Case cases[] = {
        {"the component's own", Via::Component, "Location", "Porto", 0, "0-ACC1"},
        {"the business object's context", Via::Context, "Location", "Porto", 0, "0-ACC1"},
        {"the business object's", Via::BusObj, "Location", "Porto", 0, "0-ACC1"},
        {"a change that cannot be written", Via::Component, "Name", "", OVMSG_FIELD_REQUIRED, "0-ACC3"},
        {"a change that cannot be written, as context", Via::Context, "Name", "", OVMSG_FIELD_REQUIRED, "0-ACC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, and an accepted one leaves "Porto" behind, so the row is
        // reset before each round.
        Sql("UPDATE OV_ACCOUNT SET LOCATION = 'Utrecht', NAME = 'Blue Fern Studio' WHERE ROW_ID = '0-ACC3'");
        COVBusObj* bo = BusObj();
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        // Starts on another account than the bookmark's, so that moving and staying can be told
        // apart.
        ASSERT_EQ(account->PositionById("0-ACC3", 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->SetFieldValue(c.field, c.value, 0, 0), 0) << storetest::FirstMessage(*account);
        COVBCBookmark* mark = bookmark->m_arrBCBookmarks[0].get();
        const uint16_t status = c.via == Via::Component ? account->GotoBookmark(mark, 0, 1)
                                : c.via == Via::Context ? bo->SetContext("Account", mark)
                                                        : bo->GotoBookmark(bookmark.get());
        EXPECT_EQ(status, c.status) << storetest::FirstMessage(*account);
        EXPECT_EQ(Id(account), c.at);
        // After a refusal the change must still be pending, so the user's input is not lost.
        EXPECT_EQ(account->IsCommitPending(), c.status ? 1 : 0);
        // Reads the table itself, as the component's own value would not show whether the change
        // was written.
        EXPECT_EQ(Sql("SELECT LOCATION || '|' || NAME FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"),
                  std::vector<std::string>{c.status ? "Utrecht|Blue Fern Studio" : "Porto|Blue Fern Studio"});
        // Drops the change that could not be written, so that the business object is not released
        // with it still pending.
        if (c.status) {
            EXPECT_EQ(account->UndoRecord(0), 0);
        }
        bo->Release();
    }
}

// A bookmark made by its constructor restores the component's whole result; one whose fill or
// view mode is none the component knows is refused and leaves the component as it was.
TEST_F(SampleBookmarkTest, ANewBookmarkShowsEveryRowAndUnknownModesAreRefused) {
    struct Case { const char* what; int fillMode; int viewMode; uint16_t status; };
    // Fill mode 0 is refused here, although the readers of stored bookmarks turn it into forward:
    // these marks are built in memory and pass through no reader.
    const Case cases[] = {
        {"as constructed", COVBCBookmark().m_nFillMode, COVBCBookmark().m_nViewMode, 0},
        {"reverse fill", COVBCBookmark::kReverseFill, 0, 0},
        {"fill mode 0", 0, 0, OVMSG_BOOKMARK_REFUSED},
        {"fill mode 3", 3, 0, OVMSG_BOOKMARK_REFUSED},
        {"view mode 5", COVBCBookmark::kForwardFill, 5, OVMSG_BOOKMARK_REFUSED},
        {"view mode -1", COVBCBookmark::kForwardFill, -1, OVMSG_BOOKMARK_REFUSED},
    };
    const std::vector<std::string> all = {"Ashworth", "de Vries", "Moreira", "Teixeira"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj("Contact");
        COVBusComp* contact = BusComp(bo, "Contact");
        // Narrowed to one contact first, so the outcomes differ: four rows if the bookmark, which
        // has no search, replaced this one, and only Moreira if it was refused.
        ASSERT_EQ(contact->SetSearchSpec("[Last Name] = 'Moreira'"), 0);
        ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
        COVBCBookmark mark;
        mark.m_strBusCompName = "Contact";
        mark.m_nFillMode = c.fillMode;
        mark.m_nViewMode = c.viewMode;
        EXPECT_EQ(contact->GotoBookmark(&mark, 0, 0), c.status) << storetest::FirstMessage(*contact);
        EXPECT_EQ(omtest::Rows(contact, "Last Name"), c.status ? std::vector<std::string>{"Moreira"} : all);
        bo->Release();
    }
}

}  // namespace
