/*
 * Checks and adjusts an activity's alarm, repeat frequency and start as they are set, and links a
 * contact to the activity. SqlSetFieldValue does the work that depends on the field, then hands
 * the value to COVBCBase for storing; a nonzero status from a check returns before that.
 * CheckSetAlarmTime judges a stored start when an alarm is switched on and leaves a repeating
 * appointment whose start has passed to CheckRepeatEnd, while HasBegun judges a start that is just
 * being moved. SetActivityContact either sets the contact id on this record or goes through
 * AssociateContact, which writes a record in a separate business object.
 */
#include "plugins/calendar/calendarbc/bc_act_cal.h"

#include "common/date_value.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "plugins/calendar/calendarbc/cal_clock.h"

OV_IMPLEMENT_DYNCREATE(COVBCActCal, COVBCBase)

namespace {

// Releases the business object it holds when it goes, on every path.
class HeldBusObj {
public:
    HeldBusObj() = default;
    // Not copyable: two holders of one pointer would release it twice.
    HeldBusObj(const HeldBusObj&) = delete;
    HeldBusObj& operator=(const HeldBusObj&) = delete;
    ~HeldBusObj() {
        if (m_pBusObj) m_pBusObj->Release();
    }
    // Gives the pointer itself by reference, so that a call can fill it in. Fill it once only; a
    // second fill would lose the first object without releasing it.
    COVBusObj*& Get() { return m_pBusObj; }

private:
    COVBusObj* m_pBusObj = nullptr;
};

// The two statuses of a write that mean the record is there already; AssociateContact goes on
// after these and stops on others.
bool IsDuplicate(uint16_t status) {
    return status == OVMSG_CAL_DUPLICATE_KEY || status == OVMSG_CAL_DUPLICATE_USER_KEY;
}

}  // namespace

std::string COVBCActCal::DisplayName(uint16_t nameId) const {
    COVField* field = nullptr;
    if (GetFieldDef(FieldName(nameId), field)) return field->GetDisplayName();
    return FieldName(nameId);
}

void COVBCActCal::RegInternalFields() {
    COVBCBase::RegInternalFields();
    for (uint16_t nameId : {OVSTR_CAL_REPEATING, OVSTR_CAL_OVERRIDE_TYPE, OVSTR_CAL_SERIES_ID})
        RegInternalField(FieldName(nameId));
}

// Compares days first and looks at the time only on the current day. With now at 09:00:00 (32400),
// a start today at 32400 has not begun and one at 32399 has. An empty time today counts as begun,
// on a later day it does not matter.
bool COVBCActCal::HasBegun(const COVDate& date, const COVTime& time, const COVDate& today, const COVTime& now) {
    if (date.IsNull()) return true;
    const int32_t day = date, todayNumber = today;
    if (day != todayNumber) return day < todayNumber;
    return time.IsNull() || static_cast<int32_t>(time) < static_cast<int32_t>(now);
}

