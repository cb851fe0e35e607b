// COVFieldReads: the fields a component read by name, in the order it read them. A walk that
// reads the same names in turn for each record finds each name in the slot after the one read
// before it (or, starting the next record, in the first slot) by one compare of the name, without
// hashing it; any other name is found in the index and learned in that slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datamgr/sql/field_index.h"

class COVFieldReads {
public:
    // What index.Find(name) gives. A slot holds while the index shows the stamp it was learned
    // under: the name then finds the same field, and the slot's view of it is the index's own.
    [[gnu::always_inline]] COVSqlField* Find(const COVFieldIndex& index, std::string_view name) {
        if (COVSqlField* kept = Kept(index, name)) return kept;
        return Learn(index, name, index.Stamp());
    }

    // Find without the index: the field of a slot that holds the name (the one after the last
    // read, else the first), or null where Find would look in the index.
    [[gnu::always_inline]] COVSqlField* Kept(const COVFieldIndex& index, std::string_view name) {
        const uint64_t stamp = index.Stamp();
        if (m_next < m_slots.size() && Holds(m_slots[m_next], name, stamp)) return Take(m_next);
        if (!m_slots.empty() && Holds(m_slots[0], name, stamp)) return Take(0);
        return nullptr;
    }

    // The longest run of names kept in read order.
    static constexpr size_t kMaxSlots = 256;

private:
    struct Slot {
        std::string_view name;
        COVSqlField* field = nullptr;
        uint64_t stamp = 0;
    };

    [[gnu::always_inline]] static bool Holds(const Slot& slot, std::string_view name, uint64_t stamp) {
        return slot.stamp == stamp && COVFieldIndex::SameName(slot.name, name);
    }
    [[gnu::always_inline]] COVSqlField* Take(size_t at) {
        m_next = at + 1;
        return m_slots[at].field;
    }
    // Found in the index and kept in the slot due next (appended while the run is short enough,
    // else from the first slot again); an unknown name is not kept.
    [[gnu::noinline]] COVSqlField* Learn(const COVFieldIndex& index, std::string_view name, uint64_t stamp) {
        std::string_view held;
        COVSqlField* field = index.Find(name, held);
        if (!field) return nullptr;
        if (m_next >= kMaxSlots) m_next = 0;
        if (m_next < m_slots.size())
            m_slots[m_next] = Slot{held, field, stamp};
        else
            m_slots.push_back(Slot{held, field, stamp});
        return Take(m_next);
    }

    std::vector<Slot> m_slots;
    size_t m_next = 0;
};
