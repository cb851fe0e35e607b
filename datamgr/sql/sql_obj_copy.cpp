// COVSqlObj: copying a record. The copy is a new record with the source's values, except system
// columns and what is marked not to be copied; its multi-value groups are copied at once, each in
// transactions of its own on a fresh child object: the rows of a one-to-many group are copied
// with new ids and pointed at the new record, a many-to-many group gets intersection rows that
// associate the new record with the same children. The new record's primary follows: the copy of
// the source's primary, or the same child.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

using dmsqlobj::kStrIdField;
// Statements of a copied group run and are committed in batches of this many.
constexpr int kCopyBatchSize = 100;

// The alias is looked up among the component's joins, and one without a join definition gives
// false. A join flagged as an extension join is enough; otherwise its physical table must be among
// the extension tables the definition store lists for the component's main table. Without a state
// object the second test cannot run and the answer is false.
bool IsExtensionTable(const COVSqlBCDef* def, const std::string& alias) {
    if (!def) return false;
    COVJoinDef* join = nullptr;
    if (!def->GetJoinDef(alias, join) || !join) return false;
    if (join->m_bExtensionJoin) return true;
    CStringArray names;
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state || !state->GetDefStore()->LookupExtensionTables(def->m_tableName, names)) return false;
    for (const std::string& name : names)
        if (name == join->m_tableName) return true;
    return false;
}

using dmsqlobj::Store;

// A field of the record's own row: not multi-valued, calculated, translated or a system field.
bool IsPlainRowField(COVSqlField* field) {
    return !field->IsMultiValued() && !field->IsCalculated() && !field->IsTransCodeField() && !field->IsSystemField();
}

}  // namespace

