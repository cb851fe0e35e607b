#include "datamgr/repository/string_map_def.h"

#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_reading.h"

int COVStringMapDef::AddString(const std::string& key, const std::string& value) {
    return m_strings.emplace(key, value).second ? 1 : 0;
}

void COVStringMapDef::ReplaceString(const std::string& key, const std::string& value) { m_strings[key] = value; }

int COVStringMapDef::GetString(const std::string& key, std::string& value) const {
    auto it = m_strings.find(key);
    if (it == m_strings.end()) return 0;
    value = it->second;
    return 1;
}

int COVStringMapDef::EnumStrings(int first, std::string& key, std::string& value, StringPosition& position) const {
    if (first) position = m_strings.begin();
    if (position == m_strings.end()) {
        key.clear();
        value.clear();
        return 0;
    }
    key = position->first;
    value = position->second;
    ++position;
    return key.empty() ? 0 : 1;
}

uint16_t ReadStringEntry(COVCdf& cdf, COVObjectBase& errors, COVStringMapDef& map) {
    repo::Record r(defread::Layout("String"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    const std::string& key = r.At(1);
    if (uint16_t status = defread::ReadEndMarker(cdf, errors, defread::kBadChild, {"String", key})) return status;
    if (key.empty()) return errors.Fail(27511, {"Key", key, map.m_name});
    if (!map.AddString(key, r.At(2))) return errors.Fail(27350, {key, map.m_name});
    return 0;
}

uint16_t ReadStringMapDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVStringMapDef>& def) {
    def.reset();
    repo::Record r(defread::Layout("String Map"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto map = std::make_unique<COVStringMapDef>();
    map->m_name = r.At(0);
    if (uint16_t status = defread::ReadChildren(cdf, errors, "String", defread::kBadChild, {"String Map", map->m_name},
                                                [&] { return ReadStringEntry(cdf, errors, *map); }))
        return status;
    if (map->m_name.empty()) return errors.Fail(27512, {"Name"});
    def = std::move(map);
    return 0;
}
