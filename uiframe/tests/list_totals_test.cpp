// A list's total row, its sorting and its column layouts on the crates' copy of the sample: the
// totals against the crates' weights and seals, the rows and the component's window after each
// step, the columns as the grid's dump and the session show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_xtab.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

// The crates' weights and the sealed ones among them.
constexpr const char* kAllWeights = "787";
// Kept as text because the grid hands its cells back as strings.
constexpr const char* kAllSealed = "5";

// Fixture for the list with totals. Its helpers read the grid back as the user would see it,
// titles and widths of the visible columns, and drag titles with the mouse. LastRow is the
// exception: it returns the hidden columns' texts as well.
class ListTotals : public ListSession {
protected:
    void Sums() {
        ASSERT_NE(List("Crate Sum View"), nullptr);
        // AreTotalsShown tells that totals are switched on; IsTotalRowShown, used further down,
        // tells whether the row is in the grid. The two can differ, as after the delete of the
        // last data row.
        ASSERT_TRUE(list->AreTotalsShown());
    }
    // The texts of the grid's last row.
    std::vector<std::string> LastRow() const {
        std::vector<std::string> texts;
        // The grid reads the record under its pointer, so the pointer goes to the last row first.
        // The grid needs at least one row for this.
        grid->setPointer(0, grid->rowCount() - 1);
        grid->readRecord(texts);
        return texts;
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->columnState(c)->hidden) out.push_back(*grid->columnTitle(c));
        return out;
    }
    // Same order and same filter as Titles, so an index means the same column in both results.
    std::vector<int> Widths() const {
        std::vector<int> out;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->columnState(c)->hidden) out.push_back(grid->columnWidth(c));
        return out;
    }
    // A title dragged from one column's centre to x in the title row.
    void DragTitle(int column, int x) {
        ovui::Rect from;
        ASSERT_EQ(grid->cellRect(column, ovui::CDataTbl::TitleRow, from), 0);
        const int y = (from.top + from.bottom) / 2;
        // The pointer travels in two moves, 12 pixels sideways and then to x, at mid-height of the
        // title row throughout. The button is released where the second move ended.
        env.press(*grid, {(from.left + from.right) / 2, y});
        env.move(*grid, {(from.left + from.right) / 2 + 12, y});
        env.move(*grid, {x, y});
        env.release(*grid, {x, y});
    }
    // A point inside a title, given as a fraction of its width: for a title from 100 to 200, 0.1
    // gives 110 and 0.9 gives 190. The check is an EXPECT because ASSERT can't be used in a
    // function that returns a value.
    int TitleX(int column, double at) const {
        ovui::Rect r;
        EXPECT_EQ(grid->cellRect(column, ovui::CDataTbl::TitleRow, r), 0);
        return r.left + static_cast<int>(r.width() * at);
    }
};

TEST_F(ListTotals, TheTotalRowSumsEveryRowAndKeepsTheWindowAndRow) {
    struct Case {
        const char* what;
        uint16_t workSet;
    };
    // Three rows show that the sum reaches beyond the window: the total is 787 over all nine
    // crates either way. With twelve, the window has room to spare and holds just the nine.
    for (const Case& c : {Case{"a window of three over nine crates", 3}, Case{"a window holding every crate", 12}}) {
        SCOPED_TRACE(c.what);
        Sums();
        WorkSet(c.workSet);
        ASSERT_EQ(list->OnActionsNextrecord(), 0);
        ASSERT_EQ(list->OnActionsNextrecord(), 0);
        // Window and row are noted before the totals are calculated. Summing has to visit crates
        // outside a window of three, and must leave the window and the current record, Bronze
        // after two moves, as they were.
        const std::vector<std::string> window = WorkSetNames();
        const int row = ActiveRow();
        list->CalculateTotal(nullptr);
        ASSERT_TRUE(list->IsTotalRowShown());
        EXPECT_EQ(LastRow(), (std::vector<std::string>{"Total", "", kAllWeights, kAllSealed, ""}));
        EXPECT_EQ(WorkSetNames(), window);
        EXPECT_EQ(ActiveRow(), row);
        EXPECT_EQ(Value("Name"), "Bronze");
        // The total row comes on top of the data rows: 3 + 1 in the first case, 9 + 1 in the
        // second.
        EXPECT_EQ(grid->rowCount(), static_cast<int>(window.size()) + 1);
        EXPECT_TRUE(mgr->GetShownErrors().empty());
    }
}

