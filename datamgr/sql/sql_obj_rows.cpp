// COVSqlObj: the row list and navigation. Rows are fetched only as far as a move needs them;
// End on a long result runs the query again in reverse order, Home in reverse fill likewise
// forward; positions by id use the id index before any fetch; the locate specifications.
#include <algorithm>
#include <utility>

#include "common/string_utils.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "datamgr/sql/stored_value.h"
#include "platform/core/short_copy.h"

namespace {

// Rows a limited search by id compares before the row is read directly.
constexpr int kLimitedSearchRows = 200;

}  // namespace

// Takes the record out of the object that holds it, another one or this one, so that it is not
// registered in two places or under two ids. The record must not be null.
void COVSqlObj::LeaveRegistration(COVRecord* record) {
    if (record->m_pSqlObj && record->m_pSqlObj != this) record->m_pSqlObj->UnRegisterRecord(record);
    if (record->m_pSqlObj == this) UnRegisterRecord(record);
}

// Registers the record under the id of the current row, so the list must already stand on the
// right row. A null record is accepted and does nothing, which lets the positioning methods call
// this without a test.
uint16_t COVSqlObj::RegisterRowRecord(COVRecord* record) {
    if (!record) return 0;
    // A stored id is read from the current row's column as FieldValue reads it without a record,
    // straight into the record once its old registration is undone.
    const COVSqlField* field = OVIfStored(RowsIdSqlField());
    // The direct read is used only where it gives what FieldValue would: no record in edit whose
    // value could differ, no extension field, and a row to read from.
    if (field && !m_pEditRecord && !field->GetDef()->m_bExtensionField && m_pDataList && m_pDataList->HasCurrentRow()) {
        const std::string_view id = OVDateTimePart(field->GetDataType(), m_pDataList->DataView(field->m_nColumn));
        // Registered here: the entry and the old id's string take the new id in place.
        if (record->m_pSqlObj == this) {
            // The count makes the position remembered in m_onRecord out of date, so the next
            // PositionOnRec checks afresh.
            ++m_nRegChanges;
            // Move finds the entry by the old id, so it must run before the record's own id string
            // is overwritten.
            m_regRecords.Move(record->m_strRegisteredId, id, record);
            OVAssignShort(record->m_strRegisteredId, id);
            return 0;
        }
        LeaveRegistration(record);
        // The id is stored in the record before the entry is made, because the entry is put in
        // under the record's own string.
        OVAssignShort(record->m_strRegisteredId, id);
        PutRegRecord(record->m_strRegisteredId, record);
        record->m_pSqlObj = this;
        return 0;
    }
    // Read before the old registration is undone, so a failed read leaves the record registered as
    // it was.
    std::string id;
    if (uint16_t status = FieldValue(nullptr, RowsIdField(), id)) return status;
    LeaveRegistration(record);
    PutRegRecord(id, record);
    record->m_pSqlObj = this;
    record->m_strRegisteredId = std::move(id);
    return 0;
}

// Tells the parent that this group changed or moved, so that values calculated over it are not
// kept. The row-by-row moves pass 0; the positioning methods pass 1 to spare the dependants. An
// object outside a group returns 0.
uint16_t COVSqlObj::InvalParentMvgCalcs(int skipDependants) {
    if (!m_pParentSqlObj || !m_pMVLinkDef) return 0;
    if (uint16_t status = m_pParentSqlObj->InvalMvgCalcs(this, skipDependants)) {
        SetErrorMsg(status, nullptr, m_pParentSqlObj);
        return status;
    }
    return 0;
}

