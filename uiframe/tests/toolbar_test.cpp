// The toolbar on the applets fixture's pictures: button widths and zoom, the split grip with its
// drag line and clamps, insertion, the command states drawn and obeyed, customise mode's messages
// and drop places, hot tracking by the focus, tips kept on the screen, help and prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/feedback_line.h"
#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "platform/ui/tool_tip.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/toolbar_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// The centre of the "red" picture in its two forms: red in the colour picture of hot tracking and
// customise mode, black in the ordinary black and white one.
const Color kRed = Color::rgb(255, 0, 0), kBlack = Color::rgb(0, 0, 0);

// A text of exactly width pixels in font: runs of two letters tried in turn.
std::string TextOfWidth(const ovui::Font& font, int width) {
    // Tries the fewest wide letters first and measures the whole text. If 'o' were 7 pixels and
    // 'i' 3, a width of 20 would give "ooii", 14 + 6.
    for (int wide = 0; wide < 12; ++wide)
        for (int narrow = 0; narrow < 24; ++narrow) {
            const std::string text = std::string(size_t(wide), 'o') + std::string(size_t(narrow), 'i');
            if (!text.empty() && font.textExtent(text).cx == width) return text;
        }
    // No combination fits. A caller has to check for the empty text, since a button without
    // caption and picture is not made.
    return "";
}

using Toolbar = ToolbarTest;

TEST_F(Toolbar, AButtonIsAsWideAsItsCaptionAndPictureAndTheZoomScalesThePictures) {
    COVToolBar bar("Widths", mgr.get());
    const std::string twenty = TextOfWidth(ovui::System::menuFont(), 20);
    ASSERT_FALSE(twenty.empty());
    struct Case {
        const char* what;
        const char* bitmap;
        std::string caption;
        int made, width;
    };
    // A caption adds 10 pixels to its width and a picture 6 to its own; together they add 15, so
    // 20 + 16 + 15 = 51. With neither a caption nor a picture that is found, AddButton returns 0
    // and adds nothing.
    const Case cases[] = {
        {"a 20 pixel caption", "", twenty, 1, 30},
        {"a 16 pixel picture", "red", "", 1, 22},
        {"both", "red", twenty, 1, 51},
        {"neither", "", "", 0, 0},
        {"a picture the category does not hold", "mauve", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bar.AddButton(c.what, kEnabled, c.bitmap, c.caption.c_str(), "", "", 0), c.made);
    }
    bar.AddSeparator();
    ASSERT_TRUE(Place(bar));
    const std::vector<int> widths = {30, 22, 51, 4};
    // Three of the five cases made a button, and the separator, 4 pixels wide, is the fourth.
    ASSERT_EQ(bar.GetButtonCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.GetButton(i)->m_rect.width(), widths[size_t(i)]) << i;
    // Each follows the one before after a gap of 3, the first one past the gripper.
    EXPECT_EQ(bar.GetButton(0)->m_rect.left, bar.GetButtonsRect().left + 1);
    EXPECT_EQ(bar.GetButton(1)->m_rect.left, bar.GetButton(0)->m_rect.right + 3);

    // Zoom scales the pictures but not the captions or the room around them: 32 + 6 = 38 for the
    // picture alone, and 20 + 32 + 15 = 67 with the caption.
    EXPECT_EQ(bar.SetZoomFactor(2), 1);
    EXPECT_EQ(bar.GetButton(1)->m_nImageWidth, 32);
    EXPECT_EQ(bar.GetButton(1)->m_pGrayImage->GetHeight(), 32);
    EXPECT_EQ(bar.GetButton(1)->m_rect.width(), 38);
    EXPECT_EQ(bar.GetButton(2)->m_rect.width(), 67);
    // A refused factor returns 0 and leaves the zoom in force as it was.
    for (int factor : {0, 11}) {
        EXPECT_EQ(bar.SetZoomFactor(factor), 0) << factor;
        EXPECT_EQ(bar.GetZoomFactor(), 2);
    }
    EXPECT_EQ(bar.SetNormalZoom(), 1);
    EXPECT_EQ(bar.GetButton(1)->m_rect.width(), 22);
}

