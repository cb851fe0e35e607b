// The calculator of the number popup, opened on its own in a test main window under a small
// locale of the tests: key sequences and what they show and give back, and its picture.
#include <gtest/gtest.h>

#include <cmath>

#include "common/locale.h"
#include "common/tests/test_locale.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "uiframe/applets/calculator.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/testing/main_window.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::test::kNoMods;
using ovui::test::kShift;

// Drives the number popup's calculator through simulated keys and clicks and checks what it
// displays, how often it beeps and which value it gives back. A test opens a popup with OpenOn,
// feeds it input with Play and then reads the calculator's state. The fixture's locale stands in
// for the global one from SetUp to TearDown, so the separators a test sets on it are the ones in
// force. A popup that its keys did not close has to be discarded by the test itself.
class Calculator : public DialogsTest {
protected:
    // The old locale is saved before anything can fail: TearDown runs even when the window cannot
    // be made, and then still restores the right pointer.
    void SetUp() override {
        m_previousLocale = g_pLocale;
        g_pLocale = &locale;
        ASSERT_TRUE(main.make(frameMgr));
        main.activate();
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead locale.
    void TearDown() override { g_pLocale = m_previousLocale; }

    // A calculator popup under a field in the middle of the window, starting from start (none
    // for NAN) with a first operation.
    COVPopupCalc* OpenOn(double start, OPERATORTYPE op) {
        COVNumber value;
        // NAN leaves the number as constructed, which is how an empty field is passed on.
        if (!std::isnan(start)) value = start;
        return OVOpenPopup<COVPopupCalc>(nullptr, nullptr, ovui::Rect{400, 200, 520, 220}, value, op);
    }
    // Keys as a user types them: characters, and {Name} for the keys without one; [id] clicks a
    // button of the calculator.
    void Play(COVCalculatorDlg& calc, const std::string& keys) {
        // A key is sent as a virtual key with its modifiers, so the keypad's 8 and Shift with the
        // main 7 can be told from typed characters.
        struct Named {
            const char* name;
            uint32_t vk, mods;
        };
        static const Named named[] = {
            {"Return", ovui::VK_RETURN, kNoMods}, {"Escape", ovui::VK_ESCAPE, kNoMods}, {"Back", ovui::VK_BACK, kNoMods},
            {"Num8", ovui::VK_NUMPAD0 + 8, kNoMods}, {"Shift+7", '7', kShift},        {"F1", ovui::VK_F1, kNoMods},
            {"Shift+F1", ovui::VK_F1, kShift},     {"F5", 0x74, kNoMods},
        };
        for (size_t i = 0; i < keys.size(); ++i) {
            const char c = keys[i];
            if (c == '{' || c == '[') {
                // In "3{Return}" the brace is at 1 and its partner at 8, so the name is the 6
                // characters from 2, and i moves to 8 for the loop to step past. Every opening
                // bracket in a sequence needs its closing one.
                const size_t end = keys.find(c == '{' ? '}' : ']', i);
                const std::string name = keys.substr(i + 1, end - i - 1);
                i = end;
                if (c == '[') {
                    ovui::Window* button = calc.getDlgItem(static_cast<uint32_t>(std::stoul(name)));
                    // A failed assertion here leaves only Play; the calling test goes on.
                    ASSERT_NE(button, nullptr) << name;
                    env.click(*button, {4, 4});
                    continue;
                }
                const Named* key = nullptr;
                for (const Named& n : named)
                    if (name == n.name) key = &n;
                ASSERT_NE(key, nullptr) << name;
                env.key(key->vk, key->mods);
                continue;
            }
            env.type(std::string(1, c));
        }
    }

    // Members are destroyed from the last to the first, so the locale outlives the frame manager,
    // the window and the application.
    COVTestLocale locale;
    ovui::Application app;
    TestMainWindow main;  // outlives the frame manager, which lets go of its host child
    COVFrameMgr frameMgr;

private:
    COVLocale* m_previousLocale = nullptr;
};

TEST_F(Calculator, KeySequencesAndTheirResults) {
    constexpr double none = NAN;
    // The start must be a whole number below 1000 or NAN, because the opening display is compared
    // with its plain integer text, without grouping.
    struct Case {
        const char* what;
        double start;
        OPERATORTYPE op;
        const char* decimal;  // the regional decimal separator
        const char* keys;
        const char* shown;    // the display at the end
        size_t beeps;
        bool closes;
        const char* value;  // what the popup writes back
    };
    // Some results worked out: 999999999999 * 10 has 13 integer digits, one more than fit, hence
    // the asterisks. 1/3 keeps "0." and 13 threes, 15 characters in all. Three backspaces on
    // 1,234.5 take the 5, the point and the 4, leaving 123 without a separator. Changing the sign
    // of the untouched 12 makes the pending addition 12 + -12 = 0.
    const Case cases[] = {
        {"12 + 3, Return", 12, OPERATOR_ADD, ".", "3{Return}", "15", 0, true, "15"},
        {"12 * and = at once: the neutral operand", 12, OPERATOR_MULTIPLY, ".", "=", "12", 0, true, "12"},
        {"1 / 0 =: the message; Return beeps, Escape gives the start value", 7, OPERATOR_NONE, ".", "1/0={Return}{Escape}",
         "Cannot divide by zero", 1, true, "7"},
        {"the 13th integer digit beeps", none, OPERATOR_NONE, ".", "1234567890123", "123,456,789,012", 1, false, "123456789012"},
        {"a comma as the decimal separator", none, OPERATOR_NONE, ",", "1,5*2=", "3", 0, true, "3"},
        {"the point is no separator then", none, OPERATOR_NONE, ",", "1.5", "15", 1, false, "15"},
        // The typed "*" is Shift and the main keyboard's 8.
        {"Shift+8 multiplies, the keypad's 8 types 8", 3, OPERATOR_NONE, ".", "*{Num8}{Return}", "24", 0, true, "24"},
        {"Shift and another digit types nothing", 3, OPERATOR_NONE, ".", "{Shift+7}", "3", 1, false, "3"},
        {"an empty field starts at 0; a digit starts anew", none, OPERATOR_NONE, ".", "5", "5", 0, false, "5"},
        {"an overflow shows 15 asterisks and keeps the start value", 8, OPERATOR_NONE, ".", "999999999999*10=",
         "***************", 0, false, "8"},
        {"a long result is cut to 15 characters", none, OPERATOR_NONE, ".", "1/3=", "0.3333333333333", 0, true,
         "0.3333333333333"},
        {"Shift+F1 then Escape leaves it open; the next Escape only ends the help wish", 4, OPERATOR_NONE, ".",
         "{Shift+F1}{Escape}{Escape}", "4", 0, false, "4"},
        {"backspace takes the separator, then regroups", none, OPERATOR_NONE, ".", "1234.5{Back}{Back}{Back}", "123", 0, false,
         "123"},
        {"an unknown key beeps and changes nothing", 2, OPERATOR_NONE, ".", "{F5}", "2", 1, false, "2"},
        {"change sign on an untouched operand negates the value shown", 12, OPERATOR_ADD, ".", "[11556]=", "0", 0, true, "0"},
        {"clear all, then equals: nothing typed gives 0", 9, OPERATOR_NONE, ".", "[11551]=", "", 0, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grouping character is the other one of the pair, so it never equals the decimal
        // separator.
        const std::string thousands = std::string(c.decimal) == "," ? "." : ",";
        // Set before the popup opens, since the decimal key's caption is checked right after.
        locale.SetSeparators(c.decimal, thousands.c_str());
        locale.SetFormat(OVFMT_DECIMAL_SEP, c.decimal);
        COVPopupCalc* popup = OpenOn(c.start, c.op);
        ASSERT_NE(popup, nullptr);
        COVCalculatorDlg* calc = popup->GetCalculator();
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->getDlgItem(COVCalculatorDlg::kDecimal)->text(), c.decimal);
        EXPECT_EQ(calc->GetDisplay(), std::isnan(c.start) ? "0" : std::to_string(static_cast<int>(c.start)));
        // Beeps pile up over all the cases, so only the increase belongs to this one.
        const size_t beeps = env.prompt.beeps.size();
        Play(*calc, c.keys);
        EXPECT_EQ(calc->GetDisplay(), c.shown);
        EXPECT_EQ(calc->getDlgItem(COVCalculatorDlg::kDisplay)->text(), c.shown);
        EXPECT_EQ(env.prompt.beeps.size() - beeps, c.beeps);
        // Read before the pump below, which may destroy a closing popup and its calculator.
        const COVNumber final = calc->GetFinalValue();
        std::string value;
        if (!final.IsNull()) final.GetAsString(value);
        EXPECT_EQ(value, c.value);
        // The id can still be asked about once the window is gone; the pointer cannot be used
        // then.
        const ovui::WindowId id = popup->id();
        env.pump();
        EXPECT_EQ(!ovui::Window::isWindow(id), c.closes);
        if (ovui::Window::isWindow(id)) COVPopup::Discard(popup);
        // Context-help mode belongs to the application, not the popup, and would otherwise carry
        // over from the Shift+F1 case into the next.
        ovui::Application::exitContextHelpMode();
    }
}

TEST_F(Calculator, HelpAndContextHelpComeFromTheCalculatorAndItsPopup) {
    COVPopupCalc* popup = OpenOn(1, OPERATOR_NONE);
    ASSERT_NE(popup, nullptr);
    COVCalculatorDlg* calc = popup->GetCalculator();
    Play(*calc, "{F1}");
    EXPECT_EQ(env.help.contexts, std::vector<uint32_t>{0x20000 + 11443});
    Play(*calc, "{Shift+F1}");
    EXPECT_TRUE(ovui::Application::contextHelpMode());
    EXPECT_EQ(calc->IsHelpPending(), 1);
    // A click in context-help mode asks the calculator under it.
    env.click(*calc->getDlgItem(COVCalculatorDlg::kDigit0 + 7), {4, 4});
    EXPECT_FALSE(ovui::Application::contextHelpMode());
    // The list is cumulative: F1 added the first entry, and the click on the 7 key added the same
    // context again.
    EXPECT_EQ(env.help.contexts, (std::vector<uint32_t>{0x20000 + 11443, 0x20000 + 11443}));
    // The click went to help alone; as a keystroke it would have put a 7 on the display.
    EXPECT_EQ(calc->GetDisplay(), "1");
    COVPopup::Discard(popup);
}

TEST_F(Calculator, ThePicture) {
    COVPopupCalc* popup = OpenOn(NAN, OPERATOR_NONE);
    ASSERT_NE(popup, nullptr);
    COVCalculatorDlg* calc = popup->GetCalculator();
    Play(*calc, "1234.5");
    env.pump();
    SaveAndReadBack(ovui::test::Env::render(*popup), "calculator");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/calculator.png");
    ASSERT_FALSE(picture.isNull());
    // The picture holds the popup's border: window coordinates.
    EXPECT_EQ(picture.size(), popup->windowRect().size());
    // Both rectangles are in screen coordinates; subtracting the popup's corner turns a key at
    // (410, 250) in a popup at (400, 220) into (10, 30) in the picture.
    auto inPicture = [&](ovui::Window& w) {
        const ovui::Rect r = w.windowRect(), outer = popup->windowRect();
        return r.offset(-outer.left, -outer.top);
    };
    // The display shows its text right-aligned: dark pixels in its right third only.
    const ovui::Rect d = inPicture(*calc->getDlgItem(COVCalculatorDlg::kDisplay));
    // Counts the pixels in columns from up to but not including to whose three channels are all
    // below 96, leaving out 3 rows at the top and bottom to keep clear of the display's edge.
    auto dark = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = d.top + 3; y < d.bottom - 3; ++y) {
                const ovui::Color c = picture.pixel(x, y);
                n += c.red() < 96 && c.green() < 96 && c.blue() < 96;
            }
        return n;
    };
    // This holds only while the text is short enough to stay out of the left third, as 1,234.5 is.
    EXPECT_EQ(dark(d.left + 3, d.left + d.width() / 3), 0);
    EXPECT_GT(dark(d.right - d.width() / 3, d.right - 3), 0);
    // Between the keys the calculator's button face shows.
    const ovui::Rect seven = inPicture(*calc->getDlgItem(COVCalculatorDlg::kDigit0 + 7));
    EXPECT_EQ(picture.pixel(seven.left - 2, seven.top + 3), ovui::System::sysColor(ovui::COLOR_BTNFACE));
    COVPopup::Discard(popup);
}

}  // namespace
}  // namespace uiframe::test
