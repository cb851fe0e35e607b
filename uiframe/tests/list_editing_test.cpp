// The road of one edit in a list, through the drivers at cell centres: a click opens the cell's
// editor, leaving the row stores the field and writes the record, a refused write keeps the
// row; links, Tab past the last column, check boxes and their query criteria, the total row.
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

// Drives a list's grid with simulated clicks and keys, then compares what the screen, the business
// component and the database hold. List builds the view and fills list, grid and bc, so it comes
// first in a test; the cell and value helpers work on those three. EditorPlace reads where the
// editor is, ComputedPlace works out where it belongs, and both answer in the applet's client
// coordinates so that they compare directly. Where messages, beeps or statements are checked, they
// are cleared just before the step under test so that earlier steps don't count.
class ListEditing : public ListSession {
protected:
    // The floating editor's rectangle in the applet, and the one the cell's computes to.
    ovui::Rect EditorPlace() const {
        COVUIField* editor = list->GetFloatingEditor();
        return editor ? list->screenToClient(editor->windowRect()) : ovui::Rect{};
    }
    ovui::Rect ComputedPlace(int column, int row) const {
        ovui::Rect cell;
        EXPECT_EQ(grid->cellRect(column, row, cell), 0);
        const int h = mgr->GetDataFont(mgr->GetFontSizeIndex())->textExtent("Ay").cy;
        // The line of text is centred in the cell but never starts above its second pixel row. A
        // cell from 40 to 60 with text 13 high gives (20 - 13 - 1) / 2 = 3, so top 43 and bottom
        // 57; a cell 14 high gives 0, and the maximum moves the top to 41.
        const int top = std::max(cell.top + (cell.height() - h - 1) / 2, cell.top + 1);
        const ovui::Rect inGrid{cell.left + 6, top, std::min(cell.right, grid->clientRect().right) - 2, top + h + 1};
        return list->screenToClient(grid->clientToScreen(inGrid));
    }
    // The dash tells a closed editor from an open one with empty text.
    std::string EditorText() const { return list->GetFloatingEditor() ? list->GetFloatingEditor()->text() : "-"; }
};

TEST_F(ListEditing, AClickOpensTheCellsEditorWhereTheCellsLineOfTextIs) {
    ASSERT_NE(List("Crate List View"), nullptr);
    env.log().clear();
    ClickCell(1, 2);
    // The click, then the row change it leaves to the grid.
    EXPECT_EQ(GridCodes(), (std::vector<uint32_t>{ovui::DTN_CLICK, ovui::DTN_POSCHANGED}));
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(EditorPlace(), ComputedPlace(1, 2));
    EXPECT_EQ(EditorText(), "Leeds");
    // The selection covers the five letters of Leeds, which is why text typed next replaces the
    // value, as the typing test relies on.
    int start = 0, end = 0;
    list->GetFloatingEditor()->GetSubEdit()->getSel(start, end);
    EXPECT_EQ(end - start, 5);  // selected
    EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(1u));
    EXPECT_EQ(grid->cursorRow(), 2);
    EXPECT_EQ(grid->cursorColumn(), 1);
    // The record follows, and the form below with it.
    EXPECT_EQ(Value("Name"), "Bronze");
    EXPECT_EQ(list->GetCurrentRecordRow(), 2);
    EXPECT_EQ(Editor(Frame("Crate Form Applet"), "Name")->text(), "Bronze");
    // The same row's other cell: no row change.
    env.log().clear();
    ClickCell(0, 2);
    EXPECT_EQ(GridCodes(), std::vector<uint32_t>{ovui::DTN_CLICK});
    EXPECT_EQ(EditorPlace(), ComputedPlace(0, 2));
}

