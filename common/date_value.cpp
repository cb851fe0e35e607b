/*
 * Holds a moment as calendar fields, a day number and clock fields, and parses, formats, compares
 * and calculates with it; two subclasses narrow this to a date alone and a time alone. The
 * calendar fields and the day number describe the same day, so a change to one side has to be
 * followed by DateToJulian or JulianToDate. For output, a picture gets the locale's formats put
 * in, is translated into percent conversions, and is then printed into a fixed buffer. For input,
 * text is read either in one fixed form or along a picture, and both ways end in SetDateTime,
 * which checks the ranges. Compare and Operate first copy the other operand into a temporary of a
 * suitable type and then work on day numbers and seconds.
 */
#include "common/date_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "common/locale.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVDateTime, COVDatum)
OV_IMPLEMENT_DYNCREATE(COVDate, COVDateTime)
OV_IMPLEMENT_DYNCREATE(COVTime, COVDateTime)

namespace {

constexpr int kSecondsPerDay = 86400;
// Size of the buffer in Formatted, terminator included, so formatted text has at most 99
// characters.
constexpr unsigned kDisplaySize = 100;
// Years whose day numbers and intermediate sums stay well inside 32 bits.
constexpr int kMinYear = -999999;
constexpr int kMaxYear = 999999;

// Localized placeholders of display formats for the locale's own formats.
constexpr uint16_t kDateFormatWord = 26035;
constexpr uint16_t kTimeFormatWord = 26036;
constexpr uint16_t kShortTimeFormatWord = 26037;

// Rounds down where C++ division rounds toward zero: -1 / 12 is 0 with remainder -1, so the
// quotient is lowered to -1. Steps back past January or midnight depend on this.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. For 1 January 2000, y is 1999, m is 13 and b is 2 - 19 + 4 = -13;
// the sum 730134 + 428 + 1 - 13 + 1720995 gives 2451545.
int32_t JulianOf(int year, int month, int day) {
    // For years up to 0 the extra 0.75 makes trunc, which rounds toward zero, land on the lower
    // whole day: y = -1 gives -366 and not -365.
    double e = year <= 0 ? 0.75 : 0;
    int64_t y = year;
    int64_t m = month;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    int64_t b = 0;
    // From 15 October 1582 on, b takes out the leap days that the Gregorian calendar drops;
    // earlier dates are counted by the Julian calendar.
    if (y * 10000 + m * 100 + day >= 15821015) {
        int64_t a = y / 100;
        b = 2 - a + a / 4;
    }
    double days = std::trunc(365.25 * static_cast<double>(y) - e) + std::trunc(30.6001 * static_cast<double>(m + 1));
    return static_cast<int32_t>(static_cast<int64_t>(days) + day + b + 1720995);
}

// Reverses JulianOf. Day 2451545 has alpha 15, so j becomes 2451558; then b is 6715, c is 2452653
// and d is 14, which leaves day 1, month 1, year 2000.
void DateOf(int32_t julian, int& year, int& month, int& day) {
    double j = julian;
    // 2299161 is 15 October 1582. From there on the dropped century leap days are added back, so
    // that the steps below can count in plain Julian years of 365.25 days.
    if (julian > 2299160) {
        double alpha = std::trunc((j - 1867216.25) * (1.0 / 36524.25));
        j = j + 1 + alpha - std::trunc(alpha / 4);
    }
    double b = std::trunc((j + 1524 - 122.1) * (1.0 / 365.25));
    double c = std::trunc(b * 365.25);
    double d = std::trunc((j + 1524 - c) * (1.0 / 30.6001));
    day = static_cast<int>(j + 1524 - c - std::trunc(d * 30.6001));
    // d runs from March as 4 to February as 15. Values of 14 and 15 are the next year's January
    // and February, hence the different offsets for month and year.
    month = static_cast<int>(d < 13.5 ? d - 1 : d - 13);
    year = static_cast<int>(month > 2.5 ? b - 4716 : b - 4715);
}

// Day numbers of the first and last date in the permitted years; sums of days are held between
// them or refused.
const int32_t kMinJulian = JulianOf(kMinYear, 1, 1);
const int32_t kMaxJulian = JulianOf(kMaxYear, 12, 31);

int32_t ClampJulian(int64_t j) { return static_cast<int32_t>(std::clamp<int64_t>(j, kMinJulian, kMaxJulian)); }

// Two or four digits with "-" for negatives, as the pictures "00" and "0000" print them.
std::string Padded(int64_t value, int width, bool pad) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // The sign is put on after the padding and doesn't count toward the width: -5 at width 2 gives
    // "-05".
    if (pad && static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Locale text may hold a percent sign; doubled, it prints as itself instead of starting a
// conversion.
std::string EscapePercent(std::string_view text) { return ov::ReplaceAll(text, "%", "%%"); }

// With pos inside the text the result is at least 1, which keeps the picture loops moving forward.
size_t RunLength(const std::string& text, size_t pos) {
    size_t end = pos;
    while (end < text.size() && text[end] == text[pos]) ++end;
    return end - pos;
}

bool HasDigit(const char* text) {
    for (; *text; ++text)
        if (ov::IsAsciiDigit(*text)) return true;
    return false;
}

bool LocalNow(std::tm& now) {
    std::time_t t = std::time(nullptr);
    return t != static_cast<std::time_t>(-1) && localtime_r(&t, &now) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// COVDateTime

COVDateTime::COVDateTime() { Init(1); }

COVDateTime::COVDateTime(const COVDateTime& other) : COVDatum(other) {
    Init(1);
    Copy(other);
}

COVDateTime::COVDateTime(const char* text) {
    Init(1);
    *this = text;
}

COVDateTime::COVDateTime(int year, int month, int day, int hour, int minute, int second) {
    Init(1);
    SetDateTime(year, month, day, hour, minute, second);
}

// Copies the null flag, date and clock, but not the display format or the error state, which stay
// those of the target.
COVDateTime& COVDateTime::operator=(const COVDateTime& other) {
    if (this != &other) {
        m_bNull = other.m_bNull;
        CopyDatePart(other);
        CopyTimePart(other);
    }
    return *this;
}

COVDateTime& COVDateTime::operator=(const char* text) {
    SetAsString(text);
    return *this;
}

void COVDateTime::CopyDatePart(const COVDateTime& other) {
    m_nYear = other.m_nYear;
    m_nMonth = other.m_nMonth;
    m_nDay = other.m_nDay;
    m_nJulian = other.m_nJulian;
}

void COVDateTime::CopyTimePart(const COVDateTime& other) {
    m_nHour = other.m_nHour;
    m_nMinute = other.m_nMinute;
    m_nSecond = other.m_nSecond;
}

bool COVDateTime::IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// A month outside 1 to 12 gives 0 instead of reading past the table; a value without a date part
// has month 0.
int COVDateTime::DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Comparisons, weekdays and day sums read m_nJulian, so this has to follow a change to the
// calendar fields.
void COVDateTime::DateToJulian() { m_nJulian = JulianOf(m_nYear, m_nMonth, m_nDay); }

void COVDateTime::JulianToDate() { DateOf(m_nJulian, m_nYear, m_nMonth, m_nDay); }

// A day past the end of the month is pulled back, not refused: 31 April becomes 30 April. A bad
// month, a day below 1 or a year out of range empties the value and sets the error flag. On
// success the clock fields are left alone.
uint16_t COVDateTime::SetDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || year < kMinYear || year > kMaxYear) {
        // A null text empties the value and returns before any parsing. It reports success, so the
        // error flag is set afterwards.
        SetAsString(nullptr);
        m_bError = 1;
        return Fail(OVMSG_DATUM_BAD_VALUE);
    }
    m_nYear = year;
    m_nMonth = month;
    m_nDay = std::min(day, DaysInMonth(year, month));
    DateToJulian();
    m_bNull = 0;
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDateTime::SetTime(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        SetAsString(nullptr);
        m_bError = 1;
        return Fail(OVMSG_DATUM_BAD_VALUE);
    }
    // A null value takes today's date. This must come before the assignments below, because
    // SetToNow fills in the clock as well.
    if (IsNull()) SetToNow();
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
    m_bNull = 0;
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

// The date goes first: it clears the null flag, so SetTime keeps the given date instead of taking
// today's.
uint16_t COVDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    uint16_t status = SetDate(year, month, day);
    return status ? status : SetTime(hour, minute, second);
}

void COVDateTime::SetToNow() {
    std::tm now{};
    if (!LocalNow(now)) {
        // Without a usable clock the value becomes null with all its fields zero.
        m_nYear = m_nMonth = m_nDay = m_nJulian = m_nHour = m_nMinute = m_nSecond = 0;
        m_bNull = 1;
        return;
    }
    // The C library counts years from 1900 and months from 0.
    m_nYear = now.tm_year + 1900;
    m_nMonth = now.tm_mon + 1;
    m_nDay = now.tm_mday;
    DateToJulian();
    m_nHour = now.tm_hour;
    m_nMinute = now.tm_min;
    m_nSecond = std::min(now.tm_sec, 59);  // a leap second reads as the last one of the minute
    m_bNull = 0;
}

// A count of 0 returns before JulianToDate, so a value without a date part keeps its zero fields.
// The sum is formed in 64 bits and clamped, so a large count stops at the first or last permitted
// day.
void COVDateTime::AddDays(int count) {
    if (count == 0) return;
    m_nJulian = ClampJulian(int64_t{m_nJulian} + count);
    JulianToDate();
}

// Works on months counted from 0. January 2024 with -1 gives months = -1, which is year 2023 and
// month 12. The day is cut to fit the new month, so 31 January 2024 plus 1 becomes 29 February,
// and a later step goes on from the 29th.
void COVDateTime::AddMonths(int count) {
    if (count == 0) return;
    int64_t months = int64_t{m_nMonth} + count - 1;
    int64_t year = int64_t{m_nYear} + FloorDiv(months, 12);
    m_nYear = static_cast<int>(std::clamp<int64_t>(year, kMinYear, kMaxYear));
    m_nMonth = static_cast<int>(months - FloorDiv(months, 12) * 12) + 1;
    m_nDay = std::min(m_nDay, DaysInMonth(m_nYear, m_nMonth));
    DateToJulian();
}

// 29 February moved to a common year becomes the 28th.
void COVDateTime::AddYears(int count) {
    if (count == 0) return;
    m_nYear = static_cast<int>(std::clamp<int64_t>(int64_t{m_nYear} + count, kMinYear, kMaxYear));
    m_nDay = std::min(m_nDay, DaysInMonth(m_nYear, m_nMonth));
    DateToJulian();
}

// The clock and the amounts are summed as seconds and split by rounding down, so the rest is
// between 0 and 86399 in both directions. 23:30 plus 45 minutes is 87300 seconds: one day and 900
// seconds, or 00:15. 00:10 minus 20 minutes is -600: day -1 and 85800 seconds, or 23:50.
void COVDateTime::AddTime(int hours, int minutes, int seconds) {
    if (hours == 0 && minutes == 0 && seconds == 0) return;
    int64_t total = ((int64_t{hours} + m_nHour) * 60 + minutes + m_nMinute) * 60 + seconds + m_nSecond;
    int64_t days = FloorDiv(total, kSecondsPerDay);
    int64_t rest = total - days * kSecondsPerDay;
    AddDays(static_cast<int>(std::clamp<int64_t>(days, INT32_MIN, INT32_MAX)));
    m_nHour = static_cast<int>(rest / 3600);
    m_nMinute = static_cast<int>(rest % 3600 / 60);
    m_nSecond = static_cast<int>(rest % 60);
}

// Splits the count into whole days, rounded down, and a fraction that is not negative: -0.25 is
// day -1 plus 64800 seconds, so midnight moves to 18:00 of the day before. The range is checked
// before the cast to int and before anything changes, so a false result leaves the value as it
// was.
bool COVDateTime::MoveByDays(double days) {
    double whole = std::floor(days);
    double target = static_cast<double>(m_nJulian) + whole;
    // Also false for a count that is no number.
    if (!(target >= kMinJulian && target <= kMaxJulian)) return false;
    AddDays(static_cast<int>(whole));
    AddTime(0, 0, static_cast<int>(std::trunc((days - whole) * kSecondsPerDay)));
    return true;
}

void COVDateTime::GetDate(int& year, int& month, int& day) const {
    year = m_nYear;
    month = m_nMonth;
    day = m_nDay;
}

void COVDateTime::GetTime(int& hour, int& minute, int& second) const {
    hour = m_nHour;
    minute = m_nMinute;
    second = m_nSecond;
}

void COVDateTime::GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    GetDate(year, month, day);
    GetTime(hour, minute, second);
}

