// COVBCCalendar's navigation over the appointment array, its bookmark's settings, and the
// notification and event hooks through which changed appointments reach the calendar's applets.
#include <string>

#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "plugins/calendar/calendarbc/bc_calendar.h"
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"

// --- The bookmark's settings ---------------------------------------------------------------------------

uint16_t COVBCCalendar::CreateBookmark(COVBCBookmark*& bookmark, int withChildren) {
    // The base class builds the bookmark first. It may succeed without one, and then there is
    // nothing to add the settings to.
    if (uint16_t status = COVBCActCal::CreateBookmark(bookmark, withChildren)) return status;
    if (!bookmark) return 0;
    // Restoring sets the view again and does not position on a row.
    bookmark->m_strId.clear();
    OVCalendarSettings settings;
    settings.viewDate = m_viewDate;
    settings.gridBegin = m_gridBegin;
    settings.gridEnd = m_gridEnd;
    settings.dayStart = m_dayStart;
    settings.dayEnd = m_dayEnd;
    settings.gridMode = m_bGridMode;
    settings.kind = m_nKind;
    CStringArray strings;
    CalendarBookmarkStrings(settings, strings);
    // The settings go behind whatever the base class has stored, so its entries keep their
    // positions. GotoBookmark hands the whole array to ParseCalendarBookmark.
    bookmark->m_arrExtraInfo.insert(bookmark->m_arrExtraInfo.end(), strings.begin(), strings.end());
    return 0;
}

// The two numbers passed in are ignored, and the base class is called with zeros instead.
uint16_t COVBCCalendar::GotoBookmark(COVBCBookmark* bookmark, int, int) {
    OVCalendarSettings settings;
    if (!bookmark) return Fail(OVMSG_CAL_BAD_BOOKMARK);
    // Parsed completely before InitCalendar is called, so an unreadable bookmark leaves the
    // present view as it is.
    if (uint16_t status = ParseCalendarBookmark(bookmark->m_arrExtraInfo, settings)) return Fail(status);
    // The view is set up before the base class restores its part; if that fails, the base class is
    // not called.
    if (uint16_t status = InitCalendar(settings.viewDate, settings.gridBegin, settings.gridEnd, settings.dayStart,
                                       settings.dayEnd, settings.gridMode, CALENDARTYPE(settings.kind)))
        return status;
    return COVBCActCal::GotoBookmark(bookmark, 0, 0);
}

// --- Navigation --------------------------------------------------------------------------------------------

void COVBCCalendar::RegInternalFields() {
    COVBCActCal::RegInternalFields();
    for (uint16_t nameId : {OVSTR_CAL_START_DATE, OVSTR_CAL_OWNER_ID, OVSTR_CAL_OWNER_NAME})
        RegInternalField(FieldName(nameId));
}

// Moves the position first and then fills the record from that entry, so a failure of InitApptRec
// leaves the position on the new index. The callers make sure that the index lies within the
// array.
uint16_t COVBCCalendar::MoveTo(int index, COVRecord* record) {
    m_nCurrent = index;
    return InitApptRec(GetAppt(index), record);
}

// The current entry is tried first, which saves the search in the common case and keeps the
// position if the id occurs more than once. Returns -1 when no entry has the id.
int COVBCCalendar::FindAppt(const std::string& id) const {
    if (const COVApptHeader* current = GetAppt(m_nCurrent); current && current->GetId() == id) return m_nCurrent;
    for (int i = 0; i < GetApptCount(); ++i)
        if (m_arrAppts[static_cast<size_t>(i)]->GetId() == id) return i;
    return -1;
}

uint16_t COVBCCalendar::SqlHome(COVRecord* record) {
    // An empty array also resets the position to -1, the value that stands for no current entry;
    // GetDurWndApptData tests for it before its walk.
    if (m_arrAppts.empty()) {
        m_nCurrent = -1;
        return Fail(OVMSG_CAL_NO_ROWS);
    }
    return MoveTo(0, record);
}