TEST_F(Toolbar, TheGripSplitsTheBarHidesWhatPassesItAndIsDraggedWithinItsBounds) {
    MainClientWidth(600);
    GripBar bar(mgr.get(), 77);
    // Twenty-four buttons of 22 pixels with 23 gaps of 3 take 597 pixels, well past the grip at 77
    // percent of 600, which is 462, so some of them must be hidden.
    for (int i = 0; i < 24; ++i) bar.AddButton("Step", kEnabled, "red", "", "", "", 0);
    ASSERT_TRUE(Place(bar));
    ASSERT_EQ(bar.clientRect().width(), 600);
    EXPECT_EQ(bar.GetGripX(), 462);
    EXPECT_EQ(bar.GetGripRect().left, 462);
    EXPECT_EQ(bar.GetGripRect().width(), 6);
    EXPECT_EQ(bar.IsTruncated(), 1);
    const ovui::test::Picture picture = ovui::test::Env::render(bar);
    int shown = 0;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const COVToolBarBtn& b = *bar.GetButton(i);
        SCOPED_TRACE(i);
        // A button needs 6 pixels of room before the grip: with its right edge at 456 it still
        // shows, at 457 it is hidden.
        EXPECT_EQ(b.m_bHidden, b.m_rect.right > 462 - 6 ? 1 : 0);
        // A hidden button is neither hit nor drawn.
        EXPECT_EQ(bar.GetButtonAt(Centre(b.m_rect)), b.m_bHidden ? nullptr : &b);
        // The last buttons may lie beyond the rendered width, where there is no pixel to read.
        if (ImageCentre(b).x < picture.size().cx) {
            EXPECT_EQ(picture.pixel(ImageCentre(b).x, ImageCentre(b).y) == kBlack, !b.m_bHidden);
        }
        shown += !b.m_bHidden;
    }
    EXPECT_GT(shown, 0);

    struct Drag {
        const char* what;
        int to;  // the pointer's x at the release
        int grip, percent;
    };
    // The percentage is not worked out from the clamped place: 13 of 600 pixels would be 2 percent
    // and 589 would be 98, yet 1 and 99 are expected. The unclamped middle agrees with itself, 300
    // being 50 percent.
    const Drag drags[] = {
        {"to x 5: the left bound", 5, 13, 1},
        {"to the far right: 99 percent, the right bound", 600, 589, 99},
        {"to the middle", 300, 300, 50},
    };
    const int y = Centre(bar.GetGripRect()).y;
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        // The press lands 2 pixels inside the 6 pixel grip, wherever the drag before left it.
        env.press(bar, {bar.GetGripX() + 2, y});
        ASSERT_NE(bar.GetDragLine(), nullptr);
        // The cursor is moved while the button is still held, and the idle pass lets the drag line
        // catch up before its place is checked.
        env.setCursorPos(bar.clientToScreen(Point{d.to, y}));
        env.idle();
        // The line at the clamped place, 4 pixels wide over the main window.
        const Rect line = bar.GetDragLine()->rect();
        EXPECT_TRUE(bar.GetDragLine()->isShown());
        // The line starts one pixel left of the grip's future place. It is measured in the main
        // window's client coordinates, so the grip's x is mapped there first.
        EXPECT_EQ(line.left + 1, InMain(bar, {d.grip, 0}).x);
        EXPECT_EQ(line.width(), 4);
        env.release(bar, {d.to, y});
        EXPECT_FALSE(bar.GetDragLine()->isShown());
        EXPECT_EQ(bar.GetGripX(), d.grip);
        EXPECT_EQ(bar.GetGripPercent(), d.percent);
        EXPECT_EQ(bar.HasUserMovedGrip(), 1);
    }
}

