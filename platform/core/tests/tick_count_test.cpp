/*
 * Checks the 32-bit tick count against its steady clock and against a source set by the test,
 * which a null source takes out again.
 */
#include "platform/core/tick_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t g_fixedTicks = 0;
uint32_t FixedTicks() { return g_fixedTicks; }

TEST(TickCountTest, ATestClockTakesThePlaceOfTheSteadyOne) {
    const uint32_t before = ov::TickCount();
    const uint32_t after = ov::TickCount();
    EXPECT_LT(uint32_t(after - before), 60000u);  // the steady clock moves forward only

    g_fixedTicks = 0xFFFFFFF0u;
    ov::SetTickSource(&FixedTicks);
    EXPECT_EQ(ov::TickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 plus 0x20 passes 2^32 and leaves 0x10.
    g_fixedTicks += 0x20;  // wraps as a 32-bit word
    EXPECT_EQ(ov::TickCount(), 0x10u);
    ov::SetTickSource(nullptr);
    EXPECT_NE(ov::TickCount(), 0x10u);
}

}  // namespace