// Works in a fixed order: position on the source, create the new record, copy the row's own
// fields, copy the groups, then position on the target and requery the copied groups. The groups
// come late because their rows are pointed at the new record's id, which NewRecord has to supply
// first. Group rows are committed before this method ends, so a later failure has to delete them
// instead of relying on a rollback.
uint16_t COVSqlObj::CopyRecord(COVRecord* source, COVRecord* target, int beforeCurrent) {
    if (m_bForwardOnly) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (!source || !target) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    int moved = 0;
    if (uint16_t status = PositionOnRec(source, moved)) return status;
    if (uint16_t status = NewRecord(target, beforeCurrent, nullptr)) return status;
    auto failed = [&](uint16_t status) {
        // The lock is held around the clean-up so that errors raised by the clean-up do not
        // replace the one being reported. Afterwards the code is compared with the status and set
        // again only if the two differ.
        LockErrorMsg();
        // Nothing of a failed copy stays: the groups it committed go first.
        DeleteCopiedGroupRows();
        // DeleteCopiedGroupRows empties the list only when it succeeds. It is emptied here in
        // either case, so that the next copy does not start with the rows of this one.
        m_arrCopiedGroupRows.clear();
        UndoRecord();
        UnLockErrorMsg();
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    };
    const std::string idName = GetLocalString(kStrIdField);
    COVLinkDef* curLink = nullptr;
    // Stays empty when this object has no current link or the link has no intersection table; the
    // tests below check for that before they compare table names.
    const std::string interTable = GetCurLinkDef(curLink) ? curLink->m_interTable : std::string();
    const std::string& base = GetBaseTable();

    // Whether a multi-value link's values stay behind.
    auto groupNotCopied = [&](COVMVLinkDef* link) {
        COVSqlField* sourceField = nullptr;
        return !GetMvgCopyMode(link) ||
               (IsSqlField(link->m_sourceField, sourceField) && sourceField->GetDef()->m_bNoCopy);
    };
    // Lets the field loop recognise a primary id field and find its group with one lookup. If two
    // links name the same primary field, the link visited last decides.
    std::map<std::string, COVMVLinkDef*> primaryFields;
    if (m_pBCDef)
        for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs)
            if (link && !link->m_primaryIdField.empty()) primaryFields[link->m_primaryIdField] = link.get();

    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSkipCalculated | kSkipInactive, field, position); more;
         more = EnumAllSqlFields(0, kSkipCalculated | kSkipInactive, field, position)) {
        // A negative slot means the record has no place for the field, so there is nothing to read
        // or write. Multi-valued fields are not row values: their rows are copied with the groups
        // further down.
        if (field->IsTransCodeField() || field->IsMultiValued() || field->m_nSlot < 0) continue;
        const std::string& table = field->GetTableName();
        const bool extension = field->IsExtensionField() || IsExtensionTable(m_pBCDef, table);
        // System fields of the base, intersection and extension tables identify the source's own
        // rows, so the new record keeps the values it was given at creation. A system field read
        // through some other join is not caught here and goes on to the tests below.
        if (field->IsSystemField() && (table == base || (!interTable.empty() && table == interTable) || extension))
            continue;
        if (field->GetDef()->m_bNoCopy) continue;
        if (auto it = primaryFields.find(field->GetFieldName()); it != primaryFields.end()) {
            // A primary id is copied only if it will name a row of the new record's group. With a
            // group keyed by another field, that holds unless the group stays behind. With a group
            // keyed by the record id, it holds for a copied many-to-many group, which keeps the
            // same children. In a one-to-many group the source's primary belongs to the source, so
            // CopyMvgRecords sets the id of its copy instead.
            COVMVLinkDef* link = it->second;
            const bool manyToMany = link->m_pDestLinkDef && !link->m_pDestLinkDef->m_interTable.empty();
            if (link->m_sourceField != idName ? groupNotCopied(link) : (!manyToMany || !GetMvgCopyMode(link))) continue;
        }
        const std::string* value = nullptr;
        source->GetFieldData(field->m_nSlot, value);
        // An empty source value is not written, so whatever NewRecord put into the field stays
        // there.
        if (!value || value->empty()) continue;
        // A value in an extension table needs a row of that table for the new record. The system
        // fields of that row are prepared first, and isNew carries the result on to
        // SetTableUpdate.
        if (extension) {
            int isNew = 0;
            if (uint16_t status = SetupExtTableSysFields(table, isNew)) return failed(status);
            SetTableUpdate(field, isNew);
        } else if (!interTable.empty() && table == interTable) {
            SetTableUpdate(field, 0);
        }
        // The value goes straight into the target's slot, not through SetFieldValue. Both records
        // belong to this object, so one slot number serves for both.
        target->SetNewFieldData(field->m_nSlot, value);
    }

    std::vector<std::string> copied;
    if (m_pBCDef) {
        for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs) {
            if (!link || link->m_bVisibilityLink) continue;
            int found = 0;
            std::string status;
            // A zero return together with found means that the source has a status for this group.
            // It is carried over before the tests below, so it also reaches groups whose rows are
            // not copied; for a copied group it is replaced after the copy.
            if (!GetMVGActiveStatus(source, link->m_name, found, status) && found) {
                std::string targetId;
                GetRecordValue(target, idName, targetId, 1);
                SetMvgActive(targetId, link->m_name, status.c_str());
            }
            // When this object is itself the child in a link, a group that leads back to the
            // parent's component is left out.
            if (curLink && link->m_destBusComp == curLink->m_parentBusComp) continue;
            // Rows are copied only for groups keyed by the record id. A group keyed by another
            // field needs none, because the key value copied above already leads the new record to
            // the same rows.
            if (!GetMvgCopyMode(link.get()) || link->m_sourceField != idName) continue;
            if (uint16_t result = CopyMvgRecords(link.get(), source, target)) return failed(result);
            std::string targetId;
            GetRecordValue(target, idName, targetId, 1);
            SetMvgActive(targetId, link->m_name, "");
            copied.push_back(link->m_name);
        }
    }
    // The new record's groups are read again and keep or choose their primary.
    if (uint16_t status = PositionOnRec(target, moved)) return failed(status);
    // Done after the loop, once this object stands on the target, and only for groups whose rows
    // were really copied.
    for (const std::string& name : copied)
        if (uint16_t status = RequeryMvgPrimary(name)) return failed(status);
    if (uint16_t status = RegisterRecord(target)) return failed(status);
    ClearErrorMsg();
    return 0;
}

