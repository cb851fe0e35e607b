// Generated texts of the search language, seeded so that every run sees the same ones: valid
// specifications from the grammar must read back from their normal form as the same tree, and
// damaged ones must fail cleanly or, when they still parse, read back the same way. Texts these
// runs found faults with are kept as fixed cases in query_parse_test.cpp.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "datamgr/sql/query.h"
#include "datamgr/tests/query_test_util.h"

namespace {

// The methods call each other down the grammar and return plain text, not trees, so nothing here
// records how a text groups; the tests learn that from the parser. The draws come from one engine
// in sequence, so adding, dropping or moving one changes the texts that follow it for the same
// seed.
class SpecGenerator {
public:
    explicit SpecGenerator(unsigned seed) : m_rng(seed) {}

    // Gives 0 to n - 1 with equal chance. n must be at least 1, because a distribution from 0 to
    // -1 is undefined.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // Taking the array by reference lets N come from the argument, so a list can grow without a
    // count to update. A choice listed twice is drawn twice as often.
    template <size_t N>
    const char* OneOf(const char* const (&choices)[N]) {
        return choices[Pick(static_cast<int>(N))];
    }

    // Four of the nine draws give a comparison, and depth falls by one per level, so the recursion
    // ends. Parts are joined without added parentheses: with NOT in front of "x AND y", the parser
    // decides how far NOT reaches, which brings precedence into the run.
    std::string Condition(int depth) {
        if (depth <= 0) return Comparison(0);
        switch (Pick(9)) {
            case 0: return "NOT " + Condition(depth - 1);
            case 1: return Condition(depth - 1) + " AND " + Condition(depth - 1);
            case 2: return Condition(depth - 1) + " OR " + Condition(depth - 1);
            case 3: return "(" + Condition(depth - 1) + ")";
            case 4: return "EXISTS (" + Condition(depth - 1) + ")";
            default: return Comparison(depth - 1);
        }
    }

    std::string Comparison(int depth) {
        static const char* const kTextOps[] = {"=",   "<>",         "<",  ">",          "<=",        ">=",
                                               "LIKE", "NOT LIKE", "~=", "~ LIKE",     "NOT ~LIKE", "SOUNDSLIKE",
                                               "~s",  "~<>",        "~>="};
        static const char* const kNumberOps[] = {"=", "<>", "<", ">", "<=", ">="};
        switch (Pick(8)) {
            case 0:
            case 1: return TextField() + " " + OneOf(kTextOps) + " " + TextExpr(depth);
            case 2: return NumberExpr(depth) + " " + OneOf(kNumberOps) + " " + NumberExpr(depth);
            case 3: return "[N] " + std::string(OneOf(kNumberOps)) + " " + NumberExpr(depth);
            case 4: return DateComparison();
            // Two more draws give four possible texts. The std::string around the first choice is
            // needed because two char pointers cannot be added.
            case 5: return std::string(Pick(2) ? "[A]" : "[N] + 1") + (Pick(2) ? " IS NULL" : " IS NOT NULL");
            case 6: return "Account Name = " + TextLiteral();
            default: {
                // Fixed texts for what the cases above leave out, such as calls without arguments,
                // a quoted constant on the left, and 1e400, which is larger than a double can
                // hold.
                static const char* const kCalls[] = {
                    "IfNull ([N], 0) > 1", "[A] = BusCompName ()",  "Len ([A]) = 3", "IIf ([A] = 'x', 1, 2) = [I]",
                    "[Dt] < Today ()",     "[Pos Name] () = [A]",   "7 < [N]",       "5 = [A]",
                    "'01/02/1998' < [Dt]", "[N] = 1e400",           "[N] = 'x y'",   "[N] <> '01/02/1998 10:00:00'"};
                return OneOf(kCalls);
            }
        }
    }

    std::string DateComparison() {
        // Dates and times come both quoted and bare. The bare 01/02/1998 could also be read as two
        // divisions, so the normal form has to keep whichever reading the parser chose.
        static const char* const kDates[] = {"[Dt] = '01/02/1998'", "[Dt] > 01/02/1998",
                                             "[Ts] <= \"12/31/1999 23:59:59\"", "[Tm] = '10:30:00'",
                                             "[Tm] < 08:00:00"};
        return OneOf(kDates);
    }

    std::string TextField() {
        static const char* const kFields[] = {"[A]", "[B]", "[D]", "[Account Name]", "[a]]b]", "[F]"};
        return OneOf(kFields);
    }

