#include "datamgr/sql/data_list.h"

COVDataList::COVDataList() = default;
COVDataList::~COVDataList() = default;

uint16_t COVDataList::NoRow() { return Fail(OVMSG_DATALIST_NO_ROW); }

void COVDataList::SetCurrent(int index) {
    if (index < 0 || index >= GetNumRows()) {
        m_nCurrentRow = -1;
        m_pCurrentRow = nullptr;
        return;
    }
    m_nCurrentRow = index;
    m_pCurrentRow = m_arrRows[static_cast<size_t>(index)].get();
}

uint16_t COVDataList::SetCurrentRowIndex(int index) {
    if (index < 0 || index >= GetNumRows()) return NoRow();
    SetCurrent(index);
    return 0;
}

int COVDataList::GotoFirstRow() {
    SetCurrent(0);
    return m_pCurrentRow ? 1 : 0;
}

int COVDataList::GotoLastRow() {
    SetCurrent(GetNumRows() - 1);
    return m_pCurrentRow ? 1 : 0;
}

int COVDataList::GotoNextRow() {
    if (m_nCurrentRow < 0 || m_nCurrentRow >= GetNumRows() - 1) return 0;
    SetCurrent(m_nCurrentRow + 1);
    return 1;
}

int COVDataList::GotoPriorRow() {
    if (m_nCurrentRow <= 0) return 0;
    SetCurrent(m_nCurrentRow - 1);
    return 1;
}

void COVDataList::InsertRow(int columns) {
    const int at = m_nCurrentRow < 0 ? 0 : m_nCurrentRow;
    auto row = std::make_unique<std::vector<std::string>>(columns > 0 ? static_cast<size_t>(columns) : 0);
    m_arrRows.insert(m_arrRows.begin() + at, std::move(row));
    SetCurrent(at);
}

void COVDataList::AppendRow(int columns) {
    const int at = m_nCurrentRow < 0 ? 0 : m_nCurrentRow + 1;
    auto row = std::make_unique<std::vector<std::string>>(columns > 0 ? static_cast<size_t>(columns) : 0);
    m_arrRows.insert(m_arrRows.begin() + at, std::move(row));
    SetCurrent(at);
}

uint16_t COVDataList::DeleteRow() {
    if (!m_pCurrentRow) return NoRow();
    const int at = m_nCurrentRow;
    m_arrRows.erase(m_arrRows.begin() + at);
    SetCurrent(at < GetNumRows() ? at : GetNumRows() - 1);
    return 0;
}

uint16_t COVDataList::GetDataValue(int column, std::string& value) {
    if (!m_pCurrentRow) return NoRow();
    if (column < 0 || static_cast<size_t>(column) >= m_pCurrentRow->size()) {
        value.clear();
    } else {
        value = (*m_pCurrentRow)[static_cast<size_t>(column)];
    }
    return 0;
}

uint16_t COVDataList::SetDataValue(int column, const std::string& value) {
    if (!m_pCurrentRow || column < 0) return NoRow();
    const auto index = static_cast<size_t>(column);
    if (index >= m_pCurrentRow->size()) m_pCurrentRow->resize(index + 1);
    (*m_pCurrentRow)[index] = value;
    return 0;
}

void COVDataList::ShiftIdIndexes(int from, int by) {
    for (auto& entry : m_mapIdIndex)
        if (entry.second >= from) entry.second += by;
}

int COVDataList::AddIdValue(const std::string& id) {
    // Without a current row the id would point at no row.
    if (!m_pCurrentRow || m_mapIdIndex.count(id)) return 0;
    if (m_nCurrentRow != GetNumRows() - 1) ShiftIdIndexes(m_nCurrentRow, 1);
    m_mapIdIndex[id] = m_nCurrentRow;
    return 1;
}

void COVDataList::DeleteIdValue(const std::string* id) {
    if (!id) {
        m_mapIdIndex.clear();
        return;
    }
    m_mapIdIndex.erase(*id);
    // The row of the id is deleted next, so the rows after it move down.
    if (m_pCurrentRow && m_nCurrentRow != GetNumRows() - 1) ShiftIdIndexes(m_nCurrentRow, -1);
}

int COVDataList::GetIdIndex(const std::string& id, int& index) const {
    auto it = m_mapIdIndex.find(id);
    if (it == m_mapIdIndex.end()) return 0;
    index = it->second;
    return 1;
}

int COVDataList::HasIdValue(const std::string& id) const { return m_mapIdIndex.count(id) ? 1 : 0; }

void COVDataList::AdjustIdIndexes(int removed) {
    if (m_pCurrentRow) ShiftIdIndexes(m_nCurrentRow, removed ? -1 : 1);
}

void COVDataList::Empty() {
    m_arrRows.clear();
    m_mapIdIndex.clear();
    SetCurrent(-1);
    m_nDiscarded = 0;
}
