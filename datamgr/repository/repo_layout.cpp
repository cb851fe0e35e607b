#include "datamgr/repository/repo_layout.h"

#include <cstdlib>
#include <climits>
#include <unordered_map>

#include "datamgr/repository/cdf.h"

namespace repo {

namespace {

// Every area's table; a new area adds its function here.
std::span<const TypeLayout> (*const kAreas[])() = {
    AppTypeLayouts, AppletTypeLayouts, BusCompTypeLayouts, TableTypeLayouts, BusObjTypeLayouts,
    ReportTypeLayouts, SideTypeLayouts, ClassTypeLayouts,
};

constexpr std::string_view kBinaryTypes[] = {
    "Bitmap", "Application Script", "Applet Script", "Business Component Script",
};

const std::unordered_map<std::string_view, const TypeLayout*>& TypeIndex() {
    static const auto index = [] {
        std::unordered_map<std::string_view, const TypeLayout*> map;
        for (auto area : kAreas)
            for (const TypeLayout& type : area()) map.emplace(type.typeName, &type);
        return map;
    }();
    return index;
}

const std::string kEmpty;

}  // namespace

const TypeLayout* FindType(std::string_view typeName) {
    const auto& index = TypeIndex();
    auto it = index.find(typeName);
    return it == index.end() ? nullptr : it->second;
}

std::vector<const TypeLayout*> AllTypes() {
    std::vector<const TypeLayout*> all;
    for (auto area : kAreas)
        for (const TypeLayout& type : area()) all.push_back(&type);
    return all;
}

int FindProp(const TypeLayout& type, std::string_view propName) {
    for (size_t i = 0; i < type.props.size(); ++i) {
        const char* name = type.props[i].name;
        // Most names differ in their first letter, which needs no length taken.
        if (!propName.empty() && name[0] != propName[0]) continue;
        if (propName == name) return static_cast<int>(i);
    }
    return -1;
}

bool AcceptsChild(const TypeLayout& type, std::string_view childType) {
    for (const char* child : type.children)
        if (childType == child) return true;
    return false;
}

bool IsBinaryType(std::string_view typeName) {
    for (std::string_view t : kBinaryTypes)
        if (t == typeName) return true;
    return false;
}

int FlagValue(const std::string& text, int def) {
    if (text.empty()) return def;
    return (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
}

int NumberValue(const std::string& text, int def) {
    if (text.empty()) return def;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

uint16_t Record::Read(COVCdf& cdf, uint32_t formatVersion) {
    for (size_t i = 0; i < m_values.size(); ++i) {
        m_values[i].clear();
        if (!IsStored(m_type->props[i], formatVersion)) continue;
        if (uint16_t status = cdf.GetNextProp(m_values[i])) return status;
    }
    return 0;
}

const std::string& Record::Text(std::string_view propName) const {
    int i = FindProp(*m_type, propName);
    return i < 0 ? kEmpty : m_values[static_cast<size_t>(i)];
}

int Record::Flag(std::string_view propName, int def) const { return FlagValue(Text(propName), def); }

int Record::Number(std::string_view propName, int def) const { return NumberValue(Text(propName), def); }

const std::string& Record::Name() const {
    return m_type->nameProp < 0 ? kEmpty : m_values[static_cast<size_t>(m_type->nameProp)];
}

}  // namespace repo