int COVDateTime::GetDaysInMonth() const { return DaysInMonth(m_nYear, m_nMonth); }

int COVDateTime::IsLeapYear() const { return IsLeapYear(m_nYear) ? 1 : 0; }

// 0 is Sunday: day 2451545 gives 6, a Saturday. The second remainder lifts the negative results of
// day numbers below -1 into 0 to 6.
int COVDateTime::GetDayOfWeek() const { return static_cast<int>(((int64_t{m_nJulian} + 1) % 7 + 7) % 7); }

void COVDateTime::GetDayOfWeek(std::string& name, int abbreviated) const {
    name = GetLocale()->GetDayName(GetDayOfWeek(), abbreviated);
}

void COVDateTime::GetMonth(std::string& name, int abbreviated) const {
    // A time alone has month 0; the locale is asked only for the months it names.
    name = m_nMonth >= 1 && m_nMonth <= 12 ? GetLocale()->GetMonthName(m_nMonth, abbreviated) : std::string();
}

int COVDateTime::GetDayOfYear() const { return m_nJulian - JulianOf(m_nYear, 1, 1) + 1; }

// Days before the year's first week start belong to week 0. 1 January 2000 is a Saturday, so with
// Sunday first it gives (0 + 7 - 6) / 7 = 0, and the next day gives (1 + 7 - 0) / 7 = 1.
int COVDateTime::GetWeek(int sundayFirst) const {
    int yearDay = GetDayOfYear() - 1;
    int weekday = GetDayOfWeek();
    int sinceWeekStart = sundayFirst ? weekday : (weekday + 6) % 7;
    return (yearDay + 7 - sinceWeekStart) / 7;
}

