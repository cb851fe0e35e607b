// Random search specifications on SQLite: the rows the engine returns for a specification (what
// its SQL selects and its in-memory part keeps) are the rows that evaluation in memory keeps
// over the whole table. The specifications come from a seeded generator of our own, so a run is
// the same everywhere: comparisons, LIKE, IS NULL, AND, OR and NOT, arithmetic, text joins,
// date arithmetic, calculated fields and the text functions, over a table with nulls, empty
// texts, texts with trailing blanks, mixed case, wildcard characters, negative and large numbers
// and month-end dates. A date compared with a date-time compares their days, in either order.
//
// The database differs from memory in ways that are the database's own, and the generator
// keeps to them as follows:
//  1. Texts compare without regard to case in the database: a comparison of a text column (its
//     COLLATE NOCASE) and every LIKE. In memory such a comparison is compared with its
//     case-insensitive form (~=, ~<, ~LIKE ...); a comparison of a text expression is exact in
//     both.
//  2. A text joined with a null is null in the database and the other text in memory: texts are
//     joined only from the code, which is never empty, and constants.
//  3. In memory an integer field computes in 32-bit integers (a fraction of the other operand is
//     cut, a result beyond 32 bits wraps); the database computes in 64 bits and in reals: an
//     integer is added to and taken from integers only, within 32 bits, and not multiplied or
//     divided.
//  4. Division by zero fails in memory and is null in the database: divisors are constants
//     other than zero.
//  5. A text stored empty is a text in the database and null in memory (the engine writes an
//     empty value as NULL; a database filled by other means may hold one): rows holding one in
//     a field a specification reads are left out of its comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/bool_value.h"
#include "common/string_utils.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/file_session.h"
#include "connectors/sqlany/tests/sample_session_test_util.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/record.h"

