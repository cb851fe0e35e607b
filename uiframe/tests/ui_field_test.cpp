// The field editors on a copy of the sample: their layout, the read-only state that holds only
// while focused, paste, the calculator keys, the exact and the query-mode values, the edit menu,
// the whole-text selection and the image field's file.
#include <gtest/gtest.h>

#include <fstream>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/tests/bmp_fixture.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

using ovui::Rect;

// Fixture for the editor tests that need a live view. Each of them builds "Stall Entry View",
// fetches an editor by its control's name, drives it by input, messages or direct calls, and then
// reads back its text, its windows, its field item or the business component.
class Editors : public UiSampleSession {
protected:
    // The click gives the focus the way a user would and also places the caret, so tests that need
    // a selection make it after this call. A failed assertion leaves only this helper, not the
    // test that called it.
    void Focus(COVUIField* editor) {
        ASSERT_NE(editor, nullptr);
        env.click(*editor->GetSubEdit(), {4, 4});
    }
    // A pixel of the applet's rendering at a point of one of its descendants.
    ovui::Color PixelIn(COVFrame* frame, ovui::Window& window, ovui::Point point) {
        // The whole applet is rendered anew on each call, so the colour reflects the state at that
        // moment. The point goes from the window's coordinates through the screen's to the
        // applet's, because the picture's origin is the applet's client corner.
        const ovui::test::Picture picture = ovui::test::Env::render(*frame);
        const ovui::Point at = frame->screenToClient(window.clientToScreen(point));
        return picture.pixel(at.x, at.y);
    }
};

// Layout is called without any window, so the geometry can be checked on plain numbers. In a form
// 100 wide the 2-pixel border leaves 2 to 98; a 17-pixel glyph takes 81 to 98 and a 2-pixel gap
// ends the edit at 79. A list cell has no border, so there the glyph takes 83 to 100 and the edit
// ends at 81. Right to left mirrors this: glyph 2 to 19, edit from 21.
TEST(EditorLayout, SubEditAndGlyphRectangles) {
    struct Case {
        const char* what;
        Rect client;
        bool list, glyph, rtl;
        // Least height of a form's edit; 0 asks for none. In the "low form" case a client 14 high
        // would leave 2 to 12, so the bottom moves to 2 + 15 = 17, below the client area itself.
        int minHeight;
        // The expected rectangles; a case without a glyph expects an empty one.
        Rect edit, glyph_;
    };
    const Case cases[] = {
        {"form", {0, 0, 100, 20}, false, false, false, 0, {2, 2, 98, 18}, {}},
        {"form with glyph", {0, 0, 100, 20}, false, true, false, 0, {2, 2, 79, 18}, {81, 2, 98, 18}},
        {"form with glyph, right to left", {0, 0, 100, 20}, false, true, true, 0, {21, 2, 98, 18}, {2, 2, 19, 18}},
        {"list cell", {0, 0, 100, 20}, true, false, false, 0, {0, 0, 100, 20}, {}},
        {"list cell with glyph", {0, 0, 100, 20}, true, true, false, 0, {0, 0, 81, 20}, {83, 0, 100, 20}},
        {"list cell with glyph, right to left", {0, 0, 100, 20}, true, true, true, 0, {19, 0, 100, 20}, {0, 0, 17, 20}},
        // A form control is at least a text line high, its top kept; a list cell is not raised.
        {"low form", {0, 0, 100, 14}, false, true, false, 15, {2, 2, 79, 17}, {81, 2, 98, 17}},
        {"low list cell", {0, 0, 100, 14}, true, true, false, 15, {0, 0, 81, 14}, {83, 0, 100, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect edit, glyph;
        COVUIField::Layout(c.client, c.list, c.glyph, c.rtl, c.minHeight, edit, glyph);
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(glyph, c.glyph_);
    }
}

TEST_F(Editors, EachKindHasItsSubEditAndGlyph) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* control;
        bool subEdit, glyph;
    };
    // The glyph depends on the kind of field and on whether the user may edit it: "Closes At" is a
    // time but has none, because it is read-only.
    const Case cases[] = {
        {"Name", true, false},       // a plain text box
        {"Opened", true, true},      // a date
        {"Closes At", true, false},  // a time the user may not edit: no glyph
        {"Checked", true, true},     // a date and time
        {"Stock", true, true},       // a number
        {"Notes", true, true},       // long text
        {"Picture", false, false},   // an image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        COVUIField* editor = Editor(frame, c.control);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetSubEdit() != nullptr, c.subEdit);
        EXPECT_EQ(editor->GetGlyph() != nullptr, c.glyph);
        // The image field has no sub-edit to measure, and the checks below would dereference a
        // null pointer.
        if (!c.subEdit) continue;
        // The sub-edit fills the client area within the 2-pixel border, less the glyph's room.
        const Rect client = editor->clientRect();
        const Rect edit = editor->screenToClient(editor->GetSubEdit()->windowRect());
        EXPECT_EQ(edit.left, 2);
        EXPECT_EQ(edit.top, 2);
        // The 19 pixels are the glyph's 17 and the gap of 2, the same numbers as in the layout
        // table.
        EXPECT_EQ(edit.right, client.right - 2 - (c.glyph ? 19 : 0));
        if (c.glyph) {
            const Rect glyph = editor->screenToClient(editor->GetGlyph()->windowRect());
            // Top and bottom come from the edit, so this also checks that both windows have the
            // same height.
            EXPECT_EQ(glyph, (Rect{client.right - 19, edit.top, client.right - 2, edit.bottom}));
        }
    }
    EXPECT_EQ(dynamic_cast<COVEditField*>(Editor(frame, "Notes"))->GetSubEdit()->style() & ovui::ES_MULTILINE,
              ovui::ES_MULTILINE);
}

