// COVOMAlarmMgr, the service that reads and clears calendar alarms for the user interface's
// reminders. "GetAlarms" (a date) answers the day's appointments with an alarm as one packed list
// of five texts each: start date, start time, description, row id and whether the appointment
// repeats; a repeating appointment of today whose time has passed is left out. "ClearAlarm" (a
// row id) switches that appointment's alarm off. The calendar component restricts itself to the
// day through its own methods "SetAlarmFilter" and "InitCalendar".
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/model/service.h"

class COVBusComp;
class COVBusObj;

class COVOMAlarmMgr : public COVService {
    OV_DECLARE_DYNCREATE(COVOMAlarmMgr)

protected:
    ~COVOMAlarmMgr() override = default;
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    uint16_t GetAlarms(const std::string& date, std::string& result);
    uint16_t ClearAlarm(const std::string& rowId);
    // The calendar object and its component of that name; the failing object's messages on
    // this service.
    uint16_t OpenCalendar(uint16_t busCompName, COVBusObj*& busObj, COVBusComp*& busComp);
    // The status with source's messages behind it.
    uint16_t FailFrom(uint16_t status, COVObjectBase* source);
};