namespace {

using Ids = std::vector<std::string>;

// The table's rows as SQL values (NULL and '' as they are): a code that is never empty, a text,
// a number, an integer, a date, a date-time and a time.
struct ProbeRow {
    const char* code;
    const char* txt;
    const char* num;
    const char* integer;
    const char* dt;
    const char* at;
    const char* tm;
};

const ProbeRow kRows[] = {
    {"'Alpha'", "'North'", "0", "0", "'2021-01-31'", "'2021-03-31 23:59:59'", "'00:00:00'"},
    {"'alpha'", "'north'", "-3.5", "-7", "'2021-02-28'", "'2021-03-31 00:00:00'", "'23:59:59'"},
    {"'ALPHA'", "NULL", "2", "3", "'2020-02-29'", "'2021-04-01 12:00:00'", "'12:30:00'"},
    {"'Beta'", "''", "12.5", "42", "'2021-03-31'", "'2020-02-29 12:30:00'", "NULL"},
    {"'b_ta'", "'NORTH'", "1000000000000", "2000000000", "'2021-04-30'", "'1999-12-31 23:59:59'", "'06:00:00'"},
    {"'b%ta'", "'south-east'", "-987654321.25", "-2000000000", "'2021-12-31'", "NULL", "'00:00:01'"},
    {"'a*b'", "'a_b'", "0.001", "1", "'1999-12-31'", "'2021-02-28 06:00:00'", "'12:00:00'"},
    {"'a?b'", "'50%'", "7", "10", "NULL", "'2024-02-29 00:00:00'", "'23:00:00'"},
    {"'A\\b'", "'x*y'", "10", "11", "'2000-02-29'", "'2021-03-01 00:00:01'", "'00:00:00'"},
    {"'O''Neil'", "'O''Neil'", "10.5", "NULL", "'2021-03-01'", "'2021-01-31 12:00:00'", "'12:30:00'"},
    {"'Zed'", "'zed'", "-0.5", "-1", "'2024-02-29'", "'2021-03-31 12:00:00'", "'18:45:30'"},
    {"'zed1'", "NULL", "NULL", "100", "'2021-03-30'", "'2021-04-30 23:59:59'", "NULL"},
    {"'1abc'", "'1abc'", "3", "-100", "'2021-01-01'", "'2021-12-31 23:59:59'", "'06:00:00'"},
    {"'_x'", "'_X'", "123456.75", "7", "'2022-02-28'", "'2022-03-01 00:00:00'", "'00:30:00'"},
    {"'%y'", "''", "-12.5", "2147480000", "'2021-02-01'", "'2021-02-01 00:00:00'", "'13:00:00'"},
    {"'Ab'", "'ab'", "5", "-2147480000", "'2021-06-30'", "'2021-06-30 18:00:00'", "'12:00:00'"},
    {"'aB'", "'AB'", "NULL", "5", "'2021-11-30'", "NULL", "'01:02:03'"},
    {"'ab'", "'Ab'", "99.99", "99", "'2021-09-30'", "'2021-09-30 09:30:00'", "'09:30:00'"},
    {"'abc'", "'a*b'", "1", "2", "'2021-07-31'", "'2021-07-31 23:00:00'", "'23:59:59'"},
    {"'Abc'", "'b%ta'", "-1", "-2", "'2021-08-31'", "'2021-08-31 00:00:00'", "'00:00:59'"},
    {"'m'", "'M'", "4.25", "4", "'2021-10-31'", "'2021-10-31 12:00:00'", "NULL"},
    {"'M'", "'m'", "-4.25", "-4", "'2021-05-31'", "'2021-05-31 00:00:00'", "'12:30:00'"},
    {"'Mid point'", "'mid POINT'", "20", "20", "'2021-03-31'", "'2021-03-30 23:59:59'", "'15:15:15'"},
    {"'end_'", "'End_'", "0.5", "0", "'2020-12-31'", "'2020-12-31 23:59:59'", "'23:59:58'"},
    {"'x\"q'", "'X\"Q'", "-1000000000000", "-50", "'2021-02-28'", "'2021-02-28 23:59:59'", "'11:59:59'"},
    {"'[br]'", "'[BR]'", "6", "6", "'2021-04-01'", "'2021-04-01 00:00:00'", "'00:00:00'"},
    {"'north'", "'North'", "8", "8", "'2020-02-28'", "'2020-02-28 12:00:00'", "'12:00:01'"},
    {"'a'", "'A'", "2.5", "-3", "NULL", "'2021-03-31 23:59:58'", "'06:30:00'"},
    {"'Zz'", "'zZ'", "-2", "12", "'2021-01-30'", "'2021-01-30 00:00:00'", "'20:00:00'"},
    {"'x y'", "'x  y'", "11", "-11", "'2021-12-30'", "'2021-12-30 12:00:00'", "'21:00:00'"},
    // Trailing blanks stored by other means than the engine's writes.
    {"'tail '", "'north '", "9", "9", "'2021-04-01'", "'2021-04-01 23:59:59'", "'09:00:00'"},
    {"'Alpha '", "'x y  '", "-9", "-9", "'2021-03-31'", "'2021-03-31 00:00:00'", "'09:30:00'"},
};

// A generator of our own: the same numbers with every standard library.
class Dice {
public:
    explicit Dice(uint64_t seed) : m_state(seed) {}
    // 0 to n - 1.
    int Pick(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    template <size_t N>
    const char* OneOf(const char* const (&items)[N]) {
        return items[Pick(static_cast<int>(N))];
    }

private:
    uint64_t Next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint64_t m_state;
};

// A condition as the engine gets it and, for a comparison, the form that memory evaluates for
// the database's answer (see the list at the top). The engine evaluates in memory a comparison
// only memory can compute and every part of an OR or a NOT that holds one; an AND keeps its sides
// apart. A comparison the engine evaluates in memory means what its text says.
struct Cond {
    enum class Kind { comparison, both, either, negated };
    Kind kind = Kind::comparison;
    std::string text;
    std::string database;
    bool memory = false;
    std::vector<Cond> parts;
};

Cond Same(const std::string& text) { return {Cond::Kind::comparison, text, text, false, {}}; }
Cond Folded(const std::string& text, const std::string& database) {
    return {Cond::Kind::comparison, text, database, false, {}};
}
Cond OnlyInMemory(const std::string& text) { return {Cond::Kind::comparison, text, text, true, {}}; }

// The condition's text as the engine gets it (inMemory true), or the form whose rows in memory
// are the engine's rows (false).
std::string Render(const Cond& c, bool inMemory) {
    switch (c.kind) {
        case Cond::Kind::comparison: return inMemory || c.memory ? c.text : c.database;
        case Cond::Kind::negated: return "NOT (" + Render(c.parts[0], inMemory || c.memory) + ")";
        case Cond::Kind::both:
        case Cond::Kind::either: {
            const bool whole = inMemory || (c.kind == Cond::Kind::either && c.memory);
            const char* word = c.kind == Cond::Kind::both ? " AND " : " OR ";
            return "(" + Render(c.parts[0], whole) + ")" + word + "(" + Render(c.parts[1], whole) + ")";
        }
    }
    return {};
}

// A value as a literal of the search language that matches exactly it.
std::string Literal(const std::string& value) {
    std::string literal = value;
    EXPECT_TRUE(FieldDataToSearch(literal)) << value;
    return literal;
}

// A pattern in double quotes.
std::string Pattern(const std::string& pattern) {
    std::string quoted = pattern;
    AddQuotes(quoted, '"');
    return quoted;
}

class Generator {
public:
    explicit Generator(uint64_t seed) : m_dice(seed) {}

