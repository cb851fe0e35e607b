#include "outside/sqlany/dialect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

bool IsHoldVariable(std::string_view name) { return ov::StartsWithNoCase(name, "Hold_text"); }

struct Case {
    std::string title, input, want;
};

// The cases of dialect_cases.sql: blocks parted by blank lines, each its "--" title, the
// statement, "=>" and the SQLite text.
std::vector<Case> ReadCases() {
    std::string error;
    auto text = ov::ReadFileBytes(ov::test::SourceDir() + "/outside/sqlany/tests/dialect_cases.sql", error);
    EXPECT_TRUE(text) << error;
    std::vector<Case> cases;
    Case c;
    bool expected = false;
    auto flush = [&] {
        if (!c.input.empty()) cases.push_back(c);
        c = Case{};
        expected = false;
    };
    for (const std::string& raw : ov::Split(text.value_or(""), '\n')) {
        std::string line(ov::TrimRight(raw));
        if (line.empty()) flush();
        else if (line.rfind("--", 0) == 0 && c.input.empty()) c.title += line;
        else if (line == "=>") expected = true;
        else {
            std::string& target = expected ? c.want : c.input;
            target += (target.empty() ? "" : "\n") + line;
        }
    }
    flush();
    return cases;
}

TEST(DialectTest, RewritesStatementsForSqlite) {
    const std::vector<Case> cases = ReadCases();
    ASSERT_GE(cases.size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + "\n" + c.input);
        esql::Translation t;
        std::string error;
        ASSERT_TRUE(esql::TranslateStatement(c.input, IsHoldVariable, t, error)) << error;
        EXPECT_EQ(t.kind, esql::StatementKind::sql);
        EXPECT_EQ(t.sql, c.want);
    }
}

TEST(DialectTest, VariablesAndTheirStatements) {
    struct VarCase {
        const char* input;
        esql::StatementKind kind;
        const char* variable;
        const char* sql;
        int markers;
        std::vector<std::string> variables;
    };
    const VarCase cases[] = {
        {"CREATE VARIABLE Hold_text0 LONG VARCHAR", esql::StatementKind::createVariable, "Hold_text0", "", 0, {}},
        {"DROP VARIABLE Hold_text0", esql::StatementKind::dropVariable, "Hold_text0", "", 0, {}},
        {"SET Hold_text0 = ''", esql::StatementKind::setVariable, "Hold_text0", "SELECT ''", 0, {}},
        // The value's own variable is read as a parameter after the markers.
        {"SET Hold_text1 = Hold_text1 || ?", esql::StatementKind::setVariable, "Hold_text1", "SELECT ?2 || ?1", 1,
         {"Hold_text1"}},
        {"INSERT INTO ORV.T (A, NOTE, B) VALUES (?, Hold_text1, ?)", esql::StatementKind::sql, "",
         "INSERT INTO ORV.T (A, NOTE, B) VALUES (?1, ?3, ?2)", 2, {"Hold_text1"}},
        // A qualified name or a function of the same name is no variable.
        {"UPDATE ORV.T SET NOTE = Hold_text2 WHERE T.Hold_text2 = Hold_text2(1)", esql::StatementKind::sql, "",
         "UPDATE ORV.T SET NOTE = ?1 WHERE T.Hold_text2 = Hold_text2(1)", 0, {"Hold_text2"}},
    };
    for (const VarCase& c : cases) {
        SCOPED_TRACE(c.input);
        esql::Translation t;
        std::string error;
        ASSERT_TRUE(esql::TranslateStatement(c.input, IsHoldVariable, t, error)) << error;
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.variable, c.variable);
        EXPECT_EQ(t.sql, c.sql);
        EXPECT_EQ(t.markers, c.markers);
        EXPECT_EQ(t.variables, c.variables);
    }
}