TEST_F(Editors, RightToLeftPutsTheGlyphOnTheLeftAndNeverRightAlignsByStyle) {
    // Set before the view is built, so that its editors are created and laid out under it.
    mgr->m_bRightToLeft = 1;
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* stock = Editor(frame, "Stock");
    ASSERT_NE(stock->GetGlyph(), nullptr);
    const Rect glyph = stock->screenToClient(stock->GetGlyph()->windowRect());
    const Rect edit = stock->screenToClient(stock->GetSubEdit()->windowRect());
    EXPECT_EQ(glyph.left, 2);
    // Border 2, glyph 17 and gap 2 put the edit at 21.
    EXPECT_EQ(edit.left, 21);
    // The direction comes from the extended reading-order style alone; the right-align style must
    // stay off even for a number.
    EXPECT_EQ(stock->GetSubEdit()->style() & ovui::ES_RIGHT, 0u);
    EXPECT_EQ(stock->GetSubEdit()->exStyle() & ovui::WS_EX_RTLREADING, ovui::WS_EX_RTLREADING);
}

TEST_F(Editors, AReadOnlyControlIsReadOnlyAndGreyOnlyWhileFocused) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* closes = Editor(frame, "Closes At");
    COVSubEdit* edit = closes->GetSubEdit();
    // Inside the sub-edit, right of its text.
    const ovui::Point inside{edit->clientRect().right - 3, edit->clientRect().bottom / 2};
    const ovui::Color white = ovui::Color::rgb(255, 255, 255), grey = ovui::Color::rgb(192, 192, 192);
    // IsReadOnly tells the control's lasting rule, while the window style is set only during
    // focus. Before the first click the two therefore differ.
    EXPECT_EQ(edit->IsReadOnly(), 1);
    EXPECT_EQ(edit->style() & ovui::ES_READONLY, 0u);
    EXPECT_EQ(PixelIn(frame, *edit, inside), white);
    Focus(closes);
    EXPECT_EQ(edit->style() & ovui::ES_READONLY, ovui::ES_READONLY);
    EXPECT_EQ(PixelIn(frame, *edit, inside), grey);
    // The key reaches the focused sub-edit, but the read-only style makes it ignore the character.
    env.type("9");
    EXPECT_EQ(closes->text(), "5:30:45 PM");
    // An editable control stays white with the focus.
    COVUIField* name = Editor(frame, "Name");
    Focus(name);
    // This is still the sub-edit of "Closes At": the click on "Name" took its focus away, and with
    // it the style and the grey.
    EXPECT_EQ(edit->style() & ovui::ES_READONLY, 0u);
    EXPECT_EQ(PixelIn(frame, *edit, inside), white);
    EXPECT_EQ(PixelIn(frame, *name->GetSubEdit(), {name->GetSubEdit()->clientRect().right - 3, 4}), white);
}

