/*
 * Keeps one row's values as separately allocated strings and passes those strings between four
 * vectors, so that repeated fetches and edits seldom allocate. A fetch writes current values
 * through FillFieldData. An edit copies them into new values with InitNewFieldData, and
 * SaveNewFieldData swaps the new ones in and puts the replaced strings in a spare pool for the
 * next edit. Recycle parks the current strings by slot for the next fill. Parked and spare strings
 * still hold old text, so they must be overwritten before they count as values.
 */
#include "datamgr/sql/record.h"

#include <algorithm>

#include "platform/core/short_copy.h"
#include "datamgr/sql/sql_obj.h"

namespace {

std::unique_ptr<std::string> CopyOf(const std::string* value) {
    return value ? std::make_unique<std::string>(*value) : nullptr;
}

}  // namespace

COVRecord::COVRecord() = default;

// The copy starts out unregistered: CopyRecord takes over neither the SQL object nor the
// registered id.
COVRecord::COVRecord(const COVRecord& other) : ov::Object() { CopyRecord(other, 1); }

COVRecord::~COVRecord() { Empty(); }

// Flags, row number and spare strings stay as they are; CopyRecord overwrites the flags and the
// number right after calling this.
void COVRecord::Empty() {
    if (m_pSqlObj) m_pSqlObj->UnRegisterRecord(this);
    m_strValueLanguage.clear();
    m_arrValues.clear();
    m_arrNewValues.clear();
    m_arrParked.clear();
}

void COVRecord::Recycle() {
    if (m_pSqlObj) m_pSqlObj->UnRegisterRecord(this);
    m_pSqlObj = nullptr;
    m_strRegisteredId.clear();
    m_strValueLanguage.clear();
    m_bEditing = 0;
    m_bNoRow = 0;
    m_nRowNumber = -1;
    m_arrNewValues.clear();
    // After a fill took every parked string back, the values park in one swap.
    if (m_arrParked.size() <= m_arrValues.size() &&
        std::none_of(m_arrParked.begin(), m_arrParked.end(), [](const auto& parked) { return parked != nullptr; })) {
        // The values vector receives the old parked one, which holds only nulls, so clearing it
        // frees no string and both vectors keep their capacity.
        m_arrParked.swap(m_arrValues);
        m_arrValues.clear();
        return;
    }
    // Some parked strings were not taken back. They stay in their slots, and a value whose slot is
    // already occupied is freed by the clear below. With a string parked in slot 4 and values in
    // slots 0 to 2, all four end up parked.
    if (m_arrParked.size() < m_arrValues.size()) m_arrParked.resize(m_arrValues.size());
    for (size_t i = 0; i < m_arrValues.size(); ++i)
        if (m_arrValues[i] && !m_arrParked[i]) m_arrParked[i] = std::move(m_arrValues[i]);
    m_arrValues.clear();
}

void COVRecord::EmptyFieldData() { m_arrValues.clear(); }

void COVRecord::EmptyNewFieldData() {
    m_arrNewValues.clear();
    m_bEditing = 0;
}

void COVRecord::InitFieldData(int count) {
    m_arrValues.clear();
    if (count > 0) m_arrValues.resize(static_cast<size_t>(count));
}

void COVRecord::InitNewFieldData() {
    m_arrNewValues.clear();
    m_arrNewValues.reserve(m_arrValues.size());
    for (const auto& value : m_arrValues) {
        // A slot without a value stays null and uses no spare string, so new values line up with
        // current ones by index.
        if (value && !m_arrSpare.empty()) {
            m_arrNewValues.push_back(std::move(m_arrSpare.back()));
            m_arrSpare.pop_back();
            *m_arrNewValues.back() = *value;
        } else {
            m_arrNewValues.push_back(CopyOf(value.get()));
        }
    }
    m_bEditing = 1;
}

void COVRecord::SaveNewFieldData() {
    // Only growth is needed: with 5 current and 3 new slots, slots 3 and 4 keep their current
    // values.
    if (m_arrValues.size() < m_arrNewValues.size()) m_arrValues.resize(m_arrNewValues.size());
    // The replaced values' strings are kept for the next edit (as many as a record has slots).
    for (size_t i = 0; i < m_arrNewValues.size(); ++i) {
        // After the swap the new-value slot holds the replaced string, which the next line moves
        // to the spare pool or leaves to be freed.
        m_arrValues[i].swap(m_arrNewValues[i]);
        if (m_arrNewValues[i] && m_arrSpare.size() < m_arrValues.size()) m_arrSpare.push_back(std::move(m_arrNewValues[i]));
    }
    m_arrNewValues.clear();
    m_bEditing = 0;
}

void COVRecord::AddFieldData(const std::string* value) { m_arrValues.push_back(CopyOf(value)); }
void COVRecord::AddNewFieldData(const std::string* value) { m_arrNewValues.push_back(CopyOf(value)); }

