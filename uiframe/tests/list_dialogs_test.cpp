// The list's columns and sort-order dialogs on the crates' sum list, driven through their
// controls inside the modal run: the two lists and their arrow buttons, the status texts, the
// reset, and the three sort rows built from and back to a sort specification.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_control.h"
#include "uiframe/dialogs/list_dlgs.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

// Plays a user at the two list dialogs and checks what they leave behind, in the dialog object and
// in the list. SetUp opens the crates' sum list first, because the dialogs are built on its list
// applet and Titles reads its grid. A test hands Run a script; Run registers it as the answer to
// the coming modal request and then opens the dialog, so the script acts while the controls exist.
// Checks inside the script look at controls, while checks after Run look at the result code, the
// choice the dialog kept and the grid's visible titles.
class ListDialogs : public ListSession {
protected:
    void SetUp() override {
        ListSession::SetUp();
        ASSERT_NE(List("Crate Sum View"), nullptr);
    }
    // Runs a dialog of that template; drive acts inside the modal run, which then ends with
    // Cancel unless the dialog ended itself. The dialog's result.
    int Run(ovui::Dialog& dlg, const char* key, const std::function<void()>& drive) {
        // The answer must be registered before doModal, which does not return until the run is
        // over. The key is the dialog template's number as text, "11451" for the columns and
        // "11452" for the sort order. The script is captured by reference, which holds because
        // doModal finishes inside this function.
        env.modal.answer(ovui::ModalKind::Dialog, key, [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            drive();
            return ovui::IDCANCEL;
        });
        return dlg.doModal();
    }
    // Precondition: the id belongs to a list box of a dialog whose controls exist, since the
    // result of the cast is dereferenced unchecked. Call it from inside a modal run.
    static ovui::ListBox& Box(ovui::Dialog& d, uint32_t id) { return *dynamic_cast<ovui::ListBox*>(d.getDlgItem(id)); }
    static Lines Items(ovui::Dialog& d, uint32_t id) {
        Lines out;
        for (int i = 0; i < Box(d, id).getCount(); ++i) out.push_back(Box(d, id).getText(i));
        return out;
    }
    // Clicks four pixels in from the item's left edge and halfway down its height, in the list
    // box's own coordinates. A plain click makes the item the sole selection; kCtrl adds it to the
    // items already selected.
    void ClickItem(ovui::Dialog& d, uint32_t id, int index, uint32_t mods = ovui::test::kNoMods) {
        const ovui::Rect r = Box(d, id).getItemRect(index);
        env.advance(1000);  // never a double click
        env.click(Box(d, id), {r.left + 4, r.top + r.height() / 2}, mods);
    }
    void Press(ovui::Dialog& d, uint32_t id) {
        ovui::Window* button = d.getDlgItem(id);
        // A fatal assertion leaves this helper alone, not the test that called it, so the script
        // carries on after a missing button.
        ASSERT_NE(button, nullptr) << id;
        env.advance(1000);  // a second press is not a double click
        env.click(*button, {4, 4});
    }
    bool Enabled(ovui::Dialog& d, uint32_t id) { return d.getDlgItem(id)->isEnabled(); }
    Lines Titles() const {
        Lines out;
        // The grid's column count includes hidden columns, so they are filtered out here; what
        // remains is the visible order, left to right.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->columnState(c)->hidden) out.push_back(*grid->columnTitle(c));
        return out;
    }
};

TEST_F(ListDialogs, InitialCaptionsInReverseOrderAreListedInColumnOrder) {
    COVFrListColsDisplayedDlg dlg(list, list);
    // Names given here decide which columns are displayed, not their order: Sealed, Weight, Name
    // comes out as Name, Weight, Sealed. The two columns left over, Port and Label, fill the other
    // list, also in column order.
    dlg.SetDisplayedCols({"Sealed", "Weight", "Name"});
    Run(dlg, "11451", [&] {
        EXPECT_EQ(Items(dlg, OVIDC_COLS_DISPLAYED), (Lines{"Name", "Weight", "Sealed"}));
        EXPECT_EQ(Items(dlg, OVIDC_COLS_AVAILABLE), (Lines{"Port", "Label"}));
        // Nothing selected: the arrows are off but the "all" ones and OK.
        EXPECT_FALSE(Enabled(dlg, OVIDC_COLS_ADD));
        EXPECT_TRUE(Enabled(dlg, OVIDC_COLS_ADD_ALL));
        EXPECT_FALSE(Enabled(dlg, OVIDC_COLS_UP));
        EXPECT_TRUE(Enabled(dlg, ovui::IDOK));
    });
}