TEST_F(ListEditing, TheOpenEditorFollowsItsCellWhenAColumnIsWidened) {
    ASSERT_NE(List("Crate List View"), nullptr);
    // Widening column 1 moves the editor's right edge, widening column 0 shifts the whole editor,
    // so the two passes cover both. The view isn't rebuilt between them.
    for (int column : {1, 0}) {  // its own column, the one before it
        SCOPED_TRACE(column);
        ClickCell(1, 2);
        ASSERT_NE(list->GetFloatingEditor(), nullptr);
        // The title's right edge dragged 40 pixels to the right.
        ovui::Rect title;
        ASSERT_EQ(grid->cellRect(column, ovui::CDataTbl::TitleRow, title), 0);
        const int y = (title.top + title.bottom) / 2;
        env.press(*grid, {title.right - 1, y});
        env.move(*grid, {title.right + 20, y});
        env.move(*grid, {title.right + 39, y});
        env.release(*grid, {title.right + 39, y});
        ovui::Rect after;
        ASSERT_EQ(grid->cellRect(column, ovui::CDataTbl::TitleRow, after), 0);
        // Guards the check below: had the drag not taken hold, the editor would sit in the right
        // place without having followed anything.
        ASSERT_GT(after.width(), title.width());
        ASSERT_NE(list->GetFloatingEditor(), nullptr);
        EXPECT_EQ(EditorPlace(), ComputedPlace(1, 2));
    }
}

TEST_F(ListEditing, TypedTextIsStoredWhenTheCellIsLeftAndWrittenWhenTheRowIs) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ClickCell(1, 2);
    env.type("Porto");
    EXPECT_EQ(Value("Port"), "Leeds");  // typing alone stores nothing
    Traced("");
    // Row 0 is another row as well as another cell, so this one click stores Port in the component
    // and then commits Bronze.
    ClickCell(0, 0);
    const std::vector<std::string> updates = Traced("UPDATE");
    ASSERT_EQ(updates.size(), 1u);
    // Guarded by the row's modification number.
    EXPECT_NE(updates[0].find("OV_LIST_CRATE"), std::string::npos) << updates[0];
    EXPECT_NE(updates[0].find("ROW_ID = ? AND MODIFICATION_NUM = ?"), std::string::npos) << updates[0];
    EXPECT_NE(updates[0].find("Bind variable 2: Porto"), std::string::npos) << updates[0];
    EXPECT_NE(updates[0].find("Bind variable 5: 1-CRT3"), std::string::npos) << updates[0];
    EXPECT_EQ(Sql("SELECT PORT, MODIFICATION_NUM FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT3'"), std::vector<std::string>{"Porto|1"});
    EXPECT_EQ(Column(1)[2], "Porto");
    EXPECT_EQ(grid->cursorRow(), 0);
    EXPECT_EQ(EditorPlace(), ComputedPlace(0, 0));
    EXPECT_EQ(Value("Name"), "Amber");
    EXPECT_EQ(Editor(Frame("Crate Form Applet"), "Port")->text(), "Porto");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListEditing, ARefusedWriteKeepsTheCursorAndTheEditorOnTheRow) {
    ASSERT_NE(List("Guarded Crate View"), nullptr);
    ClickCell(1, 1);
    env.type("Rome");
    // Set once the cell is open and the text typed, so the refusal meets the row change alone. The
    // switch is static, hence the fixture's Reset calls before and after a test.
    COVTestGuardedBusComp::s_refuseWrites = 1;
    Traced("");
    env.log().clear();
    ClickCell(0, 3);
    EXPECT_EQ(GridCodes(), std::vector<uint32_t>{ovui::DTN_CLICK});
    EXPECT_EQ(ShownNumbers(), std::vector<int>{COVTestGuardedBusComp::kRefusedWrite});
    EXPECT_EQ(grid->cursorRow(), 1);
    // The click was on column 0 of row 3. The column is taken and the row is not, so the editor
    // ends over Birch's name, cell (0, 1).
    EXPECT_EQ(EditorPlace(), ComputedPlace(0, 1));
    EXPECT_EQ(Value("Name"), "Birch");
    EXPECT_EQ(Value("Port"), "Rome");  // stored, not written
    EXPECT_EQ(bc->IsCommitPending(), 1);
    EXPECT_TRUE(Traced("UPDATE").empty());
    EXPECT_EQ(Sql("SELECT PORT FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT2'"), std::vector<std::string>{"Lisbon"});
}

