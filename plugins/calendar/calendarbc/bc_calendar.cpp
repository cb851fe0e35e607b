/*
 * Keeps one employee's calendar in memory: the view settings give a date range, the range gives a
 * query, and an execution turns the rows and the generated occurrences into one ordered array.
 * InitCalendar stores the settings and sets the search; the reading waits for SqlExecute.
 * CalcDateRange serves both the search text and the occurrence manager, so rows and occurrences
 * cover the same days. The manager shares the calendar's SQL object and has to be created, given
 * its owner and initialised with the employee before it generates anything.
 */
#include "plugins/calendar/calendarbc/bc_calendar.h"

#include "common/number_value.h"
#include "common/string_utils.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "plugins/calendar/calendarbc/cal_clock.h"
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"

OV_IMPLEMENT_DYNCREATE(COVBCCalendar, COVBCActCal)

namespace {

// The Monday on or before date (a Sunday goes back six days).
COVDate WeekStart(const COVDate& date) {
    // GetDayOfWeek counts from Sunday as 0, so a Wednesday (3) goes back two days and a Monday (1)
    // none.
    const int weekday = date.GetDayOfWeek();
    return COVDate(date.GetDayNumber() - (weekday == 0 ? 6 : weekday - 1));
}

COVDate FirstOfMonth(const COVDate& date) { return COVDate(date.GetYear(), date.GetMonth(), 1); }

}  // namespace

COVBCCalendar::COVBCCalendar() : m_pRepApptMgr(new COVRepApptMgr) {}

COVBCCalendar::~COVBCCalendar() {
    EmptyApptArray();
    m_pRepApptMgr->Release();
}

uint16_t COVBCCalendar::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBCActCal::SqlCreate(def, busObj, kind, sqlObj)) return status;
    m_setEditableEmps.insert(GetLoginId());
    // The base call comes first because SetOwner hands m_pSqlObj to the manager, which then shares
    // it with the calendar.
    if (uint16_t status = m_pRepApptMgr->SqlCreate(def, busObj, 0, nullptr)) return SetStatus(status, m_pRepApptMgr);
    m_pRepApptMgr->SetOwner(this, m_pSqlObj);
    return 0;
}

// --- The view ------------------------------------------------------------------------------------------

uint16_t COVBCCalendar::InitCalendar(COVDate viewDate, COVDate begin, COVDate end, COVTime dayStart, COVTime dayEnd,
                                     int gridMode, CALENDARTYPE kind) {
    COVDate today;
    COVTime now;
    OVCalendarNow(today, now);
    for (COVDate* date : {&viewDate, &begin, &end})
        if (date->IsNull()) *date = today;
    if (dayStart.IsNull()) dayStart = COVTime(8, 0, 0);
    if (dayEnd.IsNull()) dayEnd = COVTime(17, 0, 0);
    // Equality is tested after the defaults because a default can cause it: a day start of 17:00
    // with a null end becomes 17:00 to 17:00, and then both fall back to 08:00 and 17:00.
    if (static_cast<int32_t>(dayStart) == static_cast<int32_t>(dayEnd)) {
        dayStart = COVTime(8, 0, 0);
        dayEnd = COVTime(17, 0, 0);
    }
    m_viewDate = viewDate;
    m_dayStart = dayStart;
    m_dayEnd = dayEnd;
    m_gridBegin = begin;
    m_gridEnd = end;
    m_bGridMode = gridMode ? 1 : 0;
    m_nKind = kind;
    // The search is built from the members, so all of them are stored before it. If it fails, the
    // new settings stay but m_bInited is not set here.
    if (uint16_t status = SetCalendarSearchSpec()) return status;
    SetExecuted(0);
    m_bInited = 1;
    return 0;
}

uint16_t COVBCCalendar::InitCalendarReset() {
    if (uint16_t status = SetCalendarSearchSpec()) return status;
    m_pRepApptMgr->Invalidate();
    SetExecuted(0);
    return 0;
}

int COVBCCalendar::IsInited(COVDate& viewDate, COVDate& begin, COVDate& end, COVTime& dayStart, COVTime& dayEnd,
                            int& gridMode, CALENDARTYPE& kind) const {
    if (!m_bInited) return 0;
    viewDate = m_viewDate;
    begin = m_gridBegin;
    end = m_gridEnd;
    dayStart = m_dayStart;
    dayEnd = m_dayEnd;
    gridMode = m_bGridMode;
    kind = m_nKind;
    return 1;
}

void COVBCCalendar::SetGridBeginEndDate(COVDate begin, COVDate end) {
    m_gridBegin = begin;
    m_gridEnd = end;
}

