// The tokens of the search-specification language in expression mode, text mode and locale mode.
#include <gtest/gtest.h>

#include <string>

#include "common/tests/test_locale.h"
#include "datamgr/sql/query_lexer.h"
#include "datamgr/tests/query_test_util.h"

namespace {

// The tokens of text, blank-separated: the node of a value token as Shape writes it, keywords
// and operators as read, an error token as "error:" and its byte.
std::string Tokens(COVQuery& query, const std::string& text, int localeMode = 0) {
    COVQueryLexer lexer(query, text, localeMode);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        QueryToken token = lexer.Next();
        if (token == QueryToken::End) break;
        if (!out.empty()) out += ' ';
        switch (token) {
            case QueryToken::Name:
            case QueryToken::Number:
            case QueryToken::String: out += Shape(lexer.GetValue()); break;
            case QueryToken::Error: out += "error:" + lexer.GetTokenText(); break;
            case QueryToken::And: out += "AND"; break;
            case QueryToken::Or: out += "OR"; break;
            case QueryToken::Not: out += "NOT"; break;
            case QueryToken::Like: out += "LIKE"; break;
            case QueryToken::SoundsLike: out += "SOUNDSLIKE"; break;
            case QueryToken::Exists: out += "EXISTS"; break;
            case QueryToken::Is: out += "IS"; break;
            case QueryToken::Null: out += "NULL"; break;
            default: out += lexer.GetTokenText(); break;
        }
    }
    query.ClearNodes();
    return out;
}

TEST_F(QueryTest, ReadsTokensInExpressionMode) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"[A] = 'x'", "[A] = s:x"},
        {"a+b", "word:a + word:b"},
        {"x_1 ?y \\z", "word:x_1 word:?y word:\\z"},
        {"( ) , + - * / = <> < > <= >= ~", "( ) , + - * / = <> < > <= >= ~"},
        {"<<=>>=", "< <= > >="},
        // ~ directly followed by a lowercase s is one token; the s is not part of the next word.
        {"~same", "~s word:ame"},
        {"~Same", "~ word:Same"},
        {"and OR Not like SoundsLike exists is null", "AND OR NOT LIKE SOUNDSLIKE EXISTS IS NULL"},
        {"'abc' \"a\"\"b\" 'it''s' ''", "s:abc s:a\"b s:it's s:"},
        {"'01/02/1998' '01/02/1998 10:00:00' '10:00:00'", "d:01/02/1998 dt:01/02/1998 10:00:00 t:10:00:00"},
        {"'1/2/1998'", "s:1/2/1998"},
        // A quoted text with anything besides a canonical form's characters stays a text.
        {"'01/02/1998x' '1-ABC' '10:00:00 ' 'x10:00:00'", "s:01/02/1998x s:1-ABC s:10:00:00  s:x10:00:00"},
        {"01/02/1998 10:00:00", "d:01/02/1998 t:10:00:00"},
        // A date is found at the start of a piece however long the piece.
        {"01/02/1998-abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqrstuvwxyz",
         "d:01/02/1998 - word:abcdefghijklmnopqrstuvwxyz - word:abcdefghijklmnopqrstuvwxyz - "
         "word:abcdefghijklmnopqrstuvwxyz"},
        {"1.5 .5 5. 12", "n:1.5 n:0.5 n:5. n:12"},
        // A number takes its whole piece; whatever cannot be read gives 0.
        {"12abc", "n:12"},
        {"1,5", "n:1 , n:5"},
        {"1-2", "n:1 - n:2"},
        {"[a]]b] [open", "[a]b] [open]"},
        {"'open", "s:open"},
        // Tab and line feed are blanks; a carriage return is not; a byte 127 is an error that
        // ends the text, inside quotes too.
        {"a\tb\nc", "word:a word:b word:c"},
        {"a\rb", "word:a error:\r word:b"},
        {"abc\x7f def", "word:abc error:\x7f"},
        {"'ab\x7f' AND [B]", "s:ab error:\x7f"},
        {"a @ b", "word:a error:@ word:b"},
        {"caf\xc3\xa9", "word:caf error:\xc3 error:\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(query, c.text), c.want);
    }
}

TEST_F(QueryTest, ReadsTokensInTextMode) {
    struct Case {
        const char* field;
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"A", "a+b-c*d/e", "word:a+b-c*d/e"},
        {"A", "123 4.5", "word:123 word:4.5"},
        {"A", "x=y", "word:x = word:y"},
        {"A", "a,b(c)~d", "word:a , word:b ( word:c ) ~ word:d"},
        {"A", "caf\xc3\xa9 [X y] 'z'", "word:caf\xc3\xa9 [X y] s:z"},
        // Words and quoted texts follow the field's case; field references do not.
        {"Upper", "abc 'def' [ghi]", "word:ABC s:DEF [ghi]"},
        {"Title", "'new york' city", "s:New York word:City"},
        {"Flag", "y and n", "word:y AND word:n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        query.SetCurrentField(&Field(c.field));
        EXPECT_EQ(Tokens(query, c.text), c.want);
        query.SetCurrentField(nullptr);
    }
}

TEST_F(QueryTest, ReadsLiteralsInDisplayFormatInLocaleMode) {
    COVTestLocale locale;
    locale.SetSeparators(",", ".");
    locale.SetFormat(OVFMT_DATE, "DD.MM.YYYY");
    g_pLocale = &locale;
    struct Case {
        const char* field;
        int localeMode;
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"N", 1, "1,5", "n:1.5"},
        {"N", 1, "1.000,5", "n:1000.5"},
        {"N", 1, "5,0", "n:5."},
        {"N", 1, "f(1, 2)", "word:f ( n:1 , n:2 )"},
        {"N", 1, ",5", "n:0.5"},
        // Without locale mode the comma is the comma.
        {"N", 0, "1,5", "n:1 , n:5"},
        {"Dt", 1, "02.01.1998", "d:01/02/1998"},
        {"Dt", 1, "'02.01.1998'", "d:01/02/1998"},
        {"Dt", 0, "01/02/1998", "d:01/02/1998"},
        // A time in display form may hold blanks, but not the keyword after it.
        {"Tm", 1, "10:00 PM AND 11:30 AM", "t:22:00:00 AND t:11:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        query.SetCurrentField(&Field(c.field));
        EXPECT_EQ(Tokens(query, c.text, c.localeMode), c.want);
        query.SetCurrentField(nullptr);
    }
    g_pLocale = nullptr;
}

}  // namespace
