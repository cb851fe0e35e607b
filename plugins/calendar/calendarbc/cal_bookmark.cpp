// The calendar bookmark's seven strings: written from the settings and read back.
#include "plugins/calendar/calendarbc/cal_bookmark.h"

#include "plugins/calendar/calendarbc/cal_names.h"

namespace {

// This count is also the lowest accepted length; longer arrays pass and their further strings are
// ignored.
constexpr size_t kBookmarkStrings = 7;

}  // namespace

uint16_t ParseCalendarBookmark(const CStringArray& strings, OVCalendarSettings& settings) {
    if (strings.size() < kBookmarkStrings) return OVMSG_CAL_BAD_BOOKMARK;
    const std::string& kindText = strings[6];
    // The match is exact, so "week" is refused; 0 can stand for no match because the CALENDARTYPE
    // values start at 1.
    const int kind = kindText == "WEEK" ? CALENDARTYPE_WEEK
                     : kindText == "MONTH" ? CALENDARTYPE_MONTH
                     : kindText == "GDAY"  ? CALENDARTYPE_DAY
                                           : 0;
    if (!kind) return OVMSG_CAL_BAD_BOOKMARK;
    OVCalendarSettings read;
    read.viewDate = strings[0].c_str();
    read.gridBegin = strings[1].c_str();
    read.gridEnd = strings[2].c_str();
    read.dayStart = strings[3].c_str();
    read.dayEnd = strings[4].c_str();
    // Modes shrink to a flag here: the writer stores every nonzero mode as TRUE, so a mode of 2
    // comes back as 1.
    read.gridMode = strings[5] == "TRUE" ? 1 : 0;
    read.kind = kind;
    settings = read;
    return 0;
}

void CalendarBookmarkStrings(const OVCalendarSettings& settings, CStringArray& strings) {
    // A kind outside the three is still written, as UNKNOWN, which ParseCalendarBookmark then
    // refuses.
    strings = {OVCalText(settings.viewDate), OVCalText(settings.gridBegin), OVCalText(settings.gridEnd), OVCalText(settings.dayStart),
               OVCalText(settings.dayEnd), settings.gridMode ? "TRUE" : "FALSE",
               settings.kind == CALENDARTYPE_DAY     ? "GDAY"
               : settings.kind == CALENDARTYPE_WEEK  ? "WEEK"
               : settings.kind == CALENDARTYPE_MONTH ? "MONTH"
                                                     : "UNKNOWN"};
}