TEST(DialectTest, RefusesWhatItCannotRewrite) {
    const char* cases[] = {
        "SELECT 'open FROM ORV.A",                                              // literal not closed
        "SELECT T1.A FROM ORV.A T1 JOIN ORV.B T2 ON 1 = 1, ORV.A T1 JOIN ORV.B T2 ON 2 = 2",  // joined twice
        "SELECT T.A FROM T, ?T",                                                 // a name given again ...
        "SELECT T1.A FROM ORV.A T1 JOIN ORV.B T2 ON 1 = 1, ORV.C T2",            // ... for another table
        "SET OPTION Date_format = 'YYYY'",                                        // options have their call
        "SELECT ?1",                                                              // numbered marker
        "DROP VARIABLE",                                                          // no name
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        esql::Translation t;
        std::string error;
        EXPECT_FALSE(esql::TranslateStatement(c, IsHoldVariable, t, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DialectTest, DatesToAndFromTheStoredForm) {
    esql::DateOptions canonical;
    canonical.order = "MDY";
    canonical.date = "MM/DD/YYYY";
    canonical.time = "HH:NN:SS";
    canonical.timestamp = "MM/DD/YYYY HH:NN:SS";
    using K = esql::DateKind;
    struct Case {
        K kind;
        const char* value;
        const char* stored;  // null: refused
    };
    const Case toStored[] = {
        {K::date, "01/05/2024", "2024-01-05"},
        {K::date, "1/5/2024", "2024-01-05"},
        {K::date, "2024-01-05", "2024-01-05"},              // year first by its four digits
        {K::date, "12/31/1999 00:00:00", "1999-12-31"},     // a date ignores its time
        {K::timestamp, "02/29/2024 13:45:07", "2024-02-29 13:45:07"},
        {K::timestamp, "02/29/2024", "2024-02-29 00:00:00"},
        {K::time, "08:05:09", "08:05:09"},
        {K::time, "8:05", "08:05:00"},
        {K::date, "", ""},
        {K::date, "02/29/2023", nullptr},                   // not a leap year
        {K::date, "13/01/2024", nullptr},
        {K::timestamp, "01/05/2024 24:00:00", nullptr},
        {K::date, "Jan 5 2024", nullptr},
        {K::time, "12", nullptr},
    };
    for (const Case& c : toStored) {
        SCOPED_TRACE(c.value);
        std::string out, error;
        bool ok = esql::ToStoredDate(c.kind, c.value, canonical, out, error);
        EXPECT_EQ(ok, c.stored != nullptr) << error;
        if (c.stored) {
            EXPECT_EQ(out, c.stored);
        }
    }
    const Case fromStored[] = {
        {K::date, "2024-01-05", "01/05/2024"},
        {K::date, "2024-01-05 10:11:12", "01/05/2024"},
        {K::timestamp, "2024-01-05 10:11:12", "01/05/2024 10:11:12"},
        {K::timestamp, "2024-01-05T10:11:12.250", "01/05/2024 10:11:12"},
        {K::timestamp, "2024-01-05", "01/05/2024 00:00:00"},
        {K::time, "10:11:12", "10:11:12"},
        {K::time, "2024-01-05 10:11:12", "10:11:12"},
        {K::date, "", ""},
        {K::date, "soon", nullptr},
        {K::time, "2024-01-05", nullptr},
    };
    for (const Case& c : fromStored) {
        SCOPED_TRACE(c.value);
        std::string out, error;
        bool ok = esql::FromStoredDate(c.kind, c.value, canonical, out, error);
        EXPECT_EQ(ok, c.stored != nullptr) << error;
        if (c.stored) {
            EXPECT_EQ(out, c.stored);
        }
    }
    // Another order and format.
    esql::DateOptions european;
    european.order = "DMY";
    european.date = "DD.MM.YY";
    std::string out, error;
    EXPECT_TRUE(esql::ToStoredDate(K::date, "05.01.2024", european, out, error));
    EXPECT_EQ(out, "2024-01-05");
    EXPECT_TRUE(esql::FromStoredDate(K::date, out, european, out, error));
    EXPECT_EQ(out, "05.01.24");

    // The value and the result may be one string: it is read before it is written.
    struct Same { K kind; bool toStored; const char* value; const char* want; };
    const Same same[] = {
        {K::time, true, "8:05", "08:05:00"},
        {K::date, true, "05.01.2024", "2024-01-05"},
        {K::date, false, "2024-01-05", "05.01.2024"},
        {K::date, false, "soon", ""},
    };
    european.date = "DD.MM.YYYY";
    for (const Same& c : same) {
        SCOPED_TRACE(c.value);
        std::string text = c.value;
        bool ok = c.toStored ? esql::ToStoredDate(c.kind, text, european, text, error)
                             : esql::FromStoredDate(c.kind, text, european, text, error);
        EXPECT_EQ(ok, *c.want != '\0');
        EXPECT_EQ(text, c.want);
    }
}

TEST(DialectTest, NumbersWithoutTrailingZeros) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {12.5, "12.5"}, {12.0, "12"}, {3.0, "3"}, {0.1, "0.1"}, {-0.25, "-0.25"}, {0.0, "0"},
        {1e20, "100000000000000000000"}, {1.5e-7, "0.00000015"}, {1234567.89, "1234567.89"},
        {0.1 + 0.2, "0.3"},  // fifteen digits, as the database prints them
        // A few decimals, up to six, and past them.
        {0.000001, "0.000001"}, {-0.0000015, "-0.0000015"}, {-1234.56, "-1234.56"}, {999999999.5, "999999999.5"},
        {1e9, "1000000000"}, {123456.000001, "123456.000001"}, {0.000123, "0.000123"},
        // Rounded up, the largest doubles would pass the largest double and read back as infinite.
        {DBL_MAX, "179769313486231" + std::string(294, '0')},
        {-DBL_MAX, "-179769313486231" + std::string(294, '0')},
        {1.7976931348623e308, "179769313486230" + std::string(294, '0')},
    };
    for (const Case& c : cases) EXPECT_EQ(esql::NumberText(c.value), c.text) << c.value;
}

TEST(DialectTest, MarkerNumbersReadOnlyWholeNumberTexts) {
    struct Case {
        const char* text;
        bool read, integer;
        double value;
    };
    const Case cases[] = {
        {"12", true, true, 12},
        {" -7 ", true, true, -7},
        {"+3", true, true, 3},
        {"12.5", true, false, 12.5},
        {"-.5", true, false, -0.5},
        {"5.", true, false, 5},
        {"-2.5e3", true, false, -2500},
        {"9223372036854775807", true, true, 9223372036854775807.0},
        {"9223372036854775808", true, false, 9223372036854775808.0},  // beyond 64 bits
        {"", false, false, 0},
        {"-", false, false, 0},
        {".", false, false, 0},
        {"1,5", false, false, 0},
        {"12abc", false, false, 0},
        {"1%", false, false, 0},  // a pattern is no number
        {"1e", false, false, 0},
        {"1e999", false, false, 0},
        {"0x10", false, false, 0},
        {"1.2.3", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        esql::MarkerNumber n;
        ASSERT_EQ(esql::ReadMarkerNumber(c.text, n), c.read);
        if (!c.read) continue;
        EXPECT_EQ(n.integer, c.integer);
        EXPECT_EQ(n.real, c.value);
        if (c.integer) {
            EXPECT_EQ(static_cast<double>(n.whole), c.value);
        }
    }
}

// The digits of printf's "%.14e" (trailing zeros cut) written out without an exponent.
std::string PrintfNumberText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string_view s(buf);
    std::string sign = s[0] == '-' ? "-" : "";
    if (!sign.empty()) s.remove_prefix(1);
    const size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int point = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
    if (point <= 0) return sign + "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (static_cast<size_t>(point) >= digits.size()) return sign + digits + std::string(point - digits.size(), '0');
    return sign + digits.substr(0, point) + "." + digits.substr(point);
}

TEST(DialectTest, NumbersMatchPrintfsFifteenDigits) {
    // Short decimals (the shortest text has few digits), full-precision values (it has 16 or
    // 17), values just below a power of ten, and values below the normal range, where a
    // double has fewer digits than fifteen.
    std::vector<double> values = {0.3, 2.675, 1e-5, 123456789012345.0, 1234567890123456.0, 0.1 + 0.7, 9.999999999999999,
                                  99999.99999999999, 1e15 - 1, DBL_MIN, DBL_TRUE_MIN, 5e-324, 3 * DBL_TRUE_MIN,
                                  DBL_MIN / 3, 2.2250738585072e-308, -4.9406564584124654e-324,
                                  // Six decimals just below 1e9, where the short texts end.
                                  999999999.999999, -999999999.999999, 999999999.99999, 999999999.9999995,
                                  123456789.123456, 0.000001, 0.0000015, -0.000001};
    uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const int exponent = static_cast<int>(x % 80) - 40;
        values.push_back(static_cast<double>(static_cast<int64_t>(x >> 20) % 1000000000) * std::pow(10.0, exponent));
        // Up to fifteen digits with up to six decimals, as a text of them reads.
        values.push_back(static_cast<double>(static_cast<int64_t>(x >> 8) % 1000000000000000) / std::pow(10.0, x % 7));
        double bits = 0;
        const uint64_t pattern = x & 0x7fefffffffffffffULL;  // finite, either sign
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::fabs(bits) < 1e200) values.push_back(bits);
    }
    for (double v : values) ASSERT_EQ(esql::NumberText(v), PrintfNumberText(v)) << v;
}

