// Feeds arbitrary bytes to the calendar's bookmark restore: a component bookmark from its
// property-set form (COVPropertySet::FromBytes, then COVBCBookmark::SetAsPropertySet), its extra
// strings then read by ParseCalendarBookmark. A refused bookmark answers 27160 and leaves the
// settings as they were; accepted settings write seven strings that read back to the same settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/property_set.h"
#include "objmgr/busobj/bookmark.h"
#include "plugins/calendar/calendarbc/cal_bookmark.h"
#include "plugins/calendar/calendarbc/cal_names.h"

namespace {

// Settings of a shown week that a refused restore must leave alone.
OVCalendarSettings Shown() {
    OVCalendarSettings settings;
    settings.viewDate = "05/10/1999";
    settings.gridBegin = "05/10/1999";
    settings.gridEnd = "05/17/1999";
    settings.dayStart = "08:00:00";
    settings.dayEnd = "17:00:00";
    settings.gridMode = 1;
    settings.kind = CALENDARTYPE_WEEK;
    return settings;
}

CStringArray Strings(const OVCalendarSettings& settings) {
    CStringArray strings;
    CalendarBookmarkStrings(settings, strings);
    return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    COVPropertySet set;
    if (!set.FromBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    COVBCBookmark bookmark;
    if (!bookmark.SetAsPropertySet(&set)) return 0;

    OVCalendarSettings settings = Shown();
    const CStringArray before = Strings(settings);
    const uint16_t status = ParseCalendarBookmark(bookmark.m_arrExtraInfo, settings);
    const CStringArray after = Strings(settings);
    if (status) {
        if (status != OVMSG_CAL_BAD_BOOKMARK || after != before || settings.kind != CALENDARTYPE_WEEK) __builtin_trap();
        return 0;
    }
    if (settings.kind < CALENDARTYPE_DAY || settings.kind > CALENDARTYPE_MONTH) __builtin_trap();
    if (settings.gridMode != 0 && settings.gridMode != 1) __builtin_trap();
    OVCalendarSettings again;
    if (ParseCalendarBookmark(after, again) || Strings(again) != after) __builtin_trap();
    return 0;
}
