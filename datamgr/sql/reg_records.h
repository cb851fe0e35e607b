// COVRegRecords: the records an SQL object holds registered, each under its row id. Few are held
// at once (the records a component shows): they are kept in one array searched in turn, without
// hashing an id or a node per entry; past kIndexFrom entries an index by id finds them.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamgr/sql/field_index.h"
#include "platform/core/short_copy.h"

class COVRecord;

class COVRegRecords {
public:
    struct Entry {
        std::string id;
        COVRecord* record = nullptr;
    };

    // record held under id, in place of any record held there.
    void Put(std::string_view id, COVRecord* record) {
        if (const size_t at = Position(id); at < m_nUsed) {
            m_entries[at].record = record;
            return;
        }
        if (m_nUsed == m_entries.size()) m_entries.emplace_back();
        // An entry dropped before keeps its string for the next id.
        Entry& entry = m_entries[m_nUsed];
        OVAssignShort(entry.id, id);
        entry.record = record;
        if (!m_index.empty() || m_nUsed + 1 > kIndexFrom) Index(m_nUsed);
        ++m_nUsed;
    }
    // The entry of id taken out when it holds record; the last entry takes its place.
    void Drop(std::string_view id, const COVRecord* record) {
        const size_t at = Position(id);
        if (at >= m_nUsed || m_entries[at].record != record) return;
        const size_t last = m_nUsed - 1;
        if (!m_index.empty()) m_index.erase(m_entries[at].id);
        if (at != last) {
            m_entries[at].id.swap(m_entries[last].id);
            m_entries[at].record = m_entries[last].record;
            if (!m_index.empty()) m_index[m_entries[at].id] = at;
        }
        m_entries[last].record = nullptr;
        --m_nUsed;
    }
    // What Drop(from, record) and then Put(to, record) do, the entries left in the same order:
    // the entry of from, when it holds record, goes last and takes the id to.
    void Move(std::string_view from, std::string_view to, COVRecord* record) {
        // One pass over the few entries: the one of from that holds record (ids are unique), and
        // whether another holds to.
        size_t at = m_nUsed;
        bool toHeld = false;
        for (size_t i = 0; m_index.empty() && i < m_nUsed; ++i) {
            const Entry& entry = m_entries[i];
            if (at == m_nUsed && entry.record == record && COVFieldIndex::SameName(entry.id, from))
                at = i;
            else if (COVFieldIndex::SameName(entry.id, to))
                toHeld = true;
        }
        // Indexed, not held, or another entry holding to: the two steps.
        if (at == m_nUsed || toHeld) {
            Drop(from, record);
            Put(to, record);
            return;
        }
        const size_t last = m_nUsed - 1;
        if (at != last) {
            m_entries[at].id.swap(m_entries[last].id);
            std::swap(m_entries[at].record, m_entries[last].record);
        }
        OVAssignShort(m_entries[last].id, to);
    }
    // The record held under id, or null.
    COVRecord* Find(std::string_view id) const {
        const size_t at = Position(id);
        return at < m_nUsed ? m_entries[at].record : nullptr;
    }
    size_t Size() const { return m_nUsed; }
    // The entry at a position below Size().
    const Entry& At(size_t position) const { return m_entries[position]; }
    void Clear() {
        for (size_t i = 0; i < m_nUsed; ++i) m_entries[i].record = nullptr;
        m_nUsed = 0;
        m_index.clear();
    }

    // Past this many entries, the index by id is kept.
    static constexpr size_t kIndexFrom = 16;

private:
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const { return COVFieldIndex::Hash(id); }
    };

    // The position of id's entry, or Size() when none holds it.
    size_t Position(std::string_view id) const {
        if (!m_index.empty()) {
            auto it = m_index.find(id);
            return it == m_index.end() ? m_nUsed : it->second;
        }
        for (size_t i = 0; i < m_nUsed; ++i)
            if (COVFieldIndex::SameName(m_entries[i].id, id)) return i;
        return m_nUsed;
    }
    // The index holds every entry up to at, once the entries outgrow the search in turn.
    void Index(size_t at) {
        if (m_index.empty())
            for (size_t i = 0; i < at; ++i) m_index[m_entries[i].id] = i;
        m_index[m_entries[at].id] = at;
    }

    std::vector<Entry> m_entries;
    size_t m_nUsed = 0;
    std::unordered_map<std::string, size_t, IdHash, std::equal_to<>> m_index;
};