TEST(DialectTest, StoredFormsReadBackAsStored) {
    using K = esql::DateKind;
    struct Case {
        K kind;
        const char* stored;
        const char* shown;  // null: not a value of the kind
    };
    const Case cases[] = {
        {K::date, "2024-01-05", "2024-01-05"},
        {K::date, "2024-02-29", "2024-02-29"},
        {K::date, "0999-12-31", "0999-12-31"},
        {K::date, "2023-02-29", nullptr},
        {K::date, "2024-13-01", nullptr},
        {K::date, "0000-01-01", nullptr},
        {K::date, "2024-1-5", "2024-01-05"},
        {K::date, " 2024-01-05 ", "2024-01-05"},
        {K::time, "23:59:59", "23:59:59"},
        {K::time, "24:00:00", nullptr},
        {K::time, "10:60:00", nullptr},
        {K::time, "7:05:00", "07:05:00"},
        {K::timestamp, "2024-01-05 10:11:12", "2024-01-05 10:11:12"},
        {K::timestamp, "2024-01-05 10:11:60", nullptr},
        {K::timestamp, "2024-04-31 10:11:12", nullptr},
        {K::timestamp, "2024-01-05 10:11:12.500", "2024-01-05 10:11:12"},
        {K::timestamp, "2024-01-05", "2024-01-05 00:00:00"},
        // A digit run far longer than a date part (a fuzz finding: it overflowed the reading).
        {K::timestamp, "2024-01-0577777777777777777777777777777777777777T10:1", nullptr},
        {K::date, "99999999999999999999-01-01", nullptr},
        // Bytes next to the digits in a digit's place (':' and '?' follow '9', '/' comes before '0').
        {K::date, "2024-01-0:", nullptr},
        {K::date, "2024-01-0?", nullptr},
    };
    const esql::DateOptions stored;
    esql::DateOptions small;  // the same format in small letters
    small.date = "yyyy-mm-dd";
    small.timestamp = "yyyy-mm-dd hh:nn:ss";
    const esql::DateOptions& lower = small;
    for (const esql::DateOptions* options : {&stored, &lower})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored);
            std::string out = "left", error;
            const bool ok = esql::FromStoredDate(c.kind, c.stored, *options, out, error);
            EXPECT_EQ(ok, c.shown != nullptr) << error;
            if (c.shown) {
                EXPECT_EQ(out, c.shown);
            }
        }
}

