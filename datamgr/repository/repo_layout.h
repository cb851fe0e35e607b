// The one table of repository record layouts: for each object type, the values its record stores
// in order (name, kind), which value holds the object's name, and the child types it accepts.
// The loaders read records with it and tools/repoc writes them with it, so the two cannot
// disagree. Each area of the repository contributes its types from a file of its own
// (repo_layout_<area>.cpp); repo_layout.cpp collects the areas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class COVCdf;

namespace repo {

enum class PropKind : uint8_t {
    Text,    // the symbol's text as it stands
    YesNo,   // true when the text begins with "Y" or "y"; written as Y or N
    Number,  // the text's leading decimal integer
};

struct PropLayout {
    const char* name;  // the name source files and dumps use
    PropKind kind;
    // Stored only when the file's format version is above this (0: always stored).
    uint16_t afterFormat = 0;
};

// The layout of every user property (an applet's, a list column's, a control's, a field's, a
// component's): its name and value.
inline constexpr PropLayout kUserProp[] = {{"Name", PropKind::Text}, {"Value", PropKind::Text}};

struct TypeLayout {
    const char* typeName;               // exactly as in "Types" and in child-type symbols
    std::span<const PropLayout> props;  // in stored order
    int nameProp;                       // index into props of the value holding the name; -1 for none
    std::span<const char* const> children;  // child types accepted, in no particular order
    bool repositoryObject;              // may stand as an object of its own (a stream in its type's storage)
};

// The layout of a type, or null when the table has none.
const TypeLayout* FindType(std::string_view typeName);
// Every type of every area.
std::vector<const TypeLayout*> AllTypes();

// Index of the property of that name (exact comparison), or -1.
int FindProp(const TypeLayout& type, std::string_view propName);
// True when type accepts children of childType.
bool AcceptsChild(const TypeLayout& type, std::string_view childType);
// True when the property is stored in a file of that format version.
inline bool IsStored(const PropLayout& prop, uint32_t formatVersion) {
    return prop.afterFormat == 0 || formatVersion > prop.afterFormat;
}

// Types whose objects are stored as raw bytes, not as records.
bool IsBinaryType(std::string_view typeName);

// The values of one record, read by position through the table. A value not stored in the file's
// format version reads as the empty text.
class Record {
public:
    explicit Record(const TypeLayout& type) : m_type(&type), m_values(type.props.size()) {}

    // Reads the type's values at the reader's position (the child list stays unread); 0 or the
    // reader's status.
    uint16_t Read(COVCdf& cdf, uint32_t formatVersion);

    const TypeLayout& Type() const { return *m_type; }
    // The text of the named property; empty for an unknown name.
    const std::string& Text(std::string_view propName) const;
    // A yes/no value: def when the text is empty.
    int Flag(std::string_view propName, int def) const;
    // A number value: def when the text is empty.
    int Number(std::string_view propName, int def) const;
    // The name value, or empty when the type has none.
    const std::string& Name() const;

    const std::string& At(size_t index) const { return m_values[index]; }
    void Set(size_t index, std::string value) { m_values[index] = std::move(value); }

private:
    const TypeLayout* m_type;
    std::vector<std::string> m_values;
};

// The readings the loaders use, as functions of a text.
int FlagValue(const std::string& text, int def);
int NumberValue(const std::string& text, int def);

// Each area's types (repo_layout_<area>.cpp).
std::span<const TypeLayout> AppTypeLayouts();       // application, screen, view, command, toolbar, bitmap
std::span<const TypeLayout> AppletTypeLayouts();    // applet and its children, find, pick list
std::span<const TypeLayout> BusCompTypeLayouts();   // business component, field
std::span<const TypeLayout> TableTypeLayouts();     // table, column, index
std::span<const TypeLayout> BusObjTypeLayouts();    // business object, join, multi-value link
std::span<const TypeLayout> ReportTypeLayouts();    // report, sub-report
std::span<const TypeLayout> SideTypeLayouts();      // search engine, import, pager, activity, assignment
std::span<const TypeLayout> ClassTypeLayouts();     // class, library

}  // namespace repo
