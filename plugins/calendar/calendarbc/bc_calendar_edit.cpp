// COVBCCalendar's editing: new and copied appointments for the shown employee, the field rules that
// keep an appointment within its day and its repeat settings consistent, and the routing of a
// changed or deleted occurrence to the repeating-appointment manager.
#include <memory>
#include <string>

#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/model/model.h"
#include "plugins/calendar/calendarbc/bc_calendar.h"
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"

namespace {

// The days a repeating flag set without a frequency repeats weekly.
constexpr int kDefaultRepeatDays = 70;

// Restores the two rule guards at every exit.
class GuardKeeper {
public:
    // The flags are held by reference and their values on entry by copy, so nested keepers unwind
    // in order: an inner one puts back the 1 its outer call had set, and the outermost puts back
    // the 0 it found.
    GuardKeeper(int& first, int& second) : m_first(first), m_second(second), m_firstWas(first), m_secondWas(second) {}
    ~GuardKeeper() {
        m_first = m_firstWas;
        m_second = m_secondWas;
    }
    GuardKeeper(const GuardKeeper&) = delete;
    GuardKeeper& operator=(const GuardKeeper&) = delete;

private:
    int& m_first;
    int& m_second;
    int m_firstWas;
    int m_secondWas;
};

}  // namespace

// --- Who may change the shown calendar -----------------------------------------------------------------

namespace {
int Editable(const COVBCCalendar& calendar, const std::string& login) {
    // No employee is chosen before the first execution. The login user stands in then, the same
    // one SqlExecute will choose.
    const std::string& shown = calendar.GetCurrentEmployeeId();
    return calendar.IsEditableEmployee(shown.empty() ? login : shown);
}
}  // namespace

int COVBCCalendar::CanDelete() {
    // Asked on each call, whereas insert and update ask it only in strict mode.
    if (!Editable(*this, GetLoginId())) return 0;
    return COVBCActCal::CanDelete();
}

int COVBCCalendar::CanInsert(int strict) {
    // With strict at 0 the shown employee is not checked, so a caller that relies on the right to
    // edit has to pass a nonzero value.
    if (strict && !Editable(*this, GetLoginId())) return 0;
    return COVBusComp::CanInsert(strict);
}

int COVBCCalendar::CanUpdate(int strict) {
    if (strict && !Editable(*this, GetLoginId())) return 0;
    return COVBusComp::CanUpdate(strict);
}

int COVBCCalendar::CanUpdate(const char* field) {
    if (!COVBCActCal::CanUpdate(field)) return 0;
    // Other fields and records not yet saved are settled here; what follows concerns the frequency
    // of an existing record alone.
    if (!field || !IsLocalString(field, OVSTR_CAL_FREQUENCY) || IsNewRecordPending()) return 1;
    // The frequency of a saved series stays; a plain appointment may become repeating.
    if (m_nActiveRow < 0 || m_nActiveRow >= static_cast<int>(m_arrRowCache.size())) return 0;
    COVSqlField* sqlField = nullptr;
    if (!m_pSqlObj->IsSqlField(field, sqlField) || !sqlField || sqlField->IsInactive(2)) return 0;
    std::string value;
    // While a commit is pending, the row cache's own data for the field decides instead of
    // FieldValue; a slot without data refuses the change.
    if (m_bCommitPending) {
        const std::string* stored = nullptr;
        m_arrRowCache[static_cast<size_t>(m_nActiveRow)]->GetFieldData(sqlField->m_nSlot, stored);
        if (!stored) return 0;
        value = *stored;
    } else if (FieldValue(field, value)) {
        ClearErrorMsg();
        return 0;
    }
    // An empty frequency gives 1, the plain appointment that may still become a series; a value
    // already there gives 0.
    return value.empty() ? 1 : 0;
}

// --- New and copied appointments -------------------------------------------------------------------------