// Goes to the first row of the result. A forward-only object may do this until NextRecord has
// succeeded once, since the rows behind it can't be read again.
uint16_t COVSqlObj::Home(COVRecord* record) {
    if (m_bNoQuery) return Fail(OVMSG_SQLOBJ_NO_QUERY_MODE);
    if (m_bForwardOnly && m_bMovedForward) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (uint16_t status = ValidateSqlCursor()) return status;
    // In fill mode 2 the rows come from the end of the result, so the first row in the list is the
    // first of the result only when everything has been fetched. A result that completes within
    // the threshold (100 without a definition) is used as it is; a longer one switches back to
    // forward fill.
    if (m_nFillMode == 2) {
        int complete = 0;
        if (uint16_t status = FillList(m_pBCDef ? m_pBCDef->m_reverseFillThreshold : 100, complete)) return status;
        if (complete) {
            if (!m_pDataList->GotoFirstRow()) return Fail(OVMSG_ROWS_NONE);
            FillRecord(record);
            return InvalParentMvgCalcs(0);
        }
        if (uint16_t status = SetFillMode(1)) return status;
    }
    if (m_pDataList->GotoFirstRow()) {
        FillRecord(record);
    } else {
        // An empty list gets one row fetched, and AddListRow fills the record itself. When nothing
        // comes, the result is empty.
        int added = 0;
        if (uint16_t status = AddListRow(record, added)) return status;
        if (!added) return Fail(OVMSG_ROWS_NONE);
    }
    return InvalParentMvgCalcs(0);
}

// Goes to the last row. With a threshold of 100, a result of 40 rows is fetched whole and its last
// row used; for one of 5000 the forward fill stops incomplete and the object switches to reverse
// fill, where the first row fetched is the last of the result.
uint16_t COVSqlObj::End(COVRecord* record) {
    if (m_bNoQuery) return Fail(OVMSG_SQLOBJ_NO_QUERY_MODE);
    if (m_bForwardOnly) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (uint16_t status = ValidateSqlCursor()) return status;
    int reverse = m_nFillMode == 2;
    if (!reverse) {
        int complete = 0;
        if (uint16_t status = FillList(m_pBCDef ? m_pBCDef->m_reverseFillThreshold : 100, complete)) return status;
        if (complete) {
            if (!m_pDataList->GotoLastRow()) return Fail(OVMSG_ROWS_NONE);
            FillRecord(record);
        } else {
            if (uint16_t status = SetFillMode(2)) return status;
            reverse = 1;
        }
    }
    if (reverse) {
        if (m_pDataList->GotoLastRow()) {
            FillRecord(record);
        } else {
            int added = 0;
            if (uint16_t status = AddListRow(record, added)) return status;
            if (!added) return Fail(OVMSG_ROWS_NONE);
        }
    }
    // Registration takes its id from the current row, so it must come after the move.
    if (uint16_t status = RegisterRowRecord(record)) return status;
    return InvalParentMvgCalcs(0);
}

// Steps within the list and fetches one more row when the list ends. That happens in forward fill
// only: in reverse fill the end of the list is already the end of the result.
uint16_t COVSqlObj::NextRecord(COVRecord* record) {
    if (m_bNoQuery) return Fail(OVMSG_SQLOBJ_NO_QUERY_MODE);
    if (uint16_t status = ValidateSqlCursor()) return status;
    if (m_pDataList->GotoNextRow()) {
        FillRecord(record);
    } else {
        int added = 0;
        if (m_nFillMode == 1)
            if (uint16_t status = AddListRow(record, added)) return status;
        // The end has two meanings: the true end of the result, or the point where results were
        // discarded. Callers can tell them apart by the status.
        if (!added)
            return Fail(HasDiscardedResults() && m_nFillMode == 1 ? OVMSG_ROWS_PAST_MAX : OVMSG_ROWS_AT_END);
    }
    // From here on Home refuses a forward-only object.
    m_bMovedForward = 1;
    return InvalParentMvgCalcs(0);
}

// The mirror of NextRecord: further rows are fetched only in reverse fill, because in forward fill
// the start of the list is the start of the result.
uint16_t COVSqlObj::PriorRecord(COVRecord* record) {
    if (m_bNoQuery) return Fail(OVMSG_SQLOBJ_NO_QUERY_MODE);
    if (m_bForwardOnly) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (uint16_t status = ValidateSqlCursor()) return status;
    if (m_pDataList->GotoPriorRow()) {
        FillRecord(record);
    } else {
        int added = 0;
        if (m_nFillMode == 2) {
            // The new row goes in front of the first one.
            m_pDataList->GotoFirstRow();
            if (uint16_t status = AddListRow(record, added)) return status;
        }
        if (!added)
            return Fail(HasDiscardedResults() && m_nFillMode == 2 ? OVMSG_ROWS_PAST_MAX : OVMSG_ROWS_AT_START);
    }
    return InvalParentMvgCalcs(0);
}

