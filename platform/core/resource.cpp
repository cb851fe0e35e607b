#include "platform/core/resource.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/text.h"

namespace ov {

namespace {
struct Chain {
    std::mutex lock;
    std::vector<const StringTable*> tables;
};
Chain& TheChain() {
    static Chain* chain = new Chain;
    return *chain;
}
}  // namespace

void EnterStringTable(const StringTable* table) {
    Chain& c = TheChain();
    std::lock_guard guard(c.lock);
    if (std::find(c.tables.begin(), c.tables.end(), table) == c.tables.end()) c.tables.push_back(table);
}

void RemoveStringTable(const StringTable* table) {
    Chain& c = TheChain();
    std::lock_guard guard(c.lock);
    c.tables.erase(std::remove(c.tables.begin(), c.tables.end(), table), c.tables.end());
}

bool FindString(const StringTable& table, uint16_t id, std::string& text) {
    const StringEntry* end = table.entries + table.count;
    const StringEntry* hit = std::lower_bound(table.entries, end, id,
                                              [](const StringEntry& e, uint16_t v) { return e.id < v; });
    if (hit == end || hit->id != id) return false;
    text = hit->text;
    return true;
}

bool LoadString(uint16_t id, std::string& text) {
    Chain& c = TheChain();
    std::lock_guard guard(c.lock);
    for (const StringTable* t : c.tables)
        if (FindString(*t, id, text)) return true;
    return false;
}

bool IsValidLanguageCode(std::string_view language) {
    if (language.size() < 2 || language.size() > 8) return false;
    return std::all_of(language.begin(), language.end(), IsAsciiAlpha);
}

}  // namespace ov