// Prints piece by piece and stops at the first piece that doesn't fit, so a number or name is not
// cut in half. A null value or null conversions give an empty string. With a usable buffer the
// result is terminated.
void COVDateTime::_GetAsFormattedString(char* buffer, unsigned size, const char* conversions) const {
    if (!buffer || size == 0) return;
    std::string out;
    const size_t room = size - 1;
    if (!IsNull() && conversions) {
        COVLocale* locale = GetLocale();
        for (const char* p = conversions; *p;) {
            if (*p != '%') {
                if (out.size() >= room) break;
                out += *p++;
                continue;
            }
            const char* start = p++;
            bool pad = true;
            // The # flag drops the leading zeros: "%#d" prints 5 where "%d" prints 05.
            if (*p == '#') {
                pad = false;
                ++p;
            }
            // A percent sign at the very end has no letter to act on and is printed as it stands.
            if (!*p) {
                std::string rest(start, p);
                if (out.size() + rest.size() > room) break;
                out += rest;
                break;
            }
            char letter = *p++;
            std::string piece;
            switch (letter) {
                case '%': piece = "%"; break;
                case 'd': piece = Padded(m_nDay, 2, pad); break;
                case 'm': piece = Padded(m_nMonth, 2, pad); break;
                case 'H': piece = Padded(m_nHour, 2, pad); break;
                case 'M': piece = Padded(m_nMinute, 2, pad); break;
                case 'S': piece = Padded(m_nSecond, 2, pad); break;
                // The 12-hour clock has no 0: hours 0 and 12 both print as 12, and 13 prints as 1.
                case 'I': piece = Padded(m_nHour % 12 == 0 ? 12 : m_nHour % 12, 2, pad); break;
                case 'Y': piece = Padded(m_nYear, 4, pad); break;
                case 'y': piece = Padded(m_nYear % 100, 2, pad); break;
                case 'w': piece = std::to_string(GetDayOfWeek()); break;
                case 'a': piece = locale->GetDayName(GetDayOfWeek(), 1); break;
                case 'A': piece = locale->GetDayName(GetDayOfWeek(), 0); break;
                case 'b': GetMonth(piece, 1); break;
                case 'B': GetMonth(piece, 0); break;
                case 'p':
                    piece = (m_nHour < 12 ? locale->GetAMDesignator() : locale->GetPMDesignator())->GetText();
                    break;
                // An unknown letter is copied together with its percent sign and flag.
                default: piece.assign(start, p); break;
            }
            if (out.size() + piece.size() > room) break;
            out += piece;
        }
    }
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = '\0';
}