// Fills the record from the row the list stands on. It neither validates the cursor nor moves, so
// the parent's calculations stay valid and need no notice.
uint16_t COVSqlObj::CurrentRecord(COVRecord* record) {
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    if (!m_pDataList || m_pDataList->GetCurrentRowIndex() < 0) return Fail(OVMSG_ROWS_AT_END);
    FillRecord(record);
    return 0;
}

// Looks for the first row whose field has the value, testing the current row first. The outcome in
// moved is 0 only if that row already matches. A failed search does not go back to the row it
// started from.
uint16_t COVSqlObj::PositionByFldValue(const std::string& value, const std::string& fieldName, COVRecord* record,
                                       int& moved, int maxRows) {
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(fieldName, field)) return status;
    moved = 1;
    bool found = false;
    if (m_pDataList && m_pDataList->GetCurrentRowIndex() >= 0) {
        if (uint16_t status = FieldValueIs(field, value, found)) return status;
        if (found) moved = 0;
    }
    if (!found) {
        if (uint16_t status = ValidateSqlCursor()) return status;
        const int forward = m_nFillMode == 1;
        bool same = false;
        // The walk starts where the fill mode has its rows at hand: at the start in forward fill,
        // at the end in reverse fill. A forward-only object can't go back, so it goes on from the
        // next row.
        uint16_t status = m_bForwardOnly ? NextRecord(nullptr) : forward ? Home(nullptr) : End(nullptr);
        if (!status) status = FieldValueIs(field, value, same);
        while (!status && !same) {
            if (maxRows > 0) {
                // maxRows is the number of rows compared in the walk. With 3, the start row is
                // compared before the loop, the count falls to 2 and then 1 over two more rows,
                // and the next pass ends the search. Zero or less means no limit.
                if (maxRows == 1) {
                    status = Fail(forward ? OVMSG_ROWS_AT_END : OVMSG_ROWS_AT_START);
                    break;
                }
                --maxRows;
            }
            status = forward ? NextRecord(nullptr) : PriorRecord(nullptr);
            if (!status) status = FieldValueIs(field, value, same);
        }
        if (status) return status;
    }
    FillRecord(record);
    if (uint16_t status = RegisterRowRecord(record)) return status;
    return moved ? InvalParentMvgCalcs(1) : 0;
}

// Tries three ways in order of cost: the id index of the rows held, a walk that fetches rows, and,
// for a limited search, a direct read of the one row. A limited search can thus find a row far
// down a long result without fetching all before it.
uint16_t COVSqlObj::PositionById(const std::string& rowId, COVRecord* record, int& moved, int searchLimited) {
    moved = 0;
    int index = -1;
    if (m_pDataList && m_pDataList->GetIdIndex(rowId, index)) {
        // Compared before the index is set, since afterwards the two would be equal.
        moved = index != m_pDataList->GetCurrentRowIndex();
        if (uint16_t status = m_pDataList->SetCurrentRowIndex(index)) {
            SetErrorMsg(status, nullptr, m_pDataList);
            return status;
        }
        FillRecord(record);
        if (uint16_t status = RegisterRowRecord(record)) return status;
        return moved ? InvalParentMvgCalcs(1) : 0;
    }
    uint16_t status = PositionByFldValue(rowId, RowsIdField(), record, moved,
                                         searchLimited ? kLimitedSearchRows : -1);
    // Any failure of the limited walk leads here, not just a row that was not found. The message
    // of the walk is cleared only once the direct read has succeeded.
    if (status && searchLimited && m_bExecuted) {
        status = ReadRowById(rowId, record);
        if (!status) {
            moved = 1;
            m_mapPutIds[rowId] = 1;
            ClearErrorMsg();
        }
    }
    // A miss in the direct read is reported like a walk that ran off the end, so callers have one
    // status to test for a missing row.
    if (status == OVMSG_ROWS_DIRECT_NOT_FOUND) return Fail(OVMSG_ROWS_AT_END);
    return status;
}

