// Message numbers of the report-data export: the words of its statements, the names it adds,
// the driver manager's names and its statuses.
#pragma once
#include <cstdint>

#include "common/datum.h"

namespace ovexp {

// The field types the export writes: text through date and time.
inline bool IsExportedType(uint16_t type) { return type >= DTYPE_TEXT && type <= DTYPE_DATETIME; }

// These are numbers, not texts: code passes them to GetLocalString for the words or to SetErrorMsg
// as a status, so changing one silently selects another text.
inline constexpr uint16_t kRowNumberColumn = 25783;
inline constexpr uint16_t kCreateTable = 25784;
inline constexpr uint16_t kCreateIndex = 25785;
// OVSearchOdbcQueryDbFile looks up this text as the key inside the data source's section of the
// profile.
inline constexpr uint16_t kDatabaseKey = 25786;
inline constexpr uint16_t kDateType = 25787;
inline constexpr uint16_t kDropIndex = 25788;
inline constexpr uint16_t kDropTable = 25789;
inline constexpr uint16_t kProgressRows = 25790;
inline constexpr uint16_t kNumberType = 25791;
inline constexpr uint16_t kFuncCodeSuffix = 25792;
inline constexpr uint16_t kFuncAmountSuffix = 25793;
inline constexpr uint16_t kInsertInto = 25794;
inline constexpr uint16_t kIntegerType = 25795;
inline constexpr uint16_t kLongTextType = 25796;
inline constexpr uint16_t kColumnSeparator = 25797;
// The number skipped before this one, 25798, is taken: odbc_dsn.cpp declares it as
// kDataSourcesProfile.
inline constexpr uint16_t kIndexOn = 25799;
inline constexpr uint16_t kLinkColumnJoin = 25800;
inline constexpr uint16_t kControlCharInName = 25801;
inline constexpr uint16_t kProgressStart = 25802;
// A zero-based index from 0 to 15 stays inside the run, since 25803 + 15 = 25818; index 16 would
// already give 25819, the currency code suffix.
inline constexpr uint16_t kFirstEntry = 25803;  // the sixteen entries, 25803 to 25818
inline constexpr uint16_t kCurrencyCodeSuffix = 25819;
// Lies outside the run of sixteen, so a loop over the entries from kFirstEntry does not reach it
// and it has to be looked up by itself.
inline constexpr uint16_t kSetConnectOptionEntry = 25820;
inline constexpr uint16_t kValues = 25821;
inline constexpr uint16_t kTextType = 25822;
inline constexpr uint16_t kComponentTablesType = 26141;
inline constexpr uint16_t kUnderscoreChar1 = 26143;
inline constexpr uint16_t kDollarChar = 26147;
inline constexpr uint16_t kQuote = 26149;
inline constexpr uint16_t kUnderscoreChar2 = 26157;
inline constexpr uint16_t kOpenParen = 26170;
inline constexpr uint16_t kPercentWord = 26179;
inline constexpr uint16_t kLibraryDisplayName = 26180;
inline constexpr uint16_t kLibraryFile = 26181;
inline constexpr uint16_t kNumberWord = 26187;
inline constexpr uint16_t kNumberChar = 26188;
inline constexpr uint16_t kPercentChar = 26192;
inline constexpr uint16_t kMarker = 26196;
inline constexpr uint16_t kCloseParen = 26199;
inline constexpr uint16_t kOneWordSuffix = 26214;
inline constexpr uint16_t kMarkerWord = 26218;
inline constexpr uint16_t kBlank = 26644;
inline constexpr uint16_t kRowIdField = 26723;
// The first element repeats the number of kRowIdField as a literal, so a change to one has to be
// made in the other too. The numbers are neither sorted nor contiguous: 26722 and 26724 are not
// among them.
inline constexpr uint16_t kSystemFields[] = {26723, 26720, 26721, 26725, 26726};

inline constexpr uint16_t kNoBusObj = 27179;
inline constexpr uint16_t kPrepareFailed = 27194;
// Set with the data source's name as its argument when no database file can be found for it.
inline constexpr uint16_t kNoDbFile = 27202;
inline constexpr uint16_t kValueTooLong = 27219;
inline constexpr uint16_t kDataSourceFailed = 27220;
inline constexpr uint16_t kTableFailed = 27221;
inline constexpr uint16_t kEntryMissing = 27222;
inline constexpr uint16_t kRowFailed = 27223;
inline constexpr uint16_t kLibraryFailed = 27225;
inline constexpr uint16_t kNoRecords = 27226;
inline constexpr uint16_t kNoCurrentRecord = 27125;
inline constexpr uint16_t kCancelled = 27247;
inline constexpr uint16_t kTooManyParams = 27299;

// ODBC values the export passes.
inline constexpr short kNts = -3;
// The ODBC length indicator for a NULL value. It differs from length 0, which is an empty text,
// and from kNts, which tells the driver to find the terminating zero itself.
inline constexpr long kNullData = -1;
inline constexpr int kMaxParams = 200;

}  // namespace ovexp