void COVBCCalendar::SetGridBeginEndDate() {
    if (m_viewDate.IsNull()) return;
    switch (m_nKind) {
    case CALENDARTYPE_DAY:
        m_gridBegin = m_viewDate;
        // The end is exclusive in each kind, so a single day is stored as its date and the day
        // after.
        m_gridEnd = COVDate(m_viewDate.GetDayNumber() + 1);
        break;
    case CALENDARTYPE_WEEK:
        m_gridBegin = WeekStart(m_viewDate);
        m_gridEnd = COVDate(m_gridBegin.GetDayNumber() + 7);
        break;
    case CALENDARTYPE_MONTH: {
        const COVDate first = FirstOfMonth(m_viewDate);
        const int weekday = first.GetDayOfWeek();
        // The days shown before the first of the month: 3 when it falls on a Thursday (4), 6 when
        // it falls on a Sunday.
        const int offset = weekday == 0 ? 6 : weekday - 1;
        // Worked for the week count below: 31 days from a Sunday give 31 + 6 - 1 = 36, above 34,
        // so six weeks; 30 days from a Saturday give 30 + 5 - 1 = 34, which still fits five.
        const int days = first.GetDaysInMonth();
        // A 28-day month from a Monday fills four weeks; a month reaching past five weeks six.
        const int weeks = days + offset - 1 == 27 ? 4 : days + offset - 1 > 34 ? 6 : 5;
        m_gridBegin = COVDate(first.GetDayNumber() - offset);
        m_gridEnd = COVDate(m_gridBegin.GetDayNumber() + 7 * weeks);
        break;
    }
    }
}

void COVBCCalendar::SetCurrentViewDate(const COVDate& date) {
    if (date.IsNull()) return;
    m_viewDate = date;
    NotifySetCurrentViewDate(m_viewDate);
}

uint16_t COVBCCalendar::SetCurrentViewDate() {
    COVDate date;
    if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, date)) return status;
    // A null start date is ignored by the other overload, so the view date stays and the result is
    // still 0.
    SetCurrentViewDate(date);
    return 0;
}

// The grid's dates win only when they form a real range. InitCalendar turns two null grid dates
// into today, and today to today is no range, so the view date and kind decide in that case.
void COVBCCalendar::CalcDateRange(COVDate& begin, COVDate& end) {
    if (!m_gridBegin.IsNull() && !m_gridEnd.IsNull() && m_gridBegin.GetDayNumber() < m_gridEnd.GetDayNumber()) {
        begin = m_gridBegin;
        end = m_gridEnd;
        return;
    }
    // Without a view date both ends are null, which SqlExecute tests before it counts the end back
    // by a day.
    if (m_viewDate.IsNull()) {
        begin = COVDate();
        end = COVDate();
        return;
    }
    if ((m_nKind == CALENDARTYPE_WEEK || m_nKind == CALENDARTYPE_MONTH) && m_bGridMode) {
        // This stores the computed weeks in the members, so later calls find a valid grid range
        // and return it at once. The list branches below leave the members as they are.
        SetGridBeginEndDate();
        begin = m_gridBegin;
        end = m_gridEnd;
    } else if (m_nKind == CALENDARTYPE_WEEK) {
        begin = WeekStart(m_viewDate);
        end = COVDate(begin.GetDayNumber() + 7);
    } else if (m_nKind == CALENDARTYPE_MONTH) {
        begin = FirstOfMonth(m_viewDate);
        // The first of the month plus its length is the first of the next: 1 April plus 30 days
        // gives 1 May, the exclusive end.
        end = COVDate(begin.GetDayNumber() + begin.GetDaysInMonth());
    } else {
        begin = m_viewDate;
        end = COVDate(m_viewDate.GetDayNumber() + 1);
    }
}

void COVBCCalendar::CalcDateRange(std::string& begin, std::string& end) {
    COVDate first, last;
    CalcDateRange(first, last);
    first.GetAsString(begin);
    last.GetAsString(end);
}

uint16_t COVBCCalendar::SetCalendarSearchSpec() {
    const std::string& date = FieldName(OVSTR_CAL_START_DATE);
    const std::string& time = FieldName(OVSTR_CAL_START_TIME);
    const std::string& duration = FieldName(OVSTR_CAL_DURATION);
    const std::string& repeating = FieldName(OVSTR_CAL_REPEATING);
    const std::string& excluded = FieldName(OVSTR_CAL_EXCLUDE);
    std::string begin, end;
    CalcDateRange(begin, end);
    // The dates enter as the canonical texts of dates, never as a caller's text.
    std::string spec = date + " >= '" + begin + "' AND " + date + " < '" + end;
    // Both alternatives begin with the quote that closes the end date and finish with the bracket
    // that opens the exclusion test; a changed alternative must keep the two.
    spec += m_nKind == CALENDARTYPE_DAY ? "' AND (" : "' AND " + time + " IS NOT NULL AND (";
    spec += excluded + " = 'N' OR " + excluded + " IS NULL) AND (" + repeating + " = 'N' OR " + repeating + " IS NULL)";
    if (uint16_t status = SqlSetNamedSearch(FieldName(OVSTR_CAL_RANGE_SEARCH).c_str(), spec.c_str(), 1)) return status;
    // BuildApptArray merges without sorting, so this order has to stay the one GoesBefore compares
    // by.
    return SetSortSpec(date + ", " + time + ", " + duration, 0);
}