// Looks for a row by the id of its intersection row, the field that InitAssocIds fills. The id
// index is not used for it, so the search walks the rows without a limit.
uint16_t COVSqlObj::PositionByLinkId(const std::string& linkRowId, COVRecord* record, int& moved) {
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    return PositionByFldValue(linkRowId, m_strLinkName + ".Id", record, moved, -1);
}

// Goes to a row by a number that starts at 1, fetching as far as needed. In forward fill number 3
// is index 2. In reverse fill the count runs from the end: with 10 rows held, number 3 is index 7.
uint16_t COVSqlObj::PositionByRowNum(long rowNumber, COVRecord* record) {
    if (m_bForwardOnly) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (!m_bExecuted || !m_pDataList) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    int fetched = 0;
    while (m_pDataList->GetNumRows() < rowNumber) {
        int added = 0;
        if (uint16_t status = AddListRow(record, added)) return status;
        if (!added) break;
        fetched = 1;
    }
    // A number below 1 never enters the loop above, as the list can't hold fewer rows than that,
    // and is refused here without a fetch.
    if (rowNumber < 1 || m_pDataList->GetNumRows() < rowNumber) return Fail(OVMSG_ROWS_BEYOND_END);
    const long at = m_nFillMode == 1 ? rowNumber - 1 : m_pDataList->GetNumRows() - rowNumber;
    if (uint16_t status = m_pDataList->SetCurrentRowIndex(static_cast<int>(at))) {
        SetErrorMsg(status, nullptr, m_pDataList);
        return status;
    }
    // A row fetched last filled the record already, but only when it is the row asked for.
    if (!fetched || at != m_pDataList->GetNumRows() - 1) FillRecord(record);
    return InvalParentMvgCalcs(1);
}

// Inlined in PositionOnRec, which takes it before and after every step of a walk.
[[gnu::always_inline]] inline bool COVSqlObj::OnItsRow(const COVRecord* record, std::string_view id) const {
    // The ids compared last, without a call (they are short).
    return m_onRecord.record == record && m_pDataList && m_onRecord.list == m_pDataList &&
           m_onRecord.row == m_pDataList->GetCurrentRowIndex() && m_onRecord.idStamp == m_pDataList->IdIndexStamp() &&
           m_onRecord.regChanges == m_nRegChanges && record->m_pSqlObj == this &&
           COVFieldIndex::SameName(record->m_strRegisteredId, id);
}

// Makes the record's own row the current one. It is called often, so the last confirmed match is
// kept in m_onRecord, and while record, list, row and both change counters agree no index is
// searched. A null record leaves the position alone.
uint16_t COVSqlObj::PositionOnRec(COVRecord* record, int& moved) {
    moved = 0;
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    if (!record) return 0;
    // The record's id where its slot holds it, else read by the rules of its field.
    const std::string* id = OVStoredValueOf(*this, record, RowsIdSqlField());
    if (id && OnItsRow(record, *id)) return 0;
    return PositionOnRecAnew(record, id, moved);
}

