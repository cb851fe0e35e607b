/*
 * Formats messages from the library's string table and keeps stopwatches in records the caller
 * owns. GetResourceString and Format both fetch their text through LoadTableString, which caps its
 * length; Format then hands it to FormatTemplate, which checks everything before it writes to the
 * caller's buffer. The stopwatch functions keep no state of their own, so a record has to be
 * cleared before its first start.
 */
#include "tools/setupfmt/setupfmt.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/resource.h"
#include "platform/core/tick_count.h"
#include "tools/setupfmt/setupfmt_internal.h"

// The string table compiled into this library (setupfmt.str).
extern "C" const ov::StringTable* OVResourceTable();

namespace setupfmt {

namespace {

constexpr size_t kMaxFormatted = 256;
constexpr int kMaxOccurrences = 9;
const char kBadFormat[] = "Bad format string";

std::string NotLoaded(unsigned id) { return "Can't load a string (id = " + std::to_string(id) + ")"; }

// The text an argument shows.
std::string ArgumentText(const SetupArg& arg) {
    switch (arg.type) {
        case SETUP_ARG_STRING_ID: {
            if (arg.number == 0) return kBadFormat;
            std::string text;
            return LoadTableString(static_cast<unsigned>(arg.number), text) ? text
                                                                             : NotLoaded(static_cast<unsigned>(arg.number));
        }
        case SETUP_ARG_TEXT:
            return arg.text ? std::string(arg.text) : std::string(kBadFormat);
        default:
            return arg.number == 0 ? std::string(kBadFormat) : std::to_string(arg.number);
    }
}

bool IsPlaceholder(std::string_view text, size_t i) {
    // A % before 0, before another character or at the end of the text is ordinary text.
    return text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
}

}  // namespace

bool LoadTableString(unsigned id, std::string& text) {
    const ov::StringTable* table = OVResourceTable();
    // The range is checked before the cast, which would otherwise turn id 65537 into 1.
    if (id == 0 || id > 0xFFFF || !table || !ov::FindString(*table, static_cast<uint16_t>(id), text)) return false;
    if (text.size() > SETUP_MAX_STRING) text.resize(SETUP_MAX_STRING);
    return true;
}

// Arguments are consumed by position and shown by digit: "%2 %1" with A and B gives "B A", while
// "%1 %1" still needs two arguments and gives "A A".
int FormatTemplate(std::string_view text, char* out, size_t size, int count, const SetupArg* args) {
    if (!out) return 0;
    if (count < 0) count = 0;
    // The occurrences in order: each takes the next argument; the digits say which one shows.
    std::vector<int> digits;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsPlaceholder(text, i)) continue;
        digits.push_back(text[i + 1] - '0');
        ++i;
    }
    const int occurrences = static_cast<int>(digits.size());
    // This must precede the loop below, which reads args[0] to args[occurrences - 1].
    if (occurrences > kMaxOccurrences || occurrences > count || (occurrences > 0 && !args)) return 0;
    std::vector<std::string> shown;
    size_t total = text.size();
    for (int k = 0; k < occurrences; ++k) {
        shown.push_back(ArgumentText(args[k]));
        total += shown.back().size();
    }
    // The sum counts the placeholders themselves and each argument once, so it does not bound the
    // result: "%1%1" with texts of 100 and 1 characters counts 105 but yields 200. The check
    // against size covers that.
    if (total > kMaxFormatted) return 0;
    // Keeps the index into shown in range when the result is built.
    for (int d : digits)
        if (d > occurrences) return 0;
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPlaceholder(text, i)) {
            result += shown[static_cast<size_t>(text[i + 1] - '1')];
            ++i;
        } else {
            result += text[i];
        }
    }
    if (result.size() + 1 > size) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return static_cast<int>(result.size());
}

}  // namespace setupfmt

extern "C" {

int GetResourceString(char* buffer, unsigned id) {
    if (!buffer) return 0;
    std::string text = setupfmt::NotLoaded(id);
    const bool loaded = setupfmt::LoadTableString(id, text);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    // A string that is present but empty also gives 0.
    return loaded ? static_cast<int>(text.size()) : 0;
}

int Format(char* out, size_t size, unsigned id, int count, const SetupArg* args) {
    std::string text;
    if (!out || size == 0) return 0;
    // This reads out, so the caller must have filled it beforehand; without a NUL the length given
    // is size.
    if (!setupfmt::LoadTableString(id, text)) return static_cast<int>(strnlen(out, size));
    return setupfmt::FormatTemplate(text, out, size, count, args);
}

SetupTimer* TimerClear(SetupTimer* timer) {
    if (timer) *timer = SetupTimer{};
    return timer;
}

int TimerStart(SetupTimer* timer) {
    if (timer->running) return 2;
    timer->start = ov::TickCount();
    timer->running = 1;
    return 0;
}

int TimerStop(SetupTimer* timer) {
    if (!timer->running) return 3;
    timer->elapsed += ov::TickCount() - timer->start;  // unsigned: right across the tick count's wrap
    timer->running = 0;
    return 0;
}

// Covers completed spans only: time since the last start is added by TimerStop.
int TimerElapsed(const SetupTimer* timer) { return static_cast<int>(timer->elapsed); }

int InvokeMsdev(void) {
    // Without a debugger the trap would end the installation.
    if (ov::DebuggerAttached()) std::raise(SIGTRAP);
    return 0;
}

}  // extern "C"