    Cond Condition(int depth) {
        if (depth > 0 && m_dice.Pick(3) == 0) {
            const int kind = m_dice.Pick(5);
            Cond made;
            made.kind = kind == 0 ? Cond::Kind::negated : kind < 3 ? Cond::Kind::both : Cond::Kind::either;
            made.parts.push_back(Condition(depth - 1));
            if (kind != 0) made.parts.push_back(Condition(depth - 1));
            for (const Cond& part : made.parts) made.memory = made.memory || part.memory;
            return made;
        }
        switch (m_dice.Pick(13)) {
            case 0: return NumberComparison();
            case 1: return IntegerComparison();
            case 2: return TextComparison();
            case 3: return LikeComparison();
            case 4: return NullTest();
            case 5: return DateComparison();
            case 6: return DateTimeComparison();
            case 7: return TimeComparison();
            case 8: return TextFunction();
            case 9: return TextJoin();
            case 10: return CalculatedComparison();
            case 11: return FieldComparison();
            default: return NumberComparison();
        }
    }

private:
    const char* Compare() { return m_dice.OneOf(kCompare); }

    std::string NumberConstant() {
        static const char* const kNumbers[] = {"0",  "3",    "-3.5", "12.5", "1000000000000", "-987654321.25", "7",
                                               "10", "0.001", "2.5", "-1",   "5.",            "100",           "-12.5"};
        return m_dice.OneOf(kNumbers);
    }
    // Decimal constants: as the left operand a number with a point computes as a number, where
    // one without computes as an integer.
    static constexpr const char* kDecimals[] = {"2.5", "-0.5", "100.", "0.001"};
    std::string Divisor() {
        static const char* const kDivisors[] = {"2", "4", "0.5", "-3", "10", "1.5"};
        return m_dice.OneOf(kDivisors);
    }
    // An expression of number values: a number field, or arithmetic on one; an operand that is
    // itself arithmetic is in parentheses or, on the left, written plainly where that reads the
    // same.
    std::string NumberTerm(int depth) {
        static const char* const kFields[] = {"[Num]", "[Num]", "[Twice]"};
        const std::string field = m_dice.OneOf(kFields);
        if (depth <= 0) return field;
        const std::string inner = "(" + NumberTerm(depth - 1) + ")";
        switch (m_dice.Pick(10)) {
            case 0: return NumberTerm(depth - 1) + " + " + NumberConstant();
            case 1: return NumberTerm(depth - 1) + " - " + NumberConstant();
            case 2: return inner + " * " + Divisor();
            case 3: return inner + " / " + Divisor();
            case 4: return "(" + NumberTerm(depth - 1) + " + " + NumberTerm(depth - 1) + ") * " + Divisor();
            case 5: return NumberTerm(depth - 1) + " - " + inner;
            case 6: return NumberTerm(depth - 1) + " + [Int]";
            case 7: return field + " * " + Divisor() + " - " + inner;
            case 8: return std::string(m_dice.OneOf(kDecimals)) + " + " + field;
            default: return field;
        }
    }
    Cond NumberComparison() {
        const std::string left = NumberTerm(2);
        if (m_dice.Pick(5) == 0) return Same(left + " " + Compare() + " " + NumberTerm(1));
        return Same(left + " " + Compare() + " " + NumberConstant());
    }
    Cond IntegerComparison() {
        static const char* const kSmall[] = {"0", "1", "5", "42", "100", "-7", "-100"};
        static const char* const kLimits[] = {"0", "3", "-4", "10", "2000000000", "-2000000000", "2147480000", "7"};
        std::string left = "[Int]";
        switch (m_dice.Pick(4)) {
            case 0: left = "[Int] + " + std::string(m_dice.OneOf(kSmall)); break;
            case 1: left = "[Int] - " + std::string(m_dice.OneOf(kSmall)); break;
            case 2: left = "[Int] - [Int]"; break;
            default: break;
        }
        return Same(left + " " + Compare() + " " + m_dice.OneOf(kLimits));
    }

