// A list's rows in step with its component: after each sequence of moves, inserts and deletes
// the grid holds exactly the rows of the component's window, the marker on the current record,
// and the list was told the one notification that changes only those rows.
#include <gtest/gtest.h>

#include <functional>

#include "objmgr/tests/recording_observer.h"
#include "uiframe/applets/frame_notify.h"
#include "uiframe/tests/list_fixture.h"

namespace uiframe::test {
namespace {

// Fixture for tests that hold a second window on the list's component. The observer registers
// beside the list, so the component's cache can be larger than the list's own window, while the
// list frame itself writes down in told what it was notified of.
class ListRows : public ListSession {
protected:
    void TearDown() override {
        // Unregistering comes before the base teardown, because the observer is a member of this
        // fixture and must not stay registered beyond it. The flag decides, since a registration
        // number of 0 would not tell whether there is one.
        if (bc && registered) bc->UnRegNotifyObj(registration);
        ListSession::TearDown();
    }
    // The guarded crates' list (switched off, as the plain crates) with its window of n rows;
    // a second window of cache rows makes the component hold that many.
    void Crates(uint16_t n, uint16_t cache) {
        // A test may call this once per case. The observer of the case before is taken off while
        // bc is still the component it was registered with; List then opens the view anew.
        if (bc && registered) bc->UnRegNotifyObj(registration);
        registered = false;
        recording = dynamic_cast<COVTestListFrame*>(List("Guarded Crate View"));
        ASSERT_NE(recording, nullptr);
        WorkSet(n);
        ASSERT_EQ(bc->RegNotifyObj(&observer, registration), 0);
        registered = true;
        // With n 1 and cache 5 the observer's window is set to five rows and the list is told to
        // refill. With both at 5 the list's window is enough and this step is skipped.
        if (cache > n) {
            ASSERT_EQ(bc->SetWorkSetSize(registration, cache, 0), 0);
            list->NotifyNewData();
        }
    }
    // Repeats one of the frame's record actions on the list. The first step that does not return 0
    // ends the loop, and its index is printed.
    void Times(int n, uint16_t (COVFrame::*action)()) {
        for (int i = 0; i < n; ++i) ASSERT_EQ((list->*action)(), 0) << i;
    }

