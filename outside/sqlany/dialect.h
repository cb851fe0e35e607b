// What differs between the SQL the connector sends and the SQL SQLite runs, in one place: the
// statement rewrite (bind markers numbered, connection variables as parameters, the variable
// statements, selectivity estimates dropped, a FROM list of repeated tables made one join chain,
// the function names UCASE (as LOWER), LCASE, IsNull and TODAY, "+" and "-" as calls that know
// dates, "/" as one that keeps the fraction), dates and times between their stored ISO 8601 form and the forms of the date options,
// number texts (also of number markers), and the index behind a unique constraint's failure.
// Owner-qualified names need no rewrite: the database file is attached under the owner's name.
// Comparisons ignore case through the schema's COLLATE NOCASE, and LIKE with ESCAPE '\' is
// SQLite's own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/short_copy.h"
#include "outside/sqlany/stored_date.h"

struct sqlite3;

namespace esql {

// Gives a connection the functions that rewritten statements call: esql_add (a, b), esql_sub
// (a, b) and esql_div (a, b) stand for "a + b", "a - b" and "a / b". A quotient keeps its
// fraction (null for a divisor of 0). With a stored date, date-time or time on the
// left and a number on the right they move it by days (a date by whole days, the number cut
// toward zero; a date-time by the fraction too, to the second), a time by seconds (around the
// clock); a date less a date or a date-time is the whole days between them, a date-time less a
// date-time or a date the days with their fraction, a time less a time the seconds. A date moved
// outside the years 1 to 9999 is NULL. Anything else is SQLite's own arithmetic. False when the
// functions cannot be made.
bool AddFunctions(sqlite3* db);

enum class StatementKind { sql, createVariable, dropVariable, setVariable };

struct Translation {
    StatementKind kind = StatementKind::sql;
    std::string variable;  // the variable a variable statement names
    // The SQLite text: the statement, or for SET the SELECT of its expression. ?1 to ?markers are
    // the caller's values in order; ?markers+1 on are the values of variables, in that order.
    std::string sql;
    int markers = 0;
    std::vector<std::string> variables;
};

// Rewrites a statement for SQLite (binary "+", "-" and "/" become calls of esql_add, esql_sub
// and esql_div);
// isVariable tells the connection's variable names. False with
// error when the statement cannot be rewritten (an unfinished literal, a table joined twice, a
// FROM list that gives one name to two tables).
bool TranslateStatement(std::string_view text, const std::function<bool(std::string_view)>& isVariable,
                        Translation& out, std::string& error);

// The date options in force; the defaults are the stored forms.
struct DateOptions {
    std::string order = "YMD";
    std::string date = "YYYY-MM-DD";
    std::string time = "HH:NN:SS";
    std::string timestamp = "YYYY-MM-DD HH:NN:SS";
};

// A date or time value in the numbers of the options' order (a date's first number of four digits
// is a year) to its stored form; a date ignores a time after it, a timestamp without a time is at
// midnight. The empty text stays empty. False with error when the value does not read. For both
// conversions the value and out may be one string.
bool ToStoredDate(DateKind kind, std::string_view value, const DateOptions& options, std::string& out,
                  std::string& error);
// A stored value in the options' format for its kind. False with error when it does not read.
bool FromStoredDate(DateKind kind, std::string_view stored, const DateOptions& options, std::string& out,
                    std::string& error);
// The same into out (size bytes, terminated; stored does not lie in it): the text's length, -1
// when the value does not read (with error), -2 when out is too small; out is empty after a
// failure.
int FromStoredDate(DateKind kind, std::string_view stored, const DateOptions& options, char* out, size_t size,
                   std::string& error);
// One kind's format worked out once, for a caller that writes many values with the same
// options (a connection keeps one a kind, made again when its option changes): a valid value in
// its exact stored form is written as the format's text with the value's digits put in (by two
// byte shuffles where the machine has them and the buffer takes 32 bytes, else runs of them
// copied at once), or kept when the format is the stored form.
class ShownForm {
public:
    ShownForm(DateKind kind, std::string_view format);