// The full check behind PositionOnRec. It has three outcomes: already on the row and registered,
// on the row with the registration to be renewed, or a real move by id.
uint16_t COVSqlObj::PositionOnRecAnew(COVRecord* record, const std::string* id, int& moved) {
    std::string read;
    if (!id) {
        if (uint16_t status = FieldValue(record, RowsIdField(), read)) return status;
        id = &read;
        if (OnItsRow(record, *id)) return 0;
    }
    const bool held = record->m_pSqlObj == this && COVFieldIndex::SameName(record->m_strRegisteredId, *id);
    int index = -1;
    // A row whose id waits to be indexed is found without building the index.
    if (m_pDataList && m_pDataList->CurrentIdWaits(*id)) index = m_pDataList->GetCurrentRowIndex();
    if (m_pDataList && (index >= 0 || m_pDataList->GetIdIndex(*id, index)) && index == m_pDataList->GetCurrentRowIndex()) {
        // Already on the row of a record held under its id: nothing to move or register.
        COVRecord* registered = nullptr;
        // The record's own fields may say that it is held while another record has taken the entry
        // for that id, so the register itself is asked too.
        if (!held || !FindRegRecord(*id, registered) || registered != record) {
            // On the record's row: only the registration is left.
            if (uint16_t status = RegisterRowRecord(record)) return status;
            // The registration takes the id from the row. If that is not the id looked for, the
            // match is not remembered, and later calls check again.
            if (record->m_pSqlObj != this || !COVFieldIndex::SameName(record->m_strRegisteredId, *id)) return 0;
        }
        // Remembered after the registration, because that can raise the change count; an earlier
        // copy would be out of date at once.
        m_onRecord = {record, m_pDataList, m_pDataList->IdIndexStamp(), index, m_nRegChanges};
        return 0;
    }
    // The move may refill records: the id is a copy of its own.
    const std::string wanted = *id;
    // The record is not passed on, so the move does not overwrite its contents with the row's. For
    // the same reason PositionById does not register it, and that follows here.
    if (uint16_t status = PositionById(wanted, nullptr, moved, 0)) return status;
    if (uint16_t status = RegisterRowRecord(record)) return status;
    return moved ? InvalParentMvgCalcs(1) : 0;
}

// Counts the rows known so far, including those discarded from the list. Returns 1 if the count is
// the full one and 0 if it is only a lower bound.
int COVSqlObj::GetNumRows(long& rows) {
    rows = 0;
    if (!m_bExecuted || !m_pDataList) return 0;
    rows = m_pDataList->GetNumRows() + m_pDataList->m_nDiscarded;
    COVSqlCursor* cursor = m_pCursor.get();
    // A failed fetch leaves the count short of the result.
    if (!cursor || cursor->m_bClosedAtMax || cursor->m_bFetchFailed) return 0;
    if (cursor->m_bEndOfData) return 1;
    // The rows the connector holds already count, whether or not it can tell that more follow.
    long left = 0;
    const int known = cursor->GetNumRowsLeft(left);
    rows += std::max(left, 0L);
    if (!known) return 0;
    const int max = GetMaxCursorSize();
    // A count that reaches the cursor limit may have been cut off there: with a limit of 500, 300
    // rows held and 200 left give 500, which can't be told from a longer result.
    if (max > 0 && rows >= max) return 0;
    return 1;
}

// Gives the record's row number and, to do so, may move the current row to it. In forward fill
// index 4 with 100 rows discarded is 105. In reverse fill numbers are negative and count from the
// end: of 10 rows, index 9 is -1 and index 0 is -10.
uint16_t COVSqlObj::GetRowNum(COVRecord* record, long& rowNumber) {
    int moved = 0;
    if (uint16_t status = PositionOnRec(record, moved)) return status;
    if (!m_pDataList) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    const int current = m_pDataList->GetCurrentRowIndex();
    rowNumber = m_nFillMode == 1 ? current + m_pDataList->m_nDiscarded + 1 : current - m_pDataList->GetNumRows();
    return 0;
}

// Copies the edited record into the current list row. With editedOnly 1 just the fields with a new
// value go in; with 2 the stored values do, ignoring new ones; otherwise the new value goes in, or
// the stored one where there is none.
uint16_t COVSqlObj::UpdateListRow(int editedOnly) {
    COVRecord* record = m_pEditRecord;
    if (!record || !m_pDataList) return 0;
    const int separateExtension = GetExtensionType() == 2;
    // The columns go into the row in one change; their lists keep their room from write to write.
    std::vector<int>& columns = m_arrListRowColumns;
    std::vector<std::string_view>& values = m_arrListRowValues;
    columns.clear();
    values.clear();
    for (COVSqlField* field : SqlFieldsInOrder()) {
        if (!field || dmsqlobj::SkipsField(*this, *field, kSelectListFilter)) continue;
        // Fields without a column have no place in the list row. With extension type 2 the
        // extension fields are left out as well.
        if ((separateExtension && field->IsExtensionField()) || field->m_nColumn < 0) continue;
        const std::string* value = nullptr;
        if (editedOnly == 1) {
            record->GetNewFieldData(field->m_nSlot, value);
            if (!value) continue;
        } else {
            // When whole rows are copied the Id column is not touched; it changes only with
            // editedOnly 1 and a new value for it.
            if (field->GetFieldName() == "Id") continue;
            if (editedOnly != 2) record->GetNewFieldData(field->m_nSlot, value);
            if (!value) record->GetFieldData(field->m_nSlot, value);
        }
        columns.push_back(field->m_nColumn);
        // The views point into the record's own strings, so the record must not change before
        // SetDataValues has taken them. A field without a value goes in as empty.
        values.push_back(value ? std::string_view(*value) : std::string_view());
    }
    if (columns.empty()) return 0;
    if (uint16_t status = m_pDataList->SetDataValues(columns.data(), values.data(), static_cast<int>(columns.size()))) {
        SetErrorMsg(status, nullptr, m_pDataList);
        return status;
    }
    return 0;
}

