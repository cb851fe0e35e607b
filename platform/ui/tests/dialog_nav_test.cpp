/*
 * Presses dialog keys and checks where the focus goes and which commands the dialog receives.
 * NavDialog hands each message to isDialogMessage before it is dispatched, and NavControl answers
 * with a settable dialog code that claims keys for itself. Window styles and creation order define
 * the tab stops, the groups and the control that belongs to a label.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/static_control.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

class NavControl : public Probe {
public:
    using Probe::Probe;
    // Returned to the dialog code query; it decides whether arrows or Enter reach the control or
    // are used for navigation.
    intptr_t dlgCode = 0;
    int selectAll = 0;

protected:
    intptr_t onGetDlgCode() override { return dlgCode; }
    intptr_t onMessage(const Message& m) override {
        // The range from 0 to -1 means the whole text, which is how the navigation selects an
        // edit's content on arrival.
        if (m.message == EM_SETSEL && m.wParam == 0 && m.lParam == -1) ++selectAll;
        return 0;
    }
};

class NavDialog : public Probe {
public:
    using Probe::Probe;
    uint32_t defaultId = 0;
    std::vector<uint32_t> commands;

protected:
    // The default id is passed anew with each message, so a test can change it between two key
    // presses.
    bool preTranslateMessage(Message& m) override { return isDialogMessage(this, m, defaultId); }
    bool onCommand(uint32_t id, uint32_t, Window*) override {
        commands.push_back(id);
        return true;
    }
};

TEST(DialogNavigation, TabArrowsEnterAndEscapeFollowTheWindowSystemsRules) {
    Env env;
    Journal j;
    NavDialog dlg(j, "dlg");
    NavControl edit(j, "edit"), radio1(j, "r1"), radio2(j, "r2"), grid(j, "grid"), ok(j, "ok");
    ASSERT_TRUE(dlg.make(nullptr, {0, 0, 300, 200}));
    ASSERT_TRUE(edit.make(&dlg, {0, 0, 50, 20}, WS_TABSTOP | WS_GROUP, 100));
    ASSERT_TRUE(radio1.make(&dlg, {0, 30, 50, 50}, WS_TABSTOP | WS_GROUP, 101));
    // Without WS_GROUP this one belongs to the group that radio1 opened, and the grid's WS_GROUP
    // closes it. Having no WS_TABSTOP, it is reached by arrow and not by Tab.
    ASSERT_TRUE(radio2.make(&dlg, {0, 60, 50, 80}, 0, 102));
    ASSERT_TRUE(grid.make(&dlg, {0, 90, 50, 110}, WS_TABSTOP | WS_GROUP, 103));
    ASSERT_TRUE(ok.make(&dlg, {0, 120, 50, 140}, WS_TABSTOP | WS_GROUP, 1));
    edit.dlgCode = DLGC_HASSETSEL;
    grid.dlgCode = DLGC_WANTARROWS;
    edit.setFocus();
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), &radio1);
    env.key(VK_DOWN);  // within the group
    EXPECT_EQ(Window::focus(), &radio2);
    env.key(VK_DOWN);  // wraps in the group
    EXPECT_EQ(Window::focus(), &radio1);
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), &grid);
    env.key(VK_DOWN);  // the grid wants its arrows
    EXPECT_EQ(Window::focus(), &grid);
    EXPECT_EQ(grid.keys.back(), VK_DOWN);
    env.key(VK_TAB);
    env.key(VK_TAB);  // wraps to the edit, which selects all
    EXPECT_EQ(Window::focus(), &edit);
    EXPECT_EQ(edit.selectAll, 1);
    env.key(VK_TAB, kShift);
    EXPECT_EQ(Window::focus(), &ok);
    env.key(VK_RETURN);
    dlg.defaultId = 101;
    env.key(VK_RETURN);
    env.key(VK_ESCAPE);
    // The first Enter runs the focused OK button, id 1; the second runs the default id, 101, which
    // has been set since; Escape runs the cancel id, 2.
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{1, 101, 2}));
    // A control that wants every key keeps Enter.
    edit.dlgCode = DLGC_WANTALLKEYS;
    edit.setFocus();
    env.key(VK_RETURN);
    EXPECT_EQ(dlg.commands.size(), 3u);
}

TEST(DialogNavigation, AltAndAnUnderlinedLetterReachesItsButtonOrTheControlAfterItsLabel) {
    Env env;
    Journal j;
    NavDialog dlg(j, "dlg");
    ASSERT_TRUE(dlg.make(nullptr, {0, 0, 300, 200}));
    Static label, plain;
    NavControl edit(j, "edit");
    Button agree, check, off, amp;
    // The label is created directly before the edit, and this order is what ties Alt+U to the
    // edit.
    ASSERT_TRUE(label.create("&User name:", WS_CHILD | WS_VISIBLE, {0, 0, 60, 20}, &dlg, 10));
    ASSERT_TRUE(edit.make(&dlg, {70, 0, 150, 20}, WS_TABSTOP | WS_GROUP, 11));
    ASSERT_TRUE(plain.create("&Name", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, {0, 30, 60, 50}, &dlg, 12));
    ASSERT_TRUE(check.create("&Keep", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, {0, 60, 60, 80}, &dlg, 13));
    ASSERT_TRUE(off.create("&Off", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, {0, 90, 60, 110}, &dlg, 14));
    ASSERT_TRUE(amp.create("R&&D", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 120, 60, 140}, &dlg, 15));
    ASSERT_TRUE(agree.create("I &Agree", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {0, 150, 60, 170}, &dlg, 16));
    check.setFocus();
    env.key('A', kAlt);  // the push button is clicked, the focus stays
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{16}));
    EXPECT_EQ(Window::focus(), &check);
    env.key('U', kAlt);  // the label's next control takes the focus
    EXPECT_EQ(Window::focus(), &edit);
    env.key('K', kAlt);  // the check box takes the focus and is checked
    EXPECT_EQ(Window::focus(), &check);
    EXPECT_EQ(check.getCheck(), BST_CHECKED);
    // No control underlines these: a label without prefixes, a disabled button, a doubled ampersand.
    for (uint32_t key : {uint32_t('N'), uint32_t('O'), uint32_t('D')}) env.key(key, kAlt);
    // The 16 is the Agree button and the 13 the check box, which reports its click as well as
    // taking the focus. The three letters above add no command.
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{16, 13}));
    EXPECT_EQ(Window::focus(), &check);
}

}  // namespace
}  // namespace ovui::test