uint16_t COVBCCalendar::SqlEnd(COVRecord* record) {
    if (m_arrAppts.empty()) {
        m_nCurrent = -1;
        return Fail(OVMSG_CAL_NO_ROWS);
    }
    return MoveTo(GetApptCount() - 1, record);
}

uint16_t COVBCCalendar::SqlNextRecord(COVRecord* record) {
    // From -1 the next entry is the first one. At the last entry, for example 2 of 3, next becomes
    // 3 and the call fails with the position still on 2, so a caller can go on from there.
    const int next = m_nCurrent < 0 ? 0 : m_nCurrent + 1;
    if (next >= GetApptCount()) return Fail(OVMSG_CAL_PAST_LAST);
    return MoveTo(next, record);
}

uint16_t COVBCCalendar::SqlPriorRecord(COVRecord* record) {
    // Covers both the first entry and no position at all; neither changes m_nCurrent.
    if (m_nCurrent <= 0 || m_arrAppts.empty()) return Fail(OVMSG_CAL_NO_PRIOR);
    return MoveTo(m_nCurrent - 1, record);
}

uint16_t COVBCCalendar::SqlCurrentRecord(COVRecord* record) {
    // Fills the record again from the current entry. If the array has become shorter than the
    // position, the position is dropped instead of pointing outside.
    if (m_nCurrent >= 0 && m_nCurrent < GetApptCount()) return MoveTo(m_nCurrent, record);
    m_nCurrent = -1;
    return Fail(OVMSG_CAL_PAST_LAST);
}

int COVBCCalendar::SqlGetNumRows(long& rows) {
    rows = GetApptCount();
    return 1;
}

uint16_t COVBCCalendar::SqlGetRowNum(COVRecord* record, long& rowNumber) {
    rowNumber = m_nActiveRow;
    std::string id, current;
    if (uint16_t status = m_pSqlObj->FieldValue(record, kCalIdField, id)) return SetStatus(status, m_pSqlObj);
    if (uint16_t status = GetIdValue(current)) return status;
    for (int i = 0; i < GetApptCount(); ++i)
        if (m_arrAppts[static_cast<size_t>(i)]->GetId() == id) {
            // Row numbers start at 1 and array positions at 0, so the entry at position 0 is row
            // 1. SqlPositionByRowNum subtracts the same 1.
            rowNumber = i + 1;
            return 0;
        }
    return Fail(OVMSG_CAL_PAST_LAST);
}

// An unknown id drops the position, whereas a row number out of range in SqlPositionByRowNum
// leaves it where it was.
uint16_t COVBCCalendar::SqlPositionById(std::string& id, COVRecord* record) {
    const int found = FindAppt(id);
    if (found < 0) {
        m_nCurrent = -1;
        return Fail(OVMSG_CAL_PAST_LAST);
    }
    return MoveTo(found, record);
}

uint16_t COVBCCalendar::SqlPositionByRowNum(long rowNumber, COVRecord* record) {
    if (rowNumber < 1 || rowNumber > GetApptCount()) return Fail(OVMSG_CAL_PAST_LAST);
    return MoveTo(static_cast<int>(rowNumber - 1), record);
}

uint16_t COVBCCalendar::SqlPositionOnRec(COVRecord* record) {
    if (!record) return 0;
    std::string id;
    if (uint16_t status = m_pSqlObj->FieldValue(record, kCalIdField, id)) return SetStatus(status, m_pSqlObj);
    const int found = FindAppt(id);
    if (found < 0) {
        // A new appointment has its entry from its write on; until then the array stays where it was.
        if (IsNewRecordPending() && m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size()) &&
            record == m_arrRowCache[static_cast<size_t>(m_nActiveRow)])
            return 0;
        m_nCurrent = -1;
        return Fail(OVMSG_CAL_PAST_LAST);
    }
    // Only the position moves: the record keeps its values and its pending changes.
    m_nCurrent = found;
    const COVApptHeader* entry = GetAppt(found);
    // MoveTo is not used here because it would fill the record anew. For a generated entry the
    // repeating appointment manager therefore has to be moved separately, or it would stay on
    // another occurrence.
    if (entry->IsGenerated())
        if (uint16_t status = m_pRepApptMgr->PositionOnAppt(entry)) return SetStatus(status, m_pRepApptMgr);
    return 0;
}