// The exact stored form's word test answers as the shape and the general reader do together:
// for the dates, times and timestamps of every month's last days, leap years or not, the
// clock's limits and the years 1 and 9999, and for every byte put in each place of a few valid
// values (digits beyond a part's range, separators swapped, bytes that sort next to the digits).
TEST(DialectTest, ExactStoredFormsAsTheGeneralReaderReadsThem) {
    using K = esql::DateKind;
    std::vector<std::pair<K, std::string>> values;
    for (const char* year : {"0001", "1900", "2000", "2023", "2024", "9999", "0000", "0400", "2100"})
        for (int month = 0; month <= 13; ++month)
            for (int day : {0, 1, 28, 29, 30, 31, 32}) {
                char date[16];
                std::snprintf(date, sizeof date, "%s-%02d-%02d", year, month, day);
                values.emplace_back(K::date, date);
                values.emplace_back(K::timestamp, std::string(date) + " 12:30:45");
            }
    for (const char* clock : {"00:00:00", "23:59:59", "24:00:00", "19:60:00", "09:00:60", "29:59:59", "20:09:09"}) {
        values.emplace_back(K::time, clock);
        values.emplace_back(K::timestamp, std::string("2024-02-29 ") + clock);
    }
    const auto reads = [](K kind, const std::string& text) {
        // The general reader writes a value it reads in the stored form, digits padded.
        std::string stored, error;
        return esql::HasStoredShape(kind, text) && esql::ToStoredDate(kind, text, esql::DateOptions{}, stored, error) &&
               stored == text;
    };
    for (const auto& [kind, text] : values) ASSERT_EQ(esql::IsExactStored(kind, text), reads(kind, text)) << text;
    const std::pair<K, std::string> valid[] = {{K::date, "2024-02-29"}, {K::date, "0001-10-30"},
                                                {K::time, "23:59:59"}, {K::time, "09:09:09"},
                                                {K::timestamp, "2023-12-31 23:59:59"},
                                                {K::timestamp, "0400-02-29 00:00:00"}};
    for (const auto& [kind, text] : valid) {
        ASSERT_TRUE(esql::IsExactStored(kind, text)) << text;
        std::string changed = text;
        for (size_t at = 0; at < text.size(); ++at)
            for (int byte = 1; byte < 256; ++byte) {
                changed[at] = static_cast<char>(byte);
                ASSERT_EQ(esql::IsExactStored(kind, changed), reads(kind, changed)) << text << " at " << at << ": " << byte;
                changed[at] = text[at];
            }
    }
    // One byte more or less is never the stored form.
    EXPECT_FALSE(esql::IsExactStored(K::date, "2024-01-050"));
    EXPECT_FALSE(esql::IsExactStored(K::timestamp, "2024-01-05 10:11:1"));
    EXPECT_FALSE(esql::IsExactStored(K::time, "10:11:1"));
}

