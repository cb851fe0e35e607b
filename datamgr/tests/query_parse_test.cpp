// Reading search specifications, per-field values and field expressions: the tree each text
// builds, its normal text form, and the texts that fail.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/sql/query.h"
#include "datamgr/tests/query_test_util.h"

namespace {

enum class Mode {
    Spec,   // Parse: a whole search specification
    Value,  // AddSearchSpec: the query-by-example value of field
    Expr,   // ParseFieldExpr: an expression of field
};

struct ParseCase {
    std::string text;
    Mode mode;
    const char* field;  // for Value and Expr
    uint16_t error;     // 0 when the text is accepted
    const char* want;   // the normal text form
    const char* shape;  // the tree (Shape), or "" when the text form says enough
};

std::string Nested(int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); }

const ParseCase kCases[] = {
    // Arithmetic binding: * and / before + and -, all from the left.
    {"1 + 2 * 3", Mode::Spec, nullptr, 0, "1 + 2 * 3", "(+ n:1 (* n:2 n:3))"},
    {"1 - 2 - 3", Mode::Spec, nullptr, 0, "1 - 2 - 3", "(- (- n:1 n:2) n:3)"},
    {"(1 + 2) * 3", Mode::Spec, nullptr, 0, "(1 + 2) * 3", "(* (+ n:1 n:2) n:3)"},
    {"8 / 4 / 2", Mode::Spec, nullptr, 0, "8 / 4 / 2", "(/ (/ n:8 n:4) n:2)"},
    // A right side that was grouped keeps its parentheses in the text form.
    {"1 - (2 - 3)", Mode::Spec, nullptr, 0, "1 - (2 - 3)", "(- n:1 (- n:2 n:3))"},
    {"8 / (4 * 2)", Mode::Spec, nullptr, 0, "8 / (4 * 2)", "(/ n:8 (* n:4 n:2))"},
    {"((1))", Mode::Spec, nullptr, 0, "1", "n:1"},
    // Arithmetic binds tighter than comparison.
    {"[N] = 1 + 2", Mode::Spec, nullptr, 0, "[N] = 1 + 2", "(= [N] (+ n:1 n:2))"},
    {"1 + [N] > 2 * [N]", Mode::Spec, nullptr, 0, "1 + [N] > 2 * [N]", "(> (+ n:1 [N]) (* n:2 [N]))"},
    // NOT before AND before OR; AND and OR from the left.
    {"NOT [A] = 1 AND [B] = 2", Mode::Spec, nullptr, 0, "NOT ([A] = \"1\") AND [B] = \"2\"",
     "(AND (NOT (= [A] n:1)) (= [B] n:2))"},
    {"[A] = 1 OR [B] = 2 AND [D] = 3", Mode::Spec, nullptr, 0, "[A] = \"1\" OR [B] = \"2\" AND [D] = \"3\"",
     "(OR (= [A] n:1) (AND (= [B] n:2) (= [D] n:3)))"},
    {"[A] = 'x' AND [B] = 'y' OR [D] = 'z'", Mode::Spec, nullptr, 0, "[A] = \"x\" AND [B] = \"y\" OR [D] = \"z\"",
     "(OR (AND (= [A] s:x) (= [B] s:y)) (= [D] s:z))"},
    {"([A] = 1 OR [B] = 2) AND [D] = 3", Mode::Spec, nullptr, 0, "([A] = \"1\" OR [B] = \"2\") AND [D] = \"3\"",
     "(AND (OR (= [A] n:1) (= [B] n:2)) (= [D] n:3))"},
    {"[A] = 1 AND [B] = 2 AND [D] = 3", Mode::Spec, nullptr, 0, "[A] = \"1\" AND [B] = \"2\" AND [D] = \"3\"",
     "(AND (AND (= [A] n:1) (= [B] n:2)) (= [D] n:3))"},
    {"NOT NOT [A] = 1", Mode::Spec, nullptr, 0, "NOT (NOT ([A] = \"1\"))", ""},
    {"NOT ([A] = 1 OR [B] = 2)", Mode::Spec, nullptr, 0, "NOT ([A] = \"1\" OR [B] = \"2\")", ""},

    // NOT over IS NULL is one IS NOT NULL test.
    {"NOT [A] IS NULL", Mode::Spec, nullptr, 0, "[A] IS NOT NULL", "(IS NOT NULL [A])"},
    {"NOT ([A] IS NULL)", Mode::Spec, nullptr, 0, "[A] IS NOT NULL", "(IS NOT NULL [A])"},
    {"NOT [A] IS NOT NULL", Mode::Spec, nullptr, 0, "NOT ([A] IS NOT NULL)", "(NOT (IS NOT NULL [A]))"},
    {"[N] + 1 IS NULL", Mode::Spec, nullptr, 0, "[N] + 1 IS NULL", "(IS NULL (+ [N] n:1))"},

    // Field names: several bare words name one field; "]]" in brackets stands for "]".
    {"Account Name = 'x'", Mode::Spec, nullptr, 0, "[Account Name] = \"x\"", "(= [Account Name] s:x)"},
    {"'Account Name' = 'x'", Mode::Spec, nullptr, 0, "[Account Name] = \"x\"", ""},
    {"[a]]b] = 'x'", Mode::Spec, nullptr, 0, "[a]]b] = \"x\"", "(= [a]b] s:x)"},
    // A bare word on the right that names a field is the text of its name.
    {"[A] = B", Mode::Spec, nullptr, 0, "[A] = \"B\"", "(= [A] s:B)"},
    {"[A] = [B]", Mode::Spec, nullptr, 0, "[A] = [B]", "(= [A] [B])"},
    // Bare words alone are a text, as bare words are anywhere but on the left of a comparison.
    {"abc", Mode::Spec, nullptr, 0, "\"abc\"", "s:abc"},
    {"Account Name", Mode::Spec, nullptr, 0, "\"Account Name\"", "s:Account Name"},
    {"(B)", Mode::Spec, nullptr, 0, "\"B\"", "s:B"},

    // Literals: quoted dates and date-times, times, numbers.
    {"[Dt] = '01/02/1998'", Mode::Spec, nullptr, 0, "[Dt] = \"01/02/1998\"", "(= [Dt] d:01/02/1998)"},
    {"[Ts] = \"01/02/1998 10:00:00\"", Mode::Spec, nullptr, 0, "[Ts] = \"01/02/1998 10:00:00\"",
     "(= [Ts] dt:01/02/1998 10:00:00)"},
    {"[Tm] > '10:30:00'", Mode::Spec, nullptr, 0, "[Tm] > \"10:30:00\"", "(> [Tm] t:10:30:00)"},
    {"[Dt] = 01/02/1998", Mode::Spec, nullptr, 0, "[Dt] = \"01/02/1998\"", "(= [Dt] d:01/02/1998)"},
    {"[Tm] = 10:30:00 AND [N] = 1", Mode::Spec, nullptr, 0, "[Tm] = \"10:30:00\" AND [N] = 1",
     "(AND (= [Tm] t:10:30:00) (= [N] n:1))"},
    // Not the canonical form: an arithmetic expression.
    {"[N] = 1/2/1998", Mode::Spec, nullptr, 0, "[N] = 1 / 2 / 1998", "(= [N] (/ (/ n:1 n:2) n:1998))"},
    // Only a text that is a literal as a whole becomes one.
    {"[A] = '01/02/1998 and later'", Mode::Spec, nullptr, 0, "[A] = \"01/02/1998 and later\"", ""},
    {"[A] = 'abc'", Mode::Spec, nullptr, 0, "[A] = \"abc\"", "(= [A] s:abc)"},
    {"[N] = 5.0", Mode::Spec, nullptr, 0, "[N] = 5.", "(= [N] n:5.)"},
    {"[N] = .5", Mode::Spec, nullptr, 0, "[N] = 0.5", ""},
    {"[N] = -5", Mode::Spec, nullptr, 0, "[N] = -5", "(= [N] n:-5)"},
    {"1 - -5", Mode::Spec, nullptr, 0, "1 - -5", "(- n:1 n:-5)"},
    {"-5 * 2", Mode::Spec, nullptr, 0, "-5 * 2", "(* n:-5 n:2)"},
    // Comparing with the empty text tests for null.
    {"[A] = ''", Mode::Spec, nullptr, 0, "[A] IS NULL", "(= [A] s:)"},
    {"[A] <> \"\"", Mode::Spec, nullptr, 0, "[A] IS NOT NULL", "(<> [A] s:)"},
    {"[A] ~= ''", Mode::Spec, nullptr, 0, "[A] IS NULL", ""},
    // Under NOT the empty text is written out: NOT over a null test would read back as the opposite test.
    {"NOT [A] = ''", Mode::Spec, nullptr, 0, "NOT ([A] = \"\")", "(NOT (= [A] s:))"},
    {"NOT [A] ~<> ''", Mode::Spec, nullptr, 0, "NOT ([A] ~<> \"\")", "(NOT (~<> [A] s:))"},

    // Constants beside a number field are written without quotes when they read back the same.
    {"[N] = '5'", Mode::Spec, nullptr, 0, "[N] = 5", "(= [N] s:5)"},
    {"[N] = 'abc'", Mode::Spec, nullptr, 0, "[N] = \"abc\"", "(= [N] s:abc)"},
    {"[N] <> '01'", Mode::Spec, nullptr, 0, "[N] <> \"01\"", "(<> [N] s:01)"},
    {"[N] = '01/02/1998 10:00:00'", Mode::Spec, nullptr, 0, "[N] = \"01/02/1998 10:00:00\"", ""},
    // A number too large to hold reads back from the text form as the same number.
    {"[N] = 1e400", Mode::Spec, nullptr, 0, "[N] = 1e999", "(= [N] n:inf)"},
    {"8E88888 < -1e400", Mode::Spec, nullptr, 0, "1e999 < -1e999", "(< n:inf n:-inf)"},
    {"1.e400 / 12", Mode::Spec, nullptr, 0, "1e999 / 12", "(/ n:inf n:12)"},
    // A number on the left of a comparison stays a number, not a field name.
    {"5 = [A]", Mode::Spec, nullptr, 0, "5 = [A]", "(= n:5 [A])"},
    {"'01/02/1998' < [Dt]", Mode::Spec, nullptr, 0, "\"01/02/1998\" < [Dt]", "(< d:01/02/1998 [Dt])"},

    // Quotes inside texts.
    {"[A] = 'say \"hi\"'", Mode::Spec, nullptr, 0, "[A] = \"say \"\"hi\"\"\"", "(= [A] s:say \"hi\")"},
    {"[A] = \"it's\"", Mode::Spec, nullptr, 0, "[A] = \"it's\"", "(= [A] s:it's)"},
    {"[A] = 'it''s'", Mode::Spec, nullptr, 0, "[A] = \"it's\"", "(= [A] s:it's)"},
    {"[A] = 'open", Mode::Spec, nullptr, 0, "[A] = \"open\"", ""},

    // Text joins: + joins in expression mode and folds constant texts.
    {"[A] = 'a' + 'b'", Mode::Spec, nullptr, 0, "[A] = \"a\" + \"b\"", "(= [A] (+ s:a s:b =ab))"},
    {"[A] + 'x' = 'yx'", Mode::Spec, nullptr, 0, "[A] + \"x\" = \"yx\"", "(= (+ [A] s:x) s:yx)"},

    // The other operators.
    {"[A] LIKE 'x*'", Mode::Spec, nullptr, 0, "[A] LIKE \"x*\"", "(LIKE [A] s:x*)"},
    {"[A] NOT LIKE 'x*'", Mode::Spec, nullptr, 0, "[A] NOT LIKE \"x*\"", "(NOT LIKE [A] s:x*)"},
    {"[A] ~ = 'x'", Mode::Spec, nullptr, 0, "[A] ~= \"x\"", "(~= [A] s:x)"},
    {"[A] ~LIKE 'x*'", Mode::Spec, nullptr, 0, "[A] ~LIKE \"x*\"", "(~LIKE [A] s:x*)"},
    {"[A] NOT ~ LIKE 'x*'", Mode::Spec, nullptr, 0, "[A] NOT ~LIKE \"x*\"", "(~NOT LIKE [A] s:x*)"},
    {"[A] SOUNDSLIKE 'smith'", Mode::Spec, nullptr, 0, "[A] SOUNDSLIKE \"smith\"", "(SOUNDSLIKE [A] s:smith)"},
    // ~s is the case-insensitive sounds-like whatever follows it.
    {"[A] ~s 'smith'", Mode::Spec, nullptr, 0, "[A] ~s \"smith\"", "(~SOUNDSLIKE [A] s:smith)"},
    {"[A] ~s'smith'", Mode::Spec, nullptr, 0, "[A] ~s \"smith\"", ""},
    {"[N] <> 1 AND [N] <= 2 AND [N] >= 0 AND [N] < 5", Mode::Spec, nullptr, 0,
     "[N] <> 1 AND [N] <= 2 AND [N] >= 0 AND [N] < 5", ""},
    {"EXISTS ([A] = 1)", Mode::Spec, nullptr, 0, "EXISTS ([A] = \"1\")", "(EXISTS (= [A] n:1))"},

    // Calls and named values.
    {"Today ()", Mode::Spec, nullptr, 0, "Today ()", "v:Today"},
    {"[A] = BusCompName ()", Mode::Spec, nullptr, 0, "[A] = BusCompName ()", "(= [A] v:BusCompName)"},
    {"IfNull ([N], 0) > 1", Mode::Spec, nullptr, 0, "IfNull ([N], 0) > 1", "(> IfNull([N] n:0) n:1)"},
    {"IIf ([A] = 2, 'x', 'y')", Mode::Spec, nullptr, 0, "IIf ([A] = \"2\", \"x\", \"y\")",
     "IIf((= [A] n:2) s:x s:y)"},
    {"Len (abc)", Mode::Spec, nullptr, 0, "Len (\"abc\")", "Len(s:abc)"},
    {"[Pos Name] () = [A]", Mode::Spec, nullptr, 0, "[Pos Name] () = [A]", "(= v:Pos Name [A])"},

    // Syntax errors.
    {"[A] = [B] = [D]", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"- [N]", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"1 2", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"Len ( 1 2 )", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"Today ( ) ( )", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"Account Name (1)", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] =", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"([N] = 1", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[N] = 1)", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] = 1 AND", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"NOT 1 + 2", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"1 + 2 AND [A] = 1", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"([A] = 1) + 2", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] NOT = 1", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] IS 1", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] ~ SOUNDSLIKE 'x'", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] = 1 ! 2", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] = 'x' \r", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    // A byte 127 or 0 ends nothing: the text is refused, also where it stands inside quotes, so
    // that no condition after it is lost.
    {"[A] = 'abc\x7f' AND [B] = 'nothing'", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] = 'x' \x7f", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {std::string("[A] = 'abc\0' OR [B] = 1", 24), Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    // A tilde followed by an uppercase S is the tilde alone, then a word.
    {"[A] ~S 'x'", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    // EXISTS over a bare term means something only for a field's value.
    {"EXISTS ([A])", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    // Without a current field there is nothing to compare a comparison without a left side with.
    {"= 5", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {"[A] = 1 OR IS NULL", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    // Nesting beyond the parser's stack fails as a syntax error, not by running out of stack.
    {Nested(90), Mode::Spec, nullptr, 0, "1", "n:1"},
    {Nested(100), Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {Nested(100000), Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},
    {Repeated("NOT ", 200000) + "[A] = 1", Mode::Spec, nullptr, OVMSG_QUERY_SYNTAX, nullptr, ""},

    // Names that are not fields of the component.
    {"[Nope] = 1", Mode::Spec, nullptr, OVMSG_QUERY_NOT_BC_FIELD, nullptr, ""},
    {"Nope = 1", Mode::Spec, nullptr, OVMSG_QUERY_NOT_BC_FIELD, nullptr, ""},
    {"[A] = abc", Mode::Spec, nullptr, OVMSG_QUERY_BARE_WORD, nullptr, ""},
    {"[A] = [Nope]", Mode::Spec, nullptr, OVMSG_QUERY_UNKNOWN_FIELD, nullptr, ""},
    {"Frobnicate (1)", Mode::Spec, nullptr, OVMSG_QUERY_UNKNOWN_FUNC, nullptr, ""},
    {"IfNull (1)", Mode::Spec, nullptr, OVMSG_QUERY_ARG_COUNT, nullptr, ""},
    {"Sum (1)", Mode::Spec, nullptr, OVMSG_QUERY_SUM_ARG, nullptr, ""},
    {"Count ([A])", Mode::Spec, nullptr, OVMSG_QUERY_COUNT_ARG, nullptr, ""},
    {"Preference (1, 'y')", Mode::Spec, nullptr, OVMSG_QUERY_PREF_FIRST, nullptr, ""},

    // Query-mode values of a text field: a term compares the field; wildcards make LIKE.
    {"abc*", Mode::Value, "A", 0, "[A] LIKE \"abc*\"", "(LIKE [A] s:abc*)"},
    {"abc", Mode::Value, "A", 0, "[A] = \"abc\"", "(= [A] s:abc)"},
    {"?bc", Mode::Value, "A", 0, "[A] LIKE \"?bc\"", ""},
    {"abc OR def", Mode::Value, "A", 0, "[A] = \"abc\" OR [A] = \"def\"", "(OR (= [A] s:abc) (= [A] s:def))"},
    {"abc* OR 'd e'", Mode::Value, "A", 0, "[A] LIKE \"abc*\" OR [A] = \"d e\"", ""},
    {"> 5 AND < 10", Mode::Value, "A", 0, "[A] > \"5\" AND [A] < \"10\"", "(AND (> [A] s:5) (< [A] s:10))"},
    {"IS NULL", Mode::Value, "A", 0, "[A] IS NULL", "(IS NULL [A])"},
    {"NOT IS NULL", Mode::Value, "A", 0, "[A] IS NOT NULL", "(IS NOT NULL [A])"},
    {"New York", Mode::Value, "A", 0, "[A] = \"New York\"", "(= [A] s:New York)"},
    // + and - belong to words in a text field's value.
    {"a+b-c", Mode::Value, "A", 0, "[A] = \"a+b-c\"", "(= [A] s:a+b-c)"},
    {"123-45", Mode::Value, "A", 0, "[A] = \"123-45\"", "(= [A] s:123-45)"},
    // A star after one backslash is literal; after two it is a wildcard again.
    {"a\\*b", Mode::Value, "A", 0, "[A] = \"a\\*b\"", "(= [A] s:a\\*b)"},
    {"a\\\\*b", Mode::Value, "A", 0, "[A] LIKE \"a\\\\*b\"", ""},
    {"EXISTS (abc)", Mode::Value, "A", 0, "EXISTS ([A] = \"abc\")", "(EXISTS (= [A] s:abc))"},
    {"[B]", Mode::Value, "A", 0, "[A] = [B]", "(= [A] [B])"},
    {"= [B]", Mode::Value, "A", 0, "[A] = [B]", ""},
    // The field's case rule and case-insensitivity apply.
    {"abc", Mode::Value, "F", 0, "[F] ~= \"abc\"", "(~= [F] s:abc)"},
    {"abc or 'de'", Mode::Value, "Upper", 0, "[Upper] = \"ABC\" OR [Upper] = \"DE\"", ""},
    {"new york", Mode::Value, "Title", 0, "[Title] = \"New York\"", ""},
    {"[Account Name]", Mode::Value, "Upper", 0, "[Upper] = [Account Name]", ""},
    // A number field's value is read in expression mode.
    {"> 5 AND < 10", Mode::Value, "N", 0, "[N] > 5 AND [N] < 10", "(AND (> [N] n:5) (< [N] n:10))"},
    {"7", Mode::Value, "N", 0, "[N] = 7", "(= [N] n:7)"},
    {"abc*", Mode::Value, "N", OVMSG_QUERY_FIELD_SPEC_SYNTAX, nullptr, ""},
    {"5 + 1", Mode::Value, "N", OVMSG_QUERY_FIELD_SPEC_ARITH, nullptr, ""},
    {"01/02/1998", Mode::Value, "Dt", 0, "[Dt] = \"01/02/1998\"", "(= [Dt] d:01/02/1998)"},
    // Wildcards compare with LIKE only for text-like fields, except under AND and OR.
    {"'1*'", Mode::Value, "N", 0, "[N] = \"1*\"", "(= [N] s:1*)"},
    {"'1*' OR 2", Mode::Value, "N", 0, "[N] LIKE \"1*\" OR [N] = 2", ""},
    {"abc =", Mode::Value, "A", OVMSG_QUERY_FIELD_SPEC_SYNTAX, nullptr, ""},

    // Field expressions: **Value** names the field, a comparison may leave out its left side.
    {"[**Value**] > 0", Mode::Expr, "N", 0, "[**Value**] > 0", "(> [**Value**] n:0)"},
    {"> 0 AND [**OldValue**] < 10", Mode::Expr, "N", 0, "[N] > 0 AND [**OldValue**] < 10", ""},
    {"[**Value**] * 2 + [I]", Mode::Expr, "N", 0, "[**Value**] * 2 + [I]", "(+ (* [**Value**] n:2) [I])"},
    {"[N] = ", Mode::Expr, "N", OVMSG_QUERY_FIELD_EXPR_SYNTAX, nullptr, ""},
    {"[**Value**] > 0", Mode::Spec, nullptr, OVMSG_QUERY_NOT_BC_FIELD, nullptr, ""},
};

TEST_F(QueryTest, ParsesSpecificationsValuesAndExpressions) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.text.size() > 200 ? c.text.substr(0, 40) + "..." : c.text);
        COVQuery q;
        q.SetFieldResolver(&fields);
        uint16_t status = 0;
        switch (c.mode) {
            case Mode::Spec: status = q.Parse(c.text); break;
            case Mode::Value:
                Field(c.field).m_strQbeSpec = c.text;
                status = q.AddSearchSpec(&Field(c.field));
                Field(c.field).m_strQbeSpec.clear();
                break;
            case Mode::Expr: status = q.ParseFieldExpr(&Field(c.field), c.text); break;
        }
        EXPECT_EQ(status, c.error);
        EXPECT_EQ(q.GetErrorCode(), c.error);
        if (c.error) {
            // A failed parse leaves nothing behind.
            EXPECT_EQ(q.IsEmpty(), 1);
            EXPECT_EQ(q.GetRoot(), nullptr);
            continue;
        }
        EXPECT_EQ(q.IsEmpty(), 0);
        EXPECT_EQ(q.GetCurrentField(), nullptr);
        std::string text;
        ASSERT_EQ(q.GetQueryText(text), 0);
        EXPECT_EQ(text, c.want);
        if (*c.shape) {
            EXPECT_EQ(Shape(q.GetRoot()), c.shape);
        }

        // The normal form reads back as the same normal form.
        COVQuery again;
        again.SetFieldResolver(&fields);
        ASSERT_EQ(c.mode == Mode::Expr ? again.ParseFieldExpr(&Field(c.field), text) : again.Parse(text), 0) << text;
        std::string second;
        ASSERT_EQ(again.GetQueryText(second), 0);
        EXPECT_EQ(second, text);
    }
}

TEST_F(QueryTest, MarksArithmeticOnlyTexts) {
    struct Case {
        const char* text;
        int exprOnly;
    };
    const Case cases[] = {
        {"1 + 2 * 3", 1},
        {"([N] + 1)", 1},
        {"[N] = 1 + 2", 0},
        {"[N]", 0},
        {"IfNull ([N], 0)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(query.Parse(c.text), 0);
        EXPECT_EQ(query.IsExprOnly(), c.exprOnly);
    }
}

TEST_F(QueryTest, EmptyTextLeavesTheQueryEmpty) {
    ASSERT_EQ(query.Parse("[A] = 1"), 0);
    EXPECT_EQ(query.IsEmpty(), 0);
    EXPECT_EQ(query.Parse(""), 0);
    EXPECT_EQ(query.IsEmpty(), 1);
    EXPECT_EQ(QueryText(), "");
    // A field without a value adds nothing.
    EXPECT_EQ(query.AddSearchSpec(&Field("A")), 0);
    EXPECT_EQ(query.IsEmpty(), 1);
}

TEST_F(QueryTest, SyntaxErrorMessagesNameTheTextAndTheField) {
    ASSERT_EQ(query.Parse("[A] = = 1"), OVMSG_QUERY_SYNTAX);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    ASSERT_TRUE(query.GetErrorMsg(0, number, text, more));
    EXPECT_NE(text.find("[A] = = 1"), std::string::npos) << text;

    Field("N").m_strErrorName = "Amount";
    ASSERT_EQ(query.ParseFieldExpr(&Field("N"), "1 +"), OVMSG_QUERY_FIELD_EXPR_SYNTAX);
    ASSERT_TRUE(query.GetErrorMsg(0, number, text, more));
    EXPECT_NE(text.find("Amount"), std::string::npos) << text;
    EXPECT_NE(text.find("1 +"), std::string::npos) << text;

    // The per-field message goes in front of the message that made the parse fail.
    ASSERT_EQ(AddValue("A", "= [Nope] ="), OVMSG_QUERY_FIELD_SPEC_SYNTAX);
    ASSERT_TRUE(query.GetErrorMsg(0, number, text, more));
    EXPECT_EQ(number, OVMSG_QUERY_FIELD_SPEC_SYNTAX);
    ASSERT_EQ(AddValue("A", "= abc AND [Nope] = 1"), OVMSG_QUERY_FIELD_SPEC_SYNTAX);
    ASSERT_TRUE(query.GetErrorMsg(1, number, text, more));
    EXPECT_EQ(number, OVMSG_QUERY_NOT_BC_FIELD);
    EXPECT_NE(text.find("Contact"), std::string::npos) << text;
}

TEST_F(QueryTest, WithoutResolverOnlyTheRenameMapNamesFields) {
    COVQuery q;
    EXPECT_EQ(q.Parse("[A] = 1"), OVMSG_QUERY_NOT_BC_FIELD);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    ASSERT_TRUE(q.GetErrorMsg(0, number, text, more));
    EXPECT_NE(text.find("???"), std::string::npos) << text;

    const std::map<std::string, std::string> renames = {{"A", "Account"}, {"Parent", "Owner"}};
    q.SetRenameMap(&renames);
    ASSERT_EQ(q.Parse("[A] = 1 AND ParentFieldValue ('Parent') = ParentBusCompName ()"), 0);
    std::string written;
    ASSERT_EQ(q.GetQueryText(written), 0);
    EXPECT_EQ(written, "[Account] = 1 AND [Parent] = BusCompName ()");

    ASSERT_EQ(q.Parse("ParentFieldValue ([A]) = 1"), 0);
    ASSERT_EQ(q.GetQueryText(written), 0);
    EXPECT_EQ(written, "FieldValue ([Account]) = 1");

    // A name the map does not know cannot be written.
    ASSERT_EQ(q.Parse("[A] = 1"), 0);
    const std::map<std::string, std::string> other = {{"B", "Other"}};
    q.SetRenameMap(&other);
    q.Invalidate();
    EXPECT_EQ(q.GetQueryText(written), OVMSG_QUERY_NO_RENAME);
}

}  // namespace