TEST_F(Editors, PasteTakesTheFirstLineUnlessTheControlIsMultiLine) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* control;
        const char* clipboard;
        const char* text;
    };
    const Case cases[] = {
        {"Name", "North\r\nSouth", "North"},
        {"Name", "North\nSouth", "North"},     // a line feed alone ends the line as well
        {"Name", "\nSouth", "Apple Corner"},   // nothing to insert
        {"Name", "One line", "One line"},
        {"Notes", "North\r\nSouth", "North\nSouth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " <- " + c.clipboard);
        COVUIField* editor = Editor(frame, c.control);
        // Reloads the record's value, since the cases share editors and the earlier ones leave
        // "North" behind. The case that pastes nothing relies on finding "Apple Corner" again.
        frame->NotifyNewData(Item(frame, c.control));
        Focus(editor);
        // With the whole text selected, a paste replaces it all. When the clipboard's first line
        // is empty, the selected text must survive rather than be deleted.
        editor->SelectField();
        ovui::Clipboard::setText(c.clipboard);
        editor->GetSubEdit()->sendMessage(ovui::WM_PASTE);
        EXPECT_EQ(editor->text(), c.text);
    }
}

// A number editor whose calculator records how it was asked to open.
class RecordingNumberField : public COVNumberField {
public:
    using COVNumberField::COVNumberField;
    // The operators in the order asked for, as numbers: 4 for plus, 3 for minus, 2 for times, 1
    // for divide and 0 for equals.
    std::vector<int> opened;

protected:
    // Returns null after recording, so no calculator window opens and the next key can be tried at
    // once.
    COVPopup* NewCalculatorPopup(OPERATORTYPE op) override {
        opened.push_back(op);
        return nullptr;
    }
};

TEST_F(Editors, CalculatorKeysOpenTheCalculatorOnAValueAndOtherwiseType) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVFieldItem* item = Item(frame, "Stock");
    ovui::Window* old = frame->GetFieldItemWnd(item);
    // The rectangle is taken while the old editor still exists. The recording editor then gets the
    // same place, style and control id, and the notification below fills it from the record.
    const Rect rect = frame->screenToClient(old->windowRect());
    old->destroy();
    auto* stock = new RecordingNumberField(item);
    ASSERT_EQ(stock->Create(item->m_nStyle, rect, frame, item->m_nControlId), 1);
    frame->NotifyNewData(item);
    struct Case {
        const char* text;
        const char* key;
        std::vector<int> opened;
        const char* after;
    };
    const Case cases[] = {
        {"", "-", {}, "-"},  // a minus sign into an empty field
        {"1,250", "+", {4}, "1,250"},
        {"1,250", "-", {3}, "1,250"},
        {"1,250", "*", {2}, "1,250"},
        {"1,250", "/", {1}, "1,250"},
        {"1,250", "=", {0}, "1,250"},
        {"", "+", {4}, ""},
        {"lots", "+", {}, "lots+"},  // text that does not read takes the character
        {"1,250", "7", {}, "1,2507"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.key);
        stock->opened.clear();
        Focus(stock);
        stock->setText(c.text);
        // Drops any selection, then the next call sets the caret behind the last character. Typed
        // characters are thus appended, as in "lots" becoming "lots+", instead of replacing the
        // text.
        stock->GetSubEdit()->setSel(-1, 0);
        stock->GetSubEdit()->setSel(static_cast<int>(std::string(c.text).size()), static_cast<int>(std::string(c.text).size()));
        env.type(c.key);
        EXPECT_EQ(stock->opened, c.opened);
        EXPECT_EQ(stock->text(), c.after);
        if (!c.opened.empty()) {
            // Opening the calculator first puts the number into the item without its thousands
            // separator: "1,250" is handed over as "1250", and an empty field as an empty string.
            // The editor's own text stays as it was.
            EXPECT_EQ(item->m_strDisplayValue, std::string(c.text) == "1,250" ? "1250" : "");
        }
    }
    // In query mode the keys are criteria.
    ASSERT_EQ(frame->GetBusComp()->BeginQuery(), 0);
    stock->opened.clear();
    Focus(stock);
    // The criterion stays exactly as typed, although it does not read as a number.
    env.type(">5");
    EXPECT_TRUE(stock->opened.empty());
    EXPECT_EQ(stock->text(), ">5");
}