std::string COVDateTime::Formatted(const char* conversions) const {
    char buffer[kDisplaySize];
    _GetAsFormattedString(buffer, sizeof buffer, conversions);
    return buffer;
}

// Puts the locale's formats in place of the localized words. Just the first occurrence of a word
// is replaced, and a format gets either the short or the full time format, because the full one is
// tried only when the short word is absent.
void COVDateTime::PreParseFormat(COVString& format) const {
    std::string& text = format;
    COVLocale* locale = GetLocale();
    auto replaceOnce = [&text](const std::string& word, const std::string& by) {
        // find() would match an empty word at position 0 and insert the locale format there.
        if (word.empty()) return false;
        size_t at = text.find(word);
        if (at == std::string::npos) return false;
        text.replace(at, word.size(), by);
        return true;
    };
    replaceOnce(GetLocalString(kDateFormatWord), locale->GetDefaultFormat(OVFMT_DATE));
    if (!replaceOnce(GetLocalString(kShortTimeFormatWord), locale->GetDefaultFormat(OVFMT_TIME_NOSEC)))
        replaceOnce(GetLocalString(kTimeFormatWord), locale->GetDefaultFormat(OVFMT_TIME));
}

std::string COVDateTime::PreParsed(const char* format) const {
    COVString text(format);
    PreParseFormat(text);
    return text.GetText();
}

// Turns a picture into conversions, where the length of a letter run picks the form. Capital M is
// the month and small m the minute; capital H is the 24-hour clock and small h the 12-hour one.
// With "/" as the date separator and ":" as the time separator, "M/DD/YYYY h:mm p" becomes
// "%#m/%d/%Y %#I:%M %p".
std::string COVDateTime::ToConversions(const std::string& format) const {
    COVLocale* locale = GetLocale();
    std::string out;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        size_t run = RunLength(format, i);
        switch (c) {
            case 'D': out += run == 1 ? "%#d" : run == 2 ? "%d" : run == 3 ? "%a" : "%A"; break;
            case 'M': out += run == 1 ? "%#m" : run == 2 ? "%m" : run == 3 ? "%b" : "%B"; break;
            case 'Y': out += run == 1 ? "%#y" : run == 2 ? "%y" : run == 3 ? "%#Y" : "%Y"; break;
            case 'H': out += run == 1 ? "%#H" : "%H"; break;
            case 'h': out += run == 1 ? "%#I" : "%I"; break;
            // Minutes and seconds print two digits however long their run is.
            case 'm': out += "%M"; break;
            case 's': out += "%S"; break;
            case 'p': out += "%p"; break;
            case '/':
                out += EscapePercent(locale->GetDateSeparator());
                // Separators are taken one at a time, so a doubled one in the picture prints
                // twice.
                run = 1;
                break;
            case ':':
                out += EscapePercent(locale->GetTimeSeparator());
                run = 1;
                break;
            // A percent sign also shields the character after it: "%D" in a picture prints as "%D"
            // and not as the day. At the end of the picture it stands alone.
            case '%':
                out += "%%";
                if (i + 1 < format.size()) out += EscapePercent(format.substr(i + 1, 1));
                run = i + 1 < format.size() ? 2 : 1;
                break;
            default:
                out += c;
                run = 1;
                break;
        }
        i += run;
    }
    return out;
}

// A null or empty format falls back to the value's own format or, when that is empty, the
// locale's.
void COVDateTime::GetAsFormattedString(std::string& text, const char* format) const {
    std::string picture = PreParsed(format && *format ? format : GetFormat());
    text = Formatted(ToConversions(picture).c_str());
}

// Uses the form that SetAsString reads, so with a four-digit year a value can pass through text
// and back.
void COVDateTime::GetAsString(std::string& text) const { text = Formatted("%m/%d/%Y %H:%M:%S"); }

uint16_t COVDateTime::GetDataType() const { return DTYPE_DATETIME; }

const char* COVDateTime::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_DATETIME).c_str();
}

// Locale words are replaced when the format is set, so a later change of locale doesn't alter a
// stored format. Null or empty text goes back to the locale's default.
void COVDateTime::SetFormat(const char* format) { m_strFormat = PreParsed(format ? format : ""); }

// A nonzero argument only zeroes the fields here and leaves the base class state alone, which is
// why callers that empty a value set m_bNull themselves.
void COVDateTime::Init(int fromConstructor) {
    m_nYear = m_nMonth = m_nDay = m_nJulian = m_nHour = m_nMinute = m_nSecond = 0;
    if (!fromConstructor) COVDatum::Init(fromConstructor);
}

