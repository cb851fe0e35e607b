/*
 * Reads the window layer's clock as local calendar values and turns a date-time into one number
 * that can be compared.
 */
#include "uiframe/shell/ui_clock.h"

#include <chrono>
#include <ctime>

#include "platform/ui/system.h"

COVDateTime OVUiNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(ovui::system().now());
    std::tm local{};
    if (!localtime_r(&t, &local)) return COVDateTime();
    // The tm fields count years from 1900 and months from 0; a leap second of 60 becomes 59.
    return COVDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec > 59 ? 59 : local.tm_sec);
}

COVDate OVUiToday() {
    const COVDateTime now = OVUiNow();
    return COVDate(now.GetYear(), now.GetMonth(), now.GetDay());
}

long long OVDateTimeKey(const COVDateTime& value) {
    if (value.IsNull()) return 0;
    // The cast comes first because day number 24856 times 86400 already exceeds a 32-bit int.
    return static_cast<long long>(value.GetDayNumber()) * 86400 + value.GetHour() * 3600 + value.GetMinute() * 60 +
           value.GetSecond();
}
