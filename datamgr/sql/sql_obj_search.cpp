// The search side of the SQL object beyond setting its texts: the owner restriction and whether
// the owner and position restrictions apply, the named searches in force, and the whole-text
// search handed to the fields as per-field values.
#include <string>

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/text.h"

uint16_t COVSqlObj::SetOwnerSearch(const std::string& loginId) {
    if (!m_pBCDef || m_pBCDef->m_ownerField.empty()) return 0;
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(m_pBCDef->m_ownerField, field)) return status;
    // The id becomes a constant of the search language and from there a bind variable.
    std::string id = loginId;
    if (!FieldDataToSearch(id)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    std::string text = SearchFieldRef(m_pBCDef->m_ownerField) + " = " + id;
    if (field->IsMultiValued()) text = "EXISTS (" + text + ")";
    if (!m_pBCDef->m_ownerExceptionField.empty()) text += " OR " + SearchFieldRef(m_pBCDef->m_ownerExceptionField) + " = 'N'";
    return SetNamedSearch(OVSTR_SQLOBJ_OWNER_SEARCH, text, 1);
}

void COVSqlObj::SetOwnerSearchMode(int on) {
    const int off = on ? 0 : 1;
    if (off == m_bOwnerSearchOff) return;
    m_bOwnerSearchOff = off;
    if (!UseVisibilityRule() || !m_pBCDef || (m_pBCDef->m_ownerField.empty() && m_pBCDef->m_positionField.empty()))
        return;
    // The system sort follows the restrictions in force.
    std::string sort;
    GetSortSpec(sort);
    SetSortSpec(sort, 0, 1);
    InvalidateSqlCursor();
}

int COVSqlObj::HasNamedSearches(int activeOnly) {
    std::string name;
    std::string position;
    COVQuery* query = nullptr;
    return EnumNamedSearches(1, name, query, position, activeOnly);
}

int COVSqlObj::EnumNamedSearches(int restart, std::string& name, std::string& text, int& system, std::string& position,
                                 int activeOnly) {
    text.clear();
    system = 0;
    COVQuery* query = nullptr;
    if (!EnumNamedSearches(restart, name, query, position, activeOnly)) return 0;
    query->GetQueryText(text);
    system = m_mapNamedSearches.at(name).system;
    return 1;
}

uint16_t COVSqlObj::ConvertToQBE() {
    if (m_nQueryMode == 1) return 0;
    // The query stays as it is while the mode changes, which clears the fields' values.
    const uint16_t was = m_nQueryMode;
    m_nQueryMode = 1;
    ClearSearchSpecs();
    m_bRebuildQueryFromFields = 0;
    if (was == 2 && !m_query.IsEmpty()) {
        for (int exprForm : {0, 1}) {
            if (uint16_t status = m_query.GenerateQBE(exprForm)) {
                SetErrorMsg(status, nullptr, &m_query);
                return status;
            }
        }
    }
    InvalidateSqlCursor();
    return 0;
}

uint16_t COVSqlObj::GetSearchSpec(const std::string& fieldName, std::string& text, int exprForm) {
    text.clear();
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(fieldName, field)) return status;
    if (uint16_t status = ConvertToQBE()) return status;
    text = field->GetSearchSpec(exprForm, 1);
    return 0;
}

bool IsReservedNamedSearch(const std::string& name) {
    COVObject texts;
    for (uint16_t id : {OVSTR_SQLOBJ_BCDEF_SEARCH, OVSTR_SQLOBJ_SORT_SEARCH, OVSTR_SQLOBJ_POSITION_SEARCH,
                        OVSTR_SQLOBJ_OWNER_SEARCH, OVSTR_ROWS_TEAM_SEARCH, OVSTR_PICK_CONSTRAINT_SEARCH})
        if (texts.IsLocalString(name.c_str(), id)) return true;
    for (const char* own : {kLinkSearchName, kTypeFieldSearchName, kRowReadSearchName, kBookmarkIdSearchName,
                            kPickLanguageSearchName, kPickActiveSearchName})
        if (ov::EqualsNoCase(name, own)) return true;
    const std::string_view prefix = kJoinSearchPrefix;
    return name.size() >= prefix.size() && ov::EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix);
}
