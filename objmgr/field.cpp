/*
 * Builds a field by copying its SQL field's definition, then answers questions about its flags.
 * The calculated, hidden and required getters read the definition afresh until a setter has stored
 * an own value, which then wins.
 */
#include "objmgr/field.h"

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/bus_comp.h"

COVField::COVField(const std::string& name, COVBusComp* busComp, COVSqlField* sqlField)
    : m_strName(name), m_pBusComp(busComp), m_pSqlField(sqlField) {
    // Without an SQL field the member defaults stay: calculated, data type 1, text length 250.
    if (!sqlField) return;
    COVSqlFieldDef* def = sqlField->GetDef();
    m_bCalculated = def->m_bCalculated;
    m_bHidden = def->m_bHidden;
    m_bRequired = def->m_bRequired;
    m_bReadOnly = sqlField->IsReadOnly();
    m_nDataType = def->m_dataType;
    m_strCurrCodeField = def->m_currCodeField;
    m_strExchDateField = def->m_exchDateField;
    m_nScale = def->m_scale;
    m_nTextLength = static_cast<uint16_t>(def->GetTextLength());
}

COVField::~COVField() {
    // The pick list is the one pointer released here; the component and the SQL field are left
    // alone.
    if (m_pPickListBusComp) m_pPickListBusComp->Release();
}

int COVField::IsCalculated() const {
    return m_bCalculatedSet || !m_pSqlField ? m_bCalculated : m_pSqlField->GetDef()->m_bCalculated;
}
int COVField::IsHidden() const {
    return m_bHiddenSet || !m_pSqlField ? m_bHidden : m_pSqlField->GetDef()->m_bHidden;
}
int COVField::IsRequired() const {
    return m_bRequiredSet || !m_pSqlField ? m_bRequired : m_pSqlField->GetDef()->m_bRequired;
}
int COVField::IsInactive(int kind) const { return m_pSqlField ? m_pSqlField->IsInactive(kind) : 0; }
int COVField::IsMultiValued() const { return m_pSqlField ? m_pSqlField->GetDef()->m_bMultiValued : 0; }
