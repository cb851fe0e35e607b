// Text and message numbers of the calendar components. An activity's fields are named by texts
// of the language resources, so a component finds them by number (GetLocalString) and recognises
// a caller's field name by it (IsLocalString). New texts are in resources/appbase/calendar.ENU.str;
// the others are the common table's.
#pragma once
#include <cstdint>

// Fields of an activity.
inline constexpr uint16_t OVSTR_CAL_ALARM = 25838;
inline constexpr uint16_t OVSTR_CAL_CONTACT_ID = 25854;
inline constexpr uint16_t OVSTR_CAL_CONTACT = 25855;       // multi-value where contacts are associated
inline constexpr uint16_t OVSTR_CAL_DESCRIPTION = 25866;
inline constexpr uint16_t OVSTR_CAL_DURATION = 25873;      // whole minutes
inline constexpr uint16_t OVSTR_CAL_END_TIME = 25876;
inline constexpr uint16_t OVSTR_CAL_OWNER_NAME = 25948;
inline constexpr uint16_t OVSTR_CAL_OWNER_ID = 25949;
inline constexpr uint16_t OVSTR_CAL_REPEATING = 25990;
inline constexpr uint16_t OVSTR_CAL_REPEAT_END = 25991;
inline constexpr uint16_t OVSTR_CAL_OVERRIDE_TYPE = 25992;
inline constexpr uint16_t OVSTR_CAL_SERIES_ID = 25993;
inline constexpr uint16_t OVSTR_CAL_FREQUENCY = 25994;
inline constexpr uint16_t OVSTR_CAL_START_DATE = 26019;
inline constexpr uint16_t OVSTR_CAL_START_TIME = 26020;
inline constexpr uint16_t OVSTR_CAL_EXCLUDE = 26028;

// Values: a flag's yes and no, the frequency's list of values, the duration of a cleared one.
inline constexpr uint16_t OVSTR_CAL_YES = 26707;
inline constexpr uint16_t OVSTR_CAL_NO = 26674;
inline constexpr uint16_t OVSTR_CAL_FREQUENCY_LOV = 26089;
inline constexpr uint16_t OVSTR_CAL_CLEARED_DURATION = 25693;

// Repeating appointments: the frequency's codes and the values shown, the system fields the
// manager reads and writes, the owner's and the shown dates' named searches.
inline constexpr uint16_t OVSTR_CAL_CODE_DAILY = 25445;
inline constexpr uint16_t OVSTR_CAL_CODE_MONTHLY = 25446;
inline constexpr uint16_t OVSTR_CAL_CODE_QUARTERLY = 25447;
inline constexpr uint16_t OVSTR_CAL_CODE_WEEKLY = 25448;
inline constexpr uint16_t OVSTR_CAL_CODE_YEARLY = 25449;
inline constexpr uint16_t OVSTR_CAL_SHOWN_DAILY = 25450;
inline constexpr uint16_t OVSTR_CAL_SHOWN_MONTHLY = 25451;
inline constexpr uint16_t OVSTR_CAL_SHOWN_QUARTERLY = 25452;
inline constexpr uint16_t OVSTR_CAL_SHOWN_WEEKLY = 25453;
inline constexpr uint16_t OVSTR_CAL_SHOWN_YEARLY = 25454;
inline constexpr uint16_t OVSTR_CAL_CREATED = 26720;
inline constexpr uint16_t OVSTR_CAL_ROW_ID = 26723;
inline constexpr uint16_t OVSTR_CAL_MOD_ID = 26724;
inline constexpr uint16_t OVSTR_CAL_OWNER_SEARCH = 26135;
inline constexpr uint16_t OVSTR_CAL_RANGE_SEARCH = 26136;

// The calendars the user may see: the positions below the user's and the employee holding each,
// the employees who share their calendar with the user and whether the user may change it.
inline constexpr uint16_t OVSTR_CAL_POSITION_BC = 25408;
inline constexpr uint16_t OVSTR_CAL_EMPLOYEE_NAME = 25835;
inline constexpr uint16_t OVSTR_CAL_EMPLOYEE_ID = 25971;
inline constexpr uint16_t OVSTR_CAL_PARENT_POSITION = 25955;
inline constexpr uint16_t OVSTR_CAL_SHARE_BC = 25354;
inline constexpr uint16_t OVSTR_CAL_SHARE_GRANTEE = 26013;
inline constexpr uint16_t OVSTR_CAL_LOGIN_NAME = 25924;
inline constexpr uint16_t OVSTR_CAL_SHARE_UPDATE = 25839;
// The business object and component the alarm service opens, refreshed after a delete.
inline constexpr uint16_t OVSTR_CAL_ALARM_BUSOBJ = 25352;
inline constexpr uint16_t OVSTR_CAL_ALARM_BUSCOMP = 25336;

