/*
 * Tests when tool tips appear, what they say and where they lie. The first test lets a top window
 * manage tips for its children, with texts taken from string resources by control id; the others
 * drive a ToolTipCtl directly, handing it mouse messages through relayEvent. The virtual clock is
 * stepped to just before and then onto each deadline, so a delay that is off by 1 ms fails.
 */
#include <gtest/gtest.h>

#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {
namespace {

TEST(ToolTips, ShownAfterTheDoubleClickTimeAndGoneAfterTenTimesIt) {
    Env env;
    MemoryResources strings;
    // The tip is the part after the line break, here "Messages".
    strings.addString(11365, "Message counter\nMessages");
    Canvas top, pane, plain;
    ASSERT_TRUE(top.make({0, 0, 200, 100}));
    ASSERT_TRUE(pane.make({10, 10, 60, 40}, Color::rgb(200, 200, 200), &top));
    pane.setControlId(11365);
    ASSERT_TRUE(plain.make({100, 10, 150, 40}, Color::rgb(200, 200, 200), &top));
    plain.setControlId(11366);  // no string: no tip
    top.activate();
    top.enableToolTips(true);
    const ToolTipCtl* tips = top.toolTips();
    ASSERT_NE(tips, nullptr);

    env.move(pane, {5, 5});
    env.advance(499);
    EXPECT_FALSE(tips->isShown());
    env.advance(1);
    EXPECT_TRUE(tips->isShown());
    EXPECT_EQ(tips->shownText(), "Messages");
    // Under the pointer.
    const Point screen = pane.clientToScreen(Point{5, 5});
    EXPECT_GE(tips->tipRect().top, screen.y);
    // With the 500 ms delay, ten times is 5000 ms: still shown at 4999, gone 1 ms later.
    env.advance(4999);
    EXPECT_TRUE(tips->isShown());
    env.advance(1);
    EXPECT_FALSE(tips->isShown());

    // A window without a string shows nothing; a press ends a waiting tip.
    env.move(plain, {5, 5});
    env.advance(1000);
    EXPECT_FALSE(tips->isShown());
    env.move(pane, {6, 6});
    // 200 ms is less than the delay, so the click meets a tip that is waiting and not yet shown.
    env.advance(200);
    env.click(pane, {6, 6});
    env.advance(1000);
    EXPECT_FALSE(tips->isShown());
}

TEST(ToolTips, ControlOfToolsWithTextsAndCallbacks) {
    Env env;
    Canvas bar;
    ASSERT_TRUE(bar.make({0, 0, 200, 30}));
    bar.activate();
    ToolTipCtl tips(&bar);
    tips.addTool(1, {0, 0, 50, 30}, "<b>Save</b>");  // plain text, shown as typed
    tips.addTool(2, {50, 0, 100, 30}, [](uint32_t id) { return "Tool " + std::to_string(id); });
    auto moveTo = [&](Point p) {
        // The message carries the point twice, in client coordinates in its parameter and in
        // screen coordinates as its position.
        Message m{bar.id(), WM_MOUSEMOVE, 0, makeLParam(p.x, p.y), 0, bar.clientToScreen(p)};
        tips.relayEvent(m);
    };
    moveTo({10, 10});
    env.advance(500);
    EXPECT_EQ(tips.shownText(), "<b>Save</b>");
    moveTo({60, 10});
    EXPECT_FALSE(tips.isShown());
    env.advance(500);
    EXPECT_EQ(tips.shownText(), "Tool 2");
    // Tool 2 now covers x from 150 to 200, so the next move, to x 60, is over no tool and the tip
    // goes.
    tips.setToolRect(2, {150, 0, 200, 30});
    moveTo({60, 11});
    EXPECT_FALSE(tips.isShown());
    // Inactive owner: no tip unless always.
    Canvas other;
    ASSERT_TRUE(other.make({300, 0, 400, 50}));
    other.activate();
    moveTo({160, 10});
    env.advance(500);
    EXPECT_FALSE(tips.isShown());
    tips.setAlwaysTip(true);
    moveTo({10, 10});
    env.advance(500);
    EXPECT_TRUE(tips.isShown());
    EXPECT_EQ(Window::active(), &other);  // shown without activation
    tips.delTool(1);
    EXPECT_FALSE(tips.isShown());
}

TEST(ToolTips, ATipNearTheScreensEdgeIsMovedBackInside) {
    Env env;
    const Size screen = env.system.screenSize();
    struct Case {
        const char* what;
        Rect window;  // on the screen
        bool above;   // the tip above the pointer
    };
    // The pointer is 20 pixels into each window, near the window's far corner. At the right edge
    // there is room below, so the tip only shifts left; at the bottom it must go above the
    // pointer.
    const Case cases[] = {
        {"at the right edge", {screen.cx - 30, 100, screen.cx, 130}, false},
        {"at the bottom", {100, screen.cy - 30, 300, screen.cy}, true},
        {"in the corner", {screen.cx - 30, screen.cy - 30, screen.cx, screen.cy}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas bar;
        ASSERT_TRUE(bar.make(c.window));
        bar.activate();
        ToolTipCtl tips(&bar);
        tips.addTool(1, {0, 0, 30, 30}, "A tip somewhat wider than the window it is for");
        const Point pointer = bar.clientToScreen(Point{20, 20});
        tips.relayEvent(Message{bar.id(), WM_MOUSEMOVE, 0, makeLParam(20, 20), 0, pointer});
        env.advance(500);
        ASSERT_TRUE(tips.isShown());
        const Rect tip = tips.tipRect();
        EXPECT_GE(tip.left, 0);
        EXPECT_LE(tip.right, screen.cx);
        EXPECT_LE(tip.bottom, screen.cy);
        // Comparing with c.above checks both directions: a tip put above without need fails as
        // well.
        EXPECT_EQ(tip.bottom <= pointer.y, c.above);
    }
}

}  // namespace
}  // namespace ovui::test