// Skips to the next digit and reads at most maxDigits of them, leaving the cursor behind the last
// one read: "0930" with 2 gives 9 and leaves "30". An empty digits string means no number was
// found, which a result of 0 alone can't tell. digits needs room for maxDigits + 1 characters.
int COVDateTime::GetNextInt(const char*& cursor, char* digits, int maxDigits) {
    while (*cursor && !ov::IsAsciiDigit(*cursor)) ++cursor;
    int value = 0;
    int count = 0;
    while (count < maxDigits && ov::IsAsciiDigit(*cursor)) {
        digits[count++] = *cursor;
        value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    digits[count] = '\0';
    return value;
}

// Reads month/day/year, in that order whatever the locale. On failure the cursor stays where
// reading stopped, and SetAsString puts the text from there into its message.
int COVDateTime::ParseDate(const char*& cursor, int& year, int& month, int& day) {
    char digits[8];
    month = GetNextInt(cursor, digits, 2);
    if (!digits[0] || *cursor != '/') return 0;
    ++cursor;
    day = GetNextInt(cursor, digits, 2);
    if (!digits[0] || *cursor != '/') return 0;
    ++cursor;
    year = GetNextInt(cursor, digits, 4);
    size_t length = std::strlen(digits);
    // The year needs exactly 2 or 4 digits. A fifth digit fails as well, since only a blank or the
    // end may follow.
    if ((length != 2 && length != 4) || (*cursor != ' ' && *cursor != '\0')) return 0;
    // Two-digit years below 50 belong to this century and the others to the last: 49 is 2049 and
    // 50 is 1950.
    if (length == 2) year += year < 50 ? 2000 : 1900;
    return 1;
}

// Needs all three parts and the end of the text after the seconds. Ranges are not checked here;
// SetTime does that.
int COVDateTime::ParseTime(const char*& cursor, int& hour, int& minute, int& second) {
    char digits[8];
    hour = GetNextInt(cursor, digits, 2);
    if (!digits[0] || *cursor != ':') return 0;
    ++cursor;
    minute = GetNextInt(cursor, digits, 2);
    if (!digits[0] || *cursor != ':') return 0;
    ++cursor;
    second = GetNextInt(cursor, digits, 2);
    if (!digits[0] || *cursor != '\0') return 0;
    return 1;
}

// Null or empty text is a valid way to set a null value and returns 0. A date without a time means
// midnight, and a time without a date means today.
uint16_t COVDateTime::SetAsString(const char* text) {
    if (!text || !*text) {
        Init(1);
        m_bNull = 1;
        return 0;
    }
    const char* cursor = text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool read = false;
    if (std::strchr(text, '/')) {
        if (!ParseDate(cursor, year, month, day)) return Fail(OVMSG_DATUM_BAD_DATETIME, {cursor});
        read = true;
    } else {
        SetToNow();
        GetDate(year, month, day);
    }
    if (std::strchr(cursor, ':')) {
        if (!ParseTime(cursor, hour, minute, second)) return Fail(OVMSG_DATUM_BAD_DATETIME, {cursor});
        read = true;
    }
    // Rejects what neither part has consumed, such as text with no slash or colon, or a date
    // followed by a blank and no time.
    if (*cursor || !read) return Fail(OVMSG_DATUM_BAD_DATETIME, {cursor});
    return SetDateTime(year, month, day, hour, minute, second);
}

// Walks the picture and takes a number from the text for each letter run. Other picture characters
// are passed over without being matched, because GetNextInt skips any non-digits in the text.
// Whatever fails leaves a null value with the error flag set.
uint16_t COVDateTime::SetAsFormattedString(const char* text, const char* format) {
    if (!text || !*text) {
        Init(1);
        m_bNull = 1;
        return 0;
    }
    auto fail = [&]() {
        Init(1);
        m_bNull = 1;
        m_bError = 1;
        return Fail(OVMSG_DATUM_BAD_DATETIME, {text});
    };
    if (!HasDigit(text)) return fail();
    const std::string picture = PreParsed(format && *format ? format : GetFormat());
    COVLocale* locale = GetLocale();

    // -1 marks a date part that was not read; the defaults after the loop depend on it.
    int year = -1, month = -1, day = -1;
    int hour = 0, minute = 0, second = 0;
    bool ampm = false;
    bool pm = false;
    bool stopped = false;
    const char* cursor = text;
    char digits[8];
    for (size_t i = 0; i < picture.size() && !stopped;) {
        char c = picture[i];
        size_t run = RunLength(picture, i);
        switch (c) {
            case 'D':
            case 'M': {
                int value = GetNextInt(cursor, digits, 2);
                if (!digits[0]) {
                    stopped = true;
                } else {
                    (c == 'D' ? day : month) = value;
                }
                break;
            }
            case 'Y': {
                // A short year run directly followed by another number run may take only 2 digits,
                // or it would swallow the next part: "240305" along "YYMMDD" reads 24, 3, 5.
                // Otherwise up to 4 digits are taken, so "YY" also accepts 2024. The test of after
                // is needed because strchr finds a zero character at the end of its string.
                char after = i + run < picture.size() ? picture[i + run] : '\0';
                int most = (run < 3 && after && std::strchr("DMHhms", after)) ? 2 : 4;
                int value = GetNextInt(cursor, digits, most);
                if (!digits[0]) {
                    stopped = true;
                } else {
                    if (std::strlen(digits) <= 2) value += value < 50 ? 2000 : 1900;
                    year = value;
                }
                break;
            }
            case 'H':
            case 'h': {
                // Looks ahead to split times written without separators. A block of 3 or 5 digits
                // has a one-digit hour: "930" is 9 and 30, while "0930" has a two-digit hour.
                const char* look = cursor;
                while (*look && !ov::IsAsciiDigit(*look)) ++look;
                int count = 0;
                while (count < 6 && ov::IsAsciiDigit(look[count])) ++count;
                int value = GetNextInt(cursor, digits, (count == 3 || count == 5) ? 1 : 2);
                if (!digits[0]) {
                    stopped = true;
                } else {
                    hour = value;
                }
                break;
            }
            case 'm':
            case 's': {
                // Minutes and seconds may be missing. For "5 pm" along "h:mm p" the search for
                // minutes runs to the end of the text, so the cursor goes back to let the "p" step
                // find its "pm".
                const char* saved = cursor;
                int value = GetNextInt(cursor, digits, 2);
                if (!digits[0]) {
                    cursor = saved;
                } else {
                    (c == 'm' ? minute : second) = value;
                }
                break;
            }
            case 'p': {
                ampm = true;
                // The guess for text without a designator: hours 8 to 11 are morning and the
                // others afternoon, so 9:15 stays as it is and 3:15 becomes 15:15. The hour must
                // have been read by now, so "p" has to follow the hour in the picture.
                pm = !(hour >= 8 && hour <= 11);
                const std::string& am = locale->GetAMDesignator()->GetText();
                const std::string& pmText = locale->GetPMDesignator()->GetText();
                // Searches up to the next digit for either designator, ignoring case, and steps
                // over the one found. Empty designators are left out because they would match at
                // once.
                for (; *cursor && !ov::IsAsciiDigit(*cursor); ++cursor) {
                    if (!am.empty() && ov::StartsWithNoCase(cursor, am)) {
                        pm = false;
                        cursor += am.size();
                        break;
                    }
                    if (!pmText.empty() && ov::StartsWithNoCase(cursor, pmText)) {
                        pm = true;
                        cursor += pmText.size();
                        break;
                    }
                }
                break;
            }
            default:
                run = 1;
                break;
        }
        i += run;
    }
    // Digits left over once the picture is used up mean the text holds more than the picture
    // describes.
    if (!stopped && HasDigit(cursor)) return fail();

    // With no date part at all the date is today. Otherwise a missing year is the current one and
    // a missing month or day is 1, so "03/2024" along "MM/YYYY" is 1 March 2024.
    if (year < 0 && month < 0 && day < 0) {
        COVDateTime today;
        today.SetToNow();
        today.GetDate(year, month, day);
    } else {
        if (year < 0) {
            COVDateTime today;
            today.SetToNow();
            year = today.GetYear();
        }
        if (month < 0) month = 1;
        if (day < 0) day = 1;
    }
    // 12 in the morning is hour 0 and 12 in the afternoon stays 12. Hours of 13 and more are left
    // alone, so a 24-hour entry passes an AM/PM picture.
    if (ampm) {
        if (!pm && hour == 12) hour = 0;
        if (pm && hour >= 1 && hour <= 11) hour += 12;
    }
    if (SetDateTime(year, month, day, hour, minute, second)) return fail();
    return 0;
}

int COVDateTime::CanAssign(const COVDatum& source) const {
    return source.IsKindOf(OV_RUNTIME_CLASS(COVDateTime)) || source.IsKindOf(OV_RUNTIME_CLASS(COVString)) ? 1 : 0;
}

// A null source gives a null value without an error. Date and time sources hand over both parts
// directly, while other sources go through their text.
uint16_t COVDateTime::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        Init(1);
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* other = dynamic_cast<const COVDateTime*>(&source)) {
        CopyDatePart(*other);
        CopyTimePart(*other);
        m_bNull = 0;
    } else if (uint16_t failed = AssignText(source)) {
        return failed;
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDateTime::AssignText(const COVDatum& source) {
    std::string text;
    source.GetAsString(text);
    uint16_t status = SetAsString(text.c_str());
    return status ? FailAssign(status) : 0;
}

// Empties the value and hands the status back, so a caller can fail and return in one expression.
uint16_t COVDateTime::FailAssign(uint16_t status) {
    Init(1);
    m_bNull = 1;
    m_bError = 1;
    return status;
}

// An operand that can't be converted counts as greater (-1). After nulls are settled the day
// number decides, and the seconds of the day only break a tie.
int COVDateTime::Compare(const COVDatum& other, int) const {
    COVDateTime temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    if (m_nJulian != temp.m_nJulian) return m_nJulian < temp.m_nJulian ? -1 : 1;
    int mine = SecondsOfDay();
    int theirs = temp.SecondsOfDay();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

// Subtraction first tries the right side as a date-time and gives a number of days with a
// fraction: 2 January 06:00 minus 1 January 12:00 is 1 - 21600 / 86400 = 0.75. If that conversion
// fails, and for addition, the right side is a count of days. A null operand leaves the outcome as
// constructed.
uint16_t COVDateTime::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                              int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_ADD && op != OVOP_SUB)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    if (op == OVOP_SUB) {
        COVDateTime other;
        if (other.Copy(right) == 0) {
            COVNumber difference;
            if (!IsNull() && !other.IsNull()) {
                double seconds = (m_nHour - other.m_nHour) * 3600.0 + (m_nMinute - other.m_nMinute) * 60.0 +
                                 (m_nSecond - other.m_nSecond);
                difference = (static_cast<double>(m_nJulian) - other.m_nJulian) + seconds / kSecondsPerDay;
            }
            return DeliverOutcome(difference, result);
        }
    }
    COVNumber days;
    if (days.Copy(right)) return FailOperand(op, right, &days);
    COVDateTime outcome;
    if (!IsNull() && !days.IsNull()) {
        outcome = *this;
        double n = static_cast<double>(days);
        // A result outside the permitted dates is reported as an error, unlike AddDays, which
        // stops at the limit.
        if (!outcome.MoveByDays(op == OVOP_ADD ? n : -n)) return Fail(OVMSG_DATUM_BAD_VALUE);
    }
    return DeliverOutcome(outcome, result);
}