void COVRecord::SetSlot(Slots& slots, int16_t slot, const std::string* value) {
    if (slot < 0) return;
    const auto index = static_cast<size_t>(slot);
    if (index >= slots.size()) slots.resize(index + 1);
    // The copy is made before the slot's old string is freed, so value may point to that very
    // string. Storing to slot 4 of an empty record leaves slots 0 to 3 null.
    slots[index] = CopyOf(value);
}

void COVRecord::SetFieldData(int16_t slot, const std::string* value) { SetSlot(m_arrValues, slot, value); }

void COVRecord::KeepFieldData(int count) { m_arrValues.resize(static_cast<size_t>(count > 0 ? count : 0)); }

void COVRecord::AssignNewFieldData(int16_t slot, std::string_view value) {
    if (slot < 0) return;
    const auto index = static_cast<size_t>(slot);
    if (index >= m_arrValues.size()) m_arrValues.resize(index + 1);
    std::unique_ptr<std::string>& held = m_arrValues[index];
    // Moving the string out leaves null in the parked slot, which is what lets the next Recycle
    // park everything by a swap.
    if (!held && index < m_arrParked.size()) held = std::move(m_arrParked[index]);
    if (held) {
        held->assign(value.data(), value.size());
    } else {
        held = std::make_unique<std::string>(value);
    }
}

void COVRecord::AssignFieldData(int16_t slot, std::string_view value) {
    const COVFieldFill fill{slot, 0};
    FillFieldData(&fill, 1, &value);
}

void COVRecord::FillFieldData(const COVFieldFill* fills, size_t count, const std::string_view* columns) {
    // The slots read once, and again after a slot was grown.
    std::unique_ptr<std::string>* slots = m_arrValues.data();
    size_t slotCount = m_arrValues.size();
    for (const COVFieldFill* fill = fills; fill != fills + count; ++fill) {
        // A negative slot fails the bound check as a huge index.
        const auto index = static_cast<size_t>(fill->slot);
        const std::string_view value = columns[fill->column];
        std::string* held = index < slotCount ? slots[index].get() : nullptr;
        if (held) {
            const size_t size = held->size();
            // Cut first, then the bytes: the string's length is not read again after the copy.
            if (value.size() <= size) {
                // Replacing "hello" by "hi" cuts the string to 2 characters and then overwrites
                // both.
                held->erase(value.size());
                OVCopyShort(held->data(), value.data(), value.size());
            } else {
                // The bytes the string has room for in place, the rest appended (no reallocation
                // while the capacity holds it).
                OVCopyShort(held->data(), value.data(), size);
                // Replacing "hi" by "hello" overwrites 2 characters in place and appends the other
                // 3.
                held->append(value.data() + size, value.size() - size);
            }
            continue;
        }
        // A slot past the end or without a string (a recycled record's slot takes back the
        // string it parked).
        AssignNewFieldData(fill->slot, value);
        // The call may have resized the vector and moved its array, so the cached pointer and
        // count would be stale for the next fill.
        slots = m_arrValues.data();
        slotCount = m_arrValues.size();
    }
}

void COVRecord::SetNewFieldData(int16_t slot, const std::string* value) { SetSlot(m_arrNewValues, slot, value); }

// Without emptyFirst, slots beyond those of other keep their values, while a null slot of other
// still clears the one here.
void COVRecord::CopyRecord(const COVRecord& other, int emptyFirst) {
    if (&other == this) return;
    if (emptyFirst) Empty();
    m_bEditing = other.m_bEditing;
    m_bNoRow = other.m_bNoRow;
    m_nRowNumber = other.m_nRowNumber;
    m_strValueLanguage = other.m_strValueLanguage;
    for (size_t i = 0; i < other.m_arrValues.size(); ++i)
        SetFieldData(static_cast<int16_t>(i), other.m_arrValues[i].get());
    for (size_t i = 0; i < other.m_arrNewValues.size(); ++i)
        SetNewFieldData(static_cast<int16_t>(i), other.m_arrNewValues[i].get());
}

void COVRecord::MergeRecord(const COVRecord& other) {
    if (&other == this) return;
    m_bEditing = other.m_bEditing;
    m_bNoRow = other.m_bNoRow;
    m_nRowNumber = other.m_nRowNumber;
    // Merging "a", "" and null into "x", "y" and "z" gives "a", "y" and "z". Empty slots at the
    // end of from do not lengthen the target either.
    auto merge = [](Slots& into, const Slots& from) {
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] && !from[i]->empty()) SetSlot(into, static_cast<int16_t>(i), from[i].get());
    };
    merge(m_arrValues, other.m_arrValues);
    merge(m_arrNewValues, other.m_arrNewValues);
}
