// The calendar's clock: today's date and the time of day, read together so that a rule comparing
// with both sees one moment. It is the local clock unless a test has set a moment of its own.
#pragma once

class COVDate;
class COVDateTime;
class COVTime;

// Today and the time of day, taken once.
void OVCalendarNow(COVDate& today, COVTime& time);
// Tests: from now on the clock reads moment ("%m/%d/%Y %H:%M:%S"); null gives back the local clock.
void OVCalendarSetClock(const COVDateTime* moment);
