// The date and time of the window layer's clock as the system's values: the shell's reminders
// and messages read the same clock as its timers (the virtual clock in tests).
#pragma once
#include "common/date_value.h"

// The local date and time now, to the second.
COVDateTime OVUiNow();
// The local date today.
COVDate OVUiToday();
// The date-time as a number of seconds that orders like the values (null is 0).
long long OVDateTimeKey(const COVDateTime& value);
