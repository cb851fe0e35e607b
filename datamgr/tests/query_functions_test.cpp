// The built-in functions evaluated in memory: text functions with their edge cases (lengths and
// positions in characters), display formats, the Julian numbers and their identities, the
// aggregates over multi-value groups (currency sums converted), parent values, preferences and
// list-of-values look-ups, whose tables each node reads once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/tests/test_messages.h"
#include "datamgr/tests/query_eval_test_util.h"

namespace {

// Runs query expressions against records, multi-value rows and look-up tables held in memory, and
// compares the results with expected values. Table-driven tests send each expression through
// ExpectCases to Eval, which parses it afresh; other tests parse once and evaluate the same tree
// on several records, so a result carried over from an earlier record would show. The fixture's
// source, lov and locale supply the data, so a test sets them up before the evaluation that
// depends on them. Message texts are read from query after a failed evaluation, which makes the
// order of the calls before such a check matter.
struct Case {
    const char* text;
    // The result as text: "null" for a null value and "error" with the message number for a failed
    // evaluation, so failures sit in the same table as values.
    const char* want;
};

// Adds only the table loop; the query, record source, list of values and locale that the tests use
// are inherited from EvalTest.
class FunctionTest : public EvalTest {
protected:
    // A null record suits expressions that read no field. The checks are EXPECT, so one wrong case
    // does not hide those after it, and the trace names the expression that failed.
    void ExpectCases(const std::vector<Case>& cases, COVRecord* record = nullptr) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(Eval(c.text, record), c.want);
        }
    }
};

// Positions start at 1, and Mid treats 0 like 1. A negative start counts from the end: -2 in the
// six characters of abcdef starts at the fifth and gives ef. An empty result is null rather than
// an empty text, which is why Left('abc', 0) and Len('') both expect null.
TEST_F(FunctionTest, TextFunctionsCountCharacters) {
    // Some literals are split, as in "\xc3\xa4" "bcd", because a C++ hex escape takes every hex
    // digit that follows; unsplit, the b, c and d would become part of the escape.
    ExpectCases({
        {"Len('abc')", "3"},
        {"Len('\xc3\xa4\xc3\xb6\xc3\xbc')", "3"},  // three two-byte characters
        {"Len('')", "null"},
        {"Left('abcdef', 2)", "ab"},
        {"Left('abc', 10)", "abc"},
        {"Left('abc', 0)", "null"},
        {"Left('abc', -1)", "null"},
        {"Left('\xc3\xa4\xc3\xb6\xc3\xbc', 2)", "\xc3\xa4\xc3\xb6"},
        {"Right('abcdef', 2)", "ef"},
        {"Right('abc', 5)", "abc"},
        {"Right('\xc3\xa4\xc3\xb6\xc3\xbc', 1)", "\xc3\xbc"},
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', -2)", "ef"},
        {"Mid('abcdef', 0)", "abcdef"},
        {"Mid('abcdef', 1)", "abcdef"},
        {"Mid('abcdef', 6)", "f"},
        {"Mid('abcdef', 7)", "null"},
        {"Mid('abcdef', -10)", "abcdef"},  // held at the start
        {"Mid('abcdef', -2, 1)", "e"},
        {"Mid('abcdef', 2, 0)", "null"},
        {"Mid('abcdef', 5, 10)", "ef"},
        {"Mid('\xc3\xa4" "bcd\xc3\xa9', 2, 3)", "bcd"},
        {"Mid('\xc3\xa4" "bcd\xc3\xa9', -1)", "\xc3\xa9"},
        {"FindOneOf('abc', 'xyz')", "0"},
        {"FindOneOf('abc', 'cb')", "2"},
        {"FindOneOf('\xc3\xa4\xc3\xb6\xc3\xbc', '\xc3\xbc')", "3"},
        {"FindOneOf('', 'a')", "0"},
        {"FindNoneOf('aab', 'a')", "3"},
        {"FindNoneOf('aaa', 'a')", "0"},
        {"FindNoneOf('\xc3\xa4\xc3\xa4x', '\xc3\xa4')", "3"},
        {"Mid(12345, 2, 2)", "23"},  // a number as its text
        // Counts at the ends of the integers.
        {"Mid('abc', -2147483647)", "abc"},
        {"Mid('abc', 2147483647)", "null"},
        {"Mid('abc', 2, 2147483647)", "bc"},
        {"Left('abc', 2147483647)", "abc"},
        {"Right('abc', -2147483647)", "null"},
        {"Len(Left('abcdef', 4) + Right('xyz', 1))", "5"},
    });
}

