/*
 * Answers two service calls by name: one collects a day's alarms, the other switches one alarm
 * off. Both open a new calendar object through OpenCalendar, run their steps in a lambda whose
 * first failure becomes the status, and release the object afterwards. FailFrom puts the failing
 * object's messages on the service, and success clears them. The filter or search has to be set
 * before Execute, and Home and CheckActiveRow come before a row is read or changed.
 */
#include "objmgr/model/alarm_mgr.h"

#include "common/date_value.h"
#include "common/method_args.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVOMAlarmMgr, COVService)

namespace {
// Names both the business object that OpenCalendar asks for and the component that GetAlarms opens
// in it.
constexpr uint16_t kCalendarName = 25352;
constexpr uint16_t kCalendarAlarmName = 25337;
// The repository holds no object of that name.
constexpr uint16_t kNoSuchDefinition = 26973;
constexpr uint16_t kAlarmField = 25838;
constexpr uint16_t kStartDateField = 26019;
constexpr uint16_t kStartTimeField = 26020;
constexpr uint16_t kDescriptionField = 25866;
}  // namespace

uint16_t COVOMAlarmMgr::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // A null name becomes an empty text for the comparisons, while the base class still receives
    // the original pointer. A known method with an argument count other than one also goes to the
    // base class.
    const std::string method = name ? name : "";
    if (args.size() == 1) {
        if (ov::EqualsNoCase(method, "GetAlarms")) return GetAlarms(args[0], result);
        if (ov::EqualsNoCase(method, "ClearAlarm")) return ClearAlarm(args[0]);
    }
    return COVService::DoInvokeMethod(name, args, result);
}

uint16_t COVOMAlarmMgr::FailFrom(uint16_t status, COVObjectBase* source) {
    SetErrorMsg(status, nullptr, source);
    return status;
}

uint16_t COVOMAlarmMgr::OpenCalendar(uint16_t busCompName, COVBusObj*& busObj, COVBusComp*& busComp) {
    // When the component cannot be had, busObj is already set, so callers release it whatever the
    // status.
    busObj = nullptr;
    busComp = nullptr;
    if (!m_pModel) return Fail(OVSTAT_NOT_SUPPORTED);
    if (uint16_t status = m_pModel->GetBusObj(kCalendarName, busObj)) return FailFrom(status, m_pModel);
    if (uint16_t status = busObj->GetBusComp(GetLocalString(busCompName).c_str(), busComp)) return FailFrom(status, busObj);
    return 0;
}

uint16_t COVOMAlarmMgr::GetAlarms(const std::string& date, std::string& result) {
    COVDateTime now;
    now.SetToNow();
    std::string stamp;
    now.GetAsString(stamp);
    // Splits the stamp at its first blank into date and time. Without a blank the time is empty,
    // and as no text sorts before an empty one, no repeating appointment is then dropped as over.
    const size_t blank = stamp.find(' ');
    const std::string today = stamp.substr(0, blank);
    const std::string time = blank == std::string::npos ? std::string() : stamp.substr(blank + 1);

    COVBusObj* busObj = nullptr;
    COVBusComp* busComp = nullptr;
    CStringArray alarms;
    uint16_t status = OpenCalendar(kCalendarName, busObj, busComp);
    // Either the object or the component may be the one not defined, so busObj can be set here and
    // is released. ClearErrorMsg removes the messages FailFrom has just recorded.
    if (status == kNoSuchDefinition) {
        // An application whose repository defines no calendar has no alarms to remind of.
        ClearErrorMsg();
        if (busObj) busObj->Release();
        result.clear();
        return 0;
    }
    if (!status) {
        // A return inside the lambda leaves just the lambda, so the release and the packing below
        // run after a failure too.
        status = [&]() -> uint16_t {
            std::string answer;
            CStringArray filter{"ON"};
            if (uint16_t failed = busComp->InvokeMethod("SetAlarmFilter", filter, answer))
                return FailFrom(failed, busComp);
            // The day is passed three times and the current time twice; these positions are what
            // InitCalendar receives, so their order matters.
            CStringArray calendar{date, date, date, time, time, "N", "DAY"};
            if (uint16_t failed = busComp->InvokeMethod("InitCalendar", calendar, answer))
                return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->Execute(0, 0, 0)) return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->Home()) return FailFrom(failed, busComp);
            // No row after Home means a day without alarms, which is a success with an empty list;
            // ClearAlarm treats the same answer as a failure.
            if (busComp->CheckActiveRow()) return 0;
            do {
                std::string flag, startDate, startTime, description, rowId;
                uint16_t failed = busComp->FieldValue(kAlarmField, flag);
                if (!failed) failed = busComp->FieldValue(kStartDateField, startDate);
                if (!failed) failed = busComp->FieldValue(kStartTimeField, startTime);
                if (!failed) failed = busComp->FieldValue(kDescriptionField, description);
                if (!failed) failed = busComp->GetIdValue(rowId);
                if (failed) return FailFrom(failed, busComp);
                // In a do-while, continue jumps to the condition, so NextRecord still moves on and
                // the loop cannot stay on the skipped row.
                if (flag != GetLocalString(OVSTR_FLAG_YES)) continue;
                std::string repeating;
                CStringArray none;
                if (uint16_t failed = busComp->InvokeMethod("IsRecordRepAppt", none, repeating))
                    return FailFrom(failed, busComp);
                // A repeating appointment that is over for today does not ring again.
                if (repeating == GetLocalString(OVSTR_FLAG_YES) && startDate == today && startTime < time) continue;
                // Each appointment adds five elements, so two alarms make ten; a reader of the
                // packed list has to step by five in this order.
                alarms.insert(alarms.end(), {startDate, startTime, description, rowId, repeating});
            } while (busComp->NextRecord() == 0);
            return 0;
        }();
    }
    if (!status) ClearErrorMsg();
    // GetBusObj makes a new object with count 1 on every call, so without this release each
    // request would leave one behind.
    if (busObj) busObj->Release();
    // After a failure midway this packs the rows collected so far, so the status has to be checked
    // before the result is used.
    COVInvokeMethodUtility::ArrayToString(alarms, result);
    return status;
}

uint16_t COVOMAlarmMgr::ClearAlarm(const std::string& rowId) {
    COVBusObj* busObj = nullptr;
    COVBusComp* busComp = nullptr;
    // Unlike in GetAlarms, a missing calendar definition is a failure here, because there is no
    // alarm to clear.
    uint16_t status = OpenCalendar(kCalendarAlarmName, busObj, busComp);
    if (!status) {
        status = [&]() -> uint16_t {
            // The row id is searched as field data, so any text matches only itself.
            if (uint16_t failed = busComp->SetSearchSpec(GetLocalString(OVSTR_ID_FIELD), rowId, 1, 0))
                return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->Execute(0, 0, 0)) return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->Home()) return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->CheckActiveRow()) return FailFrom(failed, busComp);
            // The order is UpdateRecord, then the value, then WriteRecord; a failure in one step
            // returns before the next, so nothing is written after a value was refused.
            if (uint16_t failed = busComp->UpdateRecord()) return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->SetFieldValue(kAlarmField, GetLocalString(OVSTR_FLAG_NO).c_str(), 0, 0))
                return FailFrom(failed, busComp);
            if (uint16_t failed = busComp->WriteRecord()) return FailFrom(failed, busComp);
            return 0;
        }();
    }
    if (!status) ClearErrorMsg();
    if (busObj) busObj->Release();
    return status;
}
