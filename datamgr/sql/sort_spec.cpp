/*
 * Collects the entries of a sort order in two structures that change together: a list of names
 * that holds the order and a map that owns the entries. SetSortField resolves a name and adds it,
 * EnumSortFields walks the list, and Empty drops both. Adding or emptying marks the SQL object's
 * cursor invalid, since its rows came in the former order.
 */
#include "datamgr/sql/sort_spec.h"

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

COVSortSpec::COVSortSpec(COVSqlObj* sqlObj) : m_pSqlObj(sqlObj) {}

COVSortSpec::~COVSortSpec() = default;

uint16_t COVSortSpec::SetSortField(const std::string& name, int descending, int system) {
    COVSqlField* named = nullptr;
    if (uint16_t status = m_pSqlObj->GetSqlField(name, named)) {
        SetErrorMsg(status, nullptr, m_pSqlObj);
        return status;
    }
    COVSqlField* field = named;
    if (!named->GetParentName().empty()) {
        if (uint16_t status = m_pSqlObj->GetSqlField(named->GetParentName(), field)) {
            SetErrorMsg(status, nullptr, m_pSqlObj);
            return status;
        }
    }
    const std::string& key = field->GetFieldName();
    if (m_mapSortFields.count(key)) {
        ClearErrorMsg();
        return 0;
    }
    auto entry = std::make_unique<COVSortField>();
    entry->m_bDescending = descending ? 1 : 0;
    entry->m_bSystem = system ? 1 : 0;
    entry->m_strColumn = named->GetColName();
    entry->m_strFieldName = key;
    entry->m_pField = field;
    entry->m_strTableAlias = named->GetTableName();
    m_mapSortFields.emplace(key, std::move(entry));
    m_arrFieldNames.push_back(key);
    m_pSqlObj->m_bCursorInvalid = 1;
    ClearErrorMsg();
    return 0;
}

int COVSortSpec::EnumSortFields(int restart, COVSortField*& entry) {
    m_nEnumPos = restart ? 0 : m_nEnumPos + 1;
    if (m_nEnumPos < 0 || m_nEnumPos >= GetNumSortFields()) {
        entry = nullptr;
        return 0;
    }
    entry = m_mapSortFields[m_arrFieldNames[static_cast<size_t>(m_nEnumPos)]].get();
    if (entry->m_bSystem) {
        // The direction is looked up on each visit; a system entry with no user entry behind it
        // keeps its own.
        for (size_t i = static_cast<size_t>(m_nEnumPos) + 1; i < m_arrFieldNames.size(); ++i) {
            const COVSortField& next = *m_mapSortFields[m_arrFieldNames[i]];
            if (!next.m_bSystem) {
                entry->m_bDescending = next.m_bDescending;
                break;
            }
        }
    }
    return 1;
}

void COVSortSpec::Empty() {
    if (m_arrFieldNames.empty()) return;
    m_pSqlObj->m_bCursorInvalid = 1;
    m_mapSortFields.clear();
    m_arrFieldNames.clear();
    m_strSortSpec.clear();
}