    COVRecordingObserver observer;
    uint16_t registration = 0;
    bool registered = false;
    COVTestListFrame* recording = nullptr;
};

TEST_F(ListRows, MovesInsertsAndDeletesChangeOnlyTheRowsThatChanged) {
    using Steps = std::function<void()>;
    // One sequence and what it must leave behind: rows are the texts of column 0 from the top,
    // marker is the row of the current record or -1 for none, and told lists the notifications in
    // order of arrival.
    struct Case {
        const char* what;
        uint16_t workSet, cache;
        Steps setUp;  // not recorded
        Steps steps;
        std::vector<std::string> rows;
        int marker;
        std::vector<std::string> told;
        const char* removed;  // the crate deleted, put back afterwards
    };
    const auto home = [this] { ASSERT_EQ(list->OnActionsFirstrecord(), 0); };
    const auto end = [this] { ASSERT_EQ(list->OnActionsLastrecord(), 0); };
    // The crates sort as Amber, Birch, Bronze, Cedar, cobalt, Delta, Ember, Fjord, Garnet. With
    // one row and a cache of five, moves from Amber to cobalt stay in the cache and give four
    // NotifyNewData; the fifth, to Delta, gives the scroll. From Garnet upwards, Cedar is the
    // fifth.
    const Case cases[] = {
        // A window of one: moves inside the cache show its one row again, the move past the
        // cache scrolls it.
        {"down past the cache, a window of one", 1, 5, home, [this] { Times(5, &COVFrame::OnActionsNextrecord); },
         {"Delta"}, 0, {"NotifyNewData", "NotifyNewData", "NotifyNewData", "NotifyNewData", "NotifyScrollData 1"}, nullptr},
        {"up past the cache, a window of one", 1, 5, end, [this] { Times(5, &COVFrame::OnActionsPreviousrecord); },
         {"Cedar"}, 0, {"NotifyNewData", "NotifyNewData", "NotifyNewData", "NotifyNewData", "NotifyScrollData 0"}, nullptr},
        {"down past the window of five", 5, 5, home, [this] { Times(5, &COVFrame::OnActionsNextrecord); },
         {"Birch", "Bronze", "Cedar", "cobalt", "Delta"}, 4, {"NotifyScrollData 1"}, nullptr},
        {"up past the window of five", 5, 5, end, [this] { Times(5, &COVFrame::OnActionsPreviousrecord); },
         {"Cedar", "cobalt", "Delta", "Ember", "Fjord"}, 0, {"NotifyScrollData 0"}, nullptr},
        {"a new record after the last row of a full window: the first row drops", 5, 5,
         [this] { Times(4, &COVFrame::OnActionsNextrecord); }, [this] { ASSERT_EQ(bc->NewRecord(0), 0); },
         {"Birch", "Bronze", "Cedar", "cobalt", ""}, 4, {"NotifyNewRecord 0"}, nullptr},
        {"a new record in the middle: the last row drops", 5, 5, [this] { Times(1, &COVFrame::OnActionsNextrecord); },
         [this] { ASSERT_EQ(bc->NewRecord(0), 0); }, {"Amber", "Birch", "", "Bronze", "Cedar"}, 2,
         {"NotifyNewRecord 0"}, nullptr},
        {"a new record before the first row", 5, 5, home, [this] { ASSERT_EQ(bc->NewRecord(1), 0); },
         {"", "Amber", "Birch", "Bronze", "Cedar"}, 0, {"NotifyNewRecord 1"}, nullptr},
        {"a delete: a row moves in at the end", 5, 5, [this] { Times(1, &COVFrame::OnActionsNextrecord); },
         [this] { ASSERT_EQ(bc->DeleteRecord(0), 0); }, {"Amber", "Bronze", "Cedar", "cobalt", "Delta"}, 1,
         {"NotifyDeleteRecord 0 1"}, "1-CRT2"},
        {"a delete near the end: a row moves in at the start", 5, 5,
         [this] {
             // The window is cobalt to Garnet and Fjord, 1-CRT8, is current. After its delete
             // nothing follows Garnet, so Cedar enters at the top and Garnet keeps the marker on
             // row 4. The second number told is 0 here, and 1 where the new row enters at the end.
             ASSERT_EQ(list->OnActionsLastrecord(), 0);
             Times(1, &COVFrame::OnActionsPreviousrecord);
         },
         [this] { ASSERT_EQ(bc->DeleteRecord(0), 0); }, {"Cedar", "cobalt", "Delta", "Ember", "Garnet"}, 4,
         {"NotifyDeleteRecord 0 0"}, "1-CRT8"},
        {"no data", 5, 5, home,
         [this] {
             // The criterion goes in between RefineQuery and ExecuteQuery and matches no crate, so
             // the grid ends without rows and without a marker.
             list->RefineQuery();
             ASSERT_EQ(bc->SetSearchSpec("Name", "Nothing", 0, 1), 0);
             list->ExecuteQuery();
         },
         {}, -1, {"NotifyNewData"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> removed;
        // Name, port and weight are read while the crate still exists; after the delete there
        // would be nothing to build the INSERT from.
        if (c.removed)
            removed = ov::Split(Sql(std::string("SELECT NAME, PORT, WEIGHT FROM OV_LIST_CRATE WHERE ROW_ID = '") + c.removed + "'")[0], '|');
        Crates(c.workSet, c.cache);
        c.setUp();
        // Opening the view and the set-up moves notify the list too. Clearing here leaves just
        // what the steps themselves caused.
        recording->told.clear();
        c.steps();
        EXPECT_EQ(recording->told, c.told);
        EXPECT_EQ(Column(0), c.rows);
        EXPECT_EQ(Column(0), WorkSetNames());
        EXPECT_EQ(grid->rowCount(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(ActiveRow(), c.marker);
        // The grid and the list each have their own value for no row, so a marker of -1 is
        // translated for both.
        EXPECT_EQ(grid->cursorRow(), c.marker < 0 ? ovui::CDataTbl::NoCursor : c.marker);
        EXPECT_EQ(list->GetCurrentRecordRow(), c.marker < 0 ? COVFrameList::kNoRow : c.marker);
        EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
        // The new-record cases leave an unsaved record behind. It is undone before the next case
        // opens the view again.
        if (bc->IsNewRecordPending()) {
            ASSERT_EQ(bc->UndoRecord(0), 0);
        }
        // Putting the crate back under its old ROW_ID gives the following cases the same nine
        // crates to count on.
        if (c.removed)
            Sql(std::string("INSERT INTO OV_LIST_CRATE (ROW_ID, NAME, PORT, WEIGHT) VALUES ('") + c.removed + "', '" + removed[0] +
                "', '" + removed[1] + "', " + removed[2] + ")");
    }
}

TEST_F(ListRows, TheQueryRowShowsEachCriterionAndTheQueryItsRows) {
    Crates(5, 5);
    list->RefineQuery();
    EXPECT_EQ(Dumped("row"), std::vector<std::string>{"row 0 \"\" \"\""});
    // The list is active: the cursor's cell opens for the first criterion.
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(0u));
    // The criterion is set on the component, not typed into the cell, so the query row has to pick
    // it up from there: Leeds appears in the second column while the first stays empty.
    ASSERT_EQ(bc->SetSearchSpec("Port", "Leeds", 0, 1), 0);
    EXPECT_EQ(Dumped("row"), std::vector<std::string>{"row 0 \"\" \"Leeds\""});
    list->ExecuteQuery();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Bronze", "Fjord"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Leeds", "Leeds"}));
    EXPECT_EQ(grid->cursorRow(), 0);
    EXPECT_EQ(list->GetCurrentRecordRow(), 0);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListRows, ARefillKeepsTheFocusWhereItWas) {
    Crates(5, 5);
    ClickCell(1, 2);
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    // The window itself is remembered, not just its cell. A refill that moved the focus to another
    // window would fail the comparison below, even if the cursor stayed on the same cell.
    ovui::Window* focus = ovui::Window::focus();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus == list->GetFloatingEditor() || focus->isChild(list->GetFloatingEditor()));
    list->GetNotify()->NotifyNewData();
    EXPECT_EQ(ovui::Window::focus(), focus);
    EXPECT_EQ(Column(0), WorkSetNames());
}

TEST_F(ListRows, ANewFieldListRebuildsTheDefaultColumnsAsWideAsThePropertySays) {
    ASSERT_NE(List("Crate Columns View", "Crate Default Applet"), nullptr);
    const unsigned columns = list->GetNumColumns();
    ASSERT_GT(columns, 0u);
    // The columns start 100 wide, so the 54 expected after the new field list can't be a width
    // left over from before.
    ASSERT_EQ(grid->columnWidth(0), 100);
    list->GetNotify()->NotifyNewFieldList();
    CStringArray fields;
    ASSERT_EQ(bc->GetActiveFieldArray(fields), 0);
    ASSERT_EQ(list->GetNumColumns(), fields.size());
    ASSERT_EQ(grid->columnCount(), static_cast<int>(fields.size()));
    // "List Width" holds 12: twelve characters at 4.5 pixels.
    for (int i = 0; i < grid->columnCount(); ++i) EXPECT_EQ(grid->columnWidth(i), 54) << i;
    // The rebuilt columns follow the order of the active fields, so the position of Name in that
    // array is also its column number in the grid.
    const auto name = std::find(fields.begin(), fields.end(), "Name");
    ASSERT_NE(name, fields.end());
    EXPECT_EQ(Column(static_cast<int>(name - fields.begin())), kCrates);
    EXPECT_EQ(grid->rowCount(), static_cast<int>(kCrates.size()));
}

}  // namespace
}  // namespace uiframe::test
