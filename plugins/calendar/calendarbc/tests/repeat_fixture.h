// The calendar's tests: the sample's "Calendar" business object on a copy of the sample with the
// rows of tests/acts/<fixture>.sql, its component made by the object manager from the library its
// repository class names, the clock at Tuesday 4 May 1999, 12:00:00.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/calendar/calendarbc/bc_calendar.h"
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace caltest {

using Lines = std::vector<std::string>;

inline std::string Text(const COVDateTime& value) {
    std::string text;
    value.GetAsString(text);
    return text;
}

// One entry as "<id>|<date>|<time>|<duration>|<description>"; a row's description is its record's.
inline std::string Describe(const COVApptHeader& entry) {
    return entry.GetId() + "|" + Text(entry.GetStartDate()) + "|" + Text(entry.GetStartTime()) + "|" +
           std::to_string(entry.GetDuration()) + "|" + entry.GetDescription();
}

class CalendarRowsTest : public CalendarTest {
protected:
    // The sample's calendar component, not yet executed.
    COVBCCalendar* Calendar() {
        if (m_bo) m_bo->Release();
        m_bo = BusObj("Calendar");
        if (!m_bo) return nullptr;
        auto* calendar = dynamic_cast<COVBCCalendar*>(BusComp(m_bo, "Calendar"));
        EXPECT_TRUE(calendar) << "Calendar is not made as COVBCCalendar";
        return calendar;
    }
    // The calendar initialised for the range [begin, end) and executed.
    COVBCCalendar* Shown(const char* begin, const char* end, CALENDARTYPE kind = CALENDARTYPE_MONTH) {
        COVBCCalendar* calendar = Calendar();
        if (!calendar) return nullptr;
        EXPECT_EQ(calendar->InitCalendar(COVDate(begin), COVDate(begin), COVDate(end), COVTime(), COVTime(), 0, kind), 0)
            << storetest::FirstMessage(*calendar);
        EXPECT_EQ(calendar->Execute(0, 0, 0), 0) << storetest::FirstMessage(*calendar);
        return calendar;
    }
    // The manager's occurrences of [begin, end], the calendar executed first on that range.
    Lines Expanded(const char* begin, const char* end) {
        COVDate last(end);
        COVBCCalendar* calendar = Shown(begin, Text(COVDate(last.GetDayNumber() + 1)).c_str());
        if (!calendar) return {};
        return Occurrences(*calendar->GetRepApptMgr());
    }
    static Lines Occurrences(const COVRepApptMgr& manager) {
        Lines lines;
        for (size_t i = 0; i < manager.GetRepApptCount(); ++i) lines.push_back(Describe(manager.GetRepAppt(i)));
        return lines;
    }
    // The dates of one series' occurrences among lines.
    static Lines DatesOf(const Lines& lines, const std::string& series) {
        Lines dates;
        for (const std::string& line : lines) {
            const std::string id = line.substr(0, line.find('|'));
            if (id.size() == series.size() + 10 && id.compare(0, series.size(), series) == 0)
                dates.push_back(id.substr(series.size()));
        }
        return dates;
    }
    // The array's entries, as Describe gives them.
    static Lines Entries(const COVBCCalendar& calendar) {
        Lines lines;
        for (int i = 0; i < calendar.GetApptCount(); ++i) lines.push_back(Describe(*calendar.GetAppt(i)));
        return lines;
    }
};

}  // namespace caltest
