// The input box: its placement, what OK and Cancel give, the default text returned as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/edit.h"
#include "uiframe/dialogs/input_box_dlg.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// Opens the input box modally under a scripted answer and checks where it stands and what it hands
// back. Run registers the answer, starts the modal loop, and inside it notes the window's
// rectangle before the test's own callback types, clicks or sends a command. The callback has to
// close the box. The tests then compare the returned rectangle, the modal result and the entered
// text with what they expect.
class InputBox : public DialogsTest {
protected:
    // Runs the box; drive acts inside the modal run; the window's rectangle then.
    ovui::Rect Run(COVInputBoxDlg& dlg, const std::function<void(COVInputBoxDlg&)>& drive, int& result) {
        ovui::Rect at;
        // Registered before doModal, which blocks until the box has ended. The 0 returned here is
        // not the result: the tests still get IDOK or IDCANCEL from doModal.
        env.modal.answer(ovui::ModalKind::Dialog, "11460", [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            // Read before drive runs, because drive ends the dialog.
            at = dlg.windowRect();
            drive(dlg);
            EXPECT_TRUE(dlg.ended());
            return 0;
        });
        result = dlg.doModal();
        return at;
    }
    static void Ok(COVInputBoxDlg& d) { d.sendMessage(ovui::WM_COMMAND, ovui::IDOK, 0); }
};

TEST_F(InputBox, MovesToThePositionOnlyWhenBothCoordinatesAreAbove0) {
    int result = 0;
    COVInputBoxDlg centred("Prompt", "Title", "", 0, 0);
    // The box at 0, 0 gives the reference rectangle: unmoved cases must match it entirely, moved
    // ones only in width and height.
    const ovui::Rect placed = Run(centred, [&](COVInputBoxDlg&) { env.key(ovui::VK_RETURN); }, result);
    struct Case {
        int x, y;
        bool moved;
    };
    // One positive coordinate is not enough: 0, 50 and 40, -1 both stay at the default place,
    // while 1, 1 is the smallest pair that moves the box.
    const Case cases[] = {{0, 0, false}, {0, 50, false}, {40, 0, false}, {-5, 50, false},
                          {40, -1, false}, {40, 50, true}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        COVInputBoxDlg dlg("Prompt", "Title", "", c.x, c.y);
        const ovui::Rect r = Run(dlg, [&](COVInputBoxDlg& d) { Ok(d); }, result);
        EXPECT_EQ(r.width(), placed.width());
        EXPECT_EQ(r.height(), placed.height());
        if (c.moved) {
            EXPECT_EQ(r.left, c.x);
            EXPECT_EQ(r.top, c.y);
        } else {
            EXPECT_EQ(r, placed);
        }
    }
}

TEST_F(InputBox, OkGivesTheTextAsTypedAndCancelAnEmptyOne) {
    struct Case {
        const char* what;
        std::string defaultText, typed;
        bool ok;
        int result;
        std::string entered;
    };
    const Case cases[] = {
        {"OK on an empty box", "", "", true, ovui::IDOK, ""},
        {"Cancel", "", "", false, ovui::IDCANCEL, ""},
        {"Cancel after typing", "", "Some text", false, ovui::IDCANCEL, ""},
        {"the default unchanged and untrimmed", "  Harbour Road 7 ", "", true, ovui::IDOK, "  Harbour Road 7 "},
        {"typed after the default", "Pier", " 12 ", true, ovui::IDOK, "Pier 12 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVInputBoxDlg dlg("Which street?", "Visit Address", c.defaultText, 0, 0);
        int result = 0;
        Run(dlg, [&](COVInputBoxDlg& d) {
            EXPECT_EQ(d.text(), "Visit Address");
            EXPECT_EQ(d.getDlgItem(OVIDC_INPUTBOX_PROMPT)->text(), "Which street?");
            ovui::Window* edit = d.getDlgItem(OVIDC_INPUTBOX_EDIT);
            EXPECT_EQ(edit->text(), c.defaultText);
            EXPECT_EQ(ovui::Window::focus(), edit);
            // An empty selection at the end makes typing append instead of replacing: with "Pier"
            // the caret goes to 4, and " 12 " gives "Pier 12 ", trailing space kept.
            dynamic_cast<ovui::Edit*>(edit)->setSel(int(c.defaultText.size()), int(c.defaultText.size()));
            env.type(c.typed);
            env.key(c.ok ? ovui::VK_RETURN : ovui::VK_ESCAPE);
        }, result);
        EXPECT_EQ(result, c.result);
        // Read after the modal run, so the dialog object must keep the text once its window has
        // ended.
        EXPECT_EQ(dlg.GetEntered(), c.entered);
    }
}

TEST_F(InputBox, HasAPicture) {
    COVInputBoxDlg dlg("Name of the new territory:", "New Territory", "North Coast", 40, 50);
    int result = 0;
    Run(dlg, [&](COVInputBoxDlg& d) {
        // Rendered while the box is still open; the click on OK below ends it.
        const ovui::test::Picture p = ovui::test::Env::render(d);
        SaveAndReadBack(p, "input-box");
        env.click(*d.getDlgItem(ovui::IDOK), {4, 4});
    }, result);
    EXPECT_EQ(result, ovui::IDOK);
    EXPECT_EQ(dlg.GetEntered(), "North Coast");
}

}  // namespace
}  // namespace uiframe::test
