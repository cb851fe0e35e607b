#include "datamgr/sql/cached_upd.h"

#include <algorithm>
#include <utility>

#include "datamgr/sql/bind_var.h"

namespace {

// Steps through an owning list: restart != 0 starts at the first entry; non-zero while one is
// returned.
template <typename T>
int EnumOwned(const std::vector<std::unique_ptr<T>>& list, int restart, T*& item, int& position) {
    position = restart ? 0 : position + 1;
    if (position < 0 || position >= static_cast<int>(list.size())) {
        item = nullptr;
        return 0;
    }
    item = list[static_cast<size_t>(position)].get();
    return 1;
}

}  // namespace

COVCachedUpdValue::COVCachedUpdValue(COVSqlField* field, std::string column, uint16_t dataType,
                                     std::string oldValue, std::string newValue)
    : m_strColumn(std::move(column)),
      m_nDataType(dataType),
      m_strNewValue(std::move(newValue)),
      m_strOldValue(std::move(oldValue)),
      m_pField(field) {}

COVCachedUpdDesc::COVCachedUpdDesc(uint16_t type, std::string table, std::string rowId, int modificationNum)
    : m_nModificationNum(modificationNum), m_strRowId(std::move(rowId)), m_strTable(std::move(table)), m_nType(type) {}

COVCachedUpdDesc::COVCachedUpdDesc(uint16_t type, std::string table, std::string sql,
                                   std::unique_ptr<COVBindVarArray> binds)
    : m_pBindVars(std::move(binds)), m_strSql(std::move(sql)), m_strTable(std::move(table)), m_nType(type) {}

COVCachedUpdDesc::~COVCachedUpdDesc() = default;

void COVCachedUpdDesc::AddValue(COVSqlField* field, const std::string& column, uint16_t dataType,
                                const std::string& oldValue, const std::string& newValue) {
    m_arrValues.push_back(std::make_unique<COVCachedUpdValue>(field, column, dataType, oldValue, newValue));
}

int COVCachedUpdDesc::EnumValues(int restart, COVCachedUpdValue*& value, int& position) const {
    return EnumOwned(m_arrValues, restart, value, position);
}

void COVCachedUpdDesc::MergeValue(const COVCachedUpdValue& change) {
    auto it = std::find_if(m_arrValues.begin(), m_arrValues.end(),
                           [&](const auto& v) { return v->m_strColumn == change.m_strColumn; });
    if (it == m_arrValues.end()) {
        AddValue(change.m_pField, change.m_strColumn, change.m_nDataType, change.m_strOldValue, change.m_strNewValue);
        return;
    }
    (*it)->m_strNewValue = change.m_strNewValue;
    if ((*it)->m_strNewValue == (*it)->m_strOldValue) m_arrValues.erase(it);
}

COVCachedUpdArray::COVCachedUpdArray() = default;
COVCachedUpdArray::~COVCachedUpdArray() = default;

uint16_t COVCachedUpdArray::AddDesc(COVCachedUpdDesc* raw) {
    std::unique_ptr<COVCachedUpdDesc> desc(raw);
    if (!desc) return 0;
    const uint16_t type = desc->m_nType;
    if (type == kCachedUpdUpdate || type == kCachedUpdDenorm) {
        for (auto& earlier : m_arrDescs) {
            if (earlier->m_strTable != desc->m_strTable || earlier->m_strRowId != desc->m_strRowId) continue;
            const bool fits = type == kCachedUpdUpdate
                                  ? earlier->m_nType == kCachedUpdUpdate || earlier->m_nType == kCachedUpdInsert
                                  : earlier->m_nType == kCachedUpdDenorm;
            if (!fits) continue;
            for (const auto& value : desc->m_arrValues) earlier->MergeValue(*value);
            return 0;
        }
    } else if (type == kCachedUpdDelete && !desc->m_strRowId.empty()) {
        // Only the requests of this row in this table go: another table may hold a row of the
        // same id (an extension row, a copy), whose requests still have to be written.
        bool inserted = false;
        std::erase_if(m_arrDescs, [&](const auto& earlier) {
            if (earlier->m_strRowId != desc->m_strRowId || earlier->m_strTable != desc->m_strTable) return false;
            if (earlier->m_nType == kCachedUpdInsert) inserted = true;
            return true;
        });
        if (inserted) return 0;
    }
    m_arrDescs.push_back(std::move(desc));
    return 0;
}

int COVCachedUpdArray::EnumDescs(int restart, COVCachedUpdDesc*& desc, int& position) const {
    return EnumOwned(m_arrDescs, restart, desc, position);
}