uint16_t COVBCCalendar::SqlNewRecord(COVRecord* record, int before, const char* id) {
    if (uint16_t status = COVBCActCal::SqlNewRecord(record, before, id)) return status;
    // The owner is the employee shown, not the login user, so an appointment made in another
    // employee's calendar belongs to that calendar's query.
    if (uint16_t status = OVSetOwnerFields(m_pSqlObj, FieldName(OVSTR_CAL_OWNER_ID), m_strCurrentEmpId,
                                           FieldName(OVSTR_CAL_OWNER_NAME), m_strCurrentEmpName))
        return SetStatus(status, m_pSqlObj);
    // Date and time go straight to the SQL object, so the rules of SetFieldWithRules do not run
    // for these starting values.
    if (uint16_t status = m_pSqlObj->SetFieldValue(FieldName(OVSTR_CAL_START_DATE), OVCalText(m_viewDate)))
        return SetStatus(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->SetFieldValue(FieldName(OVSTR_CAL_START_TIME), OVCalText(m_dayStart)))
        return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBCCalendar::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) {
    std::string id, series;
    if (uint16_t status = SqlGetIdValue(from, id)) return status;
    // Refused before anything changes: an occurrence is generated from its series and has no row
    // of its own for the SQL object to copy.
    if (IsRepApptId(id.c_str(), series)) return Fail(OVMSG_CAL_COPY_OCCURRENCE);
    if (uint16_t status = m_pSqlObj->CopyRecord(from, to, before)) return SetStatus(status, m_pSqlObj);
    // The source's owner is replaced by the employee shown; the other fields are not touched here.
    if (uint16_t status = OVSetOwnerFields(m_pSqlObj, FieldName(OVSTR_CAL_OWNER_ID), m_strCurrentEmpId,
                                           FieldName(OVSTR_CAL_OWNER_NAME), m_strCurrentEmpName))
        return SetStatus(status, m_pSqlObj);
    return 0;
}

// --- Field rules ---------------------------------------------------------------------------------------------

uint16_t COVBCCalendar::SqlSetFieldValue(const char* field, const char* value) {
    // SetFieldWithRules raises the guards and has many early returns. Without the keeper a failed
    // change would leave a guard up, and the next edit would skip its rule.
    GuardKeeper guards(m_bFrequencyRule, m_bRepeatingRule);
    return SetFieldWithRules(field, value);
}

