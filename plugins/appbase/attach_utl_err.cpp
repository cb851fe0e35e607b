/*
 * Turns numbered utility errors into text and passes it to the callback in the caller's
 * UTLErrInfo, or to standard output when no callback is set. The numbered report functions share
 * ReportAtLevel, which finds the format by number, fills in the arguments, cuts the text to the
 * buffer limit and delivers it. UTLErrReportText goes round the table and delivers a labelled line
 * of its own. The callback's return value becomes the result of the report, so what that number
 * means depends on the callback.
 */
#include "plugins/appbase/attach_utl_err.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The formats look like those of printf but are read by FillFormat alone, which knows %s, %d, %ld,
// %I64d and %%. Another conversion in a row makes its report fail.
struct UTLErrRow {
    long number;
    const char* format;
};

// A row's placeholders fix what callers must pass: 1207 takes text, text, number, text, in that
// order, so changing a format means changing its callers too. The search does not depend on the
// ascending order, but of two rows with one number only the first would be found.
constexpr UTLErrRow kUtlErrTable[] = {
    {1, "Out of Memory allocating %s."},
    {2, "Invalid function parameter: %s."},
    {3, "Error occurred in function \"%s\"."},
    {4, "ODBC error: %s"},
    {5, "SQL Statement: %s"},
    {1001, "Unable to allocate dictionary (%s)."},
    {1002, "Unable to free dictionary (%s)."},
    {1003, "Unable to find table in list (%s)."},
    {1004, "Unable to add table to list (%s)."},
    {1005, "Unable to remove table from list (%s)."},
    {1006, "Unable to find column in list (%s)."},
    {1007, "Unable to add column to list (%s)."},
    {1008, "Unable to remove column from list (%s)."},
    {1009, "Unable to find index in list (%s)."},
    {1010, "Unable to add index to list (%s)."},
    {1011, "Unable to remove index from list (%s)."},
    {1012, "Unable to find index column in list (%s)."},
    {1013, "Unable to add index column to list (%s)."},
    {1014, "Unable to remove index column from list (%s)."},
    {1015, "Unable to copy data from Orvane dictionary (%s)."},
    {1016, "Unable to sort dictionary (%s)."},
    {1021, "Unable to read ddl file \"%s\" (%s)."},
    {1022, "Unable to write ddl file \"%s\" (%s)."},
    {1023, "Unable to read header (%s)."},
    {1024, "Unable to write header (%s)."},
    {1025, "Unable to read table \"%s\" (%s)."},
    {1026, "Unable to write table \"%s\" (%s)."},
    {1027, "Unable to read index \"%s\" (%s)."},
    {1028, "Unable to write index \"%s\" (%s)."},
    {1041, "Invalid section name \"%s\" in ddl file."},
    {1042, "Invalid key name \"%s\" in ddl file."},
    {1043, "Invalid object type \"%s\" in ddl file."},
    {1044, "Missing required key \"%s\" in section \"%s\"."},
    {1045, "Missing value for key \"%s\" in section \"%s\"."},
    {1046, "Unsupported ODBC sql type \"%d\"."},
    {1047, "Unsupported ODBC sql type \"%s\"."},
    {1048, "Syntax error in column \"%s\" (%s)."},
    {1061, "Unable to read data source info (%s)."},
    {1062, "Unable to read table \"%s\" (%s)."},
    {1063, "Unable to read column \"%s\" (%s)."},
    {1064, "Unable to read index \"%s\" (%s)."},
    {1071, "Unable to build ddl statement \"%s\" (%s)."},
    {1072, "Unable to write ddl file \"%s\" (%s)."},
    {1073, "Truncated unique index \"%s\" and converted to non-unique (%s)."},
    {1074, "Truncated non-unique index \"%s\" (%s)."},
    {1075, "Skipping index \"%s\" because first column size is too large (%s)."},
    {1101, "Unable to open export file %s (%s)."},
    {1102, "Unable to close export file %s (%s)."},
    {1103, "Unable to export table \"%s\" (%s)."},
    {1104, "Unable to write info for table \"%s\" to export file (%s)."},
    {1105, "Unable to read info for table \"%s\" from export file (%s)."},
    {1106, "Unable to write row %ld to export file (%s)."},
    {1107, "Unable to read row %ld from export file (%s)."},
    {1108, "Unable to write value to export file (%s)."},
    {1109, "Unable to read value from export file (%s)."},
    {1110, "Unable to build sql stmt for table \"%s\" ($s)."},
    {1111, "Unable to count table \"%s\" (%s)."},
    {1112, "Unable to export sql \"%s\" (%s)."},
    {1113, "Unable to export table list (%s)."},
    {1121, "Unable to open import file %s (%s)."},
    {1122, "Unable to close import file %s (%s)."},
    {1123, "Partially imported %ld rows for table \"%s\"."},
    {1124, "Unable to import table \"%s\" (%s)."},
    {1125, "Unable to import table list (%s)."},
    {1131, "Unable to open file %s (%s)."},
    {1132, "Unable to read info for table \"%s\" from file (%s)."},
    {1133, "Unable to read info for table column indices \"%s\" from file (%s)."},
    {1134, "Unable to read row \"%ld\" from file (%s)."},
    {1135, "Unable to read column \"%ld\" from file (%s)."},
    {1151, "Unable to open compressed file (%s)."},
    {1152, "Unable to close compressed file (%s)."},
    {1153, "Unable to read from compressed file (%s)."},
    {1154, "Unable to write to compressed file (%s)."},
    {1155, "Unable to flush to compressed file (%s)."},
    {1156, "Unable to check eof for compressed file (%s)."},
    {1157, "Unable to uncompress file %s to %s."},
    {1158, "Unable to compress file %s to %s."},
    {1201, "Opening archive (%s) in (%s)"},
    {1202, "Creating directory (%s)"},
    {1203, "Error unarchiving file (err=%s)"},
    {1204, "Error writing entry to CFG file (section=%s, key=%s, value=%s)"},
    {1205, "CFG Entry (%s=NULL)"},
    {1206, "CFG Entry (%s=%s)"},
    {1207, "Error reading section in %s() (err=%s, num=%d, name=%s)"},
    {1208, "Error writing section in %s() (name=%s)"},
    {1209, "Backing up file (%s) to (%s)"},
    {1210, "Unable to backup file (err=%s)"},
    {1211, "Copy file action failed (err=%s)"},
    {1212, "Error calling function %s() (err=%d)"},
    {1213, "Error calling application %s (err=%d)"},
    {1214, "Error importing data (err=%s)"},
    {1215, "Error execute SQL file (err=%s)"},
    {1216, "Error getting SQL style (err=%s)"},
    {1217, "Error opening CFG file (filename=%s, err=%s)"},
    {1218, "Error insufficent disk space (free space = %I64d, required space = %ld)"},
    {1219, "%ld seconds to execute action"},
    {1220, "Delete file action failed (err=%s)"},
    {1221, "Execute file action failed (err=%s)"},
    {1222, "Action begin (%s)"},
    {1223, "Error executing action (%s)"},
    {1224, "Action completed (%s)"},
    {1225, "Status Message (%s)"},
    {1226, "Error prompting for additional input"},
    {1227, "Error reading Wizard config file"},
    {1228, "Error no archive files found"},
    {1229, "Error waiting for Orvane to exit (pid=%ld, err=%ld, code=%d)"},
    {1230, "Error executing DDL file (err=%s)"},
    {1231, "Action undone (%s)"},
    {1232, "Action finished (%s)"},
    {1233, "Read CFG section (%s)"},
    {1234, "Unable to copy file (%s) to (%s) (err=%d)"},
};

