/*
 * Keeps upcoming alarms sorted by time in three parallel lists and shows a reminder box for each
 * one that comes due. Init fetches a day's alarms from the service and feeds them to SetAlarm,
 * which inserts them in order. CheckAlarms, meant to be called repeatedly, limits its own rate,
 * asks the frame manager for the next day when the reminder limit crosses midnight, and then
 * drains the due alarms through GetNextAlarm. An alarm is due once its time is no later than now
 * plus the lead minutes.
 */
#include "uiframe/shell/alarm_mgr.h"

#include <algorithm>

#include "common/method_args.h"
#include "objmgr/model/service.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/ui_clock.h"
#include "uiframe/shell/udf_loader.h"

namespace {
// Date, time, description, id and a "Y" flag for alarms that are local only.
constexpr size_t kFieldsPerAlarm = 5;
}  // namespace

COVAlarmMgr::COVAlarmMgr(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) {}
COVAlarmMgr::~COVAlarmMgr() = default;

void COVAlarmMgr::Init(COVDate& date) {
    // 1.
    m_date = date;
    // 2.
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    COVService* service = nullptr;
    if (!model || model->GetService(kServiceName, service) != 0 || !service) return;
    // 3.
    std::string day, result;
    date.GetAsString(day);
    CStringArray args{day};
    if (service->InvokeMethod("GetAlarms", args, result) != 0) {
        // m_pFrameMgr cannot be null here, because the service was reached through it.
        m_pFrameMgr->ProcessError(service);
        return;
    }
    // 4. A result that does not unpack adds nothing; an incomplete last group is left out.
    CStringArray fields;
    if (!COVInvokeMethodUtility::StringToArray(result.c_str(), fields)) return;
    // With 12 fields, groups start at 0 and 5; a third would need 15 fields, so the last two are
    // ignored.
    for (size_t i = 0; i + kFieldsPerAlarm <= fields.size(); i += kFieldsPerAlarm)
        SetAlarm(fields[i].c_str(), fields[i + 1].c_str(), fields[i + 2].c_str(), fields[i + 3].c_str(),
                 fields[i + 4] == "Y");
}

void COVAlarmMgr::SetAlarm(const char* date, const char* time, const char* description, const char* id,
                           int localOnly) {
    const COVDate day(date ? date : "");
    const COVTime clock(time ? time : "");
    auto when = std::make_unique<COVDateTime>(day.GetYear(), day.GetMonth(), day.GetDay(), clock.GetHour(),
                                              clock.GetMinute(), clock.GetSecond());
    // The key is taken before the object is moved into the list, which leaves the pointer empty.
    const long long key = OVDateTimeKey(*when);
    // Finds the first later alarm, so one with an equal time goes behind those already there. The
    // same offset is used for all three lists to keep them in step.
    size_t at = 0;
    while (at < m_alarmTimes.size() && OVDateTimeKey(*m_alarmTimes[at]) <= key) ++at;
    const auto offset = static_cast<std::ptrdiff_t>(at);
    m_alarmTimes.insert(m_alarmTimes.begin() + offset, std::move(when));
    m_descriptions.insert(m_descriptions.begin() + offset, description ? description : "");
    m_ids.insert(m_ids.begin() + offset, id ? id : "");
    if (localOnly) m_localIds.insert(id ? id : "");
}

// The index must be valid. m_localIds is left alone, so callers drop the id from it themselves.
void COVAlarmMgr::RemoveAt(size_t index) {
    const auto offset = static_cast<std::ptrdiff_t>(index);
    m_alarmTimes.erase(m_alarmTimes.begin() + offset);
    m_descriptions.erase(m_descriptions.begin() + offset);
    m_ids.erase(m_ids.begin() + offset);
}

