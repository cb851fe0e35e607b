// The selected row ids of a business component: a list in the order the ids were selected, with
// an index beside it, so that marking or testing each row of a long range costs the same.
#pragma once
#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/object_base.h"

class COVSelectedIds {
public:
    const CStringArray& List() const { return m_list; }
    // The list itself, for observers that take it by reference; Reindex after they had it.
    CStringArray& List() { return m_list; }
    void Reindex() { m_index = std::unordered_set<std::string>(m_list.begin(), m_list.end()); }

    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    const std::string& operator[](size_t i) const { return m_list[i]; }
    void clear() {
        m_list.clear();
        m_index.clear();
    }
    // A copy of ids, each once.
    COVSelectedIds& operator=(const CStringArray& ids) {
        clear();
        for (const std::string& id : ids) Add(id);
        return *this;
    }

    bool Contains(const std::string& id) const { return m_index.count(id) != 0; }
    // Whether id was missing and is added.
    bool Add(const std::string& id) {
        if (!m_index.insert(id).second) return false;
        m_list.push_back(id);
        return true;
    }
    // Whether id was there and is removed.
    bool Remove(const std::string& id) {
        if (!m_index.erase(id)) return false;
        m_list.erase(std::find(m_list.begin(), m_list.end(), id));
        return true;
    }
    // Takes ids out of the index at once; Compact brings the list after them in one pass (no
    // Add in between).
    bool RemoveLater(const std::string& id) { return m_index.erase(id) != 0; }
    void Compact() {
        if (m_list.size() == m_index.size()) return;
        m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [&](const std::string& id) { return !m_index.count(id); }),
                     m_list.end());
    }

private:
    CStringArray m_list;
    std::unordered_set<std::string> m_index;
};
