// COVBCFile: writing, copying, deleting and undoing file records, with their stored files and,
// on a local database, the docking flags and requests.
#include "plugins/appbase/attach_bc_file.h"

#include <cstdlib>
#include <ctime>

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "objmgr/buscomp/field.h"
#include "platform/core/text.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/attach_utl_file.h"

namespace {

// The docking fields of a group, in their order.
constexpr uint16_t kDockFields[] = {OVSTR_FILE_DOCK_REQ, OVSTR_FILE_AUTO_UPD, OVSTR_FILE_DOCK_STAT};

// An empty value yields '\0', which equals no flag letter, so callers can compare the result
// without a length check.
char FirstUpper(const std::string& value) { return value.empty() ? '\0' : ov::ToUpperAscii(value[0]); }

}  // namespace

// --- Writing ----------------------------------------------------------------------------------------

uint16_t COVBCFile::WriteDockingFlags(COVSqlStmtArray& batch,
                                      std::vector<std::pair<size_t, std::vector<std::string>>>& saved) {
    // Queues one UPDATE per file group whose docking flags changed on the active row, plus a file
    // request where the change calls for one. The flags go in a statement of their own, and the
    // cached row is then altered so that the main write finds no difference in them. What it
    // replaces is put in saved, so that SqlWriteRecord can put it back if the write fails. Without
    // a valid active row it does nothing and reports success.
    COVRecord* record = nullptr;
    if (m_nActiveRow < 0 || m_nActiveRow >= static_cast<int>(m_arrRowCache.size())) return 0;
    record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    for (size_t g = 0; g < m_arrPrefixes.size(); ++g) {
        if (m_arrKinds[g] == kOtherJoin || m_arrKinds[g] == kUnresolved) continue;
        const std::string& prefix = m_arrPrefixes[g];
        COVSqlField* fields[3] = {};
        std::string oldValues[3];
        std::string newValues[3];
        bool changed = false;
        for (int i = 0; i < 3; ++i) {
            if (m_pSqlObj->GetSqlField(GroupField(prefix, kDockFields[i]), fields[i]) || !fields[i]) return 0;
            // A null pending value means the field was not edited, so the fetched value stands in
            // for it and the flag counts as unchanged. A null fetched value counts as empty.
            const std::string* fetched = nullptr;
            const std::string* pending = nullptr;
            record->GetFieldData(fields[i]->m_nSlot, fetched);
            record->GetNewFieldData(fields[i]->m_nSlot, pending);
            oldValues[i] = fetched ? *fetched : std::string();
            newValues[i] = pending ? *pending : oldValues[i];
            if (oldValues[i] != newValues[i]) changed = true;
        }
        // Tested before the defaults below are filled in, so going from an empty flag to an
        // explicit "N" still counts as a change and is written.
        if (!changed) continue;
        std::string& oldRequest = oldValues[0];
        std::string& newRequest = newValues[0];
        // Empty flags take their defaults here, so the transition tests below have a letter to
        // look at. The old values that go into saved are these defaulted ones: an empty old
        // request is restored as "N", not as empty.
        if (oldRequest.empty()) oldRequest = "N";
        if (oldValues[1].empty()) oldValues[1] = "Y";
        if (oldValues[2].empty()) oldValues[2] = "N";
        if (newValues[2].empty()) newValues[2] = "N";
        std::string defer;
        if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_DEFER), defer)) return status;
        bool withdraw = false;
        std::string priority;
        const char oldFirst = FirstUpper(oldRequest);
        if (oldFirst == 'I' || oldFirst == 'N') {
            if (ov::EqualsNoCase(newRequest, "Y")) {
                withdraw = true;
                priority = "50";
            }
        } else if (oldFirst == 'Y' && ov::EqualsNoCase(newRequest, "N")) {
            withdraw = true;
            const char status = newValues[2].empty() ? '\0' : newValues[2][0];
            if ((status == 'N' && ov::EqualsNoCase(defer, "P")) || (status == 'O' && ov::EqualsNoCase(newValues[1], "Y"))) {
                priority = "100";
                newRequest[0] = 'I';
            }
        }
        std::string rowId;
        std::string table;
        if (uint16_t status = GetFileIdValue(GroupField(prefix, OVSTR_FILE_NAME), rowId, table))
            return SetStatus(status, nullptr);
        // The statement: every value bound, the names from the definitions.
        const COVSqlFieldDef* reqDef = fields[0]->GetDef();
        // A request field without a table name in its definition lives in the component's base
        // table. Otherwise the table that came back with the row id is updated.
        const std::string reqTable = reqDef->m_tableName.empty() ? m_pSqlBCDef->m_tableName : table;
        BindVarsPtr binds;
        // Conversion works on copies, because the plain values are needed again below for the
        // cached row.
        std::string values[3] = {newRequest, newValues[1], newValues[2]};
        // The binds are appended in the order of the calls, so the three flags must be converted
        // first and the row id last, as they appear in the statement text. Adding a column means
        // changing both places alike.
        for (std::string& value : values)
            if (uint16_t status = fields[0]->ValueToPhys(value, binds, 0, 1)) return SetStatus(status, m_pSqlObj);
        COVSqlField* idField = nullptr;
        if (uint16_t status = m_pSqlObj->GetIdField(idField)) return SetStatus(status, m_pSqlObj);
        std::string idValue = rowId;
        if (uint16_t status = idField->ValueToPhys(idValue, binds, 0, 1)) return SetStatus(status, m_pSqlObj);
        const std::string sql = "\nUPDATE" + m_pSqlObj->QualTableName(reqTable) + "SET\n      FILE_DOCK_REQ_FLG = " +
                                values[0] + ", FILE_AUTO_UPD_FLG = " + values[1] + ", FILE_DOCK_STAT_FLG = " + values[2] +
                                "\n   WHERE\n      " + GetLocalString(OVSTR_ROW_ID_COLUMN) + " = " + idValue + "\n";
        batch.AddSqlStmt(sql, std::move(binds), reqTable, 1);
        if (withdraw) {
            // The old requests are looked up by row id alone, without regard to their type or
            // priority. This must run before the new request is made below.
            std::string search = rowId;
            if (!FieldDataToSearch(search)) return Fail(OVMSG_FILE_BAD_NAME, {rowId});
            if (uint16_t status = m_pDockReqSqlObj->SetSearchSpec("[ReqRowId] = " + search)) return SetStatus(status, m_pDockReqSqlObj);
            if (uint16_t status = m_pDockReqSqlObj->Execute(0, 0, 0)) return SetStatus(status, m_pDockReqSqlObj);
            COVRecord row;
            // Deleting the first row makes the next one first, so the loop asks for the first row
            // again instead of moving on, and ends when the call no longer returns 0.
            for (uint16_t moved = m_pDockReqSqlObj->Home(&row); moved == 0; moved = m_pDockReqSqlObj->Home(&row))
                if (uint16_t status = m_pDockReqSqlObj->DeleteRecord(&row, 1)) return SetStatus(status, m_pDockReqSqlObj);
        }
        if (!priority.empty()) {
            if (uint16_t status = m_pDockReqSqlObj->Execute(1, 0, 0)) return SetStatus(status, m_pDockReqSqlObj);
            COVRecord row;
            if (uint16_t status = m_pDockReqSqlObj->NewRecord(&row, 0, nullptr)) return SetStatus(status, m_pDockReqSqlObj);
            const std::pair<const char*, std::string> sets[] = {
                {"ReqTblName", reqTable}, {"ReqRowId", rowId}, {"ReqType", "GET_FILE"}, {"ReqPriority", priority}};
            for (const auto& [field, value] : sets)
                if (uint16_t status = m_pDockReqSqlObj->SetFieldValue(field, value)) return SetStatus(status, m_pDockReqSqlObj);
            // The new request goes into the same batch as the flag update, so both are sent
            // together by WriteRecordArray in SqlWriteRecord.
            if (uint16_t status = m_pDockReqSqlObj->WriteRecord(&batch, 0)) return SetStatus(status, m_pDockReqSqlObj);
            m_pDockReqSqlObj->CompleteBatchedWrite();
        }
        // The main write leaves these columns alone: their fetched values are the new ones now.
        saved.emplace_back(g, std::vector<std::string>{oldValues[0], oldValues[1], oldValues[2]});
        const std::string written[3] = {newRequest, newValues[1], newValues[2]};
        for (int i = 0; i < 3; ++i) {
            record->SetFieldData(fields[i]->m_nSlot, &written[i]);
            record->SetNewFieldData(fields[i]->m_nSlot, &written[i]);
        }
    }
    return 0;
}

