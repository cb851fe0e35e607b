// COVSqlObj: deleting records. A delete removes the base row, its extension rows and, through
// every link whose parent or child is based on the same table, what depends on it: child rows
// are deleted or have their key cleared by the link's cascade mode, intersection rows go. Given a
// surviving row id the same steps merge rows instead: children and intersection rows are
// re-pointed to the survivor, and those that would then repeat one of the survivor's under a
// unique index are deleted first. Every id and value is a bind variable; all statements of one
// delete run in one transaction.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "common/datum.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

using dmsqlobj::kMsgOtherRecordEdited;
using dmsqlobj::kStrIdField;
// Column in which an extension row holds the id of its base row.
constexpr const char* kParRowId = "PAR_ROW_ID";
// Columns a deleted row's log entry carries whatever their type.
constexpr const char* kAssignTable = "O_POSTN_CON";
constexpr const char* kAssignColumn = "ASGN_TYPE";
constexpr const char* kFileDeferColumn = "FILE_DEFER_FLG";

using dmsqlobj::Store;

// Gives null when there is no store or the table is unknown. Callers take null as nothing known
// about indexes and columns and leave out the steps that depend on them.
COVTableDef* TableDefOf(const std::string& name) {
    COVTableDef* def = nullptr;
    COVDefStore* store = Store();
    if (!store || !store->GetTableDef(name, def)) return nullptr;
    return def;
}

// Where a business component keeps one of its fields: the physical table and the column.
bool FieldColumn(COVSqlBCDef* def, const std::string& name, std::string& table, std::string& column) {
    COVSqlFieldDef* field = nullptr;
    if (!def || !def->GetSqlFieldDef(name, field) || !field) return false;
    column = field->m_colName;
    // A field without a table name lies on the component's main table. Any other name may be a
    // join alias, and the join's physical table then replaces it, because the statements built
    // from the result need real table names. A name without a join definition is used unchanged.
    table = field->m_tableName.empty() ? def->m_tableName : field->m_tableName;
    COVJoinDef* join = nullptr;
    if (table != def->m_tableName && def->GetJoinDef(table, join) && join) table = join->m_tableName;
    return !column.empty() && !table.empty();
}

}  // namespace

// --- Links ---------------------------------------------------------------------------------------

void COVSqlObj::EnumDeleteLinkDefs(std::vector<COVLinkDef*>& links) {
    // Collects the links that can hold something depending on a row of the base table. Components
    // are compared by their table, not by name, so links defined for another component on the same
    // table are found as well.
    links.clear();
    if (!m_pModel) return;
    const std::string& base = GetBaseTable();
    COVLinkDef* link = nullptr;
    for (int more = m_pModel->EnumLinkDefs(1, link); more; more = m_pModel->EnumLinkDefs(0, link)) {
        if (!link) continue;
        for (const std::string* name : {&link->m_parentBusComp, &link->m_childBusComp}) {
            COVSqlBCDef* def = nullptr;
            // A component that cannot be loaded does not stop the search; the message it may have
            // left is cleared at the end.
            if (name->empty() || m_pModel->GetSqlBCDef(*name, def) || !def) continue;
            if (def->m_tableName == base) {
                links.push_back(link);
                // Leaves after the first match, so a link with both sides on the base table is
                // entered once.
                break;
            }
        }
    }
    m_pModel->ClearErrorMsg();
}

