// COVSqlObj: the table from record slot to row column that filling a record from the current row
// walks, made from the fields once and again after the select list or the fields change.
#include <algorithm>

#include "common/datum.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

// Turns the select-list fields into the tables used to fill a record. Each field with both a slot
// and a column gives a pair; date and time pairs also go to a parts list, the rest end up in the
// whole list, and slots that got no column are listed as empty. The stale flag is cleared last,
// once every table agrees with the fields.
void COVSqlObj::BuildFillSlots() {
    m_arrFillSlots.clear();
    m_arrFillDateParts.clear();
    m_arrFillEmptySlots.clear();
    size_t columns = 0;
    m_nFillSlotCount = GetNumSqlFields();
    std::vector<char> filled(static_cast<size_t>(m_nFillSlotCount), 0);
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, position); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, position)) {
        if (field->m_nSlot < 0 || field->m_nColumn < 0) continue;
        m_arrFillSlots.push_back({field->m_nSlot, field->m_nColumn});
        const uint16_t type = field->GetDataType();
        if (type == DTYPE_DATE || type == DTYPE_TIME) m_arrFillDateParts.emplace_back(m_arrFillSlots.back(), type);
        // Keeps the highest column plus one, not a count: columns 0, 2 and 5 give 6 views, so a
        // column number can index the views directly despite gaps.
        columns = std::max(columns, static_cast<size_t>(field->m_nColumn) + 1);
        if (field->m_nSlot < m_nFillSlotCount) filled[static_cast<size_t>(field->m_nSlot)] = 1;
    }
    m_arrFillViews.assign(columns, std::string_view());
    m_arrFillWhole.clear();
    m_arrFillPartSlots.clear();
    for (const COVFieldFill& fill : m_arrFillSlots) {
        const bool part = std::any_of(m_arrFillDateParts.begin(), m_arrFillDateParts.end(),
                                      [&](const auto& date) { return date.first.slot == fill.slot; });
        if (!part) m_arrFillWhole.push_back(fill);
    }
    // The second number is a position in the part views, counted from 0, and not a row column.
    for (const auto& [fill, type] : m_arrFillDateParts)
        m_arrFillPartSlots.push_back({fill.slot, static_cast<int16_t>(m_arrFillPartSlots.size())});
    m_arrFillPartViews.assign(m_arrFillPartSlots.size(), std::string_view());
    for (int slot = 0; slot < m_nFillSlotCount; ++slot)
        if (!filled[static_cast<size_t>(slot)]) m_arrFillEmptySlots.push_back(static_cast<int16_t>(slot));
    COVSqlField* idField = nullptr;
    // -1 marks a select list without an Id column.
    m_nFillIdColumn = IsSqlField("Id", idField) && idField->m_nColumn >= 0 ? idField->m_nColumn : -1;
    m_bFillSlotsStale = 0;
}