// Removes the first entry with this id from the lists here, without telling the service; an
// unknown id is harmless.
void COVAlarmMgr::ClearAlarm(const char* id) {
    const std::string text = id ? id : "";
    auto it = std::find(m_ids.begin(), m_ids.end(), text);
    if (it != m_ids.end()) RemoveAt(size_t(it - m_ids.begin()));
    m_localIds.erase(text);
}

int COVAlarmMgr::LeadMinutes() {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    return prefs ? prefs->GetCalendarDefAlarmReminder() : kDefaultLeadMinutes;
}

COVDateTime COVAlarmMgr::ReminderLimit() {
    COVDateTime limit = OVUiNow();
    limit.AddTime(0, LeadMinutes(), 0);
    return limit;
}

// Replaces the first %1, %2 and %3 with time, description and current time. A repeated placeholder
// stays as written: "%1, %1" becomes "10:00, %1". Inserted values are not scanned again, so a "%3"
// inside a description is kept.
std::string COVAlarmMgr::FormatReminder(const std::string& pattern, const std::string& when,
                                        const std::string& description, const std::string& now) {
    const std::string* values[] = {&when, &description, &now};
    bool used[3] = {false, false, false};
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
            const int n = pattern[i + 1] - '1';
            if (!used[n]) {
                used[n] = true;
                out += *values[n];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

int COVAlarmMgr::GetNextAlarm(std::string& when, std::string& description) {
    if (m_alarmTimes.empty()) return 0;
    // With a lead of 15 minutes at 9:50 the limit is 10:05, so a 10:00 alarm is due. Checking the
    // front is enough because the list is sorted.
    if (OVDateTimeKey(ReminderLimit()) < OVDateTimeKey(*m_alarmTimes.front())) return 0;
    m_alarmTimes.front()->GetAsFormattedString(when);
    description = m_descriptions.front();
    // A copy, because RemoveAt destroys the list's own string.
    const std::string id = m_ids.front();
    // The erase doubles as the test: 0 means the id was not local, so the service has to be told
    // that the alarm is done.
    if (m_localIds.erase(id) == 0) {
        COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
        COVService* service = nullptr;
        if (model && model->GetService(kServiceName, service) == 0 && service) {
            CStringArray args{id};
            std::string result;
            if (service->InvokeMethod("ClearAlarm", args, result) != 0) m_pFrameMgr->ProcessError(service);
        }
    }
    // Removed even if the service call failed; otherwise the loop in CheckAlarms would get the
    // same alarm again and again.
    RemoveAt(0);
    return 1;
}

void COVAlarmMgr::CheckAlarms() {
    // 1. Unsigned, so that the tick count's wrap-around does not matter.
    const uint32_t now = ovui::system().tickCount();
    // For example, a last check at 0xFFFFFFF0 and a count of 0x10 now give a difference of 32.
    if (now - m_nLastCheck < kCheckInterval) return;
    // 2.
    const COVDateTime limit = ReminderLimit();
    const COVDate limitDay(limit.GetYear(), limit.GetMonth(), limit.GetDay());
    // At 23:50 with a lead of 15 minutes the limit is 00:05 tomorrow, so the new day is requested
    // before midnight and its early alarms can still be announced in time.
    if (limitDay.GetDayNumber() > m_date.GetDayNumber() && m_pFrameMgr) {
        std::string day;
        limitDay.GetAsString(day);
        m_pFrameMgr->InitAlarmMgr(day.c_str());
    }
    // 3.
    std::string when, description;
    while (GetNextAlarm(when, description)) {
        std::string current;
        OVUiNow().GetAsFormattedString(current);
        const std::string text = FormatReminder(GetLocalString(kReminderText), when, description, current);
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        // A system-modal box is application-modal and stays on top.
        ovui::Prompt::instance().messageBox(nullptr, text, GetLocalString(kReminderCaption),
                                            ovui::MB_OK | ovui::MB_ICONEXCLAMATION | ovui::MB_SYSTEMMODAL);
    }
    // 4.
    m_nLastCheck = ovui::system().tickCount();
}
