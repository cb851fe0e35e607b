/*
 * Bounded copying, searching, replacing and pattern matching on zero-terminated UTF-8 strings. The
 * character-aware functions step through text with SIStrCharLen, whose result of 0 marks the end
 * and whose result of 1 for a malformed sequence keeps every walk moving. Functions that take a
 * size count the terminator in it and cut what does not fit.
 */
#include "plugins/appbase/attach_utl_text.h"

#include <cstring>

namespace {

// The bytes a lead byte announces (1 for ASCII and stray bytes).
int Utf8SequenceLength(unsigned char lead) {
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass the last
    // Unicode code point, so they count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// A character's length, always in multi-byte mode (the texts are UTF-8).
int CharAt(const char* text) { return SIStrCharLen(text, 1); }

bool SameChar(const char* a, int lengthA, const char* b, int lengthB) {
    return lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
}

}  // namespace

int SIStrCharLen(const char* text, int multiByte) {
    if (!text || !multiByte || !*text) return 0;
    const int wanted = Utf8SequenceLength(static_cast<unsigned char>(*text));
    // The terminator is not a continuation byte, so a sequence cut off by the end of the text
    // stops the loop there and nothing beyond it is read.
    for (int i = 1; i < wanted; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return wanted;
}

// Copies bytes, so a cut may fall inside a multi-byte character; SIStrCopyChars avoids that. With
// size 4, "abcdef" becomes "abc". A null source gives an empty text.
char* SIStrCopy(char* dest, const char* source, size_t size) {
    if (!dest || size == 0) return dest;
    size_t n = 0;
    if (source)
        while (n + 1 < size && source[n]) {
            dest[n] = source[n];
            ++n;
        }
    dest[n] = '\0';
    return dest;
}

// size is that of the whole buffer, not the room left, and dest must already be terminated. With
// size 8 and 5 bytes used, 2 more fit.
char* SIStrCat(char* dest, const char* source, size_t size) {
    if (!dest || size == 0) return dest;
    const size_t used = std::strlen(dest);
    if (used + 1 >= size) return dest;
    SIStrCopy(dest + used, source, size - used);
    return dest;
}

// Changes ASCII letters only; bytes of multi-byte characters lie outside the range. The result is
// the text's length.
size_t SIStrUpper(char* text) {
    size_t n = 0;
    for (; text && text[n]; ++n)
        if (text[n] >= 'a' && text[n] <= 'z') text[n] = static_cast<char>(text[n] - 'a' + 'A');
    return n;
}

size_t SIStrLower(char* text) {
    size_t n = 0;
    for (; text && text[n]; ++n)
        if (text[n] >= 'A' && text[n] <= 'Z') text[n] = static_cast<char>(text[n] - 'A' + 'a');
    return n;
}

// Removes spaces, not tabs or line ends. The result is the length before trimming: "ab" with two
// spaces gives 4.
size_t SIStrTrimRight(char* text) {
    if (!text) return 0;
    const size_t length = std::strlen(text);
    size_t end = length;
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    return length;
}

char* SIStrCopyChars(char* dest, const char* source, size_t size) {
    if (!dest || !source) return nullptr;
    if (size == 0) return dest;
    size_t n = 0;
    // A character is taken only if it fits whole with the terminator. With size 3, "a" followed by
    // a two-byte character yields "a", since 1 + 2 is not below 3.
    for (int length = CharAt(source); length > 0 && n + static_cast<size_t>(length) < size;
         length = CharAt(source + n)) {
        std::memcpy(dest + n, source + n, static_cast<size_t>(length));
        n += static_cast<size_t>(length);
    }
    dest[n] = '\0';
    return dest;
}

const char* SIStrChr(const char* text, int c) {
    if (!text) return nullptr;
    // Only single-byte characters are compared, so a byte inside a longer character is never a
    // hit. Searching for 0 gives null, as the walk ends at the terminator.
    for (int length = CharAt(text); length > 0; text += length, length = CharAt(text))
        if (length == 1 && static_cast<unsigned char>(*text) == static_cast<unsigned char>(c)) return text;
    return nullptr;
}

int SIStrReplace(char* buffer, size_t size, const char* source, const char* pattern, const char* replacement) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (!source) return 0;
    const size_t patternLength = pattern ? std::strlen(pattern) : 0;
    const char* with = replacement ? replacement : "";
    size_t n = 0;
    int count = 0;
    auto put = [&](const char* bytes, size_t length) {
        for (size_t i = 0; i < length && n + 1 < size; ++i) buffer[n++] = bytes[i];
    };
    while (*source && n + 1 < size) {
        // An empty pattern never matches, which would otherwise loop without advancing. Inserted
        // text is not searched again. With size 5, "aXbX" and "X" to "yz" give "ayzb" and count 1,
        // as the buffer is full before the second "X".
        if (patternLength && std::strncmp(source, pattern, patternLength) == 0) {
            put(with, std::strlen(with));
            source += patternLength;
            ++count;
            continue;
        }
        const int length = CharAt(source);
        put(source, static_cast<size_t>(length));
        source += length;
    }
    buffer[n] = '\0';
    return count;
}

int SIStrLike(const char* text, const char* pattern) {
    if (!text || !pattern) return 0;
    while (*pattern) {
        if (*pattern == '_') {
            if (!*text) return 0;
            text += CharAt(text);
            ++pattern;
            continue;
        }
        if (*pattern == '%') {
            while (*pattern == '%' || *pattern == '_') ++pattern;
            // A trailing "%" takes the rest of the text, even when nothing is left.
            if (!*pattern) {
                text += std::strlen(text);
                continue;
            }
            const int wanted = CharAt(pattern);
            while (*text && !SameChar(text, CharAt(text), pattern, wanted)) text += CharAt(text);
            if (!*text) return 0;
            continue;
        }
        const int length = CharAt(pattern);
        // At the end of the text CharAt gives 0, which differs from any pattern character's
        // length, so a text that is too short fails here.
        if (!SameChar(text, CharAt(text), pattern, length)) return 0;
        text += length;
        pattern += length;
    }
    return *text ? 0 : 1;
}

const char* SIStrStrUnquoted(const char* text, const char* pattern) {
    if (!text || !pattern) return nullptr;
    int doubles = 0;
    int singles = 0;
    const char* counted = text;
    // The quote counts carry over from one hit to the next, so each byte is counted once. For ","
    // in 'a,b',c the first comma follows one single quote and is passed over; the second follows
    // two and is returned.
    for (const char* at = std::strstr(text, pattern); at; at = std::strstr(at + 1, pattern)) {
        for (; counted < at; ++counted) {
            if (*counted == '"') ++doubles;
            if (*counted == '\'') ++singles;
        }
        if (doubles % 2 == 0 && singles % 2 == 0) return at;
    }
    return nullptr;
}

char* SIStrReplaceChar(char* text, int c, int newChar) {
    if (!text) return nullptr;
    // Zero is the terminator, not a character of the text, so there is nothing to replace.
    if (c == 0 || c == newChar) return text;
    for (char* at = text; *at; at += CharAt(at))
        if (static_cast<unsigned char>(*at) == static_cast<unsigned char>(c)) *at = static_cast<char>(newChar);
    return text;
}