TEST_F(Editors, AnUnchangedRoundedNumberGivesTheStoredValue) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* price = Editor(frame, "Price");
    // The record holds 2.567 and the editor shows it rounded to two places; the cases below build
    // on this difference.
    ASSERT_EQ(price->text(), "2.57");
    struct Case {
        const char* shown;
        bool query;
        const char* value;
    };
    // Text equal to the rounded display counts as unchanged and yields the full 2.567, so leaving
    // a field does not lose digits. Any other text is taken as typed, and in query mode so is
    // 2.57, because there it is a criterion.
    const Case cases[] = {{"2.57", false, "2.567"}, {"2.58", false, "2.58"}, {"", false, ""}, {"2.57", true, "2.57"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.query ? " in query mode" : ""));
        if (c.query) {
            // The query is not undone, so this case must come last; the check of "cheap" after the
            // loop also runs in query mode.
            ASSERT_EQ(frame->GetBusComp()->BeginQuery(), 0);
        }
        price->setText(c.shown);
        std::string value;
        EXPECT_EQ(price->GetWindowValue(value), 1);
        EXPECT_EQ(value, c.value);
    }
    price->setText("cheap");
    std::string value;
    // A result of 0 reports text that does not read as a number. Empty text is different: it gives
    // 1 and an empty value.
    EXPECT_EQ(price->GetWindowValue(value), 0);
}

TEST_F(Editors, ValuesSetInQueryModeDropSecondsAndTimesAndOtherwiseAreWritten) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVBusComp* bc = frame->GetBusComp();
    ASSERT_EQ(bc->BeginQuery(), 0);
    struct Case {
        const char* control;
        const char* value;
        const char* shown;
    };
    // A time keeps its hours and minutes but gets zero seconds, so 10:30:45 shows as 10:30:00 AM.
    // A date and time keeps only the date.
    const Case cases[] = {
        {"Closes At", "10:30:45", "10:30:00 AM"},
        {"Checked", "03/01/2024 06:45:10", "03/01/24"},
        {"Opened", "03/01/2024", "03/01/24"},
        {"Name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Editor(frame, c.control)->SetWindowValue(c.value);
        EXPECT_EQ(Editor(frame, c.control)->text(), c.shown);
    }
    // Query mode is left first, so that the next check is about the record and not the query.
    ASSERT_EQ(bc->UndoQuery(), 0);
    EXPECT_EQ(bc->IsCommitPending(), 0);  // nothing was written in query mode
    // Outside query mode the value is shown and written.
    Editor(frame, "Opened")->SetWindowValue("04/15/2024");
    EXPECT_EQ(Editor(frame, "Opened")->text(), "04/15/24");
    std::string stored;
    bc->FieldValue("Opened", stored);
    // The screen shows a two-digit year, but the component receives the four-digit form.
    EXPECT_EQ(stored, "04/15/2024");
    EXPECT_EQ(bc->IsCommitPending(), 1);
}

