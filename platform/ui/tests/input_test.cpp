/*
 * Drives the keyboard and the pointer through Env and checks what reaches the windows. Probe
 * windows record the keys, characters and mouse messages they handle, and separately the messages
 * they see in the walk that comes before dispatch. That walk runs from the target up through its
 * parents to the main window and the application, and ends early when a window consumes the
 * message. The tests give the input first and compare the records afterwards, each with an Env and
 * a journal of its own.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

constexpr uint32_t kSys = 0x10000;  // how Probe marks system keys and characters

TEST(InputKeys, VirtualKeysFromTheDrivenKeyboard) {
    struct Case {
        const char* what;
        uint32_t vk;
        uint32_t mods;
        uint32_t wantKey;    // the last key-down seen (kSys for a system key)
        uint32_t wantChar;   // 0: none
        bool shiftDown;
    };
    // Keys and characters are checked apart. Ctrl+C has key 'C' but character 3, which is 0x43 -
    // 0x40; Alt+F gives key 0x10046 and character 0x10066; F1, the arrows and Delete give no
    // character.
    const Case cases[] = {
        {"Shift+8 stays the digit", '8', kShift, '8', '*', true},
        {"plain digit", '3', kNoMods, '3', '3', false},
        {"keypad digit", VK_NUMPAD0 + 7, kNoMods, VK_NUMPAD0 + 7, '7', false},
        {"keypad multiply", VK_MULTIPLY, kNoMods, VK_MULTIPLY, '*', false},
        {"keypad subtract", VK_SUBTRACT, kNoMods, VK_SUBTRACT, '-', false},
        {"keypad divide", VK_DIVIDE, kNoMods, VK_DIVIDE, '/', false},
        {"keypad decimal", VK_DECIMAL, kNoMods, VK_DECIMAL, '.', false},
        {"row minus", VK_OEM_MINUS, kNoMods, VK_OEM_MINUS, '-', false},
        {"Shift+= is plus on its key", VK_OEM_PLUS, kShift, VK_OEM_PLUS, '+', true},
        {"letter", 'A', kNoMods, 'A', 'a', false},
        {"Shift letter", 'A', kShift, 'A', 'A', true},
        {"Ctrl letter", 'C', kCtrl, 'C', 3, false},
        {"Alt letter is a system key", 'F', kAlt, kSys | 'F', kSys | 'f', false},
        {"F10 is a system key", VK_F10, kNoMods, kSys | VK_F10, 0, false},
        {"F1", VK_F1, kNoMods, VK_F1, 0, false},
        {"Enter", VK_RETURN, kNoMods, VK_RETURN, '\r', false},
        {"Escape", VK_ESCAPE, kNoMods, VK_ESCAPE, 0x1B, false},
        {"Tab reaches the window", VK_TAB, kNoMods, VK_TAB, '\t', false},
        {"Page down", VK_NEXT, kNoMods, VK_NEXT, 0, false},
        {"arrow", VK_DOWN, kNoMods, VK_DOWN, 0, false},
        {"Delete", VK_DELETE, kNoMods, VK_DELETE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Env for each case, so that no focus, key state or recorded input carries over from
        // the one before.
        Env env;
        Journal j;
        struct ShiftSeen : Probe {
            using Probe::Probe;
            bool shift = false;
            void onKeyDown(uint32_t vk, uint32_t r, uint32_t f) override {
                // Shift has to be read while the handler runs, as the state belongs to the moment
                // of the key. The modifiers' own key-downs are left out, so the flag speaks for
                // the key under test.
                if (vk != VK_SHIFT && vk != VK_CONTROL) shift = system().keyState(VK_SHIFT) < 0;
                Probe::onKeyDown(vk, r, f);
            }
        } w(j, "w");
        ASSERT_TRUE(w.make(nullptr, {0, 0, 50, 50}));
        w.setFocus();
        env.key(c.vk, c.mods);
        ASSERT_FALSE(w.keys.empty());
        // The last entry counts because a modifier's key-down can come before it.
        EXPECT_EQ(w.keys.back(), c.wantKey);
        if (c.wantChar) {
            // An assertion and not an expectation, since the next line would otherwise index an
            // empty vector.
            ASSERT_EQ(w.chars.size(), 1u);
            EXPECT_EQ(w.chars[0], c.wantChar);
        } else {
            EXPECT_TRUE(w.chars.empty());
        }
        EXPECT_EQ(w.shift, c.shiftDown);
    }
}

TEST(InputWalk, TargetThenAncestorsThenMainWindowThenApplication) {
    Env env;
    Journal j;
    // The popup is a top-level window of its own, so main is no ancestor of the field and gets its
    // turn only through setMainWindow.
    Probe main(j, "main"), popup(j, "popup"), field(j, "field");
    ASSERT_TRUE(main.make(nullptr, {0, 0, 300, 300}));
    ASSERT_TRUE(popup.make(nullptr, {400, 0, 500, 100}));
    ASSERT_TRUE(field.make(&popup, {0, 0, 50, 20}));
    struct App : Application {
        int seen = 0;
        // Counts the message and returns false, which lets it go on to be dispatched.
        bool preTranslateMessage(Message&) override { return ++seen, false; }
    } app;
    app.setMainWindow(&main);
    field.setFocus();
    env.key('K');
    // Key-down, character and key-up each pass the whole walk.
    EXPECT_EQ(field.seen.size(), 3u);
    EXPECT_EQ(popup.seen.size(), 3u);
    EXPECT_EQ(main.seen.size(), 3u);  // the last chance over a modeless window
    EXPECT_EQ(app.seen, 3);
    // Consumed at the popup: no character, the field sees the key but no handler runs.
    popup.consumeKeys = true;
    field.keys.clear();
    field.chars.clear();
    main.seen.clear();
    env.key('K');
    EXPECT_TRUE(field.keys.empty());
    EXPECT_TRUE(field.chars.empty());
    EXPECT_EQ(main.seen.size(), 1u);  // only the key-up got past the popup
    // A sent message never passes the walk.
    field.seen.clear();
    // Goes straight to the window procedure, which is why the field's walk record stays empty.
    field.sendMessage(WM_KEYDOWN, 'K', 1);
    EXPECT_TRUE(field.seen.empty());
}

TEST(InputKeys, AFocusedChildOfADisabledWindowGetsNoKeys) {
    Env env;
    Journal j;
    Probe top(j, "top"), field(j, "field");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(field.make(&top, {0, 0, 50, 20}));
    field.setFocus();
    top.enable(false);
    env.key('K');
    EXPECT_TRUE(field.seen.empty());
    EXPECT_TRUE(field.keys.empty());
    EXPECT_TRUE(field.chars.empty());
    // Focus is not set again: the field has kept it through the disabling. Finding exactly one K
    // afterwards also shows that the earlier key was dropped and not held back for later.
    top.enable(true);
    env.key('K');
    EXPECT_EQ(field.keys, std::vector<uint32_t>{'K'});
}

// Closes its editor on Enter during the walk, as a form closes an in-place editor.
class ClosingForm : public Probe {
public:
    using Probe::Probe;
    // The window to destroy on the next Enter, or null when there is none.
    Window* editor = nullptr;

protected:
    bool preTranslateMessage(Message& msg) override {
        // The pointer is cleared before destroy() runs. An auto-deleting editor is gone once the
        // call returns, and a later Enter must not reach it through a stale pointer.
        if (editor && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) std::exchange(editor, nullptr)->destroy();
        // The walk goes on with the same message although its target window may no longer exist.
        return Probe::preTranslateMessage(msg);
    }
};

TEST(InputWalk, ATargetDestroyedDuringTheWalkStillGivesTheMainWindowItsChance) {
    Env env;
    Journal j;
    Probe main(j, "main");
    ClosingForm form(j, "form");
    ASSERT_TRUE(main.make(nullptr, {0, 0, 300, 300}));
    ASSERT_TRUE(form.make(nullptr, {400, 0, 600, 200}));
    Application app;
    app.setMainWindow(&main);
    auto* editor = new Probe(j, "editor");  // deletes itself with its window
    ASSERT_TRUE(editor->make(&form, {0, 0, 80, 20}));
    editor->setAutoDelete(true);
    form.editor = editor;
    editor->setFocus();
    env.key(VK_RETURN);
    EXPECT_EQ(form.editor, nullptr);
    // Shows that the window really went away during the walk, so that the checks below cover a
    // lost target.
    EXPECT_NE(std::find(j.begin(), j.end(), "editor:ncdestroy"), j.end());
    ASSERT_FALSE(main.seen.empty());
    // The first message main saw must be the Enter key-down itself, not a character or key-up that
    // came after it.
    EXPECT_EQ(main.seen.front().message, WM_KEYDOWN);
    EXPECT_EQ(main.seen.front().wParam, uintptr_t(VK_RETURN));
}

TEST(InputMouse, MovesWithoutButtonsReachTheWindowUnderThePointer) {
    Env env;
    Journal j;
    Probe top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 200}));
    ASSERT_TRUE(child.make(&top, {50, 50, 100, 100}));
    top.noteMoves = child.noteMoves = true;
    env.move(top, {10, 10});
    // Given in top's coordinates: {60, 70} lies in the child that starts at {50, 50}, which
    // therefore receives {10, 20}.
    env.move(top, {60, 70});
    ASSERT_EQ(top.mouse.size(), 1u);
    EXPECT_EQ(top.mouse[0].second, (Point{10, 10}));
    ASSERT_EQ(child.mouse.size(), 1u);
    EXPECT_EQ(child.mouse[0].second, (Point{10, 20}));
    EXPECT_EQ(child.mouse[0].first, WM_MOUSEMOVE);  // no button flags
}

TEST(InputMouse, DoubleClicksNeedTimeAndPlace) {
    struct Case {
        const char* what;
        uint32_t gapMs;
        Point second;
        bool dbl;
    };
    // Two pixels off in both directions still count as the same place, three in one direction do
    // not; 100 ms is soon enough, 600 ms is not.
    const Case cases[] = {
        {"within time and rectangle", 100, {10, 10}, true},
        {"two pixels off still inside", 100, {12, 8}, true},
        {"too late", 600, {10, 10}, false},
        {"too far", 100, {13, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        Journal j;
        Probe w(j, "w");
        ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
        env.click(w, {10, 10});
        env.advance(c.gapMs);
        env.click(w, c.second);
        // Two clicks record a press and a release each, so index 2 is the second press, the one
        // that may turn into a double-click.
        ASSERT_EQ(w.mouse.size(), 4u);
        EXPECT_EQ(w.mouse[2].first, c.dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    }
}

TEST(InputMouse, AReleaseOutsideAPlainWindowGoesToTheWindowUnderThePointer) {
    Env env;
    Journal j;
    Probe top(j, "top"), left(j, "left"), right(j, "right");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(left.make(&top, {0, 0, 100, 100}));
    ASSERT_TRUE(right.make(&top, {100, 0, 200, 100}));
    env.press(left, {10, 10});
    // The point is relative to the left child. As the right one starts at x 100, x 150 becomes 50
    // there. The left child has not captured the mouse, so its press does not bring it the
    // release.
    env.release(left, {150, 10});  // the pointer is over the right child now
    ASSERT_EQ(left.mouse.size(), 1u);
    ASSERT_EQ(right.mouse.size(), 1u);
    EXPECT_EQ(right.mouse[0].first, WM_LBUTTONUP);
    EXPECT_EQ(right.mouse[0].second, (Point{50, 10}));
}

TEST(InputMouse, RightReleaseAndKeysGiveTheContextMenu) {
    Env env;
    Journal j;
    Probe top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {100, 100, 300, 300}));
    ASSERT_TRUE(child.make(&top, {0, 0, 50, 50}));
    env.rightClick(child, {5, 6});
    child.setFocus();
    env.key(VK_APPS);
    env.key(VK_F10, kShift);
    // Keeps only the context menu entries, so that other journal lines cannot upset the
    // comparison.
    const Journal menus = [&] {
        Journal m;
        for (const std::string& s : j)
            if (s.find("contextmenu") != std::string::npos) m.push_back(s);
        return m;
    }();
    // The mouse menu carries screen coordinates, 100 + 5 and 100 + 6; the two opened by keys carry
    // -1,-1 in place of a position.
    EXPECT_EQ(menus, (Journal{"child:contextmenu child 105,106", "child:contextmenu child -1,-1",
                              "child:contextmenu child -1,-1"}));
}

TEST(InputHook, SeesInputBeforeTheWalk) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
    std::vector<uint32_t> hooked;
    setInputHook([&](Message& m) {
        hooked.push_back(m.message);
        // Returning true swallows the message; the release gets false and goes on to the window.
        return m.message == WM_LBUTTONDOWN;
    });
    env.click(w, {1, 1});
    EXPECT_EQ(hooked, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(w.seen.size(), 1u);  // the press was eaten before the walk
}

}  // namespace
}  // namespace ovui::test