// The form that writes into a buffer gives the text of the string form, for the stored forms
// and the general reader, any format (tokens in either case, other letters copied, a format too
// long for the buffer), and reports a value that does not read or a buffer too small with an
// empty buffer. A shown form's exact writer gives the same text for a value in its exact stored
// form that fits, and leaves every other value and a buffer too small to the general one.
TEST(DialectTest, DatesIntoABufferAsIntoAString) {
    using K = esql::DateKind;
    const std::pair<K, const char*> values[] = {
        {K::date, "2024-01-05"},          {K::date, " 2024-02-29 "},         {K::date, "2024-1-5"},
        {K::date, "2023-02-29"},          {K::date, ""},                     {K::time, "07:05:09"},
        {K::time, "7:5"},                 {K::timestamp, "2024-12-31 23:59:59"}, {K::timestamp, "2024-01-05"},
        {K::timestamp, "2024-01-05 10:11:12.500"}, {K::timestamp, "soon"},
        {K::date, "0999-03-04"},          {K::timestamp, "0045-06-07 01:02:03"}, {K::time, "00:00:00"},
        {K::timestamp, "2024-01-05 10:11:1/"}, {K::time, "10:11:1:"}, {K::timestamp, "2024-01-05 1\xff:11:12"},
    };
    const char* const formats[][3] = {
        {"MM/DD/YYYY", "HH:NN:SS", "MM/DD/YYYY HH:NN:SS"},
        {"YYYY-MM-DD", "HH:NN:SS", "YYYY-MM-DD HH:NN:SS"},
        {"dd.mm.yy", "hh.nn", "Day DD of MM, YYYY at HH h NN"},
        {"YYYYMMDDYYYYMMDDYYYYMMDDYYYYMMDD", "SS", "[YYYY-MM-DD HH:NN:SS] [YYYY-MM-DD HH:NN:SS] [YYYY-MM-DD]"},
        // Parts the kind does not have (a date's hour, a time's year) and short years.
        {"YY-MM-DD HH:NN", "YYYY.MM.DD HH:NN:SS", "YY/MM/DD NN"},
        // The stored text's separators between parts in and out of their stored places, and digits
        // and separators as letters.
        {"MM-DD-YYYY", "NN:SS HH", "YYYY-MM-DD HH:NN 9SS-YYYY-MM:DD"},
        // Texts of 31 and 32 bytes, the longest written whole and the shortest that is not.
        {"DD-MM-YYYY DD.MM.YYYY MM/DD/YYYY", "HH:NN:SS HH:NN:SS HH:NN:SS SS:N", "[YYYY-MM-DD HH:NN:SS] at SS.NN!"},
        {"YYYY-MM-DD", "HH:NN:SS", "[YYYY-MM-DD HH:NN:SS] at SS.NN!!"},
    };
    for (const auto& f : formats) {
        esql::DateOptions options;
        options.date = f[0];
        options.time = f[1];
        options.timestamp = f[2];
        for (const auto& [kind, stored] : values) {
            SCOPED_TRACE(std::string(f[static_cast<int>(kind) - 1]) + " <- " + stored);
            std::string want, error;
            const bool ok = esql::FromStoredDate(kind, stored, options, want, error);
            char out[64];
            std::memset(out, 'x', sizeof out);
            const int n = esql::FromStoredDate(kind, stored, options, out, sizeof out, error);
            if (!ok) {
                EXPECT_EQ(n, -1);
                EXPECT_STREQ(out, "");
            } else if (want.size() >= sizeof out) {
                EXPECT_EQ(n, -2);
                EXPECT_STREQ(out, "");
            } else {
                EXPECT_EQ(n, static_cast<int>(want.size()));
                EXPECT_EQ(std::string(out), want);
                if (!want.empty()) {
                    // One byte short of the terminator.
                    char small[64];
                    EXPECT_EQ(esql::FromStoredDate(kind, stored, options, small, want.size(), error), -2);
                    EXPECT_STREQ(small, "");
                }
                // Room for the text and its terminator only: nothing is written past it.
                std::vector<char> exact(want.size() + 1, 'x');
                EXPECT_EQ(esql::FromStoredDate(kind, stored, options, exact.data(), exact.size(), error), n);
                EXPECT_EQ(std::string(exact.data()), want);
            }
            const esql::ShownForm form(kind, f[static_cast<int>(kind) - 1]);
            const bool exactForm = esql::HasStoredShape(kind, stored) && ok;
            for (size_t size = 1; size <= sizeof out; ++size) {
                SCOPED_TRACE(size);
                std::vector<char> put(size, 'x');
                const int m = form.PutExact(stored, put.data(), size);
                if (exactForm && want.size() < size) {
                    EXPECT_EQ(m, static_cast<int>(want.size()));
                    EXPECT_EQ(std::string(put.data()), want);
                } else {
                    EXPECT_EQ(m, -1);
                    EXPECT_EQ(std::string(put.begin(), put.end()), std::string(size, 'x'));
                }
            }
        }
    }
}