// Counts the terminating null, so at most 1023 characters of a text are delivered.
constexpr size_t kUtlErrBufferChars = 1024;
// Arguments beyond the tenth are dropped before the format is filled, so they do not count as left
// over.
constexpr size_t kUtlErrMaxArgs = 10;

// The format filled with the arguments in order, or nullopt when a placeholder has no argument
// of its kind or an argument is left over.
std::optional<std::string> FillFormat(const char* format, const UTLErrArg* args, size_t count) {
    // Filling 1123 with 250 and "ORDERS" gives: Partially imported 250 rows for table "ORDERS".
    // The same arguments in reverse order give nullopt, because the first placeholder wants a
    // number.
    std::string out;
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A doubled percent sign takes no argument. A single one at the end of the format matches
        // no conversion below and ends in nullopt.
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        const char* conversion = p + 1;
        // The three numeric conversions differ only in how many characters they cover; the value
        // is held as long long and written in full, even for %d.
        bool number = true;
        size_t skip = 0;
        if (std::strncmp(conversion, "s", 1) == 0) {
            number = false;
            skip = 1;
        } else if (std::strncmp(conversion, "ld", 2) == 0) {
            skip = 2;
        } else if (std::strncmp(conversion, "d", 1) == 0) {
            skip = 1;
        } else if (std::strncmp(conversion, "I64d", 4) == 0) {
            skip = 4;
        } else {
            return std::nullopt;
        }
        // Checked before the access, so a format with more placeholders than arguments does not
        // read past the list.
        if (next >= count) return std::nullopt;
        const UTLErrArg& arg = args[next++];
        if (number) {
            const long long* value = std::get_if<long long>(&arg.value);
            if (!value) return std::nullopt;
            out += std::to_string(*value);
        } else {
            const std::string* value = std::get_if<std::string>(&arg.value);
            if (!value) return std::nullopt;
            out += *value;
        }
        // Moves to the last character of the conversion, and the loop's own step goes past it: for
        // "%ld" p advances by 2 to the "d", then by 1.
        p += skip;
    }
    // A surplus argument is treated as a mismatch between caller and table, just like a missing
    // one.
    if (next != count) return std::nullopt;
    return out;
}

