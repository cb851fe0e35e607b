#include "platform/core/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(WideTextTest, ConvertsBothWays) {
    struct Case { std::u16string wide; std::string utf8; };
    const Case cases[] = {
        {u"plain", "plain"},
        {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ov::WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(ov::Utf8ToWide(c.utf8), c.wide);
    }
    EXPECT_EQ(ov::WideToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // unpaired surrogate
    EXPECT_EQ(ov::Utf8ToWide("a\xC3"), u"a\uFFFD");                           // cut-off sequence
    EXPECT_EQ(ov::Utf8ToWide("\xC0\xAF"), u"\uFFFD");                         // overlong form
}

TEST(SafeArrayTest, BoundsAndElements) {
    ov::SafeArray array = ov::SafeArray::OneDimensional({u"a", u"b"}, -1);
    long lower = 0, upper = 0;
    ASSERT_TRUE(array.GetLBound(1, lower));
    ASSERT_TRUE(array.GetUBound(1, upper));
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, 0);
    EXPECT_FALSE(array.GetLBound(2, lower));
    std::u16string element;
    EXPECT_TRUE(array.GetElement(0, element));
    EXPECT_EQ(element, u"b");
    EXPECT_FALSE(array.GetElement(1, element));
    ov::SafeArray empty = ov::SafeArray::OneDimensional({}, 5);
    ASSERT_TRUE(empty.GetUBound(1, upper));
    EXPECT_EQ(upper, 4);  // below the lower bound: no elements
}

}  // namespace