// Writes the active row as one batch: docking updates and requests first, then the record itself,
// then the end of the transaction. Old stored files are removed only after that has succeeded; on
// failure the cached docking flags are put back.
uint16_t COVBCFile::SqlWriteRecord() {
    // Taken before the write, so the time the write itself takes does not make a stored file count
    // as older.
    const std::time_t now = std::time(nullptr);
    COVSqlStmtArray batch;
    batch.SetMainTableName(m_pSqlObj->GetBaseTable());
    std::vector<std::pair<size_t, std::vector<std::string>>> saved;
    std::vector<size_t> revised;
    // A new record has no row yet that a separate UPDATE could change, and no earlier revision to
    // clean up, so both steps are kept for existing records.
    const bool existing = !IsNewRecordPending();
    COVRecord* record = m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size())
                            ? m_arrRowCache[static_cast<size_t>(m_nActiveRow)]
                            : nullptr;
    uint16_t status = 0;
    if (existing && IsLocal()) status = WriteDockingFlags(batch, saved);
    if (!status && existing && record)
        for (size_t g = 0; g < m_arrPrefixes.size(); ++g) {
            if (m_arrKinds[g] == kOtherJoin || m_arrKinds[g] == kUnresolved) continue;
            COVSqlField* field = nullptr;
            if ((status = m_pSqlObj->GetSqlField(GroupField(m_arrPrefixes[g], OVSTR_FILE_REV), field)) || !field) break;
            const std::string* fetched = nullptr;
            const std::string* pending = nullptr;
            record->GetFieldData(field->m_nSlot, fetched);
            record->GetNewFieldData(field->m_nSlot, pending);
            // The groups with a new revision are noted before the write, while the record still
            // holds the old and the new value side by side.
            if (pending && (!fetched || *fetched != *pending)) revised.push_back(g);
        }
    if (!status) {
        // Set to true or false on each write, so the choice made for one record does not carry
        // over to the next. A parent that is itself still a pending new record does not count.
        m_pSqlObj->SetGuardLinkParent(m_nType == 0 && m_pParent && !m_pParent->IsNewRecordPending());
        status = m_pSqlObj->WriteRecord(&batch, 0);
        if (!status) {
            // WriteRecord above only adds to the batch; the statements are sent here. The
            // transaction is then finished with 1 after a failure and 0 after success, and an
            // error from finishing is kept only if there was none before.
            status = m_pSqlObj->WriteRecordArray(batch);
            // With docking updates in the batch, a stale result need not come from the main row's
            // statement. It gets its own message, which is set below without the SQL object's
            // error as its source.
            if (status == OVMSG_FILE_STALE_WRITE && batch.GetNumSqlStmts() > 0 && !saved.empty())
                status = OVMSG_FILE_NO_ROW_CHANGED;
            if (uint16_t finished = m_pSqlObj->FinishTransaction(status ? 1 : 0); finished && !status) status = finished;
        }
        if (status && status != OVMSG_FILE_NO_ROW_CHANGED) SetErrorMsg(status, nullptr, m_pSqlObj);
        else if (status) SetErrorMsg(status);
    }
    // Must stay behind the finished transaction: had the write failed, the row would still point
    // to the earlier revision, and its file has to be there.
    if (!status) RemoveAgedRevisions(revised, now);
    // Only the fetched side is restored. The pending side keeps the new values, so a flag whose
    // two sides differ is seen as changed again at the next write.
    if (status && record)
        for (const auto& [group, values] : saved)
            for (int i = 0; i < 3; ++i) {
                COVSqlField* field = nullptr;
                if (m_pSqlObj->GetSqlField(GroupField(m_arrPrefixes[group], kDockFields[i]), field) == 0 && field)
                    record->SetFieldData(field->m_nSlot, &values[static_cast<size_t>(i)]);
            }
    if (!status) ClearOwnErrors();
    return status;
}

