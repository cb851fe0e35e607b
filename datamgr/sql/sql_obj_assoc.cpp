// COVSqlObj: associating an existing record with the current parent of a link with an
// intersection table. Only the intersection row is written; when it copies columns of the parent
// or the child, the rows it copies from are lock-updated in the same batch, so the copy is
// written only while neither row changed since it was read.
#include <memory>
#include <string>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

constexpr uint16_t kMsgAlreadyAssociated = 27313;  // %1 business component
using dmsqlobj::kMsgDuplicateKey;
using dmsqlobj::kMsgDuplicateUserKey;
constexpr uint16_t kMsgNoAssocObj = 27314;         // %1 business component
constexpr uint16_t kMsgDenormNoField = 27341;      // %1 source column, %2 table, %3 business component
using dmsqlobj::kStrIdField;

using dmsqlobj::Store;

// The base table of a business component, empty when it is not known.
std::string BaseTableOf(const std::string& busComp) {
    COVDefStore* store = Store();
    COVSqlBCDef* def = nullptr;
    if (!store || busComp.empty() || store->GetSqlBCDef(busComp, def, 0, 0) || !def) return "";
    return def->m_tableName;
}

// The field of def that maps the copied column, empty when none does.
std::string DenormField(const std::string& busComp, const std::string& column) {
    COVDefStore* store = Store();
    COVSqlBCDef* def = nullptr;
    if (!store || store->GetSqlBCDef(busComp, def, 0, 0) || !def) return "";
    auto found = def->m_denormCols.find(column);
    return found == def->m_denormCols.end() ? "" : found->second;
}

}  // namespace

COVTableDef* COVSqlObj::InterDenormTableDef(const std::string& table) {
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || link->m_interTable.empty() || link->m_interTable != table) return nullptr;
    COVDefStore* store = Store();
    COVTableDef* def = nullptr;
    if (!store || !store->GetTableDef(table, def) || !def) return nullptr;
    COVColumnDef* column = nullptr;
    size_t position = 0;
    for (int more = def->EnumColumnDefs(1, column, position); more; more = def->EnumColumnDefs(0, column, position))
        if (column && !column->m_denormSourceCol.empty() && !column->m_denormSourceTable.empty()) return def;
    return nullptr;
}

uint16_t COVSqlObj::AddInterDenormCols(COVTableDef* interTable, const std::string& written, std::string& columns,
                                       std::string& values, BindVarsPtr& binds) {
    COVLinkDef* link = nullptr;
    if (!interTable || !m_pEditRecord || !GetCurLinkDef(link)) return 0;
    const std::string& base = GetBaseTable();
    const std::string parentBase = BaseTableOf(link->m_parentBusComp);
    COVColumnDef* column = nullptr;
    size_t position = 0;
    for (int more = interTable->EnumColumnDefs(1, column, position); more;
         more = interTable->EnumColumnDefs(0, column, position)) {
        if (!column || column->m_denormSourceCol.empty() || column->m_denormSourceTable.empty()) continue;
        // A column that a field of the row wrote already is not given twice.
        if (written.find("\n" + column->m_name + "\n") != std::string::npos) continue;
        std::string value;
        if (column->m_denormSourceTable == base) {
            const std::string field = DenormField(GetBusCompName(), column->m_denormSourceCol);
            if (field.empty())
                return Fail(kMsgDenormNoField, {column->m_denormSourceCol, interTable->m_name, GetBusCompName()});
            if (uint16_t status = GetRecordValue(m_pEditRecord, field, value, 1)) return status;
        } else if (column->m_denormSourceTable == parentBase) {
            const std::string field = DenormField(link->m_parentBusComp, column->m_denormSourceCol);
            if (field.empty())
                return Fail(kMsgDenormNoField,
                            {column->m_denormSourceCol, interTable->m_name, link->m_parentBusComp});
            int found = 0;
            if (uint16_t status = GetParentFieldValue(m_pEditRecord, link->m_parentBusComp, field, value, found))
                return status;
        } else {
            continue;
        }
        if (value.empty()) continue;
        const std::string placeholder = BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
        if (uint16_t status = AddBindVarValue(value, binds, nullptr, placeholder, 1)) return status;
        columns += ",\n      " + column->m_name;
        values += ", " + placeholder;
    }
    return 0;
}

uint16_t COVSqlObj::AddAssociation(COVRecord* record, COVRecord* associated, int beforeCurrent, int commit) {
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (!CanAssociate() || !associated) return Fail(kMsgNoAssocObj, {GetBusCompName()});
    std::string childId;
    if (uint16_t status = GetRecordValue(associated, GetLocalString(kStrIdField), childId, 0)) return status;
    if (childId.empty()) return Fail(kMsgNoAssocObj, {GetBusCompName()});
    if (m_bExecuted && HasIdValue(childId)) return Fail(kMsgAlreadyAssociated, {GetBusCompName()});
    if (uint16_t status = NewAssocRecord(record, beforeCurrent)) return status;
    auto undo = [&](uint16_t status) {
        LockErrorMsg();
        UndoRecord();
        UnLockErrorMsg();
        return status;
    };
    // The association's record carries the child's own values; only its intersection fields are new.
    COVLinkDef* link = nullptr;
    GetCurLinkDef(link);
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        if (field->GetTableName() == link->m_interTable) continue;
        std::string value;
        if (GetRecordValue(associated, field->GetFieldName(), value, 0)) continue;
        record->SetFieldData(field->m_nSlot, &value);
        record->SetNewFieldData(field->m_nSlot, &value);
    }
    // The new list row was made from the current row: it takes the child's values and id.
    if (uint16_t status = UpdateListRow(1)) return undo(status);
    // The new row was listed under the id of the row it was made from: it is found by its own.
    if (m_pDataList) m_pDataList->AddIdValue(childId);
    if (uint16_t status = InitAssocIds(record, childId)) return undo(status);
    if (uint16_t status = SetMvgTypeValue()) return undo(status);
    m_nInsertMode = 1;
    if (uint16_t status = WriteRecord(nullptr, commit)) {
        // A failed write leaves no association behind: the list row and the record go. An
        // association another session wrote in between is a duplicate like one already listed.
        if (status == kMsgDuplicateKey || status == kMsgDuplicateUserKey) {
            ClearErrorMsg();
            status = Fail(kMsgAlreadyAssociated, {GetBusCompName()});
        }
        return undo(status);
    }
    if (!commit) {
        m_nPendingWrite = 3;
        return 0;
    }
    return FinishAddAssociation(record);
}

void COVSqlObj::DropInterTableUpdate() {
    COVLinkDef* link = nullptr;
    if (GetCurLinkDef(link) && !link->m_interTable.empty()) m_mapTableUpdate.erase(link->m_interTable);
}

int COVSqlObj::OnCurInterTable(COVSqlField* field) {
    COVLinkDef* link = nullptr;
    return field && GetCurLinkDef(link) && !link->m_interTable.empty() && field->GetTableName() == link->m_interTable;
}