    std::string TextExpr(int depth) {
        // Depth 0 stops at a literal, so a chain of + started at depth 2 has at most four
        // operands.
        if (depth <= 0) return TextLiteral();
        switch (Pick(5)) {
            case 0: return TextExpr(depth - 1) + " + " + TextExpr(depth - 1);
            case 1: return "[B]";
            case 2: return "IfNull ([B], " + TextLiteral() + ")";
            default: return TextLiteral();
        }
    }

    // A quoted text, now and then empty (a comparison with it is a null test).
    std::string TextLiteral() {
        static const std::string kBytes = "abcXYZ *?\\'\"()=,+-~[]01/: ";
        std::string content;
        int length = 1 + Pick(8);
        for (int i = 0; i < length; ++i) content += kBytes[static_cast<size_t>(Pick(static_cast<int>(kBytes.size())))];
        // One time in four a special text replaces the random content, whose draws have been used
        // up by then.
        if (Pick(4) == 0) content = OneOf(kSpecialTexts);
        const char quote = Pick(2) ? '\'' : '"';
        std::string text(1, quote);
        // The enclosing quote is doubled inside the content and the other kind stays single: it's
        // becomes 'it''s' in single quotes and "it's" in double quotes. Backslashes and wildcards
        // go in as they are.
        for (char c : content) {
            text += c;
            if (c == quote) text += c;
        }
        return text + quote;
    }

    std::string NumberExpr(int depth) {
        if (depth <= 0 || Pick(3) == 0) return NumberTerm();
        switch (Pick(5)) {
            case 0: return NumberExpr(depth - 1) + " + " + NumberExpr(depth - 1);
            case 1: return NumberExpr(depth - 1) + " - " + NumberExpr(depth - 1);
            case 2: return NumberExpr(depth - 1) + " * " + NumberExpr(depth - 1);
            case 3: return NumberExpr(depth - 1) + " / " + NumberExpr(depth - 1);
            default: return "(" + NumberExpr(depth - 1) + ")";
        }
    }

    std::string NumberTerm() {
        // A signed term can follow an operator, as in "7 - - 4", and 0 can follow a slash, as in
        // "7 / 0". The test on undamaged specifications needs both to parse.
        static const char* const kTerms[] = {"[N]", "[I]", "0", "7", "5.", ".25", "12.5", "-3", "- 4", "1000"};
        return OneOf(kTerms);
    }

    // A query-by-example value of a text field.
    std::string TextValue(int depth) {
        static const char* const kWords[] = {"abc", "abc*", "?x", "a\\*b", "a\\\\*b", "New York", "123-45",
                                             "a+b", "'quoted text'", "\"it's\"", "[B]", "x/y", "O''Neil"};
        // Two of the nine prefixes are empty, so a word often stands without an operator. Prefix
        // and word are paired blindly, so a value need not be valid even before it is damaged.
        static const char* const kPrefixes[] = {"", "", "= ", "<> ", "> ", "< ", "LIKE ", "~= ", "NOT "};
        std::string value = std::string(OneOf(kPrefixes)) + OneOf(kWords);
        // Depth falls by one per link, so a value started at depth 2 has at most three parts.
        if (depth > 0 && Pick(3) == 0) value += std::string(Pick(2) ? " AND " : " OR ") + TextValue(depth - 1);
        // Replaces everything built so far, links included. In a nested call it replaces just the
        // tail, so "abc AND IS NULL" can come out.
        if (Pick(10) == 0) value = Pick(2) ? "IS NULL" : "NOT IS NULL";
        return value;
    }

    // The text with a few bytes deleted, inserted or repeated, or cut short.
    std::string Damage(std::string text) {
        static const std::string kBytes = " ()[]'\",=<>~+-*/!@\\sS0aNDOTR\t\r\x7f\xc3";
        // Makes one to three edits. The check for an empty text guards Pick, which needs a size of
        // at least 1; a cut at position 0 ends the loop early.
        for (int edits = 1 + Pick(3); edits > 0 && !text.empty(); --edits) {
            const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size())));
            switch (Pick(4)) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, kBytes[static_cast<size_t>(Pick(static_cast<int>(kBytes.size())))]); break;
                // Repeats up to six bytes in place: with at 1 and a length of 2, "abcd" becomes
                // "abcbcd". substr stops at the end of the text, so the length needs no check.
                case 2: text.insert(at, text.substr(at, static_cast<size_t>(1 + Pick(6)))); break;
                default: text.resize(at); break;
            }
        }
        return text;
    }

private:
    static constexpr const char* kSpecialTexts[] = {"01/02/1998", "01/02/1998 10:00:00", "10:00:00", "AND", "or",
                                                    " lead", "trail ", "say \"hi\"", "x]]y", "A", ""};
    std::mt19937 m_rng;
};

