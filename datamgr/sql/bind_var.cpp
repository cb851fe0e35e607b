#include "datamgr/sql/bind_var.h"

#include <algorithm>
#include <utility>

COVBindVar::COVBindVar(std::string value, COVSqlField* field, std::string placeholder, bool secret)
    : m_strPlaceholder(std::move(placeholder)), m_pField(field), m_strValue(std::move(value)), m_bSecret(secret) {}

COVBindVarArray::COVBindVarArray() = default;
COVBindVarArray::~COVBindVarArray() = default;

void COVBindVarArray::AddBindVar(const std::string& value, COVSqlField* field, const std::string& placeholder,
                                 bool secret) {
    if (m_nUsed < GetKept()) {
        COVBindVar& var = *m_arrBindVars[m_nUsed++];
        var.m_strValue.assign(value);
        var.m_pField = field;
        var.m_strPlaceholder.assign(placeholder);
        var.m_bSecret = secret;
        return;
    }
    // A statement has a few values: room for them at once rather than growing one by one.
    if (m_arrBindVars.empty()) m_arrBindVars.reserve(8);
    m_arrBindVars.push_back(std::make_unique<COVBindVar>(value, field, placeholder, secret));
    ++m_nUsed;
}

void COVBindVarArray::Copy(const COVBindVarArray* other) {
    if (other == this) return;
    Empty();
    if (!other) return;
    for (int i = 0; i < other->m_nUsed; ++i) {
        const COVBindVar& var = *other->m_arrBindVars[i];
        AddBindVar(var.m_strValue, var.m_pField, var.m_strPlaceholder, var.m_bSecret);
    }
}

void COVBindVarArray::Empty() {
    m_nUsed = 0;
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
    // The removed entry goes behind the others, kept for reuse.
    std::rotate(m_arrBindVars.begin() + index, m_arrBindVars.begin() + index + 1, m_arrBindVars.begin() + m_nUsed);
    --m_nUsed;
}

void COVBindVarArray::MarkSecretFrom(int index) {
    for (int i = std::max(index, 0); i < m_nUsed; ++i) m_arrBindVars[static_cast<size_t>(i)]->m_bSecret = true;
}

const COVBindVar* COVBindVarArray::GetBindVar(int index) const {
    if (index < 0 || index >= GetNumBindVars()) return nullptr;
    return m_arrBindVars[index].get();
}