// Chooses which link a delete follows into a child table when several lead there. The choice is
// kept under the child component's table name, and DoDeleteDependents then skips the other links
// to that table. An empty link name takes the choice back.
uint16_t COVSqlObj::SetDeleteLink(const std::string& busComp, const std::string& linkName) {
    if (!m_pModel) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = m_pModel->GetSqlBCDef(busComp, def)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    if (linkName.empty()) {
        m_mapDeleteLinks.erase(def->m_tableName);
        return 0;
    }
    COVLinkDef* link = nullptr;
    if (uint16_t status = m_pModel->GetLinkDef(linkName, link)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    m_mapDeleteLinks[def->m_tableName] = link;
    return 0;
}

// "DELETE FROM" the table "WHERE" column among ids, every id bound.
uint16_t COVSqlObj::AddDeleteStmt(const std::string& table, const std::string& column, const CStringArray& ids,
                                  COVSqlStmtArray& batch, std::string* where) {
    // The id field serves as the pattern for binding: each id is turned into a bind variable by
    // its rules, whichever column the condition names.
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string condition = "WHERE ";
    if (uint16_t status = AddSqlValuesFrag(condition, column, ids, idField, binds)) return status;
    std::string sql = "DELETE FROM";
    AddQualTableName(table, 0, sql);
    sql += "\n" + condition + "\n";
    batch.AddSqlStmt(sql, std::move(binds), "", 0);
    // The condition is handed out so that callers can give the same text to the log or to the
    // cached updates. It is set only once the statement is in the batch.
    if (where) *where = condition;
    return 0;
}

// --- Deletes told to the transaction log and collected as cached updates -----------------------

COVSqlLog* COVSqlObj::ActiveChangeLog() {
    if (!IsChangeLogged()) return nullptr;
    // A log that cannot tell now whether it is on is not taken as off: its own calls then fail
    // with the reason, so that no delete runs with only a part of it told to the log.
    return m_pSqlLog->IsLoggingEnabled() || !m_pSqlLog->IsStateKnown() ? m_pSqlLog : nullptr;
}

// Has to run while the rows still exist, since it positions on each id to read its values; it can
// do so after the delete statement was built because nothing has been executed yet. With neither
// cached updates nor an active log it returns before reading a row. It may leave the object on a
// different row.
uint16_t COVSqlObj::DescribeDeletedRows(const CStringArray& ids, const char* survivor) {
    COVSqlLog* log = ActiveChangeLog();
    if (!m_bCachedUpdates && !log) return 0;
    const std::string& base = GetBaseTable();
    COVTableDef* tableDef = TableDefOf(base);
    const bool fileTable = tableDef && tableDef->m_bSwitch1;
    // The values that identify what the row pointed to: its id-type columns.
    std::vector<COVSqlField*> described;
    if (log) {
        std::set<std::string> columns;
        COVSqlField* field = nullptr;
        int position = 0;
        for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
            // What remains are active single columns of the base table itself. A column shown by
            // several fields is taken once, through the set below.
            if (field->GetTableName() != base || field->IsMultiValued() || field->IsCalculated() ||
                field->IsInactive(2) || (field->IsSystemCol() && !field->IsSystemField()))
                continue;
            const std::string& column = field->GetColName();
            const bool always = (base == kAssignTable && column == kAssignColumn) ||
                                (fileTable && column == kFileDeferColumn);
            if ((field->GetDataType() != DTYPE_ID && !always) || !columns.insert(column).second) continue;
            described.push_back(field);
        }
    }
    // A single delete without survivor leaves its log entry open, so that the cascades can join
    // it; DoDeleteRecords saves it afterwards. With ids A and B, or with a survivor, each entry is
    // saved at once, and the cascades are then told to the log as statements of their own.
    const bool saveEach = survivor || ids.size() > 1;
    for (const std::string& id : ids) {
        std::unique_ptr<COVCachedUpdDesc> desc;
        // With cached updates but no active log, the request carries just the table and the id:
        // the values are gathered only when a log wants them.
        if (m_bCachedUpdates) desc = std::make_unique<COVCachedUpdDesc>(kCachedUpdDelete, base, id, 0);
        if (log) {
            if (uint16_t status = log->SetDeleteInfo(base, id)) {
                SetErrorMsg(status, nullptr, log);
                return status;
            }
            int moved = 0;
            if (uint16_t status = PositionById(id, nullptr, moved, 0)) return status;
            for (COVSqlField* field : described) {
                std::string value;
                if (uint16_t status = GetFieldValue(field, value)) return status;
                if (value.empty()) continue;
                // The value goes to one place or the other: into the collected request if there is
                // one, else straight into the open log entry.
                if (desc) {
                    desc->AddValue(field, field->GetColName(), field->GetDataType(), value, "");
                } else if (uint16_t status = log->AddDeleteInfo(field->GetColName(), field->GetDataType(), value,
                                                                  field->IsSecret())) {
                    SetErrorMsg(status, nullptr, log);
                    return status;
                }
            }
            // A collected delete is told to the log when it is replayed.
            if (desc) {
                log->ResetStatement();
            } else if (saveEach) {
                if (uint16_t status = log->SaveStatement()) {
                    SetErrorMsg(status, nullptr, log);
                    return status;
                }
            }
        }
        if (desc && m_pCachedUpdArray) m_pCachedUpdArray->AddDesc(std::move(desc));
    }
    return 0;
}

// Passes a set-based statement on in one of three ways. With cached updates it is collected,
// unless the kind is 0. While a delete entry is open in the log, the cascade letter joins that
// entry. Otherwise the operation letter makes it a logged statement of its own. A caller turns a
// way off by passing 0, so a duplicate delete with kind 0 and cascade 0 can be logged but is not
// collected.
uint16_t COVSqlObj::DescribeRowSetStmt(uint16_t cachedKind, char operation, char cascade, const std::string& table,
                                       const std::string& column, const std::string& text,
                                       const COVBindVarArray* binds) {
    if (m_bCachedUpdates) {
        if (!cachedKind || !m_pCachedUpdArray) return 0;
        // The bind variables are copied because the caller's own set stays with the statement in
        // the batch or is about to be moved there.
        auto copy = std::make_unique<COVBindVarArray>();
        copy->Copy(binds);
        return m_pCachedUpdArray->AddDesc(std::make_unique<COVCachedUpdDesc>(cachedKind, table, text, std::move(copy)));
    }
    COVSqlLog* log = ActiveChangeLog();
    if (!log || (!operation && !cascade)) return 0;
    uint16_t status = 0;
    // A cascade from a delete of one row takes this way, as its entry is still open. After a
    // delete of several rows the entries are saved already, and the same call falls through to the
    // statement with its WHERE text.
    if (cascade && log->IsDeleteInProgress()) {
        status = log->AddCascadeInfo(cascade, table, column);
    } else if (operation && !log->IsStmtInProgress()) {
        COVBindVarArray values;
        values.Copy(binds);
        status = log->SetTable(table);
        if (!status) status = log->SetSqlInfo(operation, text, &values);
        if (!status) status = log->SaveStatement();
    }
    // A half-built entry would otherwise be continued by the next call to the log.
    if (status) {
        log->ResetStatement();
        SetErrorMsg(status, nullptr, log);
    }
    return status;
}

// --- Deleting a record ---------------------------------------------------------------------------

