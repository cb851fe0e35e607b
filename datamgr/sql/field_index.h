// COVFieldIndex: the SQL object's fields by name, in an open-addressed table of a power-of-two
// size, so that a read of a value finds its field without a node to follow or a division.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class COVSqlField;

class COVFieldIndex {
public:
    // The name's view must stay valid while the index holds it; a name put again takes the field.
    void Put(std::string_view name, COVSqlField* field) {
        if (2 * (m_nUsed + 1) > m_slots.size()) Grow();
        const size_t hash = Hash(name);
        Slot& slot = m_slots[Probe(name, hash)];
        if (!slot.field) ++m_nUsed;
        slot = Slot{hash, name, field};
        m_nStamp = NextStamp();
    }
    // The field of that name, or null; inlined, as every read of a value by name takes it.
    [[gnu::always_inline]] COVSqlField* Find(std::string_view name) const {
        if (m_slots.empty()) return nullptr;
        return m_slots[Probe(name, Hash(name))].field;
    }
    // The same, with the index's own view of the name (valid while the index holds it).
    [[gnu::always_inline]] COVSqlField* Find(std::string_view name, std::string_view& held) const {
        if (m_slots.empty()) return nullptr;
        const Slot& slot = m_slots[Probe(name, Hash(name))];
        held = slot.name;
        return slot.field;
    }
    // Taken anew by every put from one count of the process, never 0: while an index shows the
    // stamp a name was found under, the name finds the same field (whatever index it was in).
    uint64_t Stamp() const { return m_nStamp; }

    // The names are short: eight bytes at a time, each word mixed in by a multiplication, the
    // last word read overlapping the one before it; the length tells such names apart.
    static size_t Hash(std::string_view name) {
        constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
        const char* p = name.data();
        const size_t n = name.size();
        uint64_t h = (n + 1) * kMix;
        size_t at = 0;
        for (; at + 8 <= n; at += 8) h = (h ^ Word8(p + at)) * kMix;
        if (at < n) {
            uint64_t tail = 0;
            if (n >= 8) {
                tail = Word8(p + n - 8);
            } else if (n >= 4) {
                tail = Word4(p) | (Word4(p + n - 4) << 32);
            } else {
                tail = static_cast<unsigned char>(p[0]) | (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
                       (static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
            }
            h = (h ^ tail) * kMix;
        }
        return static_cast<size_t>(h ^ (h >> 32));
    }

    // The names' bytes compared without a call up to sixteen bytes, as overlapping words.
    [[gnu::always_inline]] static bool SameName(std::string_view a, std::string_view b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8 && n <= 16) return Word8(p) == Word8(q) && Word8(p + n - 8) == Word8(q + n - 8);
        if (n > 16 && n <= 32)
            return Word8(p) == Word8(q) && Word8(p + 8) == Word8(q + 8) && Word8(p + n - 16) == Word8(q + n - 16) &&
                   Word8(p + n - 8) == Word8(q + n - 8);
        if (n > 32) return std::memcmp(p, q, n) == 0;
        if (n >= 4) return Word4(p) == Word4(q) && Word4(p + n - 4) == Word4(q + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }

private:
    static uint64_t Word8(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static uint64_t Word4(const char* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    struct Slot {
        size_t hash = 0;
        std::string_view name;
        COVSqlField* field = nullptr;
    };
    size_t Probe(std::string_view name, size_t hash) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.field || (slot.hash == hash && SameName(slot.name, name))) return i;
        }
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 32 : m_slots.size() * 2);
        old.swap(m_slots);
        m_nUsed = 0;
        for (const Slot& slot : old)
            if (slot.field) Put(slot.name, slot.field);
    }

    static uint64_t NextStamp();

    std::vector<Slot> m_slots;
    size_t m_nUsed = 0;
    uint64_t m_nStamp = 0;
};