TEST(DialectTest, DuplicateKeysNameTheirIndex) {
    std::string table;
    std::vector<std::string> columns;
    ASSERT_TRUE(esql::ParseUniqueFailure("UNIQUE constraint failed: OV_ACCOUNT.NAME, OV_ACCOUNT.LOC", table, columns));
    EXPECT_EQ(table, "OV_ACCOUNT");
    EXPECT_EQ(columns, (std::vector<std::string>{"NAME", "LOC"}));
    EXPECT_FALSE(esql::ParseUniqueFailure("NOT NULL constraint failed: OV_ACCOUNT.NAME", table, columns));

    const std::vector<esql::IndexColumns> indexes = {
        {"sqlite_autoindex_OV_ACCOUNT_1", true, {"ROW_ID"}},
        {"OV_ACCOUNT_BY_NAME", false, {"NAME", "LOC"}},
        {"OV_ACCOUNT_U2", false, {"NAME"}},
    };
    EXPECT_EQ(esql::DuplicateIndexName("OV_ACCOUNT", {"loc", "name"}, indexes), "OV_ACCOUNT_BY_NAME");
    EXPECT_EQ(esql::DuplicateIndexName("OV_ACCOUNT", {"NAME"}, indexes), "OV_ACCOUNT_U2");
    EXPECT_EQ(esql::DuplicateIndexName("OV_ACCOUNT", {"ROW_ID"}, indexes), "OV_ACCOUNT primary key");
    EXPECT_EQ(esql::DuplicateIndexName("OV_ACCOUNT", {"OTHER"}, indexes), "OV_ACCOUNT");
}

}  // namespace
