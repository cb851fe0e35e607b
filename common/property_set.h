// A typed tree of string properties: a set has a type, properties (key -> value, keys compare
// case-sensitively) and owned subsets stored under their types. The exchange form of
// preferences, sessions, bookmarks, toolbar settings and method arguments; serialisable.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "common/object_base.h"

class COVPropertySet : public COVObjectBase {
    OV_DECLARE_SERIAL(COVPropertySet)
public:
    // Positions of the map-style enumerations; End() means no more entries.
    using PropertyPosition = std::map<std::string, std::string>::const_iterator;
    using SubsetPosition = std::map<std::string, std::unique_ptr<COVPropertySet>>::const_iterator;

    explicit COVPropertySet(const char* type = "");
    COVPropertySet(const COVPropertySet& other);
    COVPropertySet& operator=(const COVPropertySet& other);
    ~COVPropertySet() override;

    std::string GetType() const { return m_strType; }
    void SetType(const char* type) { m_strType = type ? type : ""; }

    void AddProperty(const char* key, const char* value);
    int GetProperty(const char* key, std::string& value) const;
    int RemoveProperty(const char* key);
    size_t GetPropertyCount() const { return m_properties.size(); }
    PropertyPosition GetPropertyStartPosition() const { return m_properties.begin(); }
    bool IsPropertyEnd(PropertyPosition pos) const { return pos == m_properties.end(); }
    // Gives the entry at pos and moves pos on; false at the end.
    bool GetNextProperty(PropertyPosition& pos, std::string& key, std::string& value) const;

    // Takes ownership and stores subset under its type, replacing (and deleting) an earlier
    // subset of that type.
    void AddSubset(std::unique_ptr<COVPropertySet> subset);
    int GetSubset(const char* type, COVPropertySet*& subset) const;
    // Removes the subset and gives it back to the caller (null when there is none).
    std::unique_ptr<COVPropertySet> RemoveSubset(const char* type);
    size_t GetSubsetCount() const { return m_subsets.size(); }
    SubsetPosition GetSubsetStartPosition() const { return m_subsets.begin(); }
    bool GetNextSubset(SubsetPosition& pos, std::string& type, COVPropertySet*& subset) const;

    int GetSubProperty(const char* subsetType, const char* key, std::string& value) const;

    void Reset();
    void Merge(const COVPropertySet& other);

    // Loading fails the archive on malformed data and leaves the set empty.
    void Serialize(ov::Archive& archive) override;

    // The set's archive bytes, and loading from them (false on malformed data).
    std::string ToBytes() const;
    bool FromBytes(std::string_view bytes, std::string* error = nullptr);

    // Equal type, properties and subsets (recursively).
    bool SameContent(const COVPropertySet& other) const;

private:
    std::string m_strType;
    std::map<std::string, std::string> m_properties;
    std::map<std::string, std::unique_ptr<COVPropertySet>> m_subsets;
};
