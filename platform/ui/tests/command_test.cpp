/*
 * Sends WM_COMMAND messages, update requests and idle passes to test windows and checks which
 * virtual functions they reach. A Host writes each command call into its own list and answers for
 * two ids, one it runs and one whose state it updates. ButtonUI plays the element that such an
 * update may enable, and the shared Journal shows which windows an idle pass visited.
 */
#include <gtest/gtest.h>

#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

class Host : public Probe {
public:
    using Probe::Probe;
    uint32_t handles = 0;        // the command this window runs
    uint32_t updates = 0;        // the command whose state it updates
    std::vector<std::string> calls;

protected:
    bool onCommand(uint32_t id, uint32_t code, Window* ctl) override {
        calls.push_back("command " + std::to_string(id) + (ctl ? " from control" : ""));
        return Window::onCommand(id, code, ctl);
    }
    // The two ids are independent: handles answers CN_COMMAND and CN_HAS_HANDLER, while updates
    // answers CN_UPDATE_COMMAND_UI, and that only with a ui to enable.
    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* ui) override {
        calls.push_back("cmdmsg " + std::to_string(id) + "/" + std::to_string(code));
        if (code == CN_UPDATE_COMMAND_UI && id == updates && ui) {
            ui->enable(true);
            return true;
        }
        return (code == CN_COMMAND || code == CN_HAS_HANDLER) && id == handles;
    }
    void onIdleUpdateCmdUI() override { note("idleupdate"); }
};

// Starts disabled, as toolbar buttons do, and shows what the update made of it.
class ButtonUI : public CmdUI {
public:
    using CmdUI::CmdUI;
    bool enabled = false;
    void enable(bool on) override {
        CmdUI::enable(on);
        enabled = on;
    }
};

TEST(CommandRouting, AControlsCommandReachesItsParentThenTheChain) {
    Env env;
    Journal j;
    Host top(j, "top"), button(j, "button");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    ASSERT_TRUE(button.make(&top, {0, 0, 20, 20}, 0, 15300));
    top.handles = 15300;
    // The button's id in lParam makes this a control's command, so onCommand receives a window;
    // the sends below pass 0 and are recorded without "from control".
    const intptr_t r = top.sendMessage(WM_COMMAND, makeWParam(15300, 0), intptr_t(button.id()));
    EXPECT_EQ(r, 0);  // handled
    EXPECT_EQ(top.calls, (std::vector<std::string>{"command 15300 from control", "cmdmsg 15300/0"}));
    top.calls.clear();
    // Menus (code 0) and accelerators (code 1) run the command as such.
    for (uint32_t code : {0u, 1u}) {
        top.calls.clear();
        EXPECT_EQ(top.sendMessage(WM_COMMAND, makeWParam(15300, code), 0), 0);
        // The accelerator's code 1 goes no further than onCommand: onCmdMsg gets 0 in both rounds,
        // so one handler serves menu and accelerator.
        EXPECT_EQ(top.calls, (std::vector<std::string>{"command 15300", "cmdmsg 15300/0"}));
    }
    top.calls.clear();
    EXPECT_EQ(top.sendMessage(WM_COMMAND, makeWParam(15316, 0), 0), 1);  // no handler
    EXPECT_EQ(env.log().count(Log::Entry::Command, 15316), 1);
}

TEST(CommandRouting, AnUpdateWithoutHandlerLeavesTheElementDisabled) {
    Env env;
    Journal j;
    Host top(j, "top");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    top.handles = 15315;  // a command handler, but no update handler
    ButtonUI unhandled(15315);
    // Updates is still 0 here, so the Host returns false for 15315 and leaves the element alone,
    // although it would run the same id as a command.
    EXPECT_FALSE(unhandled.doUpdate(top));
    EXPECT_FALSE(unhandled.enabled);
    EXPECT_FALSE(unhandled.enableChanged);
    top.updates = 15316;
    ButtonUI handled(15316);
    EXPECT_TRUE(handled.doUpdate(top));
    EXPECT_TRUE(handled.enabled);
    EXPECT_TRUE(handled.enableChanged);
    // The cast is needed because Host overrides onCmdMsg as protected.
    EXPECT_TRUE(static_cast<CommandTarget&>(top).onCmdMsg(15315, CN_HAS_HANDLER, nullptr));
}

TEST(CommandRouting, IdleUpdatesCommandStatesAtCountZeroOnly) {
    Env env;
    Journal j;
    Host top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    ASSERT_TRUE(child.make(&top, {0, 0, 20, 20}));
    Application app;
    app.setMainWindow(&top);
    // Two idle calls leave one round of updates in the journal, the parent before its child.
    EXPECT_EQ(env.idle(10), 2);  // count 0 asks for more, count 1 does not
    EXPECT_EQ(j, (Journal{"top:idleupdate", "child:idleupdate"}));
}

}  // namespace
}  // namespace ovui::test