// ---------------------------------------------------------------------------------------------
// COVDate

COVDate::COVDate() = default;

COVDate::COVDate(const COVDate& other) : COVDateTime() { Copy(other); }

COVDate::COVDate(int32_t dayNumber) { *this = dayNumber; }

COVDate::COVDate(const char* text) { *this = text; }

COVDate::COVDate(int year, int month, int day) { SetDate(year, month, day); }

// Takes a day number, clamps it to the permitted range and derives the calendar fields from it.
COVDate& COVDate::operator=(int32_t dayNumber) {
    m_bNull = 0;
    m_nJulian = ClampJulian(dayNumber);
    JulianToDate();
    return *this;
}

COVDate& COVDate::operator=(const COVDate& other) {
    if (this != &other) {
        m_bNull = other.m_bNull;
        CopyDatePart(other);
    }
    return *this;
}

COVDate& COVDate::operator=(const char* text) {
    SetAsString(text);
    return *this;
}

// Compares the day numbers on which the two weeks start, so a week that spans New Year still
// counts as one. With Monday first, a Sunday lies (0 + 6) % 7 = 6 days after its week start.
int COVDate::AreDatesInSameWeek(const COVDate* other, int sundayFirst) const {
    if (!other) return 0;
    auto weekStart = [sundayFirst](const COVDate& d) {
        int weekday = d.GetDayOfWeek();
        return int64_t{d.m_nJulian} - (sundayFirst ? weekday : (weekday + 6) % 7);
    };
    return weekStart(*this) == weekStart(*other) ? 1 : 0;
}

