// COVBCCalendar, the business component behind the calendar: one employee's appointments of a
// day, a week or a month in memory. Each execution runs its query for the shown range (appointments
// that start in it, are neither excluded nor the records of repeating appointments, and outside the
// day view have a start time), copies every row into its appointment array in the order of start
// date, start time and duration, and merges into it the occurrences its repeating-appointment
// manager generates for the same range, each before the rows of the same three keys.
//
// InitCalendar sets the view (its date, the kind, the working day, grid mode for the calendar grid
// or list mode for the calendar list and the alarm service) and the query of its range; the next
// access executes. Until an employee is chosen the calendar shows the login user's; another
// employee is shown only when the user may view that calendar (SetAvailCalendars), and changed
// only when the user may edit it. The applets and the alarm service reach it by method names
// (DoInvokeMethod); the record machinery reaches the array through the Sql* overrides, and the
// calendar list hears of its duration bars through generic notifications.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/object_base.h"
#include "plugins/calendar/calendarbc/appt_header.h"
#include "plugins/calendar/calendarbc/bc_act_cal.h"
#include "plugins/calendar/calendarbc/cal_bookmark.h"

class COVBCBookmark;
class COVRepApptMgr;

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
    // "SetCurrentViewDate" with the date's canonical text (list mode, notifications on).
    virtual void NotifySetCurrentViewDate(const COVDate& date);
    // The duration bars of the calendar list (nothing in grid mode or with notifications off):
    // all of them ("DurWndApptData"), the current record's ("DurWndApptDataAppend"), its removal
    // ("DeleteApptDurBar" with the id the list knows it by and its start date), and both.
    virtual void NotifyPopulateApptDurBar();
    virtual void NotifyAddRecordApptDurBar();
    virtual void NotifyDeleteRecordApptDurBar();
    virtual void NotifyUpdateRecordApptDurBar();
    // The current record's bar: start date, start time, end time, duration and id, packed.
    uint16_t GetRecordDurWndApptData(std::string& out);
    // Every record's bar in array order; the component's state is restored afterwards.
    uint16_t GetDurWndApptData(CStringArray& out);

    // --- The calendars the user may see and change ------------------------------------------------
    // Once per component: the login user, the employees below a manager's primary position (when
    // the system preference allows) and those who share their calendar with the user.
    uint16_t SetAvailCalendars();
    void GetAvailEmpName(CStringArray& out) const { out = m_arrViewableNames; }
    void GetAvailEmpId(CStringArray& out) const { out = m_arrViewableIds; }
    // Shows that employee's calendar; an id the user may not view is refused (reply "NOTOK").
    uint16_t SetEmployeeId(const char* id);
    // The occurrence id an override record's id was written for, else the id itself.
    void GetOverrideMappedId(const char* id, std::string& out) const;
    int IsRepApptId(const char* id, std::string& seriesId) const;
    int IsRecordRepApptOverride(COVRecord* record);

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

    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;
    uint16_t CreateBookmark(COVBCBookmark*& bookmark, int withChildren) override;
    uint16_t GotoBookmark(COVBCBookmark* bookmark, int ignoreContext, int withChildren) override;
    using COVBusComp::GotoBookmark;
    int CanDeferDelete() override { return 0; }
    int CanMergeRecords() override { return 0; }
    int CanDelete() override;
    int CanInsert(int strict) override;
    int CanUpdate(int strict) override;
    int CanUpdate(const char* field) override;
    void NotifyExecute() override;
    void NotifyNewData() override;
    void NotifyNewData(const char* field) override;
    void NotifyNewRecordData() override;
    uint16_t OnActiveRowChanged() override;
    uint16_t OnDeleteRecord() override;
    uint16_t OnWriteRecord() override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void NotifyDeleteRecord(int before, int rowsKept) override;
    void NotifyNewRecord(int before) override;
    void RegInternalFields() override;
    uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before) override;
    uint16_t SqlCurrentRecord(COVRecord* record) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlEnd(COVRecord* record) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    int SqlGetNumRows(long& rows) override;
    uint16_t SqlGetRowNum(COVRecord* record, long& rowNumber) override;
    uint16_t SqlHome(COVRecord* record) override;
    uint16_t SqlNewRecord(COVRecord* record, int before, const char* id) override;
    uint16_t SqlNextRecord(COVRecord* record) override;
    uint16_t SqlPositionById(std::string& id, COVRecord* record) override;
    uint16_t SqlPositionByRowNum(long rowNumber, COVRecord* record) override;
    uint16_t SqlPositionOnRec(COVRecord* record) override;
    uint16_t SqlPriorRecord(COVRecord* record) override;
    uint16_t SqlRedoRecord() override { return 0; }
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlSetSearchSpec(const char* field, const char* spec, int option) override;
    using COVBCActCal::SqlSetSearchSpec;
    uint16_t SqlSetSortSpec(const char* spec, int force) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlUpdateRecord(COVRecord* record) override;
    uint16_t SqlWriteRecord() override;
    // Empties the array, chooses the login user when no employee is chosen, runs the query with
    // the alarm filter, lets the manager expand the range and builds the array; its three
    // arguments are not used.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;

private:
    // The owner's named search on this component and the manager's Init.
    uint16_t ShowEmployee(const std::string& id);
    // The entry at index current (with its buffer filled), or status when there is none.
    uint16_t MoveTo(int index, COVRecord* record);
    // The first entry of that id, from the current one; -1 when there is none.
    int FindAppt(const std::string& id) const;
    // Adds an employee met for the first time to the viewable lists.
    void AddViewable(const std::string& id, const std::string& name, int editable);
    // The rows of a component of the definitions, one field searched with a literal.
    uint16_t ReadEmployees(uint16_t busCompId, const CStringArray& fields, uint16_t searchField,
                           const std::string& value, int forwardOnly, const std::function<void(const CStringArray&)>& row);
    // The field rules of SqlSetFieldValue, with the guards held by the caller.
    uint16_t SetFieldWithRules(const char* field, const char* value);
    // The duration of the record (the manager's value for an occurrence edit).
    uint16_t RecordValue(int occurrenceEdit, COVRecord* row, uint16_t nameId, std::string& value);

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
    int m_nCurrent = -1;
    CStringArray m_arrViewableIds;
    CStringArray m_arrViewableNames;
    // The notifications' flags: the record deleted was repeating, the bars of a changed time are
    // due, an execution's bars are being sent.
    int m_bDeletedRepeating = 0;
    int m_bRefreshDurBar = 0;
    int m_bNotifyingExecute = 0;
    // The field rules running (the frequency's, the repeating flag's).
    int m_bFrequencyRule = 0;
    int m_bRepeatingRule = 0;
};