uint16_t COVBCCalendar::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    COVRecord* active = nullptr;
    // Only the record in the active row, and only while a commit is pending, gets the special
    // reading below. The bounds are checked because the active row may lie outside the row cache.
    if (m_bCommitPending && record && m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size()))
        active = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    if (active && active == record && record->m_bEditing) {
        // Readers see the pending edits.
        COVRecord committed;
        // The edits are merged in a local copy, so reading a field does not alter the record,
        // which keeps its old values and its edits apart until the write.
        committed.CopyRecord(*record, 1);
        committed.SaveNewFieldData();
        return COVBCActCal::SqlFieldValue(&committed, field, value);
    }
    return COVBCActCal::SqlFieldValue(record, field, value);
}

uint16_t COVBCCalendar::SqlSetSearchSpec(const char* field, const char* spec, int option) {
    const std::string name = field ? field : "";
    for (uint16_t nameId : {OVSTR_CAL_START_TIME, OVSTR_CAL_END_TIME}) {
        // Only the start and end time are treated specially: an empty search is accepted and
        // ignored, a real one is refused with the field's display name. Other fields go on to the
        // base class.
        if (name != FieldName(nameId)) continue;
        // The array's own order and range decide the times shown.
        if (!spec || !*spec) return 0;
        return Fail(OVMSG_CAL_NOT_SEARCHABLE, {DisplayName(nameId)});
    }
    return COVBCActCal::SqlSetSearchSpec(field, spec, option);
}

uint16_t COVBCCalendar::SqlSetSortSpec(const char* spec, int force) {
    // A forced sort would contradict the order of the array, so it is refused; an ordinary one
    // goes to the base class.
    if (force) return Fail(OVMSG_CAL_NO_SORT);
    return COVBCActCal::SqlSetSortSpec(spec, 0);
}

// --- Notifications -------------------------------------------------------------------------------------------

void COVBCCalendar::NotifyExecute() {
    if (!IsNotifyEnabled()) return;
    // Collecting the bars ends in another NotifyExecute. The flag lets that inner call through to
    // the base class only; without it the two methods would call each other without end.
    if (m_bNotifyingExecute) {
        COVBCActCal::NotifyExecute();
        return;
    }
    m_bNotifyingExecute = 1;
    NotifyPopulateApptDurBar();
    COVBCActCal::NotifyExecute();
    m_bNotifyingExecute = 0;
}

void COVBCCalendar::NotifyNewData() {
    if (!IsNotifyEnabled()) return;
    COVBCActCal::NotifyNewData();
}

void COVBCCalendar::NotifyNewData(const char* field) {
    if (!IsNotifyEnabled()) return;
    const std::string name = field ? field : "";
    // These three fields shape the bar. The wish to redraw it is kept in a member and not in a
    // local, so if the base notification leads back here, the inner call clears it and the bar is
    // not redrawn twice.
    for (uint16_t nameId : {OVSTR_CAL_START_TIME, OVSTR_CAL_END_TIME, OVSTR_CAL_DURATION})
        if (name == FieldName(nameId)) m_bRefreshDurBar = 1;
    COVBCActCal::NotifyNewData(field);
    if (m_bRefreshDurBar) {
        m_bRefreshDurBar = 0;
        NotifyDeleteRecordApptDurBar();
        NotifyAddRecordApptDurBar();
    }
}

