// COVBCActCal, the base of the calendar's activity components. It keeps the repeating flag, the
// override type and the series id active for every query (the repeating appointments need them
// whatever an applet shows), and guards an activity's alarm and repeat frequency when a field is
// set:
// - an alarm is switched on only for an appointment that has not begun yet, unless it still
//   repeats (27127, 27128; 27152 when the start date or time it needs is empty);
// - a repeat frequency sets the repeating flag, and clearing it also clears the repeat end date;
// - moving the start of an appointment with an alarm into the past stores the start, switches the
//   alarm off and answers 27143 (not for a repeating appointment).
// SetActivityContact links a contact to the current activity: in its own contact id field, or,
// where the contact field is a multi-value field, as a record of "Action Contact".
#pragma once
#include <cstdint>
#include <string>

#include "plugins/appbase/bc_base.h"
#include "plugins/calendar/calendarbc/cal_names.h"

class COVDate;
class COVTime;

class COVBCActCal : public COVBCBase {
    OV_DECLARE_DYNCREATE(COVBCActCal)

protected:
    COVBCActCal() = default;
    ~COVBCActCal() override = default;

public:
    // setOwnField 0 leaves this record's contact id as it is where the contact is associated. A
    // duplicate association (27346, 27347) still sets the own field, then answers the duplicate
    // with "Action Contact".
    virtual uint16_t SetActivityContact(const char* contactId, int setOwnField);

protected:
    void RegInternalFields() override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

    // The alarm rule for the current record, with today and the time of day taken once.
    uint16_t CheckSetAlarmTime();

    // --- Helpers of the activity components -----------------------------------------------------
    // The name of a field, from its text number.
    const std::string& FieldName(uint16_t nameId) const { return GetLocalString(nameId); }
    // The field's display name, else its name (also for a field the component lacks).
    std::string DisplayName(uint16_t nameId) const;
    // A flag value that means yes (the text 26707, compared without regard to case).
    int IsYesValue(const std::string& value) const { return IsLocalString(value.c_str(), OVSTR_CAL_YES); }

private:
    // Whether an appointment starting at date and time has begun (an empty date always has).
    static bool HasBegun(const COVDate& date, const COVTime& time, const COVDate& today, const COVTime& now);
    uint16_t CheckRepeatEnd(const COVDate& today, const COVTime& now);
    uint16_t NeedsField(uint16_t emptyField);
    // The association path of SetActivityContact.
    uint16_t AssociateContact(const std::string& contactId, int setOwnField);
};
