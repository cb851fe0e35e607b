#include "common/property_set.h"

#include "platform/core/archive.h"

OV_IMPLEMENT_SERIAL(COVPropertySet, COVObjectBase, 1)

COVPropertySet::COVPropertySet(const char* type) : m_strType(type ? type : "") {}

COVPropertySet::COVPropertySet(const COVPropertySet& other) : COVObjectBase() { *this = other; }

COVPropertySet::~COVPropertySet() { Reset(); }

COVPropertySet& COVPropertySet::operator=(const COVPropertySet& other) {
    if (this == &other) return *this;
    // other may be one of this set's own subsets, or hold this set: copy it all before resetting.
    std::string type = other.m_strType;
    std::map<std::string, std::string> properties = other.m_properties;
    std::map<std::string, std::unique_ptr<COVPropertySet>> subsets;
    for (const auto& [key, subset] : other.m_subsets) {
        auto copy = std::make_unique<COVPropertySet>(*subset);
        std::string copyType = copy->m_strType;
        subsets[copyType] = std::move(copy);
    }
    Reset();
    m_strType = std::move(type);
    m_properties = std::move(properties);
    m_subsets = std::move(subsets);
    return *this;
}

void COVPropertySet::AddProperty(const char* key, const char* value) {
    m_properties[key ? key : ""] = value ? value : "";
}

int COVPropertySet::GetProperty(const char* key, std::string& value) const {
    auto it = m_properties.find(key ? key : "");
    if (it == m_properties.end()) return 0;
    value = it->second;
    return 1;
}

int COVPropertySet::RemoveProperty(const char* key) { return m_properties.erase(key ? key : "") ? 1 : 0; }

bool COVPropertySet::GetNextProperty(PropertyPosition& pos, std::string& key, std::string& value) const {
    if (pos == m_properties.end()) return false;
    key = pos->first;
    value = pos->second;
    ++pos;
    return true;
}

void COVPropertySet::AddSubset(std::unique_ptr<COVPropertySet> subset) {
    if (!subset) return;
    std::string key = subset->m_strType;
    m_subsets[key] = std::move(subset);
}

int COVPropertySet::GetSubset(const char* type, COVPropertySet*& subset) const {
    auto it = m_subsets.find(type ? type : "");
    if (it == m_subsets.end()) return 0;
    subset = it->second.get();
    return 1;
}

std::unique_ptr<COVPropertySet> COVPropertySet::RemoveSubset(const char* type) {
    auto it = m_subsets.find(type ? type : "");
    if (it == m_subsets.end()) return nullptr;
    std::unique_ptr<COVPropertySet> out = std::move(it->second);
    m_subsets.erase(it);
    return out;
}

bool COVPropertySet::GetNextSubset(SubsetPosition& pos, std::string& type, COVPropertySet*& subset) const {
    if (pos == m_subsets.end()) return false;
    type = pos->first;
    subset = pos->second.get();
    ++pos;
    return true;
}

int COVPropertySet::GetSubProperty(const char* subsetType, const char* key, std::string& value) const {
    COVPropertySet* subset = nullptr;
    return GetSubset(subsetType, subset) ? subset->GetProperty(key, value) : 0;
}

void COVPropertySet::Reset() {
    m_subsets.clear();
    m_properties.clear();
}

void COVPropertySet::Merge(const COVPropertySet& other) {
    for (const auto& [key, value] : other.m_properties) m_properties[key] = value;
    for (const auto& [key, subset] : other.m_subsets) {
        auto it = m_subsets.find(key);
        if (it != m_subsets.end()) {
            it->second->Merge(*subset);
        } else {
            auto copy = std::make_unique<COVPropertySet>(*subset);
            std::string type = copy->m_strType;
            m_subsets[type] = std::move(copy);
        }
    }
}

void COVPropertySet::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(m_strType);
        ar.WriteInt32(static_cast<int32_t>(m_properties.size()));
        for (const auto& [key, value] : m_properties) {
            ar.WriteString(key);
            ar.WriteString(value);
        }
        ar.WriteInt32(static_cast<int32_t>(m_subsets.size()));
        for (const auto& [type, subset] : m_subsets) subset->Serialize(ar);
        return;
    }
    Reset();
    if (!ar.Enter()) return;
    m_strType = ar.ReadString();
    int32_t count = ar.ReadInt32();
    // Every property takes at least two bytes: a larger count cannot be real.
    if (count > 0 && static_cast<size_t>(count) > ar.remaining() / 2) ar.Fail("property count beyond the data");
    for (int32_t i = 0; i < count && ar.ok(); ++i) {
        std::string key = ar.ReadString();
        std::string value = ar.ReadString();
        if (ar.ok()) m_properties[key] = std::move(value);
    }
    count = ar.ReadInt32();
    if (count > 0 && static_cast<size_t>(count) > ar.remaining() / 9) ar.Fail("subset count beyond the data");
    for (int32_t i = 0; i < count && ar.ok(); ++i) {
        auto subset = std::make_unique<COVPropertySet>();
        subset->Serialize(ar);
        if (ar.ok()) AddSubset(std::move(subset));
    }
    ar.Leave();
    if (!ar.ok()) Reset();
}

std::string COVPropertySet::ToBytes() const {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    const_cast<COVPropertySet*>(this)->Serialize(ar);
    return std::string(out.begin(), out.end());
}

bool COVPropertySet::FromBytes(std::string_view bytes, std::string* error) {
    ov::Archive ar(bytes);
    Serialize(ar);
    if (!ar.ok()) {
        if (error) *error = ar.error();
        return false;
    }
    return true;
}

bool COVPropertySet::SameContent(const COVPropertySet& other) const {
    if (m_strType != other.m_strType || m_properties != other.m_properties ||
        m_subsets.size() != other.m_subsets.size())
        return false;
    for (const auto& [key, subset] : m_subsets) {
        auto it = other.m_subsets.find(key);
        if (it == other.m_subsets.end() || !subset->SameContent(*it->second)) return false;
    }
    return true;
}