    // A value in its exact stored form, shown into out (size bytes, terminated): the text's
    // length; -1, out unchanged, when the value is in another form or its text does not fit, for
    // FromStoredDate to answer.
    [[gnu::always_inline]] int PutExact(std::string_view stored, char* out, size_t size) const {
        return IsExactStored(m_kind, stored) ? PutRead(stored, out, size) : -1;
    }

private:
    // A value ReadExactStored reads, shown into out; -1 when it does not fit.
    [[gnu::always_inline]] int PutRead(std::string_view exact, char* out, size_t size) const {
        if (m_shuffle && size >= sizeof m_literals) return PutShuffled(exact.data(), out);
        if (m_stored) {
            if (exact.size() >= size) return -1;
            OVCopyShort(out, exact.data(), exact.size());
            out[exact.size()] = '\0';
            return static_cast<int>(exact.size());
        }
        const size_t length = m_text.size();
        if (length >= size) return -1;
        if (length < sizeof m_head && size >= sizeof m_head) {
            std::memcpy(out, m_head, sizeof m_head);
        } else {
            std::memcpy(out, m_text.data(), length);
        }
        for (const Run& run : m_runs) OVCopyShort(out + run.to, exact.data() + run.from, run.length);
        out[length] = '\0';
        return static_cast<int>(length);
    }

    // The whole text and zeros after it, 32 bytes, from two shuffles of the stored text's bytes
    // (for a machine that has the byte shuffle): its length.
    int PutShuffled(const char* exact, char* out) const;

    friend int FromStoredDate(const ShownForm& form, std::string_view stored, const DateOptions& options, char* out,
                              size_t size, std::string& error);
    // The stored text's characters from on put at to of the text, length of them.
    struct Run {
        uint32_t to;
        uint8_t from;
        uint8_t length;
    };
    DateKind m_kind;
    bool m_stored = false;     // the format is the kind's stored form
    std::string m_text;        // what the format writes, its digits' places taken by zeros
    char m_head[32] = {};      // m_text's first bytes, zeros after it: copied whole, without a call
    std::vector<Run> m_runs;
    // For PutShuffled: each byte of the text, its terminator and the zeros after it, as the
    // index of the stored text's byte in the first and the second 16 bytes read of it (0x80
    // where neither gives it), and the format's own characters (zeros in the digits' places).
    bool m_shuffle = false;
    alignas(16) uint8_t m_pickFirst[32] = {};
    alignas(16) uint8_t m_pickSecond[32] = {};
    alignas(16) char m_literals[32] = {};
};
// FromStoredDate into out by a form made from the format options give its kind: the same answers.
int FromStoredDate(const ShownForm& form, std::string_view stored, const DateOptions& options, char* out, size_t size,
                   std::string& error);
// True for a Date_order value the layer reads.
bool IsDateOrder(std::string_view order);

// A floating-point value as a plain decimal text with at most 15 significant digits, no exponent
// and no trailing zeros after the point ("12.5", "3", "0.000001").
std::string NumberText(double value);
// The same text into out, which has kNumberTextRoom bytes (the longest text and its terminator);
// its length.
inline constexpr size_t kNumberTextRoom = 400;
size_t NumberText(double value, char* out);
// A 64-bit integer's decimal text, as SQLite writes it ("-42", "0"), into out, which has
// kIntegerTextRoom bytes (a sign, 19 digits and the terminator); its length.
inline constexpr size_t kIntegerTextRoom = 21;
size_t IntegerText(int64_t value, char* out);

// A number as a marker value: the decimal text of an ESQL_NUMBER variable (blanks around it, a
// sign, digits with at most one point, an exponent) read as a 64-bit integer when it has neither
// point nor exponent and fits, else as a floating-point value. False for any other text and for a
// value beyond the floating-point range.
struct MarkerNumber {
    bool integer = false;
    int64_t whole = 0;
    double real = 0;
};
bool ReadMarkerNumber(std::string_view text, MarkerNumber& out);

// A unique index of a table and its columns.
struct IndexColumns {
    std::string name;
    bool primaryKey = false;
    std::vector<std::string> columns;
};
// The table and columns of SQLite's "UNIQUE constraint failed: T.A, T.B" message.
bool ParseUniqueFailure(std::string_view message, std::string& table, std::vector<std::string>& columns);
// The name to report for a duplicate in those columns: the index with exactly those columns (a
// primary key as "<table> primary key"), else the table's name.
std::string DuplicateIndexName(const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<IndexColumns>& indexes);

}  // namespace esql