void COVBCCalendar::NotifyNewRecord(int before) {
    if (!IsNotifyEnabled()) return;
    // A repeating record can stand for several entries of the array, so adding one bar is not
    // enough and the whole array is built again through Execute.
    if (IsRecordRepAppt(nullptr)) {
        Execute(0, 0, 0);
        NotifyNewData();
    } else {
        NotifyAddRecordApptDurBar();
    }
    COVBCActCal::NotifyNewRecord(before);
}

void COVBCCalendar::NotifyNewRecordData() {
    if (!IsNotifyEnabled()) return;
    // The bar methods check the grid mode themselves, but Execute does not, so the test here also
    // spares the grid a new query.
    if (!m_bGridMode) {
        if (IsRecordRepAppt(nullptr)) {
            Execute(0, 0, 0);
            NotifyNewData();
        } else {
            NotifyUpdateRecordApptDurBar();
        }
    }
    COVBCActCal::NotifyNewRecordData();
}

void COVBCCalendar::NotifyDeleteRecord(int before, int rowsKept) {
    if (!IsNotifyEnabled()) return;
    if (before) {
        // Remembered from the first phase, because in the second one the record is gone and can no
        // longer be asked whether it repeats.
        m_bDeletedRepeating = IsRecordRepAppt(nullptr);
        COVBCActCal::NotifyDeleteRecord(before, rowsKept);
        // The bar of a single appointment is removed now, while its id and date can still be read.
        // For a repeating one the second phase rebuilds everything instead.
        if (!m_bDeletedRepeating) NotifyDeleteRecordApptDurBar();
        return;
    }
    COVBCActCal::NotifyDeleteRecord(0, rowsKept);
    if (m_bDeletedRepeating) {
        // Deleting an occurrence or a series changes other entries of the array.
        m_bDeletedRepeating = 0;
        Execute(0, 0, 0);
        NotifyNewData();
    }
}

uint16_t COVBCCalendar::OnActiveRowChanged() {
    if (!IsNotifyEnabled()) return 0;
    if (!m_bGridMode) {
        // In the list the view date follows the active row. A failure to do so must not block the
        // change of row, so its message is cleared.
        SetCurrentViewDate();
        ClearErrorMsg();
    }
    return COVBCActCal::OnActiveRowChanged();
}

uint16_t COVBCCalendar::OnWriteRecord() {
    // Observers are told only after the base class has accepted the write.
    if (uint16_t status = COVBCActCal::OnWriteRecord()) return status;
    // Observers read the alarms again after every write.
    NotifyNewData(FieldName(OVSTR_CAL_ALARM).c_str());
    return 0;
}

uint16_t COVBCCalendar::OnDeleteRecord() {
    if (uint16_t status = COVBCActCal::OnDeleteRecord()) return status;
    COVBusObj* busObj = GetBusObj();
    if (!busObj) return 0;
    std::string name;
    busObj->GetName(name);
    // The refresh below concerns only the business object that holds the alarm component; in any
    // other one the delete is finished here.
    if (name != GetLocalString(OVSTR_CAL_ALARM_BUSOBJ)) return 0;
    // The alarm service's component of the same object shows the deleted appointment no more.
    COVBusComp* other = nullptr;
    if (uint16_t status = busObj->GetBusComp(OVSTR_CAL_ALARM_BUSCOMP, other)) return SetStatus(status, busObj);
    uint16_t status = 0;
    // A component that was not executed shows no rows, so there is nothing to refresh.
    if (other->IsExecuted()) {
        status = other->Execute(0, 0, 0);
        if (!status) status = other->Home();
        // Deleting the last appointment leaves that component empty, which is a normal result.
        if (status == OVMSG_CAL_NO_ROWS) status = 0;
    }
    // The message is taken from the other component, so this must come before its release.
    if (status) SetStatus(status, other);
    // The component obtained from GetBusComp is released on success and on failure alike, before
    // either return.
    other->Release();
    if (status) return status;
    ClearErrorMsg();
    return 0;
}