uint16_t COVBCActCal::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    const std::string text = value ? value : "";
    // Only switching on is checked; clearing the alarm goes straight to the store.
    if (IsLocalString(name.c_str(), OVSTR_CAL_ALARM) && IsYesValue(text)) {
        if (uint16_t status = CheckSetAlarmTime()) return status;
    } else if (IsLocalString(name.c_str(), OVSTR_CAL_FREQUENCY)) {
        // The flag and the end date are set before the frequency itself, so a failure in either
        // returns with the frequency not yet stored.
        const char* repeating = text.empty() ? kCalFlagNo : kCalFlagYes;
        if (uint16_t status = SetFieldValue(OVSTR_CAL_REPEATING, repeating, 0, 0)) return status;
        if (text.empty())
            if (uint16_t status = SetFieldValue(OVSTR_CAL_REPEAT_END, "", 0, 0)) return status;
    } else if (const bool isDate = IsLocalString(name.c_str(), OVSTR_CAL_START_DATE) != 0;
               isDate || IsLocalString(name.c_str(), OVSTR_CAL_START_TIME)) {
        std::string alarm, repeating;
        if (uint16_t status = FieldValue(OVSTR_CAL_ALARM, alarm)) return status;
        if (uint16_t status = FieldValue(OVSTR_CAL_REPEATING, repeating)) return status;
        // A repeating appointment is left out because a start in the past does not end it; its
        // repeat end decides about the alarm.
        if (IsYesValue(alarm) && !IsYesValue(repeating)) {
            // The start the record will have: the new value of this field, the stored one of the other.
            COVDate date;
            COVTime time;
            if (isDate) {
                date = text.c_str();
                if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, time)) return status;
            } else {
                time = text.c_str();
                if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, date)) return status;
            }
            COVDate today;
            COVTime now;
            OVCalendarNow(today, now);
            if (HasBegun(date, time, today, now)) {
                // The start is stored first: if that fails, the alarm stays as it was.
                if (uint16_t status = COVBCBase::SqlSetFieldValue(field, value)) return status;
                // The start stays moved; the alarm goes whether or not that set succeeds.
                SetFieldValue(OVSTR_CAL_ALARM, kCalFlagNo, 0, 0);
                // A nonzero answer here does not mean that the start was refused; it is already
                // stored.
                return Fail(OVMSG_CAL_ALARM_OFF);
            }
        }
    }
    return COVBCBase::SqlSetFieldValue(field, value);
}

uint16_t COVBCActCal::NeedsField(uint16_t emptyField) {
    return Fail(OVMSG_CAL_ALARM_NEEDS, {DisplayName(OVSTR_CAL_ALARM), DisplayName(emptyField)});
}

// Passes a start later than today at once, and one today from the current second on, the same
// limit as HasBegun. Unlike HasBegun, it answers an empty date, or an empty time today, by naming
// the field that is needed. For a start that has passed, the repeating flag chooses between the
// repeat end and a refusal.
uint16_t COVBCActCal::CheckSetAlarmTime() {
    COVDate today;
    COVTime now;
    OVCalendarNow(today, now);
    std::string repeatingFlag;
    if (uint16_t status = FieldValue(OVSTR_CAL_REPEATING, repeatingFlag)) return status;
    const bool repeating = IsYesValue(repeatingFlag);
    COVDate start;
    if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, start)) return status;
    if (start.IsNull()) return NeedsField(OVSTR_CAL_START_DATE);
    const int32_t day = start, todayNumber = today;
    if (day > todayNumber) return SetStatus(0, nullptr);
    if (day == todayNumber) {
        COVTime time;
        if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, time)) return status;
        if (time.IsNull()) return NeedsField(OVSTR_CAL_START_TIME);
        // With now at 14:00 (50400), a start at 50400 still passes; at 50399 it is refused unless
        // the appointment repeats.
        if (static_cast<int32_t>(time) >= static_cast<int32_t>(now)) return SetStatus(0, nullptr);
        return repeating ? CheckRepeatEnd(today, now) : Fail(OVMSG_CAL_ALARM_TIME_PASSED);
    }
    return repeating ? CheckRepeatEnd(today, now) : Fail(OVMSG_CAL_ALARM_PAST);
}

// A repeating appointment takes an alarm while its last occurrence has not begun.
uint16_t COVBCActCal::CheckRepeatEnd(const COVDate& today, const COVTime& now) {
    COVDate end;
    if (uint16_t status = FieldValue(OVSTR_CAL_REPEAT_END, end)) return status;
    // Without an end date the series goes on, so there is always an occurrence to come.
    if (end.IsNull()) return SetStatus(0, nullptr);
    const int32_t day = end, todayNumber = today;
    if (day < todayNumber) return Fail(OVMSG_CAL_ALARM_PAST);
    if (day > todayNumber) return SetStatus(0, nullptr);
    // On the end date itself the start time decides. A series ending today that starts at 10:00
    // (36000) is refused at 11:00 (39600) and accepted at 09:00 (32400). The time can still be
    // empty here, as the caller reads it only when the series also starts today.
    COVTime time;
    if (uint16_t status = FieldValue(OVSTR_CAL_START_TIME, time)) return status;
    if (time.IsNull()) return NeedsField(OVSTR_CAL_START_TIME);
    if (static_cast<int32_t>(time) < static_cast<int32_t>(now)) return Fail(OVMSG_CAL_ALARM_PAST);
    return SetStatus(0, nullptr);
}

