// setupfmt: the plain functions the installation's scripts call while they install the client:
// messages formatted from the library's own string table, programs started and waited for (with
// their exit code or their captured output), a table of expansion keys that replaces $(NAME)
// tokens in texts and whole files, a second name-value table (associations), listings of both,
// stopwatches on the caller's records and a debugger breakpoint. Every export has a plain name;
// texts are NUL-terminated 8-bit strings. The tables live in the process that loaded the library.
#pragma once
#include <stddef.h>
#include <stdint.h>

extern "C" {

// ---- messages

// At most this many characters of a string of the table are taken.
enum { SETUP_MAX_STRING = 255 };

// Presets buffer (SETUP_MAX_STRING + 1 bytes) with "Can't load a string (id = <id>)", then loads
// string id into it. The number of characters loaded; 0 (the preset kept) when the table has no
// such string.
int GetResourceString(char* buffer, unsigned id);

// A variable part of a formatted message: a number, a string of the table by id, or a text.
enum { SETUP_ARG_NUMBER = 0, SETUP_ARG_STRING_ID = 1, SETUP_ARG_TEXT = 2 };
struct SetupArg {
    int type;          // SETUP_ARG_...
    int32_t number;    // the number or the string id
    const char* text;  // the text
};

// Formats string id of the table into out (size bytes): its k-th placeholder occurrence (%1 to %9)
// takes args[k - 1], and each placeholder %d shows the text of the d-th occurrence. A number 0, a
// string id 0 and a null text show "Bad format string". Id 0 or a string the table lacks leave out
// as it is and give its length. 0 with out untouched when the template and all the arguments'
// texts exceed 256 characters, the result does not fit in size, the template has more than 9
// occurrences or more than count, or a digit names an occurrence it does not have. Otherwise the
// length of out.
int Format(char* out, size_t size, unsigned id, int count, const struct SetupArg* args);

// ---- processes: argv is a null-terminated argument vector, argv[0] the program (a name without
// a slash is looked up in PATH). Never through a shell.

// Starts the program and waits for it without a time limit: 0, or the system's error number when
// it cannot be started.
int LaunchProcess(const char* const* argv);
// The same, giving the program's exit code (-1 when a signal ended it), or the system's error
// number when it cannot be started.
int LaunchProc(const char* const* argv);
// Starts the program with its standard output on a pipe when *size is not 0 and waits for it;
// its output is read while it runs, the first *size - 1 bytes kept in buffer (the rest read and
// dropped), trailing white space removed, NUL-terminated, the length in *size. *exitCode is the
// program's exit code. 0, or the system's error number.
int LaunchAndGetOutPut(const char* const* argv, int* exitCode, char* buffer, uint32_t* size);

// ---- expansion keys (at most 100) and associations (at most 40)

// A name matches the first entry, in insertion order, whose name begins with it (so "" matches
// the first). 1 when the table is full (also for a name already there), else 0: the matching
// entry's value is replaced, or a new entry appended.
int SetExpansionKey(const char* name, const char* value);
// Copies the value of the matching key into out (size bytes), or makes out empty: 0, or 1 when
// the value does not fit (out then empty).
int GetExpansionKey(const char* name, char* out, size_t size);
int SetAssoc(const char* name, const char* value);
int GetAssoc(const char* name, char* out, size_t size);

// Standard output gets the title ("Expansion Keys", "Assocs") and one line per entry,
// "%4d. %s = %s\n"; nothing when the table is empty. 0.
int ShowKeys(void);
int ShowAssocs(void);
// Creates or truncates the file and writes the same lines (without the title): 0, or the
// system's error number when it cannot be created or written.
int PrintKeys(const char* path);
int PrintAssocs(const char* path);

// Replaces the $(NAME) tokens of text (size bytes) by the values of their keys, in place; with
// doubling every backslash of an inserted value is doubled. 0; 1 with text as it was when the
// expansion takes more than 1000 replacements, a text reaches 1024 bytes or the result does not
// fit in size.
int ExpandString(char* text, size_t size, int doubling);
// Expands the template file line by line into the output file (created or truncated): 0, the
// system's error number when a file cannot be opened, read or written, or 1 when a line cannot be
// expanded; the partial output is removed on a failure.
int ExpandFile2(const char* templatePath, const char* outputPath, int doubling);

// ---- stopwatches on the caller's record, on the platform's tick count (milliseconds)

struct SetupTimer {
    uint32_t start;    // the tick count when started
    uint32_t elapsed;  // milliseconds accumulated
    uint32_t running;  // 1 while started
};
struct SetupTimer* TimerClear(struct SetupTimer* timer);
// 2 when running, else starts it: 0.
int TimerStart(struct SetupTimer* timer);
// 3 when not running, else adds the time since its start: 0.
int TimerStop(struct SetupTimer* timer);
int TimerElapsed(const struct SetupTimer* timer);

// ---- debugging

// Stops in the debugger (SIGTRAP) while one traces the process; 0 when execution continues.
int InvokeMsdev(void);

}  // extern "C"