TEST_F(ListDialogs, TheArrowsMoveColumnsAndTheFirstCannotGoUp) {
    // Without a call to SetDisplayedCols the dialog starts from what the list shows now: Name,
    // Port, Weight and Sealed displayed, Label available.
    COVFrListColsDisplayedDlg dlg(list, list);
    const int result = Run(dlg, "11451", [&] {
        // One available column shows its status text and clears the other list's selection.
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 1);
        ClickItem(dlg, OVIDC_COLS_AVAILABLE, 0);
        EXPECT_EQ(Box(dlg, OVIDC_COLS_AVAILABLE).getSelCount(), 1);
        EXPECT_EQ(Box(dlg, OVIDC_COLS_DISPLAYED).getSelCount(), 0);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_AVAILABLE), (Lines{"Label"}));
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 0);
        EXPECT_EQ(dlg.getDlgItem(OVIDC_COLS_DESCRIPTION)->text(), "The crate's name");
        // With SS_NOPREFIX a static control draws an ampersand in the text as it is, instead of
        // underlining the next letter.
        EXPECT_NE(dlg.getDlgItem(OVIDC_COLS_DESCRIPTION)->style() & ovui::SS_NOPREFIX, 0u);
        // Ctrl makes it two selected items, Name and Port. A description belongs to a single
        // column, so the text empties, and up stays off because the first item is part of the
        // selection.
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 1, ovui::test::kCtrl);
        EXPECT_EQ(dlg.getDlgItem(OVIDC_COLS_DESCRIPTION)->text(), "");
        EXPECT_FALSE(Enabled(dlg, OVIDC_COLS_UP));
        // The first one up: a beep, nothing moves (the button is off, so the handler is asked).
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 0);
        // Cleared so that the count below holds the beep of this one command and none from earlier
        // clicks.
        env.prompt.beeps.clear();
        dlg.sendMessage(ovui::WM_COMMAND, OVIDC_COLS_UP, 0);
        EXPECT_EQ(env.prompt.beeps.size(), 1u);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_DISPLAYED), (Lines{"Name", "Port", "Weight", "Sealed"}));
        // Label added after the rest, Port down twice and Name taken out.
        Press(dlg, OVIDC_COLS_ADD_ALL);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_DISPLAYED), (Lines{"Name", "Port", "Weight", "Sealed", "Label"}));
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 1);
        // The selection travels with the moved item, so the second press needs no new click: Port
        // goes from index 1 to 2 and then to 3. Down is still on afterwards because Label stands
        // below it at index 4.
        Press(dlg, OVIDC_COLS_DOWN);
        Press(dlg, OVIDC_COLS_DOWN);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_DISPLAYED), (Lines{"Name", "Weight", "Sealed", "Port", "Label"}));
        EXPECT_TRUE(Enabled(dlg, OVIDC_COLS_DOWN));
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 0);
        Press(dlg, OVIDC_COLS_REMOVE);
        Press(dlg, ovui::IDOK);
    });
    EXPECT_EQ(result, ovui::IDOK);
    CStringArray chosen;
    // The choice outlives the modal run: the return value is the number of columns, and the array
    // has them in the order the displayed list had at OK.
    EXPECT_EQ(dlg.GetDisplayedCols(chosen), 4);
    EXPECT_EQ(chosen, (CStringArray{"Weight", "Sealed", "Port", "Label"}));
}

TEST_F(ListDialogs, OkWithNoColumnBeepsAndResetEndsWithOk) {
    CStringArray shown{"Port", "Name"};
    // Starts from an order and a selection that differ from the definition, so that the reset has
    // something visible to undo.
    list->RearrangeColumns(shown);
    ASSERT_EQ(Titles(), (Lines{"Port", "Name"}));
    COVFrListColsDisplayedDlg dlg(list, list);
    const int result = Run(dlg, "11451", [&] {
        Press(dlg, OVIDC_COLS_REMOVE_ALL);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_DISPLAYED), Lines{});
        env.prompt.beeps.clear();
        // Sent as a command straight to the dialog, so the handler itself has to refuse the empty
        // list: one beep, and the dialog stays open.
        dlg.sendMessage(ovui::WM_COMMAND, ovui::IDOK, 0);
        EXPECT_EQ(env.prompt.beeps.size(), 1u);
        EXPECT_FALSE(dlg.ended());
        Press(dlg, OVIDC_COLS_RESET);
        EXPECT_TRUE(dlg.ended());
    });
    // The script returns Cancel, so OK here proves that the reset button ended the dialog itself.
    EXPECT_EQ(result, ovui::IDOK);
    // Nothing in the test applies a choice to the list after the run, so the reset has already put
    // the defined columns back, with Label hidden again.
    EXPECT_EQ(Titles(), (Lines{"Name", "Port", "Weight", "Sealed"}));
    CStringArray chosen;
    // Zero columns together with OK marks a reset. OK on an empty list is refused, as checked
    // above, so the two cases cannot be confused.
    EXPECT_EQ(dlg.GetDisplayedCols(chosen), 0);
}