TEST_F(Toolbar, InsertingOutsideTheButtonsAppendsAndRemovingRenumbers) {
    COVToolBar bar("Order", mgr.get());
    for (const char* caption : {"A", "B"}) bar.AddButton(caption, kEnabled, "", caption, "", "", 0);
    struct Case {
        int index;
        const char* caption;
        const char* want;
    };
    // The cases build on each other. Index -1 and an index equal to the count both append; any
    // other here inserts before the button at that place, so F at 2 turns EABCD into EAFBCD.
    const Case cases[] = {{-1, "C", "ABC"}, {3, "D", "ABCD"}, {0, "E", "EABCD"}, {2, "F", "EAFBCD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(bar.InsertButton(c.index, c.caption, kEnabled, "", c.caption, "", "", 0), 1);
        std::string order;
        for (int i = 0; i < bar.GetButtonCount(); ++i) {
            EXPECT_EQ(bar.GetButton(i)->m_nIndex, i);
            order += bar.GetButton(i)->m_strCaption;
        }
        EXPECT_EQ(order, c.want);
    }
    // The separator goes between E and A, and RemoveButton takes it out again.
    bar.InsertSeparator(1);
    EXPECT_EQ(bar.GetButton(1)->IsSeparator(), 1);
    bar.RemoveButton(1);
    // Every button here has this id, so E, the first, goes and AFBCD remains: A at 0, C at 3 and
    // nothing at index 5.
    bar.RemoveButtonId(kEnabled);  // the first with that id
    EXPECT_EQ(bar.GetButton(0)->m_strCaption, "A");
    EXPECT_EQ(bar.GetButton(3)->m_nIndex, 3);
    EXPECT_EQ(bar.GetButton(5), nullptr);
}

TEST_F(Toolbar, OnlyAnUpdateHandlerEnablesAButtonAndCustomisingShowsEveryButtonEnabled) {
    COVToolBar bar("States", mgr.get());
    bar.AddButton("Enabled", kEnabled, "red", "", "", "", 0);
    bar.AddButton("Handler only", kHandlerOnly, "red", "", "", "", 0);
    bar.AddButton("No handler", kNoHandler, "red", "", "", "", 0);
    ASSERT_TRUE(Place(bar));
    // Anything recorded while the bar was set up is dropped, so the check for emptiness below
    // concerns the clicks alone.
    main.methodCommands.clear();
    struct Case {
        int button;
        int enabled;
        Color drawn;  // the picture's centre: black-and-white, or the grey copy's shadow
    };
    const Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    // A command handler without an update handler leaves the button as disabled as no handler at
    // all.
    const Case cases[] = {{0, 1, kBlack}, {1, 0, shadow}, {2, 0, shadow}};
    // Rendered before the clicks bring the pointer over a button, because a hot button would show
    // its colour picture instead of the black and white one.
    const ovui::test::Picture picture = ovui::test::Env::render(bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const COVToolBarBtn& b = *bar.GetButton(c.button);
        EXPECT_EQ(b.m_bEnabled, c.enabled);
        EXPECT_EQ(picture.pixel(ImageCentre(b).x, ImageCentre(b).y), c.drawn);
        // The picture's margin is transparent: the bar's face shows.
        EXPECT_EQ(picture.pixel(b.m_ptImage.x, b.m_ptImage.y), ovui::System::sysColor(ovui::COLOR_BTNFACE));
        env.click(bar, Centre(b.m_rect));
        env.pump();
    }
    // Only the enabled button's press and release reached the main window.
    EXPECT_EQ(shell.commands, (std::vector<uint32_t>{kEnabled}));
    EXPECT_TRUE(main.methodCommands.empty());
    // A press followed by a release off the button sends nothing.
    env.press(bar, Centre(bar.GetButton(0)->m_rect));
    // The release lands near the bar's right end, past the three buttons, so the press is
    // abandoned and the count of commands stays at one.
    env.release(bar, {bar.clientRect().right - 2, 5});
    env.pump();
    EXPECT_EQ(shell.commands.size(), 1u);

    MessageWindow dialog({COVToolBar::kMsgCustomizeButton, COVToolBar::kMsgCustomizeNone});
    ASSERT_TRUE(dialog.make());
    bar.SetCustomizing(&dialog);
    const ovui::test::Picture customizing = ovui::test::Env::render(bar);
    for (int i = 0; i < 3; ++i) {
        const COVToolBarBtn& b = *bar.GetButton(i);
        // Customise mode draws the colour picture even for the two disabled buttons, so the user
        // can see and move them.
        EXPECT_EQ(customizing.pixel(ImageCentre(b).x, ImageCentre(b).y), kRed) << i;
    }
    // The dialog is declared after the bar and so destroyed before it; leaving the mode here keeps
    // the bar from holding a pointer to a window that is gone.
    bar.SetCustomizing(nullptr);
}

TEST_F(Toolbar, CustomiseModeReportsPressesAndGivesTheDropPlaces) {
    COVToolBar bar("Custom", mgr.get());
    for (const char* caption : {"One", "Two", "Three"}) bar.AddButton(caption, kEnabled, "", caption, "", "", 0);
    ASSERT_TRUE(Place(bar));
    MessageWindow dialog({COVToolBar::kMsgCustomizeButton, COVToolBar::kMsgCustomizeNone});
    ASSERT_TRUE(dialog.make());
    // A drop place can be set only in customise mode; before that the call returns 0.
    EXPECT_EQ(bar.SetActiveIndex(1), 0);  // not customising
    bar.SetCustomizing(&dialog);
    const COVToolBarBtn* two = bar.GetButton(1);
    env.click(bar, Centre(two->m_rect));
    env.click(bar, {bar.clientRect().right - 5, 5});
    // Two clicks give two messages, so the releases add none. The press on a button carries the
    // button's address in lParam, the press beside the buttons carries 0.
    ASSERT_EQ(dialog.got.size(), 2u);
    EXPECT_EQ(dialog.got[0].message, 1525u);
    EXPECT_EQ(dialog.got[0].lParam, reinterpret_cast<intptr_t>(two));
    EXPECT_EQ(dialog.got[1].message, 1526u);
    EXPECT_EQ(dialog.got[1].lParam, 0);
    EXPECT_EQ(bar.GetHotButton(), nullptr);  // the press on no button made none active
    env.pump();
    EXPECT_TRUE(shell.commands.empty());

    const Rect last = bar.GetButton(2)->m_rect, area = bar.GetButtonsRect();
    struct Case {
        const char* what;
        Point at;
        int index;
    };
    // The second half of the last button still gives 2, the place before it; a point past its
    // right edge gives 3, the place after. The area's bottom and the bar's right edge already
    // count as outside and give -1.
    const Case cases[] = {
        {"before the button area", {area.left - 1, 8}, -1},
        {"over the first half of the first button", {bar.GetButton(0)->m_rect.left + 1, 8}, 0},
        {"over the second half of the last button", {last.right - 2, 8}, 2},
        {"beyond the last button", {last.right + 1, 8}, 3},
        {"below the button area", {last.left, area.bottom}, -1},
        {"at the bar's right edge", {bar.GetBarRect().right, 8}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(bar.GetDropIndex(c.at), c.index) << c.what;
    // The marker: at the area's start, between buttons, at the area's end.
    struct Marker {
        int index;
        int left;
    };
    // The marker is 3 pixels wide, as wide as the gap between buttons, so for index 2 it fills the
    // gap before the third button. Index 3, the count, puts it against the area's end.
    const Marker markers[] = {{0, area.left}, {2, last.left - 3}, {3, area.right - 3}};
    for (const Marker& m : markers) {
        EXPECT_EQ(bar.SetActiveIndex(m.index), 1);
        EXPECT_EQ(bar.GetDropMarker(), (Rect{m.left, area.top + 1, m.left + 3, area.bottom - 1})) << m.index;
    }
    const ovui::test::Picture picture = ovui::test::Env::render(bar);
    // The loop ended with index 3, so its marker is the one drawn. The point is its middle column
    // and its lowest row, since the rectangle's bottom is exclusive.
    EXPECT_EQ(picture.pixel(area.right - 2, area.bottom - 2), kBlack);
    // Index -1 is accepted and takes the marker away.
    EXPECT_EQ(bar.SetActiveIndex(-1), 1);
    EXPECT_TRUE(bar.GetDropMarker().isEmpty());
    bar.SetCustomizing(nullptr);
}

TEST_F(Toolbar, HotTrackingFollowsTheCursorWhileTheMainWindowHasTheFocus) {
    COVToolBar bar("Hot", mgr.get());
    bar.AddButton("Red", kEnabled, "red", "", "", "", 0);
    bar.AddButton("Grey", kNoHandler, "red", "", "", "", 0);
    ASSERT_TRUE(Place(bar));
    const COVToolBarBtn* red = bar.GetButton(0);
    struct Step {
        const char* what;
        bool focused;
        int button;  // under the cursor, -1 none
        const COVToolBarBtn* hot;
    };
    const Step steps[] = {
        {"over an enabled button", true, 0, red},
        {"over a disabled one", true, 1, nullptr},
        {"back over the enabled one", true, 0, red},
        {"without the focus", false, 0, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.focused) main.setFocus();
        else ovui::Window::clearFocus();
        // The pointer leaves the buttons first, so every step enters its button anew under the
        // focus just set.
        Hover(bar, {0, 0});
        Hover(bar, Centre(bar.GetButton(s.button)->m_rect));
        EXPECT_EQ(bar.GetHotButton(), s.hot);
    }
    // The last step took the focus away, and without it no button turns hot for the picture.
    main.setFocus();
    Hover(bar, {0, 0});
    Hover(bar, Centre(red->m_rect));
    // Hot: the colour picture and a raised frame.
    const ovui::test::Picture picture = ovui::test::Env::render(bar);
    EXPECT_EQ(picture.pixel(ImageCentre(*red).x, ImageCentre(*red).y), kRed);
    EXPECT_EQ(picture.pixel(red->m_rect.left, red->m_rect.top + 3), ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT));
}

TEST_F(Toolbar, ATipShowsAfterTheDelayInsideTheScreenCutToEightyCharacters) {
    COVToolBar bar("Tips", mgr.get());
    // 79 letters and a two-byte letter: the cut keeps it whole, a further letter goes.
    const std::string long80 = std::string(79, 'a') + "\xC3\xA9" + "z";
    bar.AddButton("Short", kEnabled, "red", "", "Count the loaves again", "", 0);
    bar.AddButton("Long", kEnabled + 10, "red", "", long80.c_str(), "", 0);
    ASSERT_TRUE(Place(bar));
    const ovui::Size screen = env.system.screenSize();
    struct Case {
        const char* what;
        Point mainAt;  // the main window's top-left corner on the screen
        int button;
        std::string tip;
    };
    // The second place leaves 40 pixels of the main window on the screen and the third 30, so the
    // tip has to be shifted to fit. The cut is 80 characters but 81 bytes, 79 plus the two of the
    // last letter.
    const Case cases[] = {
        {"in the middle of the screen", {100, 100}, 0, "Count the loaves again"},
        {"at the screen's right edge", {screen.cx - 40, 100}, 0, "Count the loaves again"},
        {"at the screen's bottom", {100, screen.cy - 30}, 1, long80.substr(0, 81)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect w = main.windowRect();
        main.moveWindow({c.mainAt.x, c.mainAt.y, c.mainAt.x + w.width(), c.mainAt.y + w.height()});
        env.pump();
        env.move(bar, {0, 0});
        env.move(bar, Centre(bar.GetButton(c.button)->m_rect));
        env.idle();
        const ovui::ToolTipCtl* tips = bar.GetToolTipCtl();
        ASSERT_NE(tips, nullptr);
        // The delay equals the double-click time exactly: one tick short of it the tip is still
        // hidden, and the next tick shows it.
        env.advance(env.system.doubleClickTime() - 1);
        EXPECT_FALSE(tips->isShown());
        env.advance(1);
        ASSERT_TRUE(tips->isShown());
        EXPECT_EQ(tips->shownText(), c.tip);
        const Rect tip = tips->tipRect();
        EXPECT_GE(tip.left, 0);
        EXPECT_LE(tip.right, screen.cx);
        EXPECT_LE(tip.bottom, screen.cy);
        // A long wait, because the next case begins by expecting the tip to be hidden.
        env.advance(20 * env.system.doubleClickTime());
    }
}

TEST_F(Toolbar, HelpIsTheButtonsAndCaptionsArePlainTextButOnTheMenusBar) {
    COVToolBar plain("Plain", mgr.get()), menu("MENU", mgr.get());
    for (COVToolBar* bar : {&plain, &menu}) {
        bar->AddButton("File", kEnabled, "", "&File", "", "", 77);
        // Both bars live in the same main window, so each needs its own control id.
        ASSERT_TRUE(Place(*bar, bar == &menu ? 59421 : 59420));
    }
    const ovui::Font& font = ovui::System::menuFont();
    EXPECT_EQ(plain.font(), &font);
    EXPECT_EQ(plain.GetButton(0)->m_nCaptionWidth, font.textExtent("&File").cx);
    // The bar named MENU treats the ampersand as a prefix and measures "File"; on another bar it
    // is ordinary text and takes up width.
    EXPECT_EQ(menu.GetButton(0)->m_nCaptionWidth, font.textExtent("File").cx);
    // The answer is the help id given as the last argument of AddButton; a point off the buttons
    // gives 65536.
    EXPECT_EQ(plain.sendMessage(ovui::WM_HELPHITTEST, 0, ovui::makeLParam(Centre(plain.GetButton(0)->m_rect).x, 8)), 77);
    EXPECT_EQ(plain.sendMessage(ovui::WM_HELPHITTEST, 0, ovui::makeLParam(plain.clientRect().right - 3, 8)), 65536);
    // The bar is at least as high as its tallest picture needs, and as high as asked.
    plain.SetHeight(40);
    EXPECT_EQ(plain.calcFixedLayout(true, true).cy, 40);
    // Zero withdraws the requested height, and the larger of the bar's minimum and the template's
    // height applies again.
    plain.SetHeight(0);
    EXPECT_EQ(plain.calcFixedLayout(true, true).cy, std::max(plain.GetMinHeight(), plain.templateSize().cy));
    COVToolBar* found = nullptr;
    // The lookups are static and search the existing bars, by name without regard to case or by a
    // screen point. An empty name finds nothing and returns 0.
    EXPECT_EQ(COVToolBar::GetToolbarName("menu", found), 1);
    EXPECT_EQ(found, &menu);
    EXPECT_EQ(COVToolBar::GetToolbarAt(plain.clientToScreen(Point{3, 3}), found), 1);
    EXPECT_EQ(found, &plain);
    EXPECT_EQ(COVToolBar::GetToolbarName("", found), 0);
}

}  // namespace
}  // namespace uiframe::test
