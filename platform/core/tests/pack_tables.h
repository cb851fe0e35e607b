// A language pack loaded for a test with its string table entered, taken out again at the end,
// the string ids a pack holds, and the lists of the resources a pack must hold.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/library.h"
#include "platform/core/resource.h"

namespace ov::test {

// The entries of a list of required resources: "<id or name> <kind> <meaning>" a line, "#" lines
// and empty ones left out.
struct RequiredId {
    std::string key, kind, line;
};
inline std::vector<RequiredId> ReadRequiredIds(const std::string& path) {
    std::vector<RequiredId> ids;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RequiredId id;
        fields >> id.key >> id.kind;
        id.line = line;
        ids.push_back(std::move(id));
    }
    return ids;
}

class EnteredPack {
public:
    // Loads the pack by its plain name and, with enter, runs its init entry (its exit entry then
    // runs at the end); ok() false with error otherwise.
    explicit EnteredPack(const std::string& name, bool enter = true) {
        m_library = ov::Library::Load(name, m_error);
        if (!m_library || !enter) return;
        auto init = m_library->EntryAs<int (*)()>("ResourceDLLInit");
        m_exit = m_library->EntryAs<void (*)()>("ResourceDLLExit");
        if (!init || !m_exit) {
            m_error = name + " lacks its entries";
            m_library.reset();
            return;
        }
        init();
    }
    ~EnteredPack() {
        if (m_library && m_exit) m_exit();
    }
    EnteredPack(const EnteredPack&) = delete;
    EnteredPack& operator=(const EnteredPack&) = delete;

    bool ok() const { return m_library != nullptr; }
    const std::string& error() const { return m_error; }
    // The ids of the pack's string table.
    std::set<uint16_t> StringIds() const {
        std::set<uint16_t> ids;
        using TableFn = const ov::StringTable* (*)();
        auto table = m_library ? m_library->EntryAs<TableFn>("OVResourceTable") : nullptr;
        if (!table) return ids;
        const ov::StringTable* t = table();
        for (size_t i = 0; i < t->count; ++i) ids.insert(t->entries[i].id);
        return ids;
    }

private:
    std::unique_ptr<ov::Library> m_library;
    void (*m_exit)() = nullptr;
    std::string m_error;
};

}  // namespace ov::test