// The third argument is the start and the fourth the occurrence. A negative start cuts the text at
// its end and searches backwards, yet the result still counts from the front: with six characters,
// -3 keeps 6 - 3 + 1 = 4 of them, abca, whose only bc is at 2. An occurrence that is not there
// gives 0, while an occurrence below 1 is an error.
TEST_F(FunctionTest, InStrFindsOccurrencesForwardAndFromTheEnd) {
    ExpectCases({
        {"InStr('abcabc', 'bc')", "2"},
        {"InStr('abcabc', 'bc', 3)", "5"},
        {"InStr('abcabc', 'bc', 1, 2)", "5"},
        {"InStr('abcabc', 'bc', -1)", "5"},
        {"InStr('abcabc', 'bc', -1, 2)", "2"},
        {"InStr('abcabc', 'bc', -3)", "2"},      // only abca is searched
        {"InStr('abcabc', 'bc', -6)", "0"},
        {"InStr('abcabc', 'bc', -20)", "0"},
        {"InStr('abcabc', 'bc', 1, 3)", "0"},
        {"InStr('abcabc', 'bc', 0)", "2"},
        {"InStr('abcabc', 'bc', 10)", "0"},
        {"InStr('abcabc', 'x')", "0"},
        {"InStr('aaaa', 'aa', 1, 2)", "3"},      // matches never overlap
        {"InStr('aaaa', 'aa', 1, 3)", "0"},
        {"InStr('\xc3\xa4\xc3\xa4" "bc\xc3\xa4" "bc', 'bc')", "3"},
        {"InStr('\xc3\xa4\xc3\xa4" "bc\xc3\xa4" "bc', 'bc', 4)", "6"},
        {"InStr('\xc3\xa4\xc3\xa4" "bc\xc3\xa4" "bc', 'bc', -1)", "6"},
        {"InStr('abc', 'b', -2147483647)", "0"},
        {"InStr('abc', 'b', 2147483647)", "0"},
        {"InStr('abcb', 'b', 1, 2147483647)", "0"},
        {"InStr('abcabc', 'bc', 1, 0)", "error 27343"},
        {"InStr('abcabc', 'bc', 1, -1)", "error 27343"},
    });
}