    static std::string InsensitiveOperator(const std::string& op) { return "~" + op; }
    std::string TextConstant() {
        static const char* const kTexts[] = {"Alpha", "alpha", "ALPHA", "b_ta", "b%ta",   "a*b",  "a?b", "A\\b",
                                             "O'Neil", "north", "NORTH", "Zed",  "zzz",    "a",    "M",   "x\"q",
                                             "[br]",   "ab",    "Ab",    "mid point", "x  y", "_x",  "1abc",
                                             "north ", "Alpha ", "tail"};
        return m_dice.OneOf(kTexts);
    }
    Cond TextComparison() {
        static const char* const kColumns[] = {"[Code]", "[Txt]"};
        const std::string column = m_dice.OneOf(kColumns);
        const std::string op = Compare();
        // A constant, or constants joined, which the engine folds into one.
        const std::string value = m_dice.Pick(6) ? Literal(TextConstant()) : Literal("al") + " + " + Literal("pha");
        const int form = m_dice.Pick(3);
        // Written case-insensitive, the comparison is the same in both.
        if (form == 0) return Same(column + " " + InsensitiveOperator(op) + " " + value);
        return Folded(column + " " + op + " " + value, column + " " + InsensitiveOperator(op) + " " + value);
    }
    Cond LikeComparison() {
        static const char* const kPatterns[] = {"a*",  "A*",   "*a",   "b_t*", "b%*", "a\\*b", "a?b", "?b*",
                                                "*'*", "*\\\\*", "_*", "%*",   "*",   "m*",   "*E*", "[*",
                                                "north", "*t?", "x  y", "*\"*", "* ", "north "};
        static const char* const kColumns[] = {"[Code]", "[Txt]", "[Tagged]", "[Code] + \"-\""};
        const std::string left = m_dice.OneOf(kColumns);
        const std::string pattern = Pattern(m_dice.OneOf(kPatterns));
        const bool negated = m_dice.Pick(3) == 0;
        const std::string word = negated ? " NOT " : " ";
        if (m_dice.Pick(3) == 0) return Same(left + word + "~LIKE " + pattern);
        return Folded(left + word + "LIKE " + pattern, left + word + "~LIKE " + pattern);
    }
    Cond NullTest() {
        static const char* const kFields[] = {"[Txt]", "[Num]", "[Int]",   "[Dt]",
                                              "[At]",  "[Tm]",  "[Twice]", "[Next Day]"};
        const std::string field = m_dice.OneOf(kFields);
        switch (m_dice.Pick(4)) {
            case 0: return Same(field + " IS NULL");
            case 1: return Same(field + " IS NOT NULL");
            case 2: return Same("NOT " + field + " IS NULL");
            default: return Same(std::string("[Txt] ") + (m_dice.Pick(2) ? "=" : "<>") + " \"\"");
        }
    }
    std::string DateConstant() {
        static const char* const kDates[] = {"01/31/2021", "02/28/2021", "02/29/2020", "03/31/2021", "04/01/2021",
                                             "12/31/1999", "03/01/2021", "04/30/2021", "02/29/2024", "12/31/2021"};
        return std::string("\"") + m_dice.OneOf(kDates) + "\"";
    }
    std::string DateTimeConstant() {
        static const char* const kDateTimes[] = {"03/31/2021 23:59:59", "04/01/2021 12:00:00", "03/31/2021 12:00:00",
                                                 "02/29/2020 12:30:00", "12/31/1999 23:59:59", "03/01/2021 00:00:00"};
        return std::string("\"") + m_dice.OneOf(kDateTimes) + "\"";
    }
    Cond DateComparison() {
        static const char* const kDays[] = {"1", "0", "-1", "30", "365", "1.9", "-0.5", "28"};
        static const char* const kFields[] = {"[Dt]", "[Dt]", "[Next Day]"};
        const std::string field = m_dice.OneOf(kFields);
        switch (m_dice.Pick(5)) {
            case 0: return Same(field + " " + Compare() + " " + DateConstant());
            case 4: return Same(field + " " + Compare() + " " + DateTimeConstant());  // its day
            case 1: return Same(field + " + " + m_dice.OneOf(kDays) + " " + Compare() + " " + DateConstant());
            case 2: return Same(field + " - " + m_dice.OneOf(kDays) + " " + Compare() + " " + DateConstant());
            default: {
                static const char* const kCounts[] = {"0", "1", "28", "-1", "365", "59"};
                return Same(field + " - " + DateConstant() + " " + Compare() + " " + m_dice.OneOf(kCounts));
            }
        }
    }
    Cond DateTimeComparison() {
        static const char* const kDays[] = {"0.5", "1", "-0.25", "1.5", "0.0001", "-1"};
        switch (m_dice.Pick(5)) {
            case 0: return Same("[At] " + std::string(Compare()) + " " + DateTimeConstant());
            case 1: return Same("[At] " + std::string(Compare()) + " " + DateConstant());  // the whole day
            case 4:
                return Same("[At] + " + std::string(m_dice.OneOf(kDays)) + " " + Compare() + " " + DateConstant());
            case 2:
                return Same("[At] + " + std::string(m_dice.OneOf(kDays)) + " " + Compare() + " " + DateTimeConstant());
            default: {
                static const char* const kCounts[] = {"0", "0.5", "-0.5", "1", "30"};
                return Same("[At] - " + DateTimeConstant() + " " + Compare() + " " + m_dice.OneOf(kCounts));
            }
        }
    }
    Cond TimeComparison() {
        static const char* const kTimes[] = {"\"12:00:00\"", "\"00:00:00\"", "\"23:59:59\"", "\"06:00:00\""};
        static const char* const kSeconds[] = {"1", "60", "-1", "3600", "86400"};
        if (m_dice.Pick(2)) return Same("[Tm] " + std::string(Compare()) + " " + m_dice.OneOf(kTimes));
        return Same("[Tm] + " + std::string(m_dice.OneOf(kSeconds)) + " " + Compare() + " " + m_dice.OneOf(kTimes));
    }
    Cond TextFunction() {
        static const char* const kTexts[] = {"[Code]", "[Txt]"};
        const std::string text = m_dice.OneOf(kTexts);
        static const char* const kCounts[] = {"0", "1", "2", "3", "5"};
        static const char* const kParts[] = {"\"a\"", "\"A\"", "\"b\"", "\"_\"", "\"%\"", "\"*\""};
        switch (m_dice.Pick(9)) {
            case 0: return OnlyInMemory("Len (" + text + ") " + Compare() + " " + m_dice.OneOf(kCounts));
            case 1: return OnlyInMemory("Left (" + text + ", 1) = " + Literal(m_dice.Pick(2) ? "a" : "A"));
            case 2: return OnlyInMemory("Right (" + text + ", 2) " + Compare() + " " + Literal(TextConstant()));
            case 3: return OnlyInMemory("Mid (" + text + ", 2, 2) = " + Literal(m_dice.Pick(2) ? "b" : "lp"));
            case 4: return OnlyInMemory("InStr (" + text + ", " + m_dice.OneOf(kParts) + ") > 0");
            case 5: return OnlyInMemory("FindOneOf (" + text + ", \"_%b\") " + Compare() + " " + m_dice.OneOf(kCounts));
            case 6: return OnlyInMemory("FindNoneOf (" + text + ", \"aA\") = " + m_dice.OneOf(kCounts));
            case 7: {
                const std::string value = Literal(TextConstant());
                return OnlyInMemory("IIf ([Num] > 1, [Code], " + text + ") " + Compare() + " " + value);
            }
            default: return Same("IfNull (" + text + ", \"none\") = \"none\"");
        }
    }
    Cond TextJoin() {
        static const char* const kJoins[] = {"[Code] + \"-\"", "[Code] + [Code]", "\"<\" + [Code] + \">\"",
                                             "[Tagged] + \"!\""};
        const std::string join = m_dice.OneOf(kJoins);
        static const char* const kValues[] = {"Alpha-", "alphaalpha", "<Beta>", "Zed/t!", "ab-", "<a*b>"};
        if (m_dice.Pick(2)) return Same(join + " " + Compare() + " " + Literal(m_dice.OneOf(kValues)));
        const std::string pattern = Pattern(m_dice.Pick(2) ? "a*" : "*b*");
        return Folded(join + " LIKE " + pattern, join + " ~LIKE " + pattern);
    }
    // Two fields of one kind, or a date and a date-time.
    Cond FieldComparison() {
        static const char* const kPairs[][2] = {
            {"[Num]", "[Int]"},         {"[Twice]", "[Num]"},   {"[Dt]", "[Next Day]"}, {"[Next Day] - [Dt]", "1"},
            {"[At] - [Dt]", "0.5"},     {"[Dt] - [At]", "-1"},  {"[Tm]", "[Tm] + 1"},   {"IfNull ([Num], 0)", "[Int]"},
            // A date and a date-time compare their days, in either order.
            {"[Dt]", "[At]"},           {"[At]", "[Dt]"},       {"[At]", "[Next Day]"}, {"[At] + 1", "[Dt]"}};
        const auto& pair = kPairs[m_dice.Pick(static_cast<int>(std::size(kPairs)))];
        const std::string op = Compare();
        if (m_dice.Pick(4) == 0) {
            // Texts: the code against the text, exactly in memory and without regard to case in
            // the database, which compares by the code's column.
            return Folded("[Code] " + op + " [Txt]", "[Code] " + InsensitiveOperator(op) + " [Txt]");
        }
        return Same(std::string(pair[0]) + " " + op + " " + pair[1]);
    }
    Cond CalculatedComparison() {
        const std::string op = Compare();
        switch (m_dice.Pick(7)) {
            case 0: return Same("[Twice] " + op + " " + NumberConstant());
            case 1: return OnlyInMemory("[Size] = \"" + std::string(m_dice.Pick(2) ? "big" : "small") + "\"");
            case 2: return Same("[Tagged] " + op + " " + Literal(m_dice.Pick(2) ? "Alpha/t" : "m/t"));
            case 3: return Same("[Next Day] " + op + " " + DateConstant());
            case 4: return Same("[Tagged] ~" + op + " " + Literal(m_dice.Pick(2) ? "ALPHA/T" : "m/T"));
            case 5: return Same(std::string("[Tagged] ") + (m_dice.Pick(2) ? "IS NULL" : "IS NOT NULL"));
            default: return OnlyInMemory(std::string("[Size] ") + (m_dice.Pick(2) ? "IS NULL" : "<> \"big\""));
        }
    }

