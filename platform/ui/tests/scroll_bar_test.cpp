/*
 * Clicks and drags a vertical scroll bar and checks the codes its parent receives. The bar only
 * reports: the form records each notice in scrolls and does not set a position in answer. After
 * each click and after the drag, position and thumb must therefore be where they started.
 */
#include <gtest/gtest.h>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"

namespace ovui::test {
namespace {

using Form = NotifyForm;

TEST(ScrollBar, NegativeRangeCodesAndTheThumbLeftToTheParent) {
    Env env;
    Form form;
    ASSERT_TRUE(form.make());
    ScrollBar bar;
    ASSERT_TRUE(bar.create(WS_VISIBLE | SBS_VERT, {10, 10, 30, 250}, &form, 7));
    // The whole range lies below zero and the position is its minimum, so the free track is below
    // the thumb.
    bar.setRange(-28, -1);
    bar.setPos(-28);
    EXPECT_EQ(bar.minimum(), -28);
    EXPECT_EQ(bar.maximum(), -1);
    EXPECT_EQ(bar.getPos(), -28);
    const Rect thumb = bar.thumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    const Rect before = thumb;

    struct Case {
        Point at;
        uint32_t code;
    };
    const Case cases[] = {
        {{10, 3}, SB_LINEUP},
        {{10, 236}, SB_LINEDOWN},
        {{10, 180}, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        form.scrolls.clear();
        env.advance(1000);
        env.click(bar, c.at);
        // Stops the case here if nothing came, since front() and back() are undefined on an empty
        // vector.
        ASSERT_FALSE(form.scrolls.empty());
        EXPECT_EQ(form.scrolls.front().code, c.code);
        EXPECT_EQ(form.scrolls.back().code, SB_ENDSCROLL);
        // The bar did not move its thumb.
        EXPECT_EQ(bar.getPos(), -28);
        EXPECT_EQ(bar.thumbRect(), before);
    }
    // A drag: the thumb follows with THUMBTRACK, the release gives THUMBPOSITION.
    form.scrolls.clear();
    env.advance(1000);
    const Point grab{10, (thumb.top + thumb.bottom) / 2};
    env.press(bar, grab);
    env.move(bar, {grab.x, grab.y + 60});
    // Checked before the release, while the thumb still follows the mouse.
    EXPECT_NE(bar.thumbRect(), before);
    env.release(bar, {grab.x, grab.y + 60});
    ASSERT_GE(form.scrolls.size(), 3u);
    EXPECT_EQ(form.scrolls[0].code, SB_THUMBTRACK);
    // The exact value depends on the thumb's size, so only its bounds are checked: it has left -28
    // and not passed -1. The release must then report the same value.
    const int tracked = form.scrolls[0].pos;
    EXPECT_GT(tracked, -28);
    EXPECT_LE(tracked, -1);
    EXPECT_EQ(form.scrolls[1], (NotifyForm::Scroll{SB_THUMBPOSITION, tracked}));
    EXPECT_EQ(form.scrolls.back().code, SB_ENDSCROLL);
    // The parent set nothing: the thumb goes back.
    EXPECT_EQ(bar.getPos(), -28);
    EXPECT_EQ(bar.thumbRect(), before);
}

}  // namespace
}  // namespace ovui::test