TEST_F(FunctionTest, FormatAndLookupsOfValues) {
    COVRecord& record = source.AddRecord({{"N", "1234.5"}, {"Dt", "03/04/2025"}, {"A", "OPEN"}});
    // Each entry maps a type and a code to the display value. The Trans functions take the type in
    // two arguments, so 'O_LST' and 'KIND' must find the entry stored under O_LST.KIND.
    lov.m_values = {{{"STATUS", "OPEN"}, "Open"}, {{"O_LST.KIND", "K1"}, "Kind one"}};
    source.m_parent = "Account";
    source.m_parentFields = {{"Name", "Tall Pines"}};
    source.m_preferences = {{{"Lists", "Rows"}, "25"}};
    ExpectCases(
        {
            {"Format([N], '#,##0.00')", "1,234.50"},
            {"Format([N])", "1,234.5"},
            {"Format([Dt], 'YYYY-MM-DD')", "2025-03-04"},
            {"LookupValue('STATUS', [A])", "Open"},
            {"LookupValue('STATUS', 'SHUT')", "SHUT"},  // unknown codes stand for themselves
            {"LookupName('STATUS', 'Open')", "OPEN"},
            {"LookupName('STATUS', 'Ajar')", "Ajar"},
            {"LookupTransValue('K1', 'O_LST', 'KIND')", "Kind one"},
            {"LookupTransValue('K2', 'O_LST', 'KIND')", "K2"},
            {"LookupTransCode('Kind one', 'O_LST', 'KIND')", "K1"},
            {"ParentFieldValue('Name')", "Tall Pines"},
            {"ParentFieldValue('Size')", "error 27457"},
            {"Preference('Lists', 'Rows')", "25"},
            {"Preference('Lists', 'Cols')", "error 27488"},
            {"FieldValue('N')", "1234.5"},
        },
        &record);
    // Evaluated again because the table above ends with a case that succeeds, and the message
    // check needs the failing evaluation to be the latest one.
    EXPECT_EQ(Eval("Preference('Lists', 'Cols')"), "error 27488");
    EXPECT_EQ(FirstMessageText(query), "The preference Cols in the section Lists is not set.");
    // Only the parent's name is cleared and its fields stay, so the different error number comes
    // from the missing parent and not from an unknown field.
    source.m_parent.clear();
    EXPECT_EQ(Eval("ParentFieldValue('Name')", &record), "error 27452");
}

// The time of day does not move the day number: 23:59:59 on 12/31/1999 still gives 2451544. The
// week is the day number divided by 7 without remainder, so 2451545 gives 350220. The year adds
// 4713, so 2024 gives 6737, and March of it is month 12 * 6737 + 3 = 80847.
TEST_F(FunctionTest, JulianNumbersOfDates) {
    COVRecord& record = source.AddRecord({{"Dt", "03/15/2024"}, {"Ts", "12/31/1999 23:59:59"}, {"N", "5"}});
    ExpectCases(
        {
            {"JulianDay('01/01/2000')", "2451545"},
            {"JulianDay([Ts])", "2451544"},
            {"JulianWeek('01/01/2000')", "350220"},
            {"JulianYear([Dt])", "6737"},
            {"JulianMonth([Dt])", "80847"},
            {"JulianQtr([Dt])", "26949"},
            {"JulianQtr('12/01/2024')", "26952"},
            {"JulianDay('01/02/2000') - JulianDay([Ts])", "2"},
            {"JulianDay([N])", "error 27414"},
            {"JulianDay('not a date')", "error 27414"},
        },
        &record);
    // Reads the message left by the last case of the table; a case appended after it would change
    // what is checked here.
    EXPECT_EQ(FirstMessageText(query), "The argument of JulianDay is not a date.");
}

TEST_F(FunctionTest, JulianNumbersKeepTheirIdentities) {
    // One parse evaluated on many records: each gives its own numbers.
    ASSERT_EQ(query.Parse("Format(JulianDay([Dt])) + ' ' + Format(JulianWeek([Dt])) + ' ' + "
                          "Format(JulianMonth([Dt])) + ' ' + Format(JulianQtr([Dt])) + ' ' + "
                          "Format(JulianYear([Dt]))"),
              0);
    // Plain digits are needed for the sscanf below: a grouped number such as 2,451,545 would end
    // the %ld conversion at its first comma.
    locale.SetFormat(OVFMT_INTEGER, "0");
    COVDate date(1899, 12, 20);
    int64_t lastDay = 0, lastWeek = 0;
    for (int i = 0; i < 3000; ++i) {
        // Runs of consecutive days, with jumps across the years between them.
        const bool next = i % 50 != 0;
        // The first pass jumps 97 days from 12/20/1899 to 03/27/1900. Each later block of 50
        // passes also starts with a jump, so the 3000 records spread over about 24 years.
        date.AddDays(next ? 1 : 97);
        COVRecord& record = source.AddRecord({{"Dt", date.GetString()}});
        const std::string got = EvalParsed(&record);
        SCOPED_TRACE(date.GetString() + ": " + got);
        int64_t day = 0, week = 0, month = 0, quarter = 0, year = 0;
        ASSERT_EQ(std::sscanf(got.c_str(), "%ld %ld %ld %ld %ld", &day, &week, &month, &quarter, &year), 5);
        const int m = date.GetMonth();
        EXPECT_EQ(month, 12 * year + m);
        // (m - 1) / 3 maps months 1 to 3 to 0 and 10 to 12 to 3, so quarters run on without a gap
        // from one year to the next.
        EXPECT_EQ(quarter, 4 * year + (m - 1) / 3 + 1);
        EXPECT_EQ(year, date.GetYear() + 4713);
        EXPECT_EQ(day, static_cast<int32_t>(date));
        // After a jump the previous numbers are no neighbours, so only consecutive days are
        // compared. For example, day 2451547 is 7 * 350221 and starts week 350221, while the day
        // before still belongs to 350220.
        if (next && i > 0) {
            EXPECT_EQ(day, lastDay + 1);
            // A week begins at each multiple of 7 and lasts seven day numbers.
            EXPECT_EQ(week, day % 7 == 0 ? lastWeek + 1 : lastWeek);
        }
        lastDay = day;
        lastWeek = week;
    }
}