    static constexpr const char* kCompare[] = {"=", "<>", "<", "<=", ">", ">="};
    Dice m_dice;
};

std::string RowId(size_t index) { return "P" + std::to_string(index + 1); }

std::string MakeDifferentialDatabaseIn(const std::string& folder) {
    std::vector<std::string> statements = {
        "CREATE TABLE ORV.Q_PROBE (" + std::string(conntest::kSystemColumns) +
        ", CODE VARCHAR(30) COLLATE NOCASE, TXT VARCHAR(40) COLLATE NOCASE, NUM NUMERIC, INT_VAL NUMERIC, DT TEXT,"
        " AT TEXT, TM TEXT)"};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const ProbeRow& r = kRows[i];
        statements.push_back("INSERT INTO ORV.Q_PROBE (ROW_ID, MODIFICATION_NUM, CODE, TXT, NUM, INT_VAL, DT, AT, TM)"
                             " VALUES ('" + RowId(i) + "', 0, " + r.code + ", " + r.txt + ", " + r.num + ", " +
                             r.integer + ", " + r.dt + ", " + r.at + ", " + r.tm + ")");
    }
    return conntest::MakeDatabaseFile(folder, "searches.db", statements);
}

class SearchDifferentialTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return MakeDifferentialDatabaseIn(folder); }

    // The ids of the rows obj returns for search.
    static uint16_t Returned(COVSqlObj& obj, const std::string& search, Ids& ids) {
        ids.clear();
        if (uint16_t status = obj.SetSearchSpec(search)) return status;
        if (uint16_t status = obj.Execute(0, 0, 0)) return status;
        COVRecord record;
        uint16_t at = obj.Home(&record);
        for (; at == 0; at = obj.NextRecord(&record)) {
            std::string id;
            if (uint16_t status = obj.FieldValue(&record, "Id", id)) return status;
            ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        return 0;
    }

    // The ids of the rows of all that search keeps when evaluated in memory; 0 or the failure
    // with its messages.
    static uint16_t Kept(COVSqlObj& all, const std::string& search, Ids& ids, std::string& messages) {
        ids.clear();
        COVQuery query;
        query.SetFieldResolver(&all);
        query.SetRecordSource(all.GetRecordSource());
        uint16_t status = query.Parse(search);
        if (!status) status = query.ActivateFields();
        if (!status) status = all.Execute(0, 0, 0);
        COVRecord record;
        for (uint16_t at = status ? 1 : all.Home(&record); at == 0; at = all.NextRecord(&record)) {
            COVDatum* result = nullptr;
            if ((status = query.Evaluate(result, &record, nullptr, 0)) != 0) break;
            auto* truth = dynamic_cast<COVBool*>(result);
            std::string id;
            if ((status = all.FieldValue(&record, "Id", id)) != 0) break;
            if (truth && !truth->IsNull() && static_cast<int>(*truth)) ids.push_back(id);
        }
        if (status) messages = conntest::AllText(query) + conntest::AllText(all);
        std::sort(ids.begin(), ids.end());
        return status;
    }
};

