/*
 * Turns a method call carrying a date into a named search on the SQL object; marking the component
 * not executed leaves the reading to the inherited query, and other method names go on to the base
 * class.
 */
#include "plugins/calendar/calendarbc/bc_cal_act.h"

#include "datamgr/sql/sql_obj.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCCalAct, COVBCActCal)

namespace {

constexpr const char* kInitCalAct = "InitCalAct";

}  // namespace

void COVBCCalAct::InitCalAct(COVDate date) {
    m_date = date;
    // The date enters the search as its own stored text, never as the caller's.
    std::string day;
    m_date.GetAsString(day);
    const std::string& start = FieldName(OVSTR_CAL_START_DATE);
    const std::string& repeating = FieldName(OVSTR_CAL_REPEATING);
    const std::string& time = FieldName(OVSTR_CAL_START_TIME);
    // The flag needs its own null test: in SQL a comparison with NULL is not true, so rows without
    // a flag would drop out.
    const std::string spec = start + " = '" + day + "' AND (" + repeating + " <> 'Y' OR " + repeating +
                             " IS NULL) AND " + time + " IS NULL";
    m_pSqlObj->SetNamedSearch(kCalDayFilter, spec, 1);
    SetExecuted(0);
}

uint16_t COVBCCalAct::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (name && ov::EqualsNoCase(name, kInitCalAct)) {
        if (args.empty()) return CheckNumMethodParms(name, args, 1);
        InitCalAct(COVDate(args[0].c_str()));
        return SetStatus(0, nullptr);
    }
    return COVBCActCal::DoInvokeMethod(name, args, result);
}
