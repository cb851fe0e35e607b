// The error dialog over a stack of messages: stepping, the buttons' states, line breaks, the
// words of a client that is not docked, plain text; run through the modal runner and driven by
// clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "objmgr/model/model.h"
#include "uiframe/shell/udf_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "uiframe/dialogs/error_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// Reads the dialog's own message member through inheritance, so that a test can compare what the
// dialog holds with what its text box displays.
class ErrorDlg : public COVErrorDlg {
public:
    using COVErrorDlg::COVErrorDlg;
    const std::string& Text() const { return m_strMsgText; }
    // The command a disabled button cannot send.
    void SendStep(uint32_t id) { sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, ovui::BN_CLICKED), 0); }
};

// Each message of the stack, in order.
std::vector<std::string> Stack(COVObjectBase& obj) {
    // GetErrorMsg() fills number and text for index i and returns zero past the last message,
    // which ends the loop; an empty stack gives an empty list. The more value is needed by the
    // call but not used. An entry reads like "21003 The database\nis locked.".
    std::vector<std::string> out;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; obj.GetErrorMsg(i, number, text, more); ++i) out.push_back(std::to_string(number) + " " + text);
    return out;
}

// Turns the dialog's visible state into one string, so a whole run of steps can be compared as a
// list of lines and a failure shows which step went wrong.
class ErrorDialog : public DialogsTest {
protected:
    // One line per shown state: the message member, the lines of the box, Previous and Next.
    std::string Seen(ErrorDlg& dlg) {
        // If the control is missing or is not an edit box the cast gives null and the line count
        // becomes -1, so the comparison fails with a readable text instead of a crash.
        auto* box = dynamic_cast<ovui::Edit*>(dlg.getDlgItem(OVIDC_ERROR_TEXT));
        return dlg.Text() + " | " + std::to_string(box ? box->lineCount() : -1) + " lines | P " +
               State(dlg, OVIDC_ERROR_PREVIOUS) + " | N " + State(dlg, OVIDC_ERROR_NEXT);
    }
    ovui::Button& Item(ErrorDlg& dlg, uint32_t id) { return *dynamic_cast<ovui::Button*>(dlg.getDlgItem(id)); }
};

