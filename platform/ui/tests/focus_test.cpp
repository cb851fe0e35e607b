/*
 * Sends simulated clicks, moves and keys to small window trees and checks who ends up with the
 * focus, the capture, the cursor, context help and activation. Env is made first in every test,
 * then a Journal, then the Probe windows that write into it what they are told. The checks compare
 * the journal's order as well as the final state, because the window that loses something must
 * hear of it before the window that gains it.
 */
#include <gtest/gtest.h>

#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// Keeps the entries that contain part, in their order, so a test can ignore unrelated notices. It
// matches substrings: "focus" picks up both setfocus and killfocus.
Journal only(const Journal& j, const std::string& part) {
    Journal out;
    for (const std::string& s : j)
        if (s.find(part) != std::string::npos) out.push_back(s);
    return out;
}

TEST(Focus, KillGoesBeforeSetAndAClickDoesNotFocusAPlainWindow) {
    Env env;
    Journal j;
    Probe top(j, "top"), a(j, "a"), b(j, "b");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(a.make(&top, {0, 0, 100, 100}));
    ASSERT_TRUE(b.make(&top, {100, 0, 200, 100}));
    a.setFocus();
    b.setFocus();
    // The mark "<" names the window that had the focus before, ">" the one that gets it, and "-"
    // stands for no window.
    EXPECT_EQ(only(j, "focus"), (Journal{"a:setfocus<-", "a:killfocus>b", "b:setfocus<a"}));
    env.click(a, {5, 5});
    EXPECT_EQ(Window::focus(), &b);
    Window::clearFocus();
    EXPECT_EQ(Window::focus(), nullptr);
    EXPECT_EQ(only(j, "focus").back(), "b:killfocus>-");
}

TEST(Capture, RoutesOutsideAndTellsTheLoser) {
    Env env;
    Journal j;
    Probe top(j, "top"), a(j, "a"), b(j, "b");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(a.make(&top, {0, 0, 100, 100}));
    ASSERT_TRUE(b.make(&top, {100, 0, 200, 100}));
    a.noteMoves = true;
    a.setCapture();
    EXPECT_EQ(Window::capture(), &a);
    env.move(top, {150, 20});  // over b, and outside a
    ASSERT_EQ(a.mouse.size(), 1u);
    // The point was given in top's coordinates. Both origins coincide here, so 150 stays 150
    // although a is only 100 wide: captured points are not clamped to the window.
    EXPECT_EQ(a.mouse[0].second, (Point{150, 20}));  // in a's client coordinates
    b.setCapture();
    Window::releaseCapture();
    EXPECT_EQ(Window::capture(), nullptr);
    // A modal request takes the capture too.
    a.setCapture();
    env.modal.answer(ModalKind::Dialog, "23010", [](ModalRequest&) { return intptr_t(1); });
    ModalRequest request;
    request.key = "23010";
    request.owner = &top;
    EXPECT_EQ(runModal(request), 1);
    // The last entry comes from runModal: a held the capture again, and the modal request took it
    // away without giving it to another window.
    EXPECT_EQ(only(j, "capture"), (Journal{"a:capturechanged>b", "b:capturechanged>-", "a:capturechanged>-"}));
    EXPECT_TRUE(top.isEnabled());  // enabled again after the loop
}

TEST(Cursors, SetCursorLastsUntilTheNextMoveAndWaitCursorsNest) {
    Env env;
    Journal j;
    Probe top(j, "top");
    CreateParams p;
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    env.move(top, {5, 5});
    EXPECT_EQ(env.system.cursor(), Cursor::Arrow);
    EXPECT_EQ(system().setCursor(Cursor::Hand), Cursor::Arrow);
    EXPECT_EQ(env.system.cursor(), Cursor::Hand);
    env.move(top, {6, 6});
    EXPECT_EQ(env.system.cursor(), Cursor::Arrow);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            env.move(top, {7, 7});
            EXPECT_EQ(env.system.cursor(), Cursor::Wait);
        }
        // The inner scope has ended but the outer one still counts, so the next move must not
        // bring the arrow back.
        EXPECT_EQ(WaitCursor::depth(), 1);
        env.move(top, {8, 8});
        EXPECT_EQ(env.system.cursor(), Cursor::Wait);
    }
    EXPECT_EQ(env.system.cursor(), Cursor::Arrow);
}

TEST(ContextHelp, AClickAsksTheWindowsUnderThePointerAndIsNotDelivered) {
    Env env;
    Journal j;
    Probe top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(child.make(&top, {0, 0, 100, 100}));
    // Only top gets a help context. The click lands on child, so the request has to climb to the
    // parent to find 142515.
    top.helpContext = 142515;
    Application::enterContextHelpMode();
    EXPECT_TRUE(Application::contextHelpMode());
    env.move(top, {5, 5});
    EXPECT_EQ(env.system.cursor(), Cursor::Help);
    env.click(child, {5, 5});
    EXPECT_EQ(env.help.contexts, (std::vector<uint32_t>{142515}));
    EXPECT_TRUE(child.mouse.empty());
    EXPECT_FALSE(Application::contextHelpMode());
    // Escape ends the mode without help.
    Application::enterContextHelpMode();
    // With the focus here, an ordinary key would show up in child.keys; the empty list below
    // proves that Escape was consumed.
    child.setFocus();
    env.key(VK_ESCAPE);
    EXPECT_FALSE(Application::contextHelpMode());
    EXPECT_TRUE(child.keys.empty());
    EXPECT_EQ(env.help.contexts.size(), 1u);
}

TEST(Activation, ActivatingTellsBothWindows) {
    Env env;
    Journal j;
    Probe one(j, "one"), two(j, "two");
    ASSERT_TRUE(one.make(nullptr, {0, 0, 100, 100}));
    ASSERT_TRUE(two.make(nullptr, {200, 0, 300, 100}));
    one.activate();
    two.activate();
    EXPECT_EQ(Window::active(), &two);
    EXPECT_EQ(system().foregroundWindow(), &two);
    EXPECT_EQ(only(j, "activate"), (Journal{"one:activate<-", "one:deactivate>two", "two:activate<one"}));
}

}  // namespace
}  // namespace ovui::test