TEST_F(Editors, TheEditMenuFollowsTheSelectionAndTheReadOnlyState) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> items;
    uint32_t answer = 0;
    // Runs while the menu is open: it notes the entries and returns the command to choose. It
    // captures answer by reference, so the test can pick another command later without registering
    // again; 0 chooses nothing.
    env.modal.answer(ovui::ModalKind::PopupMenu, "FieldEditMenu", [&](ovui::ModalRequest&) -> intptr_t {
        items.clear();
        const auto& all = ovui::MenuService::trackedMenu()->items();
        for (size_t i = 0; i < 5; ++i) items.push_back(all[i].text + (all[i].flags & ovui::MF_GRAYED ? " (grey)" : ""));
        return answer;
    });
    struct Case {
        const char* control;
        bool select;
        std::vector<std::string> items;
    };
    // A selection enables Cut, Copy and Clear, and the read-only state greys Paste.
    const Case cases[] = {
        {"Name", false, {"Cu&t (grey)", "&Copy (grey)", "&Paste", "Clear (grey)", "Select &All"}},
        {"Name", true, {"Cu&t", "&Copy", "&Paste", "Clear", "Select &All"}},
        {"Closes At", true, {"Cu&t", "&Copy", "&Paste (grey)", "Clear", "Select &All"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.select ? " selected" : ""));
        COVUIField* editor = Editor(frame, c.control);
        Focus(editor);
        if (c.select) editor->SelectField();
        env.rightClick(*editor->GetSubEdit(), {4, 4});
        EXPECT_EQ(items, c.items);
    }
    // The chosen commands: select all, then copy what it selected.
    COVUIField* name = Editor(frame, "Name");
    Focus(name);
    answer = COVSubEdit::kCmdSelectAll;
    env.rightClick(*name->GetSubEdit(), {4, 4});
    int start = 0, end = 0;
    name->GetSubEdit()->getSel(start, end);
    // "Apple Corner" has 12 characters.
    EXPECT_EQ(end - start, 12);
    answer = COVSubEdit::kCmdCopy;
    // This second right click must keep the selection made by the first, or the copy would not
    // give the whole text.
    env.rightClick(*name->GetSubEdit(), {4, 4});
    EXPECT_EQ(ovui::Clipboard::getText(), "Apple Corner");
}

TEST_F(Editors, SelectingTheFieldSelectsAllWithTheCaretAtTheStartAndSendsNoKeys) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    for (const char* control : {"Name", "Notes"}) {
        SCOPED_TRACE(control);
        COVUIField* editor = Editor(frame, control);
        Focus(editor);
        // Starts with the caret inside the text and nothing selected, so a SelectField that did
        // nothing would be noticed.
        editor->GetSubEdit()->setSel(3, 3);
        env.log().clear();
        editor->SelectField();
        int start = 0, end = 0;
        editor->GetSubEdit()->getSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<int>(editor->text().size()));
        // getSel gives only the range; the caret tells which end is the active one.
        EXPECT_EQ(editor->GetSubEdit()->caret(), 0);
        EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Sent, ovui::WM_KEYDOWN), 0);
        EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Sent, ovui::WM_KEYUP), 0);
    }
}

TEST_F(Editors, APopupOpensOnlyForTheActiveFieldOnARecordWithAValueThatReads) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVFieldItem* opened = Item(frame, "Opened");
    COVUIField* editor = Editor(frame, "Opened");
    // Not the active field: nothing.
    editor->setText("04/15/24");
    editor->Popup();
    // setText changed only the editor. The item keeps the record's displayed date, which shows
    // that Popup returned before handing anything over.
    EXPECT_EQ(opened->m_strDisplayValue, "03/01/24");
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    // The active field: the date picker gets the stored form.
    env.click(*editor->GetSubEdit(), {4, 4});
    editor->setText("04/15/24");
    env.click(*editor->GetGlyph(), {8, 8});
    EXPECT_EQ(frame->GetActiveFieldItem(), opened);
    // The typed 04/15/24 was converted to the stored form with a four-digit year before the picker
    // opened.
    EXPECT_EQ(opened->m_strDisplayValue, "04/15/2024");
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    // The date picker is open; closed directly it writes nothing.
    ASSERT_NE(dynamic_cast<COVPopupDate*>(editor->GetPopup()), nullptr);
    editor->GetPopup()->sendMessage(ovui::WM_CLOSE);
    EXPECT_EQ(editor->GetPopup(), nullptr);
    // Text that does not read.
    editor->setText("someday");
    frame->PopupActiveField();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21550});
    // Text that fails to read leaves the item with the last good value.
    EXPECT_EQ(opened->m_strDisplayValue, "04/15/2024");
    // No record.
    mgr->ClearShownErrors();
    COVBusComp* bc = frame->GetBusComp();
    // A search without matches leaves the component with no current record; the errors were
    // cleared above so that only the new number is compared.
    ASSERT_EQ(bc->SetSearchSpec("Name", "Nobody", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    frame->PopupActiveField();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{27125});
}

