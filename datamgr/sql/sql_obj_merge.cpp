// COVSqlObj: merging records, re-reading one row and giving back a cancelled update. A merge
// locks every row it touches by its modification number, moves what depends on the merged rows
// to the survivor, deletes them and writes the survivor, all in one transaction: a failure at
// any step rolls everything back and re-reads the survivor, so neither the database nor the row
// list keeps half a merge.
#include <algorithm>
#include <memory>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

using dmsqlobj::kStrModIdField;
constexpr uint16_t kMsgMergeCached = 27327;        // %1 business component
constexpr uint16_t kStrConflictField = 26719;     // "Conflict Id"
using dmsqlobj::kStrIdField;

}  // namespace

// An empty id list succeeds without doing anything. Otherwise one batch gathers the locks, the
// deletes and the survivor's write before it runs. A second run stores new primaries, and only
// then does the transaction end and the row list change.
uint16_t COVSqlObj::MergeRecords(COVRecord* survivor, const CStringArray& mergedIds) {
    if (mergedIds.empty()) return 0;
    if (m_bCachedUpdates) return Fail(kMsgMergeCached, {GetBusCompName()});
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (!survivor) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    const std::string idName = GetLocalString(kStrIdField);
    const std::string modName = GetLocalString(kStrModIdField);
    const std::string conflictName = GetLocalString(kStrConflictField);
    const std::string& base = GetBaseTable();

    COVSqlStmtArray batch;
    batch.SetMainTableName(base);
    int moved = 0;
    // Every merged row and the survivor must still be as they were read.
    for (const std::string& id : mergedIds) {
        // Moves the current position to the merged row, because the FieldValue calls with a null
        // record read from there.
        if (uint16_t status = PositionById(id, nullptr, moved, 0)) return status;
        std::string modNum;
        if (uint16_t status = FieldValue(nullptr, modName, modNum)) return status;
        if (uint16_t status = BldLockUpdStmt(base, id, modNum, batch)) return status;
    }
    // The loop above left the position on the last merged row.
    if (uint16_t status = PositionOnRec(survivor, moved)) return status;
    std::string survivorId;
    std::string survivorMod;
    GetRecordValue(survivor, idName, survivorId, 0);
    GetRecordValue(survivor, modName, survivorMod, 0);
    // A survivor that is also in the merged list would be deleted by its own merge, so this is
    // refused while the batch is still unsent.
    if (std::find(mergedIds.begin(), mergedIds.end(), survivorId) != mergedIds.end())
        return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    if (uint16_t status = BldLockUpdStmt(base, survivorId, survivorMod, batch)) return status;

    // A conflict duplicate takes over conflict id "0" from a merged row with the same user key.
    int takeConflictZero = 0;
    std::string survivorConflict;
    GetRecordValue(survivor, conflictName, survivorConflict, 0);
    if (!survivorConflict.empty() && survivorConflict != "0") {
        std::vector<std::pair<std::string, std::string>> keys;
        // Drops to 0 when a user key column has no single-valued field on the base table. The key
        // then cannot be compared in full, and conflict id "0" is not taken over. A missing table
        // definition has the same effect through the empty key list.
        int complete = 1;
        if (COVTableDef* table = nullptr; COVDataMgrState::GetState() &&
                                          COVDataMgrState::GetState()->GetDefStore()->GetTableDef(base, table) && table) {
            std::string column;
            int index = 0;
            for (int more = table->EnumUserPrimaryKeyCols(1, column, index); more;
                 more = table->EnumUserPrimaryKeyCols(0, column, index)) {
                COVSqlField* found = nullptr;
                for (auto& [name, field] : m_mapFields) {
                    if (field->GetTableName() == base && field->GetColName() == column && !field->IsMultiValued()) {
                        found = field.get();
                        break;
                    }
                }
                if (!found) {
                    complete = 0;
                    break;
                }
                std::string value;
                GetRecordValue(survivor, found->GetFieldName(), value, 0);
                keys.emplace_back(found->GetFieldName(), value);
            }
        }
        if (complete && !keys.empty()) {
            for (const std::string& id : mergedIds) {
                if (uint16_t status = PositionById(id, nullptr, moved, 0)) return status;
                std::string conflict;
                FieldValue(nullptr, conflictName, conflict);
                // Only the merged row holding "0" matters. With survivor key values A and B, a "0"
                // row with A and C is passed over, while one with A and B sets the flag and ends
                // the search.
                if (conflict != "0") continue;
                bool same = true;
                for (const auto& [field, value] : keys) {
                    std::string other;
                    FieldValue(nullptr, field, other);
                    same = same && other == value;
                }
                if (same) {
                    takeConflictZero = 1;
                    break;
                }
            }
        }
    }

    // The deletes join the locks already in the batch, and the survivor's id goes along as the row
    // that takes over the dependents.
    if (uint16_t status = DoDeleteRecords(mergedIds, batch, survivorId.c_str())) return status;

    if (uint16_t status = PositionOnRec(survivor, moved)) return status;
    int started = 0;
    // When the survivor is already being edited, started stays 0, so a failure before the write
    // does not throw away the values the caller had entered.
    if (!m_pEditRecord) {
        if (uint16_t status = UpdateRecord(survivor)) return status;
        started = 1;
    }
    int ran = 0;
    // Nothing of the merge stays: the transaction goes back and the survivor is read again.
    auto failed = [&](uint16_t status) {
        // Locking the message keeps the cleanup calls below from replacing the error that caused
        // the failure.
        LockErrorMsg();
        // Before the batch is sent there is nothing in the database to take back, so both the
        // rollback and the re-read depend on ran. An argument of 1 rolls back; 0, used at the end
        // of the merge, commits.
        if (ran) DoFinishWriteRecord(1);
        m_nPendingWrite = 0;
        if (started) {
            if (survivor) survivor->EmptyNewFieldData();
            ResetInsertMode();
        }
        if (ran) RefreshRecord(survivor);
        UnLockErrorMsg();
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    };
    // The survivor's write joins the batch; it completes once the batch ran.
    auto writeSurvivor = [&]() -> uint16_t {
        if (uint16_t status = WriteRecord(&batch, 1)) return status;
        // Set before the batch runs, not after, so that a batch failing halfway is rolled back
        // too.
        ran = 1;
        if (uint16_t status = WriteRecordArray(batch)) return status;
        m_nPendingWrite = 0;
        survivor->SaveNewFieldData();
        ResetInsertMode();
        return 0;
    };
    // Done after the survivor is open for editing and before its first write, so the new conflict
    // id goes out in the same batch as the deletes.
    if (takeConflictZero) {
        COVSqlField* conflict = nullptr;
        if (uint16_t status = GetSqlField(conflictName, conflict)) return failed(status);
        const std::string zero = "0";
        survivor->SetNewFieldData(conflict->m_nSlot, &zero);
        SetTableUpdate(base, 0);
        m_bForceUpdate = 1;
    }
    if (uint16_t status = writeSurvivor()) return failed(status);

    // The groups whose primary went with a merged row choose another.
    if (m_pBCDef) {
        // The first write ended the edit, so the survivor is opened again. Primaries are chosen
        // only now because the deletes have run by this point, though they are not yet committed.
        if (uint16_t status = UpdateRecord(survivor)) return failed(status);
        for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs) {
            if (!link || link->m_primaryIdField.empty()) continue;
            if (uint16_t status = RequeryMvgPrimary(link->m_name)) return failed(status);
        }
        // Drops the locks, deletes and first write, so the second run carries only the changed
        // primaries.
        batch.Empty();
        if (uint16_t status = writeSurvivor()) return failed(status);
    }

    if (m_pDbConn) m_pDbConn->ClearDataSqlCursor(base);
    m_mapTableUpdate.clear();
    // This is the last step that can still go through failed. Later errors return directly, since
    // the merge is committed and cannot be rolled back.
    if (uint16_t status = DoFinishWriteRecord(0)) return failed(status);

    // Only now, with the merge committed, the merged rows leave the list.
    for (const std::string& id : mergedIds) {
        if (COVRecord* registered = nullptr; FindRegRecord(id, registered)) UnRegisterRecord(registered);
        int index = -1;
        // DeleteRow works on the current row, so an id that is not in the list, or whose row
        // cannot be made current, is skipped rather than deleting some other row.
        if (!m_pDataList || !m_pDataList->GetIdIndex(id, index) || m_pDataList->SetCurrentRowIndex(index)) continue;
        m_pDataList->DeleteIdValue(&id);
        m_pDataList->DeleteRow();
    }
    // The list can end up empty when it held only merged rows; a row is then added so that there
    // is one to stand on.
    if (m_pDataList && m_pDataList->GetNumRows() == 0) {
        int added = 0;
        if (uint16_t status = AddListRow(nullptr, added)) return status;
    }
    // The result is ignored and any message cleared, because a failed move must not make a
    // committed merge look like a failure.
    PositionOnRec(survivor, moved);
    ClearErrorMsg();
    return 0;
}

