// The production loop as code below the interface sees it: calls posted to the loop run in the
// platform's loop, and the nested wait serves the layer's messages while it refuses keys and
// clicks with a beep; and whether the environment names a display at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/start.h"
#include "platform/ui/system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/window.h"

namespace ovui::test {
namespace {

// A top-level window that records what reaches it.
class Recorder : public Window {
public:
    bool make() {
        CreateParams p;
        p.text = "recorder";
        p.style = WS_VISIBLE;
        p.rect = {40, 40, 240, 160};
        return create(p);
    }
    std::vector<uint32_t> seen;

protected:
    intptr_t onMessage(const Message& msg) override {
        if (msg.message >= WM_USER) seen.push_back(msg.message);
        return Window::onMessage(msg);
    }
    void onLButtonDown(uint32_t, Point) override { seen.push_back(WM_LBUTTONDOWN); }
    void onKeyDown(uint32_t, uint32_t, uint32_t) override { seen.push_back(WM_KEYDOWN); }
};

class RunLoopUi : public ::testing::Test {
protected:
    void SetUp() override { connectRunLoop(); }
    void TearDown() override { disconnectRunLoop(); }
    Env env;
};

TEST_F(RunLoopUi, PostedCallsRunInThePlatformLoopInTheirOrder) {
    std::vector<int> order;
    ov::LoopSignal done;
    ASSERT_TRUE(done.valid());
    ov::PostToLoop([&] {
        order.push_back(1);
        ov::PostToLoop([&] {
            order.push_back(3);
            EXPECT_TRUE(done.Raise());
        });
    });
    ov::PostToLoop([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());  // nothing runs before the loop turns
    EXPECT_EQ(ov::WaitInLoop({done.descriptor()}), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ov::RunPostedCalls(), 0u);
}

TEST_F(RunLoopUi, TheNestedWaitServesMessagesAndRefusesInputWithABeep) {
    Recorder window;
    ASSERT_TRUE(window.make());
    window.setFocus();
    env.pump();
    ov::LoopSignal done;
    ASSERT_TRUE(done.valid());
    // While the wait runs: a posted message arrives, a key and a click are refused, then a
    // posted call raises the signal the wait is for.
    Env::whenLoopRuns([&] {
        window.postMessage(WM_USER + 7);
        env.key(VK_SPACE);
        env.click(window, {10, 10});
        ov::PostToLoop([&] { EXPECT_TRUE(done.Raise()); });
    });
    ov::LoopSignal never;
    EXPECT_EQ(ov::WaitInLoop({never.descriptor(), done.descriptor()}), 1);
    EXPECT_EQ(window.seen, (std::vector<uint32_t>{WM_USER + 7}));
    EXPECT_EQ(env.prompt.beeps.size(), 2u);  // the key's press and the button's
    // After the wait input reaches the window again (away from the refused click: no double click).
    env.click(window, {120, 80});
    env.key(VK_SPACE);
    EXPECT_EQ(window.seen, (std::vector<uint32_t>{WM_USER + 7, WM_LBUTTONDOWN, WM_KEYDOWN}));
    // A descriptor that is not open ends the wait at once.
    EXPECT_EQ(waitInLoop({done.descriptor(), 1 << 20}), -1);
}

TEST(ModalUnderWait, AModalLoopShowsTheArrowAndTheWaitCursorComesBack) {
    Env env;
    Cursor during = Cursor::Wait;
    int depth = -1;
    env.modal.answer(ModalKind::MessageBox, "question", [&](ModalRequest&) -> intptr_t {
        during = env.system.cursor();
        depth = WaitCursor::depth();
        return IDOK;
    });
    {
        WaitCursor wait;
        ModalRequest request;
        request.kind = ModalKind::MessageBox;
        request.key = "question";
        EXPECT_EQ(runModal(request), IDOK);
        EXPECT_EQ(env.system.cursor(), Cursor::Wait);
        EXPECT_EQ(WaitCursor::depth(), 1);
    }
    EXPECT_EQ(during, Cursor::Arrow);
    EXPECT_EQ(depth, 0);
    EXPECT_NE(env.system.cursor(), Cursor::Wait);
}

// Sets or clears environment variables for one case, and puts them back.
class ScopedEnv {
public:
    explicit ScopedEnv(const std::vector<std::pair<const char*, const char*>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, old] : m_saved) {
            if (old) setenv(name.c_str(), old->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(NoDisplay, OnlyAnEnvironmentWithoutAnyDisplayOrPlatformHasAReason) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool platformOption;
        bool missing;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, true},
        {"", "", "", false, true},  // set but empty counts as not set
        {":7", nullptr, nullptr, false, false},
        {nullptr, "wayland-1", nullptr, false, false},
        {nullptr, nullptr, "offscreen", false, false},
        {nullptr, nullptr, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + "/" + (c.wayland ? c.wayland : "-") + "/" +
                     (c.platform ? c.platform : "-") + (c.platformOption ? " -platform" : ""));
        ScopedEnv scoped({{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}, {"QT_QPA_PLATFORM", c.platform}});
        char program[] = "orvane";
        char option[] = "-platform";
        char value[] = "offscreen";
        char* argv[] = {program, option, value, nullptr};
        EXPECT_EQ(missingDisplayReason(c.platformOption ? 3 : 1, argv).empty(), !c.missing);
    }
    const std::string line = noDisplayMessage("orvane", "no display is set");
    for (const char* part : {"orvane: no display is set", "Xvfb", "QT_QPA_PLATFORM=offscreen"})
        EXPECT_NE(line.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace ovui::test
