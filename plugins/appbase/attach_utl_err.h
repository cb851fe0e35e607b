// The numbered message formats of the archive and file utilities, and the error context through
// which library code reports a failure to its owner. A report carries typed arguments that must
// fit the format's placeholders ("%s" a text; "%d", "%ld", "%I64d" a number), so no argument is
// ever read as something it is not.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

struct UTLErrInfo;

// (context, level, message number, text) -> the report's result.
using UTLErrCallback = int (*)(UTLErrInfo* info, int level, long number, const char* text);

struct UTLErrInfo {
    char name[32] = {};
    UTLErrCallback callback = nullptr;
    void* user = nullptr;
};

// One argument of a report: a number or a text.
struct UTLErrArg {
    UTLErrArg(long long number) : value(number) {}
    UTLErrArg(int number) : value(static_cast<long long>(number)) {}
    UTLErrArg(long number) : value(static_cast<long long>(number)) {}
    UTLErrArg(const char* text) : value(std::string(text ? text : "")) {}
    UTLErrArg(std::string text) : value(std::move(text)) {}
    std::variant<long long, std::string> value;
};

// The name (at most 31 characters) when given, the callback and the owner.
void UTLErrInit(UTLErrInfo* info, const char* name, UTLErrCallback callback, void* user);
// Reports at level 1, 2 or 3: the number's format filled with the arguments (at most 10), cut to
// 1023 characters. A number the table lacks writes "Unable to find error # <n>." to standard
// output and gives that line's length; arguments that do not fit the placeholders give -1 and
// nothing is reported. With a null context the result is the text's length; with a callback, its
// answer; else the text goes to standard output.
int UTLErrReport(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args);
int UTLErrReport2(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args);
int UTLErrReport3(UTLErrInfo* info, long number, std::initializer_list<UTLErrArg> args);
// label + ": " + text through the callback with message number 5, else to standard output; a
// null context does nothing (0).
int UTLErrReportText(UTLErrInfo* info, int level, const char* label, const char* text);

// The table's format of a number, or null.
const char* UTLErrFormat(long number);
// The number of rows of the table.
int UTLErrTableSize();
