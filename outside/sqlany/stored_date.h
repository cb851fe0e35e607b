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

// Eight bytes of a shape with the largest digit each place allows ("9999-19-39", "29:59:59"),
// as the constants of one test: the text's word, xor expected, leaves each digit's value at its
// place and zeros at the separators'; any other bits, or a digit above its largest, show in bad.
struct LimitWord {
    uint64_t expected = 0;  // '0' at each digit, the separator where one stands
    uint64_t high = 0;      // 0xf0 at each digit, 0xff at each separator
    uint64_t over = 0;      // at each digit, what carries into its high half from above its largest
};

constexpr LimitWord LimitOf(std::string_view limits, size_t at) {
    LimitWord w;
    for (size_t i = 0; i < 8; ++i) {
        const auto c = static_cast<unsigned char>(limits[at + i]);
        const int shift = static_cast<int>(8 * i);
        if (c >= '0' && c <= '9') {
            w.expected |= uint64_t{'0'} << shift;
            w.high |= uint64_t{0xf0} << shift;
            w.over |= uint64_t(15 - (c - '0')) << shift;
        } else {
            w.expected |= uint64_t{c} << shift;
            w.high |= uint64_t{0xff} << shift;
        }
    }
    return w;
}

// The digits' values of the eight bytes at p (byte i of the answer from p[i]) when they fit the
// word, else false. A byte whose high half is 0 after the xor is at most 15, so adding at most 15
// carries into no other byte.
[[gnu::always_inline]] inline bool DigitValues(const char* p, const LimitWord& limit, uint64_t& values) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    values = w ^ limit.expected;
    constexpr uint64_t kHighs = 0xf0f0f0f0f0f0f0f0ull;
    return ((values & limit.high) | ((values + limit.over) & kHighs & limit.high)) == 0;
}

inline constexpr std::string_view kDateLimits = "9999-19-39", kTimeLimits = "29:59:59",
                                  kStampLimits = "9999-19-39 29:59:59";

[[gnu::always_inline]] inline int ByteOf(uint64_t values, int at) { return static_cast<int>((values >> (8 * at)) & 0xff); }

// Whether the date in the digits' values of its first eight bytes (year, month) and of the eight
// from its third (day in the last two) is a day of the calendar; the limits have left months to
// 19 and days to 39.
[[gnu::always_inline]] inline bool IsCalendarDay(uint64_t head, uint64_t tail) {
    if ((head & 0xffffffffu) == 0) return false;  // the year 0
    const int month = ByteOf(head, 5) * 10 + ByteOf(head, 6);
    const int day = ByteOf(tail, 6) * 10 + ByteOf(tail, 7);
    if (month == 0 || month > 12 || day == 0) return false;
    if (day <= 28) return true;
    const int year = ((ByteOf(head, 0) * 10 + ByteOf(head, 1)) * 10 + ByteOf(head, 2)) * 10 + ByteOf(head, 3);
    return day <= DaysInMonth(year, month);
}

// ReadExactStored's answer without the parts: a few word tests and, for a date, its day of the
// month checked against its month.
[[gnu::always_inline]] inline bool IsExactStored(DateKind kind, std::string_view text) {
    static constexpr LimitWord kDate0 = LimitOf(kDateLimits, 0), kDate2 = LimitOf(kDateLimits, 2),
                               kTime0 = LimitOf(kTimeLimits, 0), kStamp0 = LimitOf(kStampLimits, 0),
                               kStamp8 = LimitOf(kStampLimits, 8), kStamp11 = LimitOf(kStampLimits, 11);
    const char* p = text.data();
    uint64_t head = 0, tail = 0, clock = 0;
    switch (kind) {
        case DateKind::date:
            return text.size() == kDateLimits.size() && DigitValues(p, kDate0, head) &&
                   DigitValues(p + 2, kDate2, tail) && IsCalendarDay(head, tail);
        case DateKind::time:
            // Hours to 29 pass the limits: 24 to 29 do not.
            return text.size() == kTimeLimits.size() && DigitValues(p, kTime0, clock) &&
                   ByteOf(clock, 0) * 10 + ByteOf(clock, 1) <= 23;
        case DateKind::timestamp:
            if (text.size() != kStampLimits.size() || !DigitValues(p, kStamp0, head) ||
                !DigitValues(p + 8, kStamp8, tail) || !DigitValues(p + 11, kStamp11, clock))
                return false;
            // tail holds the day in its first two bytes, which IsCalendarDay reads from its last.
            return IsCalendarDay(head, tail << 48) && ByteOf(clock, 0) * 10 + ByteOf(clock, 1) <= 23;
    }
    return false;
}

// A valid stored value in exactly its stored form, read without the general reader: the form
// every fetched value has.
[[gnu::always_inline]] inline bool ReadExactStored(DateKind kind, std::string_view stored, DateParts& p) {
    if (!IsExactStored(kind, stored)) return false;
    if (kind != DateKind::time) {
        p.year = Digits2(stored, 0) * 100 + Digits2(stored, 2);
        p.month = Digits2(stored, 5);
        p.day = Digits2(stored, 8);
    }
    if (kind != DateKind::date) {
        const size_t at = kind == DateKind::time ? 0 : 11;
        p.hour = Digits2(stored, at);
        p.minute = Digits2(stored, at + 3);
        p.second = Digits2(stored, at + 6);
    }
    return true;
}

}  // namespace esql
