// COVAlarmMgr, the calendar's reminders: the pending alarms of the loaded day in date-time order,
// read from the object manager's alarm service ("GetAlarms"), and on the idle pass, at most once a
// minute, every alarm within the reminder lead time shown in a message box after a warning beep;
// a shown alarm is switched off in the database ("ClearAlarm") unless it is an occurrence of a
// repeating appointment or was set as local. The frame manager owns the one instance.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "datamgr/repository/ov_object.h"

class COVFrameMgr;

class COVAlarmMgr : public COVObject {
public:
    static constexpr uint32_t kCheckInterval = 60000;
    static constexpr uint16_t kReminderText = 20513, kReminderCaption = 25287;
    static constexpr int kDefaultLeadMinutes = 5;
    static constexpr const char* kServiceName = "COVOMAlarmMgr";

    explicit COVAlarmMgr(COVFrameMgr* frameMgr);
    ~COVAlarmMgr() override;

    // The date's alarms added from the service (nothing removed).
    void Init(COVDate& date);
    // One alarm (canonical date and time texts) before the first that is later.
    void SetAlarm(const char* date, const char* time, const char* description, const char* id, int localOnly);
    // The first pending alarm with exactly that id, and the id's local mark.
    void ClearAlarm(const char* id);
    void CheckAlarms();
    // The first alarm taken off the list when it is due: 1 with its date-time (display form) and
    // description, else 0.
    int GetNextAlarm(std::string& when, std::string& description);

    // The pending alarms, in order, and the date loaded last.
    int GetCount() const { return int(m_alarmTimes.size()); }
    const COVDateTime& GetAlarmTime(int index) const { return *m_alarmTimes[size_t(index)]; }
    const std::string& GetDescription(int index) const { return m_descriptions[size_t(index)]; }
    const std::string& GetId(int index) const { return m_ids[size_t(index)]; }
    int IsLocal(const std::string& id) const { return m_localIds.count(id) ? 1 : 0; }
    const COVDate& GetDate() const { return m_date; }

    // The reminder's text: the first %1, %2 and %3 of the template filled in one pass, the values
    // never read again.
    static std::string FormatReminder(const std::string& pattern, const std::string& when,
                                      const std::string& description, const std::string& now);

private:
    int LeadMinutes();
    // now plus the lead time.
    COVDateTime ReminderLimit();
    void RemoveAt(size_t index);

    std::vector<std::unique_ptr<COVDateTime>> m_alarmTimes;
    CStringArray m_descriptions;
    CStringArray m_ids;
    std::set<std::string> m_localIds;
    COVDate m_date;
    COVFrameMgr* m_pFrameMgr;
    uint32_t m_nLastCheck = 0;
};
