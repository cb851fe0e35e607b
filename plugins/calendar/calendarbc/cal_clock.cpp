/*
 * Splits a single COVDateTime, either the moment held in a function-local static or the current
 * time, into a date and a time of day.
 */
#include "plugins/calendar/calendarbc/cal_clock.h"

#include <memory>

#include "common/date_value.h"

namespace {

// Set by tests only; the components read it on the user-interface thread.
std::unique_ptr<COVDateTime>& FixedMoment() {
    static std::unique_ptr<COVDateTime> moment;
    return moment;
}

}  // namespace

void OVCalendarNow(COVDate& today, COVTime& time) {
    COVDateTime now;
    if (const auto& fixed = FixedMoment())
        now = *fixed;
    else
        now.SetToNow();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    now.GetDateTime(year, month, day, hour, minute, second);
    today = COVDate(year, month, day);
    time = COVTime(hour, minute, second);
}

void OVCalendarSetClock(const COVDateTime* moment) {
    // The moment is copied, so the caller's object need not outlive the call.
    FixedMoment() = moment ? std::make_unique<COVDateTime>(*moment) : nullptr;
}
