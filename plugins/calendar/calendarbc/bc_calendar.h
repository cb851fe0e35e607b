// COVBCCalendar, the business component behind the calendar: one employee's appointments of a
// day, a week or a month in memory. Each execution runs its query for the shown range (appointments
// that start in it, are neither excluded nor the records of repeating appointments, and outside the
// day view have a start time), copies every row into its appointment array in the order of start
// date, start time and duration, and merges into it the occurrences its repeating-appointment
// manager generates for the same range, each before the rows of the same three keys.
//
// InitCalendar sets the view (its date, the kind, the working day, grid mode for the calendar grid
// or list mode for the calendar list and the alarm service) and the query of its range; the next
// access executes. Until an employee is chosen the calendar shows the login user's. The methods the
// object manager's alarm service sends ("SetAlarmFilter", "InitCalendar", "IsRecordRepAppt") are
// answered by name.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "plugins/calendar/calendarbc/appt_header.h"
#include "plugins/calendar/calendarbc/bc_act_cal.h"

class COVRepApptMgr;

enum CALENDARTYPE : int { CALENDARTYPE_DAY = 1, CALENDARTYPE_WEEK = 2, CALENDARTYPE_MONTH = 3 };

class COVBCCalendar : public COVBCActCal {
    OV_DECLARE_DYNCREATE(COVBCCalendar)

protected:
    COVBCCalendar();
    ~COVBCCalendar() override;

public:
    // --- The view --------------------------------------------------------------------------------
    // Null dates become today, null times 08:00:00 and 17:00:00 (also two equal times); begin and
    // end are the grid's dates (the range itself when begin < end). The query's status is the
    // result; on success the component is marked not executed and initialised.
    virtual uint16_t InitCalendar(COVDate viewDate, COVDate begin, COVDate end, COVTime dayStart, COVTime dayEnd,
                                  int gridMode, CALENDARTYPE kind);
    // The named search of the range and the sort of start date, start time and duration.
    virtual uint16_t SetCalendarSearchSpec();
    // Tells the calendar's observers that the view date moved (nothing is sent yet).
    virtual void NotifySetCurrentViewDate(const COVDate& date);

    // The query of the current settings again; the manager reads its series again.
    uint16_t InitCalendarReset();
    // 0 before a successful InitCalendar (the outputs untouched), else 1 with the settings.
    int IsInited(COVDate& viewDate, COVDate& begin, COVDate& end, COVTime& dayStart, COVTime& dayEnd, int& gridMode,
                 CALENDARTYPE& kind) const;
    void ResetInited() { m_bInited = 0; }
    // The grid's dates as given, or (no arguments) computed from the view date and kind: a day, the
    // week from its Monday, or the weeks from the Monday on or before the month's first day that
    // hold the month (4, 5 or 6).
    void SetGridBeginEndDate(COVDate begin, COVDate end);
    void SetGridBeginEndDate();
    // A date that is not null becomes the view date.
    void SetCurrentViewDate(const COVDate& date);
    // The current record's start date becomes the view date.
    uint16_t SetCurrentViewDate();
    // The query's range [begin, end): the grid's dates when begin < end, else from the view date
    // and kind (in list mode a week from its Monday, a month from its first day).
    void CalcDateRange(COVDate& begin, COVDate& end);
    void CalcDateRange(std::string& begin, std::string& end);

    // --- The appointment array ----------------------------------------------------------------------
    // Appends the fetched rows, then merges the manager's occurrences; callers empty it first.
    uint16_t BuildApptArray();
    void EmptyApptArray();
    int GetApptCount() const { return static_cast<int>(m_arrAppts.size()); }
    // Null outside the array.
    const COVApptHeader* GetAppt(int index) const {
        return index >= 0 && index < GetApptCount() ? m_arrAppts[static_cast<size_t>(index)].get() : nullptr;
    }
    // A record buffer from an entry: a copy of a row's record, or an occurrence's record built from
    // its series (InitRepApptRec). Nothing is filled without a buffer.
    uint16_t InitApptRec(const COVApptHeader* entry, COVRecord* record);
    // The series' values (the manager positioned on it) with the occurrence's Id, date, time,
    // duration and description.
    uint16_t InitRepApptRec(COVRecord* record, const COVApptHeader* entry);
    // Whether the record (null: the current one) belongs to a repeating appointment.
    int IsRecordRepAppt(COVRecord* record);

    // --- Settings ----------------------------------------------------------------------------------
    // Only appointments with an alarm, from the next execution on.
    void SetAlarmFilter(int on) { m_bAlarmFilter = on ? 1 : 0; }
    int GetAlarmFilter() const { return m_bAlarmFilter; }
    const std::string& GetCurrentEmployeeId() const { return m_strCurrentEmpId; }
    const std::string& GetCurrentEmployeeName() const { return m_strCurrentEmpName; }
    int IsEditableEmployee(const std::string& id) const { return m_setEditableEmps.count(id) ? 1 : 0; }
    COVRepApptMgr* GetRepApptMgr() const { return m_pRepApptMgr; }
    // The id of an override record written for an occurrence -> that occurrence's id.
    void MapOverrideId(const std::string& overrideId, const std::string& occurrenceId) {
        m_mapOverrideIds[overrideId] = occurrenceId;
    }
    const std::map<std::string, std::string>& GetOverrideIds() const { return m_mapOverrideIds; }

    int CanInvokeMethod(const char* name) override;
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    // Empties the array, chooses the login user when no employee is chosen, runs the query with
    // the alarm filter, lets the manager expand the range and builds the array; its three
    // arguments are not used.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;

private:
    // The owner's named search on this component and the manager's Init.
    uint16_t ShowEmployee(const std::string& id);

    int m_bGridMode = 0;
    int m_bInited = 0;
    COVDate m_viewDate;
    CALENDARTYPE m_nKind = CALENDARTYPE_DAY;
    // Made with the calendar and released with it.
    COVRepApptMgr* m_pRepApptMgr = nullptr;
    std::set<std::string> m_setEditableEmps;
    int m_bAlarmFilter = 0;
    COVTime m_dayStart;
    COVTime m_dayEnd;
    std::string m_strCurrentEmpId;
    std::string m_strCurrentEmpName;
    COVDate m_gridBegin;
    COVDate m_gridEnd;
    std::vector<std::unique_ptr<COVApptHeader>> m_arrAppts;
    std::map<std::string, std::string> m_mapOverrideIds;
};
