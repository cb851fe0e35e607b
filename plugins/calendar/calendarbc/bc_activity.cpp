/*
 * Filters repeating appointments out of the activity list and keeps the fields of an activity in
 * step when one of them is set. Each set runs in a fixed order: CheckBeforeSet may refuse or
 * replace the value, COVBCActCal applies its alarm and repeat rules and stores it, and
 * UpdateAfterSet then sets the dependent fields. The start time from before the store is carried
 * from the first step to the last, because it can no longer be read afterwards.
 */
#include "plugins/calendar/calendarbc/bc_activity.h"

#include "common/date_value.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "plugins/calendar/calendarbc/cal_clock.h"

OV_IMPLEMENT_DYNCREATE(COVBCActivity, COVBCActCal)

uint16_t COVBCActivity::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBCActCal::SqlCreate(def, busObj, kind, sqlObj)) return status;
    const std::string& repeating = FieldName(OVSTR_CAL_REPEATING);
    COVField* field = nullptr;
    // A component without the repeating field has nothing to filter on and stays unfiltered.
    if (!GetFieldDef(repeating, field)) return 0;
    // Series and their override records are the calendar's; a list of activities never shows them.
    const std::string spec = "[" + repeating + "] <> 'Y' OR [" + repeating + "] IS NULL";
    // The IS NULL half is needed: in SQL a comparison with NULL is not true, so the first half
    // alone would drop activities whose flag was never set.
    if (uint16_t status = m_pSqlObj->SetNamedSearch(kCalSeriesFilter, spec, 1)) return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBCActivity::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    std::string preferred;
    m_pModel->GetPreference(kCalPrefSection, kCalPrefDuration, preferred);
    std::string stored = value ? value : "";
    std::string oldStartTime;
    if (uint16_t status = CheckBeforeSet(name, stored, oldStartTime)) return status;
    // Passes on stored rather than value, since the check may have replaced an emptied duration.
    if (uint16_t status = COVBCActCal::SqlSetFieldValue(field, stored.c_str())) return status;
    return UpdateAfterSet(name, stored, oldStartTime, preferred);
}

uint16_t COVBCActivity::CheckBeforeSet(const std::string& field, std::string& value, std::string& oldStartTime) {
    const char* name = field.c_str();
    if (IsLocalString(name, OVSTR_CAL_DURATION)) {
        std::string startTime;
        if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, startTime)) return status;
        // An excluded activity may have a start time without a duration, so there the empty value
        // is kept.
        if (!startTime.empty() && value.empty()) {
            std::string excluded;
            if (uint16_t status = FieldValue(OVSTR_CAL_EXCLUDE, excluded)) return status;
            if (!IsYesValue(excluded)) value = GetLocalString(OVSTR_CAL_CLEARED_DURATION);
        }
    } else if (IsLocalString(name, OVSTR_CAL_START_TIME)) {
        // Read now because UpdateAfterSet needs to tell a first start time from a changed one.
        if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, oldStartTime)) return status;
    } else if (IsLocalString(name, OVSTR_CAL_REPEAT_END)) {
        COVDateTime end;
        end.SetAsString(value.c_str());
        // An empty end is not checked, so the repeat end can always be cleared.
        if (!end.IsNull()) {
            COVDate start;
            if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, start)) return status;
            // An empty start date counts as later than any end.
            const COVDateTime startAt = start.IsNull()
                                            ? COVDateTime()
                                            : COVDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0);
            // The start counts from midnight, and equal is refused: for a start date of 10 March,
            // an end of 10 March 00:00 fails and 11 March passes.
            if (start.IsNull() || end.Compare(startAt) <= 0) {
                std::string shown;
                start.GetAsFormattedString(shown, nullptr);
                return Fail(OVMSG_CAL_REPEAT_END, {shown});
            }
        }
    } else if (field == FieldName(OVSTR_CAL_EXCLUDE) && value == FieldName(OVSTR_CAL_YES)) {
        std::string repeating;
        if (uint16_t status = FieldValue(OVSTR_CAL_REPEATING, repeating)) return status;
        // This check and the one for the repeating flag mirror each other, so the pair is refused
        // whichever flag is set second. The message names the field being set first, then the one
        // in its way.
        if (repeating == FieldName(OVSTR_CAL_YES))
            return Fail(OVMSG_CAL_EXCLUDE_REPEAT, {DisplayName(OVSTR_CAL_EXCLUDE), DisplayName(OVSTR_CAL_REPEATING)});
    } else if (field == FieldName(OVSTR_CAL_REPEATING) && value == FieldName(OVSTR_CAL_YES)) {
        std::string excluded;
        if (uint16_t status = FieldValue(OVSTR_CAL_EXCLUDE, excluded)) return status;
        if (excluded == FieldName(OVSTR_CAL_YES))
            return Fail(OVMSG_CAL_EXCLUDE_REPEAT, {DisplayName(OVSTR_CAL_REPEATING), DisplayName(OVSTR_CAL_EXCLUDE)});
    }
    return 0;
}

uint16_t COVBCActivity::UpdateAfterSet(const std::string& field, const std::string& value,
                                       const std::string& oldStartTime, const std::string& preferred) {
    const char* name = field.c_str();
    if (IsLocalString(name, OVSTR_CAL_START_TIME)) {
        // Only a change between empty and filled touches the duration. Moving a start from 09:00
        // to 10:00 meets neither condition and keeps the duration the user has.
        if (oldStartTime.empty() && !value.empty()) {
            std::string excluded;
            if (uint16_t status = FieldValue(OVSTR_CAL_EXCLUDE, excluded)) return status;
            if (!IsYesValue(excluded)) return SetFieldValue(OVSTR_CAL_DURATION, preferred.c_str(), 0, 0);
        } else if (!oldStartTime.empty() && value.empty()) {
            return SetFieldValue(OVSTR_CAL_DURATION, "", 0, 0);
        }
    } else if (IsLocalString(name, OVSTR_CAL_EXCLUDE) && IsLocalString(value.c_str(), OVSTR_CAL_NO)) {
        std::string duration, startTime;
        if (uint16_t status = FieldValue(OVSTR_CAL_DURATION, duration)) return status;
        if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, startTime)) return status;
        if (duration.empty() && !startTime.empty()) return SetFieldValue(OVSTR_CAL_DURATION, preferred.c_str(), 0, 0);
    } else if (field == kCalStatusField) {
        std::string code;
        // The status is compared by its code, not by the text shown. The model's message is
        // cleared because the outcome of the lookup is not reported as an error of this set.
        m_pModel->GetLovValName(value, kCalStatusLov, code);
        m_pModel->ClearErrorMsg();
        if (code != kCalDoneCode) return SetFieldValue(kCalDoneField, "", 0, 0);
        std::string done;
        if (uint16_t status = FieldValue(kCalDoneField, done)) return status;
        // A value already in the field is kept, so setting the same status again does not
        // overwrite the recorded time.
        if (done.empty()) {
            COVDate today;
            COVTime now;
            OVCalendarNow(today, now);
            std::string time;
            now.GetAsString(time);
            return SetFieldValue(kCalDoneField, time.c_str(), 0, 0);
        }
    } else if (field == kCalDoneField && !value.empty()) {
        std::string status;
        m_pModel->GetLovNameVal(kCalDoneCode, kCalStatusLov, status);
        m_pModel->ClearErrorMsg();
        return SetFieldValue(kCalStatusField, status.c_str(), 0, 0);
    }
    return SetStatus(0, nullptr);
}