// Removes superseded stored files of the given groups from the writeable file system once they
// have reached a minimum age. It is best effort: the record is already written, so failures end or
// skip work but are not reported, and the errors they leave are cleared at the end.
void COVBCFile::RemoveAgedRevisions(const std::vector<size_t>& groups, std::time_t now) {
    const long minutes = std::strtol(GetLocalString(OVSTR_FILE_AGE_MINUTES).c_str(), nullptr, 10);
    // The setting is in minutes, the threshold in seconds. Text that is not a number, zero or a
    // negative value gives 0, so age then protects no older revision with a modify time up to now.
    const std::time_t threshold = static_cast<std::time_t>(minutes > 0 ? minutes : 0) * 60;
    COVFileSystem* first = GetWriteableFileSystem();
    const std::string suffix = "." + GetLocalString(OVSTR_FILE_STORED_EXT);
    for (size_t g : groups) {
        const std::string& prefix = m_arrPrefixes[g];
        std::string revision;
        std::string defer;
        std::string rowId;
        std::string table;
        if (FieldValue(GroupField(prefix, OVSTR_FILE_REV), revision) || FieldValue(GroupField(prefix, OVSTR_FILE_DEFER), defer) ||
            GetFileIdValue(GroupField(prefix, OVSTR_FILE_NAME), rowId, table))
            break;
        if (ov::EqualsNoCase(defer, "B") || revision.empty()) continue;
        std::string present;
        // The name of the current revision's file is needed to spare it below. If it cannot be
        // built, the group is skipped rather than searched without that protection.
        if (BuildStoredName(table, rowId, revision, present)) continue;
        UTLFileInfo info;
        std::vector<std::string> aged;
        // The trailing underscore closes the row id: for table T and row 12 the prefix T_12_ does
        // not match a file of row 123.
        UTLFileFind* find = first->FindFirst(table + "_" + rowId + "_", suffix, info);
        for (int more = find ? 1 : 0; more; more = first->FindNext(find, info)) {
            std::time_t modified = 0;
            // With a setting of 30 the threshold is 1800 seconds: a file changed exactly 1800
            // seconds before now is removed, one changed 1799 seconds before is kept. A file whose
            // time cannot be read is kept too.
            if (present != info.name && first->GetModifyTime(info.name, modified) && modified <= now - threshold)
                aged.emplace_back(info.name);
        }
        first->EndFind(find);
        // Names are collected first and removed after the search has ended, so the directory does
        // not change under a running search.
        for (const std::string& name : aged) first->RemoveFile(name, 1);
    }
    ClearOwnErrors();
}

