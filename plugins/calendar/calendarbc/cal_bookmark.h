// The calendar's settings kept in a component bookmark's extra strings, and their restore. Bookmarks
// come back from files, so the restore is a pure function of the strings that checks them before it
// changes anything.
#pragma once
#include <cstdint>
#include <string>

#include "common/date_value.h"
#include "common/object_base.h"

enum CALENDARTYPE : int { CALENDARTYPE_DAY = 1, CALENDARTYPE_WEEK = 2, CALENDARTYPE_MONTH = 3 };

// The canonical text of a date or time.
inline std::string OVCalText(const COVDateTime& value) {
    std::string text;
    value.GetAsString(text);
    return text;
}

// View date, grid begin and end dates, day start and end times, grid mode, kind.
struct OVCalendarSettings {
    COVDate viewDate;
    COVDate gridBegin;
    COVDate gridEnd;
    COVTime dayStart;
    COVTime dayEnd;
    int gridMode = 0;
    int kind = 0;  // a CALENDARTYPE
};
// 0 with settings filled from the first seven strings, or 27160 with settings untouched for fewer
// than seven strings or an unknown kind.
uint16_t ParseCalendarBookmark(const CStringArray& strings, OVCalendarSettings& settings);
// The seven strings of the settings, in that order.
void CalendarBookmarkStrings(const OVCalendarSettings& settings, CStringArray& strings);