// Tells whether the result depends on the position. With calculatedFieldsOnly just the queries in
// calculated fields are asked; otherwise the search itself comes first, and then, if the
// visibility rule is in use, the restrictions that it can add.
int COVSqlObj::IsPositionDependent(int calculatedFieldsOnly) {
    if (calculatedFieldsOnly) {
        for (COVSqlField* field : m_arrCalcFields)
            if (field->GetCalcQuery() && field->GetCalcQuery()->IsPositionDependent()) return 1;
        return 0;
    }
    if (m_query.IsPositionDependent()) return 1;
    if (!UseVisibilityRule()) return 0;
    COVQuery* team = nullptr;
    if (GetNamedSearch(GetLocalString(OVSTR_ROWS_TEAM_SEARCH), team)) return 1;
    if (m_pBCDef && !m_bOwnerSearchOff && !m_pBCDef->m_positionField.empty()) return 1;
    if (m_pBCDef && !m_pBCDef->m_visMVLink.empty() && !m_strMvgVisibilityId.empty()) return 1;
    return 0;
}

// --- Locate ----------------------------------------------------------------------------------

uint16_t COVSqlObj::SetLocateSpec(const std::string& fieldName, const std::string& value, int removeWhenEmpty) {
    COVSqlField* field = nullptr;
    // The name is checked before anything is stored, so the later comparisons don't meet a field
    // that never existed.
    if (uint16_t status = GetSqlField(fieldName, field)) return status;
    // An empty value is a real condition, matching rows where the field is empty, unless the
    // caller asks for it to remove the entry.
    if (!value.empty() || !removeWhenEmpty) {
        m_mapLocateSpec[fieldName] = value;
    } else {
        m_mapLocateSpec.erase(fieldName);
    }
    return 0;
}

// Searches from the first row, which can itself be the match.
uint16_t COVSqlObj::Locate(COVRecord* record) {
    if (uint16_t status = Home(nullptr)) return status;
    return DoLocate(record);
}

// Steps on before comparing, so that the match already found is not returned again. The record is
// filled with the next row at once, even if the search then ends without a match.
uint16_t COVSqlObj::LocateNext(COVRecord* record) {
    if (uint16_t status = NextRecord(record)) return status;
    return DoLocate(record);
}

// Walks forward from the current row until the values of all the locate fields are equal to those
// wanted. With no specification the current row matches immediately. Without a match the status of
// NextRecord ends the loop, and the position stays where the walk stopped.
uint16_t COVSqlObj::DoLocate(COVRecord* record) {
    for (;;) {
        bool matches = true;
        for (const auto& [name, wanted] : m_mapLocateSpec) {
            std::string value;
            if (uint16_t status = FieldValue(nullptr, name, value)) return status;
            if (value != wanted) {
                matches = false;
                break;
            }
        }
        if (matches) {
            FillRecord(record);
            return 0;
        }
        if (uint16_t status = NextRecord(nullptr)) return status;
    }
}

uint16_t COVSqlObj::CheckLocateMatch(COVRecord* record, int& matches) {
    // Without a specification the answer is 0, unlike in DoLocate, where an empty one accepts the
    // row.
    matches = m_mapLocateSpec.empty() ? 0 : 1;
    for (const auto& [name, wanted] : m_mapLocateSpec) {
        std::string value;
        if (uint16_t status = FieldValue(record, name, value)) return status;
        if (value != wanted) {
            matches = 0;
            break;
        }
    }
    return 0;
}