// --- Undo and redo -------------------------------------------------------------------------------

void COVSqlObj::SaveRedoState() {
    // Only the reference to the record is kept, so its field data must stay in place until the
    // redo. The table update map is copied, since finishing a write clears the live one.
    m_pRedoRecord = m_pEditRecord;
    m_nRedoMode = 3;
    m_mapRedoTableUpdate = m_mapTableUpdate;
}

// Reopens the saved record only when no other edit is open; otherwise nothing is restored. Both
// cases reset the redo mode and return 0.
uint16_t COVSqlObj::RedoRecord() {
    if (!m_pEditRecord && m_nRedoMode == 3 && m_pRedoRecord) {
        m_pEditRecord = m_pRedoRecord;
        m_nUpdateState = 3;
        m_pRedoRecord->m_bEditing = 1;
        m_mapTableUpdate = m_mapRedoTableUpdate;
    }
    ResetRedoMode();
    return 0;
}

// Reads a row by its id into a scratch record, adds it to the list and, when the caller passes a
// record, copies it there. If the read fails, neither the list nor the caller's record is touched.
uint16_t COVSqlObj::PutRecord(const std::string& rowId, COVRecord* record) {
    COVRecord scratch;
    scratch.InitFieldData(GetNumSqlFields());
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    // The id is the only value set, and it tells RefreshRecord which row to read. The slots must
    // be set up first.
    scratch.SetFieldData(idField->m_nSlot, &rowId);
    if (uint16_t status = RefreshRecord(&scratch)) return status;
    AddNewListRow(&scratch);
    if (record) record->CopyRecord(scratch, 1);
    return 0;
}
