// The chart text helpers: splitting, substituting, colours, switches, ranges, trimmed numbers
// and font sizes.
#include <string>
#include <vector>

#include "common/number_value.h"
#include "plugins/charts/chart_text.h"
#include "plugins/charts/tests/chart_fixture.h"

namespace {

using charttest::ChartWords;

// The same vector serves all calls, so each expected result also proves that the pieces of the
// call before are gone.
TEST(ChartText, SubdivideString) {
    std::vector<std::string> out;
    // A delimiter at the end yields one more, empty piece.
    COVChartText::SubdivideString("a,b,", out, ',');
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", ""}));
    COVChartText::SubdivideString("Sum,Total Revenue", out, ',');
    EXPECT_EQ(out, (std::vector<std::string>{"Sum", "Total Revenue"}));
    // An empty text gives no pieces at all, not a single empty one.
    COVChartText::SubdivideString("", out, ',');
    EXPECT_TRUE(out.empty());
    // A text of 1024 characters is refused as a whole rather than cut; 1023 is the longest that is
    // split.
    COVChartText::SubdivideString(std::string(1024, 'x'), out, ',');
    EXPECT_TRUE(out.empty());
    COVChartText::SubdivideString(std::string(1023, 'x'), out, ',');
    EXPECT_EQ(out.size(), 1u);
    // The limit counts characters: 1023 two-byte characters are one text, 1024 none.
    std::string wide;
    // Each step adds one character of two bytes, so the finished text has 1023 characters in 2046
    // bytes. A limit counted in bytes would refuse it.
    for (int i = 0; i < 1023; ++i) wide += "\xc3\xa9";
    COVChartText::SubdivideString(wide, out, ',');
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], wide);
    COVChartText::SubdivideString(wide + "\xc3\xa9", out, ',');
    EXPECT_TRUE(out.empty());
}

TEST(ChartText, SubstituteFirstOccurrenceOnly) {
    std::string text = "%1 of %1";
    // Only the first %1 is replaced; the second one stays for a later call.
    EXPECT_EQ(COVChartText::SubstituteStr(&text, "%1", "Revenue"), 0);
    EXPECT_EQ(text, "Revenue of %1");
    // A pattern that does not occur is no error: the result is 0 and the text stays as it was. The
    // result -1 is for unusable arguments, namely a null text, an empty pattern or a null
    // replacement.
    EXPECT_EQ(COVChartText::SubstituteStr(&text, "%9", "x"), 0);
    EXPECT_EQ(text, "Revenue of %1");
    EXPECT_EQ(COVChartText::SubstituteStr(nullptr, "%1", "x"), -1);
    EXPECT_EQ(COVChartText::SubstituteStr(&text, "", "x"), -1);
    EXPECT_EQ(COVChartText::SubstituteStr(&text, "%1", nullptr), -1);
}

TEST(ChartText, CharactersAndClassNames) {
    // Five bytes but four characters, as the o with two dots takes two bytes in UTF-8.
    EXPECT_EQ(COVChartText::GetNumChars("K\xc3\xb6ln"), 4u);
    EXPECT_EQ(COVChartText::GetNumChars(nullptr), 0u);
    // Compared to 1023 whole characters: a difference after them does not count, and a name
    // is never cut inside a character.
    std::string longName;
    for (int i = 0; i < 1023; ++i) longName += "\xc3\xa9";
    // The names differ only in character 1024, one past the part that is compared, so they count
    // as the same.
    EXPECT_EQ(COVChartText::SameClassName(longName + "A", longName + "B"), 1);
    EXPECT_EQ(COVChartText::SameClassName("ComboBox", "ComboBox"), 1);
    EXPECT_EQ(COVChartText::SameClassName("ComboBox", "Combo"), 0);
    EXPECT_EQ(COVChartText::LeftChars("\xc3\xa9\xc3\xa9", 1), "\xc3\xa9");
}

// A colour is three numbers from 0 to 255, with extra blanks allowed before and between them. Too
// few numbers, words, values outside the range and numbers too large for an int are all refused.
TEST(ChartText, GetRGB) {
    struct Case {
        const char* text;
        int ok, r, g, b;
    };
    const Case cases[] = {{"64 64 64", 1, 64, 64, 64}, {"0 0 0", 1, 0, 0, 0},     {"255 255 255", 1, 255, 255, 255},
                          {" 1  2 3", 1, 1, 2, 3},     {"256 0 0", 0, 0, 0, 0},   {"0 -1 0", 0, 0, 0, 0},
                          {"0 0", 0, 0, 0, 0},         {"red", 0, 0, 0, 0},       {"", 0, 0, 0, 0},
                          {"99999999999999 0 0", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        // No accepted colour can hold -7, so finding it afterwards proves that a refused text left
        // all three outputs untouched, even where its first number was valid, as in "0 -1 0".
        int r = -7, g = -7, b = -7;
        EXPECT_EQ(COVChartText::GetRGB(c.text, r, g, b), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({c.r, c.g, c.b})) << c.text;
        else EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({-7, -7, -7})) << c.text;
    }
    int r, g, b;
    EXPECT_EQ(COVChartText::GetRGB(nullptr, r, g, b), 0);
}