TEST_F(SearchDifferentialTest, TheEngineReturnsTheRowsMemoryKeeps) {
    conntest::FileSession session(m_config, "searches");
    conntest::PooledObj all(session.NewObj("Probe"));
    ASSERT_TRUE(all);
    constexpr int kSpecifications = 500;
    constexpr uint64_t kSeed = 20210331;
    Generator generator(kSeed);
    Ids emptyTexts;
    for (size_t r = 0; r < std::size(kRows); ++r)
        if (std::string(kRows[r].txt) == "''") emptyTexts.push_back(RowId(r));
    ASSERT_FALSE(emptyTexts.empty());
    int disagreements = 0;
    int matched = 0;
    for (int i = 0; i < kSpecifications; ++i) {
        const Cond cond = generator.Condition(3);
        const std::string text = Render(cond, true);
        const std::string reference = Render(cond, false);
        SCOPED_TRACE(testing::Message() << "specification " << i << ": " << text << "\n  in memory: " << reference);
        Ids kept;
        std::string messages;
        const uint16_t evaluated = Kept(*all, reference, kept, messages);
        EXPECT_EQ(evaluated, 0) << messages;
        conntest::PooledObj obj(session.NewObj("Probe"));
        ASSERT_TRUE(obj);
        Ids returned;
        const uint16_t status = Returned(*obj, text, returned);
        EXPECT_EQ(status, 0) << conntest::AllText(*obj);
        // The rows with an empty text stored in the text field, when the search reads it.
        if (text.find("[Txt]") != std::string::npos)
            for (Ids* ids : {&returned, &kept})
                ids->erase(std::remove_if(ids->begin(), ids->end(), [&](const std::string& id) {
                    return std::find(emptyTexts.begin(), emptyTexts.end(), id) != emptyTexts.end();
                }), ids->end());
        if (!status && !evaluated && returned != kept) {
            ++disagreements;
            std::string binds;
            for (int b = 0; obj->GetBindVars() && b < obj->GetBindVars()->GetNumBindVars(); ++b)
                binds += " [" + obj->GetBindVars()->GetBindVar(b)->m_strValue + "]";
            ADD_FAILURE() << "returned " << testing::PrintToString(returned) << "\n  kept " << testing::PrintToString(kept)
                          << "\n" << obj->GetSqlText() << binds;
        }
        if (!kept.empty() && kept.size() < std::size(kRows)) ++matched;
    }
    EXPECT_EQ(disagreements, 0);
    // Most specifications keep some rows and not all: the comparisons tell rows apart.
    EXPECT_GT(matched, kSpecifications / 3);
}