// The tree as Shape writes it without constant types, with the readings the normal form does
// not keep made equal: chains of AND and of OR as one list (both are associative), a comparison
// of a field with the empty text as the null test it is written as.
std::string Meaning(const COVQueryNode* node) {
    auto* binary = dynamic_cast<const COVBinOpNode*>(node);
    if (!binary) {
        // Calls and unary nodes are walked here instead of going straight to Shape, so that an AND
        // chain or an empty-text test inside them is made equal too.
        if (auto* call = dynamic_cast<const COVFuncNode*>(node)) {
            std::string text = call->GetFuncName() + "(";
            for (size_t i = 0; i < call->GetArgs()->GetCount(); ++i)
                text += (i ? " " : "") + Meaning(call->GetArgs()->GetItem(i));
            return text + ")";
        }
        auto* unary = dynamic_cast<const COVUnOpNode*>(node);
        if (!unary) return Shape(node, false);
        return std::string("(") + OVOperatorName(unary->GetOp()) + " " + Meaning(unary->GetOperand()) + ")";
    }
    const int op = binary->GetOp();
    auto* constant = dynamic_cast<const COVConstNode*>(binary->GetRight());
    // The range test relies on the numbering of the operators: one numbered after OVOP_GT is not
    // taken for a null test. The constant must be on the right, so '' = [A] keeps its own shape.
    if (op <= OVOP_GT && binary->GetLeft()->GetKind() == COVQueryNode::kField && constant &&
        constant->GetConstText().empty()) {
        // Unequal, not like, less and greater count as "is not null", the other operators in the
        // range as "is null". So [A] <> '' gives (IS NOT NULL [A]).
        const bool negative = op == OVOP_NOTLIKE || op == OVOP_NE || op == OVOP_LT || op == OVOP_GT;
        return std::string("(") + (negative ? "IS NOT NULL " : "IS NULL ") + Shape(binary->GetLeft(), false) + ")";
    }
    if (op == OVOP_AND || op == OVOP_OR) {
        std::string items;
        // The lambda receives itself as an argument because it cannot name itself in its own
        // initializer. Left and right nesting of x, y and z both come out as one list x y z; the
        // order is kept, so swapped operands still differ.
        auto collect = [&](auto&& self, const COVQueryNode* item) -> void {
            auto* same = dynamic_cast<const COVBinOpNode*>(item);
            if (same && same->GetOp() == op) {
                self(self, same->GetLeft());
                self(self, same->GetRight());
            } else {
                items += " " + Meaning(item);
            }
        };
        collect(collect, binary);
        return std::string("(") + OVOperatorName(static_cast<uint16_t>(op)) + items + ")";
    }
    return std::string("(") + (binary->IsCaseInsensitive() ? "~" : "") + OVOperatorName(static_cast<uint16_t>(op)) +
           " " + Meaning(binary->GetLeft()) + " " + Meaning(binary->GetRight()) + ")";
}

// The statuses a generated text may fail with; a new parse message has to be added here before
// these tests accept it. OVMSG_QUERY_FIELD_EXPR_SYNTAX is left out: ParseFieldExpr can return it,
// but no damaged text goes through that call here.
const std::set<uint16_t> kParseFailures = {
    OVMSG_QUERY_SYNTAX,       OVMSG_QUERY_NOT_BC_FIELD, OVMSG_QUERY_BARE_WORD, OVMSG_QUERY_UNKNOWN_FIELD,
    OVMSG_QUERY_ARG_COUNT,    OVMSG_QUERY_UNKNOWN_FUNC, OVMSG_QUERY_COUNT_ARG, OVMSG_QUERY_MINMAX_ARG,
    OVMSG_QUERY_SUM_ARG,      OVMSG_QUERY_PREF_FIRST,   OVMSG_QUERY_PREF_SECOND,
    OVMSG_QUERY_FIELD_SPEC_SYNTAX, OVMSG_QUERY_FIELD_SPEC_ARITH};

class QueryStressTest : public QueryTest {
protected:
    // Checks one parsed query: its normal form reads back as a tree of the same meaning, whose
    // normal form is the same text (exact) or reads back as itself.
    void CheckReadsBack(COVQuery& q, const std::string& source, bool exact) {
        std::string text;
        ASSERT_EQ(q.GetQueryText(text), 0) << source;
        COVQuery again;
        again.SetFieldResolver(&fields);
        ASSERT_EQ(again.Parse(text), 0) << source << "\n  normal form: " << text;
        EXPECT_EQ(Meaning(again.GetRoot()), Meaning(q.GetRoot())) << source << "\n  normal form: " << text;
        std::string second;
        ASSERT_EQ(again.GetQueryText(second), 0);
        // For an undamaged specification the first normal form must already be final. Otherwise it
        // may change once more, and the form written from the second reading must then repeat
        // itself.
        if (exact) {
            EXPECT_EQ(second, text) << source;
            return;
        }
        COVQuery third;
        third.SetFieldResolver(&fields);
        ASSERT_EQ(third.Parse(second), 0) << source << "\n  normal form: " << second;
        std::string last;
        ASSERT_EQ(third.GetQueryText(last), 0);
        EXPECT_EQ(last, second) << source;
    }

