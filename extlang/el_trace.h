// The script trace: a text file of comma-separated records (CR LF line ends, flushed after every
// record) that a script switches on. It records the objects created for scripts and their
// release, so that leaks can be found, and on request every statement the data manager runs with
// its bind values and execute time. At most one trace is open per process.
//
// Record: MM/DD/YY,HH:MM:SS,<kind>,<fields...>; a field holding a double quote, comma, carriage
// return or line feed is enclosed in double quotes with its double quotes doubled.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "extlang/el_types.h"

class COVModelPhysDef;

extern "C" {
// Opens the trace (file is a plain file name, created new in the user's temporary folder with
// owner-only permissions) or, with an empty or the same name, goes on with the open one; then
// switches on allocation records for kind (1 Basic, 2 OLE, else both) or installs the statement
// receiver in the session's physical model. 1 on success, 0 when the name is refused or the file
// cannot be created.
int ELTraceOn(const char* file, ELTraceType type, ELMechType kind, COVModelPhysDef* physDef);
// Writes STOP and closes the trace with its allocation records; always 1.
int ELTraceOff();
// Writes a COMMENT record; 1 when it was written and flushed.
int ELTraceComment(const char* text);
}

// An ALLOC record for an object created for a script of mechanism kind; its id, or 0 when the
// trace does not record that kind.
uint32_t ELTraceRecordAllocation(ELMechType kind, const char* typeName, const std::string& objectName);
// The RELEASE record of an allocation still held by the open trace.
void ELTraceRecordRelease(uint32_t id);

// The full path of the open trace file; empty when no trace is open.
std::string ELTraceFilePath();
// Replaces the clock of the records (null restores the real clock); for tests.
void ELTraceSetClock(std::time_t (*clock)());