// --- Copying, deleting, undoing -----------------------------------------------------------------------

uint16_t COVBCFile::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) {
    // The base class copies the fields; what follows gives the copy its own stored file under a
    // new revision, for the group of the default file field only. The file is copied last, so a
    // failure in an earlier step leaves no stray file behind.
    if (uint16_t status = COVBusComp::SqlCopyRecord(from, to, before)) return status;
    const std::string prefix = GetFieldPrefix(m_strDefaultFileField);
    const std::string revisionField = GroupField(prefix, OVSTR_FILE_REV);
    for (uint16_t suffix : {OVSTR_FILE_NAME, OVSTR_FILE_EXT, OVSTR_FILE_SRC_PATH, OVSTR_FILE_SIZE, OVSTR_FILE_DATE,
                            OVSTR_FILE_SRC_TYPE, OVSTR_FILE_DEFER, OVSTR_FILE_AUTO_UPD, OVSTR_FILE_DOCK_STAT,
                            OVSTR_FILE_DOCK_REQ}) {
        // One field of the group marked as not to be copied is enough to leave the file alone. The
        // copied record itself stands, and the call succeeds.
        COVField* field = nullptr;
        if (GetFieldDef(GroupField(prefix, suffix), field) && field && field->GetSqlField() &&
            field->GetSqlField()->GetDef()->m_bNoCopy)
            return 0;
    }
    // Each failure from here on drops the half-made copy. A source is passed only when the error
    // sits in another object; with null, the error is expected on this component already.
    auto undo = [&](uint16_t status, COVObjectBase* source) {
        m_pSqlObj->UndoRecord();
        if (source) SetErrorMsg(status, nullptr, source);
        return status;
    };
    std::string sourceType;
    std::string sourceRevision;
    std::string extension;
    std::string sourceId;
    std::string newId;
    if (uint16_t status = m_pSqlObj->FieldValue(from, GroupField(prefix, OVSTR_FILE_SRC_TYPE), sourceType))
        return undo(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->FieldValue(from, revisionField, sourceRevision)) return undo(status, m_pSqlObj);
    // Without a revision, or with a web source, there is no stored file to duplicate, so the
    // record copy is already complete.
    if (ov::EqualsNoCase(sourceType, GetLocalString(OVSTR_FILE_WEB)) || sourceRevision.empty()) return 0;
    std::string revision;
    if (uint16_t status = NewRevision(revision)) return undo(status, nullptr);
    if (uint16_t status = m_pSqlObj->FieldValue(from, "Id", sourceId)) return undo(status, m_pSqlObj);
    if (uint16_t status = m_pSqlObj->FieldValue(to, "Id", newId)) return undo(status, m_pSqlObj);
    COVField* nameField = nullptr;
    GetFieldDef(m_strDefaultFileField, nameField);
    const COVSqlFieldDef* def = nameField && nameField->GetSqlField() ? nameField->GetSqlField()->GetDef() : nullptr;
    // The table is part of the stored name, so it must be chosen by the same rule as in UndoFiles:
    // the field's own table, or the base table if its definition names none.
    const std::string table = def && !def->m_tableName.empty() ? def->m_tableName : m_pSqlBCDef->m_tableName;
    std::string sourceStored;
    std::string stored;
    if (uint16_t status = BuildStoredName(table, sourceId, sourceRevision, sourceStored)) return undo(status, nullptr);
    if (uint16_t status = BuildStoredName(table, newId, revision, stored)) return undo(status, nullptr);
    COVSqlField* revisionSql = nullptr;
    if (uint16_t status = m_pSqlObj->GetSqlField(revisionField, revisionSql)) return undo(status, m_pSqlObj);
    // Replaces the revision taken over from the source row. The stored name is built from table,
    // row id and revision, so the copy would otherwise look for a file that does not exist under
    // its own id.
    to->SetNewFieldData(revisionSql->m_nSlot, &revision);
    COVFileSystem* holder = FindHolder(sourceStored);
    if (!holder) return undo(Fail(OVMSG_FILE_NOT_STORED, {sourceStored}), nullptr);
    COVFileSystem* first = GetWriteableFileSystem();
    std::string fromPath;
    uint16_t status = 0;
    // In the writeable file system the source is given by its stored name; from another holder it
    // is given as a full path. The fifth argument differs accordingly, 1 for the name and 0 for
    // the path, and must change along with the first.
    if (holder == first) {
        status = first->CopyPlainFile(sourceStored, stored, 1, 0, 1, 1);
    } else if (holder->StoredPath(sourceStored, fromPath)) {
        status = first->CopyPlainFile(fromPath, stored, 1, 0, 0, 1);
    } else {
        status = GetErrorCode();
    }
    if (status) return undo(status, nullptr);
    return 0;
}

