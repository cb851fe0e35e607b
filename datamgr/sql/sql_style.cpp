#include "datamgr/sql/sql_style.h"

#include "common/string_utils.h"
#include "common/datum.h"

namespace {

constexpr const char* kToCharEnd = ",'MM/DD/YYYY HH24:MI:SS')";
constexpr const char* kDateAddOpen = "DATEADD (SECOND, ROUND (";
constexpr const char* kDateAddMiddle = " * 86400, 0), ";

// One record per style; members not named keep the defaults of the declaration.
const COVSqlStyle kStyles[] = {
    // 0, none configured: plain equi-joins in the WHERE clause, the escape form of IfNull.
    {.m_nStyle = 0, .m_pszIfNullOpen = "{fn IfNull (", .m_pszIfNullClose = ")}"},
    // 1: joins in the FROM list with selectivity estimates; notes can be searched.
    {.m_nStyle = 1, .m_bJoinsInFrom = 1, .m_bEstimates = 1, .m_bNoteSearch = 1, .m_pszUpperFunction = "UCASE",
     .m_pszTodayWord = "TODAY ()",
     .m_bSubQueryDistinct = 1},
    // 2: an asterisk beside "=" on the side that keeps its rows; dates through CONVERT; canonical
    // numbers; LIKE patterns as literals; "=" on long texts as LIKE.
    {.m_nStyle = 2,
     .m_apszJoinEquals = {" = ", " *= ", " =* "},
     .m_pszSelectDateOpen = "CONVERT (VARCHAR (10),",
     .m_pszSelectDateMiddle = ", 101) + ' ' + CONVERT (VARCHAR (10),",
     .m_pszSelectDateEnd = ", 108)",
     .m_bCanonicalNumbers = 1,
     .m_bLikeLiterals = 1,
     .m_nLongTextLikeLimit = 255,
     .m_bRefuseOuterIsNull = 1,
     .m_pszDateAddOpen = kDateAddOpen,
     .m_pszDateAddMiddle = kDateAddMiddle,
     .m_pszDateAddClose = ")",
     .m_pszConcat = "+"},
    // 3: "(+)" after the column of the optional side; dates through TO_CHAR and TO_DATE.
    {.m_nStyle = 3,
     .m_apszJoinEquals = {" = ", " = ", " (+) = "},
     .m_apszJoinSuffix = {"", " (+)", ""},
     .m_pszSelectDateOpen = "TO_CHAR(",
     .m_pszSelectDateMiddle = kToCharEnd,
     .m_pszDateValueOpen = "TO_DATE(",
     .m_pszDateValueClose = kToCharEnd,
     .m_bDateConversionOptional = 1,
     .m_pszIfNullOpen = "NVL ("},
    // 4: " OUTER " before an outer-joined table (whose own text starts with a blank) and plain
    // conditions; sort columns selected.
    {.m_nStyle = 4,
     .m_pszOuterTableMark = " OUTER ",
     .m_pszDateOffsetOpen = "(",
     .m_pszDateOffsetClose = " * 86400) units second",
     .m_bSelectSortColumns = 1},
    // 5: as 2 with a longer text limit; extension tables are read by statements of their own.
    {.m_nStyle = 5,
     .m_apszJoinEquals = {" = ", " *= ", " =* "},
     .m_pszSelectDateOpen = "CONVERT (VARCHAR (10),",
     .m_pszSelectDateMiddle = ", 101) + ' ' + CONVERT (VARCHAR (10),",
     .m_pszSelectDateEnd = ", 108)",
     .m_bCanonicalNumbers = 1,
     .m_bLikeLiterals = 1,
     .m_nLongTextLikeLimit = 8000,
     .m_bRefuseOuterIsNull = 1,
     .m_pszDateAddOpen = kDateAddOpen,
     .m_pszDateAddMiddle = kDateAddMiddle,
     .m_pszDateAddClose = ")",
     .m_pszConcat = "+",
     .m_nDefaultExtensionType = 2},
};

}  // namespace

const COVSqlStyle& OVGetSqlStyle(uint16_t style) {
    for (const COVSqlStyle& s : kStyles)
        if (s.m_nStyle == style) return s;
    return kStyles[0];
}

const char* COVSqlStyle::OperatorWord(int op) {
    switch (op) {
        case OVOP_LIKE:
        case OVOP_NOTLIKE: return kLike;  // "NOT " is written before it
        case OVOP_SOUNDSLIKE: return "=";  // between the two SOUNDEX calls
        default: return op >= OVOP_EQ && op <= OVOP_DIV ? OVOperatorName(static_cast<uint16_t>(op)) : "";
    }
}

void OVSqlQuoteLiteral(std::string& value) { AddQuotes(value, COVSqlStyle::kQuote); }