// --- Execution -------------------------------------------------------------------------------------------

uint16_t COVBCCalendar::ShowEmployee(const std::string& id) {
    // Quoting works on a copy, since the manager and m_strCurrentEmpId need the plain id below.
    std::string quoted = id;
    AddQuotes(quoted, '"');
    const std::string spec = FieldName(OVSTR_CAL_OWNER_ID) + " = " + quoted;
    if (uint16_t status = SqlSetNamedSearch(FieldName(OVSTR_CAL_OWNER_SEARCH).c_str(), spec.c_str(), 1)) return status;
    if (uint16_t status = m_pRepApptMgr->Init(id)) return SetStatus(status, m_pRepApptMgr);
    // Stored last, so a failure keeps the previous id; if that is empty, the next execution
    // chooses the login user again.
    m_strCurrentEmpId = id;
    return 0;
}

uint16_t COVBCCalendar::SqlExecute(int, int, int) {
    // Emptied before anything can fail, so a failed execution shows no old entries, and
    // BuildApptArray, which appends, starts from nothing.
    EmptyApptArray();
    if (m_strCurrentEmpId.empty()) {
        if (uint16_t status = ShowEmployee(GetLoginId())) return status;
        m_strCurrentEmpName = GetModel()->GetLoginName();
    }
    // Set on each execution because SetAlarmFilter only stores the flag.
    if (uint16_t status = SqlSetNamedSearch(kCalAlarmSearch, m_bAlarmFilter ? kCalAlarmSpec : "", 1)) return status;
    if (uint16_t status = COVBCActCal::SqlExecute(0, 0, 1)) return status;
    COVDate begin, end;
    // The exclusive end must become an inclusive one: a week from the 4th to the 11th reaches the
    // manager as the 4th to the 10th.
    CalcDateRange(begin, end);
    // The manager's range includes its last day.
    if (!end.IsNull()) end = COVDate(end.GetDayNumber() - 1);
    if (uint16_t status = m_pRepApptMgr->GenRepAppts(begin, end)) return SetStatus(status, m_pRepApptMgr);
    return BuildApptArray();
}

// --- The appointment array ---------------------------------------------------------------------------------

uint16_t COVBCCalendar::BuildApptArray() {
    const std::string& dateField = FieldName(OVSTR_CAL_START_DATE);
    const std::string& timeField = FieldName(OVSTR_CAL_START_TIME);
    const std::string& durationField = FieldName(OVSTR_CAL_DURATION);
    COVRecord row;
    COVDate date;
    COVTime time;
    std::string duration, id;
    // The entries already there and the fetched rows, in order; the occurrences are merged in below.
    std::vector<std::unique_ptr<COVApptHeader>> rows = std::move(m_arrAppts);
    m_arrAppts.clear();
    // Home and NextRecord fill the same buffer, and the loop ends at the first status that is not
    // 0. Past the last row and no rows at all are the two normal ends; other statuses are errors.
    uint16_t status = m_pSqlObj->Home(&row);
    for (; status == 0; status = m_pSqlObj->NextRecord(&row)) {
        if ((status = m_pSqlObj->FieldValue(&row, dateField, date)) ||
            (status = m_pSqlObj->FieldValue(&row, timeField, time)) ||
            (status = m_pSqlObj->FieldValue(&row, durationField, duration)) ||
            (status = m_pSqlObj->FieldValue(&row, kCalIdField, id))) {
            // The entries were moved out above, so they go back together with the rows read so
            // far; without this the array would stay empty after an error.
            m_arrAppts = std::move(rows);
            return SetStatus(status, m_pSqlObj);
        }
        // The next fetch reuses row, so the entry needs a record of its own; release hands the
        // copy over to it.
        auto copy = std::make_unique<COVRecord>();
        copy->CopyRecord(row, 1);
        rows.push_back(std::make_unique<COVApptHeader>(date, time, COVApptHeader::ReadMinutes(duration), std::string(), id,
                                                       0, copy.release()));
    }
    if (status != OVMSG_CAL_PAST_LAST && status != OVMSG_CAL_NO_ROWS) {
        m_arrAppts = std::move(rows);
        return SetStatus(status, m_pSqlObj);
    }
    // The occurrences come in the array's order: each goes before the first row after the one
    // placed before it whose date, time and duration are not less than its own.
    m_arrAppts.reserve(rows.size() + m_pRepApptMgr->GetRepApptCount());
    // Counts the rows already placed and never goes back, which works because both sequences are
    // sorted. With rows at 09:00 and 11:00 and an occurrence at 10:00, the 09:00 row moves first,
    // then the occurrence goes in, and the last loop adds the 11:00 row.
    size_t next = 0;
    COVDate occurrenceDate;
    COVTime occurrenceTime;
    int occurrenceDuration = 0;
    std::string description, occurrenceId;
    for (int more = m_pRepApptMgr->EnumRepAppts(1, occurrenceDate, occurrenceTime, occurrenceDuration, description,
                                                occurrenceId);
         more; more = m_pRepApptMgr->EnumRepAppts(0, occurrenceDate, occurrenceTime, occurrenceDuration, description,
                                                  occurrenceId)) {
        auto entry = std::make_unique<COVApptHeader>(occurrenceDate, occurrenceTime, occurrenceDuration,
                                                     std::move(description), std::move(occurrenceId), 1, nullptr);
        while (next < rows.size() && !entry->GoesBefore(*rows[next])) m_arrAppts.push_back(std::move(rows[next++]));
        m_arrAppts.push_back(std::move(entry));
    }
    for (; next < rows.size(); ++next) m_arrAppts.push_back(std::move(rows[next]));
    return SetStatus(0, nullptr);
}

