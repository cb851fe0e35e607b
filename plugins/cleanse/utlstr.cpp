/*
 * Keeps a growing text in a dynamic array of one-byte elements whose count includes the
 * terminator. A count of 0 means no text at all and reads as null; from 1 on, the length is the
 * count less one. Appending goes through AppendChars, which creates the terminator or inserts in
 * front of it, and inserting and deleting stay before it too. Searching sees only the characters,
 * and replacing is built from find, delete and insert. Expansion writes into such a buffer while
 * it looks up and stores values in two parallel arrays of heap strings.
 */
#include "plugins/cleanse/utlstr.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/text.h"

namespace {

constexpr int kGrowth = 20;

// The count is unsigned; as an int it can be compared with positions and reduced by one without
// wrapping.
int Count(const UTLString* buffer) { return static_cast<int>(buffer->count); }

char* Chars(const UTLString* buffer) { return reinterpret_cast<char*>(buffer->data); }

// Puts n characters before the terminator; an empty buffer takes them and a terminator.
int AppendChars(UTLString* buffer, const char* text, int n) {
    if (!buffer) return 0;
    // There is no terminator to insert before yet, so the size is set for both: "abc" takes 4
    // elements with the zero at index 3.
    if (Count(buffer) == 0) {
        if (DYNArrSetSize(buffer, n + 1, 0) < 0) return 0;
        if (n) std::memcpy(buffer->data, text, static_cast<size_t>(n));
        buffer->data[n] = 0;
        return 1;
    }
    // Comes after the branch above on purpose: an empty text must still give a buffer without text
    // its terminator.
    if (n == 0) return 1;
    return DYNArrInsert(buffer, Count(buffer) - 1, text, n) ? 1 : 0;
}

}  // namespace

UTLString* UTLStrCreate(const char* text, int initialLength) {
    // At least one byte is asked for, since UTLStrSet and UTLStrEmpty write data[0] without a
    // check.
    UTLString* buffer = DYNArrCreate(1, initialLength > 0 ? initialLength : 1, kGrowth);
    if (!buffer) return nullptr;
    if (text && !UTLStrSet(buffer, text)) {
        UTLStrDestroy(buffer);
        return nullptr;
    }
    return buffer;
}

void UTLStrDestroy(UTLString* buffer) { DYNArrDestroy(buffer); }

int UTLStrSet(UTLString* buffer, const char* text) {
    if (!buffer) return 0;
    // The buffer is cleared before text is read, so text must not point into this same buffer.
    DYNArrClear(buffer);
    if (!text || !*text) {
        // The zero is written but not counted, so the text reads as null, not as "".
        buffer->data[0] = 0;
        return 1;
    }
    const size_t length = std::strlen(text);
    // The terminator has to fit into an int as well: the longest accepted length, 0x7ffffffe,
    // makes n + 1 exactly 0x7fffffff.
    if (length >= 0x7fffffff) return 0;
    return AppendChars(buffer, text, static_cast<int>(length));
}

int UTLStrAppend(UTLString* buffer, const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= 0x7fffffff) return 0;
    return AppendChars(buffer, text ? text : "", static_cast<int>(length));
}

int UTLStrAppendChar(UTLString* buffer, char c) { return AppendChars(buffer, &c, 1); }

int UTLStrInsert(UTLString* buffer, int position, const char* text) {
    if (!buffer) return 0;
    // Without a terminator there is nothing to insert before, so position 0 becomes an append; any
    // other position fails the check below, where the length is 0.
    if (Count(buffer) == 0 && position == 0) return UTLStrAppend(buffer, text);
    if (position < 0 || position > UTLStrLength(buffer)) return 0;
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0) return 1;
    if (length >= 0x7fffffff) return 0;
    return DYNArrInsert(buffer, position, text, static_cast<int>(length)) ? 1 : 0;
}

int UTLStrDelete(UTLString* buffer, int position, int n) {
    if (!buffer) return 0;
    if (Count(buffer) == 0) return 1;
    const int length = UTLStrLength(buffer);
    if (position < 0 || position > length) return 0;
    // Compares with the rest instead of adding position and n, which could overflow. For "held",
    // position 1 and n = -1 give 3; the terminator is never included.
    if (n < 0 || n > length - position) n = length - position;
    if (n == 0) return 1;
    return DYNArrRemove(buffer, position, n);
}

int UTLStrReplaceAll(UTLString* buffer, const char* pattern, const char* replacement) {
    if (!buffer || !pattern || !*pattern) return 0;
    const int patternLength = static_cast<int>(std::strlen(pattern));
    const int replacementLength = replacement ? static_cast<int>(std::strlen(replacement)) : 0;
    int replaced = 0;
    // A failure midway returns -1 and leaves the replacements made so far in the buffer.
    for (int at = UTLStrFind(buffer, 0, pattern); at >= 0; at = UTLStrFind(buffer, at, pattern)) {
        if (!UTLStrDelete(buffer, at, patternLength)) return -1;
        if (replacementLength && !UTLStrInsert(buffer, at, replacement)) return -1;
        at += replacementLength;
        ++replaced;
    }
    return replaced;
}

void UTLStrClear(UTLString* buffer) { DYNArrClear(buffer); }

UTLString* UTLStrEmpty(UTLString* buffer) {
    if (!buffer) return nullptr;
    // Only the first byte and the count change; the capacity stays for reuse.
    buffer->data[0] = 0;
    buffer->count = 0;
    return buffer;
}

