// COVBusComp's short way of reading a field's value, inlined where a read is made: a record's
// stored field found in the slots the reads before kept, with the error stack empty. Everything
// else (the primary flag, another kind, a name not kept) takes the whole way.
#pragma once
#include <string>
#include <string_view>

#include "datamgr/sql/stored_value.h"
#include "objmgr/buscomp/bus_comp.h"

[[gnu::always_inline]] inline const std::string* COVBusComp::ShortFieldValue(COVRecord* record, std::string_view field) {
    const std::string& primary = m_strPrimaryFlagField;
    if (!record || primary.empty() || (m_nType != 2 && COVFieldIndex::SameName(field, primary)) || !IsErrorStackEmpty())
        return nullptr;
    return OVStoredValueOf(*m_pSqlObj, record, m_fieldReads.Kept(m_pSqlObj->m_fieldsByName, field));
}