int ReportAtLevel(UTLErrInfo* info, int level, long number, std::initializer_list<UTLErrArg> args) {
    const char* format = UTLErrFormat(number);
    if (!format) {
        // An unknown number is printed to standard output even if a callback is set, and the
        // callback is not told. For 9999 the line and the result are 29 characters long, line feed
        // included.
        const std::string line = "Unable to find error # " + std::to_string(number) + ".\n";
        std::fputs(line.c_str(), stdout);
        return static_cast<int>(line.size());
    }
    const size_t count = args.size() < kUtlErrMaxArgs ? args.size() : kUtlErrMaxArgs;
    std::optional<std::string> text = FillFormat(format, args.begin(), count);
    // -1 tells the caller that the arguments did not fit the format; nothing is delivered.
    if (!text) return -1;
    if (text->size() > kUtlErrBufferChars - 1) text->resize(kUtlErrBufferChars - 1);
    // Without an info nothing is written, yet the length of the text is still returned.
    if (!info) return static_cast<int>(text->size());
    // The text lives only until this function returns, so a callback that needs it longer has to
    // copy it.
    if (info->callback) return info->callback(info, level, number, text->c_str());
    std::fputs(text->c_str(), stdout);
    return static_cast<int>(text->size());
}

}  // namespace

// A null name leaves the existing name in place, so a new info needs a name passed or set
// beforehand. Callback and user are replaced on each call; a null callback selects standard
// output.
void UTLErrInit(UTLErrInfo* info, const char* name, UTLErrCallback callback, void* user) {
    if (!info) return;
    if (name) {
        std::strncpy(info->name, name, sizeof info->name - 1);
        // strncpy writes no terminating null when the name fills the space, so a long name is cut
        // and ended here.
        info->name[sizeof info->name - 1] = '\0';
    }
    info->callback = callback;
    info->user = user;
}

// This function and the next two differ only in the level, 1 to 3, that the callback receives; it
// changes neither the text nor the output without a callback.
int UTLErrReport(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args) {
    return ReportAtLevel(info, 1, number, args);
}
int UTLErrReport2(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args) {
    return ReportAtLevel(info, 2, number, args);
}
int UTLErrReport3(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args) {
    return ReportAtLevel(info, 3, number, args);
}

// Unlike the numbered reports, this returns 0 for a null info. The text is not treated as a
// format, so percent signs in it stay as they are. Label "SQL" and text "no rows" give "SQL: no
// rows", 12 characters; a null label leaves the line starting with the colon.
int UTLErrReportText(UTLErrInfo* info, int level, const char* label, const char* text) {
    if (!info) return 0;
    std::string line = std::string(label ? label : "") + ": " + (text ? text : "");
    if (line.size() > kUtlErrBufferChars - 1) line.resize(kUtlErrBufferChars - 1);
    // The callback gets the number 5 whatever the label says, so it cannot tell such lines apart
    // by number.
    if (info->callback) return info->callback(info, level, 5, line.c_str());
    std::fputs(line.c_str(), stdout);
    return static_cast<int>(line.size());
}

// Returns null for an unknown number, which ReportAtLevel relies on. The returned format is a
// literal and stays valid for the whole run; callers must not free it.
const char* UTLErrFormat(long number) {
    for (const UTLErrRow& row : kUtlErrTable)
        if (row.number == number) return row.format;
    return nullptr;
}

// Derived from the array itself, so it follows when rows are added or removed.
int UTLErrTableSize() { return static_cast<int>(sizeof kUtlErrTable / sizeof kUtlErrTable[0]); }
