// Text and message numbers of the master forecast, period and forecast components, and the names
// they reach by name. The texts are in resources/appbase/quotefcst.ENU.str unless the common
// tables hold them.
#pragma once
#include <cstdint>

// Components of the forecast business object named by their texts: the master forecasts (whose
// period ids a period's delete check searches) and the three forecast lists a master forecast's
// delete check looks into.
inline constexpr uint16_t OVSTR_MF_MASTER_FCST_BC = 25392;
inline constexpr uint16_t OVSTR_MF_MANAGED_FCST_BC = 25398;
inline constexpr uint16_t OVSTR_MF_ALL_FCST_BC = 25400;
inline constexpr uint16_t OVSTR_MF_PERSON_FCST_BC = 25405;
// The field of a forecast located by the delete check, and the value it must hold.
inline constexpr uint16_t OVSTR_MF_SUBMITTED = 26025;
inline constexpr uint16_t OVSTR_MF_YES = 26707;
// The words of the searches made at run time: the separator of the named search's name, the
// blank, the comparison and the disjunction.
inline constexpr uint16_t OVSTR_MF_NAME_SEPARATOR = 26157;
inline constexpr uint16_t OVSTR_MF_BLANK = 26644;
inline constexpr uint16_t OVSTR_MF_EQUALS = 26233;
inline constexpr uint16_t OVSTR_MF_OR = 26504;

// Messages.
inline constexpr uint16_t OVMSG_MF_END_BEFORE_START = 27072;
inline constexpr uint16_t OVMSG_MF_HIST_EDIT_OUTSIDE = 27073;
inline constexpr uint16_t OVMSG_MF_HIST_START_AFTER = 27074;
inline constexpr uint16_t OVMSG_MF_UNKNOWN_PERIOD = 27076;
inline constexpr uint16_t OVMSG_MF_HAS_FORECASTS = 27078;
inline constexpr uint16_t OVMSG_MF_HAS_SUBMITTED = 27079;
inline constexpr uint16_t OVMSG_MF_NO_MONTH = 27081;
inline constexpr uint16_t OVMSG_MF_PAST_LAST_PERIOD = 27083;
inline constexpr uint16_t OVMSG_MF_PERIOD_IN_USE = 27086;
inline constexpr uint16_t OVMSG_MF_BAD_INTERVAL_UNIT = 27400;
inline constexpr uint16_t OVMSG_MF_NOT_FOUND = 27467;

// Names the repository must define.
inline constexpr const char* kMFPeriodBC = "Period";
inline constexpr const char* kMFMasterForecastBC = "Master Forecast";
inline constexpr const char* kMFSettingsMap = "Master Forecast";
inline constexpr const char* kMFLengthKey = "Forecast Length";
inline constexpr const char* kMFIntervalKey = "Forecast Interval";
inline constexpr const char* kMFMonthCode = "Month";
inline constexpr const char* kMFPeriodTypeLov = "PERIOD_TYPE";
// The searches that follow the current master forecast.
inline constexpr const char* kMFNameSearch = "Name/Name";
inline constexpr const char* kMFPreferenceSearch = "Master Forecast Preference";
// The wide detail components a period's delete check looks into, in order.
inline constexpr const char* kMFWideDetailBCs[] = {
    "Person Forecast Detail - Wide", "Opportunity Forecast Detail - Wide", "Oppty Product Forecast Detail - Wide",
    "Opportunity Person Forecast Detail - Wide", "Oppty Product Person Forecast Detail - Wide"};