TEST_F(Editors, LongOperationsShowTheWaitCursorAndTheirProgress) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // Compared with the depth at the start rather than with zero, since wait cursors nest; each
    // begin needs its matching end.
    const int depth = ovui::WaitCursor::depth();
    frame->NotifyBeginLongOp();
    EXPECT_EQ(ovui::WaitCursor::depth(), depth + 1);
    frame->NotifyLongOpProgress("Counting the stalls");
    EXPECT_EQ(StatusText(0), "Counting the stalls");
    frame->NotifyEndLongOp();
    EXPECT_EQ(ovui::WaitCursor::depth(), depth);
}

TEST_F(Editors, APressSoonAfterTheStampedClickIsADoubleClick) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVSubEdit* edit = Editor(frame, "Name")->GetSubEdit();
    struct Case {
        uint32_t after;  // milliseconds since the stamp
        int doubles;
    };
    for (const Case& c : {Case{100, 1}, Case{900, 0}}) {
        SCOPED_TRACE(c.after);
        // The stamp stands for an earlier first click, so one press is enough to make a
        // double-click. The test clock is then moved on by hand: 100 milliseconds still count as a
        // pair, 900 do not.
        edit->SetClickTime(ovui::system().tickCount());
        env.clock.spend(c.after);
        env.log().clear();
        env.press(*edit, {4, 4});
        env.release(*edit, {4, 4});
        EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Sent, ovui::WM_LBUTTONDBLCLK), c.doubles);
        EXPECT_EQ(edit->GetClickTime(), 0u);  // cleared at the first press
    }
}

TEST_F(Editors, TheImageFieldShowsOnlyARegularFileThatDecodes) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    auto* image = dynamic_cast<COVImageField*>(Editor(frame, "Picture"));
    ASSERT_NE(image, nullptr);
    // A 2 x 2 picture in red.
    Bmp red;
    red.width = 2;
    red.height = 2;
    red.bits = 24;
    // Two rows of 8 bytes: two pixels in blue, green, red order, then two zero bytes, because
    // bitmap rows are padded to a multiple of four.
    red.pixels = {0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    const std::string picture = ov::JoinPath(dir, "stall.bmp");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // field reads it.
    std::ofstream(picture, std::ios::binary) << Write(red);
    const std::string text = ov::JoinPath(dir, "stall.txt");
    std::ofstream(text) << "not a picture";
    struct Case {
        std::string path;
        bool shown;
    };
    // The good picture comes first, so the text file after it also shows that a failed load
    // removes the picture shown before.
    const Case cases[] = {{picture, true}, {text, false}, {dir, false}, {ov::JoinPath(dir, "missing.bmp"), false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(frame->GetBusComp()->SetFieldValue("Picture", c.path.c_str(), 0, 0), 0);
        frame->NotifyNewData(Item(frame, "Picture"));
        EXPECT_EQ(image->HasPicture(), c.shown ? 1 : 0);
        const ovui::Color at = ovui::test::Env::render(*image).pixel(1, 1);
        EXPECT_EQ(at == ovui::Color::rgb(255, 0, 0), c.shown);
    }
    // Discards the paths set in the loop, so the record is not left with a pending change.
    frame->GetBusComp()->UndoRecord(0);
}

}  // namespace
}  // namespace uiframe::test
