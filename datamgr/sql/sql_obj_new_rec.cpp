// COVSqlObj: what a new record needs from the link and the group it is made in. A child of a
// multi-value group whose link restricts it to one type gets that type; a new record in a link
// with an intersection table points its groups back at the link's parent and has its
// intersection row written and committed before the record itself is written, so that the
// record shows in its parent's group at once.
#include <string>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

namespace {

COVDefStore* DefStoreOf(const COVSqlBCDef* def) {
    if (def && def->m_pDefStore) return def->m_pDefStore;
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? state->GetDefStore() : nullptr;
}

}  // namespace

uint16_t COVSqlObj::SetMvgTypeValue() {
    // Text 14 of the served link names the type field, text 15 the type value.
    if (!m_pParentSqlObj || !m_pMVLinkDef || m_pMVLinkDef->m_text14.empty() || m_pMVLinkDef->m_text15.empty())
        return 0;
    return SetFieldValue(m_pMVLinkDef->m_text14, m_pMVLinkDef->m_text15);
}

std::string COVSqlObj::GetLinkParentTable(const COVLinkDef& link) {
    COVDefStore* store = DefStoreOf(m_pBCDef);
    COVSqlBCDef* parent = nullptr;
    if (!store || link.m_parentBusComp.empty() || store->GetSqlBCDef(link.m_parentBusComp, parent, 0, 0) || !parent)
        return "";
    const std::string source = link.m_sourceField.empty() ? GetLocalString(26723) : link.m_sourceField;
    COVSqlFieldDef* field = nullptr;
    if (!parent->GetSqlFieldDef(source, field) || !field) return parent->m_tableName;
    std::string table = field->m_tableName.empty() ? parent->m_tableName : field->m_tableName;
    if (COVJoinDef* join = nullptr; parent->GetJoinDef(table, join) && join) table = join->m_tableName;
    // A column that refers to another table addresses that table's rows.
    COVTableDef* tableDef = nullptr;
    COVColumnDef* column = nullptr;
    if (store->GetTableDef(table, tableDef) && tableDef && tableDef->GetColumnDef(field->m_colName, column) && column &&
        !column->m_foreignKeyTable.empty())
        table = column->m_foreignKeyTable;
    return table;
}

uint16_t COVSqlObj::WriteNewInterRow(COVRecord* record) {
    COVLinkDef* link = nullptr;
    if (!record || !GetCurLinkDef(link) || link->m_interTable.empty()) return 0;
    const std::string parentTable = GetLinkParentTable(*link);
    COVDefStore* store = DefStoreOf(m_pBCDef);
    // Every group of the record that reaches the parent's table through an intersection takes
    // the parent as its primary.
    if (m_pBCDef && store && !parentTable.empty()) {
        for (const auto& [name, mvLink] : m_pBCDef->m_mvLinkDefs) {
            if (!mvLink || !mvLink->m_pDestLinkDef || mvLink->m_pDestLinkDef->m_interTable.empty()) continue;
            COVSqlBCDef* dest = nullptr;
            if (store->GetSqlBCDef(mvLink->m_destBusComp, dest, 0, 0) || !dest || dest->m_tableName != parentTable)
                continue;
            COVSqlField* primary = nullptr;
            const bool named = !mvLink->m_primaryIdField.empty() && IsSqlField(mvLink->m_primaryIdField, primary);
            if (named) record->SetNewFieldData(primary->m_nSlot, &m_strLinkValue);
            if (uint16_t status = SetMvgActive(record, mvLink->m_name, named ? m_strLinkValue.c_str() : ""))
                return status;
        }
    }
    m_nInsertMode = 3;
    if (uint16_t status = WriteRecord(nullptr, 1)) return status;
    m_bNewRecordWritten = 1;
    return 0;
}
