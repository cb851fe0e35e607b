#include "platform/core/short_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of n distinct bytes, so that a byte copied from the wrong place shows.
std::string Distinct(size_t n, char first) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>(first + static_cast<char>(i % 64));
    return text;
}

// Every length up to past the copies by pairs of words: exactly n bytes land, none beside them.
TEST(ShortCopyTest, CopiesExactlyItsBytes) {
    for (size_t n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        const std::string in = Distinct(n, '0');
        std::string out(n + 2, '#');
        OVCopyShort(out.data() + 1, in.data(), n);
        EXPECT_EQ(out, "#" + in + "#");
    }
}

// A value put into a string in place where the string is as long or longer, assigned otherwise:
// the string reads as the value either way, and keeps its room when the value fits.
TEST(ShortCopyTest, AssignsInPlaceWhereTheValueFits) {
    for (size_t had : {0, 1, 7, 15, 16, 17, 40}) {
        for (size_t n : {0, 1, 7, 15, 16, 17, 40}) {
            SCOPED_TRACE(std::to_string(had) + " <- " + std::to_string(n));
            const std::string value = Distinct(n, 'a');
            std::string held = Distinct(had, '0');
            const char* room = held.data();
            EXPECT_EQ(OVAssignInPlace(held, value), n <= had);
            EXPECT_EQ(held, n <= had ? value : Distinct(had, '0'));
            if (n <= had) {
                EXPECT_EQ(held.data(), room);
            }
            OVAssignShort(held, value);
            EXPECT_EQ(held, value);
            EXPECT_EQ(held.c_str()[n], '\0');
        }
    }
}

}  // namespace
