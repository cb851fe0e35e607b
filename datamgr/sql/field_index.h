// COVFieldIndex: the SQL object's fields by name, in an open-addressed table of a power-of-two
// size, so that a read of a value finds its field without a node to follow or a division.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class COVSqlField;

class COVFieldIndex {
public:
    // The name's view must stay valid while the index holds it; a name put again takes the field.
    void Put(std::string_view name, COVSqlField* field) {
        if (2 * (m_nUsed + 1) > m_slots.size()) Grow();
        const size_t hash = std::hash<std::string_view>{}(name);
        Slot& slot = m_slots[Probe(name, hash)];
        if (!slot.field) ++m_nUsed;
        slot = Slot{hash, name, field};
    }
    // The field of that name, or null.
    COVSqlField* Find(std::string_view name) const {
        if (m_slots.empty()) return nullptr;
        return m_slots[Probe(name, std::hash<std::string_view>{}(name))].field;
    }

private:
    struct Slot {
        size_t hash = 0;
        std::string_view name;
        COVSqlField* field = nullptr;
    };
    size_t Probe(std::string_view name, size_t hash) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.field || (slot.hash == hash && slot.name == name)) return i;
        }
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 32 : m_slots.size() * 2);
        old.swap(m_slots);
        m_nUsed = 0;
        for (const Slot& slot : old)
            if (slot.field) Put(slot.name, slot.field);
    }

    std::vector<Slot> m_slots;
    size_t m_nUsed = 0;
};
