/*
 * Exercises the calendar value classes from plain day numbers up to arithmetic, operators,
 * parsing, display and conversion. Tests mostly run a table of cases, build a value, act on it and
 * compare its canonical text from GetString, where an empty text stands for null. Where a table
 * names classes, the objects are made by class name and driven through COVDatum, so one loop
 * covers several classes. Failures are checked through the returned status, the error flag and the
 * messages left on the value. The expected display texts depend on the locale that the fixture
 * supplies.
 */
#include "common/date_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>

#include "common/number_value.h"
#include "common/string_value.h"
#include "common/tests/test_locale.h"

namespace {

using DateValueTest = ValuesTest;

// Canonical text of the current day, for expectations in which the value under test fills in
// today's date by itself.
std::string Today() {
    COVDate today;
    today.SetToToday();
    return today.GetString();
}

// Canonical dates read MM/DD/YYYY, so skipping the six characters of "MM/DD/" leaves the
// four-digit year.
std::string ThisYear() { return Today().substr(6); }

// Pins the day number scale to known dates, since the later number conversions and differences
// rely on it.
TEST_F(DateValueTest, DayNumbersAndTheGregorianSwitch) {
    COVDate newYear(2000, 1, 1);
    EXPECT_EQ(static_cast<int32_t>(newYear), 2451545);
    EXPECT_EQ(newYear.GetDayOfWeek(), 6);  // a Saturday
    COVDate lastJulian(1582, 10, 4);
    COVDate firstGregorian(1582, 10, 15);
    // The calendar jumps from 4 to 15 October 1582, so these two dates are neighbours and their
    // day numbers differ by 1, not 11. AddDays must cross the same gap.
    EXPECT_EQ(static_cast<int32_t>(firstGregorian) - static_cast<int32_t>(lastJulian), 1);
    lastJulian.AddDays(1);
    EXPECT_EQ(lastJulian.GetString(), "10/15/1582");
    // 2000 is a leap year, so 366 days after its first day is the first day of 2001. With 365 the
    // result would still be 12/31/2000.
    COVDate fromNumber(2451545 + 366);
    EXPECT_EQ(fromNumber.GetString(), "01/01/2001");
}

TEST_F(DateValueTest, EveryDayFollowsTheCalendar) {
    // Day by day through two centuries: the day number grows by one and the calendar fields
    // advance as the month lengths and leap years say.
    COVDate day(1899, 12, 31);
    // An independent calendar kept in three plain integers. It starts on the same day as the
    // value, and both move forward before anything is compared.
    int year = 1899, month = 12, dom = 31;
    // The first pass checks 01/01/1900. The year is tested before the step, so the last pass
    // starts on 12/31/2100 and checks 01/01/2101.
    for (int32_t expected = static_cast<int32_t>(day) + 1; year < 2101; ++expected) {
        // DaysInMonth is asked about the month being left, before month or year change. From
        // 12/31/1899, dom becomes 32, which exceeds 31, so the day returns to 1, month 13 turns
        // into 1 and the year becomes 1900.
        if (++dom > COVDateTime::DaysInMonth(year, month)) {
            dom = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        day.AddDays(1);
        // ASSERT ends the test at the first wrong day. Later days build on this one, so going on
        // would repeat the same failure for the rest of the two centuries.
        ASSERT_EQ(static_cast<int32_t>(day), expected);
        ASSERT_EQ(day.GetYear(), year);
        ASSERT_EQ(day.GetMonth(), month);
        ASSERT_EQ(day.GetDay(), dom);
        // Building the date from its fields must give the number that was reached by adding days,
        // which checks the conversion in both directions.
        ASSERT_EQ(static_cast<int32_t>(COVDate(year, month, dom)), expected);
    }
    EXPECT_TRUE(COVDate(2000, 1, 1).IsLeapYear());
    EXPECT_FALSE(COVDate(1900, 1, 1).IsLeapYear());
    // 1500 divides by 100 but not by 400, so the Gregorian rule denies the leap day, although the
    // year lies before the 1582 switch.
    EXPECT_TRUE(COVDate(1500, 1, 1).IsLeapYear() == 0);  // the Gregorian rule for every year
    EXPECT_EQ(COVDate(2000, 12, 31).GetDayOfYear(), 366);
}

// A day past the month's end is cut, but a month outside 1 to 12, a day of 0 or a year that is too
// large is refused.
TEST_F(DateValueTest, SettersCheckTheirRanges) {
    struct Case { int year, month, day; uint16_t status; const char* canonical; };
    const Case cases[] = {
        {1999, 2, 31, 0, "02/28/1999 00:00:00"},   // cut to the month's last day
        {2000, 2, 30, 0, "02/29/2000 00:00:00"},
        {2000, 13, 1, OVMSG_DATUM_BAD_VALUE, ""},
        {2000, 0, 1, OVMSG_DATUM_BAD_VALUE, ""},
        {2000, 1, 0, OVMSG_DATUM_BAD_VALUE, ""},
        {1000000, 1, 1, OVMSG_DATUM_BAD_VALUE, ""}, // beyond the years the day numbers can hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canonical);
        // Starts from a valid date, so an empty text afterwards proves that a refused SetDate
        // turned the value into a null instead of keeping the old date.
        COVDateTime value(1999, 1, 1, 0, 0, 0);
        EXPECT_EQ(value.SetDate(c.year, c.month, c.day), c.status);
        EXPECT_EQ(value.GetString(), c.canonical);
        EXPECT_EQ(value.IsError(), c.status ? 1 : 0);
    }
    COVDateTime value;
    // Hour 24 is out of range even with zero minutes and seconds. The refusal leaves the value
    // null, which the next SetTime needs in order to show that it supplies today's date.
    EXPECT_EQ(value.SetTime(24, 0, 0), OVMSG_DATUM_BAD_VALUE);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.SetTime(13, 45, 0), 0);  // a null value takes today's date
    EXPECT_EQ(value.GetString(), Today() + " 13:45:00");
}

// Months and years keep the day of the month where they can and cut it to the last day of the
// target month otherwise.
TEST_F(DateValueTest, MonthAndYearArithmeticCutsTheDay) {
    struct Case { const char* start; int months; int years; const char* want; };
    const Case cases[] = {
        {"01/31/2000", 1, 0, "02/29/2000"},
        {"03/15/2000", -13, 0, "02/15/1999"},
        {"12/31/1999", 12, 0, "12/31/2000"},
        {"01/31/2001", 1, 0, "02/28/2001"},
        {"02/29/2000", 0, 1, "02/28/2001"},
        {"02/29/2000", 0, 4, "02/29/2004"},
        {"05/31/2000", -24, -1, "05/31/1997"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        COVDate date(c.start);
        // Months go first, then years. For the last case 05/31/2000 less 24 months is 05/31/1998,
        // and one year less gives 05/31/1997.
        date.AddMonths(c.months);
        date.AddYears(c.years);
        EXPECT_EQ(date.GetString(), c.want);
        // Comparing day numbers as well as texts shows that the number was brought up to date
        // together with the calendar fields.
        EXPECT_EQ(static_cast<int32_t>(date), static_cast<int32_t>(COVDate(c.want)));
    }
    COVDate far(2000, 1, 1);
    far.AddDays(INT_MAX);  // held at the last representable day instead of overflowing
    EXPECT_EQ(far.GetYear(), 999999);
}

TEST_F(DateValueTest, TimeArithmeticCarriesDays) {
    // Each case starts at 10:00:00, which is 36000 seconds into the day. Taking off 36000 lands
    // exactly on midnight of the same day, and one second more must borrow a day.
    struct Case { int seconds; const char* want; };
    const Case cases[] = {
        {86400, "03/08/1999 10:00:00"},
        {-36000, "03/07/1999 00:00:00"},
        {-36001, "03/06/1999 23:59:59"},
        {3 * 86400 + 61, "03/10/1999 10:01:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        COVDateTime value(1999, 3, 7, 10, 0, 0);
        value.AddTime(0, 0, c.seconds);
        EXPECT_EQ(value.GetString(), c.want);
    }

    // With wrap 0 the time stops at the end of the day it would leave, 23:59:59 or 00:00:00. With
    // wrap 1 it goes round the clock. The carry reports the days crossed in both modes: 00:00:10
    // less 20 seconds stops at 00:00:00 and still returns -1.
    struct TimeCase { const char* start; int hours; int seconds; int wrap; const char* want; int carry; };
    const TimeCase times[] = {
        {"23:30:00", 1, 0, 0, "23:59:59", 1},
        {"23:30:00", 1, 0, 1, "00:30:00", 1},
        {"00:00:00", 0, -86400, 1, "00:00:00", -1},
        {"00:00:10", 0, -20, 0, "00:00:00", -1},
        {"12:00:00", 0, 0, 1, "12:00:00", 0},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.start);
        COVTime time(t.start);
        EXPECT_EQ(time.AddTime(t.hours, 0, t.seconds, t.wrap), t.carry);
        EXPECT_EQ(time.GetString(), t.want);
    }
}

TEST_F(DateValueTest, OperatorsMoveAndSubtract) {
    // The unit follows the left class: days for dates and date-times, seconds for times. Thus 1.5
    // added to noon on the 7th is 36 hours and gives midnight on the 9th, and a gap of one day and
    // six hours is 1.25. Subtracting two values of a kind yields a number, and a null operand
    // yields a null of the result class the operation would have had.
    struct Case { const char* leftCls; const char* left; uint16_t op; const char* rightCls; const char* right;
                  const char* resultCls; const char* want; };
    const Case cases[] = {
        {"COVDateTime", "03/07/1999 12:00:00", OVOP_ADD, "COVNumber", "1.5", "COVDateTime", "03/09/1999 00:00:00"},
        {"COVDateTime", "03/07/1999 12:00:00", OVOP_SUB, "COVNumber", "1.5", "COVDateTime", "03/06/1999 00:00:00"},
        {"COVDateTime", "03/08/1999 06:00:00", OVOP_SUB, "COVDateTime", "03/07/1999 00:00:00", "COVNumber", "1.25"},
        {"COVDateTime", "03/08/1999 06:00:00", OVOP_SUB, "COVString", "03/07/1999 00:00:00", "COVNumber", "1.25"},
        {"COVDateTime", "03/08/1999 06:00:00", OVOP_SUB, "COVDateTime", "", "COVNumber", ""},
        {"COVDate", "03/14/1999", OVOP_SUB, "COVDate", "03/07/1999", "COVInteger", "7"},
        {"COVDate", "03/14/1999", OVOP_SUB, "COVNumber", "7.9", "COVDate", "03/07/1999"},  // truncated
        {"COVDate", "02/28/2000", OVOP_ADD, "COVInteger", "2", "COVDate", "03/01/2000"},
        {"COVDate", "02/28/2000", OVOP_ADD, "COVNumber", "", "COVDate", ""},
        {"COVTime", "00:00:30", OVOP_SUB, "COVInteger", "60", "COVTime", "23:59:30"},
        {"COVTime", "23:30:00", OVOP_ADD, "COVInteger", "3600", "COVTime", "00:30:00"},
        {"COVTime", "10:00:00", OVOP_SUB, "COVTime", "09:59:00", "COVInteger", "60"},
        {"COVTime", "10:00:00", OVOP_SUB, "COVString", "11:00:00", "COVInteger", "-3600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + OVOperatorName(c.op) + " " + c.right);
        // FindClassExact gives the class entry for the name and CreateObject a new object, which
        // the unique_ptr then owns. The cast to COVDatum is needed to reach the common value
        // interface.
        std::unique_ptr<COVDatum> left(dynamic_cast<COVDatum*>(ov::FindClassExact(c.leftCls)->CreateObject()));
        std::unique_ptr<COVDatum> right(dynamic_cast<COVDatum*>(ov::FindClassExact(c.rightCls)->CreateObject()));
        left->SetAsString(c.left);
        right->SetAsString(c.right);
        // Left empty so that Operate creates the outcome in its natural class. A result passed in
        // already filled would keep its own class and hide what the next checks look for.
        std::unique_ptr<COVDatum> result;
        ASSERT_EQ(left->Operate(c.op, *right, result), 0);
        EXPECT_STREQ(result->GetRuntimeClass()->className, c.resultCls);
        EXPECT_EQ(result->GetString(), c.want);
    }
    // A count that moves the value out of the years it holds fails on the left value.
    struct OutOfRange { const char* cls; uint16_t op; double count; };
    // Infinity, NaN and 1e300 have no integer equivalent, and converting such a double is
    // undefined in C++, so they have to be refused before any conversion. 4e8 does fit an int32_t
    // but is more days than the years up to 999999 contain, about 365 million.
    const OutOfRange far[] = {
        {"COVDateTime", OVOP_ADD, 1e300},
        {"COVDateTime", OVOP_SUB, 1e300},
        {"COVDateTime", OVOP_ADD, -1e10},
        {"COVDateTime", OVOP_ADD, std::numeric_limits<double>::infinity()},
        {"COVDateTime", OVOP_ADD, std::numeric_limits<double>::quiet_NaN()},
        {"COVDateTime", OVOP_ADD, 4e8},
        {"COVDate", OVOP_ADD, 1e300},
        {"COVDate", OVOP_SUB, 4e8},
        {"COVTime", OVOP_ADD, 1e300},
    };
    for (const auto& c : far) {
        SCOPED_TRACE(std::string(c.cls) + " " + OVOperatorName(c.op) + " " + std::to_string(c.count));
        std::unique_ptr<COVDatum> left(dynamic_cast<COVDatum*>(ov::FindClassExact(c.cls)->CreateObject()));
        // One text serves all the classes in the table: a date takes the date part and a time
        // takes the time part.
        ASSERT_EQ(left->SetAsString("03/07/1999 12:00:00"), 0);
        std::unique_ptr<COVDatum> result;
        EXPECT_EQ(left->Operate(c.op, COVNumber(c.count), result), OVMSG_DATUM_BAD_VALUE);
        // A refused operation must leave the empty result empty, and its message belongs to the
        // left operand, the object that ran it.
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(MessageNumbers(*left), std::vector<uint16_t>{OVMSG_DATUM_BAD_VALUE});
    }
    std::unique_ptr<COVDatum> result;
    // 3e8 days are about 821372 years, so the sum falls in year 823372, still below the limit of
    // 999999.
    ASSERT_EQ(COVDate(2000, 1, 1).Operate(OVOP_ADD, COVNumber(3e8), result), 0);  // still a date it holds
    EXPECT_EQ(result->GetString(), "02/07/823372");
    COVDate date(2000, 1, 1);
    // An operator that the class does not offer and an operand it cannot use have different
    // statuses. Multiplying fails because of the operator, adding a phone number because of the
    // operand.
    EXPECT_EQ(date.Operate(OVOP_MUL, COVInteger(2), result), OVMSG_DATUM_BAD_OPERATOR);
    EXPECT_EQ(date.Operate(OVOP_ADD, COVPhone(), result), OVMSG_DATUM_BAD_OPERAND);
}

TEST_F(DateValueTest, ReadingCanonicalTexts) {
    // A two-digit year picks its century, 99 giving 1999 and 49 giving 2049, while four digits are
    // taken as written and three are refused. The field rest holds the unread tail that the error
    // message must quote, or is empty where the message is not checked.
    struct Case { const char* text; uint16_t status; const char* want; const char* rest; };
    const Case cases[] = {
        {"2/3/99", 0, "02/03/1999 00:00:00", ""},
        {"02/03/1949", 0, "02/03/1949 00:00:00", ""},
        {"2/3/49", 0, "02/03/2049 00:00:00", ""},
        {"02/03/1999 13:45:00", 0, "02/03/1999 13:45:00", ""},
        {"02/03/999", OVMSG_DATUM_BAD_DATETIME, "", ""},
        {"02/03/1999 13:45", OVMSG_DATUM_BAD_DATETIME, "", ""},   // seconds are required
        {"02/03/1999x", OVMSG_DATUM_BAD_DATETIME, "", "x"},
        {"13/01/1999", OVMSG_DATUM_BAD_VALUE, "", ""},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COVDateTime value;
        EXPECT_EQ(value.SetAsString(c.text), c.status);
        EXPECT_EQ(value.GetString(), c.want);  // a failed reading leaves the null value alone
        // The tail is searched for together with its quotation marks, so an "x" elsewhere in the
        // message cannot satisfy the check.
        if (*c.rest) {
            uint16_t number = 0;
            std::string message;
            int more = 0;
            value.GetErrorMsg(0, number, message, more);
            EXPECT_NE(message.find(std::string("\"") + c.rest + "\""), std::string::npos) << message;
        }
    }
    // Like SetTime on a null value, a text with just a time takes today's date.
    COVDateTime timeOnly("13:45:00");
    EXPECT_EQ(timeOnly.GetString(), Today() + " 13:45:00");
    COVDate date;
    EXPECT_EQ(date.SetAsString("hello"), OVMSG_DATUM_BAD_DATETIME);
    // A good assignment after the failed reading has to work on the same object. The time in the
    // text is accepted and dropped, as a date has no place for it.
    EXPECT_EQ(date.Assign(COVString("03/07/1999 10:00:00")), 0);
    EXPECT_EQ(date.GetString(), "03/07/1999");

    // Assigning a text that does not read fails with the reading's message and leaves a null.
    struct AssignCase { const char* cls; const char* text; uint16_t status; const char* want; };
    const AssignCase assigned[] = {
        {"COVDate", "garbage", OVMSG_DATUM_BAD_DATETIME, ""},
        {"COVTime", "garbage", OVMSG_DATUM_BAD_DATETIME, ""},
        {"COVDateTime", "garbage", OVMSG_DATUM_BAD_DATETIME, ""},
        {"COVDateTime", "13/01/1999", OVMSG_DATUM_BAD_VALUE, ""},
        {"COVTime", "02/03/1999 13:45:10", 0, "13:45:10"},
    };
    for (const auto& c : assigned) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.text);
        std::unique_ptr<COVDatum> value(dynamic_cast<COVDatum*>(ov::FindClassExact(c.cls)->CreateObject()));
        // The value must hold something first, or an empty text after the failed Assign would not
        // show that the old value was cleared.
        ASSERT_EQ(value->SetAsString("01/01/2000 10:00:00"), 0);
        EXPECT_EQ(value->Assign(COVString(c.text)), c.status);
        EXPECT_EQ(value->GetString(), c.want);
        EXPECT_EQ(value->IsError(), c.status ? 1 : 0);
        // The list is compared whole, so a failure must leave exactly one message and a success
        // none.
        EXPECT_EQ(MessageNumbers(*value), c.status ? std::vector<uint16_t>{c.status} : std::vector<uint16_t>{});
    }
}

TEST_F(DateValueTest, ReadingDisplayTexts) {
    // The wanted text is a std::string because some cases join it at run time from today's date or
    // year.
    struct Case { const char* format; const char* text; uint16_t status; std::string want; };
    // The format sets the order of the fields, not the exact separators: "12-31-01" reads under a
    // format with slashes. A missing year becomes the current one, but digits left over at the end
    // fail. Without separators the digits are split by field, so "991231" under YYMMDD is 99, 12
    // and 31. A month of 13 gives the bad date-time status here, not the bad value status of the
    // canonical reading.
    const Case cases[] = {
        {"MM/DD/YYYY", "12/31/2001", 0, "12/31/2001 00:00:00"},
        {"MM/DD/YYYY", "12-31-01", 0, "12/31/2001 00:00:00"},
        {"MM/DD/YYYY", "12/31", 0, "12/31/" + ThisYear() + " 00:00:00"},
        {"MM/DD/YYYY", "12/31/2001 5", OVMSG_DATUM_BAD_DATETIME, ""},
        {"MM/DD/YYYY", "02/30/2001", 0, "02/28/2001 00:00:00"},
        {"MM/DD/YYYY", "13/01/2001", OVMSG_DATUM_BAD_DATETIME, ""},
        {"MM/DD/YYYY", "no digits", OVMSG_DATUM_BAD_DATETIME, ""},
        {"YYMMDD", "991231", 0, "12/31/1999 00:00:00"},
        {"DD.MM.YYYY", "7.3.1999", 0, "03/07/1999 00:00:00"},
        {"h:mm p", "9:15", 0, Today() + " 09:15:00"},     // AM by default from 8 to 11
        {"h:mm p", "3:15", 0, Today() + " 15:15:00"},     // PM otherwise
        {"h:mm p", "12:05 am", 0, Today() + " 00:05:00"},
        {"h:mm p", "12:05", 0, Today() + " 12:05:00"},
        {"h:mm p", "9:15 PM", 0, Today() + " 21:15:00"},
        {"h:mm p", "930", 0, Today() + " 09:30:00"},      // three digits: a one-digit hour
        {"h:mm p", "1230", 0, Today() + " 12:30:00"},
        {"H:mm:ss", "7", 0, Today() + " 07:00:00"},       // missing minutes and seconds are 0
        {"MM/DD/YYYY h:mm p", "3/7/1999 2:05 pm", 0, "03/07/1999 14:05:00"},
        {"Date ShortTime", "3/7/1999 2:05 pm", 0, "03/07/1999 14:05:00"},  // the locale's formats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " <- " + c.text);
        COVDateTime value;
        EXPECT_EQ(value.SetAsFormattedString(c.text, c.format), c.status);
        EXPECT_EQ(value.GetString(), c.want);
        EXPECT_EQ(value.IsError(), c.status ? 1 : 0);
    }
}

TEST_F(DateValueTest, DisplayFormats) {
    // Month, day, minute and second have one digit each and the hour is past noon, so padding and
    // the 12-hour clock both show in the results.
    const COVDateTime value(1999, 3, 7, 14, 5, 9);
    struct Case { const char* format; const char* want; };
    const Case cases[] = {
        {"DDDD, MMMM D, YYYY", "Sunday, March 7, 1999"},
        {"DDD D MMM YY", "Sun 7 Mar 99"},
        {"M/D/Y", "3/7/99"},
        {"YYY-MM-DD", "1999-03-07"},
        {"hh:mm:ss p", "02:05:09 PM"},
        {"H:mm", "14:05"},
        {"%DD at %h", "%D7 at %h"},  // "%" shields the letter after it
        {"Date ShortTime", "03/07/1999 2:05 PM"},
        {"Time", "2:05:09 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(value.GetFormattedString(c.format), c.want);
    }
    // Midnight is hour 12 AM on the 12-hour clock, and a single Y prints the year within its
    // century without padding, so 2005 gives "5".
    COVDateTime midnight(2005, 1, 2, 0, 0, 0);
    EXPECT_EQ(midnight.GetFormattedString("h p Y"), "12 AM 5");
    EXPECT_EQ(COVDateTime().GetFormattedString("YYYY"), "");
    const COVTime hour(3600);  // a time has no month to name
    EXPECT_EQ(hour.GetFormattedString("MMMM|MMM|h"), "||1");
    // Filled beforehand so the test can tell an emptied name from one that was never written.
    std::string month = "x";
    hour.GetMonth(month, 0);
    EXPECT_EQ(month, "");

    // Six bytes hold five characters and the terminator. "1999/" uses them up, so the month is
    // left out completely rather than cut to one digit.
    char buffer[6];
    value._GetAsFormattedString(buffer, sizeof buffer, "%Y/%m/%d");
    EXPECT_STREQ(buffer, "1999/");  // a conversion that does not fit ends the output
    // Unknown conversions are copied as they stand, and these four characters fit the buffer.
    value._GetAsFormattedString(buffer, sizeof buffer, "%q%#");
    EXPECT_STREQ(buffer, "%q%#");

    // Comes last because it changes the locale's date format, which the earlier "Date" case
    // depends on. A call without a format then uses the new one.
    locale.SetFormat(OVFMT_DATE, "DD.MM.YYYY");
    EXPECT_EQ(COVDate(1999, 3, 7).GetFormattedString(), "07.03.1999");
}

TEST_F(DateValueTest, WeeksAndClock) {
    // January 2000 begins on a Saturday. Days before the first Sunday or Monday belong to week 0,
    // so the 2nd opens week 1 when weeks start on Sunday and the 3rd does so when they start on
    // Monday.
    struct Case { int day; int sundayWeek; int mondayWeek; };
    const Case cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {9, 2, 1}, {10, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        COVDate date(2000, 1, c.day);
        EXPECT_EQ(date.GetWeek(1), c.sundayWeek);
        EXPECT_EQ(date.GetWeek(0), c.mondayWeek);
    }
    COVDate sunday(2000, 1, 2);
    COVDate saturday(2000, 1, 8);
    // The second argument chooses the first day of the week, 1 for Sunday and 0 for Monday. With
    // Monday weeks, Sunday the 2nd closes the week before the one that holds Saturday the 8th.
    EXPECT_EQ(sunday.AreDatesInSameWeek(&saturday, 1), 1);
    EXPECT_EQ(sunday.AreDatesInSameWeek(&saturday, 0), 0);
    std::string name;
    sunday.GetDayOfWeek(name, 1);
    EXPECT_EQ(name, "Sun");
    sunday.GetMonth(name, 0);
    EXPECT_EQ(name, "January");

    CStringArray hours;
    std::string am, pm, separator;
    // The list is indexed by hour, so on a 12-hour clock it starts with "12" and goes on with "1".
    COVTime().GetClock(hours, am, pm, separator);
    ASSERT_EQ(hours.size(), 12u);
    EXPECT_EQ(hours[0], "12");
    EXPECT_EQ(hours[1], "1");
    EXPECT_EQ(hours[11], "11");
    EXPECT_EQ(am, "AM");
    EXPECT_EQ(pm, "PM");
    EXPECT_EQ(separator, ":");
    // A format with HH and no AM/PM mark switches to the 24-hour list. The same array and strings
    // are passed again, so the size of 24 and the empty am show that GetClock replaces old
    // contents instead of adding to them.
    locale.SetFormat(OVFMT_TIME_NOSEC, "HH:mm");
    COVTime().GetClock(hours, am, pm, separator);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[0], "00");
    EXPECT_EQ(hours[23], "23");
    EXPECT_EQ(am, "");
}

TEST_F(DateValueTest, ConversionsBetweenTheDateClasses) {
    COVDateTime stamp(1999, 3, 7, 14, 5, 0);
    COVDate date;
    COVTime time;
    EXPECT_EQ(date.Assign(stamp), 0);
    EXPECT_EQ(time.Assign(stamp), 0);
    EXPECT_EQ(date.GetString(), "03/07/1999");
    EXPECT_EQ(time.GetString(), "14:05:00");
    EXPECT_EQ(date.Compare(COVDateTime(1999, 3, 7, 1, 0, 0)), 0);  // only the date counts
    EXPECT_LT(stamp.Compare(COVDateTime(1999, 3, 7, 15, 0, 0)), 0);
    EXPECT_LT(stamp.Compare(COVDateTime()), 0);  // a null orders last
    EXPECT_GT(COVDateTime().Compare(stamp), 0);
    // Two nulls compare as equal, even across classes. Compare gives an order, so unlike the
    // comparison operators it has no unknown outcome.
    EXPECT_EQ(COVDateTime().Compare(COVDate()), 0);

    struct DayCase { double number; const char* date; };
    // The fraction of a day is dropped, not rounded. Day 59 after 1 January is 29 February: 31
    // days reach 1 February and 28 more the 29th.
    const DayCase days[] = {{2451545.9, "01/01/2000"}, {2451545 + 59, "02/29/2000"}};
    for (const auto& c : days) {
        COVDate d;
        ASSERT_EQ(d.Assign(COVNumber(c.number)), 0);
        EXPECT_EQ(d.GetString(), c.date);
    }
    struct SecondsCase { double number; const char* time; };
    // Fractions of a second are dropped and whole days removed: 86460 seconds leave 60, which is
    // 00:01:00. A negative count is taken back from midnight, so -30 becomes second 86370.
    const SecondsCase seconds[] = {
        {3661.7, "01:01:01"},
        {86400 + 60, "00:01:00"},
        {-30, "23:59:30"},  // before midnight wraps round the clock
    };
    for (const auto& c : seconds) {
        COVTime t;
        ASSERT_EQ(t.Assign(COVNumber(c.number)), 0);
        EXPECT_EQ(t.GetString(), c.time);
    }
    COVNumber notANumber;
    // The canonical reading accepts "nan" without an error, so the refusal below must come from
    // the date and time classes themselves.
    ASSERT_EQ(notANumber.SetAsString("nan"), 0);
    for (const char* cls : {"COVDate", "COVTime"}) {  // no day and no second
        SCOPED_TRACE(cls);
        std::unique_ptr<COVDatum> value(dynamic_cast<COVDatum*>(ov::FindClassExact(cls)->CreateObject()));
        EXPECT_EQ(value->Assign(notANumber), OVMSG_DATUM_BAD_VALUE);
        EXPECT_TRUE(value->IsNull());
        EXPECT_EQ(value->IsError(), 1);
    }
    COVDateTime fromNumber;
    // A date takes a number as a day and a time takes one as seconds, but a date-time accepts no
    // bare number.
    EXPECT_EQ(fromNumber.Assign(COVNumber(5.0)), OVMSG_DATUM_CANNOT_ASSIGN);
    COVDate copy(date);
    EXPECT_EQ(copy.GetString(), "03/07/1999");
}

}  // namespace