// A date and a date-time compare their days, whichever side each is on and whichever form they
// take, in SQL and in memory; a text's trailing blanks count in both. The rows expected come from
// the stored texts: a date-time's day is its first ten characters.
TEST_F(SearchDifferentialTest, ADateAndADateTimeCompareTheirDaysInEitherOrder) {
    conntest::FileSession session(m_config, "searches");
    conntest::PooledObj all(session.NewObj("Probe"));
    ASSERT_TRUE(all);
    // The rows of search in memory and from the engine, each the expected ones.
    auto check = [&](const std::string& search, const Ids& expected) {
        SCOPED_TRACE(search);
        Ids kept;
        std::string messages;
        EXPECT_EQ(Kept(*all, search, kept, messages), 0) << messages;
        EXPECT_EQ(kept, expected) << "in memory";
        conntest::PooledObj obj(session.NewObj("Probe"));
        Ids returned;
        EXPECT_EQ(Returned(*obj, search, returned), 0) << conntest::AllText(*obj);
        EXPECT_EQ(returned, expected) << obj->GetSqlText();
    };
    auto unquoted = [](const char* sql) {
        const std::string text = sql;
        return text == "NULL" ? std::string() : text.substr(1, text.size() - 2);
    };
    struct Op { const char* op; const char* mirrored; bool (*holds)(int); };
    const Op ops[] = {{"=", "=", [](int c) { return c == 0; }},  {"<>", "<>", [](int c) { return c != 0; }},
                      {"<", ">", [](int c) { return c < 0; }},   {"<=", ">=", [](int c) { return c <= 0; }},
                      {">", "<", [](int c) { return c > 0; }},   {">=", "<=", [](int c) { return c >= 0; }}};
    for (const Op& o : ops) {
        // The date's day against the date-time's, for the date-time field and for one value.
        Ids byField;
        Ids byValue;
        for (size_t r = 0; r < std::size(kRows); ++r) {
            const std::string day = unquoted(kRows[r].dt);
            const std::string at = unquoted(kRows[r].at);
            if (!day.empty() && !at.empty() && o.holds(day.compare(at.substr(0, 10)))) byField.push_back(RowId(r));
            if (!day.empty() && o.holds(day.compare("2021-03-31"))) byValue.push_back(RowId(r));
        }
        std::sort(byField.begin(), byField.end());
        std::sort(byValue.begin(), byValue.end());
        const std::pair<std::string, const Ids*> cases[] = {
            {std::string("[Dt] ") + o.op + " [At]", &byField},
            {std::string("[At] ") + o.mirrored + " [Dt]", &byField},
            {std::string("[Dt] ") + o.op + " \"03/31/2021 12:00:00\"", &byValue},
            {std::string("[Dt] ") + o.op + " \"03/31/2021 00:00:00\"", &byValue},
        };
        for (const auto& [search, expected] : cases) check(search, *expected);
    }
    // The stored blank is part of the text.
    for (const auto& [search, expected] : std::vector<std::pair<std::string, Ids>>{
             {"[Txt] = \"north \"", {"P31"}}, {"[Code] = \"tail\"", {}}, {"[Code] LIKE \"tail \"", {"P31"}}})
        check(search, expected);
}

}  // namespace