// Two child objects take part: sourceChild reads the source's group row by row, while copy is
// prepared on the new record and writes. Keeping them apart lets the reading position survive the
// writes. Statements gather in a batch that is committed whenever it is full, and the rows of
// committed batches are noted in m_arrCopiedGroupRows for CopyRecord to take back. On success this
// object is left positioned on the target.
uint16_t COVSqlObj::CopyMvgRecords(COVMVLinkDef* link, COVRecord* source, COVRecord* target) {
    const std::string idName = GetLocalString(kStrIdField);
    int moved = 0;
    if (uint16_t status = PositionOnRec(source, moved)) return status;
    COVSqlObj* sourceChild = nullptr;
    if (uint16_t status = GetMvgSqlObj(link->m_name, sourceChild, 0)) return status;
    COVLinkDef* destLink = link->m_pDestLinkDef;
    // The link may not be resolved yet, in which case the model is asked by name. If that finds
    // nothing either, association is false and the group is copied as one-to-many.
    if (!destLink && m_pModel) m_pModel->GetLinkDef(link->m_destLink, destLink);
    const bool association = destLink && !destLink->m_interTable.empty();

    // The fields a copy reads.
    COVSqlField* field = nullptr;
    int position = 0;
    // CopyAssocRecord and CopyCreateRecord skip inactive fields, so a field not activated here, or
    // active already, would be missing from the copy. An association needs the columns of the
    // intersection row; a one-to-many group needs the child's own row and its extension rows.
    for (int more = sourceChild->EnumAllSqlFields(1, 0, field, position); more;
         more = sourceChild->EnumAllSqlFields(0, 0, field, position)) {
        const std::string& table = field->GetTableName();
        const bool wanted = association ? table == destLink->m_interTable
                                        : IsPlainRowField(field) &&
                                              (table == sourceChild->GetBaseTable() ||
                                               IsExtensionTable(sourceChild->GetBCDef(), table));
        if (wanted) sourceChild->ActivateField(field->GetFieldName(), 0, 0);
    }

    std::string sourcePrimary;
    if (!link->m_primaryIdField.empty()) GetRecordValue(source, link->m_primaryIdField, sourcePrimary, 0);
    // An association keeps the same children, so the source's primary id is valid for the new
    // record as it stands. In a one-to-many group the new primary is known only once its row has
    // been copied in the loop below.
    if (association && !link->m_primaryIdField.empty()) {
        if (uint16_t status = SetFieldValue(link->m_primaryIdField, sourcePrimary)) return status;
    }

    // A fresh child on the new record, prepared without a query.
    std::string targetValue;
    GetRecordValue(target, link->m_sourceField, targetValue, 1);
    COVSqlObj* copy = nullptr;
    if (uint16_t status = GetMvgSqlObj(link->m_name, copy, 1)) return status;
    int ran = 0;
    // The fresh child belongs to this method and is released once on each way out from here:
    // through failed on an error, or directly at the end. It is detached from this object and its
    // link before that.
    auto release = [&]() {
        copy->m_pParentSqlObj = nullptr;
        copy->m_pMVLinkDef = nullptr;
        copy->Release();
    };
    // The message is taken from the object that raised it before anything else runs. If ran is
    // set, statements were sent but not committed, and they are rolled back under the lock.
    // Batches committed earlier are left for CopyRecord to delete.
    auto failed = [&](uint16_t status, COVObjectBase* from = nullptr) {
        SetErrorMsg(status, nullptr, from ? from : copy);
        if (ran) {
            LockErrorMsg();
            copy->DoFinishWriteRecord(1);
            UnLockErrorMsg();
        }
        release();
        return status;
    };
    if (uint16_t status = copy->SetLinkSpec(link->m_destLink, targetValue, nullptr, 0)) return failed(status);
    if (uint16_t status = copy->Execute(1, 1, 0)) return failed(status);

    if (uint16_t status = PositionOnRec(source, moved)) return failed(status, this);
    if (uint16_t status = sourceChild->ValidateMvgState()) return failed(status, sourceChild);

    COVSqlStmtArray batch;
    // The rows of the batch, kept once it is committed so that they can be taken away again.
    std::vector<CopiedGroupRow> written;
    CStringArray childExtTables;
    // Looked up once for the whole group. Each copied child is later noted under every one of
    // these tables, whether or not it has a row there, since a delete that matches no row does no
    // harm.
    if (!association && Store()) Store()->LookupExtensionTables(copy->GetBaseTable(), childExtTables);
    auto flush = [&]() -> uint16_t {
        if (batch.GetNumSqlStmts() == 0) return 0;
        // Set before the statements run and reset only after the commit, so that a failure in
        // either call makes failed roll back. The written rows join m_arrCopiedGroupRows after the
        // commit for the same reason: rolled-back rows need no deleting.
        ran = 1;
        if (uint16_t status = copy->WriteRecordArray(batch)) return status;
        if (uint16_t status = copy->DoFinishWriteRecord(0)) return status;
        ran = 0;
        batch.Empty();
        m_arrCopiedGroupRows.insert(m_arrCopiedGroupRows.end(), written.begin(), written.end());
        written.clear();
        return 0;
    };
    // One entry covers the whole association, because the new intersection rows share the new
    // record's key in the parent column. It moves to the member list with the first commit, so an
    // empty group leaves nothing to undo.
    if (association) written.push_back({destLink->m_interTable, destLink->m_interParentCol, targetValue});
    // A group that was not executed or has no rows starts with the end status: the loop is skipped
    // and the last flush finds nothing to write.
    uint16_t status = sourceChild->m_bExecuted && sourceChild->m_pDataList && sourceChild->m_pDataList->GetNumRows()
                          ? sourceChild->Home(nullptr)
                          : OVMSG_ROWS_AT_END;
    while (status == 0) {
        if (association) {
            if (uint16_t result = copy->CopyAssocRecord(sourceChild, &batch)) return failed(result);
        } else {
            std::string rowId;
            sourceChild->FieldValue(nullptr, idName, rowId);
            std::string newId;
            if (uint16_t result = copy->CopyCreateRecord(sourceChild, &batch, newId)) return failed(result);
            written.push_back({copy->GetBaseTable(), "ROW_ID", newId});
            for (const std::string& ext : childExtTables) written.push_back({ext, "PAR_ROW_ID", newId});
            // If the source's group has rows A and B with B as primary, and B is copied as B2, the
            // new record's primary id is set to B2 when the loop reaches B.
            if (!link->m_primaryIdField.empty() && rowId == sourcePrimary) {
                if (uint16_t result = SetFieldValue(link->m_primaryIdField, newId)) return failed(result, this);
            }
        }
        // Checked after a whole row, so the statements of one row are not split between
        // transactions. A batch may therefore pass the limit: with 99 statements waiting, a row
        // that adds two is committed in a batch of 101.
        if (batch.GetNumSqlStmts() >= kCopyBatchSize) {
            if (uint16_t result = flush()) return failed(result);
        }
        status = sourceChild->NextRecord(nullptr);
    }
    // Running out of rows is the normal end of the loop. Any other status is a read error, and the
    // rows still waiting in the batch are then not written.
    if (status != OVMSG_ROWS_AT_END && status != OVMSG_ROWS_NONE) return failed(status, sourceChild);
    sourceChild->ClearErrorMsg();
    if (uint16_t result = flush()) return failed(result);
    release();
    return PositionOnRec(target, moved);
}