uint16_t COVSqlObj::DeleteRecord(COVRecord* record, int commit) {
    // The statements are first built in full and then run together, so an error while building
    // leaves the database untouched. The list and the registered records change only in
    // FinishDeleteRecord, after the commit or once the delete has been collected.
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    int moved = 0;
    if (uint16_t status = PositionOnRec(record, moved)) return status;
    std::string id;
    if (uint16_t status = GetRecordValue(record, GetLocalString(kStrIdField), id, 1)) return status;
    // Without a record the current row is meant, and its id is read from the field if the first
    // attempt gave none.
    if (id.empty() && !record) FieldValue(nullptr, GetLocalString(kStrIdField), id);
    if (id.empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    // Kept in a member because FinishDeleteRecord needs the id after the rows are gone, when it
    // can no longer be read from them.
    m_strDeleteRowId = id;

    COVSqlStmtArray batch;
    batch.SetMainTableName(GetBaseTable());
    HandledTables handled;
    COVLinkDef* link = nullptr;
    // In a list reached through an intersection table, a delete removes the association and leaves
    // the child record in place, unless the link's flag asks for the child itself to be deleted.
    // The second branch deletes the record with its dependents.
    if (GetCurLinkDef(link) && !link->m_interTable.empty() && !link->m_bInterChildDelete) {
        if (uint16_t status = ClearReversePrimaries(record)) return status;
        // A new record that has not been written yet has no intersection row in the database. No
        // statement is built for it, the batch stays empty, and below only the row in the list is
        // removed.
        const bool unwritten = (m_nUpdateState == 1 || m_nUpdateState == 2) && m_pEditRecord == record &&
                               !m_bNewRecordWritten;
        if (!unwritten) {
            if (uint16_t status = DoDeleteAssoc(record, batch, link, 0, handled)) {
                // What the association told the log before the failure goes with it.
                if (COVSqlLog* log = ActiveChangeLog()) {
                    log->ResetStatement();
                    log->EmptySavedStatements(0);
                }
                return status;
            }
        }
    } else if (uint16_t status = DoDeleteRecord(record, batch, nullptr)) {
        return status;
    }

    // Collected: the requests wait for the replay, the row leaves the list now.
    if (m_bCachedUpdates || batch.GetNumSqlStmts() == 0) return FinishDeleteRecord();
    // Rolls back under the lock, so that the error of the failed statement stays the one reported.
    auto rolledBack = [&](uint16_t status) {
        LockErrorMsg();
        DoFinishWriteRecord(1);
        UnLockErrorMsg();
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    };
    if (uint16_t status = WriteRecordArray(batch)) return rolledBack(status);
    // The statements have run, but the transaction is left open and the row stays in the list.
    // While the pending mark is set, a further delete is refused at the top of this method.
    if (!commit) {
        m_nPendingWrite = 2;
        return 0;
    }
    if (uint16_t status = DoFinishWriteRecord(0)) return status;
    return FinishDeleteRecord();
}

// Deletes what hangs off the id but not the base row, and leaves the list as it is. Since there is
// no survivor, children follow their link's cascade mode, as in a full delete.
uint16_t COVSqlObj::DeleteDependents(const std::string& id) {
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (id.empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    COVSqlStmtArray batch;
    batch.SetMainTableName(GetBaseTable());
    if (uint16_t status = DoDeleteDependents(CStringArray{id}, batch, nullptr)) return status;
    if (m_bCachedUpdates || batch.GetNumSqlStmts() == 0) return 0;
    return WriteAndCommit(batch);
}

// Refused while a record is being edited, since its row would vanish underneath it. The one
// statement empties the base table; links and extension tables are not followed.
uint16_t COVSqlObj::DeleteAllRecords() {
    if (m_pEditRecord) return Fail(kMsgOtherRecordEdited);
    COVSqlStmtArray batch;
    if (uint16_t status = BldDeleteAllStmt(batch)) return status;
    if (uint16_t status = WriteAndCommit(batch)) return status;
    if (m_pDbConn) m_pDbConn->ClearDataSqlCursor(GetBaseTable());
    return 0;
}

// The log is told first, so if it fails no statement has been added to the batch. The entry is
// saved at once, as there are no cascades to wait for.
uint16_t COVSqlObj::BldDeleteAllStmt(COVSqlStmtArray& batch) {
    std::string sql = "DELETE FROM";
    AddQualTableName(GetBaseTable(), 0, sql);
    if (COVSqlLog* log = ActiveChangeLog()) {
        // The log keeps a set-based statement's WHERE clause: here the empty one.
        uint16_t status = log->SetTable(GetBaseTable());
        if (!status) status = log->SetSqlInfo('E', "", nullptr);
        if (!status) status = log->SaveStatement();
        if (status) {
            log->ResetStatement();
            log->EmptySavedStatements(0);
            SetErrorMsg(status, nullptr, log);
            return status;
        }
    }
    batch.AddSqlStmt(sql, nullptr, "", 0);
    return 0;
}

// Runs the batch as one transaction. If a statement fails, the others are rolled back and the
// first error is the one returned; an error of the commit itself is returned directly.
uint16_t COVSqlObj::WriteAndCommit(COVSqlStmtArray& batch) {
    if (uint16_t status = WriteRecordArray(batch)) {
        LockErrorMsg();
        DoFinishWriteRecord(1);
        UnLockErrorMsg();
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    }
    return DoFinishWriteRecord(0);
}

// Expects m_strDeleteRowId to hold the id of a row whose delete is committed, collected or was not
// needed. Brings the list, the registered records and the parent into line with it.
uint16_t COVSqlObj::FinishDeleteRecord() {
    const std::string deleted = m_strDeleteRowId;
    if (m_pDataList) {
        int index = -1;
        // DeleteRow works on the current row, so the deleted row is looked up by its id and made
        // current first. This matters when the deleting steps, such as the reading for the log,
        // have moved the position.
        if (m_pDataList->GetIdIndex(deleted, index)) {
            if (uint16_t status = m_pDataList->SetCurrentRowIndex(index)) {
                SetErrorMsg(status, nullptr, m_pDataList);
                return status;
            }
        }
        // The last row read from the result is followed by the result's next row, not read yet;
        // a new record's row at the end is followed by nothing and gives way to the row before it.
        const bool lastRead = m_nFillMode == 1 && deleted == m_strLastReadId &&
                              m_pDataList->GetCurrentRowIndex() == m_pDataList->GetNumRows() - 1;
        // The id leaves the index before the row leaves the list, so that the index does not name
        // a row that is no longer there.
        m_pDataList->DeleteIdValue(&deleted);
        if (uint16_t status = m_pDataList->DeleteRow()) {
            SetErrorMsg(status, nullptr, m_pDataList);
            return status;
        }
        // The row is deleted already: a fetch that fails here is not the delete's failure. It
        // stays with the cursor, which tells it to the next read that needs the rows.
        if (!m_bNoQuery && (m_pDataList->GetNumRows() == 0 || lastRead) && m_pCursor && !m_pCursor->m_bEndOfData) {
            // One row is read to follow the deleted one. If three rows of a longer result were
            // read and the third is deleted, the fourth is fetched and takes its place.
            int added = 0;
            if (AddListRow(nullptr, added)) ClearErrorMsg();
        }
    }
    // A record still registered for the deleted id would go on standing for a row that has left
    // the list.
    if (COVRecord* registered = nullptr; FindRegRecord(deleted, registered)) UnRegisterRecord(registered);
    if (m_pDbConn) m_pDbConn->ClearDataSqlCursor(GetBaseTable());
    m_mapTableUpdate.clear();
    ResetRedoMode();
    // The last two calls run when the list no longer holds the row. The delete itself is done by
    // then, so an error returned from here does not mean that the row is still there.
    if (uint16_t status = MakeRecPrimary(nullptr, 0, deleted.c_str())) return status;
    return InvalParentMvgCalcs(0);
}

// Form for one record: fetches its id and hands on a list of one, which is what lets the cascades
// join a single log entry.
uint16_t COVSqlObj::DoDeleteRecord(COVRecord* record, COVSqlStmtArray& batch, const char* survivor) {
    std::string id;
    if (uint16_t status = GetRecordValue(record, GetLocalString(kStrIdField), id, 1)) return status;
    if (id.empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    return DoDeleteRecords(CStringArray{id}, batch, survivor);
}

// The order of the steps matters. The rows are described before the dependents are handled,
// because a single delete opens the log entry that the cascades join. The statements are only
// added to the batch, so on failure it may hold a part of them and the caller must not run it.
uint16_t COVSqlObj::DoDeleteRecords(const CStringArray& ids, COVSqlStmtArray& batch, const char* survivor) {
    if (ids.empty()) return 0;
    // The steps sit in a lambda so that an error from any of them passes through the one clean-up
    // below.
    const uint16_t status = [&]() -> uint16_t {
        COVSqlField* idField = nullptr;
        if (uint16_t status = GetIdField(idField)) return status;
        if (uint16_t status = AddDeleteStmt(GetBaseTable(), idField->GetColName(), ids, batch)) return status;
        if (uint16_t status = DescribeDeletedRows(ids, survivor)) return status;
        if (uint16_t status = DoDeleteDependents(ids, batch, survivor)) return status;
        // A single delete's log entry is saved once the cascades have joined it.
        COVSqlLog* log = ActiveChangeLog();
        // The same case in which DescribeDeletedRows left the entry open: one id, no survivor,
        // nothing collected. In the other cases the entries are saved or reset already.
        if (log && !m_bCachedUpdates && !survivor && ids.size() == 1 && log->IsDeleteInProgress()) {
            if (uint16_t status = log->SaveStatement()) {
                SetErrorMsg(status, nullptr, log);
                return status;
            }
        }
        return 0;
    }();
    // Nothing of a delete that could not be built stays in the log.
    if (status) {
        if (COVSqlLog* log = ActiveChangeLog()) {
            log->ResetStatement();
            log->EmptySavedStatements(0);
        }
    }
    return status;
}

// Follows each link found for the base table, then the extension tables. Null as survivor means a
// delete, where the link's cascade mode decides; a survivor id means a merge, where dependents are
// moved to it.
uint16_t COVSqlObj::DoDeleteDependents(const CStringArray& ids, COVSqlStmtArray& batch, const char* survivor) {
    const std::string& base = GetBaseTable();

    // Shared by all links of one call. It holds names such as table.column, so two links over the
    // same child column give one statement. The duplicate deletes use a prefix of their own and so
    // do not block the move that follows them.
    HandledTables handled;
    std::vector<COVLinkDef*> links;
    EnumDeleteLinkDefs(links);
    for (COVLinkDef* link : links) {
        COVSqlBCDef* parentDef = nullptr;
        COVSqlBCDef* childDef = nullptr;
        // A link whose components cannot be loaded is passed over instead of failing the whole
        // delete.
        if (m_pModel->GetSqlBCDef(link->m_parentBusComp, parentDef) || !parentDef ||
            m_pModel->GetSqlBCDef(link->m_childBusComp, childDef) || !childDef) {
            m_pModel->ClearErrorMsg();
            continue;
        }
        const bool parentHere = parentDef->m_tableName == base;
        const bool childHere = childDef->m_tableName == base;
        if (!parentHere && !childHere) continue;
        // The statements compare the link's column with row ids, so a link keyed by another field
        // cannot be matched and is left out.
        if (link->m_sourceField != GetLocalString(kStrIdField)) continue;
        // If SetDeleteLink named a link for this child table, the others that lead to it are
        // skipped.
        if (auto it = m_mapDeleteLinks.find(childDef->m_tableName); it != m_mapDeleteLinks.end() && it->second != link)
            continue;
        uint16_t status = 0;
        if (!link->m_interTable.empty()) {
            if (link->m_bSwitch12) continue;  // the link keeps its intersection rows
            if (survivor) {
                // The order is needed by the unique index. Take intersection rows (S,X), (A,X) and
                // (A,Y), with A merged into S: the first step deletes (A,X), and the second turns
                // (A,Y) into (S,Y). Moving first would try to store (S,X) twice.
                status = DoDelDupAssocs(ids, batch, link, handled, survivor);
                if (!status) status = DoMoveAssocs(ids, batch, link, handled, survivor);
            } else {
                status = DoDeleteAssocs(ids, batch, link, 1, handled);
            }
        } else {
            // Rows that are only the link's children have nothing hanging off them through it.
            if (!parentHere) continue;
            // A merge does not look at the cascade mode: the children are moved to the survivor
            // whatever it is. In a plain delete, a link with neither of the two modes leaves its
            // children unchanged.
            if (survivor) {
                status = DoCascadeDelDups(ids, batch, link, handled, survivor);
                if (!status) status = DoCascadeClears(ids, batch, link, handled, survivor);
            } else if (link->m_cascadeDelete == OVCASCADE_DELETE) {
                status = DoCascadeDeletes(ids, batch, link, handled);
            } else if (link->m_cascadeDelete == OVCASCADE_CLEAR) {
                status = DoCascadeClears(ids, batch, link, handled, nullptr);
            }
        }
        if (status) return status;
    }

    // The extension rows of the given ids go in a merge too, because they are not moved to the
    // survivor.
    CStringArray extTables;
    if (COVDefStore* store = Store()) store->LookupExtensionTables(base, extTables);
    for (const std::string& table : extTables)
        if (uint16_t status = DoDeleteExtTableRecords(ids, table, batch)) return status;
    return 0;
}

// --- Cascades into child tables ------------------------------------------------------------------

namespace {

// The child's table and column that hold the parent's key in a link without intersection table.
uint16_t LinkDestination(COVModelPhysDef* model, COVLinkDef* link, std::string& table, std::string& column,
                         COVObjectBase& errors) {
    // Errors go to the object passed in, because this function is no member. A destination field
    // that cannot be traced to a column is an error and not skipped, as the delete would otherwise
    // leave its children behind unnoticed.
    COVSqlBCDef* childDef = nullptr;
    if (uint16_t status = model->GetSqlBCDef(link->m_childBusComp, childDef, 1)) {
        errors.SetErrorMsg(status, nullptr, model);
        return status;
    }
    if (!FieldColumn(childDef, link->m_destField, table, column))
        return errors.Fail(OVMSG_QUERY_NOT_BC_FIELD, {link->m_destField, link->m_childBusComp});
    return 0;
}

}  // namespace

// Deletes the children with one statement over all the ids. Nothing is built here for rows that
// depend on those children in turn.
uint16_t COVSqlObj::DoCascadeDeletes(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                                     HandledTables& handled) {
    std::string table;
    std::string column;
    if (uint16_t status = LinkDestination(m_pModel, link, table, column, *this)) return status;
    // DoCascadeClears enters the same kind of name, so if two links share a child column, the
    // first one visited decides whether its rows are deleted or cleared.
    if (!handled.insert(table + "." + column).second) return 0;
    std::string where;
    if (uint16_t status = AddDeleteStmt(table, column, ids, batch, &where)) return status;
    return DescribeRowSetStmt(kCachedUpdMultiDelete, 'E', 'D', table, column, where,
                              batch.GetStmtBindVarArray(batch.GetNumSqlStmts() - 1));
}

// Serves two purposes: with null the key is cleared, with a survivor's id the children are moved.
// For ids A and B and survivor S, the key column is set to S where it holds A or B.
uint16_t COVSqlObj::DoCascadeClears(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                                    HandledTables& handled, const char* newValue) {
    std::string table;
    std::string column;
    if (uint16_t status = LinkDestination(m_pModel, link, table, column, *this)) return status;
    if (!handled.insert(table + "." + column).second) return 0;
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string value = newValue ? newValue : "";
    // The value is replaced in place by its text for the statement and bound first. The ids of the
    // WHERE clause are bound after it, so the variables stand in the order in which the text uses
    // them.
    if (uint16_t status = idField->ValueToPhys(value, binds, 0, 1)) return status;
    std::string setWhere = "SET " + column + " = " + value + "\nWHERE ";
    if (uint16_t status = AddSqlValuesFrag(setWhere, column, ids, idField, binds)) return status;
    std::string sql = "\nUPDATE";
    AddQualTableName(table, 1, sql);
    sql += setWhere + "\n";
    // Told to the log before the statement joins the batch, because the bind variables are moved
    // away with it.
    if (uint16_t status = DescribeRowSetStmt(kCachedUpdMultiUpdate, 'V', 'C', table, column, setWhere, binds.get()))
        return status;
    batch.AddSqlStmt(sql, std::move(binds), "", 0);
    return 0;
}

// Prepares a move by deleting those children of the given ids that would repeat one already under
// the survivor. If the key column is in no unique index, moved rows cannot collide and nothing is
// built.
uint16_t COVSqlObj::DoCascadeDelDups(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                                     HandledTables& handled, const char* survivor) {
    std::string table;
    std::string column;
    if (uint16_t status = LinkDestination(m_pModel, link, table, column, *this)) return status;
    COVTableDef* tableDef = TableDefOf(table);
    if (!tableDef || !tableDef->IsColInUniqueIndex(column)) return 0;
    if (!handled.insert("duplicates of " + table + "." + column).second) return 0;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string where;
    if (uint16_t status = BldDelDupStmt(tableDef, column, where, binds, ids, survivor ? survivor : "")) return status;
    std::string sql = "DELETE FROM";
    AddQualTableName(table, 0, sql);
    sql += "\n" + where + "\n";
    // Kind 0 keeps this statement out of the cached updates. The log gets it as a statement of its
    // own, not as part of a cascade.
    if (uint16_t status = DescribeRowSetStmt(0, 'E', 0, table, column, where, binds.get())) return status;
    batch.AddSqlStmt(sql, std::move(binds), "", 0);
    return 0;
}

// --- Intersection rows ---------------------------------------------------------------------------

namespace {

// The intersection columns that hold this object's rows in the link: the parent column when the
// link's parent is on the base table, else the child column; both, parent first, for a self link.
CStringArray InterColumns(COVModelPhysDef* model, COVLinkDef* link, const std::string& base) {
    COVSqlBCDef* parentDef = nullptr;
    COVSqlBCDef* childDef = nullptr;
    // The lookup returns 0 on success, hence the negation. A component that cannot be loaded
    // counts as not being on the base table.
    const bool parentHere = !model->GetSqlBCDef(link->m_parentBusComp, parentDef) && parentDef &&
                            parentDef->m_tableName == base;
    const bool childHere = !model->GetSqlBCDef(link->m_childBusComp, childDef) && childDef &&
                           childDef->m_tableName == base;
    model->ClearErrorMsg();
    // In a self link a row of the base table may stand on either side of an intersection row, so
    // both columns have to be searched.
    if (parentHere && childHere) return {link->m_interParentCol, link->m_interChildCol};
    return {parentHere ? link->m_interParentCol : link->m_interChildCol};
}

}  // namespace

// Reads the id of the intersection row from the field named after the link with .Id appended.
// Without that id it fails, as there is no telling which association is meant.
uint16_t COVSqlObj::DoDeleteAssoc(COVRecord* record, COVSqlStmtArray& batch, COVLinkDef* link, int cascade,
                                  HandledTables& handled) {
    std::string interId;
    if (uint16_t status = GetRecordValue(record, link->m_name + ".Id", interId, 1)) return status;
    if (interId.empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    return DoDeleteAssocs(CStringArray{interId}, batch, link, cascade, handled);
}

// The ids mean different things in the two modes. With cascade they are base row ids, matched
// against the intersection columns that refer to this table; without it they are the ROW_ID values
// of the intersection rows themselves.
uint16_t COVSqlObj::DoDeleteAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link, int cascade,
                                   HandledTables& handled) {
    const CStringArray columns = cascade ? InterColumns(m_pModel, link, GetBaseTable()) : CStringArray{"ROW_ID"};
    const std::string& inter = link->m_interTable;
    for (const std::string& column : columns) {
        // Only cascades are checked against the tables already handled, since several links may
        // lead to the same rows. A direct delete is built regardless.
        if (cascade && !handled.insert(inter + "." + column).second) continue;
        std::string where;
        if (uint16_t status = AddDeleteStmt(inter, column, ids, batch, &where)) return status;
        COVBindVarArray* binds = batch.GetStmtBindVarArray(batch.GetNumSqlStmts() - 1);
        // Collected, the intersection rows go with the replay like the other rows of the delete.
        if (cascade || m_bCachedUpdates) {
            if (uint16_t status = DescribeRowSetStmt(kCachedUpdMultiDelete, 'E', 'D', inter, column, where, binds))
                return status;
            continue;
        }
        // The association's own rows: each as a delete with the ids it held.
        COVSqlLog* log = ActiveChangeLog();
        if (!log) continue;
        std::vector<COVSqlField*> described;
        std::set<std::string> seen;
        COVSqlField* field = nullptr;
        int position = 0;
        // Picks the id-type columns of the intersection table, each once. A field that names a
        // link of its own is taken only if it is this link, because several links may share the
        // table.
        for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
            const std::string& owner = field->GetDef()->m_linkName;
            if (field->GetTableName() != inter || (!owner.empty() && owner != link->m_name) ||
                field->GetDataType() != DTYPE_ID || field->IsMultiValued() || field->IsCalculated() ||
                !seen.insert(field->GetColName()).second)
                continue;
            described.push_back(field);
        }
        for (const std::string& id : ids) {
            uint16_t status = log->SetDeleteInfo(inter, id);
            int moved = 0;
            // A positioning error belongs to this object and is returned as it stands. Errors of
            // the log leave the loop through the common exit below, which fetches the message from
            // the log.
            if (!status && (status = PositionByLinkId(id, nullptr, moved))) return status;
            for (size_t i = 0; !status && i < described.size(); ++i) {
                std::string value;
                if ((status = GetFieldValue(described[i], value))) return status;
                if (!value.empty())
                    status = log->AddDeleteInfo(described[i]->GetColName(), DTYPE_ID, value, described[i]->IsSecret());
            }
            // Saved at once, as no cascade is going to join this entry. If a later id fails,
            // DeleteRecord empties the saved entries.
            if (!status) status = log->SaveStatement();
            if (status) {
                SetErrorMsg(status, nullptr, log);
                return status;
            }
        }
    }
    return 0;
}

// Has to come before DoMoveAssocs in a merge. Each column that may refer to the base table is
// checked by itself, so a self link can give two statements. Without a table definition no unique
// index is known, and nothing is built.
uint16_t COVSqlObj::DoDelDupAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                                   HandledTables& handled, const char* survivor) {
    COVTableDef* tableDef = TableDefOf(link->m_interTable);
    if (!tableDef) return 0;
    for (const std::string& column : InterColumns(m_pModel, link, GetBaseTable())) {
        if (!tableDef->IsColInUniqueIndex(column)) continue;
        // Another link to the same intersection rows has written this one already.
        if (!handled.insert("duplicates of " + link->m_interTable + "." + column).second) continue;
        BindVarsPtr binds = std::make_unique<COVBindVarArray>();
        std::string where;
        if (uint16_t status = BldDelDupStmt(tableDef, column, where, binds, ids, survivor ? survivor : ""))
            return status;
        std::string sql = "DELETE FROM";
        AddQualTableName(link->m_interTable, 0, sql);
        sql += "\n" + where + "\n";
        if (uint16_t status = DescribeRowSetStmt(0, 'E', 0, link->m_interTable, column, where, binds.get()))
            return status;
        batch.AddSqlStmt(sql, std::move(binds), "", 0);
    }
    return 0;
}

// Re-points the intersection rows of the given ids to the survivor and then refreshes values those
// rows copy from the record they refer to. With a self link, both columns are moved, one after the
// other.
uint16_t COVSqlObj::DoMoveAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                                 HandledTables& handled, const char* survivor) {
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    const std::string target = survivor ? survivor : "";
    COVTableDef* tableDef = TableDefOf(link->m_interTable);
    for (const std::string& column : InterColumns(m_pModel, link, GetBaseTable())) {
        if (!handled.insert(link->m_interTable + "." + column).second) continue;
        BindVarsPtr binds = std::make_unique<COVBindVarArray>();
        std::string value = target;
        // The survivor's id is bound ahead of the ids in the WHERE clause, following the order of
        // the text.
        if (uint16_t status = idField->ValueToPhys(value, binds, 0, 1)) return status;
        std::string setWhere = "SET " + column + " = " + value + "\nWHERE ";
        if (uint16_t status = AddSqlValuesFrag(setWhere, column, ids, idField, binds)) return status;
        std::string sql = "\nUPDATE";
        AddQualTableName(link->m_interTable, 0, sql);
        sql += setWhere + "\n";
        if (uint16_t status = DescribeRowSetStmt(0, 'V', 0, link->m_interTable, column, setWhere, binds.get()))
            return status;
        batch.AddSqlStmt(sql, std::move(binds), "", 0);

        // The copies the moved rows keep of the row they point to now come from the survivor.
        COVColumnDef* columnDef = nullptr;
        if (!tableDef || !tableDef->GetColumnDef(column, columnDef) || !columnDef ||
            columnDef->m_foreignKeyTable.empty())
            continue;
        CStringArray copies;
        CStringArray sources;
        COVColumnDef* each = nullptr;
        size_t position = 0;
        for (int more = tableDef->EnumColumnDefs(1, each, position); more;
             more = tableDef->EnumColumnDefs(0, each, position)) {
            // Takes the columns that are filled from the table the moved column refers to. Their
            // values still come from the merged row and would be out of date after the move.
            if (!each || each->m_denormSourceTable != columnDef->m_foreignKeyTable || each->m_denormSourceCol.empty())
                continue;
            copies.push_back(each->m_name);
            sources.push_back(each->m_denormSourceCol);
        }
        if (copies.empty()) continue;
        BindVarsPtr setBinds = std::make_unique<COVBindVarArray>();
        std::string set;
        if (uint16_t status = BldSelSetClause(copies, sources, columnDef->m_foreignKeyTable, target, set, setBinds))
            return status;
        std::string where = target;
        // Bound after the variables of the SET clause, since the condition follows it in the text.
        if (uint16_t status = idField->ValueToPhys(where, setBinds, 1, 1)) return status;
        std::string refresh = "\nUPDATE";
        AddQualTableName(link->m_interTable, 0, refresh);
        // Selects by the survivor's id, which the moved rows carry only after the update above, so
        // this statement must stay behind it in the batch. Rows the survivor had before match as
        // well and are refreshed from the same source.
        refresh += set + "\nWHERE " + column + " = " + where + "\n";
        batch.AddSqlStmt(refresh, std::move(setBinds), "", 0);
    }
    return 0;
}

