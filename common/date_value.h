// Date and time values in local time without a time zone. COVDateTime keeps year, month and day
// together with their Julian day number (so day arithmetic and comparison are integer
// operations) and the time of day to the second; COVDate uses only the date part and COVTime
// only the time part. Canonical texts are fixed ("%m/%d/%Y %H:%M:%S", "%m/%d/%Y", "%H:%M:%S");
// display texts follow format tokens (D, M, Y, H, h, m, s, p, "/", ":") with the locale's names,
// separators and designators.
#pragma once
#include <cstdint>
#include <string>

#include "common/datum.h"

class COVString;

class COVDateTime : public COVDatum {
    OV_DECLARE_DYNCREATE(COVDateTime)
public:
    COVDateTime();
    COVDateTime(const COVDateTime& other);
    COVDateTime(const char* text);
    COVDateTime(int year, int month, int day, int hour, int minute, int second);
    COVDateTime& operator=(const COVDateTime& other);
    COVDateTime& operator=(const char* text);

    // 27394 for a month outside 1-12 or a day below 1 (the value becomes null); a day beyond
    // the month is cut to its last day.
    uint16_t SetDate(int year, int month, int day);
    // 27394 outside 00:00:00-23:59:59; a null value takes today's date first.
    uint16_t SetTime(int hour, int minute, int second);
    uint16_t SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetToNow();
    void SetToToday() { SetToNow(); }

    void AddDays(int count);
    // The day is cut to the new month's length.
    void AddMonths(int count);
    void AddYears(int count);
    // Carries whole days into the date.
    void AddTime(int hours, int minutes, int seconds);

    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int GetSecond() const { return m_nSecond; }
    int32_t GetDayNumber() const { return m_nJulian; }
    void GetDate(int& year, int& month, int& day) const;
    void GetTime(int& hour, int& minute, int& second) const;
    void GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    int GetDaysInMonth() const;
    int IsLeapYear() const;
    // 0 Sunday to 6 Saturday.
    int GetDayOfWeek() const;
    void GetDayOfWeek(std::string& name, int abbreviated) const;
    void GetMonth(std::string& name, int abbreviated) const;
    int GetDayOfYear() const;
    // Week of the year, weeks starting on Sunday (sundayFirst) or Monday; days before the first
    // such day are in week 0.
    int GetWeek(int sundayFirst) const;
    // The formatter: "%d %m %Y %y %H %I %M %S %w %a %A %b %B %p %%", "#" after "%" for no
    // padding; at most size - 1 characters are written.
    void _GetAsFormattedString(char* buffer, unsigned size, const char* conversions) const;

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    void GetAsFormattedString(std::string& text, const char* format = nullptr) const override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    void Init(int fromConstructor) override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    uint16_t SetAsFormattedString(const char* text, const char* format = nullptr) override;
    // Reads "m/d/y h:m:s", "m/d/y" (midnight) or "h:m:s" (today); 27322 with the unread rest.
    uint16_t SetAsString(const char* text) override;
    void SetFormat(const char* format) override;

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

protected:
    void DateToJulian();
    void JulianToDate();
    // Skips non-digits, then reads up to maxDigits digits into digits (which must hold
    // maxDigits + 1 bytes) and returns their value, 0 when there are none.
    static int GetNextInt(const char*& cursor, char* digits, int maxDigits);
    int ParseDate(const char*& cursor, int& year, int& month, int& day);
    int ParseTime(const char*& cursor, int& hour, int& minute, int& second);
    // The display format as formatter conversions.
    std::string ToConversions(const std::string& format) const;
    std::string Formatted(const char* conversions) const;
    // Assign from a text: a failed reading leaves a null with the error flag and its message.
    uint16_t AssignText(const COVDatum& source);
    // The failure tail of Assign: a null with the error flag; status is returned.
    uint16_t FailAssign(uint16_t status);
    void CopyDatePart(const COVDateTime& other);
    void CopyTimePart(const COVDateTime& other);
    int32_t SecondsOfDay() const { return m_nHour * 3600 + m_nMinute * 60 + m_nSecond; }
    // Moves the value by a fractional count of days; false, with the value unchanged, when that
    // leaves the years a value holds.
    bool MoveByDays(double days);

    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    int32_t m_nJulian = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;

private:
    // Replaces the localized placeholders for the locale's date, time and short time formats.
    void PreParseFormat(COVString& format) const;
    std::string PreParsed(const char* format) const;
};

class COVDate : public COVDateTime {
    OV_DECLARE_DYNCREATE(COVDate)
public:
    COVDate();
    COVDate(const COVDate& other);
    COVDate(int32_t dayNumber);
    COVDate(const char* text);
    COVDate(int year, int month, int day);

    operator int32_t() const { return m_nJulian; }
    COVDate& operator=(int32_t dayNumber);
    COVDate& operator=(const COVDate& other);
    COVDate& operator=(const char* text);

    int AreDatesInSameWeek(const COVDate* other, int sundayFirst) const;

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
};

class COVTime : public COVDateTime {
    OV_DECLARE_DYNCREATE(COVTime)
public:
    COVTime();
    COVTime(const COVTime& other);
    COVTime(int32_t seconds);
    COVTime(const char* text);
    COVTime(int hour, int minute, int second);

    // Seconds after midnight.
    operator int32_t() const { return SecondsOfDay(); }
    COVTime& operator=(int32_t seconds);
    COVTime& operator=(const COVTime& other);
    COVTime& operator=(const char* text);

    // Moves the time and returns the days passed (negative going back). Without wrap the time
    // stops at 00:00:00 or 23:59:59.
    int AddTime(int hours, int minutes, int seconds, int wrap);
    // The hour labels of the locale's clock, its designators (12-hour clock) and separator.
    void GetClock(CStringArray& hours, std::string& am, std::string& pm, std::string& separator) const;

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
};
