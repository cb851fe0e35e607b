#include "common/string_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtilsTest, Quoting) {
    struct Case { const char* in; const char* add; const char* strip; };
    const Case cases[] = {
        {"abc", "\"abc\"", "abc"},
        {"a\"b", "\"a\"\"b\"", "a\"b"},
        {"\"q\"", "\"\"\"q\"\"\"", "q"},
        {"\"", "\"\"\"\"", "\""},          // a single quote character stays
        {"'a''b'", "\"'a''b'\"", "a'b"},   // single quotes stripped with their own rule
        {"\"ab'", "\"\"\"ab'\"", "\"ab'"}, // mismatched quotes stay
        {"", "\"\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string a = c.in;
        AddQuotes(a, '"');
        EXPECT_EQ(a, c.add);
        std::string s = c.in;
        StripQuotes(s);
        EXPECT_EQ(s, c.strip);
    }
    std::string d = "\"a\"\"b\"\"\"";
    DelQuotes(d, '"');
    EXPECT_EQ(d, "a\"b\"");
}

TEST(StringUtilsTest, SearchLiterals) {
    struct Case { const char* value; const char* literal; const char* back; };
    const Case cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"a\\b", "\"a\\b\"", "a\\b"},                 // no wildcard: backslash kept as is
        {"5*\\", "\"5\\*\\\\\"", "5\\*\\\\"},          // a * escapes backslashes too; no "?*" so kept
        {"?*x\\", "\"\\?\\*x\\\\\"", "\\?\\*x\\\\"},  // escaping leaves no "?*", so nothing is unescaped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        EXPECT_TRUE(FieldDataToSearch(v));
        EXPECT_EQ(v, c.literal);
        SearchToFieldData(v);
        EXPECT_EQ(v, c.back);
    }
    std::string raw = "\"a?*b\\\"";  // an escape at the very end stays
    SearchToFieldData(raw);
    EXPECT_EQ(raw, "a?*b\\");
    std::string escaped = "\"\\a?*\\b\"";  // with "?*" every other backslash goes
    SearchToFieldData(escaped);
    EXPECT_EQ(escaped, "a?*b");
}

// A prefix literal: the value's backslashes and wildcards escaped in every case, the wildcard
// added after them as the language's own.
TEST(StringUtilsTest, PrefixSearchLiterals) {
    struct Case { const char* value; const char* literal; };
    const Case cases[] = {
        {"Harb", "\"Harb*\""},
        {"a\\", "\"a\\\\*\""},            // a backslash at the end does not escape the wildcard
        {"a\\b", "\"a\\\\b*\""},          // nor one inside, without a wildcard of the value
        {"5*", "\"5\\**\""},
        {"say \"hi\"", "\"say \"\"hi\"\"*\""},
        {"", "\"*\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        EXPECT_TRUE(FieldDataToPrefixSearch(v, "*"));
        EXPECT_EQ(v, c.literal);
    }
    std::string refused = "a\tb";
    EXPECT_FALSE(FieldDataToPrefixSearch(refused, "*"));
    EXPECT_EQ(refused, "a\tb");
}

// A value the search language cannot carry inside quotes as it is (its reader takes a tab and
// a line feed for blanks and ends at a byte 0 or 127) is refused and left as it was.
TEST(StringUtilsTest, SearchLiteralsRefuseWhatTheLanguageCannotCarry) {
    const std::string refused[] = {"a\tb", "line\nbreak", "abc\x7f", std::string("nul\0", 4), "\x7f*"};
    for (const std::string& value : refused) {
        SCOPED_TRACE(value);
        std::string v = value;
        EXPECT_FALSE(FieldDataToSearch(v));
        EXPECT_EQ(v, value);
    }
    std::string carried = "cr\r and \x01 and caf\xc3\xa9";
    EXPECT_TRUE(FieldDataToSearch(carried));
    EXPECT_EQ(carried, "\"cr\r and \x01 and caf\xc3\xa9\"");
}

TEST(StringUtilsTest, SearchFieldRefs) {
    EXPECT_EQ(SearchFieldRef("Last Name"), "[Last Name]");
    EXPECT_EQ(SearchFieldRef("a]b"), "[a]]b]");
    EXPECT_EQ(SearchFieldRef("]'\"["), "[]]'\"[]");
}

TEST(StringUtilsTest, Tokens) {
    const char* text = "  one\t\"two words\"  'it''s' \"open  end";
    const char* cursor = text;
    std::string token;
    std::vector<std::string> got;
    while (!GetNextToken(token, cursor).empty()) got.push_back(token);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "\"two words\"", "'it''s'", "\"open  end"}));
    EXPECT_EQ(*cursor, '\0');
    const char* utf = "\xC3\xA9t\xC3\xA9 x";
    cursor = utf;
    EXPECT_EQ(GetNextToken(token, cursor), "\xC3\xA9t\xC3\xA9");
}

TEST(StringUtilsTest, BaseAndExtension) {
    struct Case { const char* path; const char* name; const char* ext; };
    const Case cases[] = {
        {"C:\\dir\\file.tar.gz", "file.tar.gz", "gz"},
        {"/home/u/notes.txt", "notes.txt", "txt"},
        {"dir\\", "", ""},
        {"noext", "noext", ""},
        {"a/b\\c.d", "c.d", "d"},  // backslash looked for first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string name, ext = "stale";
        GetBaseAndExtension(c.path, name, ext);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(ext, c.ext);
    }
}

TEST(StringUtilsTest, NearPrimes) {
    struct Case { unsigned n, want; };
    const Case cases[] = {
        {0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 3},  // 4 is halfway between 3 and 5: the lower one
        {6, 5}, {100, 97}, {104, 107}, {400, 401}, {499781, 499781}, {1000000, 499781},
    };
    for (const auto& c : cases) EXPECT_EQ(GetNearPrime(c.n), c.want) << c.n;
}

TEST(StringUtilsTest, TranslatedErrorCodes) {
    struct Case { uint16_t in; int want; };
    const Case cases[] = {{0, 0}, {27356, 4176}, {27357, 4177}, {12345, 4096}, {27010, 4097}, {27053, 4202}};
    for (const auto& c : cases) EXPECT_EQ(GetTranslatedErrCode(c.in), c.want) << c.in;
}

TEST(StringUtilsTest, AttributeTokens) {
    struct Case { const char* text; const char* key; int found; const char* value; };
    const Case cases[] = {
        {"a=\"1\" b = \"two\"", "B", 1, "two"},
        {"a=\"1\" b=\"2\"", "c", 0, ""},
        {"a=1", "a", 0, ""},               // value must be quoted
        {"a=\"open", "a", 1, "open"},      // an unclosed value runs to the end
        {"name", "name", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string v;
        EXPECT_EQ(QRXGetToken(c.text, c.key, v), c.found);
        EXPECT_EQ(v, c.value);
    }
    std::string v;
    EXPECT_EQ(QRXGetToken(nullptr, "a", v), 0);
}

}  // namespace