// The manager has already been given an occurrence's new value when this is called, so the partner
// field is read from the manager too; for other records it comes from the row.
uint16_t COVBCCalendar::RecordValue(int occurrenceEdit, COVRecord* row, uint16_t nameId, std::string& value) {
    if (occurrenceEdit) {
        if (uint16_t status = m_pRepApptMgr->FieldValue(FieldName(nameId), value)) return SetStatus(status, m_pRepApptMgr);
        return 0;
    }
    if (uint16_t status = m_pSqlObj->FieldValue(row, FieldName(nameId), value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBCCalendar::SetFieldWithRules(const char* field, const char* value) {
    const std::string name = field ? field : "";
    // A copy, because step 5 may shorten a duration before it is stored.
    std::string text = value ? value : "";
    const auto is = [&](uint16_t nameId) { return name == FieldName(nameId); };

    // 1. Checks that refuse the change.
    if (is(OVSTR_CAL_ALARM) && text == GetLocalString(OVSTR_CAL_YES)) {
        if (uint16_t status = CheckSetAlarmTime()) return status;
    } else if (is(OVSTR_CAL_REPEAT_END)) {
        COVDate start;
        if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, start)) return status;
        const COVDate end(text.c_str());
        // An end on the start day itself passes and only an earlier one is refused; a null date on
        // either side skips the test. The start date's branch below makes the same comparison from
        // the other side, so the order in which a user changes the two fields does not matter.
        if (!end.IsNull() && !start.IsNull() && end.GetDayNumber() < start.GetDayNumber()) {
            std::string shown;
            start.GetAsFormattedString(shown);
            return Fail(OVMSG_CAL_REPEAT_END, {shown});
        }
    } else if (is(OVSTR_CAL_START_DATE)) {
        if (text.empty()) return Fail(OVMSG_CAL_START_EMPTY);
        COVDate end;
        if (uint16_t status = FieldValue(OVSTR_CAL_REPEAT_END, end)) return status;
        const COVDate start(text.c_str());
        if (!end.IsNull() && !start.IsNull() && end.GetDayNumber() < start.GetDayNumber()) {
            std::string shown;
            start.GetAsFormattedString(shown);
            return Fail(OVMSG_CAL_REPEAT_END, {shown});
        }
    } else if (is(OVSTR_CAL_START_TIME) && text.empty()) {
        return Fail(OVMSG_CAL_START_EMPTY);
    }

    // 2, 3. An occurrence's change goes to its series in the manager.
    std::string id, series;
    if (uint16_t status = GetIdValue(id)) return status;
    // Read before the change, so that a record about to lose its flag still invalidates the
    // manager. Step 10 reads it again for the record that becomes repeating through this change.
    const int repeating = IsRecordRepAppt(nullptr);
    if (repeating) m_pRepApptMgr->Invalidate();
    // The id decides, not the flag: a record can be flagged as repeating without having the id of
    // an occurrence, and then it is stored through the base class like any other.
    const int occurrenceEdit = IsRepApptId(id.c_str(), series);
    if (occurrenceEdit)
        if (uint16_t status = m_pRepApptMgr->SetFieldValue(field, text.c_str(), 1, 1))
            return SetStatus(status, m_pRepApptMgr);

    // 4, 5. The appointment ends on its start day.
    COVRecord* row = nullptr;
    if (uint16_t status = GetActiveRecord(row)) return status;
    // Filled only when a new start time makes the existing duration too long. It is stored in step
    // 7, after the start time, because setting the duration runs these rules again and must then
    // read the new start.
    std::string rewrite;
    if (is(OVSTR_CAL_DURATION) || is(OVSTR_CAL_START_TIME)) {
        std::string other;
        if (uint16_t status = RecordValue(occurrenceEdit, row, is(OVSTR_CAL_DURATION) ? OVSTR_CAL_START_TIME
                                                                                     : OVSTR_CAL_DURATION,
                                          other))
            return status;
        // One of the pair is the new text and the other is read from the record, so a change to
        // either field is tested against the current value of its partner.
        const COVTime start(is(OVSTR_CAL_DURATION) ? other.c_str() : text.c_str());
        const int minutes = COVApptHeader::ReadMinutes(is(OVSTR_CAL_DURATION) ? text : other);
        if (!start.IsNull()) {
            // A nonzero result of AddTime means the duration did not fit. The end it leaves is
            // then measured against the start in seconds and cut to minutes: from 23:00 (82800) to
            // an end of 23:30 (84600) the held value is 1800 / 60 = 30.
            COVTime end = start;
            if (end.AddTime(0, minutes, 0, 0)) {
                const std::string held = std::to_string((static_cast<int32_t>(end) - static_cast<int32_t>(start)) / 60);
                if (is(OVSTR_CAL_DURATION)) text = held;
                else rewrite = held;
            }
        }
    }

    // 6. Store.
    if (occurrenceEdit) {
        // The manager already has the change, so the row only takes it for display and the base
        // class, which would store it through the query, is passed by.
        COVSqlField* sqlField = nullptr;
        if (uint16_t status = m_pSqlObj->GetSqlField(name, sqlField)) return SetStatus(status, m_pSqlObj);
        row->SetNewFieldData(sqlField->m_nSlot, &text);
        // Calculated fields that depend on this one lose their value in the row, since a result
        // worked out from the old value would no longer match.
        COVSqlField* dependent = nullptr;
        int position = 0;
        for (int more = sqlField->EnumForwardDeps(1, 0, dependent, position); more;
             more = sqlField->EnumForwardDeps(0, 0, dependent, position))
            if (dependent && !dependent->IsInactive(2) && dependent->IsCalculated())
                row->SetNewFieldData(dependent->m_nSlot, nullptr);
    } else if (uint16_t status = COVBCActCal::SqlSetFieldValue(field, text.c_str())) {
        return status;
    }

    // 7. The duration a moved start leaves in the day.
    if (!rewrite.empty())
        if (uint16_t status = SetFieldValue(OVSTR_CAL_DURATION, rewrite.c_str(), 0, 0)) return status;

    // 8, 9. The frequency and the repeating flag follow each other.
    if (!m_bFrequencyRule && is(OVSTR_CAL_FREQUENCY)) {
        // The guard ends the mutual calls. An emptied frequency sets the flag to no; the flag's
        // rule then empties the frequency once more, but this branch is closed by now and the
        // chain stops, after which the end date is emptied.
        m_bFrequencyRule = 1;
        if (uint16_t status = SetFieldValue(OVSTR_CAL_REPEATING, text.empty() ? kCalFlagNo : kCalFlagYes, 0, 0))
            return status;
        if (text.empty())
            if (uint16_t status = SetFieldValue(OVSTR_CAL_REPEAT_END, "", 0, 0)) return status;
    } else if (!m_bRepeatingRule && is(OVSTR_CAL_REPEATING)) {
        // The same guard for the other direction: a flag set to yes without a frequency stores the
        // weekly one, whose rule sets the flag to yes again, and that nested call finds this
        // branch closed.
        m_bRepeatingRule = 1;
        std::string frequency;
        if (uint16_t status = FieldValue(OVSTR_CAL_FREQUENCY, frequency)) return status;
        const bool yes = text == kCalFlagYes;
        if (!yes) {
            // With or without a frequency: emptying it also sets the flag "N" and the end date empty.
            if (uint16_t status = SetFieldValue(OVSTR_CAL_FREQUENCY, "", 0, 0)) return status;
        } else if (frequency.empty()) {
            std::string weekly;
            COVModel* model = GetModel();
            if (uint16_t status = model->GetLovNameVal(GetLocalString(OVSTR_CAL_CODE_WEEKLY),
                                                       GetLocalString(OVSTR_CAL_FREQUENCY_LOV), weekly))
                return SetStatus(status, model);
            COVDate start;
            if (uint16_t status = FieldValue(OVSTR_CAL_START_DATE, start)) return status;
            // Ten weeks after the start: a series starting on 2 March ends on 11 May. Being later
            // than the start, the date passes the check in step 1 when it is set.
            const COVDate end(start.GetDayNumber() + kDefaultRepeatDays);
            if (uint16_t status = SetFieldValue(OVSTR_CAL_REPEAT_END, OVCalText(end).c_str(), 0, 0)) return status;
            // Once this is stored, the frequency's own rule runs and finds a text, so it confirms
            // the flag and leaves the end date just set alone.
            if (uint16_t status = SetFieldValue(OVSTR_CAL_FREQUENCY, weekly.c_str(), 0, 0)) return status;
        }
    }

    // 10.
    if (IsRecordRepAppt(nullptr)) m_pRepApptMgr->Invalidate();
    return SetStatus(0, nullptr);
}

// --- Changing, writing, undoing and deleting -----------------------------------------------------------------

uint16_t COVBCCalendar::SqlUpdateRecord(COVRecord* record) {
    std::string id, series;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    if (!IsRepApptId(id.c_str(), series)) return COVBCActCal::SqlUpdateRecord(record);
    // An occurrence is changed in its series; the row only shows the change.
    if (uint16_t status = m_pRepApptMgr->PositionById(id, 0)) return SetStatus(status, m_pRepApptMgr);
    if (uint16_t status = m_pRepApptMgr->UpdateRecord()) return SetStatus(status, m_pRepApptMgr);
    // Runs only after the manager has accepted the update, and prepares the row for the new values
    // that SetFieldWithRules writes into it.
    if (record) record->InitNewFieldData();
    return 0;
}

// Takes one of three ways: an occurrence is written by the manager, an existing row by the base
// class, and a new appointment by the base class after an entry has been added for it.
uint16_t COVBCCalendar::SqlWriteRecord() {
    COVRecord* row = nullptr;
    if (uint16_t status = GetActiveRecord(row)) return status;
    std::string id, series;
    if (uint16_t status = GetIdValue(id)) return status;
    if (IsRepApptId(id.c_str(), series)) {
        if (uint16_t status = m_pRepApptMgr->WriteRecord()) return SetStatus(status, m_pRepApptMgr);
        // Follows the manager's write, so a failed write leaves the row's new values unsaved. The
        // override step comes after it and therefore sees the row with the values taken over.
        row->SaveNewFieldData();
        COVApptHeader* entry = m_nCurrent >= 0 && m_nCurrent < GetApptCount() ? m_arrAppts[static_cast<size_t>(m_nCurrent)].get()
                                                                             : nullptr;
        if (uint16_t status = m_pRepApptMgr->ProcessOverrideRec(row, entry)) return SetStatus(status, m_pRepApptMgr);
        return SetStatus(0, nullptr);
    }
    if (!IsNewRecordPending()) {
        if (uint16_t status = COVBCActCal::SqlWriteRecord()) return status;
        if (COVApptHeader* entry = m_nCurrent >= 0 && m_nCurrent < GetApptCount() ? m_arrAppts[static_cast<size_t>(m_nCurrent)].get()
                                                                                 : nullptr) {
            // The entry's record is what later moves through the array copy from, so it has to be
            // replaced after a write or the old values would come back. The entry keeps its place
            // in the array.
            auto copy = std::make_unique<COVRecord>();
            copy->CopyRecord(*row, 1);
            entry->m_pRecord = std::move(copy);
        }
        return 0;
    }
    // A new appointment stands at the end until the next execution; its entry is there before the
    // write, which positions on it.
    COVDate date;
    COVTime time;
    std::string duration, newId;
    if (uint16_t status = m_pSqlObj->FieldValue(row, FieldName(OVSTR_CAL_START_DATE), date)) return SetStatus(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->FieldValue(row, FieldName(OVSTR_CAL_START_TIME), time)) return SetStatus(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->FieldValue(row, FieldName(OVSTR_CAL_DURATION), duration)) return SetStatus(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->FieldValue(row, kCalIdField, newId)) return SetStatus(status, m_pSqlObj);
    // Kept for the failure path below, which removes the added entry and returns to this position.
    const int current = m_nCurrent;
    m_arrAppts.push_back(std::make_unique<COVApptHeader>(date, time, COVApptHeader::ReadMinutes(duration), std::string(),
                                                         newId, 0, nullptr));
    m_nCurrent = GetApptCount() - 1;
    // The entry has no record yet at this point. Only its keys and id, read from the row above,
    // are there for the write to find.
    if (uint16_t status = COVBCActCal::SqlWriteRecord()) {
        m_arrAppts.pop_back();
        m_nCurrent = current;
        return status;
    }
    // Copied after the write, so the entry holds the row as it stands once stored.
    auto copy = std::make_unique<COVRecord>();
    copy->CopyRecord(*row, 1);
    m_arrAppts.back()->m_pRecord = std::move(copy);
    return 0;
}

uint16_t COVBCCalendar::SqlUndoRecord() {
    // Both sides may hold part of the change, the row its new values and the manager those of the
    // series, so both are undone, the row first.
    if (uint16_t status = COVBCActCal::SqlUndoRecord()) return status;
    if (uint16_t status = m_pRepApptMgr->UndoRecord(0)) return SetStatus(status, m_pRepApptMgr);
    return 0;
}

uint16_t COVBCCalendar::SqlDeleteRecord(COVRecord* record) {
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    if (IsRecordRepAppt(record)) {
        // The manager deletes one occurrence or the whole series.
        uint16_t status = m_pRepApptMgr->PositionById(id, 0);
        if (!status) status = m_pRepApptMgr->DeleteRecord(0);
        m_pRepApptMgr->Invalidate();
        if (status) return SetStatus(status, m_pRepApptMgr);
    } else if (uint16_t status = COVBCActCal::SqlDeleteRecord(record)) {
        return status;
    }
    std::string rowId;
    // The entry is looked up by the Id read from the record through the SQL object, the same field
    // BuildApptArray takes a row's id from.
    if (uint16_t status = m_pSqlObj->FieldValue(record, kCalIdField, rowId)) return SetStatus(status, m_pSqlObj);
    for (size_t i = 0; i < m_arrAppts.size(); ++i)
        if (m_arrAppts[i]->GetId() == rowId) {
            m_arrAppts.erase(m_arrAppts.begin() + static_cast<long>(i));
            // Keeps the index inside the shortened array: with three entries and the last one
            // current, 2 becomes 1. Removing the only entry gives -1, the value for no current
            // entry.
            if (m_nCurrent >= GetApptCount()) m_nCurrent = GetApptCount() - 1;
            return 0;
        }
    return Fail(OVMSG_CAL_PAST_LAST);
}
