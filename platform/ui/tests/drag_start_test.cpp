/*
 * Checks how a DragStartDetector settles a left press as a click, a drag or a cancel. The probe
 * begins a detection in its press handler; from then on the detector holds the mouse capture and
 * the input hook until input or time decides, then calls back once and gives both up. The tests
 * set their own hook first, so that they can tell when it is displaced and when it returns.
 */
#include "platform/ui/drag_start.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/application.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// Starts a detection on each left press, as a list starting a drag of its row does.
class DragSourceProbe : public Probe {
public:
    using Probe::Probe;
    DragStartDetector detector;
    // Empty until the detector answers, which is how "nothing yet" is told from the three answers.
    std::optional<DragStart> outcome;
    bool capturedMeanwhile = false;

protected:
    void onLButtonDown(uint32_t flags, Point p) override {
        Probe::onLButtonDown(flags, p);
        // A second press during a detection must not begin another one.
        if (detector.detecting()) return;
        detector.begin(*this, p, [this](DragStart o) { outcome = o; });
        // Read right after begin, because the capture is released again once the press is decided.
        capturedMeanwhile = Window::capture() == this;
    }
};

// From a press at 50,50 (the drag rectangle 4 by 4 either way, the delay 200 ms), each case's
// input decides; the hook set before the press is back after, and sees input again.
TEST(DragStart, APressDecidesBetweenAClickAndADrag) {
    struct Case {
        const char* what;
        std::function<void(Env&, Window&)> input;
        std::optional<DragStart> outcome;
        bool releaseReachesWindow;
    };
    // The cases sit on both sides of each limit: 54 is still inside and 55 outside, 199 ms still
    // waits and 200 starts the drag.
    const Case cases[] = {
        {"a release inside the rectangle before the delay",
         [](Env& env, Window& w) {
             env.move(w, {53, 47});
             env.advance(150);
             env.release(w, {53, 47});
         },
         DragStart::Stopped, true},
        {"a right press", [](Env& env, Window& w) { env.press(w, {51, 51}, true); }, DragStart::Stopped, false},
        {"a move outside the rectangle", [](Env& env, Window& w) { env.move(w, {55, 50}); }, DragStart::Started,
         false},
        {"a move outside upwards", [](Env& env, Window& w) { env.move(w, {50, 45}); }, DragStart::Started, false},
        {"the delay passing", [](Env& env, Window&) { env.advance(200); }, DragStart::Started, false},
        {"Escape", [](Env& env, Window&) { env.key(VK_ESCAPE); }, DragStart::Cancelled, false},
        {"nothing yet", [](Env& env, Window& w) {
             env.move(w, {54, 54});
             env.advance(199);
         },
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        Journal j;
        DragSourceProbe w(j, "list");
        ASSERT_TRUE(w.make(nullptr, {100, 100, 300, 300}));
        std::vector<uint32_t> hooked;
        // Returning false lets the message go on to its window.
        setInputHook([&](Message& m) {
            hooked.push_back(m.message);
            return false;
        });
        env.press(w, {50, 50});
        EXPECT_TRUE(w.capturedMeanwhile);
        EXPECT_TRUE(w.detector.detecting());
        // Drops the press itself, which this hook saw before the detector took its place.
        hooked.clear();
        c.input(env, w);
        EXPECT_EQ(w.outcome, c.outcome);
        // Still detecting exactly when no answer is expected.
        EXPECT_EQ(w.detector.detecting(), !c.outcome);
        const bool released = std::find_if(w.mouse.begin(), w.mouse.end(), [](const auto& m) {
                                  return m.first == WM_LBUTTONUP;
                              }) != w.mouse.end();
        EXPECT_EQ(released, c.releaseReachesWindow);
        if (c.releaseReachesWindow) {
            EXPECT_EQ(hooked, (std::vector<uint32_t>{WM_LBUTTONUP})) << "the release reaches the earlier hook";
        }
        // An undecided press keeps the capture, and the checks for a returned hook do not apply to
        // it.
        if (!c.outcome) {
            EXPECT_EQ(Window::capture(), &w);
            continue;
        }
        EXPECT_NE(Window::capture(), &w);
        hooked.clear();
        env.key('A');
        EXPECT_FALSE(hooked.empty()) << "the earlier hook is back";
        EXPECT_EQ(hooked.front(), WM_KEYDOWN);
        setInputHook(nullptr);
    }
}

// A detector that goes mid-detection puts the hook back without answering.
TEST(DragStart, ADetectorThatGoesPutsTheHookBack) {
    Env env;
    Journal j;
    Probe w(j, "list");
    ASSERT_TRUE(w.make(nullptr, {100, 100, 300, 300}));
    int seen = 0;
    setInputHook([&](Message&) { return ++seen, false; });
    bool answered = false;
    {
        // The inner scope destroys the detector while it is still undecided.
        DragStartDetector detector;
        detector.begin(w, {10, 10}, [&](DragStart) { answered = true; });
        env.move(w, {11, 11});
        EXPECT_EQ(seen, 0) << "the detector holds the hook";
    }
    // 20 pixels from the press, so a detection still alive would answer Started here; the 500 ms
    // below do the same for its delay.
    env.move(w, {30, 30});
    EXPECT_EQ(seen, 1);
    env.advance(500);
    EXPECT_FALSE(answered);
    setInputHook(nullptr);
}

}  // namespace
}  // namespace ovui::test
