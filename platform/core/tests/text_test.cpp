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

}  // namespace
