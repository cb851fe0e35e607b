// The SQL object's cached updates: collecting, the statements rebuilt from the requests, their
// replay in batches with one commit, and the finishing step of a logged write.
#include <memory>
#include <string>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

// Upper bound on the statements sent together. A description adds at most one statement and the
// count is tested after each, so 250 single-statement descriptions go out as 100, 100 and 50.
constexpr int kCachedUpdBatchSize = 100;

// A value without a field counts as not secret.
int IsSecretValue(const COVCachedUpdValue& value) { return value.m_pField && value.m_pField->IsSecret() ? 1 : 0; }

}  // namespace

// Collecting doesn't nest: a second call fails until EndCachedUpdates. The list stays the caller's
// and must outlive the collecting. With a null list, DescribeWrite accepts writes but records
// nothing.
uint16_t COVSqlObj::BeginCachedUpdates(COVCachedUpdArray* list) {
    if (m_bCachedUpdates) return Fail(OVMSG_CACHED_UPD_ON, {GetBusCompName()});
    m_bCachedUpdates = 1;
    m_pCachedUpdArray = list;
    return 0;
}

// Does nothing when collecting is off, so a repeated call is harmless. The list is only let go,
// not emptied: its descriptions remain for WriteCachedUpdArray.
void COVSqlObj::EndCachedUpdates() {
    if (!m_bCachedUpdates) return;
    m_bCachedUpdates = 0;
    m_pCachedUpdArray = nullptr;
    // Statement cursors go back to the connection's statement cache. Rows read while
    // collecting are not kept as data sets: the replay may have changed them.
    auto kept = std::move(m_mapCachedUpdCursors);
    // A moved-from map has no guaranteed content, so it is cleared explicitly before the next
    // collecting uses it.
    m_mapCachedUpdCursors.clear();
    for (auto& [key, cursor] : kept)
        if (m_pDbConn && !cursor->m_bDataOnly) m_pDbConn->CacheSqlCursor(cursor.release());
}

int COVSqlObj::IsChangeLogged() const { return m_pSqlLog && m_pBCDef && m_pBCDef->m_bLogChanges ? 1 : 0; }