    // Checks a parse that may fail: a failure is one of the language's messages and leaves nothing.
    void CheckOutcome(COVQuery& q, uint16_t status, const std::string& source) {
        if (status) {
            // EXPECT rather than ASSERT, so that an unlisted status and a query left half filled
            // are reported together.
            EXPECT_TRUE(kParseFailures.count(status)) << status << " for " << source;
            EXPECT_EQ(q.IsEmpty(), 1) << source;
            EXPECT_EQ(q.GetRoot(), nullptr) << source;
            return;
        }
        CheckReadsBack(q, source, false);
    }
};

TEST_F(QueryStressTest, GeneratedSpecificationsReadBackFromTheirNormalForm) {
    SpecGenerator generator(20240611);
    for (int i = 0; i < 3000; ++i) {
        const std::string spec = generator.Condition(1 + generator.Pick(4));
        COVQuery q;
        q.SetFieldResolver(&fields);
        // Whatever Condition can produce must parse, so a new alternative in the generator has to
        // be valid in each place it can land.
        ASSERT_EQ(q.Parse(spec), 0) << spec;
        CheckReadsBack(q, spec, true);
        // An ASSERT inside CheckReadsBack returns from that method alone, so the loop has to ask
        // for failures itself. Without this a single fault could be reported thousands of times.
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

TEST_F(QueryStressTest, DamagedSpecificationsFailCleanly) {
    SpecGenerator generator(77);
    for (int i = 0; i < 4000; ++i) {
        const std::string spec = generator.Damage(generator.Condition(1 + generator.Pick(3)));
        COVQuery q;
        q.SetFieldResolver(&fields);
        // The parse runs while the arguments are evaluated, so q already holds its result, or is
        // empty, when CheckOutcome looks at it.
        CheckOutcome(q, q.Parse(spec), spec);
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

TEST_F(QueryStressTest, GeneratedFieldValuesReadBackFromTheirNormalForm) {
    SpecGenerator generator(5);
    for (int i = 0; i < 3000; ++i) {
        // Odd rounds are damaged, which makes half of the 3000 values. Undamaged ones go through
        // CheckOutcome too, since they may fail as well.
        const bool damaged = i % 2 == 1;
        std::string value = generator.TextValue(2);
        if (damaged) value = generator.Damage(value);
        // The braced list becomes a temporary array. The returned pointer outlives it because it
        // points to a string literal.
        const char* field = generator.OneOf({"A", "F", "Upper", "N", "Dt"});
        COVQuery q;
        q.SetFieldResolver(&fields);
        Field(field).m_strQbeSpec = value;
        const uint16_t status = q.AddSearchSpec(&Field(field));
        // The field table is shared by the rounds, so the value is taken out again as soon as the
        // query has read it.
        Field(field).m_strQbeSpec.clear();
        CheckOutcome(q, status, std::string(field) + ": " + value);
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

TEST_F(QueryStressTest, LongTextsWithoutADateStopAreReadInOnePass) {
    // Every token of these once tried the whole rest of the text as a date.
    struct Case {
        const char* field;  // parsed as an expression of this field, or as a specification
        std::string text;
    };
    Field("Dt").m_strFormat = "MMM DD YYYY";
    // If each of the 900 short tokens scanned the 400,000 characters behind it, a case would cost
    // about 360 million steps.
    const Case cases[] = {
        {nullptr, Repeated("1/", 900) + std::string(400000, '1')},
        {nullptr, Repeated("1-", 900) + std::string(400000, '1')},
        {"Dt", Repeated("a/", 900) + std::string(400000, 'a')},
    };
    for (const Case& c : cases) {
        COVQuery q;
        q.SetFieldResolver(&fields);
        const uint16_t status = c.field ? q.ParseFieldExpr(&Field(c.field), c.text) : q.Parse(c.text);
        // Quotes the first 20 characters, so that a failure does not print the whole text.
        const std::string source = std::string(c.field ? c.field : "") + ": " + c.text.substr(0, 20) + "...";
        EXPECT_EQ(status, 0) << source;
        CheckOutcome(q, status, source);
    }
}

}  // namespace