TEST_F(ListTotals, ACellChangeAndAQueryKeepTheTotalsTrue) {
    Sums();
    list->CalculateTotal(nullptr);
    // The current crate goes from 120 to 130, so the sum rises by 10, from 787 to 797, before the
    // record is saved. Undoing the change has to bring the sum back as well.
    ASSERT_EQ(bc->SetFieldValue("Weight", "130", 0, 0), 0);
    EXPECT_EQ(LastRow()[2], "797");
    ASSERT_EQ(bc->UndoRecord(0), 0);
    EXPECT_EQ(LastRow()[2], kAllWeights);
    // A query for the crates of Porto: the totals are stale and the refill sums them again.
    ASSERT_EQ(bc->SetSearchSpec("Port", "Porto", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    // No call to CalculateTotal stands between the query and this check; the refill alone has to
    // bring the row and its new sums.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Amber", "cobalt", "Delta", "Total"}));
    EXPECT_EQ(LastRow(), (std::vector<std::string>{"Total", "", "142", "2", ""}));
}

TEST_F(ListTotals, NoActiveRowGivesEmptyTotals) {
    Sums();
    ASSERT_EQ(bc->SetSearchSpec("Name", "Nowhere", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    // The result is not checked, unlike in the other tests, because there is no record to go to.
    bc->Home();
    list->CalculateTotal(nullptr);
    ASSERT_TRUE(list->IsTotalRowShown());
    // The total row is the grid's only row, and its sums are empty texts, not zeros.
    EXPECT_EQ(grid->rowCount(), 1);
    const std::vector<std::string> totals = LastRow();
    EXPECT_EQ(totals[2], "");
    EXPECT_EQ(totals[3], "");
}

TEST_F(ListTotals, HidingTheTotalRowGivesItsRowBackToTheWorkSet) {
    Sums();
    WorkSet(4);
    list->CalculateTotal(nullptr);
    uint16_t size = 0;
    ASSERT_EQ(bc->GetWorkSetSize(list->GetRegistration(), size), 0);
    ASSERT_EQ(size, 4);
    // Four data rows and the total row fill five grid rows.
    ASSERT_EQ(grid->rowCount(), 5);

    // The command is a toggle. Switching off turns the total's place into a data row, so the
    // window grows from 4 to 5 and cobalt comes in; switching on again takes the place back and
    // cobalt leaves.
    list->OnActionsCalculateTotal();
    EXPECT_FALSE(list->AreTotalsShown());
    EXPECT_FALSE(list->IsTotalRowShown());
    ASSERT_EQ(bc->GetWorkSetSize(list->GetRegistration(), size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Amber", "Birch", "Bronze", "Cedar", "cobalt"}));
    int enable = 0, check = 0;
    // Enable stays 1 in both states, since the command can be used either way; check follows
    // whether the totals are shown.
    list->CanCalculateTotal(enable, check);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(check, 0);

    list->OnActionsCalculateTotal();
    ASSERT_EQ(bc->GetWorkSetSize(list->GetRegistration(), size), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Amber", "Birch", "Bronze", "Cedar", "Total"}));
    list->CanCalculateTotal(enable, check);
    EXPECT_EQ(check, 1);
}

TEST_F(ListTotals, DeletingTheLastDataRowRemovesTheTotalRow) {
    Sums();
    ASSERT_EQ(bc->SetSearchSpec("Name", "Garnet", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    // The refill has added the total row already. The delete below then has to take away two grid
    // rows, Garnet and the total.
    ASSERT_EQ(Column(0), (std::vector<std::string>{"Garnet", "Total"}));
    ASSERT_EQ(bc->DeleteRecord(0), 0);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(list->IsTotalRowShown());
}

TEST_F(ListTotals, SortingByTheCursorsColumnRunsTheQueryAgain) {
    Sums();
    // The click puts the cursor on Weight, and the sort commands take their column from the
    // cursor.
    ClickCell(2, 0);
    ASSERT_EQ(list->CanSort(), 1);
    list->OnActionsSortOne(0);
    std::string spec;
    bc->GetSortSpec(spec);
    EXPECT_EQ(spec, "Weight" + mgr->GetLocalString(20911));
    EXPECT_EQ(Column(0).front(), "Cedar");
    // The cursor must stay on Weight through the new query, or the second sort would run on
    // another column. The two arguments sort in opposite directions: 0 brings Cedar to the top, 1
    // Delta.
    EXPECT_EQ(grid->cursorColumn(), 2);
    list->OnActionsSortOne(1);
    EXPECT_EQ(Column(0).front(), "Delta");
    EXPECT_TRUE(mgr->GetShownErrors().empty());
}

TEST_F(ListTotals, ColumnsMoveByDraggingTheirTitles) {
    Sums();
    const std::vector<std::string> before = Titles();
    ASSERT_EQ(before, (std::vector<std::string>{"Name", "Port", "Weight", "Sealed"}));
    // Onto its own right edge: the place it already has.
    DragTitle(0, TitleX(1, 0.1));
    EXPECT_EQ(Titles(), before);
    // Which half of a title the drop hits decides the place: near the left edge the column goes
    // before that title, near the right edge after it. Dropping Name on itself, or before Port,
    // therefore changes nothing.
    DragTitle(0, TitleX(0, 0.9));
    EXPECT_EQ(Titles(), before);
    // Past the next column, and back to the front.
    DragTitle(0, TitleX(1, 0.9));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Port", "Name", "Weight", "Sealed"}));
    DragTitle(3, TitleX(0, 0.1));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Sealed", "Port", "Name", "Weight"}));
    // The rows follow their columns.
    EXPECT_EQ(Column(2).front(), "Amber");
    // The label moves with the layout. Sealed now comes first and carries a sum, so Total stands
    // in the next column, Port, which has none.
    EXPECT_EQ(LastRow(), (std::vector<std::string>{kAllSealed, "Total", "", kAllWeights, ""}));
}

TEST_F(ListTotals, AnEmptyLayoutRestoresTheDefinitionsOrderAndWidths) {
    Sums();
    const std::vector<int> widths = Widths();
    // Label is hidden by default and gets shown by being named here. No column is called Nothing,
    // and that entry is passed over without disturbing the others.
    CStringArray shown{"Weight", "Label", "Name", "Nothing"};
    list->RearrangeColumns(shown);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Weight", "Label", "Name"}));
    // Five texts for three titles: the visible columns come first in the new order, then the
    // hidden ones, Port with no sum and Sealed with its 5.
    EXPECT_EQ(LastRow(), (std::vector<std::string>{kAllWeights, "Total", "", "", kAllSealed}));
    // A width that differs from the definition's makes the empty layout prove that it resets
    // widths and not just the order.
    grid->setColumnWidth(0, 150);
    CStringArray none;
    list->RearrangeColumns(none);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Name", "Port", "Weight", "Sealed"}));
    EXPECT_EQ(Widths(), widths);
    EXPECT_EQ(Column(0).front(), "Amber");
}

TEST_F(ListTotals, WidthsAndOrderSurviveTheSession) {
    ASSERT_EQ(mgr->LoadSession(), 1);
    // The flag that lets column layouts be saved is set before the list is opened and rearranged.
    mgr->GetPrefs()->SetColumnSaveFlag(1);
    Sums();
    CStringArray shown{"Port", "Name", "Sealed"};
    list->RearrangeColumns(shown);
    // The Name column's title edge dragged 40 pixels wider.
    ovui::Rect name;
    ASSERT_EQ(grid->cellRect(1, ovui::CDataTbl::TitleRow, name), 0);
    const int y = (name.top + name.bottom) / 2;
    const int wide = grid->columnWidth(1) + 40;
    // Pressed one pixel inside the right edge and released 39 pixels beyond it, the edge travels
    // 40 pixels, the amount added to wide.
    env.press(*grid, {name.right - 1, y});
    env.move(*grid, {name.right + 20, y});
    env.move(*grid, {name.right + 39, y});
    env.release(*grid, {name.right + 39, y});
    ASSERT_EQ(grid->columnWidth(1), wide);
    // Saving takes two steps: the list first puts its layout into the session, under a key made of
    // the view's name, Columns and the applet's name, and SaveSession then stores the session.
    list->SaveFramePreference();
    COVFLColStateArray* states = nullptr;
    mgr->GetSession()->GetFLColStateArray("Crate Sum ViewColumnsCrate Sum Applet", states);
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(mgr->SaveSession(), 1);

    // Another view meanwhile and the layout forgotten, then the stored session read again.
    ASSERT_NE(Build("Crate List View"), nullptr);
    // With the layout dropped from the session in memory, what the list shows afterwards can only
    // come from the stored one.
    mgr->GetSession()->SetFLColStateArray("Crate Sum ViewColumnsCrate Sum Applet", nullptr);
    ASSERT_EQ(mgr->LoadSession(), 1);
    Sums();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Port", "Name", "Sealed"}));
    EXPECT_EQ(grid->columnWidth(1), wide);
    EXPECT_EQ(Column(1).front(), "Amber");
}

// A session file's widths that no screen shows (damaged, or written by another program) leave
// the columns' own widths; those inside 0 to 4 screen widths are the user's.
TEST_F(ListTotals, SavedWidthsOutsideFourScreensLeaveTheColumnsOwn) {
    Sums();
    const int screen = ovui::system().screenSize().cx;
    struct Case {
        int saved;
        bool taken;
    };
    // Both ends of the range count as the user's. On a screen 1000 pixels wide, 0 and 4000 are
    // taken, while -1 and 4001 leave the column its own width.
    const Case cases[] = {{2147483647, false}, {-1, false}, {4 * screen + 1, false}, {0, true}, {4 * screen, true},
                          {90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        COVFieldItem* column = list->GetColumn(0u);
        ASSERT_NE(column, nullptr);
        const int own = column->m_nWidth;
        COVFLColStateArray states;
        auto state = std::make_unique<COVFLColState>();
        // The saved state finds its column by the control's name, so it must be the name of the
        // column under test.
        state->m_strColName = column->m_strControlName;
        state->m_nWidth = c.saved;
        states.m_states.push_back(std::move(state));
        // The call returns 1 for a refused width too; the column's width alone shows whether the
        // value was taken.
        ASSERT_EQ(list->SetColumnProfile(&states), 1);
        EXPECT_EQ(list->GetColumn(0u)->m_nWidth, c.taken ? c.saved : own);
        // Without this, a width taken in one case, such as 0, would become the own width of the
        // next.
        list->GetColumn(0u)->m_nWidth = own;
    }
}

TEST_F(ListTotals, TheListsMethodsAndContextMenuEntries) {
    Sums();
    EXPECT_EQ(list->CanInvokeMethod("ColumnsDisplayed"), 1);
    EXPECT_EQ(list->CanInvokeMethod("ExportQuery"), 1);
    ClickCell(0, 1);
    EXPECT_EQ(list->CanInvokeMethod("SortOrder"), 1);
    CStringArray args;
    std::string result;
    // The export service opens its options dialog; cancelled, nothing is shown.
    mgr->ClearShownErrors();
    int asked = 0;
    // The answer is laid down before the method runs, because the dialog opens inside the call.
    // The counter proves that it was opened exactly once.
    env.modal.answer(ovui::ModalKind::Dialog, "11449", [&](ovui::ModalRequest&) -> intptr_t {
        ++asked;
        return ovui::IDCANCEL;
    });
    // Cancelling the dialog is no failure: the method still returns 0 and reports no error.
    EXPECT_EQ(list->InvokeMethod("ExportQuery", args, result), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    std::shared_ptr<ovui::Menu> menu = ovui::Menu::createPopupMenu();
    list->PrepareContextMenu(*menu);
    const int n = menu->getMenuItemCount();
    ASSERT_GE(n, 3);
    // The list's own two entries close the menu, so they are found by counting from its end,
    // whatever stands before them.
    EXPECT_EQ(menu->getMenuItemID(n - 2), 11356u);
    EXPECT_EQ(menu->getMenuItemID(n - 1), 11357u);
    // In query state the sort order is greyed.
    list->NewQuery();
    std::shared_ptr<ovui::Menu> query = ovui::Menu::createPopupMenu();
    list->PrepareContextMenu(*query);
    // A second menu is filled for the query state, as the first was prepared before it. The entry
    // ahead of the sort order is greyed along with it.
    EXPECT_NE(query->getMenuState(11357, ovui::MF_BYCOMMAND) & ovui::MF_GRAYED, 0u);
    EXPECT_NE(query->getMenuState(11356, ovui::MF_BYCOMMAND) & ovui::MF_GRAYED, 0u);
}

TEST_F(ListTotals, ThePictureOfTheTotalRowAndALockedColumn) {
    const ovui::Color lockColor = ovui::Color::rgb(255, 224, 160);
    // The colour is set before the view is opened, so that the list is built with it.
    mgr->GetPrefs()->SetListLockColsColor(lockColor.value);
    Sums();
    WorkSet(4);
    list->CalculateTotal(nullptr);
    // A double click on the Port title locks the columns up to it; one more unlocks them.
    ovui::Rect title;
    ASSERT_EQ(grid->cellRect(1, ovui::CDataTbl::TitleRow, title), 0);
    env.dblClick(*grid, {(title.left + title.right) / 2, (title.top + title.bottom) / 2});
    EXPECT_TRUE(grid->columnState(0)->locked);
    EXPECT_TRUE(grid->columnState(1)->locked);
    EXPECT_FALSE(grid->columnState(2)->locked);
    // Pending messages are handled first, so that the picture shows the columns already locked.
    env.pump();
    SavePicture(ovui::test::Env::render(main), "list-totals");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/list-totals.png");
    ASSERT_FALSE(picture.isNull());
    // Counts the pixels of one cell that the given test accepts. The picture is of the main
    // window, so the cell's rectangle goes from the grid's coordinates to the screen's and from
    // there to the main window's.
    auto count = [&](int column, int row, auto wanted) {
        ovui::Rect cell;
        EXPECT_EQ(grid->cellRect(column, row, cell), 0);
        const ovui::Rect in = main.screenToClient(grid->clientToScreen(cell));
        int n = 0;
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x) n += wanted(picture.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto locked = [&](ovui::Color c) { return c == lockColor; };
    // The locked Port cells take the colour, the Weight cells do not.
    EXPECT_GT(count(1, 1, locked), 200);
    EXPECT_EQ(count(2, 1, locked), 0);
    // The total row: the label and the sums in ink.
    const ovui::Color back{mgr->GetPrefs()->GetListBackColor(0)};
    // Ink is a dark pixel, red below 128, that is neither the list's background nor the lock
    // colour.
    auto ink = [&](ovui::Color c) { return !(c == back) && !(c == lockColor) && c.red() < 128; };
    // Row 4 is the total row, below the data rows 0 to 3.
    EXPECT_GT(count(0, 4, ink), 10);
    EXPECT_GT(count(2, 4, ink), 10);
    EXPECT_EQ(count(2, 4, locked), 0);

    ASSERT_EQ(grid->cellRect(0, ovui::CDataTbl::TitleRow, title), 0);
    // The clock moves on so that these clicks are not counted together with the earlier double
    // click. This one is on the Name title, and unlocks Port with it.
    env.advance(1000);
    env.dblClick(*grid, {(title.left + title.right) / 2, (title.top + title.bottom) / 2});
    EXPECT_FALSE(grid->columnState(0)->locked);
    EXPECT_FALSE(grid->columnState(1)->locked);
}

TEST_F(ListTotals, ACrossTabOverAComponentThatCannotAggregateIsAPlainList) {
    auto* cross = dynamic_cast<COVFrameXTab*>(List("Crate Cross View"));
    ASSERT_NE(cross, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    EXPECT_FALSE(cross->HasAggregate());
    // Without an aggregate there is no second component underneath: the list works on Crate
    // directly, and asking that component for an aggregate spec fails.
    EXPECT_EQ(cross->GetBaseBusComp(), nullptr);
    EXPECT_EQ(bc->GetName(), "Crate");
    EXPECT_EQ(Column(1).front(), "Amber");
    EXPECT_EQ(cross->CanUseHiddenCols(), 0);
    CStringArray aggregate;
    EXPECT_NE(bc->GetAggregateSpec(aggregate), 0);
    // Its columns rearrange as a list's, and the query runs as a list's.
    CStringArray shown{"Name", "Weight"};
    cross->RearrangeColumns(shown);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Name", "Weight"}));
    EXPECT_EQ(Column(0).size(), static_cast<size_t>(grid->rowCount()));
    ASSERT_EQ(bc->SetSearchSpec("Port", "Porto", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Amber", "cobalt", "Delta"}));
    // The query must not bring back the columns that were taken out of the layout before it.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Name", "Weight"}));
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListTotals, ACrossTabGroupsByItsVisibleColumnsAndLaysThemOutAgainAfterAQuery) {
    auto* cross = dynamic_cast<COVFrameXTab*>(List("Crate Group View"));
    ASSERT_NE(cross, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    ASSERT_TRUE(cross->HasAggregate());
    ASSERT_NE(cross->GetBaseBusComp(), nullptr);
    // Here the list shows a grouping component of its own, while the crates themselves belong to
    // the base component.
    EXPECT_NE(bc, cross->GetBaseBusComp());
    // The first query groups by the one visible column.
    CStringArray spec;
    ASSERT_EQ(bc->GetAggregateSpec(spec), 0);
    EXPECT_EQ(spec, (CStringArray{"Port"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Leeds", "Lisbon", "Porto", "Utrecht"}));
    EXPECT_EQ(cross->CanUseHiddenCols(), 0);
    // Two columns: a group per port and name.
    CStringArray shown{"Name", "Port"};
    cross->RearrangeColumns(shown);
    ASSERT_EQ(bc->GetAggregateSpec(spec), 0);
    EXPECT_EQ(spec, (CStringArray{"Name", "Port"}));
    // No two crates share a name, so grouping by name and port gives one group per crate, nine in
    // all.
    EXPECT_EQ(Column(0).size(), kCrates.size());
    // Back to the port alone by the aggregate text; a query in query mode shows every column
    // meanwhile and lays them out from that text after.
    ASSERT_EQ(bc->SetAggregateSpec("Port"), 0);
    list->NewQuery();
    // The aggregate text already says Port alone, yet both columns are on show, so that criteria
    // can be entered for either. ExecuteQuery then narrows the layout to the text.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Name", "Port"}));
    list->ExecuteQuery();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Port"}));
    std::vector<std::string> ports = Column(0);
    // Sorted before comparing, so the check covers which ports appear and not their order.
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (std::vector<std::string>{"Leeds", "Lisbon", "Porto", "Utrecht"}));
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListTotals, SelectedRowsAreMarkedWhileTheListIsActive) {
    Sums();
    auto marked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->isRowMarked(row) == 1) rows.push_back(row);
        return rows;
    };
    // One row at a time: the current one.
    ClickCell(0, 0);
    ASSERT_EQ(mgr->GetActiveFrame(), list);
    // Time passes between the clicks, so that two single clicks are not taken for a double click.
    env.advance(1000);
    ClickCell(0, 2);
    EXPECT_EQ(marked(), std::vector<int>{2});
    env.advance(1000);
    ClickCell(0, 0);
    EXPECT_EQ(marked(), std::vector<int>{0});
    bc->SetMultiSelMode(1);
    // Ctrl clicks on the row selectors toggle rows into the selection.
    for (int row : {1, 3}) {
        ovui::Rect selector;
        ASSERT_EQ(grid->cellRect(ovui::CDataTbl::RowHeader, row, selector), 0);
        env.advance(1000);
        env.click(*grid, {(selector.left + selector.right) / 2, (selector.top + selector.bottom) / 2}, ovui::test::kCtrl);
    }
    // The list is told of the changed selection explicitly, and then brings the row marks in line
    // with it.
    list->NotifyChangeSelection();
    const std::vector<int> chosen = marked();
    ASSERT_EQ(chosen, (std::vector<int>{1, 3}));
    for (int row : chosen) {
        // The marks are checked against the component as well: it is moved to each marked row and
        // asked whether that record is selected.
        ASSERT_EQ(bc->WSSetCurrRow(list->GetRegistration(), static_cast<uint16_t>(row)), 0);
        EXPECT_EQ(bc->IsCurWSRecSelected(list->GetRegistration()), 1) << row;
    }
    // Leaving the list hides them; coming back shows them again.
    ASSERT_EQ(list->SetFrameActive(0, nullptr), 1);
    EXPECT_TRUE(marked().empty());
    ASSERT_EQ(list->SetFrameActive(1, nullptr), 1);
    // The same rows return, so leaving the list hid the marks without losing the selection.
    EXPECT_EQ(marked(), chosen);
    // The multi-select colour on every column.
    list->NotifySelModeChange(1);
    EXPECT_EQ(grid->columnColors(0)->markedBackground.value, mgr->GetPrefs()->GetMultiRowSelectionColor(0));
}

TEST_F(ListTotals, ARowDraggedOutOfTheListStartsTheFrameManagersDrag) {
    Sums();
    ClickCell(0, 1);
    // Emptied before the drag, so that a message found below was posted by it and not by the click
    // before.
    env.log().clear();
    // The drag starts on row 2 while row 1 was clicked: the row need not have been clicked first.
    const ovui::Point from = Centre(0, 2);
    env.advance(1000);
    env.press(*grid, from);
    env.move(*grid, {from.x + 30, from.y + 30});
    env.release(*grid, {from.x + 30, from.y + 30});
    bool posted = false;
    // The list hands the drag over by posting a message, so the test looks for that message in the
    // log and does not wait for a drop.
    for (const auto& e : env.log().entries())
        posted = posted || (e.kind == ovui::test::Log::Entry::Posted && e.message == COVFrameMgr::kMsgDragDrop);
    EXPECT_TRUE(posted);
    EXPECT_EQ(list->AllowBeginDrag(), 1);
    // A drop point names the row's component and Id; below the rows, none.
    COVBusComp* at = nullptr;
    std::string id;
    EXPECT_EQ(list->GetDropPointDetails(Centre(0, 2), at, id), 0);
    EXPECT_EQ(at, bc);
    EXPECT_EQ(id, "1-CRT3");
    // Two pixels above the bottom of the grid there is no row, as the nine crates end higher up.
    EXPECT_EQ(list->GetDropPointDetails({4, grid->clientRect().bottom - 2}, at, id), -1);
}

TEST_F(ListTotals, TheContextMenusSortOrderCommandOpensTheDialog) {
    Sums();
    // The cursor is placed on a column first, since sorting starts from the cursor's column.
    ClickCell(2, 0);
    bool opened = false;
    env.modal.answer(ovui::ModalKind::Dialog, "11452", [&](ovui::ModalRequest&) -> intptr_t {
        opened = true;
        return ovui::IDCANCEL;
    });
    // The command is sent straight to the list, without opening the menu. The dialog runs inside
    // this call and is cancelled by the answer above, so opened is settled when it returns.
    list->sendMessage(ovui::WM_COMMAND, 11357, 0);
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace uiframe::test