// --- Direct read by id -------------------------------------------------------------------------

uint16_t COVSqlObj::ReadRowById(const std::string& rowId, COVRecord* record) {
    // The object's own statement restricted to the id, which reaches SQL as a bind variable.
    std::string literal = rowId;
    if (!FieldDataToSearch(literal)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    // The temporary search below changes state that belongs to the main result. It is saved here,
    // so that the open result does not count as invalid afterwards and the groups are not taken
    // for out of date.
    const int wasInvalid = m_bCursorInvalid;
    const std::string mvgState = m_strMvgState;
    const std::string mvgParentValue = m_strMvgParentValue;
    uint16_t status = SetNamedSearch(kRowReadSearchName, SearchFieldRef(RowsIdField()) + " = " + literal, 1);
    std::string sql;
    BindVarsPtr binds;
    // The search's text is written again, so that its values are bound for this statement too.
    m_query.Invalidate();
    if (!status) status = AddSqlParts(sql, binds);
    // Removed before the status is tested, so a failure can't leave the object restricted to one
    // id. The saved state is put back after this call, as the removal can change it as well.
    SetNamedSearch(kRowReadSearchName, "", 1);
    m_bCursorInvalid = wasInvalid;
    m_strMvgState = mvgState;
    m_strMvgParentValue = mvgParentValue;
    if (status) return status;
    // The text is the same for every id, which is bound: a cursor the connection keeps for it is
    // used again, prepared, and given back after the read.
    COVSqlCursor* made = nullptr;
    const int reused = m_pDbConn && m_pDbConn->GetSqlCursor(sql, made) && made ? 1 : 0;
    if (!made) CreateSqlCursor(sql.c_str(), made);
    // From here the cursor is deleted on each early return, whether it came from the connection or
    // was created here.
    std::unique_ptr<COVSqlCursor> cursor(made);
    if (!cursor) return Fail(OVMSG_ROWS_DIRECT_NOT_FOUND);
    // A cursor from the connection may have served another object before, so it is tied to this
    // one first.
    cursor->SetSqlObj(this);
    LogSqlStmt(sql, binds.get(), GetLocalString(OVSTR_SQLOBJ_SELECT_LABEL), reused);
    status = cursor->m_bPrepared ? 0 : cursor->Prepare();
    if (!status) status = cursor->Execute(binds.get());
    if (status) {
        SetErrorMsg(status, nullptr, cursor.get());
        LogSqlError();
        return status;
    }
    const int fetched = cursor->NextRecord();
    // A negative result is a failed fetch and 0 is no row; the two are reported differently.
    if (fetched < 0) return FetchFailure(cursor.get());
    if (fetched == 0) return Fail(OVMSG_ROWS_DIRECT_NOT_FOUND);
    // The fetched row becomes the current one, so the old position is kept for the case that the
    // row is turned down.
    const int before = m_pDataList->GetCurrentRowIndex();
    AddFetchedRow(cursor.get(), IdsLater(RowEvalNeeded()));
    // What the search leaves to memory judges the row read as it judges fetched ones.
    int keep = 1;
    status = EvalRowInMemory(nullptr, keep);
    // Closed before it is handed to the connection, so that it is kept ready for another execution
    // with a different id.
    cursor->Close();
    // The connection deletes a cursor it cannot keep; the row is read either way.
    if (m_pDbConn && !OVIsMultiThreaded()) m_pDbConn->CacheSqlCursor(cursor.release());
    // A row that fails the search in memory doesn't belong to the result. It is taken out of the
    // list again and reported as not found.
    if (status || !keep) {
        m_pDataList->DeleteRow();
        if (before >= 0) m_pDataList->SetCurrentRowIndex(before);
        return status ? status : Fail(OVMSG_ROWS_DIRECT_NOT_FOUND);
    }
    // The id is entered only once the row is accepted, so the index never names a row that was
    // removed. The next PositionById for this id then finds it without a query.
    m_pDataList->AddIdValue(rowId);
    FillRecord(record);
    return RegisterRowRecord(record);
}
