// COVRepApptMgr, the repeating appointments of the calendar. A repeating appointment is one
// activity record, its series (repeating flag "Y", a repeat frequency, a start, a duration and an
// optional repeat end date); its occurrences are never stored. The manager reads one employee's
// series and override records over the calendar's own definition and expands them into the
// occurrences of a date range:
// - daily, weekly on the start's weekday, monthly and every three months from the start date (the
//   day cut to the month's length), yearly on the start's month and day in each year (29 February
//   is 28 February in other years);
// - an override record ("UPDATE"/"NUPDATE", "DELETE"/"NDELETE", its series in the series id
//   field) changes or removes its series' occurrence on each date it expands to; an override of
//   another type is a series of its own.
// The occurrences are ordered by date, start time and duration, ties in the order the records were
// read (their creation); each is named by its occurrence id, the series' Id followed by the date
// ("%m/%d/%Y").
//
// It also carries out the edits of single occurrences the calendar passes to it: a delete ends the
// series before the occurrence (deletes it at its first); a change that stops the repeating makes
// the occurrence a plain appointment with a "DELETE" override in the series; another change of a
// later occurrence splits the series there.
//
// Only the calendar makes a manager, with itself, and wires it (SetOwner) after SqlCreate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/calendar/calendarbc/appt_header.h"
#include "plugins/calendar/calendarbc/bc_act_cal.h"

class COVBCCalendar;
class COVQuery;

// The shown employee into a new record of target; a name the record only shows (joined or
// computed) is left to the employee id.
uint16_t OVSetOwnerFields(COVSqlObj* target, const std::string& idField, const std::string& id,
                          const std::string& nameField, const std::string& name);

class COVRepApptMgr : public COVBCActCal {
    friend class COVBCCalendar;

public:
    // The kinds of repeat frequency.
    enum class Repeat { None, Daily, Weekly, Monthly, Quarterly, Yearly };

    // --- Called by the calendar -----------------------------------------------------------------
    // The owner's appointments only, and a query.
    uint16_t Init(const std::string& employeeId);
    // The next expansion queries again.
    void Invalidate() { m_bStale = 1; }
    // The occurrences of [begin, end], both included; the error stack is cleared on success. Any
    // failure leaves no occurrence.
    uint16_t GenRepAppts(const COVDate& begin, const COVDate& end);
    // Steps through the occurrences in order (first non-zero starts again); 1 while one is given.
    int EnumRepAppts(int first, COVDate& date, COVTime& time, int& duration, std::string& description,
                     std::string& occurrenceId);
    // 1 when id names an occurrence of the last expansion; seriesId receives the series' Id.
    int IsRepApptId(const char* id, std::string& seriesId) const;
    // The manager on the series of entry (null: the occurrence EnumRepAppts gave last).
    uint16_t PositionOnAppt(const COVApptHeader* entry);
    // Writes a "DELETE" override of the current series for date ("%m/%d/%Y").
    uint16_t OverrideRepAppt(const char* date);
    // After the calendar wrote a record following OverrideRepAppt: record (and entry, when given)
    // take the new record's Id, and the calendar maps that Id to the occurrence's.
    uint16_t ProcessOverrideRec(COVRecord* record, COVApptHeader* entry);

    // --- What the expansion gave (for the calendar and tests) ------------------------------------
    size_t GetRepApptCount() const { return m_arrRepAppts.size(); }
    const COVApptHeader& GetRepAppt(size_t index) const { return m_arrRepAppts[index]; }
    // The occurrence EnumRepAppts gave last, or null.
    const COVApptHeader* CursorAppt() const {
        return m_nEnumCursor >= 0 && static_cast<size_t>(m_nEnumCursor) < m_arrRepAppts.size()
                   ? &m_arrRepAppts[static_cast<size_t>(m_nEnumCursor)]
                   : nullptr;
    }
    // The frequency's kind: its list-of-values code, else the value shown.
    uint16_t TranslateFrequency(const std::string& value, Repeat& kind);

    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

protected:
    COVRepApptMgr() = default;
    ~COVRepApptMgr() override;

    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlPositionById(std::string& id, COVRecord* record) override;
    uint16_t SqlWriteRecord() override;

private:
    // One record of the walk, as the expansion reads it.
    struct Series;
    // The entries of one day of the range, in the order they were added (indexes into m_arrMade);
    // sorted by time and duration when the range is assembled, which keeps ties in that order.
    using DayList = std::vector<uint32_t>;

    void SetOwner(COVBCCalendar* owner, COVSqlObj* ownerSqlObj) {
        m_pOwner = owner;
        m_pOwnerSqlObj = ownerSqlObj;
    }
    int OwnerAlarmFilter() const;
    // The occurrence dates of one record within the range, each added to the date map.
    uint16_t ExpandSeries(const Series& series, Repeat kind);
    uint16_t AddApptToDateMap(int32_t day, const Series& series);
    // Removes the entry of that Id from the day's list (the expansion itself does not use it).
    void DeleteApptFromDateMap(int32_t day, const char* id);
    // Whether the owner's search keeps the entry; a record that cannot be built or evaluated
    // keeps it.
    bool PassesFilter(const COVApptHeader& entry);
    void EmptyRepApptArray();
    // The auxiliary SQL object, made and prepared for new records on first use.
    uint16_t AuxSqlObj(COVSqlObj*& sqlObj);
    // The edited value of every field of the manager's record that is worth copying into a new
    // record (no join, active, not calculated, with a value), except the names left out.
    uint16_t CopyEditedFields(COVSqlObj* target, const std::vector<std::string>& leftOut);
    // The owner's start date (its current record) and the start date stored in the owner's
    // current work-set record.
    uint16_t OwnerDates(std::string& occurrenceDate, std::string& oldDate);

    int m_nQueryStamp = 0;
    int m_bFound = 0;
    int m_bOverrideWritten = 0;
    int m_bStale = 1;
    int m_nEnumCursor = -1;
    COVSqlObj* m_pAuxSqlObj = nullptr;
    COVBCCalendar* m_pOwner = nullptr;
    COVSqlObj* m_pOwnerSqlObj = nullptr;
    // The owner's search, parsed for the occurrences while an expansion runs (null: none).
    std::unique_ptr<COVQuery> m_pFilterQuery;
    // The occurrences of the last expansion, in order.
    std::vector<COVApptHeader> m_arrRepAppts;
    // Where each day's occurrences begin in m_arrRepAppts (one more for the end), from m_nBegin.
    std::vector<uint32_t> m_arrDayStart;
    int32_t m_nBegin = 0;
    int32_t m_nEnd = -1;
    // While an expansion runs: the date map (a list per day of the range) and the entries made.
    std::vector<DayList> m_arrDateMap;
    std::vector<COVApptHeader> m_arrMade;
    // For each entry made, whether the owner's search left it out: it stays in its day's list, so
    // that an override of its date still finds it, and is not assembled.
    std::vector<char> m_arrLeftOut;
};