// A multi-value contact field leads to the association. With a single-value one, or with no
// contact field but a contact id field, the id is set directly and setOwnField plays no part.
// Having neither field is an error.
uint16_t COVBCActCal::SetActivityContact(const char* contactId, int setOwnField) {
    const std::string id = contactId ? contactId : "";
    COVField* field = nullptr;
    if (GetFieldDef(FieldName(OVSTR_CAL_CONTACT), field)) {
        if (field->IsMultiValued()) return AssociateContact(id, setOwnField);
    } else if (!GetFieldDef(FieldName(OVSTR_CAL_CONTACT_ID), field)) {
        return Fail(OVMSG_CAL_NO_CONTACT_FIELD, {FieldName(OVSTR_CAL_CONTACT_ID), GetName()});
    }
    return SetFieldValue(OVSTR_CAL_CONTACT_ID, id.c_str(), 0, 0);
}

// Writes the link as a new record holding both ids. The activity's id is read first, so nothing is
// created when it cannot be had. The business object is held until the method returns, and assoc
// is used only within that time.
uint16_t COVBCActCal::AssociateContact(const std::string& contactId, int setOwnField) {
    std::string activityId;
    if (uint16_t status = GetIdValue(activityId)) return status;
    HeldBusObj busObj;
    // The error is taken from the object that failed: the model here, then the business object,
    // then the component. Each return value is worked out before busObj releases its object.
    if (uint16_t status = m_pModel->GetBusObj(kCalActionContact, busObj.Get())) return SetStatus(status, m_pModel);
    COVBusComp* assoc = nullptr;
    if (uint16_t status = busObj.Get()->GetBusComp(kCalActionContact, assoc)) return SetStatus(status, busObj.Get());
    if (uint16_t status = assoc->Execute(1, 1, 0)) return SetStatus(status, assoc);
    // Prepared for new records only: there is no first record to go to.
    assoc->Home();
    assoc->ClearErrorMsg();
    if (uint16_t status = assoc->NewRecord(1, nullptr)) return SetStatus(status, assoc);
    const std::pair<std::string, std::string> values[] = {{FieldName(OVSTR_CAL_CONTACT_ID), contactId},
                                                          {kCalActivityIdField, activityId}};
    for (const auto& [name, value] : values)
        if (uint16_t status = assoc->SetFieldValue(name.c_str(), value.c_str(), 0, 0)) {
            // The message is built before the undo, and the lock keeps the undo from replacing the
            // component's own message.
            SetErrorMsg(status, CStringArray{name, GetName()}, assoc);
            assoc->LockErrorMsg();
            assoc->UndoRecord(0);
            assoc->UnLockErrorMsg();
            return status;
        }
    const uint16_t written = assoc->WriteRecord();
    // The unwritten record is undone for a duplicate too. The lock matters here because SetStatus
    // reads the component's message only after the undo.
    if (written) {
        assoc->LockErrorMsg();
        assoc->UndoRecord(0);
        assoc->UnLockErrorMsg();
        if (!IsDuplicate(written)) return SetStatus(written, assoc);
    }
    // Set only once the link exists, newly written or as a duplicate; another write error has
    // returned by now and left the own field alone. If this set fails, its status is answered
    // instead of the duplicate's.
    if (setOwnField)
        if (uint16_t status = SetFieldValue(OVSTR_CAL_CONTACT_ID, contactId.c_str(), 0, 0)) return status;
    // A contact linked already is no failure of the link: it is told as the association's.
    if (written) return Fail(written, {kCalActionContact});
    return SetStatus(0, nullptr);
}
