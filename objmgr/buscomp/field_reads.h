// COVFieldReads: the fields a component read by name, in the order it read them. A walk that
// reads the same names in turn for each record finds each name in the slot after the one read
// before it (or, starting the next record, in the first slot) by one compare of the name, without
// hashing it; any other name is found in the index and learned in that slot, with the mark the
// reader gives the field (what the reader's short way needs to know of it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datamgr/sql/field_index.h"

class COVFieldReads {
public:
    // What index.Find(name) gives. A slot holds while the index shows the stamp it was learned
    // under: the name then finds the same field, and the slot's view of it is the index's own. A
    // field learned anew is kept with mark(field, the index's name), which must be the same
    // for the same field and name while the slot holds.
    template <class Mark>
    [[gnu::always_inline]] COVSqlField* Find(const COVFieldIndex& index, std::string_view name, const Mark& mark) {
        if (COVSqlField* kept = Kept(index, name)) return kept;
        return Learn(index, name, index.Stamp(), mark);
    }

    // Find without the index: the field of a slot that holds the name (the one after the last
    // read, else the first), or null where Find would look in the index.
    [[gnu::always_inline]] COVSqlField* Kept(const COVFieldIndex& index, std::string_view name) {
        const uint64_t stamp = index.Stamp();
        if (m_next < m_slots.size() && Holds(m_slots[m_next], name, stamp)) return Take(m_next);
        if (!m_slots.empty() && Holds(m_slots[0], name, stamp)) return Take(0);
        return nullptr;
    }

    // Kept's first look alone, for a field kept with its mark set: the field of the slot due next
    // (the one after the last read, or the first once the last was read) when it holds the name
    // and its mark, else null (the read goes on as after a miss of Kept).
    [[gnu::always_inline]] COVSqlField* DueMarked(const COVFieldIndex& index, std::string_view name) {
        const size_t at = m_next < m_slots.size() ? m_next : 0;
        if (at >= m_slots.size()) return nullptr;
        const Slot& slot = m_slots[at];
        if (slot.stamp != (index.Stamp() | kMarked) || !COVFieldIndex::SameName(slot.name, name)) return nullptr;
        return Take(at);
    }

    // The longest run of names kept in read order.
    static constexpr size_t kMaxSlots = 256;

private:
    // A slot's stamp has this bit set when its field is marked (an index's stamps, counted from 1,
    // never reach it), so that one compare tells the stamp and the mark.
    static constexpr uint64_t kMarked = uint64_t{1} << 63;
    struct Slot {
        std::string_view name;
        COVSqlField* field = nullptr;
        uint64_t stamp = 0;
    };

    [[gnu::always_inline]] static bool Holds(const Slot& slot, std::string_view name, uint64_t stamp) {
        return (slot.stamp & ~kMarked) == stamp && COVFieldIndex::SameName(slot.name, name);
    }
    [[gnu::always_inline]] COVSqlField* Take(size_t at) {
        m_next = at + 1;
        return m_slots[at].field;
    }
    // Found in the index and kept in the slot due next (appended while the run is short enough,
    // else from the first slot again); an unknown name is not kept.
    template <class Mark>
    [[gnu::noinline]] COVSqlField* Learn(const COVFieldIndex& index, std::string_view name, uint64_t stamp, const Mark& mark) {
        std::string_view held;
        COVSqlField* field = index.Find(name, held);
        if (!field) return nullptr;
        if (m_next >= kMaxSlots) m_next = 0;
        const Slot slot{held, field, mark(field, held) ? stamp | kMarked : stamp};
        if (m_next < m_slots.size())
            m_slots[m_next] = slot;
        else
            m_slots.push_back(slot);
        return Take(m_next);
    }

    std::vector<Slot> m_slots;
    size_t m_next = 0;
};