// Runs on the fresh child and reads the current row of sourceChild. The new row's statements are
// added to the batch but not run here. The scratch record lives on this method's stack, so done
// unregisters it on success and failure alike; otherwise the object would keep a pointer to a
// record that is gone.
uint16_t COVSqlObj::CopyCreateRecord(COVSqlObj* sourceChild, COVSqlStmtArray* batch, std::string& newId) {
    COVRecord scratch;
    if (uint16_t status = NewRecord(&scratch, 1, nullptr)) return status;
    auto done = [&](uint16_t status) {
        if (status) {
            LockErrorMsg();
            UndoRecord();
            UnLockErrorMsg();
        }
        UnRegisterRecord(&scratch);
        return status;
    };
    GetRecordValue(&scratch, GetLocalString(kStrIdField), newId, 1);
    COVLinkDef* link = nullptr;
    const std::string destField = GetCurLinkDef(link) ? link->m_destField : std::string();
    std::set<std::string> columns;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = sourceChild->EnumAllSqlFields(1, kSkipInactive, field, position); more;
         more = sourceChild->EnumAllSqlFields(0, kSkipInactive, field, position)) {
        // The destination field holds the parent's key. Copying it would attach the new row to the
        // source record again, so it keeps what the new row got from its own link.
        if (!IsPlainRowField(field) || field->GetFieldName() == destField) continue;
        const std::string& table = field->GetTableName();
        if (table != GetBaseTable() && !IsExtensionTable(m_pBCDef, table)) continue;
        // Several fields may show the same column. The first one enumerated supplies the value and
        // the others are passed over.
        if (!columns.insert(table + "." + field->GetColName()).second) continue;
        std::string value;
        if (uint16_t status = sourceChild->FieldValue(nullptr, field->GetFieldName(), value)) {
            SetErrorMsg(status, nullptr, sourceChild);
            return done(status);
        }
        if (value.empty()) continue;
        if (uint16_t status = SetFieldValue(field->GetFieldName(), value)) return done(status);
    }
    if (uint16_t status = WriteRecord(batch, 1)) return done(status);
    // The statements are the batch's now: the scratch record is complete.
    m_nPendingWrite = 0;
    scratch.SaveNewFieldData();
    ResetInsertMode();
    return done(0);
}

