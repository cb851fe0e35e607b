#include "datamgr/sql/bind_var.h"

#include <utility>

COVBindVar::COVBindVar(std::string value, COVSqlField* field, std::string placeholder, bool secret)
    : m_strPlaceholder(std::move(placeholder)), m_pField(field), m_strValue(std::move(value)), m_bSecret(secret) {}

COVBindVarArray::COVBindVarArray() = default;
COVBindVarArray::~COVBindVarArray() = default;

void COVBindVarArray::AddBindVar(const std::string& value, COVSqlField* field, const std::string& placeholder,
                                 bool secret) {
    // A statement has a few values: room for them at once rather than growing one by one.
    if (m_arrBindVars.empty()) m_arrBindVars.reserve(8);
    m_arrBindVars.push_back(std::make_unique<COVBindVar>(value, field, placeholder, secret));
}

void COVBindVarArray::Copy(const COVBindVarArray* other) {
    if (other == this) return;
    Empty();
    if (!other) return;
    for (const auto& var : other->m_arrBindVars) AddBindVar(var->m_strValue, var->m_pField, var->m_strPlaceholder, var->m_bSecret);
}

void COVBindVarArray::Empty() {
    m_arrBindVars.clear();
    m_nEnumPos = -1;
}

int COVBindVarArray::EnumBindVars(int restart, COVBindVar*& bindVar) {
    m_nEnumPos = restart ? 0 : m_nEnumPos + 1;
    if (m_nEnumPos < 0 || m_nEnumPos >= GetNumBindVars()) {
        bindVar = nullptr;
        return 0;
    }
    bindVar = m_arrBindVars[m_nEnumPos].get();
    return 1;
}

void COVBindVarArray::RemoveBindVar(int index) {
    if (index < 0 || index >= GetNumBindVars()) return;
    m_arrBindVars.erase(m_arrBindVars.begin() + index);
}

const COVBindVar* COVBindVarArray::GetBindVar(int index) const {
    if (index < 0 || index >= GetNumBindVars()) return nullptr;
    return m_arrBindVars[index].get();
}