// Messages.
inline constexpr uint16_t OVMSG_CAL_ALARM_PAST = 27127;         // the appointment (its last occurrence) is past
inline constexpr uint16_t OVMSG_CAL_ALARM_TIME_PASSED = 27128;  // today's start time has passed
inline constexpr uint16_t OVMSG_CAL_ALARM_OFF = 27143;          // the start moved into the past
inline constexpr uint16_t OVMSG_CAL_ALARM_NEEDS = 27152;        // %1 alarm field, %2 the empty field
inline constexpr uint16_t OVMSG_CAL_REPEAT_END = 27215;         // %1 the start date shown
inline constexpr uint16_t OVMSG_CAL_EXCLUDE_REPEAT = 27240;     // %1 the field set, %2 the one already set
inline constexpr uint16_t OVMSG_CAL_NO_CONTACT_FIELD = 26947;   // %1 contact id field, %2 component
inline constexpr uint16_t OVMSG_CAL_DUPLICATE_KEY = 27346;      // from the association's write
inline constexpr uint16_t OVMSG_CAL_DUPLICATE_USER_KEY = 27347;
inline constexpr uint16_t OVMSG_CAL_START_EMPTY = 26941;        // start date or time emptied
inline constexpr uint16_t OVMSG_CAL_COPY_OCCURRENCE = 27296;    // an occurrence cannot be copied
inline constexpr uint16_t OVMSG_CAL_NOT_VIEWABLE = 27701;       // %1 the employee id refused
inline constexpr uint16_t OVMSG_CAL_BAD_BOOKMARK = 27160;
inline constexpr uint16_t OVMSG_CAL_NOT_SEARCHABLE = 27367;     // %1 the field's display name
inline constexpr uint16_t OVMSG_CAL_NO_SORT = 27237;
// Navigation: past the last row (or none there), no rows at all, none before the first.
inline constexpr uint16_t OVMSG_CAL_PAST_LAST = 27356;
inline constexpr uint16_t OVMSG_CAL_NO_ROWS = 27459;
inline constexpr uint16_t OVMSG_CAL_NO_PRIOR = 27321;

// Names the repository gives literally.
inline constexpr const char* kCalFlagYes = "Y";
inline constexpr const char* kCalFlagNo = "N";
inline constexpr const char* kCalIdField = "Id";
inline constexpr const char* kCalStatusField = "Status";
inline constexpr const char* kCalDoneField = "Done";
inline constexpr const char* kCalStatusLov = "EVENT_STATUS";
inline constexpr const char* kCalDoneCode = "Done";
inline constexpr const char* kCalActivityIdField = "Activity Id";
inline constexpr const char* kCalActionContact = "Action Contact";   // business object and component
inline constexpr const char* kCalSeriesFilter = "Repeating Appointment Override Filter";
inline constexpr const char* kCalDayFilter = "All Day Event Filter";
inline constexpr const char* kCalPrefSection = "Calendar";
inline constexpr const char* kCalPrefDuration = "DefaultAppointmentDuration";
inline constexpr const char* kCalActivityUid = "Activity UID";
inline constexpr const char* kCalAlarmSearch = "Calendar Alarm Filter Named Search";
inline constexpr const char* kCalAlarmSpec = "[Alarm] = 'Y'";
inline constexpr const char* kCalRepeatSearch = "Calendar Repeating Appointment Named Search";
inline constexpr const char* kCalMgrAlarmSearch = "Rep Appt Mgr Alarm Filter Named Search";
inline constexpr const char* kCalMgrAlarmSpec = "[Alarm] = 'Y' OR [Override Type] IS NOT NULL";
// Override types: what an override record does to its series' occurrence of its date.
inline constexpr const char* kCalOverrideUpdate = "UPDATE";
inline constexpr const char* kCalOverrideUpdateToo = "NUPDATE";
inline constexpr const char* kCalOverrideDelete = "DELETE";
inline constexpr const char* kCalOverrideDeleteToo = "NDELETE";