// Gathers values by field name, first from the intersection table and then from the child's base
// table, one field per column, and leaves the row itself to AddAssociationId. System fields are
// not gathered, since the new intersection row needs ids of its own.
uint16_t COVSqlObj::CopyAssocRecord(COVSqlObj* sourceChild, COVSqlStmtArray* batch) {
    std::string childId;
    if (uint16_t status = sourceChild->FieldValue(nullptr, GetLocalString(kStrIdField), childId)) {
        SetErrorMsg(status, nullptr, sourceChild);
        return status;
    }
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || link->m_interTable.empty()) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    std::map<std::string, std::string> values;
    std::set<std::string> columns;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const std::string& table = pass == 0 ? link->m_interTable : sourceChild->GetBaseTable();
        for (int more = sourceChild->EnumAllSqlFields(1, kSkipInactive | kSkipSystem | kSkipMultiValued, field, position);
             more; more = sourceChild->EnumAllSqlFields(0, kSkipInactive | kSkipSystem | kSkipMultiValued, field, position)) {
            if (field->GetTableName() != table || field->IsCalculated()) continue;
            if (!columns.insert(table + "." + field->GetColName()).second) continue;
            std::string value;
            sourceChild->FieldValue(nullptr, field->GetFieldName(), value);
            values[field->GetFieldName()] = value;
        }
    }
    COVRecord scratch;
    return AddAssociationId(&scratch, childId, values, batch);
}

// Builds the intersection row in a scratch record, because the ids and values are set through the
// record being edited. What counts is the insert statement added to the batch, so the record is
// undone and unregistered on success as well, and the object is ready for the next row.
uint16_t COVSqlObj::AddAssociationId(COVRecord* scratch, const std::string& childId,
                                     const std::map<std::string, std::string>& values, COVSqlStmtArray* batch) {
    COVLinkDef* link = nullptr;
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (!GetCurLinkDef(link) || link->m_interTable.empty() || !batch) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    if (uint16_t status = NewAssocRecord(scratch, 1)) return status;
    auto done = [&](uint16_t status) {
        LockErrorMsg();
        UndoRecord();
        UnLockErrorMsg();
        UnRegisterRecord(scratch);
        return status;
    };
    if (uint16_t status = InitAssocIds(scratch, childId)) return done(status);
    if (uint16_t status = SetMvgTypeValue()) return done(status);
    for (const auto& [name, value] : values) {
        COVSqlField* field = nullptr;
        // Skips names that are no field of this object, fields outside the intersection table and
        // empty values, so that just the intersection row is filled.
        if (!IsSqlField(name, field) || field->GetTableName() != link->m_interTable || value.empty()) continue;
        if (uint16_t status = SetFieldValue(name, value)) return done(status);
    }
    // Only the intersection row is new: the child row exists.
    if (uint16_t status = BldInsStmt(*batch, link->m_interTable, m_strLinkName)) return done(status);
    return done(0);
}

// Takes back the group rows that a copy has already committed, in one transaction of its own. The
// list is emptied only after the commit, so a failure leaves it intact for the caller. As an
// example, three copied children with one extension table give six entries but two statements, one
// per table.
uint16_t COVSqlObj::DeleteCopiedGroupRows() {
    if (m_arrCopiedGroupRows.empty()) return 0;
    // One statement per table and column, each id once.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> rows;
    for (const CopiedGroupRow& row : m_arrCopiedGroupRows) rows[{row.table, row.column}].insert(row.id);
    COVSqlStmtArray batch;
    for (const auto& [where, ids] : rows) {
        std::string condition;
        if (uint16_t status = AddDeleteStmt(where.first, where.second, CStringArray(ids.begin(), ids.end()), batch,
                                            &condition))
            return status;
        // The statement just added is the last of the batch, so its bind variables are fetched by
        // the count less one.
        if (uint16_t status = DescribeRowSetStmt(0, 'E', 0, where.first, where.second, condition,
                                                 batch.GetStmtBindVarArray(batch.GetNumSqlStmts() - 1)))
            return status;
    }
    if (uint16_t status = WriteAndCommit(batch)) return status;
    m_arrCopiedGroupRows.clear();
    return 0;
}