// The ids are those of base rows, which the extension rows hold in their parent column.
uint16_t COVSqlObj::DoDeleteExtTableRecords(const CStringArray& ids, const std::string& extTable,
                                            COVSqlStmtArray& batch) {
    std::string where;
    if (uint16_t status = AddDeleteStmt(extTable, kParRowId, ids, batch, &where)) return status;
    // Not logged; collected, the extension rows go with the replay.
    return DescribeRowSetStmt(kCachedUpdMultiDelete, 0, 0, extTable, kParRowId, where,
                              batch.GetStmtBindVarArray(batch.GetNumSqlStmts() - 1));
}

// --- Statement parts -----------------------------------------------------------------------------

uint16_t COVSqlObj::BldDelDupStmt(COVTableDef* table, const std::string& column, std::string& where,
                                  BindVarsPtr& binds, const CStringArray& ids, const std::string& survivor) {
    // Builds a condition true for rows that would repeat another after the move. Given a unique
    // index on key and type, ids A and B and survivor S: (A,1) is deleted if (S,1) exists. If just
    // (A,2) and (B,2) exist, (B,2) goes because A sorts before B, and (A,2) remains to be moved.
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    if (!binds) binds = std::make_unique<COVBindVarArray>();
    const std::string owner = GetTableOwner().empty() ? std::string() : GetTableOwner() + ".";
    // The subquery reads the same table under the alias X, where a bare column name means the
    // inner row. The outer row therefore has to be named by its full table name.
    const std::string outer = owner + table->m_name + ".";
    where = "WHERE ";
    if (uint16_t status = AddSqlValuesFrag(where, column, ids, idField, binds)) return status;
    where += "\n  AND EXISTS (SELECT 'X' FROM";
    AddQualTableName(table->m_name, 0, where);
    std::string value = survivor;
    if (uint16_t status = idField->ValueToPhys(value, binds, 1, 1)) return status;
    where += "X\n               WHERE (" + column + " = " + value;
    // Needed only when several ids are merged, as their rows may repeat each other. The comparison
    // of the key columns keeps the row with the lowest id and deletes the rest. Rows of one single
    // id already differ under the index.
    if (ids.size() > 1) {
        where += "\n                   OR (";
        // The ids are bound a second time, after the survivor's, because the text lists them again
        // at this place.
        if (uint16_t status = AddSqlValuesFrag(where, column, ids, idField, binds)) return status;
        where += " AND " + column + " < " + outer + column + ")";
    }
    where += ")\n                 AND (";
    int counted = 0;
    COVIndexDef* index = nullptr;
    size_t position = 0;
    for (int more = table->EnumIndexDefs(1, index, position); more; more = table->EnumIndexDefs(0, index, position)) {
        // Only a unique index that contains the moved column can be violated by the move.
        if (!index || !index->m_bUnique || !index->GetColumnPos(column)) continue;
        std::string text = "(";
        int others = 0;
        for (const std::string& other : index->m_columns) {
            if (other == column) continue;
            if (others++) text += "\n                   AND ";
            const std::string same = other + " = " + outer + other;
            COVColumnDef* def = nullptr;
            // Columns are nullable unless the table says otherwise.
            const bool nullable = !table->GetColumnDef(other, def) || !def || def->m_bSwitch6;
            // In SQL a comparison of NULL with NULL is not true, so equal rows with an empty
            // column would be missed. The added test treats two NULL values as the same.
            if (nullable) {
                text += "(" + same + "\n                     OR (" + other + " IS NULL AND " + outer + other +
                        " IS NULL))";
            } else {
                text += same;
            }
        }
        text += ")";
        // An index on the moved column alone has no other column to compare and adds no condition.
        if (!others) continue;
        if (counted++) where += "\n                   OR ";
        where += text;
    }
    // If no index gave a comparison, a row of the survivor is reason enough to delete, since a
    // unique index on the column alone leaves room for one row per key.
    if (!counted) where += "1 = 1";
    where += "))";
    return 0;
}

