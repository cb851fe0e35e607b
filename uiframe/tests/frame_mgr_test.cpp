/*
 * Checks when the frame manager counts the keyboard focus as its own: the focused window must have
 * the same top-level window as the application's main window. Two separate forms and a child of
 * the first take the focus in turn. The main window is read from the application object, so the
 * answer is 0 until one is set there, even with the focus in the right form.
 */
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/testing/env.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

TEST(FrameMgr, TheFocusCountsInsideTheMainWindowsTopLevelWindowOnly) {
    ovui::test::Env env;
    ovui::Application app;
    COVFrameMgr mgr;
    Form main, other;
    ASSERT_TRUE(main.make({0, 0, 200, 100}));
    ASSERT_TRUE(other.make({300, 0, 500, 100}));
    Canvas child;
    ASSERT_TRUE(MakeChild(child, main, {10, 10, 50, 50}));
    child.setFocus();
    EXPECT_EQ(mgr.GetMainWnd(), nullptr);
    EXPECT_EQ(mgr.IsFocusedWindow(), 0);  // no main window yet
    app.setMainWindow(&child);            // any window of it stands for its top-level window
    EXPECT_EQ(mgr.GetMainWnd(), &child);
    EXPECT_EQ(mgr.IsFocusedWindow(), 1);
    main.setFocus();
    EXPECT_EQ(mgr.IsFocusedWindow(), 1);
    other.setFocus();
    EXPECT_EQ(mgr.IsFocusedWindow(), 0);
    ovui::Window::clearFocus();
    EXPECT_EQ(mgr.IsFocusedWindow(), 0);
}

}  // namespace
}  // namespace uiframe::test
