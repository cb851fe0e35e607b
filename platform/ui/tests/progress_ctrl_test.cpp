// The progress control: its range, step and position as the common control keeps them, and the
// filled part of its picture.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/colors.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {
namespace {

TEST(ProgressCtrl, ThePositionStaysInItsRangeAndAStepPastTheEndStartsAgain) {
    Env env;
    Canvas host;
    ASSERT_TRUE(host.make({0, 0, 200, 40}));
    ProgressCtrl bar;
    ASSERT_TRUE(bar.create(WS_VISIBLE, {0, 0, 100, 20}, &host, 7));
    EXPECT_NE(bar.toolTips(), nullptr);  // tips on
    struct Case {
        const char* what;
        std::function<int()> call;
        int answer, pos;
    };
    const Case cases[] = {
        {"a position", [&] { return bar.setPos(40); }, 0, 40},
        {"above the range", [&] { return bar.setPos(150); }, 40, 100},
        {"a step", [&] { bar.setPos(90); return bar.setStep(5); }, 10, 90},
        {"stepped", [&] { return bar.stepIt(); }, 90, 95},
        {"past the end", [&] { bar.stepIt(); return bar.stepIt(); }, 100, 5},
        {"a reversed range refused", [&] { return int(bar.setRange(10, 10)); }, 0, 5},
        {"a narrower range brings the position in", [&] { return int(bar.setRange(20, 60)); }, 1, 20},
        {"a backward step wraps at the start", [&] { bar.setStep(-15); return bar.stepIt(); }, 20, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(bar.getPos(), c.pos);
    }
    // Half the range filled: the left half in the highlight colour.
    ASSERT_TRUE(bar.setRange(0, 100));
    bar.setPos(50);
    EXPECT_EQ(bar.barRect(), (Rect{0, 0, 50, 20}));
    const Picture picture = Env::render(bar);
    EXPECT_EQ(picture.pixel(10, 10), System::sysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(picture.pixel(49, 19), System::sysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(picture.pixel(50, 10), System::sysColor(COLOR_BTNFACE));
    bar.destroy();
    host.destroy();
}

}  // namespace
}  // namespace ovui::test
