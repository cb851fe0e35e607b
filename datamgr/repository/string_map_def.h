// String maps: named tables of key -> text that the repository holds as "String Map" objects
// with "String" children, all loaded when the repository is loaded.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVCdf;

class COVStringMapDef : public COVObject {
public:
    using StringPosition = std::map<std::string, std::string>::const_iterator;

    // Adds the pair and returns 1 when the key is absent; 0, unchanged, when it is present.
    int AddString(const std::string& key, const std::string& value);
    // Sets the key's value, adding the key when absent.
    void ReplaceString(const std::string& key, const std::string& value);
    int GetString(const std::string& key, std::string& value) const;
    // The next pair; past the end both texts are emptied. 1 while key is not empty.
    int EnumStrings(int first, std::string& key, std::string& value, StringPosition& position) const;

    std::string m_name;
    std::map<std::string, std::string> m_strings;
};

// The "String Map" object at the reader's position: its name and its "String" children.
// 27407 ("String Map", name) for another child; 27512 ("Name") for a map without name.
uint16_t ReadStringMapDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVStringMapDef>& def);
// One "String" child: 27407 ("String", key) when not closed; 27511 ("Key", key, map) for an
// empty key; 27350 (key, map) for a key the map has.
uint16_t ReadStringEntry(COVCdf& cdf, COVObjectBase& errors, COVStringMapDef& map);
