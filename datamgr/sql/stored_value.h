// The short way of reading a field's value: a stored field (available, neither multi-valued,
// translated nor calculated) reads its record's slot, so that a caller that holds the record
// takes the value without the rules of the other kinds.
#pragma once
#include <string>
#include <string_view>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

// Inlined where they are called: each read of a value takes them, and a call costs more than
// what they do.

// Whether the field's definition makes it a stored one (neither multi-valued, translated nor
// calculated): what a stored field is beside being available.
[[gnu::always_inline]] inline bool OVStoredKind(const COVSqlField& field) {
    const COVSqlFieldDef* def = field.GetDef();
    return def && !def->m_bMultiValued && !def->m_bCalculated && def->m_transType.empty();
}

// The field itself when it is a stored one (field may be null), else null.
[[gnu::always_inline]] inline COVSqlField* OVIfStored(COVSqlField* field) {
    return field && !field->m_bUnavailable && OVStoredKind(*field) ? field : nullptr;
}

// The stored field of that name in obj, or null for an unknown field and every other kind.
[[gnu::always_inline]] inline COVSqlField* OVStoredField(const COVSqlObj& obj, std::string_view name) {
    return OVIfStored(obj.m_fieldsByName.Find(name));
}

// The value record holds in the field's slot: its new value while obj writes it, else its
// current one; null for a slot without value.
[[gnu::always_inline]] inline const std::string* OVHeldValue(const COVSqlObj& obj, const COVRecord* record, int16_t slot) {
    const std::string* held = nullptr;
    if (record == obj.m_pEditRecord)
        record->GetNewFieldData(slot, held);
    else
        record->GetFieldData(slot, held);
    return held;
}

// The value record (not null) holds for found, the field obj's index finds for a name (may be
// null); null where the field's kind or a slot without value leaves the reading to
// COVSqlObj::FieldValue.
[[gnu::always_inline]] inline const std::string* OVStoredValueOf(const COVSqlObj& obj, const COVRecord* record,
                                                                 COVSqlField* found) {
    const COVSqlField* field = OVIfStored(found);
    return field ? OVHeldValue(obj, record, field->m_nSlot) : nullptr;
}

// The same for the field of that name.
[[gnu::always_inline]] inline const std::string* OVStoredValue(const COVSqlObj& obj, const COVRecord* record, std::string_view name) {
    return OVStoredValueOf(obj, record, obj.m_fieldsByName.Find(name));
}