const char* UTLStrGetText(const UTLString* buffer, int index) {
    // The terminator's own index is valid and gives "", while one further gives null.
    if (!buffer || index < 0 || index >= Count(buffer)) return nullptr;
    return Chars(buffer) + index;
}

int UTLStrLength(const UTLString* buffer) { return buffer && buffer->count ? Count(buffer) - 1 : 0; }

int UTLStrIsEmpty(const UTLString* buffer) { return !buffer || UTLStrLength(buffer) == 0 ? 1 : 0; }

int UTLStrFind(const UTLString* buffer, int start, const char* pattern) {
    if (!buffer || !pattern || Count(buffer) == 0 || start < 0) return -1;
    const std::string_view text(Chars(buffer), static_cast<size_t>(UTLStrLength(buffer)));
    // A start equal to the length is allowed, so a search may resume right behind the last
    // character.
    if (static_cast<size_t>(start) > text.size()) return -1;
    const size_t at = text.find(pattern, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int UTLStrFindUnquoted(const UTLString* buffer, int start, const char* pattern) {
    // Each candidate has its quotes counted again from start, both kinds independently, so a
    // double quote inside single quotes counts too. Stepping by one past the last character ends
    // the loop, as UTLStrFind then returns -1.
    for (int at = UTLStrFind(buffer, start, pattern); at >= 0; at = UTLStrFind(buffer, at + 1, pattern)) {
        int doubles = 0;
        int singles = 0;
        for (int i = start; i < at; ++i) {
            doubles += Chars(buffer)[i] == '"';
            singles += Chars(buffer)[i] == '\'';
        }
        if (doubles % 2 == 0 && singles % 2 == 0) return at;
    }
    return -1;
}

int UTLStrExpand(UTLString* out, const char* text, DYNArray* names, DYNArray* values, UTLResolveFn resolve, void* user) {
    if (!out) return 0;
    UTLStrClear(out);
    const std::string_view input = text ? text : "";
    size_t done = 0;
    // done is the end of the input already handled. In "a &&who b" the ampersand is at 2, the
    // second one sets remember, the name covers 4 to 6 and done becomes 7.
    for (size_t amp = input.find('&'); amp != std::string_view::npos; amp = input.find('&', done)) {
        if (!AppendChars(out, input.data() + done, static_cast<int>(amp - done))) return 0;
        size_t at = amp + 1;
        const bool remember = at < input.size() && input[at] == '&';
        if (remember) ++at;
        const size_t nameStart = at;
        while (at < input.size() && (input[at] == '_' || ov::IsLetterOrDigitAt(input, at))) at = ov::NextChar(input, at);
        const std::string name(input.substr(nameStart, at - nameStart));
        const char* value = nullptr;
        const unsigned int known = names && values ? DYNArrGetCount(names) : 0;
        for (unsigned int i = 0; i < known && !value; ++i) {
            auto* slot = static_cast<char**>(DYNArrGetAt(names, static_cast<int>(i)));
            if (slot && *slot && name == *slot) {
                auto* found = static_cast<char**>(DYNArrGetAt(values, static_cast<int>(i)));
                // A remembered name without a value counts as "", which ends the search and keeps
                // the resolver from being asked again.
                value = found && *found ? *found : "";
            }
        }
        char area[kUTLExpandValueSize] = {};
        if (!value) {
            if (!resolve || !resolve(user, name.c_str(), area, kUTLExpandValueSize)) return 0;
            // Ends the value even if the resolver filled the whole area.
            area[kUTLExpandValueSize - 1] = 0;
            value = area;
            if (remember && names && values) {
                char* nameCopy = nullptr;
                char* valueCopy = nullptr;
                if (!UTLStrDup(&nameCopy, name.c_str()) || !UTLStrDup(&valueCopy, area) ||
                    !DYNArrAppend(names, &nameCopy, 1)) {
                    // Neither array owns a copy yet, so both are freed here; a copy that was never
                    // made is still null, which free accepts.
                    std::free(nameCopy);
                    std::free(valueCopy);
                    return 0;
                }
                // By now the names array owns nameCopy, so only the value may be freed.
                if (!DYNArrAppend(values, &valueCopy, 1)) {
                    std::free(valueCopy);
                    return 0;
                }
            }
        }
        if (!UTLStrAppend(out, value)) return 0;
        done = at;
    }
    // Copies the rest behind the last reference. With an empty input this still adds the
    // terminator, so the result reads as "" and not as null.
    return AppendChars(out, input.data() + done, static_cast<int>(input.size() - done));
}

// Recounts after the bytes were written directly. Ending the last byte first keeps strlen inside
// the capacity, at the cost of a character if the whole capacity was filled.
void UTLStrSync(UTLString* buffer) {
    if (!buffer || buffer->capacity <= 0) return;
    buffer->data[buffer->capacity - 1] = 0;
    buffer->count = static_cast<unsigned int>(std::strlen(Chars(buffer)) + 1);
}

int UTLStrCapacity(const UTLString* buffer) { return DYNArrCapacityBytes(buffer); }

// A null text is copied as "", so null comes back only without a target or when memory runs out.
// The caller owns the copy and releases it with free.
char* UTLStrDup(char** where, const char* text) {
    if (!where) return nullptr;
    const size_t length = text ? std::strlen(text) : 0;
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        if (length) std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    *where = copy;
    return copy;
}