TEST_F(ListEditing, ALinksTextFollowsItsDrillDownAndTheRestOfTheCellOpensIt) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(0, 3, cell), 0);
    const int y = (cell.top + cell.bottom) / 2;
    // Three pixels from the right edge lies past the link's text, so this counts as the cell and
    // opens the editor.
    env.click(*grid, {cell.right - 3, y});
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(EditorText(), "Cedar");
    EXPECT_EQ(mgr->m_strAsyncView, "");
    // Five pixels from the left is on the text. The drill-down is queued in m_strAsyncView and
    // takes effect in the pump below, after which the old view's list and grid are not used again.
    env.click(*grid, {cell.left + 5, y});
    ASSERT_EQ(grid->clickArea(), ovui::CDataTbl::AreaLink);
    EXPECT_EQ(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(mgr->m_strAsyncView, "Crate Columns View");
    env.pump();
    EXPECT_EQ(mgr->m_strViewName, "Crate Columns View");
}

TEST_F(ListEditing, TabPastTheLastColumnMakesARecordOnlyWhenTheListSaysSo) {
    for (int onTab : {0, 1}) {
        SCOPED_TRACE(onTab);
        ASSERT_NE(List("Crate List View"), nullptr);
        list->SetNewRecordOnTab(onTab);
        ASSERT_EQ(list->OnActionsLastrecord(), 0);
        // Column 4 is the last one and row 8 is Garnet, the last of nine crates, so Tab has no
        // cell left to go to.
        ASSERT_EQ(list->SetCellActive(4, 8, 1), 1);
        env.prompt.beeps.clear();
        env.key(ovui::VK_TAB);
        EXPECT_EQ(bc->IsNewRecordPending(), onTab);
        EXPECT_EQ(grid->rowCount(), static_cast<int>(kCrates.size()) + onTab);
        EXPECT_EQ(env.prompt.beeps.size(), 1u);  // no record after the last
        // A new record opens its first column; else the last editable one stays.
        EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(onTab ? 0u : 4u));
        EXPECT_EQ(Column(0)[static_cast<size_t>(grid->cursorRow())], onTab ? "" : "Garnet");
        if (bc->IsNewRecordPending()) list->OnActionsCancelRecord();
    }
}

TEST_F(ListEditing, TabMovesToTheNextColumnAndFromTheFirstBackToThePriorRow) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ClickCell(0, 2);
    env.key(ovui::VK_TAB);
    EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(1u));
    EXPECT_EQ(EditorText(), "Leeds");
    // The first Shift+Tab only returns from Port to the name; the second finds no column before it
    // and crosses to row 1.
    env.key(ovui::VK_TAB, ovui::test::kShift);
    env.key(ovui::VK_TAB, ovui::test::kShift);
    // Past the first column: the prior record's last column.
    EXPECT_EQ(Value("Name"), "Birch");
    EXPECT_EQ(grid->cursorRow(), 1);
    EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(4u));
    EXPECT_EQ(EditorText(), "B-2");
}

TEST_F(ListEditing, AfterTheViewIsBuiltTheArrowKeysMoveTheListsRows) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ASSERT_EQ(grid->cursorRow(), 0);
    const std::string first = Value("Name");
    // The list is the first applet: its grid has the keys without a click.
    EXPECT_EQ(ovui::Window::focus(), grid);
    // No click comes before the keys, since one would give the grid the focus itself and prove
    // nothing.
    env.key(ovui::VK_DOWN);
    EXPECT_EQ(grid->cursorRow(), 1);
    EXPECT_NE(Value("Name"), first);
    env.key(ovui::VK_UP);
    EXPECT_EQ(grid->cursorRow(), 0);
    EXPECT_EQ(Value("Name"), first);
}