// The array owns its entries, so pointers taken from GetAppt are dead after this call. The current
// index goes back to -1, no entry, because an old index would point into the next array.
void COVBCCalendar::EmptyApptArray() {
    m_arrAppts.clear();
    m_nCurrent = -1;
    m_mapOverrideIds.clear();
}

uint16_t COVBCCalendar::InitApptRec(const COVApptHeader* entry, COVRecord* record) {
    if (!record) return 0;
    if (!entry) return 0;
    if (entry->IsGenerated()) return InitRepApptRec(record, entry);
    if (entry->GetRecord()) record->CopyRecord(*entry->GetRecord(), 1);
    return 0;
}

uint16_t COVBCCalendar::InitRepApptRec(COVRecord* record, const COVApptHeader* entry) {
    // Without an entry the manager's cursor decides. The manager is positioned even when there is
    // no record to fill, so a call with a null record serves just to move it.
    if (!entry) entry = m_pRepApptMgr->CursorAppt();
    if (uint16_t status = m_pRepApptMgr->PositionOnAppt(entry)) return SetStatus(status, m_pRepApptMgr);
    if (!record || !entry) return 0;
    record->InitFieldData(GetNumFields());
    std::string value;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = m_pSqlObj->EnumAllSqlFields(1, kSkipMultiValued | kSkipInactive | kSkipCalculated, field, position);
         more; more = m_pSqlObj->EnumAllSqlFields(0, kSkipMultiValued | kSkipInactive | kSkipCalculated, field, position)) {
        // A field the manager does not read is left without a value.
        if (m_pRepApptMgr->FieldValue(field->GetFieldName(), value)) {
            // A failed read is expected here, so its message is cleared and does not surface as an
            // error of this call.
            m_pRepApptMgr->ClearErrorMsg();
            continue;
        }
        record->SetFieldData(field->m_nSlot, &value);
    }
    std::string duration;
    COVNumber(static_cast<double>(entry->GetDuration())).GetAsString(duration);
    // Written after the loop because it may have filled the same slots with the series' own
    // values; the occurrence's must win, or each occurrence would show the series' first date.
    const std::pair<std::string, std::string> values[] = {
        {kCalIdField, entry->GetId()},
        {FieldName(OVSTR_CAL_START_DATE), OVCalText(entry->GetStartDate())},
        {FieldName(OVSTR_CAL_START_TIME), OVCalText(entry->GetStartTime())},
        {FieldName(OVSTR_CAL_DURATION), duration},
        {FieldName(OVSTR_CAL_DESCRIPTION), entry->GetDescription()},
    };
    for (const auto& [name, text] : values) {
        if (uint16_t status = m_pSqlObj->GetSqlField(name, field)) return SetStatus(status, m_pSqlObj);
        record->SetFieldData(field->m_nSlot, &text);
    }
    return SetStatus(0, nullptr);
}

int COVBCCalendar::IsRecordRepAppt(COVRecord* record) {
    std::string flag;
    const uint16_t status = record ? SqlFieldValue(record, FieldName(OVSTR_CAL_REPEATING), flag)
                                   : FieldValue(OVSTR_CAL_REPEATING, flag);
    // A flag that cannot be read counts as not repeating, and the message is dropped because the
    // caller gets only 0 or 1.
    if (status) {
        ClearErrorMsg();
        return 0;
    }
    return IsYesValue(flag);
}
