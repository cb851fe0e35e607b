// The stored forms of dates and times ("YYYY-MM-DD", "HH:NN:SS", both with a blank between) and
// their exact reading, inline: a fetch checks every date value it writes this way, and in a
// shared library an inline function of its own is called through the library's table unless it
// is always inlined.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace esql {

enum class DateKind { date = 1, time = 2, timestamp = 3 };

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

inline int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) return kDays[month - 1];
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

// Eight bytes of a shape ("9999-99-99", "99:99:99") from at, as the masks a word of text is
// checked with: 0xff at each digit's byte, and the separators' bytes where they stand.
struct ShapeWord {
    uint64_t digits = 0;
    uint64_t separators = 0;
};

constexpr ShapeWord WordOf(std::string_view shape, size_t at) {
    ShapeWord w;
    for (size_t i = 0; i < 8; ++i) {
        const auto c = static_cast<unsigned char>(shape[at + i]);
        if (c == '9') {
            w.digits |= uint64_t{0xff} << (8 * i);
        } else {
            w.separators |= uint64_t{c} << (8 * i);
        }
    }
    return w;
}

// Whether the eight bytes of text at p are digits and separators as the word says: a byte is a
// digit when its high half is 3 and stays 3 once 6 is added (0x30 to 0x39). Bytes are taken in
// the machine's order, little-endian.
[[gnu::always_inline]] inline bool WordFits(const char* p, const ShapeWord& shape) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    constexpr uint64_t kHigh = 0xf0f0f0f0f0f0f0f0ull, kThrees = 0x3030303030303030ull, kSixes = 0x0606060606060606ull;
    const uint64_t digits = w & shape.digits;
    const uint64_t threes = kThrees & shape.digits;
    const bool high = (digits & kHigh) == threes;
    // With every digit byte at most 0x3f, adding 6 carries into no other byte.
    const bool low = ((digits + (kSixes & shape.digits)) & kHigh) == threes;
    return high & low & ((w & ~shape.digits) == shape.separators);
}

// The stored form's characters, its digits as 9.
inline constexpr std::string_view kDateShape = "9999-99-99", kTimeShape = "99:99:99",
                                  kStampShape = "9999-99-99 99:99:99";
inline std::string_view StoredShape(DateKind kind) {
    return kind == DateKind::date ? kDateShape : kind == DateKind::time ? kTimeShape : kStampShape;
}

// Whether text is a run of digits and separators in the shape of a stored date, time or both,
// read a word at a time (the words may overlap).
[[gnu::always_inline]] inline bool HasStoredShape(DateKind kind, std::string_view text) {
    static constexpr ShapeWord kDate0 = WordOf(kDateShape, 0), kDate2 = WordOf(kDateShape, 2),
                               kTime0 = WordOf(kTimeShape, 0), kStamp0 = WordOf(kStampShape, 0),
                               kStamp8 = WordOf(kStampShape, 8), kStamp11 = WordOf(kStampShape, 11);
    const char* p = text.data();
    switch (kind) {
        case DateKind::date:
            return text.size() == kDateShape.size() && WordFits(p, kDate0) && WordFits(p + 2, kDate2);
        case DateKind::time:
            return text.size() == kTimeShape.size() && WordFits(p, kTime0);
        case DateKind::timestamp:
            return text.size() == kStampShape.size() && WordFits(p, kStamp0) && WordFits(p + 8, kStamp8) &&
                   WordFits(p + 11, kStamp11);
    }
    return false;
}

inline int Digits2(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// A valid stored value in exactly its stored form, read without the general reader: the form
// every fetched value has. Its shape puts digits where the parts stand, so only the ranges a
// part's digits can leave are checked.
[[gnu::always_inline]] inline bool ReadExactStored(DateKind kind, std::string_view stored, DateParts& p) {
    if (!HasStoredShape(kind, stored)) return false;
    if (kind != DateKind::time) {
        p.year = Digits2(stored, 0) * 100 + Digits2(stored, 2);
        p.month = Digits2(stored, 5);
        p.day = Digits2(stored, 8);
        if (p.year == 0 || p.month == 0 || p.month > 12 || p.day == 0 || p.day > DaysInMonth(p.year, p.month))
            return false;
    }
    if (kind != DateKind::date) {
        const size_t at = kind == DateKind::time ? 0 : 11;
        p.hour = Digits2(stored, at);
        p.minute = Digits2(stored, at + 3);
        p.second = Digits2(stored, at + 6);
        if (p.hour > 23 || p.minute > 59 || p.second > 59) return false;
    }
    return true;
}

}  // namespace esql