TEST_F(FunctionTest, AggregatesWalkTheMultiValueGroup) {
    COVRecord& record = source.AddRecord({});
    source.AddRow(record, "Lines", {{"Line Qty", "2"}, {"Line Name", "bob"}});
    // This row has no quantity: Count includes it while Sum, Max and Min pass over it, so the
    // quotient in the table is 6.5 / 3 and not 6.5 / 2.
    source.AddRow(record, "Lines", {{"Line Name", "Ann"}});
    source.AddRow(record, "Lines", {{"Line Qty", "4.5"}, {"Line Name", "cy"}});
    // With no rows at all, Count gives 0 but Sum and Max give null. The earlier record reference
    // is still used after this call, so AddRecord must not invalidate references it has returned.
    COVRecord& empty = source.AddRecord({});
    ExpectCases(
        {
            {"Count('Lines')", "3"},
            {"Sum([Line Qty])", "6.5"},
            {"Max([Line Qty])", "4.5"},
            {"Min([Line Qty])", "2"},
            {"Max([Line Name])", "cy"},
            {"Min([Line Name])", "Ann"},       // the field compares without regard to case
            {"Sum([Line Qty]) / Count('Lines')", "2.1666666666667"},
            {"Max([Line Note])", "error 27405"},
            {"Sum([Line Name])", "error 27410"},
            {"Sum([A])", "error 27410"},
        },
        &record);
    ExpectCases({{"Count('Lines')", "0"}, {"Sum([Line Qty])", "null"}, {"Max([Line Name])", "null"}}, &empty);
    // A failure to read the rows has to surface as an error; a count of 0 would look like an empty
    // group.
    source.m_failLink = "Lines";
    EXPECT_EQ(Eval("Count('Lines')", &record), "error 27382");
}

