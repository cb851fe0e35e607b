// What the window system decides on its own: where a top-level window is (a window manager moves,
// sizes and maximises it), the frame and title bar it draws around it, the keys of other layouts
// and an input method's text, the keys a frame's menus name, and a drop-down's list taking the
// mouse from its box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/accel.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/workspace.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// The children sit side by side with a gap (left ends at x 80, right starts at 100), so a click
// mapped with a stale origin of the parent would miss the right child or land elsewhere.
TEST(WindowSystemGeometry, AWindowMovedAndSizedByTheWindowSystemIsWhereItSaysAndClicksReachTheChildThere) {
    Env env;
    Journal j;
    Probe top(j, "top"), left(j, "left"), right(j, "right");
    top.background = Color::rgb(192, 192, 192);
    ASSERT_TRUE(top.make(nullptr, {0, 0, 300, 200}));
    ASSERT_TRUE(left.make(&top, {20, 20, 80, 60}));
    ASSERT_TRUE(right.make(&top, {100, 20, 160, 60}));
    struct Case {
        const char* what;
        Rect placed;  // where the window system puts the client area
    };
    // The first two placements keep the 300 by 200 size and differ by 20 pixels in top, so an
    // offset error of a title bar's height shows; the last one changes the size as well, to 800 by
    // 600.
    const Case cases[] = {
        {"moved", {250, 180, 550, 380}},
        {"moved 20 pixels down, as under a title bar", {250, 200, 550, 400}},
        {"maximised", {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        j.clear();
        Env::windowSystemPlaces(top, c.placed);
        EXPECT_EQ(top.windowRect(), c.placed);
        EXPECT_EQ(top.clientToScreen(Point{0, 0}), (Point{c.placed.left, c.placed.top}));
        // A Rect holds edges, not a size, so the child's {100, 20, 160, 60} moves by the parent's
        // origin on both sides: "moved" gives {350, 200, 410, 240}.
        EXPECT_EQ(right.windowRect(), (Rect{c.placed.left + 100, c.placed.top + 20, c.placed.left + 160, c.placed.top + 60}));
        EXPECT_EQ(top.clientRect(), (Rect{0, 0, c.placed.width(), c.placed.height()}));
        // The screen point of the right child's centre is the right child's.
        const Point screen{c.placed.left + 130, c.placed.top + 40};
        // The child is 60 by 40, so its centre is (30, 20), which is (130, 40) in the parent. For
        // "moved" the screen point is (380, 220), and taking off the child's origin (350, 200)
        // gives (30, 20) back.
        EXPECT_EQ(right.screenToClient(screen), (Point{30, 20}));
        // The probes live through the whole loop; without clearing, front() below would be the
        // press of an earlier placement.
        right.mouse.clear();
        left.mouse.clear();
        env.click(right, {30, 20});
        // Fatal on purpose: front() of an empty vector is undefined, so the test has to stop here
        // if the click did not arrive.
        ASSERT_FALSE(right.mouse.empty());
        EXPECT_EQ(right.mouse.front(), (std::pair<uint32_t, Point>{WM_LBUTTONDOWN, {30, 20}}));
        EXPECT_TRUE(left.mouse.empty());
    }
}

TEST(WindowSystemGeometry, ASizeTheWindowSystemGivesReachesTheWindowAsItsSize) {
    Env env;
    struct Sized : Window {
        std::vector<Size> sizes;
        void onSize(int cx, int cy) override { sizes.push_back({cx, cy}); }
    } w;
    CreateParams p;
    p.rect = {10, 10, 210, 110};
    p.style = WS_VISIBLE;
    ASSERT_TRUE(w.create(p));
    // Creating the window may already have told it a size; what is compared below is what the
    // placement alone brings.
    w.sizes.clear();
    // From edge 10 to 410 and 10 to 310, so one call with 400 by 300 is expected, not the edges
    // themselves.
    Env::windowSystemPlaces(w, {10, 10, 410, 310});
    EXPECT_EQ(w.sizes, (std::vector<Size>{{400, 300}}));
    Env::windowSystemPlaces(w, {60, 70, 460, 370});  // moved only: no size
    // The list is not cleared between the two placements, so one entry means the second placement
    // added none.
    EXPECT_EQ(w.sizes.size(), 1u);
    EXPECT_EQ(w.windowRect(), (Rect{60, 70, 460, 370}));
}

TEST(WindowSystemFrame, ATopLevelWindowWithACaptionGetsNoSecondOneInside) {
    struct Case {
        const char* what;
        Window* parent;
        uint32_t style;
        Rect client;
        // Whether the layer draws the caption itself; where it does, the pixel checks are skipped,
        // as the top rows are then not plain background.
        bool captionInside;
    };
    Env env;
    Journal j;
    Probe host(j, "host");
    ASSERT_TRUE(host.make(nullptr, {0, 0, 400, 300}));
    const int caption = env.system.metric(SM_CYCAPTION);
    // The cases share the 240 by 120 rectangle set below. A top-level window keeps it whole as
    // client area; the child loses one pixel on each side (238 by 118) and then the caption's
    // height, which is read from the metrics rather than written as a number.
    const Case cases[] = {
        {"top-level dialog", nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU, {0, 0, 240, 120}, false},
        {"top-level with a thick frame", nullptr, WS_POPUP | WS_CAPTION | WS_THICKFRAME, {0, 0, 240, 120}, false},
        {"child with a caption", &host, WS_CHILD | WS_CAPTION, {0, 0, 238, 118 - caption}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        CreateParams p;
        p.parent = c.parent;
        p.rect = {10, 10, 250, 130};
        p.style = c.style | WS_VISIBLE;
        p.background = Color::rgb(0, 200, 0);
        ASSERT_TRUE(w.create(p));
        EXPECT_EQ(w.clientRect(), c.client);
        if (c.captionInside) continue;
        // No black strip where a caption of ours would be: the client area starts at the top.
        Picture pic = Env::render(w);
        // The first point is mid-width in the rows a caption would cover, the second is in the
        // corner where a frame drawn inside would show.
        EXPECT_EQ(pic.pixel(120, 5), Color::rgb(0, 200, 0));
        EXPECT_EQ(pic.pixel(1, 1), Color::rgb(0, 200, 0));
    }
}

TEST(WindowSystemFrame, AMaximisedWindowTakesTheScreensRoomAndTellsItsSize) {
    Env env;
    struct Sized : Window {
        std::vector<Size> sizes;
        void onSize(int cx, int cy) override { sizes.push_back({cx, cy}); }
    } w;
    CreateParams p;
    p.rect = {0, 0, 200, 100};
    p.style = WS_POPUP | WS_CAPTION;
    ASSERT_TRUE(w.create(p));
    w.sizes.clear();
    w.show(SW_SHOWMAXIMIZED);
    // The maximising arrives as events, so they have to be handled before the rectangle and the
    // sizes are read.
    env.pump();
    EXPECT_TRUE(w.isVisible());
    // Without a window manager (a bare X server) nothing maximises it; offscreen the platform
    // gives it the screen; the window manager's maximising is ov_ui_wm's.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // With the variable unset the checks below still run; they are left out just for a platform
    // named as something other than offscreen.
    if (platform && std::string(platform) != "offscreen") return;
    const Size screen = system().screenSize();
    EXPECT_EQ(w.windowRect(), (Rect{0, 0, screen.cx, screen.cy}));
    ASSERT_FALSE(w.sizes.empty());
    // Intermediate sizes may come first, so it is the last one that has to be the screen's.
    EXPECT_EQ(w.sizes.back(), (Size{screen.cx, screen.cy}));
}

TEST(OtherLayouts, KeysWithoutAVirtualKeyAndAnInputMethodDeliverTheirText) {
    struct Case {
        const char* what;
        std::function<void(Env&)> act;
        std::vector<uint32_t> chars;
    };
    // The input is UTF-8 and the expected values are whole code points: C3 BC becomes 0xFC, E2 82
    // AC becomes 0x20AC, and the four bytes of the last typed character arrive as one 0x1F642, not
    // as two surrogates.
    const std::vector<Case> cases = {
        {"typed on another layout", [](Env& e) { e.type("Z\xc3\xbcrich \xc3\x9f\xc3\xa9 \xe2\x82\xac"); },
         {'Z', 0xFC, 'r', 'i', 'c', 'h', ' ', 0xDF, 0xE9, ' ', 0x20AC}},
        {"beyond the basic plane", [](Env& e) { e.type("\xf0\x9f\x99\x82"); }, {0x1F642}},
        {"an input method's text", [](Env&) { Env::inputMethodCommits("\xc3\x9f\xc3\xa9\xe2\x82\xac"); }, {0xDF, 0xE9, 0x20AC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        Journal j;
        Probe w(j, "w");
        ASSERT_TRUE(w.make(nullptr, {0, 0, 50, 50}));
        // Neither typing nor the input method's commit names a window, so the focus decides who
        // gets the text.
        w.setFocus();
        c.act(env);
        EXPECT_EQ(w.chars, c.chars);
    }
}

TEST(OtherLayouts, AnEditTakesTheTextWholeAndABytesLimitCountsBytes) {
    Env env;
    NotifyForm form;
    ASSERT_TRUE(form.make());
    Edit edit;
    ASSERT_TRUE(edit.create(WS_VISIBLE | WS_BORDER, {10, 10, 200, 40}, &form, 100));
    edit.setFocus();
    env.type("Z\xc3\xbcrich \xc3\x9f\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(edit.text(), "Z\xc3\xbcrich \xc3\x9f\xc3\xa9 \xe2\x82\xac");
    Env::inputMethodCommits("\xc3\xa9");
    EXPECT_EQ(edit.text(), "Z\xc3\xbcrich \xc3\x9f\xc3\xa9 \xe2\x82\xac\xc3\xa9");
    struct Case {
        const char* what;
        int bytes;
        const char* typed;
        const char* pasted;
        const char* want;
    };
    // With a limit of 5, two two-byte characters use 4 and a third would need 6, so it is refused
    // whole; a one-byte "a" still fits. With 4, "a" and one euro fill 1 + 3. The literals are
    // split before "a" because a hex escape would otherwise swallow it as a further digit.
    const Case cases[] = {
        {"typing stops at the bytes", 5, "\xc3\xa9\xc3\xa9\xc3\xa9", nullptr, "\xc3\xa9\xc3\xa9"},
        {"a last byte takes a one-byte character", 5, "\xc3\xa9\xc3\xa9" "a" "b", nullptr, "\xc3\xa9\xc3\xa9" "a"},
        {"a paste keeps whole characters", 5, nullptr, "\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"},
        {"a euro takes three bytes", 4, "a\xe2\x82\xac\xe2\x82\xac", nullptr, "a\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.setText("");
        edit.setLimitBytes(c.bytes);
        // Cleared for each case, so that a beep found below belongs to this case's refused
        // character.
        env.prompt.beeps.clear();
        if (c.typed) env.type(c.typed);
        if (c.pasted) {
            Clipboard::setText(c.pasted);
            env.key('V', kCtrl);
        }
        EXPECT_EQ(edit.text(), c.want);
        // Each typed case ends with one character too many, hence the beep; for a paste nothing is
        // claimed about it.
        if (c.typed) EXPECT_FALSE(env.prompt.beeps.empty());
    }
    // A characters' limit still counts characters.
    edit.setText("");
    // Two characters here are four bytes; a limit counted in bytes would leave just one of them.
    edit.setLimitText(2);
    env.type("\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(edit.text(), "\xc3\xa9\xc3\xa9");
}

TEST(FrameKeys, AKeyTheDocumentsTableLacksIsTheFramesAndTheMenusNameTheFramesKeys) {
    Env env;
    struct Frame : MainFrame {
        std::vector<uint32_t> commands;
        bool onCommand(uint32_t id, uint32_t code, Window* control) override {
            // Win32 gives a command from an accelerator the code 1 and one from a menu 0, so this
            // list shows what came through the key table.
            if (code == 1) commands.push_back(id);
            return MainFrame::onCommand(id, code, control);
        }
    } frame;
    ASSERT_TRUE(frame.create("Keys", {0, 0, 400, 300}));
    const AccelTable frameTable = AccelTable::create({{FVIRTKEY | FCONTROL, 'N', 15304},
                                                      {FVIRTKEY | FCONTROL | FSHIFT, VK_UP, 15343},
                                                      {FVIRTKEY | FALT, VK_LEFT, 15388}});
    frame.setAccelTable(&frameTable);
    auto edit = Menu::createPopupMenu();
    edit->appendMenu(MF_STRING, 15304, "&New Record\tCtrl+M");  // the table's key wins
    edit->appendMenu(MF_STRING, 15343, "&First Record");
    edit->appendMenu(MF_STRING, 15303, "Undo Rec&ord\tCtrl+U");  // no key in the table: none shown
    auto bar = Menu::createMenu();
    bar->appendMenu(MF_POPUP, edit, "&Edit");
    frame.setMenu(bar);
    frame.show(SW_SHOW);
    // The part before the tab is kept and the part after it is rebuilt from the table: Ctrl+M
    // turns into Ctrl+N, a missing key is added, and Ctrl+U goes because the table has no entry
    // for 15303.
    EXPECT_EQ(Env::menuBar(frame, 0), (std::vector<std::string>{"&New Record\tCtrl+N (disabled)",
                                                                "&First Record\tCtrl+Shift+Up (disabled)",
                                                                "Undo Rec&ord (disabled)"}));
    frame.setFocus();
    env.key('N', kCtrl);
    env.key(VK_UP, kCtrl | kShift);
    env.key(VK_LEFT, kAlt);
    // 15388 stands in no menu, so its key has to work from the table alone.
    EXPECT_EQ(frame.commands, (std::vector<uint32_t>{15304, 15343, 15388}));
    // Not a key of another top-level window (a dialog's), nor one while a modal window runs.
    frame.commands.clear();
    Journal j;
    Probe dialog(j, "dialog");
    ASSERT_TRUE(dialog.make(nullptr, {50, 50, 250, 150}, WS_POPUP | WS_CAPTION));
    dialog.setFocus();
    env.key('N', kCtrl);
    frame.setFocus();
    // Disabling the frame is how a running modal window looks to it; the focus is set first, so it
    // is not a lack of focus that stops the key.
    frame.enable(false);
    env.key('N', kCtrl);
    frame.enable(true);
    // One check covers both presses, the one in the dialog and the one in the disabled frame,
    // since the list was cleared before them.
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_EQ(acceleratorText(FVIRTKEY | FALT, VK_RIGHT), "Alt+Right");
    // The function keys' codes are consecutive, so four past F1 is F5.
    EXPECT_EQ(acceleratorText(FVIRTKEY, VK_F1 + 4), "F5");
}

TEST(DropDown, AfterAPickWithTheMouseTheNextPressGoesWhereItIs) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;  // what ends the list, while the button is still down
        int sel;
    };
    // The selection starts at 0: Down and Return move it to 1 and take it, Escape leaves it at 0.
    for (const Case& c : {Case{"a pick", {VK_DOWN, VK_RETURN}, 1}, Case{"Escape", {VK_ESCAPE}, 0}}) {
        SCOPED_TRACE(c.what);
        Env env;
        NotifyForm form;
        ASSERT_TRUE(form.make());
        ComboBox combo;
        ASSERT_TRUE(combo.create(WS_VISIBLE | CBS_DROPDOWNLIST, {10, 10, 150, 210}, &form, 11566));
        for (const char* s : {"Ascending", "Descending"}) combo.addString(s);
        combo.setCurSel(0);
        Journal j;
        Probe other(j, "other");
        // Its rows 100 to 140 lie within the rectangle the combo is created with (10 to 210), so
        // the click at the end also shows that nothing of the drop-down still takes the mouse
        // there.
        ASSERT_TRUE(other.make(&form, {10, 100, 150, 140}));
        // The press opens the list, which has the mouse from then on: the box holds no grab.
        env.press(combo, {60, 10});
        EXPECT_TRUE(combo.getDroppedState());
        EXPECT_EQ(Window::capture(), nullptr);
        for (uint32_t k : c.keys) env.key(k);
        env.pump();
        // The button went down on the box but comes up outside it, so the box cannot count on a
        // release to end its press.
        env.releaseElsewhere();  // over the list
        EXPECT_FALSE(combo.getDroppedState());
        EXPECT_EQ(combo.getCurSel(), c.sel);
        env.click(other, {20, 20});
        ASSERT_FALSE(other.mouse.empty());
        EXPECT_EQ(other.mouse.front(), (std::pair<uint32_t, Point>{WM_LBUTTONDOWN, {20, 20}}));
    }
}

// Unlike the drop-down, the edit does hold the capture when the release goes missing. If the grab
// outlived the next press, that press would go to the edit and the probe's list would stay empty.
TEST(DropDown, AGrabWhoseReleaseTheLayerNeverSawEndsAtTheNextPress) {
    Env env;
    Journal j;
    NotifyForm form;
    ASSERT_TRUE(form.make());
    Edit edit;
    ASSERT_TRUE(edit.create(WS_VISIBLE | WS_BORDER, {10, 10, 200, 40}, &form, 100));
    Probe other(j, "other");
    ASSERT_TRUE(other.make(&form, {10, 100, 150, 140}));
    env.press(edit, {20, 10});
    EXPECT_EQ(Window::capture(), &edit);  // the control's press grab
    env.releaseElsewhere();
    env.click(other, {20, 20});
    ASSERT_FALSE(other.mouse.empty());
    EXPECT_EQ(other.mouse.front(), (std::pair<uint32_t, Point>{WM_LBUTTONDOWN, {20, 20}}));
}

}  // namespace
}  // namespace ovui::test