int COVDate::CanAssign(const COVDatum& source) const {
    return COVDateTime::CanAssign(source) || source.IsKindOf(OV_RUNTIME_CLASS(COVNumber)) ? 1 : 0;
}

// A date-time source gives only its date. A number is a day number, cut to a whole and clamped.
uint16_t COVDate::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        Init(1);
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* other = dynamic_cast<const COVDateTime*>(&source)) {
        CopyDatePart(*other);
        m_bNull = 0;
    } else if (const auto* number = dynamic_cast<const COVNumber*>(&source)) {
        // Not-a-number has to be caught before the cast, since clamping lets it through and
        // converting it to an integer is undefined.
        if (std::isnan(static_cast<double>(*number))) return FailAssign(Fail(OVMSG_DATUM_BAD_VALUE));
        double day = std::trunc(static_cast<double>(*number));
        *this = static_cast<int32_t>(std::clamp<double>(day, kMinJulian, kMaxJulian));
    } else if (uint16_t failed = AssignText(source)) {
        return failed;
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

int COVDate::Compare(const COVDatum& other, int) const {
    COVDate temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    // Only day numbers count here; the clock of a date-time operand plays no part.
    return m_nJulian < temp.m_nJulian ? -1 : (m_nJulian > temp.m_nJulian ? 1 : 0);
}

void COVDate::GetAsString(std::string& text) const { text = Formatted("%m/%d/%Y"); }

uint16_t COVDate::GetDataType() const { return DTYPE_DATE; }

const char* COVDate::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_DATE).c_str();
}

uint16_t COVDate::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                          int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_ADD && op != OVOP_SUB)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    // Numbers are kept out of this branch because Assign accepts them as day numbers: "date - 5"
    // would become the distance to day 5 instead of five days earlier. Two dates give a whole
    // number of days.
    if (op == OVOP_SUB && !right.IsKindOf(OV_RUNTIME_CLASS(COVNumber))) {
        COVDate other;
        if (other.Copy(right) == 0) {
            COVInteger difference;
            if (!IsNull() && !other.IsNull()) difference = m_nJulian - other.m_nJulian;
            return DeliverOutcome(difference, result);
        }
    }
    COVInteger days;
    if (days.Copy(right)) return FailOperand(op, right, &days);
    COVDate outcome;
    if (!IsNull() && !days.IsNull()) {
        outcome = *this;
        double n = static_cast<double>(days);
        if (!outcome.MoveByDays(op == OVOP_ADD ? n : -n)) return Fail(OVMSG_DATUM_BAD_VALUE);
    }
    return DeliverOutcome(outcome, result);
}

// ---------------------------------------------------------------------------------------------
// COVTime

COVTime::COVTime() = default;

COVTime::COVTime(const COVTime& other) : COVDateTime() { Copy(other); }

COVTime::COVTime(int32_t seconds) { *this = seconds; }

COVTime::COVTime(const char* text) { *this = text; }

COVTime::COVTime(int hour, int minute, int second) { SetTime(hour, minute, second); }

