// COVBCActivity, the activities as a list: the records that make up repeating appointments (the
// series and their override records) are not among them, and a field set keeps an activity's
// fields consistent:
// - a start time set where there was none gives the preference Calendar/DefaultAppointmentDuration
//   as duration, a start time cleared clears it, and a duration cleared on a timed appointment
//   becomes text 25693;
// - the repeat end date lies after the start date (27215);
// - the exclusion flag and the repeating flag are never both set (27240);
// - "Status" and "Done" follow each other: the status whose code is "Done" fills "Done" with the
//   time of day, another status empties it, and a "Done" set sets that status.
#pragma once
#include <cstdint>
#include <string>

#include "plugins/calendar/calendarbc/bc_act_cal.h"

class COVBCActivity : public COVBCActCal {
    OV_DECLARE_DYNCREATE(COVBCActivity)

protected:
    COVBCActivity() = default;
    ~COVBCActivity() override = default;

public:
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

protected:
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

private:
    // The checks before a value is stored; value may become the one to store, oldStartTime holds
    // the start time before a start time is set.
    uint16_t CheckBeforeSet(const std::string& field, std::string& value, std::string& oldStartTime);
    // What follows a stored value.
    uint16_t UpdateAfterSet(const std::string& field, const std::string& value, const std::string& oldStartTime,
                            const std::string& preferred);
};
