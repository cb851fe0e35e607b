/*
 * Finds strings and other resources by number or name in tables that callers register. Strings and
 * the other resources each have a process-wide chain of table pointers; a lookup walks its chain
 * under the chain's mutex and stops at the first hit, so a table entered earlier hides the same id
 * or name in later ones. The tables are neither copied nor owned, so they must stay alive and
 * unchanged while entered.
 */
#include "platform/core/resource.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/text.h"

namespace ov {

namespace {

// Tables in the order they were entered, each once.
template <typename T>
struct TableChain {
    std::mutex lock;
    std::vector<const T*> tables;

    void enter(const T* table) {
        std::lock_guard guard(lock);
        // Entering a table again keeps its first place, and with it its precedence.
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    }
    void remove(const T* table) {
        std::lock_guard guard(lock);
        tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
    }
};

TableChain<StringTable>& TheChain() {
    // Never deleted, so tables can still be entered or removed while static objects are being
    // destroyed.
    static auto* chain = new TableChain<StringTable>;
    return *chain;
}

TableChain<ResourceTable>& TheResourceChain() {
    static auto* chain = new TableChain<ResourceTable>;
    return *chain;
}

}  // namespace

void EnterStringTable(const StringTable* table) { TheChain().enter(table); }
void RemoveStringTable(const StringTable* table) { TheChain().remove(table); }

bool FindString(const StringTable& table, uint16_t id, std::string& text) {
    const StringEntry* end = table.entries + table.count;
    // Needs entries sorted by ascending id. With ids 10, 20 and 30, a search for 25 stops at 30,
    // which the id test then turns down.
    const StringEntry* hit = std::lower_bound(table.entries, end, id,
                                              [](const StringEntry& e, uint16_t v) { return e.id < v; });
    if (hit == end || hit->id != id) return false;
    text = hit->text;
    return true;
}

bool LoadString(uint16_t id, std::string& text) {
    TableChain<StringTable>& c = TheChain();
    std::lock_guard guard(c.lock);
    for (const StringTable* t : c.tables)
        if (FindString(*t, id, text)) return true;
    return false;
}

namespace {

bool IsResourceName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos;
}

// The first entry of a table's list that matches, searching the tables in order.
template <typename T, typename Match>
const T* FindIn(std::vector<T> ResourceTable::*list, Match match) {
    // match runs with the lock held and must not enter or remove resource tables, as the mutex
    // isn't recursive. The pointer returned leads into the table and outlasts the lock, so it must
    // not be used once the table is gone.
    TableChain<ResourceTable>& c = TheResourceChain();
    std::lock_guard guard(c.lock);
    for (const ResourceTable* t : c.tables) {
        for (const T& e : t->*list)
            if (match(e)) return &e;
    }
    return nullptr;
}

template <typename T>
const T* FindById(std::vector<T> ResourceTable::*list, uint16_t id) {
    // Entries that have a name are skipped even when their id is equal.
    return FindIn(list, [id](const T& e) { return e.id == id && e.name.empty(); });
}

template <typename T>
const T* FindByName(std::vector<T> ResourceTable::*list, std::string_view name) {
    if (!IsResourceName(name)) return nullptr;
    return FindIn(list, [name](const T& e) { return !e.name.empty() && EqualsNoCase(e.name, name); });
}

}  // namespace

void EnterResourceTable(const ResourceTable* table) { TheResourceChain().enter(table); }
void RemoveResourceTable(const ResourceTable* table) { TheResourceChain().remove(table); }

const ImageResource* FindBitmapResource(uint16_t id) { return FindById(&ResourceTable::bitmaps, id); }
const ImageResource* FindBitmapResource(std::string_view name) { return FindByName(&ResourceTable::bitmaps, name); }
const ImageResource* FindCursorResource(uint16_t id) { return FindById(&ResourceTable::cursors, id); }
const ImageResource* FindIconResource(uint16_t id) { return FindById(&ResourceTable::icons, id); }
const DialogTemplate* FindDialogTemplate(uint16_t id) {
    // Dialogs are matched by id alone, without the test for an empty name.
    return FindIn(&ResourceTable::dialogs, [id](const DialogTemplate& d) { return d.id == id; });
}
const MenuTemplate* FindMenuTemplate(uint16_t id) { return FindById(&ResourceTable::menus, id); }
const MenuTemplate* FindMenuTemplate(std::string_view name) { return FindByName(&ResourceTable::menus, name); }
const AccelTemplate* FindAccelTemplate(uint16_t id) { return FindById(&ResourceTable::accelerators, id); }
const AccelTemplate* FindAccelTemplate(std::string_view name) {
    return FindByName(&ResourceTable::accelerators, name);
}

bool IsValidLanguageCode(std::string_view language) {
    // Accepts 2 to 8 letters: "en" passes, "e" is too short and "en-US" fails at the hyphen.
    if (language.size() < 2 || language.size() > 8) return false;
    return std::all_of(language.begin(), language.end(), IsAsciiAlpha);
}

}  // namespace ov
