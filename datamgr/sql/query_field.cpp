#include "datamgr/sql/query_field.h"

#include "datamgr/sql/query.h"

COVQueryField::~COVQueryField() = default;
COVQueryFieldResolver::~COVQueryFieldResolver() = default;

uint16_t COVQueryPlainField::AddQBE(COVQueryNode* node, int exprForm) {
    if (!node) return 0;
    COVQuery& query = node->GetQuery();
    // The expression form writes values in the field's display format.
    const int wasRequired = query.GetQueryTextFormatRequired();
    const uint16_t wasType = query.GetCurrentFieldDataType();
    const std::string wasFormat = query.GetCurrentFieldFormatString();
    if (exprForm) {
        query.SetQueryTextFormatRequired(1);
        query.SetCurrentFieldDataType(m_nDataType);
        query.SetCurrentFieldFormatString(m_strFormat);
    }
    std::string text;
    uint16_t status = node->GetText(text, nullptr, 0, 0, kQuoteAuto, 0, 1);
    query.SetQueryTextFormatRequired(wasRequired);
    query.SetCurrentFieldDataType(wasType);
    query.SetCurrentFieldFormatString(wasFormat);
    if (status) return status;
    m_astrQbe.push_back(std::move(text));
    return 0;
}

COVQueryPlainField& COVQueryFieldTable::Add(const std::string& name, uint16_t dataType) {
    auto& slot = m_fields[name];
    slot = std::make_unique<COVQueryPlainField>(name, dataType);
    return *slot;
}

COVQueryField* COVQueryFieldTable::FindField(const std::string& name) {
    auto found = m_fields.find(name);
    return found == m_fields.end() ? nullptr : found->second.get();
}

uint16_t COVQueryFieldTable::ActivateField(const std::string& name, int, int insideExistsOnly, COVObjectBase& errors) {
    auto failure = m_failActivation.find(name);
    if (failure != m_failActivation.end()) return errors.Fail(failure->second, {name});
    m_activated.emplace_back(name, insideExistsOnly);
    return 0;
}
