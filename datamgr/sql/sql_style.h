// What the SQL engine writes differently for each SQL style of a data source, as one record per
// style: the join syntax of the FROM list and of the WHERE clause, the outer-join marks, how date
// values are selected and compared, estimate syntax, the case-folding and null-replacement
// functions, how LIKE patterns are escaped, and the keywords of a statement. Builders read the
// record of their SQL object's style (OVGetSqlStyle) and never test the style number themselves.
// Every text here is a constant of the engine: none comes from a language resource library, so a
// changed or translated text library cannot change a statement.
#pragma once
#include <cstdint>
#include <string>

struct COVSqlStyle {
    uint16_t m_nStyle = 0;

    // --- Joins -----------------------------------------------------------------------------
    // Joins are written into the FROM list as one chain of JOIN ... ON; otherwise the tables are
    // a comma list and the join conditions go into the WHERE clause.
    int m_bJoinsInFrom = 0;
    // In a comma list, written before an outer-joined table (empty: no mark).
    const char* m_pszOuterTableMark = "";
    // A WHERE-clause join condition of join type t (0 inner, 1 outer, 2 outer from the other
    // side) is: source column, m_apszJoinEquals[t], joined column, m_apszJoinSuffix[t].
    const char* m_apszJoinEquals[3] = {" = ", " = ", " = "};
    const char* m_apszJoinSuffix[3] = {"", "", ""};
    // Selectivity estimates after join conditions: "(" condition ", " percentage ")".
    int m_bEstimates = 0;

    // --- Dates ---------------------------------------------------------------------------------
    // A selected date, time or date-time column is written as open, the column, middle, and when
    // m_pszSelectDateEnd is set the column again and the end; open null: the column alone.
    const char* m_pszSelectDateOpen = nullptr;
    const char* m_pszSelectDateMiddle = nullptr;
    const char* m_pszSelectDateEnd = nullptr;
    // A date value (literal or placeholder) is written as open, the value, close; null: as it is.
    const char* m_pszDateValueOpen = nullptr;
    const char* m_pszDateValueClose = nullptr;
    // The connector may ask for no date conversion at all (its UseIntDateTimeFmt).
    int m_bDateConversionOptional = 0;

    // --- Values and searches -----------------------------------------------------------------
    // Integer and currency values are written in their canonical form.
    int m_bCanonicalNumbers = 0;
    // LIKE patterns are written as literals, with "%", "_" and "[" escaped in brackets; otherwise
    // they are bound and escaped with a backslash and the ESCAPE clause.
    int m_bLikeLiterals = 0;
    // "=" on a text column longer than this becomes LIKE (0: never).
    int m_nLongTextLikeLimit = 0;
    // IS NULL cannot test a field behind an outer join on ROW_ID (the outer-join marks of the
    // style would turn it into a test of the join).
    int m_bRefuseOuterIsNull = 0;
    // A per-field search specification may be given for a note field.
    int m_bNoteSearch = 0;
    const char* m_pszUpperFunction = "UPPER";
    // The null-replacement function: open, first argument, ", ", second, ")" and close.
    const char* m_pszIfNullOpen = "IsNull (";
    const char* m_pszIfNullClose = ")";
    // Search specifications: the named value today written as a word of the database (null:
    // computed before the statement); days added to or taken from a date-time, either as open,
    // "-" for a subtraction, the days, middle, the date-time and close (m_pszDateAddOpen set),
    // or as the date-time, the operator and offset open, the days, offset close (offset open
    // set); the operator joining two texts.
    const char* m_pszTodayWord = nullptr;
    const char* m_pszDateAddOpen = nullptr;
    const char* m_pszDateAddMiddle = nullptr;
    const char* m_pszDateAddClose = nullptr;
    const char* m_pszDateOffsetOpen = nullptr;
    const char* m_pszDateOffsetClose = nullptr;
    const char* m_pszConcat = "||";
    // A sub-query selects its child column with DISTINCT.
    int m_bSubQueryDistinct = 0;

    // --- Other ---------------------------------------------------------------------------------
    // ORDER BY columns are selected, not only referenced.
    int m_bSelectSortColumns = 0;
    // The extension type when the definition names none.
    uint16_t m_nDefaultExtensionType = 1;

    // --- Keywords and fragments, the same in every style -----------------------------------------
    static constexpr const char* kSelect = "SELECT";
    static constexpr const char* kDistinct = " DISTINCT";
    static constexpr const char* kFieldListStart = "\n      ";
    static constexpr const char* kFieldSeparator = ",\n      ";
    static constexpr const char* kFrom = "\n   FROM ";
    static constexpr const char* kWhere = "\n   WHERE\n      ";
    static constexpr const char* kAndLine = " AND\n      ";
    static constexpr const char* kOrderBy = "\n   ORDER BY\n      ";
    static constexpr const char* kDesc = " DESC";
    static constexpr const char* kListSeparator = ", ";
    static constexpr const char* kItemLine = "\n      ";
    static constexpr const char* kJoin = "JOIN";
    static constexpr const char* kLeftOuterJoin = "LEFT OUTER JOIN";
    static constexpr const char* kRightOuterJoin = "RIGHT OUTER JOIN";
    static constexpr const char* kOn = " ON ";
    static constexpr const char* kEquals = " = ";
    static constexpr const char* kAnd = " AND ";
    static constexpr const char* kOr = " OR ";
    static constexpr const char* kNot = "NOT ";
    static constexpr const char* kIn = " IN (";
    static constexpr const char* kNull = "NULL";
    static constexpr const char* kIsNull = "IS NULL";
    static constexpr const char* kIsNotNull = "IS NOT NULL";
    static constexpr const char* kLike = "LIKE";
    static constexpr const char* kEscape = " ESCAPE '\\'";
    static constexpr const char* kSoundex = "SOUNDEX (";
    static constexpr char kQuote = '\'';
    // The date written in front of a time value, the time after a date value, and between them.
    static constexpr const char* kDefaultDate = "01/01/1900";
    static constexpr const char* kDefaultTime = "00:00:00";
    static constexpr const char* kDateTimeSeparator = " ";
    // A value without a field is bound only up to this many characters.
    static constexpr int kMaxFreeBindLength = 15;
    // Values of one IN list.
    static constexpr int kMaxInListValues = 254;

    // A case-insensitive comparison writes at most this many leading characters in every
    // combination of upper and lower case, whatever the data source's configuration asks.
    static constexpr int kMaxInsensitivityFactor = 4;

    // The SQL word of a search-language operator code (1 LIKE ... 15 "/"), empty for others.
    static const char* OperatorWord(int op);
};

// The record of a style; 0 and every unknown number give the record of style 0.
const COVSqlStyle& OVGetSqlStyle(uint16_t style);

// The one quoting function of SQL text literals: value in the style's quotes, each quote in it
// doubled. Every text written into a statement as a literal goes through it.
void OVSqlQuoteLiteral(std::string& value);