TEST_F(ListEditing, SpaceAndAClickOnTheCursorRowToggleACheckBox) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ASSERT_EQ(grid->cursorRow(), 0);
    // Row 0 is already the cursor row, so the click itself flips the box: Amber goes from Y to N,
    // and the space bar brings it back to Y.
    ClickCell(3, 0);
    EXPECT_EQ(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(Column(3)[0], "N");
    EXPECT_EQ(Value("Sealed"), "N");
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Column(3)[0], "Y");
    EXPECT_EQ(Value("Sealed"), "Y");
    // On another row the click only makes it current.
    ClickCell(3, 1);
    EXPECT_EQ(Column(3)[1], "N");
    EXPECT_EQ(Value("Name"), "Birch");
}

TEST_F(ListEditing, InQueryModeACheckBoxCyclesThroughItsCriteria) {
    ASSERT_NE(List("Crate List View"), nullptr);
    list->RefineQuery();
    ClickCell(3, 0);
    std::string spec;
    // Reads what the component holds, next to the cell's text, so the two are checked at each turn
    // of the cycle: Is Not Null, Is Null, then empty.
    auto criterion = [&] {
        bc->GetSearchSpec("Sealed", spec, 1);
        return spec;
    };
    EXPECT_EQ(Column(3)[0], "Is Not Null");
    EXPECT_EQ(criterion(), "Is Not Null");
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Column(3)[0], "Is Null");
    EXPECT_EQ(criterion(), "Is Null");
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Column(3)[0], "");
    EXPECT_EQ(criterion(), "");
    // Any other criterion stays, with a warning beep.
    grid->setPointer(3, 0);
    grid->setCellText("Y");
    env.prompt.beeps.clear();
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(env.prompt.beeps, std::vector<uint32_t>{ovui::MB_ICONEXCLAMATION});
    EXPECT_EQ(Column(3)[0], "Y");
}

TEST_F(ListEditing, AClickOnTheTotalRowDoesNothing) {
    ASSERT_NE(List("Crate Totals View"), nullptr);
    ASSERT_EQ(Column(0).back(), "Total");
    env.log().clear();
    // The total row comes after the nine crates, so the crates' count, 9, is its row number.
    ClickCell(0, static_cast<int>(kCrates.size()));
    EXPECT_EQ(GridCodes(), std::vector<uint32_t>{ovui::DTN_CLICK});
    EXPECT_EQ(list->GetFloatingEditor(), nullptr);
    EXPECT_EQ(grid->cursorRow(), 0);
    EXPECT_EQ(Value("Name"), "Amber");
}

TEST_F(ListEditing, ABookmarkOfTheActiveListOpensItsColumnOnTheCursorRowWithoutAnEditor) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ClickCell(0, 2);
    COVFrame* form = Frame("Crate Form Applet");
    ASSERT_NE(form, nullptr);
    mgr->FrameHasFocus(form);
    ASSERT_EQ(mgr->GetActiveFrame(), form);
    COVFrameBookmark bookmark;
    bookmark.m_strFrameName = list->GetName();
    bookmark.m_strActiveFieldItemName = list->GetColumn(1u)->m_strControlName;
    bookmark.m_nActiveFieldItemType = FIELDITEM_LIST;
    // Not marked active: nothing changes.
    list->GotoBookmark(&bookmark);
    EXPECT_EQ(mgr->GetActiveFrame(), form);
    bookmark.m_bIsActive = 1;
    list->GotoBookmark(&bookmark);
    EXPECT_EQ(mgr->GetActiveFrame(), list);
    EXPECT_EQ(list->GetActiveFieldItem(), list->GetColumn(1u));
    // The bookmark names a column and no row here: row 2 is where the earlier click left the
    // cursor.
    EXPECT_EQ(grid->cursorRow(), 2);
    EXPECT_EQ(grid->cursorColumn(), 1);
    EXPECT_EQ(list->GetFloatingEditor(), nullptr);
}

}  // namespace
}  // namespace uiframe::test
