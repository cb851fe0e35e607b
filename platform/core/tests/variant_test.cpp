/*
 * Checks text conversion between UTF-16 and UTF-8, a one-dimensional array with a free lower
 * bound, and values that carry a type tag. Most tests run a table of cases through one conversion
 * and compare both the success flag and the result. The variant tests build on each other's rules:
 * a value is turned into a string, the string is coerced back to the value's type, and equality,
 * which includes the type, decides whether anything was lost.
 */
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
    // Malformed input is not an error in either direction: the bad part becomes the replacement
    // character U+FFFD and the rest is kept.
    EXPECT_EQ(ov::WideToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // unpaired surrogate
    EXPECT_EQ(ov::Utf8ToWide("a\xC3"), u"a\uFFFD");                           // cut-off sequence
    EXPECT_EQ(ov::Utf8ToWide("\xC0\xAF"), u"\uFFFD");                         // overlong form
}

TEST(SafeArrayTest, BoundsAndElements) {
    // With a lower bound of -1 and two elements the upper bound is -1 + 2 - 1 = 0, so index 0
    // names the second element, "b".
    ov::SafeArray array = ov::SafeArray::OneDimensional({u"a", u"b"}, -1);
    long lower = 0, upper = 0;
    ASSERT_TRUE(array.GetLBound(1, lower));
    ASSERT_TRUE(array.GetUBound(1, upper));
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, 0);
    // Dimensions count from 1 and there is only one, so asking for a second fails.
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

namespace {

TEST(VariantTest, NumbersAndBooleansBecomeStringsAndBack) {
    struct Case {
        ov::Variant value;
        std::u16string text;  // what the value gives; empty with ok false for none
        bool ok;
    };
    const Case cases[] = {
        {ov::Variant::FromShort(-12), u"-12", true},
        {ov::Variant::FromLong(70000), u"70000", true},
        {ov::Variant::FromFloat(2.5f), u"2.5", true},
        {ov::Variant::FromDouble(0.1), u"0.1", true},
        {ov::Variant::FromBool(true), u"True", true},
        {ov::Variant::FromBool(false), u"False", true},
        {ov::Variant::FromString(u"Pier"), u"Pier", true},
        {ov::Variant(), u"", true},
        {ov::Variant::FromArray(ov::SafeArray::OneDimensional({u"a"})), u"", false},  // no string form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ov::WideToUtf8(c.text));
        // A start value that no case expects, so an empty variant has to write the empty string
        // and not just leave the text alone.
        std::u16string text = u"unset";
        EXPECT_EQ(ov::VariantToString(c.value, text), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(text, c.text);
        // The string coerced back to the type gives the same value.
        ov::Variant back;
        // An empty variant has no type to go back to, so its text is coerced to a string instead;
        // only the success of that is checked, not equality.
        ASSERT_TRUE(ov::VariantChangeType(ov::Variant::FromString(text), c.value.vt == ov::VT_EMPTY ? ov::VT_BSTR : c.value.vt, back));
        if (c.value.vt != ov::VT_EMPTY) {
            EXPECT_TRUE(back == c.value);
        }
    }
}

TEST(VariantTest, TextsCoerceToATypeOrFail) {
    struct Case {
        std::u16string text;
        uint16_t vt;
        bool ok;
        ov::Variant want;
    };
    // Numbers may have blanks around them and are rounded for whole types, but must fit: 40000 is
    // above 32767, the largest 16-bit value. Booleans take the words in any case, or a number
    // where everything but zero is true.
    const Case cases[] = {
        {u" 42 ", ov::VT_I2, true, ov::Variant::FromShort(42)},
        {u"2.6", ov::VT_I4, true, ov::Variant::FromLong(3)},  // rounded
        {u"40000", ov::VT_I2, false, {}},                      // out of range
        {u"x", ov::VT_I4, false, {}},
        {u"", ov::VT_R8, false, {}},
        {u"1e3", ov::VT_R8, true, ov::Variant::FromDouble(1000)},
        {u"tRUE", ov::VT_BOOL, true, ov::Variant::FromBool(true)},
        {u"0", ov::VT_BOOL, true, ov::Variant::FromBool(false)},
        {u"-1", ov::VT_BOOL, true, ov::Variant::FromBool(true)},
        {u"yes", ov::VT_BOOL, false, {}},
        {u"\u00e9", ov::VT_I4, false, {}},
        {u"any", ov::VT_BSTR, true, ov::Variant::FromString(u"any")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ov::WideToUtf8(c.text) + " as " + std::to_string(c.vt));
        ov::Variant got;
        EXPECT_EQ(ov::VariantFromString(c.text, c.vt, got), c.ok);
        // After a failure the content of the result is left unchecked.
        if (c.ok) {
            EXPECT_TRUE(got == c.want);
        }
    }
    // Equal needs the same type as well as the value.
    EXPECT_FALSE(ov::Variant::FromShort(1) == ov::Variant::FromLong(1));
    EXPECT_TRUE(ov::Variant::FromBool(true) == ov::Variant::FromBool(true));
}

}  // namespace
