// COVApptHeader, one entry of the calendar's appointment array: a fetched row, which keeps its own
// copy of the row's record, or a generated occurrence of a repeating appointment, which has none.
// The repeating-appointment manager makes the occurrences with the same entries. The date is kept
// as its day number and the time as seconds after midnight, so that the occurrences of a year stay
// small; the typed values are made when asked for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/date_value.h"
#include "datamgr/sql/record.h"

class COVApptHeader {
public:
    // A time that is not set: it sorts before every time of the day, as the database orders
    // appointments without a start time.
    static constexpr int32_t kNoTime = -1;

    COVApptHeader() = default;
    // record is taken over (may be null).
    COVApptHeader(const COVDate& date, const COVTime& time, int duration, std::string description, std::string id,
                  int generated, COVRecord* record)
        : m_bGenerated(generated),
          m_nDay(date.IsNull() ? 0 : date.GetDayNumber()),
          m_strDescription(std::move(description)),
          m_nDuration(duration),
          m_strId(std::move(id)),
          m_pRecord(record),
          m_nTime(time.IsNull() ? kNoTime : static_cast<int32_t>(time)) {}
    COVApptHeader(COVApptHeader&&) = default;
    COVApptHeader(const COVApptHeader&) = delete;
    COVApptHeader& operator=(COVApptHeader&&) = default;

    COVDate GetStartDate() const { return m_nDay ? COVDate(m_nDay) : COVDate(); }
    COVTime GetStartTime() const { return m_nTime == kNoTime ? COVTime() : COVTime(m_nTime); }
    const std::string& GetDescription() const { return m_strDescription; }
    int GetDuration() const { return m_nDuration; }
    const std::string& GetId() const { return m_strId; }
    COVRecord* GetRecord() const { return m_pRecord.get(); }
    int IsGenerated() const { return m_bGenerated; }

    // A duration's minutes: the text's leading decimal integer (after blanks, with its sign), 0
    // when it has none.
    static int ReadMinutes(std::string_view text) {
        size_t at = text.find_first_not_of(" \t\r\n\v\f");
        if (at == std::string_view::npos) return 0;
        const bool negative = text[at] == '-';
        if (text[at] == '-' || text[at] == '+') ++at;
        long long value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            if (value < 0x7FFFFFFF) value = value * 10 + (text[at] - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
        return static_cast<int>(negative ? -value : value);
    }

    // Whether this entry goes before other in the array: an earlier date, else an earlier time,
    // else a duration not longer than other's.
    bool GoesBefore(const COVApptHeader& other) const {
        if (m_nDay != other.m_nDay) return m_nDay < other.m_nDay;
        if (m_nTime != other.m_nTime) return m_nTime < other.m_nTime;
        return m_nDuration <= other.m_nDuration;
    }

    int m_bGenerated = 0;
    int32_t m_nDay = 0;  // 0: no date
    std::string m_strDescription;
    int m_nDuration = 0;
    std::string m_strId;
    std::unique_ptr<COVRecord> m_pRecord;
    int32_t m_nTime = kNoTime;
};
