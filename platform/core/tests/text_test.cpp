#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, LettersAndDigitsOfAnyScript) {
    struct Case { const char* text; bool want; };
    const Case cases[] = {
        {"a", true},  {"Z", true},  {"7", true},  {"_", false}, {" ", false}, {"/", false},
        {"\xc3\x9f", true},          // sharp s
        {"\xc3\x84", true},          // A with diaeresis
        {"\xce\xb1", true},          // Greek alpha
        {"\xd0\x96", true},          // Cyrillic zhe
        {"\xd7\x90", true},          // Hebrew alef
        {"\xe5\x90\x8d", true},      // an ideograph
        {"\xd9\xa1", true},          // Arabic-Indic digit one
        {"\xc3\x97", false},         // multiplication sign
        {"\xe2\x82\xac", false},     // euro sign
        {"\xc2\xa0", false},         // no-break space
        {"\xf0\x9f\x98\x80", false}, // an emoji
        {"\xc3", false},             // a truncated sequence
        {"\xff", false},             // a stray byte
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ov::IsLetterOrDigitAt(c.text, 0), c.want) << c.text;
    // The character at a position, not the first.
    EXPECT_TRUE(ov::IsLetterOrDigitAt("-\xc3\x9f", 1));
    EXPECT_FALSE(ov::IsLetterOrDigitAt("a-", 1));
}

TEST(TextTest, CaseMapsInEveryScript) {
    struct Case { const char* text; const char* upper; const char* lower; };
    const Case cases[] = {
        {"Harbour Rd.", "HARBOUR RD.", "harbour rd."},
        {"\xc3\xa4nderung", "\xc3\x84NDERUNG", "\xc3\xa4nderung"},          // a with diaeresis
        {"\xd0\x96\xd1\x83\xd0\xba", "\xd0\x96\xd0\xa3\xd0\x9a", "\xd0\xb6\xd1\x83\xd0\xba"},  // Cyrillic
        {"a\xff" "b", "A\xff" "B", "a\xff" "b"},                                 // a stray byte stays
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ov::ToUpperFolding(c.text), c.upper) << c.text;
        EXPECT_EQ(ov::ToLowerFolding(c.text), c.lower) << c.text;
    }
}

TEST(TextTest, CaseFoldsInEveryScript) {
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"Account", "aCCOUNT", true},
        {"\xc3\x84nderung", "\xc3\xa4NDERUNG", true},                // A and a with diaeresis
        {"\xce\xa9mega", "\xcf\x89MEGA", true},                      // Greek omega
        {"\xce\xa3\xce\xbf\xcf\x82", "\xcf\x83\xce\x9f\xce\xa3", true},  // sigma, also the final one
        {"\xd0\x96\xd1\x83\xd0\xba", "\xd0\xb6\xd0\xa3\xd0\x9a", true},  // Cyrillic
        {"\xc3\x84nderung", "Anderung", false},                       // the diaeresis counts
        {"\xc3\x84", "\xc3", false},                                  // a truncated sequence
        {"\xff", "\xff", true},                                        // stray bytes as they are
        {"\xff", "\xfe", false},
        {"ab", "abc", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ov::EqualsFoldingCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ov::EqualsFoldingCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

}  // namespace
