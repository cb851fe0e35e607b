// COVBCCalAct, the activities of one day beside the calendar: the method "InitCalAct" with a date
// ("%m/%d/%Y") narrows the component to that day's activities that neither repeat nor have a start
// time, from its next query on.
#pragma once
#include <cstdint>
#include <string>

#include "common/date_value.h"
#include "plugins/calendar/calendarbc/bc_act_cal.h"

class COVBCCalAct : public COVBCActCal {
    OV_DECLARE_DYNCREATE(COVBCCalAct)

protected:
    COVBCCalAct() = default;
    ~COVBCCalAct() override = default;

public:
    // Keeps the date, puts the day's search on the SQL object and marks the component not
    // executed, so the next access queries again.
    void InitCalAct(COVDate date);
    const COVDate& GetListDate() const { return m_date; }

protected:
    // "InitCalAct" without an argument gives 27168 and changes nothing.
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    COVDate m_date;
};
