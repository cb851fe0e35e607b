// COVBusComp's short way of reading a field's value, inlined where a read is made: a record's
// stored field found in the slot the reads before kept it in, marked there as one the short way
// reads (a stored field by its definition, not the primary flag), while it is available and the
// error stack empty. Everything else (the primary flag, another kind, a name not kept) takes the
// whole way.
#pragma once
#include <string>
#include <string_view>
#include <typeinfo>

#include "datamgr/sql/stored_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/short_copy.h"

[[gnu::always_inline]] inline const COVSqlField* COVBusComp::ShortField(std::string_view field) {
    if (!IsErrorStackEmpty()) return nullptr;
    const COVSqlField* found = m_fieldReads.DueMarked(m_pSqlObj->m_fieldsByName, field);
    return found && !found->m_bUnavailable ? found : nullptr;
}

[[gnu::always_inline]] inline const std::string* COVBusComp::ShortFieldValue(COVRecord* record, std::string_view field) {
    const COVSqlField* found = record ? ShortField(field) : nullptr;
    return found ? OVHeldValue(*m_pSqlObj, record, found->m_nSlot) : nullptr;
}

[[gnu::always_inline]] inline const std::string* COVBusComp::KeptFieldValue(std::string_view field) {
    // A longer name is left to the whole way, so that no compare of names calls out.
    if (&typeid(*this) != m_pShortReadsClass || field.size() > kOVShortBytes) return nullptr;
    const COVSqlField* found = ShortField(field);
    // A row before the first is past every size.
    const auto row = static_cast<size_t>(m_nActiveRow);
    if (!found || row >= m_arrRowCache.size()) return nullptr;
    const COVRecord* record = m_arrRowCache[row];
    return record ? OVHeldValue(*m_pSqlObj, record, found->m_nSlot) : nullptr;
}