// The word counts in upper and lower case alike; an empty or null text means false.
TEST_F(ChartWords, IsTrueValue) {
    EXPECT_EQ(COVChartText::IsTrueValue("TRUE"), 1);
    EXPECT_EQ(COVChartText::IsTrueValue("true"), 1);
    EXPECT_EQ(COVChartText::IsTrueValue("FALSE"), 0);
    EXPECT_EQ(COVChartText::IsTrueValue(""), 0);
    EXPECT_EQ(COVChartText::IsTrueValue(nullptr), 0);
}

// Two ascending numbers are accepted in either mode. With single set, one number is enough: it
// becomes the minimum and the maximum is set to 0. A reversed range such as "100 0" is refused.
TEST(ChartText, ReadRange) {
    struct Case {
        const char* text;
        int single, ok;
        double min, max;
    };
    const Case cases[] = {{"0 100", 0, 1, 0, 100},   {"0 100", 1, 1, 0, 100}, {"-5.5 2.25", 0, 1, -5.5, 2.25},
                          {"50", 1, 1, 50, 0},       {"50", 0, 0, 9, 9},      {"100 0", 0, 0, 9, 9},
                          {"abc", 1, 0, 9, 9},       {"abc", 0, 0, 9, 9},     {"", 1, 0, 9, 9}};
    for (const Case& c : cases) {
        // The start value 9 is what the refused cases expect back, so a failed read must not write
        // to either output.
        double min = 9, max = 9;
        EXPECT_EQ(COVChartText::ReadRange(c.text, c.single, min, max), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(min, c.min) << c.text;
        EXPECT_DOUBLE_EQ(max, c.max) << c.text;
    }
}

TEST(ChartText, FormatStrInCountModeDropsTheCents) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1,234.00", "1,234"}, {"(12.00)", "(12)"}, {"12.5", "12.5"}, {"7", "7"}, {".00", ""}, {"", ""}};
    for (const auto& [in, want] : cases) {
        std::string out;
        // The last argument turns on count mode, which removes ".00" even before a closing
        // parenthesis but leaves other decimals such as "12.5" alone. With 0 the text passes
        // through unchanged.
        COVChartText::FormatStr(nullptr, in, nullptr, out, 1);
        EXPECT_EQ(out, want) << in;
        COVChartText::FormatStr(nullptr, in, nullptr, out, 0);
        EXPECT_EQ(out, in);
    }
    // With a value and a format the text is formatted first, then trimmed.
    COVNumber number;
    std::string out;
    // The number is given no value before the call, so the digits in the result come from the text
    // "1234".
    COVChartText::FormatStr(&number, "1234", "#,##0.00", out, 1);
    EXPECT_EQ(out, "1,234");
    COVChartText::FormatStr(&number, "1234", "#,##0.00", out, 0);
    EXPECT_EQ(out, "1,234.00");
}

TEST(ChartText, FontSizes) {
    // Points become pixels as points * dpi / 72, rounded to the nearest: 10 * 96 / 72 = 13.3 gives
    // 13 and 8 * 96 / 72 = 10.7 gives 11. Zero and negative sizes are returned unconverted.
    EXPECT_EQ(COVChartText::PointsToPixels(10, 96), 13);
    EXPECT_EQ(COVChartText::PointsToPixels(8, 96), 11);
    EXPECT_EQ(COVChartText::PointsToPixels(0, 96), 0);
    EXPECT_EQ(COVChartText::PointsToPixels(-3, 96), -3);
    EXPECT_DOUBLE_EQ(COVChartText::ScreenScale(480), 0.75);
    EXPECT_DOUBLE_EQ(COVChartText::ScreenScale(600), 0.85);
    EXPECT_DOUBLE_EQ(COVChartText::ScreenScale(768), 1.0);
    struct Case {
        int height, points, grow, compact, maximised, want;
    };
    // Scaled sizes are rounded: 10 * 0.85 = 8.5 gives 9. Compact takes two points off afterwards:
    // 12 * 0.85 = 10.2 gives 10, then 8. Grow on a maximised chart adds two points before scaling:
    // (10 + 2) * 0.85 = 10.2 gives 10; maximising alone changes nothing. Small sizes shrink less
    // than the scale says: at 480, 8 becomes 7 instead of 6, and 6 stays 6.
    const Case cases[] = {
        {480, 10, 0, 0, 0, 8},  {480, 8, 0, 0, 0, 7},   {480, 10, 0, 1, 0, 6},  {480, 6, 0, 0, 0, 6},
        {600, 10, 0, 0, 0, 9},  {600, 12, 0, 1, 0, 8},  {600, 10, 1, 0, 1, 10}, {768, 10, 0, 0, 0, 10},
        {768, 10, 1, 0, 1, 12}, {768, 10, 0, 0, 1, 10}, {768, 10, 0, 1, 0, 8},  {768, 8, 0, 1, 0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COVChartText::ScaleFontSize(c.points, c.grow, COVChartText::ScreenScale(c.height), c.compact,
                                              c.maximised),
                  c.want)
            << c.height << " " << c.points << " compact " << c.compact << " max " << c.maximised;
}

}  // namespace