// Turns one description into one statement at the end of batch and, where changes are logged,
// saves the matching log entry. A null description or a type outside the range adds nothing and
// returns 0, so the range test relies on the update type being the lowest and the multi-row update
// the highest. On failure nothing is added to batch.
uint16_t COVSqlObj::BldCachedUpdStmt(COVSqlStmtArray& batch, COVCachedUpdDesc* desc) {
    if (!desc) return 0;
    const uint16_t type = desc->m_nType;
    if (type < kCachedUpdUpdate || type > kCachedUpdMultiUpdate) return 0;
    COVSqlLog* log = IsChangeLogged() ? m_pSqlLog : nullptr;
    // Stays null until a value needs a bind variable. The next placeholder is numbered one past
    // the current count: 1 while this is null, 3 when two are bound. Values must therefore be
    // converted in the order in which their placeholders are to be numbered.
    BindVarsPtr binds;
    // A value in statement form: through its field, else as a bind variable of its own.
    auto phys = [&](COVSqlField* field, std::string& value) -> uint16_t {
        if (field) return field->ValueToPhys(value, binds, 0, 1);
        const std::string placeholder = BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
        if (uint16_t status = AddBindVarValue(value, binds, nullptr, placeholder, 1)) return status;
        value = placeholder;
        return 0;
    };
    // When the name is not a field of this object, field stays null and the value gets a bind
    // variable of its own.
    auto fieldValue = [&](const char* name, std::string& value) -> uint16_t {
        COVSqlField* field = nullptr;
        IsSqlField(name, field);
        return phys(field, value);
    };
    auto setList = [&](std::string& sql) -> uint16_t {
        COVCachedUpdValue* value = nullptr;
        int pos = 0;
        bool first = true;
        for (int more = desc->EnumValues(1, value, pos); more; more = desc->EnumValues(0, value, pos)) {
            std::string text = value->m_strNewValue;
            if (uint16_t status = phys(value->m_pField, text)) return status;
            sql += (first ? "" : ",") + std::string("\n      ") + value->m_strColumn + " = " + text;
            first = false;
        }
        return 0;
    };
    const std::string qualified = QualTableName(desc->m_strTable);
    std::string sql;
    std::string table = desc->m_strTable;
    int mustAffectRow = 0;
    uint16_t status = 0;
    switch (type) {
        case kCachedUpdUpdate: {
            sql = "\nUPDATE" + qualified + "SET";
            if ((status = setList(sql))) break;
            std::string rowId = desc->m_strRowId;
            std::string modNum = std::to_string(desc->m_nModificationNum);
            if ((status = fieldValue("Id", rowId)) || (status = fieldValue("Mod Id", modNum))) break;
            // The row is matched by its id and the modification number it was read with. If that
            // was 4 and the row now holds 5, nothing matches, and mustAffectRow marks this as
            // unacceptable for the statement.
            sql += "\n   WHERE\n      ROW_ID = " + rowId + " AND MODIFICATION_NUM = " + modNum + "\n";
            mustAffectRow = 1;
            if (log) {
                log->SetTable(desc->m_strTable);
                // The SET list writes every value of the description, but the log takes only those
                // that differ from the old one.
                for (const auto& v : desc->m_arrValues)
                    if (v->m_strNewValue != v->m_strOldValue &&
                        (status = log->AddUpdateInfo(v->m_strColumn, v->m_nDataType, v->m_strNewValue, v->m_strOldValue,
                                                            IsSecretValue(*v))))
                        break;
            }
            break;
        }
        case kCachedUpdInsert: {
            std::string columns;
            std::string values;
            // Columns and values grow in the same pass, which keeps the two lists in step by
            // position.
            for (const auto& v : desc->m_arrValues) {
                std::string text = v->m_strNewValue;
                if ((status = phys(v->m_pField, text))) break;
                columns += (columns.empty() ? "" : ",") + std::string("\n      ") + v->m_strColumn;
                values += (values.empty() ? "" : ",") + std::string(" ") + text;
            }
            if (status) break;
            sql = "\n INSERT INTO" + qualified + " (" + columns + ")\nVALUES (" + values + ")\n";
            if (log) {
                log->SetTable(desc->m_strTable);
                for (const auto& v : desc->m_arrValues)
                    if (!v->m_strNewValue.empty() &&
                        (status = log->AddInsertInfo(v->m_strColumn, v->m_nDataType, v->m_strNewValue,
                                                     IsSecretValue(*v))))
                        break;
            }
            break;
        }
        case kCachedUpdDelete: {
            COVSqlField* idField = nullptr;
            IsSqlField("Id", idField);
            std::string rowId = desc->m_strRowId;
            if ((status = phys(idField, rowId))) break;
            // The id column comes from the field's definition when there is one. Unlike the
            // update, the delete doesn't compare the modification number, and mustAffectRow stays
            // 0.
            const std::string idColumn = idField && idField->GetDef() ? idField->GetDef()->m_colName : "ROW_ID";
            sql = "DELETE FROM" + qualified + "\nWHERE " + idColumn + " = " + rowId + "\n";
            if (log) {
                log->SetDeleteInfo(desc->m_strTable, desc->m_strRowId);
                if (log->IsLoggingEnabled())
                    for (const auto& v : desc->m_arrValues)
                        if ((status = log->AddDeleteInfo(v->m_strColumn, v->m_nDataType, v->m_strOldValue,
                                                         IsSecretValue(*v))))
                            break;
            }
            break;
        }
        case kCachedUpdLock: {
            std::string rowId = desc->m_strRowId;
            std::string modNum = std::to_string(desc->m_nModificationNum);
            if ((status = fieldValue("Id", rowId)) || (status = fieldValue("Mod Id", modNum))) break;
            // Setting the number to itself changes no data, but the database locks the row, and no
            // row matches if its number has moved on since it was read.
            sql = "\nUPDATE " + qualified + " SET MODIFICATION_NUM = MODIFICATION_NUM\n   WHERE ROW_ID =" + rowId +
                  " AND MODIFICATION_NUM = " + modNum;
            mustAffectRow = 1;
            break;
        }
        case kCachedUpdDenorm: {
            sql = "\nUPDATE" + qualified + "SET";
            if ((status = setList(sql))) break;
            // The WHERE text names the row by a bind variable that follows the values'.
            std::string rowId = desc->m_strRowId;
            // Converted only for the bind variable it adds; the resulting text is not used. It has
            // to come after setList, or the numbering would no longer fit the stored WHERE text.
            if ((status = fieldValue("Id", rowId))) break;
            sql += desc->m_strSql;
            break;
        }
        case kCachedUpdMultiDelete:
        case kCachedUpdMultiUpdate: {
            sql = type == kCachedUpdMultiDelete ? "DELETE FROM" + qualified + "\n" + desc->m_strSql + "\n"
                                                : "\nUPDATE" + qualified + "\n" + desc->m_strSql + "\n";
            // The stored text already contains its placeholders, so the variables are copied as
            // they are. The batch takes over the copy, while the description keeps its own for
            // another replay.
            binds = std::make_unique<COVBindVarArray>();
            binds->Copy(desc->m_pBindVars.get());
            table.clear();
            if (log) {
                log->SetTable(desc->m_strTable);
                status = log->SetSqlInfo(type == kCachedUpdMultiDelete ? 'E' : 'V', desc->m_strSql,
                                         desc->m_pBindVars.get());
            }
            break;
        }
        default: break;
    }
    // Lock and denormalization statements are not logged. A row id is set only for the single-row
    // types, since a multi-row statement has no one row to name.
    if (!status && log && type != kCachedUpdLock && type != kCachedUpdDenorm) {
        if (type <= kCachedUpdDelete) log->SetRowId(desc->m_strRowId);
        status = log->SaveStatement();
        if (status) SetErrorMsg(status, nullptr, log);
    }
    if (status) {
        // Drops the half-collected log entry so that its values don't run into the next
        // statement's.
        if (log) log->ResetStatement();
        if (!GetErrorCode()) SetErrorMsg(status);
        return status;
    }
    batch.AddSqlStmt(sql, std::move(binds), table, mustAffectRow);
    return 0;
}