TEST_F(FunctionTest, CurrencySumsConvertIntoTheRecordsCurrency) {
    // GBP to USD is 2.0 and USD to GBP 0.5; GBP to USD is 3.0 from day 2460000 on.
    locale.SetRate("GBP", "USD", 3.0, 2460000);
    COVRecord& inDollars = source.AddRecord({{"Currency Code", "USD"}, {"Exchange Date", "01/01/2020"}});
    COVRecord& inPounds = source.AddRecord({{"Currency Code", "GBP"}});
    COVRecord& later = source.AddRecord({{"Currency Code", "USD"}, {"Exchange Date", "06/01/2024"}});
    for (COVRecord* record : {&inDollars, &inPounds, &later}) {
        source.AddRow(*record, "Lines", {{"Line Amount", "10|USD|01/01/2020"}});
        source.AddRow(*record, "Lines", {{"Line Amount", "5|GBP|01/01/2020"}});
    }
    // A row without its own exchange date converts at the record's.
    source.AddRow(later, "Lines", {{"Line Amount", "1|GBP"}});
    // Parsed once for all three records, so the target currency and the rates have to be chosen at
    // evaluation and not kept in the tree.
    ASSERT_EQ(query.Parse("Sum([Line Amount])"), 0);
    // In dollars the sum is 10 + 5 * 2.0 = 20, in pounds 10 * 0.5 + 5 = 10. The later record gives
    // 10 + 5 * 2.0 + 1 * 3.0 = 23: the 5 pounds keep the rate of their own 2020 date, and only the
    // undated pound takes the 2024 rate.
    const struct {
        COVRecord* record;
        double amount;
        const char* code;
    } cases[] = {{&inDollars, 20, "USD"}, {&inPounds, 10, "GBP"}, {&later, 23, "USD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        COVDatum* value = nullptr;
        ASSERT_EQ(query.Evaluate(value, c.record, nullptr, 0), 0);
        // The result must be a currency value, not a bare number, since its code is checked too.
        // The assertion stops the test before a null pointer is used.
        auto* sum = dynamic_cast<COVCurrency*>(value);
        ASSERT_NE(sum, nullptr);
        EXPECT_DOUBLE_EQ(static_cast<double>(*sum), c.amount);
        std::string code;
        sum->GetCurrencyCode(code);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(FunctionTest, ListOfValuesTablesAreReadOncePerNodeAndType) {
    lov.m_orders["STATUS"] = {{"Open", "1"}, {"Closed", "2"}, {"Open", "3"}};
    // 5 satisfies both "< 10" and "< 100" and must give small, so the first row that matches
    // decides, unlike LOVOrder, where the last row of a value does.
    lov.m_orders["SIZE"] = {{"< 10", "small"}, {"< 100", "medium"}, {">= 100", "large"}};
    // NONE has no rows. Its null result joins as an empty text, so the expected texts end in a
    // slash.
    ASSERT_EQ(query.Parse("LOVOrder('STATUS', [A]) + '/' + LOVClass('SIZE', [N]) + '/' + LOVOrder('NONE', [A])"), 0);
    const struct {
        const char* a;
        const char* n;
        const char* want;
    } cases[] = {
        {"Open", "5", "3/small/"},  // the last row of a value counts
        {"Closed", "50", "2/medium/"},
        {"Other", "500", "/large/"},
        {"", "", "//"},
        {"Open", "-1", "3/small/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.n);
        COVRecord& record = source.AddRecord({{"A", c.a}, {"N", c.n}});
        EXPECT_EQ(EvalParsed(&record), c.want);
    }
    // Five evaluations have run, yet each type was read once, including NONE, whose empty table
    // must be remembered as well. Comparing the whole map also shows that no other type was read.
    EXPECT_EQ(lov.m_reads, (std::map<std::string, int>{{"NONE", 1}, {"SIZE", 1}, {"STATUS", 1}}));

    // Another node reads its own table.
    EXPECT_EQ(Eval("LOVOrder('STATUS', 'Closed')"), "2");
    EXPECT_EQ(lov.m_reads["STATUS"], 2);

    // A failed read is not kept: the next evaluation reads again.
    lov.m_failType = "BROKEN";
    // The parse succeeds although the type cannot be read, because the table is fetched only at
    // evaluation.
    ASSERT_EQ(query.Parse("LOVOrder('BROKEN', 'x')"), 0);
    EXPECT_EQ(EvalParsed(), "error 27467");
    EXPECT_EQ(EvalParsed(), "error 27467");
    EXPECT_EQ(lov.m_reads["BROKEN"], 2);

    // An expression of the list that does not read fails the evaluation.
    lov.m_orders["BAD"] = {{"> > 1", "1"}};
    EXPECT_EQ(Eval("LOVClass('BAD', 5)"), "error 27482");
}

}  // namespace