// The row goes first and the files after it, so a refused delete leaves the files in place. Once
// the row is gone, a file that cannot be removed does not turn the delete into a failure; its
// error is cleared.
uint16_t COVBCFile::SqlDeleteRecord(COVRecord* record) {
    const uint16_t status = COVBusComp::SqlDeleteRecord(record);
    if (!status) {
        UndoFiles(record, 1);
        ClearOwnErrors();
    }
    return status;
}

// Files must be removed before the base class undoes the record, since their names are worked out
// from the values the record still holds.
uint16_t COVBCFile::SqlUndoRecord() {
    if (IsNewRecordPending()) {
        COVRecord* record = nullptr;
        FindWorkSet(m_nActiveRow, record);
        if (record) UndoFiles(record, 0);
    } else if (m_pDeferDelRecord && m_nRedoRecordAction == 2) {
        // The 0 restricts the removal to groups whose revision was changed but not written; files
        // of an unchanged revision stay.
        UndoFiles(m_pDeferDelRecord, 0);
    }
    return COVBusComp::SqlUndoRecord();
}

// Removes the stored files and local cached copies that belong to a record. With allGroups set, as
// on delete, unchanged groups are included; otherwise only those with a changed revision are
// handled. The first error ends the work, leaving later groups untouched.
uint16_t COVBCFile::UndoFiles(COVRecord* record, int allGroups) {
    if (!record) return 0;
    const bool associationOnly = m_pLinkDef && !m_pLinkDef->m_interTable.empty() && !m_pLinkDef->m_bInterChildDelete;
    COVFileSystem* first = GetWriteableFileSystem();
    const std::string suffix = "." + GetLocalString(OVSTR_FILE_STORED_EXT);
    for (size_t g = 0; g < m_arrPrefixes.size(); ++g) {
        const std::string& prefix = m_arrPrefixes[g];
        const unsigned kind = m_arrKinds[g];
        COVSqlField* revisionField = nullptr;
        if (m_pSqlObj->GetSqlField(GroupField(prefix, OVSTR_FILE_REV), revisionField) || !revisionField) continue;
        if (!allGroups) {
            const std::string* fetched = nullptr;
            const std::string* pending = nullptr;
            record->GetFieldData(revisionField->m_nSlot, fetched);
            record->GetNewFieldData(revisionField->m_nSlot, pending);
            // A missing pending value falls back to the fetched one and so counts as unchanged.
            // Fetched null with pending "A" differs and is handled; fetched "A" with pending null
            // is skipped.
            if ((fetched ? *fetched : std::string()) == (pending ? *pending : fetched ? *fetched : std::string())) continue;
        }
        std::string defer;
        m_pSqlObj->FieldValue(record, GroupField(prefix, OVSTR_FILE_DEFER), defer);
        if (ov::EqualsNoCase(defer, "B") || kind == kOtherJoin || kind == kUnresolved) continue;
        // When the link runs through an intersection table and is not set to delete the child, the
        // files stay, whichever group they belong to.
        if (associationOnly) continue;
        COVField* nameField = nullptr;
        GetFieldDef(GroupField(prefix, OVSTR_FILE_NAME), nameField);
        const COVSqlFieldDef* def = nameField && nameField->GetSqlField() ? nameField->GetSqlField()->GetDef() : nullptr;
        const std::string table = def && !def->m_tableName.empty() ? def->m_tableName : m_pSqlBCDef->m_tableName;
        // The row id in the stored name is that of the row holding the file, which depends on how
        // the group is joined: "Id" for the base table, "T.Id" for an extension table T, and the
        // link's name plus ".Id" for the remaining kind.
        const std::string idField = kind == kBaseTable ? "Id"
                                    : kind == kExtensionJoin ? table + ".Id"
                                                              : (m_pLinkDef ? m_pLinkDef->m_name : std::string()) + ".Id";
        std::string rowId;
        std::string revision;
        std::string name;
        std::string extension;
        for (const auto& [field, out] : {std::pair<std::string, std::string*>{idField, &rowId},
                                         {GroupField(prefix, OVSTR_FILE_REV), &revision},
                                         {GroupField(prefix, OVSTR_FILE_NAME), &name},
                                         {GroupField(prefix, OVSTR_FILE_EXT), &extension}})
            if (uint16_t status = m_pSqlObj->FieldValue(record, field, *out)) return SetStatus(status, m_pSqlObj);
        if (revision.empty()) continue;
        std::string stored;
        if (uint16_t status = BuildStoredName(table, rowId, revision, stored)) return status;
        // The row's cached copies and stored revisions, matched literally.
        const std::string cacheSuffix = extension.empty() ? std::string() : "." + extension;
        UTLFileDeleteMatching(m_strLocalFilesDir, name + "_" + table + "_" + rowId + "_", cacheSuffix, 1);
        UTLFileInfo info;
        std::vector<std::string> names;
        UTLFileFind* find = first->FindFirst(table + "_" + rowId + "_", suffix, info);
        // Unlike RemoveAgedRevisions, this takes each revision found for the row, whatever its age
        // and including the current one.
        for (int more = find ? 1 : 0; more; more = first->FindNext(find, info)) names.emplace_back(info.name);
        first->EndFind(find);
        // The group has a revision, so at least one stored file is expected. Finding none is
        // reported as an error with the name that should have been there.
        if (names.empty()) return Fail(OVMSG_FILE_NOT_STORED, {stored});
        for (const std::string& entry : names)
            if (uint16_t status = first->RemoveFile(entry, 1)) return status;
    }
    return 0;
}