TEST_F(ErrorDialog, StepsThroughTheStackAndShowsEachMessageWithItsButtons) {
    // The state is recorded once before the first step and once after each step, so seen needs one
    // entry more than steps has letters: "NNPP" goes with five entries.
    struct Case {
        const char* what;
        std::vector<std::string> messages;  // empty with null: no object
        bool null;
        std::string steps;                  // N Next, P Previous, p the Previous command at the first
        std::vector<std::string> seen;
    };
    // Two rules show in the table. Previous and Next are hidden for a single message or none, and
    // with several they are visible, the one at the end of the stack disabled. Each line feed
    // becomes CR LF whatever stands before it, so "\r\n" turns into "\r\r\n" and still counts as
    // one break.
    const std::vector<Case> cases = {
        {"one message", {"Only this went wrong."}, false, "", {"Only this went wrong. | 1 lines | P hidden | N hidden"}},
        {"three messages", {"First", "Second", "Third"}, false, "NNPP",
         {"First | 1 lines | P disabled | N enabled", "Second | 1 lines | P enabled | N enabled",
          "Third | 1 lines | P enabled | N disabled", "Second | 1 lines | P enabled | N enabled",
          "First | 1 lines | P disabled | N enabled"}},
        {"a line feed", {"Two\nlines"}, false, "", {"Two\r\nlines | 2 lines | P hidden | N hidden"}},
        {"a CR LF gets a second CR", {"Already\r\nbroken"}, false, "",
         {"Already\r\r\nbroken | 2 lines | P hidden | N hidden"}},
        {"a null object", {}, true, "", {" | 1 lines | P hidden | N hidden"}},
        {"the Previous command at the first message changes nothing", {"Top\nline", "Below"}, false, "p",
         {"Top\r\nline | 2 lines | P disabled | N enabled", "Top\r\nline | 2 lines | P disabled | N enabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVObject obj;
        uint16_t number = 21000;
        // Messages are numbered upwards from 21000, so Stack() would also reveal a changed order
        // or a lost entry, not only a changed text.
        for (const std::string& m : c.messages) obj.AddErrorMsg(number++, m.c_str(), 1);
        const std::vector<std::string> before = Stack(obj);
        ErrorDlg dlg;
        std::vector<std::string> seen;
        // The answer has to be registered before ProcessError() is called, because the lambda runs
        // inside that call's modal run; the checks after the call then look at what it collected.
        env.modal.answer(ovui::ModalKind::Dialog, "11448", [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            EXPECT_EQ(ovui::Window::focus(), dlg.getDlgItem(ovui::IDOK));
            seen.push_back(Seen(dlg));
            for (char s : c.steps) {
                // At the first message the Previous button is disabled and a click on it would
                // send nothing, so the command goes straight to the dialog, whose own handling at
                // the lower end of the stack is what gets tested.
                if (s == 'p') dlg.SendStep(OVIDC_ERROR_PREVIOUS);
                else env.click(Item(dlg, s == 'N' ? OVIDC_ERROR_NEXT : OVIDC_ERROR_PREVIOUS), {4, 4});
                seen.push_back(Seen(dlg));
            }
            // OK is clicked rather than the dialog ended by hand, so that the button's own
            // handling must set ended().
            env.click(Item(dlg, ovui::IDOK), {4, 4});
            EXPECT_TRUE(dlg.ended());
            return 0;
        });
        // In the null case obj stays empty and is not passed on, so the comparison of the stack
        // below holds trivially there; what counts is that the dialog still opens with an empty
        // box.
        dlg.ProcessError(c.null ? nullptr : &obj);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(Stack(obj), before);  // the dialog never changes the stack
    }
}

// The box shows the text as given: values from outside are never read as markup.
TEST_F(ErrorDialog, ShowsTheMessageAsPlainTextAndHasAPicture) {
    COVObject obj;
    // Tags, an entity and quotes together: if the box read any of them as markup or escaped them,
    // its text would no longer equal the string that was put in.
    const std::string outside = "Value <b>bold</b> &amp; <img src=x> for field \"Name\"";
    obj.AddErrorMsg(21001, outside.c_str(), 1);
    obj.AddErrorMsg(21002, "Second", 1);
    ErrorDlg dlg;
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [&](ovui::ModalRequest&) -> intptr_t {
        EXPECT_EQ(dlg.getDlgItem(OVIDC_ERROR_TEXT)->text(), outside);
        // Centred on the screen without an owner.
        const ovui::Rect r = dlg.windowRect();
        const ovui::Size screen = ovui::system().screenSize();
        // Halving the widths and the screen size in whole numbers can lose a pixel, so the centres
        // may differ by one.
        EXPECT_LE(std::abs(r.left + r.width() / 2 - screen.cx / 2), 1);
        EXPECT_LE(std::abs(r.top + r.height() / 2 - screen.cy / 2), 1);
        const ovui::test::Picture p = ovui::test::Env::render(dlg);
        SaveAndReadBack(p, "error-dialog");
        dlg.endDialog(ovui::IDOK);
        return 0;
    });
    dlg.ProcessError(&obj);
    // Two messages still make one modal run: the dialog steps through the stack itself and is not
    // opened once per message.
    EXPECT_EQ(env.modal.requests.size(), 1u);
}

TEST_F(ErrorDialog, ReplacesTheWordsOnlyForAClientThatIsNotDocked) {
    // The frame manager owns its model.
    auto* notDocked = new COVUdfLoader;
    auto* docked = new COVUdfLoader;
    const std::string root = std::filesystem::current_path().string() + "/error-dlg-root";
    // The third argument is the docked state, 1 here and 0 for the other loader; the ASSERT on
    // IsDocked() below makes sure the docked rows of the table really test a docked client.
    docked->GetDirMgr().Init(root.c_str(), "ENU", 1, nullptr, nullptr, nullptr, nullptr);
    notDocked->GetDirMgr().Init(root.c_str(), "ENU", 0, nullptr, nullptr, nullptr, nullptr);
    COVFrameMgr withNotDocked, withDocked, withoutModel;
    withNotDocked.m_pModel = notDocked;
    withDocked.m_pModel = docked;
    ASSERT_EQ(docked->GetDirMgr().IsDocked(), 1);
    struct Case {
        const char* what;
        COVFrameMgr* mgr;
        std::string text, after;
    };
    // Both "database" and "Database" become the lower-case "server database", so a leading capital
    // is lost, while "DATABASE" matches neither. As the inserted text itself contains "database",
    // the search has to go on behind it; starting over would find its own insertion again. When
    // the manager or its model is missing, the text stays as it is.
    const Case cases[] = {
        {"one word", &withNotDocked, "The database is locked.", "The server database is locked."},
        {"each once: the inserted text is not searched again", &withNotDocked, "database, database",
         "server database, server database"},
        {"the second word after the first", &withNotDocked, "Database offline; database busy",
         "server database offline; server database busy"},
        {"case-sensitive", &withNotDocked, "DATABASE", "DATABASE"},
        {"empty", &withNotDocked, "", ""},
        {"docked", &withDocked, "The database is locked.", "The database is locked."},
        {"a frame manager without a model", &withoutModel, "The database is locked.", "The database is locked."},
        {"no frame manager", nullptr, "The database is locked.", "The database is locked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVErrorDlg dlg(nullptr, c.mgr);
        std::string text = c.text;
        // ReplaceErrorMsg() edits the string in place and works on a dialog that has not been run,
        // so the table needs no modal answer.
        dlg.ReplaceErrorMsg(text);
        EXPECT_EQ(text, c.after);
    }
    // Through the dialog: replaced before the line breaks are made.
    COVObject obj;
    // The line feed directly after the word shows both changes in one text: "database\nis" must
    // come out as "server database\r\nis".
    obj.AddErrorMsg(21003, "The database\nis locked.", 1);
    ErrorDlg dlg(nullptr, &withNotDocked);
    std::string shown;
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [&](ovui::ModalRequest&) -> intptr_t {
        shown = dlg.Text();
        env.key(ovui::VK_RETURN);
        return 0;
    });
    dlg.ProcessError(&obj);
    EXPECT_EQ(shown, "The server database\r\nis locked.");
    // The replacement and the line breaks are made on the dialog's copy, so the object still holds
    // the words as they were added.
    EXPECT_EQ(Stack(obj), std::vector<std::string>{"21003 The database\nis locked."});
}

}  // namespace
}  // namespace uiframe::test