TEST_F(ListDialogs, TheColumnsMethodRearrangesTheList) {
    // The list's method creates this dialog itself, so the test reaches it through the request's
    // window. Taking out Name and pressing OK must then change the grid without further calls.
    env.modal.answer(ovui::ModalKind::Dialog, "11451", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *dynamic_cast<ovui::Dialog*>(r.window);
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 0);
        Press(dlg, OVIDC_COLS_REMOVE);
        Press(dlg, ovui::IDOK);
        return ovui::IDCANCEL;
    });
    CStringArray args;
    std::string result;
    EXPECT_EQ(list->InvokeMethod("ColumnsDisplayed", args, result), 0);
    EXPECT_EQ(Titles(), (Lines{"Port", "Weight", "Sealed"}));
}

TEST_F(ListDialogs, TheSortSpecificationGoesIntoTheRowsAndBack) {
    // The descending mark is a localized string appended directly to the column's name, so it is
    // fetched rather than written out.
    const std::string down = mgr->GetLocalString(20911);
    struct Case {
        std::string spec;
        int parsed;
        Lines entries;
        std::string back;
    };
    // An entry is A or D for the direction, followed by the column's name. The space after a comma
    // is dropped. An empty name between commas stops the parse with 0 but keeps what came before
    // it, whereas an unknown column is skipped and still gives 1. Four entries are kept although
    // the dialog has three rows, and an empty specification is valid.
    const Case cases[] = {
        {"Name, Weight" + down, 1, {"AName", "DWeight"}, "Name,Weight" + down},
        {"Name,,Weight", 0, {"AName"}, "Name"},
        {"Port,Nothing,Sealed" + down, 1, {"APort", "DSealed"}, "Port,Sealed" + down},
        {"Name,Port" + down + ",Weight,Sealed", 1, {"AName", "DPort", "AWeight", "ASealed"}, "Name,Port" + down + ",Weight,Sealed"},
        {"", 1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        COVFrListSortOrderDlg dlg(list, list);
        EXPECT_EQ(dlg.SetSortSpec(c.spec), c.parsed);
        EXPECT_EQ(dlg.GetSortEntries(), c.entries);
        std::string spec;
        // Building the specification gives 1 even with no entries, when the text is empty. No
        // window is needed for this round trip.
        EXPECT_EQ(dlg.GetSortSpec(spec), 1);
        EXPECT_EQ(spec, c.back);
    }
}

TEST_F(ListDialogs, TheSortRowsShowTheEntriesAndNoneClearsTheRest) {
    const std::string down = mgr->GetLocalString(20911);
    COVFrListSortOrderDlg dlg(list, list);
    dlg.SetSortSpec("Name,Port" + down + ",Weight,Sealed");
    // Rows count from 1, and a control's id is its base plus the row. The lookup happens at the
    // call, so these lambdas work once the dialog is running.
    auto combo = [&](int row) { return dynamic_cast<ovui::ComboBox*>(dlg.getDlgItem(OVIDC_SORT_COLUMN + uint32_t(row))); };
    auto checked = [&](uint32_t base, int row) {
        return dynamic_cast<ovui::Button*>(dlg.getDlgItem(base + uint32_t(row)))->getCheck() == ovui::BST_CHECKED;
    };
    auto shown = [&](int row) { return combo(row)->getLBText(combo(row)->getCurSel()); };
    const int result = Run(dlg, "11452", [&] {
        // Three rows of four; every sortable column is offered after the none entry.
        EXPECT_EQ(combo(1)->getCount(), 6);
        EXPECT_EQ(shown(1), "Name");
        EXPECT_TRUE(checked(OVIDC_SORT_ASCENDING, 1));
        EXPECT_EQ(shown(2), "Port");
        EXPECT_TRUE(checked(OVIDC_SORT_DESCENDING, 2));
        EXPECT_FALSE(checked(OVIDC_SORT_ASCENDING, 2));
        EXPECT_EQ(shown(3), "Weight");
        Press(dlg, ovui::IDOK);
    });
    ASSERT_EQ(result, ovui::IDOK);
    std::string spec;
    dlg.GetSortSpec(spec);
    // Sealed, the fourth entry, had no row to be shown in, yet OK keeps it at the end.
    EXPECT_EQ(spec, "Name,Port" + down + ",Weight,Sealed");

    COVFrListSortOrderDlg again(list, list);
    again.SetSortSpec("Name,Port");
    auto combo2 = [&](int row) { return dynamic_cast<ovui::ComboBox*>(again.getDlgItem(OVIDC_SORT_COLUMN + uint32_t(row))); };
    Run(again, "11452", [&] {
        // The none entry in row 1 (Home on the closed box): every row empties, row 2 is off.
        combo2(1)->setFocus();
        env.key(ovui::VK_HOME);
        // The entries change as soon as the box does, without waiting for OK: none in row 1 drops
        // Port along with Name.
        EXPECT_EQ(again.GetSortEntries(), Lines{});
        EXPECT_EQ(combo2(2)->getCurSel(), 0);
        EXPECT_FALSE(combo2(2)->isEnabled());
        EXPECT_FALSE(combo2(3)->isEnabled());
        // A column in row 1, descending: row 2 comes on.
        dynamic_cast<ovui::Button*>(again.getDlgItem(OVIDC_SORT_DESCENDING + 1))->setCheck(ovui::BST_CHECKED);
        combo2(1)->setFocus();
        env.key(ovui::VK_DOWN);
        EXPECT_EQ(again.GetSortEntries(), Lines{"DName"});
        EXPECT_TRUE(combo2(2)->isEnabled());
        EXPECT_FALSE(combo2(3)->isEnabled());
    });
}

TEST_F(ListDialogs, TheSortOrderCommandSortsTheList) {
    const std::string down = mgr->GetLocalString(20911);
    ClickCell(0, 0);
    env.modal.answer(ovui::ModalKind::Dialog, "11452", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *dynamic_cast<COVFrListSortOrderDlg*>(r.window);
        // Replaces whatever the running dialog was opened with; OK then passes the new
        // specification on to the list.
        dlg.SetSortSpec("Weight" + down);
        Press(dlg, ovui::IDOK);
        return ovui::IDCANCEL;
    });
    CStringArray args;
    std::string result;
    EXPECT_EQ(list->InvokeMethod("SortOrder", args, result), 0);
    std::string spec;
    // Read from the component rather than the dialog, which shows that the sort reached the data.
    // Descending by weight, the heaviest crate comes first.
    bc->GetSortSpec(spec);
    EXPECT_EQ(spec, "Weight" + down);
    EXPECT_EQ(Column(0).front(), "Cedar");
}