// Produces the SET clause that fills each column from the source column at the same position, read
// from the row with the given id. Empty lists give an empty clause and status 0, so the caller has
// to check for columns first.
uint16_t COVSqlObj::BldSelSetClause(const CStringArray& columns, const CStringArray& sourceColumns,
                                    const std::string& sourceTable, const std::string& rowId, std::string& set,
                                    BindVarsPtr& binds) {
    set.clear();
    if (columns.empty() || sourceColumns.empty()) return 0;
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    if (!binds) binds = std::make_unique<COVBindVarArray>();
    auto joined = [](const CStringArray& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    // This style sets the columns together from one subquery, so the row id is bound once. The
    // other form below uses a subquery for each column and binds the id each time: two columns
    // need two variables.
    if (GetSqlStyle() == 3) {
        std::string value = rowId;
        if (uint16_t status = idField->ValueToPhys(value, binds, 1, 1)) return status;
        set = "SET\n   (" + joined(columns) + ") =\n      (SELECT " + joined(sourceColumns) + " FROM";
        AddQualTableName(sourceTable, 0, set);
        set += " WHERE ROW_ID = " + value + ")";
        return 0;
    }
    set = "SET";
    for (size_t i = 0; i < columns.size() && i < sourceColumns.size(); ++i) {
        // Set anew for each column, because ValueToPhys replaces the id by its text for the
        // statement.
        std::string value = rowId;
        if (uint16_t status = idField->ValueToPhys(value, binds, 1, 1)) return status;
        if (i) set += ",";
        set += "\n   " + columns[i] + " = (SELECT " + sourceColumns[i] + " FROM";
        AddQualTableName(sourceTable, 0, set);
        set += "WHERE ROW_ID = " + value + ")";
    }
    return 0;
}
