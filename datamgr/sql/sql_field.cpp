#include "datamgr/sql/sql_field.h"

#include "datamgr/repository/bc_def.h"

COVSqlField::COVSqlField(COVSqlFieldDef* def, COVSqlObj* owner)
    : m_bReadOnly(def && def->m_bReadOnly ? 1 : 0), m_pDef(def), m_pSqlObj(owner) {}

COVSqlField::~COVSqlField() = default;

const std::string& COVSqlField::GetFieldName() const { return m_pDef->m_fieldName; }
const std::string& COVSqlField::GetColName() const { return m_pDef->m_colName; }
const std::string& COVSqlField::GetTableName() const { return m_pDef->m_tableName; }
const std::string& COVSqlField::GetParentName() const { return m_pDef->m_parentName; }
uint16_t COVSqlField::GetDataType() const { return m_pDef->m_dataType; }

const std::string& COVSqlField::GetErrorName() const {
    return m_strErrorName.empty() ? GetFieldName() : m_strErrorName;
}