// Called with the columns of one write. While collecting, the write becomes a description in the
// list and logging waits until BldCachedUpdStmt rebuilds it; otherwise inserts and updates are
// logged at once and other kinds are passed over.
uint16_t COVSqlObj::DescribeWrite(uint16_t kind, const std::string& table, const std::string& rowId,
                                  int modificationNum, const std::vector<WrittenColumn>& columns) {
    if (m_bCachedUpdates) {
        if (!m_pCachedUpdArray) return 0;
        auto desc = std::make_unique<COVCachedUpdDesc>(kind, table, rowId, modificationNum);
        for (const WrittenColumn& c : columns)
            desc->AddValue(c.field, c.field->GetColName(), c.field->GetDataType(), c.oldValue, c.newValue);
        return m_pCachedUpdArray->AddDesc(std::move(desc));
    }
    if (!IsChangeLogged() || (kind != kCachedUpdInsert && kind != kCachedUpdUpdate)) return 0;
    COVSqlLog* log = m_pSqlLog;
    uint16_t status = log->SetTable(table);
    for (const WrittenColumn& c : columns) {
        if (status) break;
        const std::string& column = c.field->GetColName();
        // An insert logs each column given. An update logs changed columns, plus LAST_UPD and
        // LAST_UPD_BY even when their values are the same.
        if (kind == kCachedUpdInsert) {
            status = log->AddInsertInfo(column, c.field->GetDataType(), c.newValue, c.field->IsSecret());
        } else if (c.newValue != c.oldValue || column == "LAST_UPD" || column == "LAST_UPD_BY") {
            status = log->AddUpdateInfo(column, c.field->GetDataType(), c.newValue, c.oldValue, c.field->IsSecret());
        }
    }
    if (!status) {
        log->SetRowId(rowId);
        status = log->SaveStatement();
    }
    if (status) {
        log->ResetStatement();
        SetErrorMsg(status, nullptr, log);
    }
    return status;
}

// Replays the list in order, in batches under one finishing step, so a failure in the third batch
// also undoes the first two. The list is emptied only on success; after a failure the caller still
// has all its descriptions.
uint16_t COVSqlObj::WriteCachedUpdArray(COVCachedUpdArray* list) {
    if (!list) return 0;
    COVSqlStmtArray batch;
    int written = 0;
    uint16_t status = 0;
    COVCachedUpdDesc* desc = nullptr;
    int pos = 0;
    for (int more = list->EnumDescs(1, desc, pos); more && !status; more = list->EnumDescs(0, desc, pos)) {
        if ((status = BldCachedUpdStmt(batch, desc))) break;
        if (batch.GetNumSqlStmts() >= kCachedUpdBatchSize) {
            if ((status = WriteRecordArray(batch))) break;
            written += batch.GetNumSqlStmts();
            batch.Empty();
        }
    }
    // Sends the remainder. After exactly 200 statements nothing is left here, yet written is 200
    // and the finish step still runs.
    if (!status && batch.GetNumSqlStmts() > 0) {
        status = WriteRecordArray(batch);
        if (!status) written += batch.GetNumSqlStmts();
    }
    // The finish step follows any statement written, also when the last batch came out full.
    if (!status && written > 0) {
        // A failed finish has rolled back already.
        if ((status = DoFinishWriteRecord(0))) return status;
    }
    if (status) {
        if (!GetErrorCode()) SetErrorMsg(status);
        // The rollback runs with the error message locked, so the error that caused it is the one
        // reported.
        LockErrorMsg();
        DoFinishWriteRecord(1);
        UnLockErrorMsg();
        return status;
    }
    list->Empty();
    ClearErrorMsg();
    return 0;
}