// Adding a day before the second remainder is needed because % keeps the sign: -60 becomes 86340,
// which is 23:59:00.
COVTime& COVTime::operator=(int32_t seconds) {
    // Seconds before midnight or beyond a day wrap around the clock.
    int64_t s = ((int64_t{seconds} % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    m_bNull = 0;
    m_nHour = static_cast<int>(s / 3600);
    m_nMinute = static_cast<int>(s % 3600 / 60);
    m_nSecond = static_cast<int>(s % 60);
    return *this;
}

COVTime& COVTime::operator=(const COVTime& other) {
    if (this != &other) {
        m_bNull = other.m_bNull;
        CopyTimePart(other);
    }
    return *this;
}

COVTime& COVTime::operator=(const char* text) {
    SetAsString(text);
    return *this;
}

// Returns the number of days crossed, with or without wrap. 23:00 plus 2 hours is 90000 seconds:
// with wrap the clock shows 01:00:00, without it stops at 23:59:59, and both return 1. Going below
// midnight without wrap stops at 00:00:00. The date fields are not touched.
int COVTime::AddTime(int hours, int minutes, int seconds, int wrap) {
    if (hours == 0 && minutes == 0 && seconds == 0) return 0;
    int64_t total = int64_t{SecondsOfDay()} + int64_t{minutes} * 60 + int64_t{hours} * 3600 + seconds;
    int64_t carry = FloorDiv(total, kSecondsPerDay);
    int64_t now = total;
    if (wrap) {
        now = total - carry * kSecondsPerDay;
    } else if (total < 0) {
        now = 0;
    } else if (total >= kSecondsPerDay) {
        now = kSecondsPerDay - 1;
    }
    m_nHour = static_cast<int>(now / 3600);
    m_nMinute = static_cast<int>(now % 3600 / 60);
    m_nSecond = static_cast<int>(now % 60);
    return static_cast<int>(std::clamp<int64_t>(carry, INT32_MIN, INT32_MAX));
}

// Builds hour labels from the part of the locale's short time format before the colon. A leading H
// means a 24-hour clock with 24 labels and empty am and pm; otherwise hours 0 to 11 are labelled,
// and an "h" picture shows hour 0 as 12.
void COVTime::GetClock(CStringArray& hours, std::string& am, std::string& pm, std::string& separator) const {
    hours.clear();
    am.clear();
    pm.clear();
    COVLocale* locale = GetLocale();
    std::string hourFormat = locale->GetDefaultFormat(OVFMT_TIME_NOSEC);
    hourFormat = hourFormat.substr(0, hourFormat.find(':'));
    bool clock24 = !hourFormat.empty() && hourFormat[0] == 'H';
    for (int i = 0; i < (clock24 ? 24 : 12); ++i) {
        COVTime label(i, 0, 0);
        hours.push_back(label.GetFormattedString(hourFormat.c_str()));
    }
    if (!clock24) {
        am = locale->GetDefaultFormat(OVFMT_AM);
        pm = locale->GetDefaultFormat(OVFMT_PM);
    }
    separator = locale->GetDefaultFormat(OVFMT_TIME_SEP);
}

int COVTime::CanAssign(const COVDatum& source) const {
    return COVDateTime::CanAssign(source) || source.IsKindOf(OV_RUNTIME_CLASS(COVNumber)) ? 1 : 0;
}

// A date-time source gives only its clock. A number is a count of seconds, clamped to 32 bits and
// then wrapped around the day by the assignment.
uint16_t COVTime::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        Init(1);
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* other = dynamic_cast<const COVDateTime*>(&source)) {
        CopyTimePart(*other);
        m_bNull = 0;
    } else if (const auto* number = dynamic_cast<const COVNumber*>(&source)) {
        if (std::isnan(static_cast<double>(*number))) return FailAssign(Fail(OVMSG_DATUM_BAD_VALUE));
        *this = static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(*number)), -2147483648.0, 2147483647.0));
    } else if (uint16_t failed = AssignText(source)) {
        return failed;
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

int COVTime::Compare(const COVDatum& other, int) const {
    COVTime temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    // Only the seconds of the day are compared, so times taken from different dates can be equal.
    int mine = SecondsOfDay();
    int theirs = temp.SecondsOfDay();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

void COVTime::GetAsString(std::string& text) const { text = Formatted("%H:%M:%S"); }

uint16_t COVTime::GetDataType() const { return DTYPE_TIME; }

const char* COVTime::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_TIME).c_str();
}

uint16_t COVTime::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                          int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_ADD && op != OVOP_SUB)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    // Assign would read a number as a time of day, so numbers skip this branch and are subtracted
    // as seconds. Two times give their distance in seconds, negative when the left one is earlier.
    if (op == OVOP_SUB && !right.IsKindOf(OV_RUNTIME_CLASS(COVNumber))) {
        COVTime other;
        if (other.Copy(right) == 0) {
            COVInteger difference;
            if (!IsNull() && !other.IsNull()) difference = SecondsOfDay() - other.SecondsOfDay();
            return DeliverOutcome(difference, result);
        }
    }
    COVInteger seconds;
    if (seconds.Copy(right)) return FailOperand(op, right, &seconds);
    COVTime outcome;
    if (!IsNull() && !seconds.IsNull()) {
        // Seconds beyond an integer's range have no place on the clock.
        double count = static_cast<double>(seconds);
        if (!(count >= COVInteger::kLowest && count <= COVInteger::kHighest)) return Fail(OVMSG_DATUM_BAD_VALUE);
        outcome = *this;
        // Widened to 64 bits before the sign change, because the negative of the lowest 32-bit
        // value doesn't fit in 32 bits.
        int64_t n = static_cast<int32_t>(seconds);
        // The final 1 asks for wrapping and the returned day count is dropped: 23:50 plus 1200
        // seconds is 00:10.
        outcome.AddTime(0, 0, static_cast<int>(std::clamp<int64_t>(op == OVOP_ADD ? n : -n, INT32_MIN, INT32_MAX)), 1);
    }
    return DeliverOutcome(outcome, result);
}
