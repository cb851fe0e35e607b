// Language resource modules: string tables compiled into libraries named by component and language
// ("cmnrespack.ENU"). A module's ResourceDLLInit entry enters its table in the process's resource
// chain and ResourceDLLExit takes it out; LoadString searches the chain in the order the tables
// were entered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

struct StringEntry {
    uint16_t id;
    const char* text;
};

// Version block carried by a resource module (empty fields when it has none).
struct VersionBlock {
    const char* fileVersion;
    const char* productVersion;
    const char* productName;
    const char* companyName;
    const char* fileDescription;
    const char* legalCopyright;
};

struct StringTable {
    const char* moduleName;
    const StringEntry* entries;  // sorted by id
    size_t count;
    const VersionBlock* version; // null when the module has no version block
};

void EnterStringTable(const StringTable* table);
void RemoveStringTable(const StringTable* table);

// The text of string id from the first table that holds it.
bool LoadString(uint16_t id, std::string& text);

// The text of id in one table.
bool FindString(const StringTable& table, uint16_t id, std::string& text);

// True for a language code usable in a file name: 2 to 8 ASCII letters.
bool IsValidLanguageCode(std::string_view language);

}  // namespace ov
