// COVRecord, the record buffer of one row: the current value of each field slot and, while the
// row is edited, its new value, with the SQL object the record is registered with under its row
// id. Every value is the record's own copy; a slot may hold no value.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

class COVSqlObj;

// One slot of a record filled from one column of a row.
struct COVFieldFill {
    int16_t slot;
    int16_t column;
};

class COVRecord : public ov::Object {
public:
    COVRecord();
    // The same as CopyRecord (other, 1).
    explicit COVRecord(const COVRecord& other);
    COVRecord& operator=(const COVRecord&) = delete;
    ~COVRecord() override;

    // Unregisters the record from its SQL object, empties the language, frees every value.
    void Empty();
    // The record reads as a new one again (unregistered, no value, flags, number and language
    // reset); the strings of its values are kept for the fills that follow to reuse.
    void Recycle();
    void EmptyFieldData();
    // Frees the new values and ends editing.
    void EmptyNewFieldData();
    // count empty slots of current values.
    void InitFieldData(int count);
    // Editing starts: every current value is copied into a new-value slot.
    void InitNewFieldData();
    // Each new value replaces its slot's current value (a slot without new value ends without
    // value); the new values are freed and editing ends.
    void SaveNewFieldData();
    // Append a copy of value, or a slot without value for null.
    void AddFieldData(const std::string* value);
    void AddNewFieldData(const std::string* value);
    // Grow the slots to the index when needed and store a copy (null: no value). A negative slot
    // is ignored.
    void SetFieldData(int16_t slot, const std::string* value);
    void SetNewFieldData(int16_t slot, const std::string* value);
    // The slot's value, or null: also for a slot beyond the record's slots.
    [[gnu::always_inline]] void GetFieldData(int16_t slot, const std::string*& value) const { value = GetSlot(m_arrValues, slot); }
    [[gnu::always_inline]] void GetNewFieldData(int16_t slot, const std::string*& value) const { value = GetSlot(m_arrNewValues, slot); }
    int GetNumFieldData() const { return static_cast<int>(m_arrValues.size()); }
    int GetNumNewFieldData() const { return static_cast<int>(m_arrNewValues.size()); }

    // --- Filling from a row, the strings of the slots kept for reuse ---
    // count slots of current values: slots beyond go, slots within keep what they hold.
    void KeepFieldData(int count);
    // KeepFieldData for a fill that gives each of the count slots a value or none: a recycled
    // record takes the strings it parked back at once, whatever they held.
    void RefillFieldData(int count) {
        if (m_arrValues.empty()) m_arrValues.swap(m_arrParked);
        if (m_arrValues.size() != static_cast<size_t>(count > 0 ? count : 0)) KeepFieldData(count);
    }
    // The slot's value set to a copy of value, reusing the slot's string; grows like SetFieldData.
    // value must not show a slot's own string.
    void AssignFieldData(int16_t slot, std::string_view value);
    // AssignFieldData of each fill's slot from its column in columns, which has a view for every
    // column the fills name: a record filled from a row in one call.
    void FillFieldData(const COVFieldFill* fills, size_t count, const std::string_view* columns);
    // The slot holds no value.
    void ClearFieldData(int16_t slot) {
        if (slot >= 0 && static_cast<size_t>(slot) < m_arrValues.size()) m_arrValues[static_cast<size_t>(slot)].reset();
    }

    // Copies the flags, the number, the language and every current and new value slot by slot.
    void CopyRecord(const COVRecord& other, int emptyFirst);
    // Copies the flags and the number, and every non-empty current and new value of other; empty
    // or missing values of other leave this record's slots as they are.
    void MergeRecord(const COVRecord& other);

    int m_bEditing = 0;
    int m_bNoRow = 0;
    std::string m_strValueLanguage;
    COVSqlObj* m_pSqlObj = nullptr;
    std::string m_strRegisteredId;
    int m_nRowNumber = -1;

private:
    using Slots = std::vector<std::unique_ptr<std::string>>;
    // AssignFieldData for a slot past the end, without a string or shorter than the value.
    void AssignNewFieldData(int16_t slot, std::string_view value);
    static void SetSlot(Slots& slots, int16_t slot, const std::string* value);
    [[gnu::always_inline]] static const std::string* GetSlot(const Slots& slots, int16_t slot) {
        if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return nullptr;
        return slots[static_cast<size_t>(slot)].get();
    }

    Slots m_arrValues;
    Slots m_arrNewValues;
    // Strings of values an edit replaced, reused by the next edit's copies.
    Slots m_arrSpare;
    // The strings a recycled record held, by slot, taken again when a fill gives the slot a value.
    Slots m_arrParked;
};
