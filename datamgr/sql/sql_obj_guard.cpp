// The lock-only updates that guard the rows a new child record or association names.
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

using dmsqlobj::kStrIdField;

}  // namespace

uint16_t COVSqlObj::BldParentGuardStmt(COVSqlStmtArray& batch) {
    // Collected changes run later, when the parent is checked by its own requests.
    if (m_bCachedUpdates || m_strLinkName.empty() || m_strLinkValue.empty() || !m_pModel)
        return 0;
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || !link) return 0;
    // Only a link by the parent's row id names a row by its key.
    if (!link->m_sourceField.empty() && link->m_sourceField != GetLocalString(kStrIdField)) return 0;
    COVSqlBCDef* parent = nullptr;
    if (m_pModel->GetSqlBCDef(link->m_parentBusComp, parent, 1, 0) || !parent || parent->m_tableName.empty()) {
        m_pModel->ClearErrorMsg();
        return 0;
    }
    return BldRowGuardStmt(batch, parent->m_tableName, m_strLinkValue);
}

uint16_t COVSqlObj::BldRowGuardStmt(COVSqlStmtArray& batch, const std::string& table, const std::string& id) {
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string value = id;
    if (uint16_t status = idField->ValueToPhys(value, binds, 0, 1)) return status;
    std::string sql = "\nUPDATE ";
    AddQualTableName(table, 1, sql);
    sql += " SET ROW_ID = ROW_ID\n   WHERE ROW_ID =" + value;
    batch.AddSqlStmt(sql, std::move(binds), table, 1);
    return 0;
}
