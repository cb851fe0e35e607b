/*
 * Exercises the numbered-message layer of Window: sending, posting, dispatch to typed handlers,
 * text access and registered numbers. A send runs the handler before it returns, while a post
 * waits in a queue until the test pumps it, so the tests check state both before and after the
 * pump. Small window subclasses record what reaches them, and the order of their overrides shows
 * the path from onMessage to a typed handler or to defWindowProc. One test runs the production
 * message box to show that posts still arrive inside a nested loop.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// Records the number and parameters of each message reaching onMessage, and answers one.
class Numbers : public Probe {
public:
    using Probe::Probe;
    std::vector<Message> received;
    bool defCalled = false;

protected:
    intptr_t onMessage(const Message& msg) override {
        received.push_back(msg);
        return Probe::onMessage(msg);
    }
    // The added 7 marks a result that passed through this override: the base answers 0 for message
    // 1025, so the send in the first test must return 7.
    intptr_t defWindowProc(const Message& msg) override {
        defCalled = true;
        return Window::defWindowProc(msg) + 7;
    }
};

TEST(WindowMessages, SendIsSynchronousAndPostsArriveInOrder) {
    Env env;
    Journal j;
    Numbers w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    EXPECT_EQ(w.sendMessage(1025, 1, 2), 7);
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_TRUE(w.defCalled);
    EXPECT_EQ(w.received[0].wParam, 1u);
    w.received.clear();
    // Set before posting and not moved until the pump is done, so each received message must carry
    // the time 5000.
    env.clock.setTickCount(5000);
    for (uint32_t m : {1024u, 1027u, 1127u, 11360u}) EXPECT_TRUE(w.postMessage(m, m, -1));
    EXPECT_TRUE(w.received.empty());  // nothing before the queue is drained
    // The pump returns how many messages it delivered, here one for each post.
    EXPECT_EQ(env.pump(), 4);
    ASSERT_EQ(w.received.size(), 4u);
    const uint32_t want[] = {1024, 1027, 1127, 11360};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.received[i].message, want[i]);
        // A negative parameter shows that the sign survives the queue.
        EXPECT_EQ(w.received[i].lParam, -1);
        EXPECT_EQ(w.received[i].time, 5000u);
    }
    EXPECT_EQ(env.log().count(Log::Entry::Posted, 1127), 1);
}

TEST(WindowMessages, APostToADestroyedWindowIsDropped) {
    Env env;
    Journal j;
    Numbers keep(j, "keep");
    ASSERT_TRUE(keep.make(nullptr, {0, 0, 10, 10}));
    // Kept outside the block because the window it names is destroyed at the closing brace, and
    // the id is still needed to post to it.
    WindowId goneId;
    {
        Numbers gone(j, "gone");
        ASSERT_TRUE(gone.make(nullptr, {0, 0, 10, 10}));
        goneId = gone.id();
        // Accepted, since the window still exists at this point; the message is dropped later,
        // when its target goes away while it is queued.
        EXPECT_TRUE(gone.postMessage(1029));
        EXPECT_TRUE(keep.postMessage(1029));
    }
    EXPECT_FALSE(postMessage(goneId, 1029, 0, 0));
    // A window made afterwards never takes the gone one's number.
    Numbers later(j, "later");
    ASSERT_TRUE(later.make(nullptr, {0, 0, 10, 10}));
    EXPECT_NE(later.id(), goneId);
    // Two messages were queued before the block ended, but one target is gone, so a single
    // delivery is counted.
    EXPECT_EQ(env.pump(), 1);
    EXPECT_EQ(keep.received.size(), 1u);
    EXPECT_TRUE(later.received.empty());
}

// Records which typed handler each numbered message reached.
class Typed : public Window {
public:
    // Overwritten by each handler, so after a send it names the last one reached.
    std::string last;

protected:
    // Leaves out the base call, whose default would destroy the window; the table sends WM_CLOSE
    // first and needs the window for the rows after it.
    void onClose() override { last = "close"; }
    void onKeyDown(uint32_t vk, uint32_t, uint32_t) override { last = "keydown " + std::to_string(vk); }
    void onKeyUp(uint32_t vk, uint32_t, uint32_t) override { last = "keyup " + std::to_string(vk); }
    void onChar(uint32_t ch, uint32_t, uint32_t) override { last = "char " + std::to_string(ch); }
    void onSysKeyDown(uint32_t vk, uint32_t, uint32_t) override { last = "syskeydown " + std::to_string(vk); }
    void onSysChar(uint32_t ch, uint32_t, uint32_t) override { last = "syschar " + std::to_string(ch); }
    void onTimer(uintptr_t id) override { last = "timer " + std::to_string(id); }
    void onMouseMove(uint32_t f, Point p) override { last = "move " + pt(f, p); }
    void onLButtonDown(uint32_t f, Point p) override { last = "ldown " + pt(f, p); }
    void onLButtonUp(uint32_t f, Point p) override { last = "lup " + pt(f, p); }
    void onLButtonDblClk(uint32_t f, Point p) override { last = "ldbl " + pt(f, p); }
    void onRButtonDown(uint32_t f, Point p) override { last = "rdown " + pt(f, p); }
    void onRButtonUp(uint32_t f, Point p) override { last = "rup " + pt(f, p); }
    void onRButtonDblClk(uint32_t f, Point p) override { last = "rdbl " + pt(f, p); }
    void onContextMenu(Window*, Point p) override { last = "contextmenu " + pt(0, p); }
    bool onCommand(uint32_t id, uint32_t code, Window*) override {
        last = "command " + std::to_string(id) + "/" + std::to_string(code);
        return true;
    }
    // Gives the one nonzero result in the table, which shows that a typed handler's return value
    // travels back through sendMessage.
    intptr_t onGetDlgCode() override {
        last = "getdlgcode";
        return DLGC_WANTARROWS;
    }
    // Runs before the typed handlers. It writes the raw number, then the base dispatch lets an
    // override replace it; WM_CUT has no override here, so "message 768" remains.
    intptr_t onMessage(const Message& m) override {
        last = "message " + std::to_string(m.message);
        return Window::onMessage(m);
    }
    // Formats flags@x,y. The button-down row packs (-2, 5) with flag 1 and expects "1@-2,5", so
    // the coordinates must be unpacked as signed values.
    static std::string pt(uint32_t f, Point p) {
        return std::to_string(f) + "@" + std::to_string(p.x) + "," + std::to_string(p.y);
    }
};

TEST(WindowMessages, NumberedMessagesReachTheirTypedHandlers) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        const char* want;
        intptr_t result;
    };
    const Case cases[] = {
        {WM_CLOSE, 0, 0, "close", 0},
        {WM_KEYDOWN, VK_RETURN, 1, "keydown 13", 0},
        {WM_KEYUP, VK_TAB, 1, "keyup 9", 0},
        {WM_CHAR, 'x', 1, "char 120", 0},
        {WM_SYSKEYDOWN, 'F', 1, "syskeydown 70", 0},
        {WM_SYSCHAR, 'f', 1, "syschar 102", 0},
        {WM_TIMER, 339, 0, "timer 339", 0},
        {WM_MOUSEMOVE, MK_SHIFT, makeLParam(3, 4), "move 4@3,4", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(-2, 5), "ldown 1@-2,5", 0},
        {WM_LBUTTONUP, 0, makeLParam(1, 1), "lup 0@1,1", 0},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, makeLParam(7, 8), "ldbl 1@7,8", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, makeLParam(1, 2), "rdown 2@1,2", 0},
        {WM_RBUTTONUP, 0, makeLParam(1, 2), "rup 0@1,2", 0},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, makeLParam(1, 2), "rdbl 2@1,2", 0},
        {WM_CONTEXTMENU, 0, makeLParam(-1, -1), "contextmenu 0@-1,-1", 0},
        {WM_COMMAND, makeWParam(15300, 0), 0, "command 15300/0", 0},
        {WM_GETDLGCODE, 0, 0, "getdlgcode", DLGC_WANTARROWS},
        {WM_CUT, 0, 0, "message 768", 0},
        {WM_UNDO, 0, 0, "message 772", 0},
        {WM_USER + 101, 0, 0, "message 1125", 0},
        {1525, 0, 0, "message 1525", 0},
    };
    Env env;
    Typed w;
    CreateParams p;
    p.rect = {0, 0, 10, 10};
    ASSERT_TRUE(w.create(p));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Cleared so that a message reaching no handler cannot pass on the text left by the
        // previous row.
        w.last.clear();
        EXPECT_EQ(w.sendMessage(c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(w.last, c.want);
    }
}

TEST(WindowMessages, TextMessagesUseTheVirtualText) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    EXPECT_EQ(w.sendMessage(WM_SETTEXT, 0, reinterpret_cast<intptr_t>("Acme Ltd")), 1);
    EXPECT_EQ(w.text(), "Acme Ltd");
    EXPECT_EQ(w.sendMessage(WM_GETTEXTLENGTH), 8);
    char buf[5];
    // The size passed in wParam includes the terminator: a buffer of 5 takes 4 characters and a
    // null, and the result counts the 4. The full text has 8.
    EXPECT_EQ(w.sendMessage(WM_GETTEXT, sizeof buf, reinterpret_cast<intptr_t>(buf)), 4);
    EXPECT_STREQ(buf, "Acme");
}

// A posted message whose handler shows the production message box; while the box is open a
// message is posted, and the box is answered once the loop has run what was queued meanwhile.
class Nesting : public Probe {
public:
    using Probe::Probe;
    static constexpr uint32_t kOpen = WM_USER + 40, kInside = WM_USER + 41;
    bool arrived = false;
    bool arrivedInside = false;  // before the box was answered
    // Set when the dismissal reports that it closed nothing, which would mean that the box was not
    // open at that moment.
    bool stuck = false;

protected:
    intptr_t onMessage(const Message& msg) override {
        // Noted and then still passed to the base with the other messages; kOpen alone is
        // diverted.
        if (msg.message == kInside) arrived = true;
        if (msg.message != kOpen) return Probe::onMessage(msg);
        // Must be registered before messageBox, which does not return until the box is answered.
        // The second callback is nested in the first so that the loop gets a turn to deliver
        // kInside before the box is dismissed; dismissing in the same callback would leave no time
        // for it.
        Env::whenLoopRuns([this] {
            postMessage(kInside);
            Env::whenLoopRuns([this] {
                arrivedInside = arrived;
                stuck = !Env::dismissPlatformWindows();
            });
        });
        Prompt::instance().messageBox(this, "Go on?", "Orvane", MB_OK);
        return 0;
    }
};

TEST(WindowMessages, APostMadeInAModalLoopEnteredFromAPostedMessageArrivesWhileItRuns) {
    Env env;
    // Null takes out the fake that Env puts in place, so this has to come after Env is
    // constructed. The fake would answer at once without running a loop.
    Prompt::install(nullptr);
    ModalRunner::install(nullptr);
    Journal j;
    Nesting w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    EXPECT_TRUE(w.postMessage(Nesting::kOpen));
    // The platform's loop delivers the queue's wake-up, as the program's own loop does.
    Application::pumpMessages();
    EXPECT_FALSE(w.stuck);
    EXPECT_TRUE(w.arrivedInside);
    EXPECT_TRUE(w.arrived);
}

TEST(WindowMessages, CloseDestroysByDefault) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    // Saved up front because a destroyed window no longer reports its old id.
    const WindowId id = w.id();
    EXPECT_TRUE(w.postMessage(WM_CLOSE));
    env.pump();
    EXPECT_FALSE(Window::isWindow(id));
}

TEST(RegisteredMessages, OneNameOneNumberWithoutRegardToCase) {
    const uint32_t page = registerWindowMessage("OVWM_PAGENOTIFY_TEST");
    // Registered numbers lie in 0xC000 to 0xFFFF, above the WM_USER range that windows use for
    // private messages, so the two cannot collide.
    EXPECT_GE(page, 0xC000u);
    EXPECT_LE(page, 0xFFFFu);
    EXPECT_EQ(registerWindowMessage("ovwm_pagenotify_test"), page);
    const uint32_t other = registerWindowMessage("OVWM_OTHER_TEST");
    EXPECT_NE(other, page);
    EXPECT_GE(other, 0xC000u);
    EXPECT_EQ(registerWindowMessage(""), 0u);
}

}  // namespace
}  // namespace ovui::test
