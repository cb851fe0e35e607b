/*
 * Tests timers, idle passes and prompts against an Env whose clock moves only when a test moves
 * it, so the expected ticks and counts are exact. Probe windows record the timer ids they receive,
 * and IdleApp records the counts of its idle passes. Time passes in two ways: advance() fires
 * timers on the way, while spend() only moves the clock and leaves the firing to fireDue().
 */
#include <gtest/gtest.h>

#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// Fires id 211 first after 300 ms, then every 25 ms, noting the tick of each.
class Repeater : public Probe {
public:
    using Probe::Probe;
    std::vector<uint32_t> at;

protected:
    void onTimer(uintptr_t id) override {
        at.push_back(system().tickCount());
        // Setting the same id again replaces the 300 ms interval. Only the first firing does this;
        // later ones come from the 25 ms timer repeating by itself.
        if (id == 211 && at.size() == 1) setTimer(211, 25);
    }
};

TEST(Timers, FireAtTheirDeadlinesOnTheVirtualClock) {
    Env env;
    env.clock.setTickCount(0);
    Journal j;
    Repeater w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    EXPECT_EQ(w.setTimer(211, 300), 211u);
    // 360 lies between the third firing at 350 and a fourth at 375, so exactly three are noted.
    env.advance(360);
    EXPECT_EQ(w.at, (std::vector<uint32_t>{300, 325, 350}));
}

TEST(Timers, MinimumIntervalKillsAndDestroyedWindows) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 10, 10}));
    w.setTimer(1, 8);  // becomes 10 ms
    // At 10 ms the firings fall at 10, 20 and 30, three in all; at 8 ms there would be a fourth at
    // 32.
    env.advance(35);
    EXPECT_EQ(w.timers.size(), 3u);
    EXPECT_TRUE(w.killTimer(1));
    EXPECT_FALSE(w.killTimer(1));
    env.advance(100);
    EXPECT_EQ(w.timers.size(), 3u);
    {
        Probe gone(j, "gone");
        ASSERT_TRUE(gone.make(nullptr, {0, 0, 10, 10}));
        gone.setTimer(2, 10);
        // The timer is still pending here, so the destruction itself has to drop it.
        gone.destroy();
        EXPECT_EQ(gone.setTimer(3, 10), 0u);
        env.advance(100);
        EXPECT_TRUE(gone.timers.empty());
    }
}

// Takes longer than its interval each time it fires, as a slow refresh does (a few times, so that
// a loop that re-fires whatever is due still ends).
class Slow : public Probe {
public:
    Slow(Journal& j, VirtualClock& clock) : Probe(j, "slow"), m_clock(clock) {}
    int fired = 0;

protected:
    void onTimer(uintptr_t id) override {
        Probe::onTimer(id);
        if (++fired < 5) m_clock.spend(15);
    }

private:
    VirtualClock& m_clock;
};

TEST(Timers, ATimerSlowerThanItsIntervalFiresOncePerPassAndTheOthersDueFireToo) {
    Env env;
    Journal j;
    Slow slow(j, env.clock);
    Probe other(j, "other");
    ASSERT_TRUE(slow.make(nullptr, {0, 0, 10, 10}));
    ASSERT_TRUE(other.make(nullptr, {0, 0, 10, 10}));
    slow.setTimer(1, 10);
    other.setTimer(2, 10);
    env.clock.spend(10);  // both due
    // Counted from the start, slow fires at 10, is due again at 20 and spends until 25. The other
    // then fires at 25 in the same pass and is next due at 35. The second pass starts at 25 and
    // takes slow alone, although slow's handler moves the clock on to 40.
    TimerService::instance().fireDue();
    EXPECT_EQ(slow.fired, 1);
    EXPECT_EQ(other.timers.size(), 1u);
    // The next pass: the slow one is due again (re-armed when it fired), the other not yet.
    TimerService::instance().fireDue();
    EXPECT_EQ(slow.fired, 2);
    EXPECT_EQ(other.timers.size(), 1u);
    EXPECT_NE(TimerService::instance().nextDeadline(), 0u);
}

TEST(Timers, TickCountWraps) {
    Env env;
    env.clock.setTickCount(0xFFFFFFF0u);
    const uint32_t before = system().tickCount();
    env.advance(0x20);
    EXPECT_EQ(system().tickCount(), 0x10u);
    // Unsigned subtraction works modulo 2^32, so 0x10 - 0xFFFFFFF0 is still 0x20 across the wrap.
    EXPECT_EQ(system().tickCount() - before, 0x20u);
}

class IdleApp : public Application {
public:
    std::vector<long> counts;
    long stopAt = 3;
    bool onIdle(long count) override {
        counts.push_back(count);
        Application::onIdle(count);
        // True asks for another pass: with stopAt 3, counts 0 and 1 go on and count 2 ends the
        // run, which makes three passes.
        return count < stopAt - 1;
    }
};

TEST(Idle, PassesStopAndOnlyUserActivityRestartsThem) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
    IdleApp app;
    EXPECT_EQ(env.idle(), 3);
    EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(env.idle(), 0);  // stopped
    w.setTimer(61440, 10);     // not user activity
    env.advance(10);
    EXPECT_EQ(env.idle(), 0);
    w.killTimer(61440);
    env.move(w, {5, 5});
    app.counts.clear();
    EXPECT_EQ(env.idle(), 3);  // the first move is activity
    env.move(w, {5, 5});
    EXPECT_EQ(env.idle(), 0);  // the same point again is not
    w.setFocus();
    env.key('A');
    app.counts.clear();
    EXPECT_EQ(env.idle(), 3);
    EXPECT_EQ(app.counts.front(), 0);
}

TEST(Idle, NoPassWhileAModalRequestIsHandled) {
    Env env;
    Journal j;
    Probe w(j, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
    IdleApp app;
    // -1 tells a handler that never ran from one that ran and got 0 passes.
    int passesInside = -1;
    env.modal.answer(ModalKind::PopupMenu, "applet", [&](ModalRequest&) {
        w.postMessage(WM_USER);
        passesInside = env.idle();
        return intptr_t(0);
    });
    ModalRequest request;
    request.kind = ModalKind::PopupMenu;
    request.key = "applet";
    runModal(request);
    EXPECT_EQ(passesInside, 0);
    EXPECT_EQ(env.modal.requests.size(), 1u);
    EXPECT_EQ(env.idle(), 3);
}

TEST(Prompts, BeepsAreRecordedAndBoxesAnsweredFromTheScript) {
    Env env;
    Prompt::instance().beep(0x30);
    // The answer must be queued before the box is asked for, as messageBox returns it at once
    // instead of waiting for a user.
    env.prompt.script(6);
    EXPECT_EQ(Prompt::instance().messageBox(nullptr, "Delete the record?", "Orvane", 4), 6);
    EXPECT_EQ(env.prompt.beeps, (std::vector<uint32_t>{0x30}));
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, "Delete the record?");
}

}  // namespace
}  // namespace ovui::test