TEST_F(ListDialogs, ThePictureOfTheColumnsDialog) {
    COVFrListColsDisplayedDlg dlg(list, list);
    Run(dlg, "11451", [&] {
        ClickItem(dlg, OVIDC_COLS_DISPLAYED, 1);
        EXPECT_EQ(Items(dlg, OVIDC_COLS_AVAILABLE), Lines{"Label"});
        // Lets pending work finish before the dialog is rendered.
        env.pump();
        SavePicture(ovui::test::Env::render(dlg), "columns-dialog");
        const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/columns-dialog.png");
        ASSERT_FALSE(picture.isNull());
        // The selected item of the displayed list on the selection colour, and the arrow images.
        ovui::ListBox& shown = Box(dlg, OVIDC_COLS_DISPLAYED);
        // The picture is of the whole window, its frame and caption included.
        const ovui::Rect frame = dlg.windowRect();
        // The offsets computed below are relative to the window's corner, so they fit the picture
        // only if it has the window's size.
        ASSERT_EQ(picture.width(), frame.width());
        auto inPicture = [&](const ovui::Rect& r) {
            // From the list box's client coordinates to the screen, then back by the window's top
            // left corner, which gives picture coordinates.
            const ovui::Rect s = shown.clientToScreen(r);
            return ovui::Rect{s.left - frame.left, s.top - frame.top, s.right - frame.left, s.bottom - frame.top};
        };
        const ovui::Rect item = inPicture(shown.getItemRect(1));
        auto count = [&](const ovui::Rect& r, auto wanted) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) n += wanted(picture.pixel(x, y)) ? 1 : 0;
            return n;
        };
        // Black, white and greys have equal red and blue, so text and plain background do not
        // count as blue.
        auto blue = [](ovui::Color c) { return c.blue() > c.red() + 60; };
        // A third is enough because the item's text covers part of the selection colour: an item
        // of 120 by 15 pixels would need more than 600 blue ones. The unselected item after it
        // must have none.
        EXPECT_GT(count(item, blue), item.width() * item.height() / 3);
        const ovui::Rect plain = inPicture(shown.getItemRect(2));
        EXPECT_EQ(count(plain, blue), 0);
        auto* add = dynamic_cast<ovui::BitmapButton*>(dlg.getDlgItem(OVIDC_COLS_ADD));
        ASSERT_NE(add, nullptr);
        EXPECT_FALSE(add->images().up.isNull());
    });
}

}  // namespace
}  // namespace uiframe::test
