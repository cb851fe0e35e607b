// The definitions store's data side: tables, types, business objects, links, business
// components and string maps. The records and their readers live in table_def, bo_def, bc_def
// and string_map_def; here are the lookups, the registration and the loaders that open the
// repository's objects, run the readers and register what they read.
#include "datamgr/repository/def_store.h"

#include "common/datum.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/string_map_def.h"
#include "datamgr/repository/table_def.h"

void COVDefStore::DataDefDeleter::operator()(COVBODef* def) const { delete def; }
void COVDefStore::DataDefDeleter::operator()(COVLinkDef* def) const { delete def; }
void COVDefStore::DataDefDeleter::operator()(COVSqlBCDef* def) const { delete def; }
void COVDefStore::DataDefDeleter::operator()(COVStringMapDef* def) const { delete def; }
void COVDefStore::DataDefDeleter::operator()(COVTableDef* def) const { delete def; }
void COVDefStore::DataDefDeleter::operator()(COVTypeDef* def) const { delete def; }

namespace {

using defread::kNoObject;
using defread::ObjectNamesOf;
using defread::Outcome;

constexpr uint16_t kNoBusComp = 27319;
constexpr const char* kTableBCPrefix = "System Default BC - ";

template <class T>
COVDefStore::DataDefPtr<T> Adopt(std::unique_ptr<T> def) {
    return COVDefStore::DataDefPtr<T>(def.release());
}

// Registers def under its own name; false when the name is taken (def is dropped).
template <class Map, class Ptr>
bool InsertUnderOwnName(Map& map, Ptr def) {
    std::string name = def->m_name;
    bool inserted = false;
    map.Insert(name, std::move(def), &inserted);
    return inserted;
}

// Unlike the user-interface enumerations (def_store.cpp), pos is left at the next definition.
template <class Map, class T>
int EnumMapNext(const Map& map, int first, T*& def, COVDefPos& pos) {
    if (first) pos = 0;
    def = map.At(pos);
    if (!def) return 0;
    ++pos;
    return 1;
}

}  // namespace

// --- Lookups ----------------------------------------------------------------------------------

int COVDefStore::GetTableDef(const std::string& name, COVTableDef*& def) {
    uint16_t status = LazyLookup(m_tableDefs, m_tableLock, name, def, [&] { return LoadTableDef(name, def); });
    if (status) return 0;
    ClearErrorMsg();
    return def ? 1 : 0;
}

int COVDefStore::GetTypeDef(const std::string& name, COVTypeDef*& def) {
    def = nullptr;
    if (LoadAllTypeDefs()) return 0;
    def = m_typeDefs.Find(name);
    if (!def) {
        SetErrorMsg(kNoObject, CStringArray{"Type", name});
        return 0;
    }
    ClearErrorMsg();
    return 1;
}

uint16_t COVDefStore::GetBusObjDef(const std::string& name, COVBODef*& def) {
    return Outcome(*this, LazyLookup(m_busObjDefs, m_busObjLock, name, def, [&] { return LoadBusObjDef(name, def); }));
}

uint16_t COVDefStore::GetLinkDef(const std::string& name, COVLinkDef*& def) {
    return Outcome(*this, LazyLookup(m_linkDefs, m_linkLock, name, def, [&] { return LoadLinkDef(name, def); }));
}

uint16_t COVDefStore::GetSqlBCDef(const std::string& name, COVSqlBCDef*& def, int complete, int setup) {
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_sqlBCLock);
    def = m_sqlBCDefs.Find(name);
    if (complete || !def) {
        if (uint16_t status = LoadBusCompDef(name, def, complete)) {
            if (status == kNoObject) return Fail(kNoBusComp, {name});
            return status;
        }
    }
    if (!def->m_bDataSourceSetUp) {
        if (uint16_t status = def->SetupDataSource(1)) {
            CopyErrorMsg(def);
            return status;
        }
    }
    // The set-up for querying (bc_setup.cpp); it leaves its messages on this store.
    if (setup && !def->m_bSetUp)
        if (uint16_t status = SetupBC(def)) return status;
    ClearErrorMsg();
    return 0;
}

int COVDefStore::FindSqlBCDef(const std::string& name, COVSqlBCDef*& def) {
    uint16_t status =
        LazyLookup(m_sqlBCDefs, m_sqlBCLock, name, def, [&] { return LoadBusCompDef(name, def, 0); });
    if (status) return 0;
    ClearErrorMsg();
    return def ? 1 : 0;
}

int COVDefStore::GetStringMapDef(const std::string& name, COVStringMapDef*& map) {
    map = m_stringMapDefs.Find(name);
    return map ? 1 : 0;
}

int COVDefStore::GetString(const char* mapName, const char* key, const char* subKey, std::string& text) {
    if (!key) return 1;
    text.clear();
    COVStringMapDef* map = nullptr;
    if (!mapName || !GetStringMapDef(mapName, map)) return 0;
    std::string composite = std::string(key) + "." + (subKey ? subKey : "");
    if (map->GetString(composite, text)) return 1;
    return map->GetString(key, text);
}

uint16_t COVDefStore::GetTableBCDef(const std::string& tableName, COVSqlBCDef*& def) {
    def = nullptr;
    COVTableDef* table = nullptr;
    if (!GetTableDef(tableName, table)) return Fail(27517, {tableName});
    const std::string name = kTableBCPrefix + tableName;
    if (GetSqlBCDef(name, def, 1, 0) == 0) return 0;

    // The repository-file lock first, as on every loading path.
    COVMTLock fileLock(m_repositoryLock);
    std::lock_guard<std::recursive_mutex> tableLock(table->m_lock);
    if (FindSqlBCDef(name, def)) return 0;
    auto bc = std::make_unique<COVSqlBCDef>();
    bc->m_pDefStore = this;
    bc->m_name = name;
    bc->m_tableName = tableName;
    bc->m_className = "COVBusComp";
    bc->m_bLoaded = 1;
    bc->AddSystemFields();
    if (uint16_t status = bc->SetupDataSource(1)) {
        CopyErrorMsg(bc.get());
        return status;
    }
    COVColumnDef* column = nullptr;
    size_t pos = 0;
    for (int first = 1; table->EnumColumnDefs(first, column, pos); first = 0) {
        if (IsSystemColumnName(column->m_name)) continue;
        uint16_t type = 0;
        switch (column->m_physType) {
            case 'C': type = DTYPE_BOOL; break;
            case 'D': type = DTYPE_DATE; break;
            case 'N': type = DTYPE_NUMBER; break;
            case 'S': type = DTYPE_DATETIME; break;
            case 'T': type = DTYPE_TIME; break;
            case 'V':
                type = !column->m_foreignKeyTable.empty() && column->m_length == 15 ? DTYPE_ID : DTYPE_TEXT;
                break;
            case 'X': type = DTYPE_NOTE; break;
            default: return Fail(defread::kNoMessage);
        }
        bc->AddField(column->m_name, column->m_name, type, 0, 0, 0, tableName, "");
    }
    COVSqlBCDef* raw = bc.get();
    if (uint16_t status = AddSqlBCDef(Adopt(std::move(bc)))) return status;
    def = raw;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::GetObjectNames(const std::string& typeName, CStringArray& names) {
    names.clear();
    COVTypeDef* type = nullptr;
    if (!GetTypeDef(typeName, type)) return Fail(27463, {typeName});
    COVMTLock fileLock(m_repositoryLock);
    names = ObjectNamesOf(m_pCdf.get(), typeName);
    ClearErrorMsg();
    return 0;
}

void COVDefStore::ResetSqlBCDefDataSources() {
    COVMTLock lock(m_sqlBCLock);
    for (COVDefPos pos = 0; COVSqlBCDef* def = m_sqlBCDefs.At(pos); ++pos) def->ResetDataSource();
}

// --- Enumerations -----------------------------------------------------------------------------

int COVDefStore::EnumLinkDefs(int first, COVLinkDef*& def, COVDefPos& pos) {
    if (first) LoadAllLinkDefs();
    if (first) pos = 0;
    for (def = m_linkDefs.At(pos); def; def = m_linkDefs.At(pos)) {
        ++pos;
        if (!def->m_bExcludedFromEnum) return 1;
    }
    return 0;
}

int COVDefStore::EnumSqlBCDefs(int first, COVSqlBCDef*& def, COVDefPos& pos) {
    return EnumMapNext(m_sqlBCDefs, first, def, pos);
}

int COVDefStore::EnumStringMapDefs(int first, COVStringMapDef*& def, COVDefPos& pos) {
    return EnumMapNext(m_stringMapDefs, first, def, pos);
}

int COVDefStore::EnumTableDefs(int first, COVTableDef*& def, COVDefPos& pos) {
    return EnumMapNext(m_tableDefs, first, def, pos);
}

int COVDefStore::EnumTypeDefs(int first, COVTypeDef*& def, COVDefPos& pos) {
    if (first && LoadAllTypeDefs()) {
        def = nullptr;
        return 0;
    }
    return EnumMapNext(m_typeDefs, first, def, pos);
}

// --- Registration -----------------------------------------------------------------------------

uint16_t COVDefStore::AddSqlBCDef(DataDefPtr<COVSqlBCDef> def) {
    std::string name = def->m_name;
    return InsertUnderOwnName(m_sqlBCDefs, std::move(def)) ? 0 : Fail(27354, {name});
}

uint16_t COVDefStore::AddTableDef(DataDefPtr<COVTableDef> def) {
    std::string name = def->m_name;
    return InsertUnderOwnName(m_tableDefs, std::move(def)) ? 0 : Fail(27352, {name});
}

uint16_t COVDefStore::AddTypeDef(DataDefPtr<COVTypeDef> def) {
    std::string name = def->m_name;
    return InsertUnderOwnName(m_typeDefs, std::move(def)) ? 0 : Fail(27353, {name});
}

int COVDefStore::AddStringMapDef(DataDefPtr<COVStringMapDef> def) {
    return InsertUnderOwnName(m_stringMapDefs, std::move(def)) ? 1 : 0;
}

COVLinkDef* COVDefStore::AddLinkDef(DataDefPtr<COVLinkDef> def) {
    std::string name = def->m_name;
    return m_linkDefs.Insert(name, std::move(def));
}

// --- Word parsers -----------------------------------------------------------------------------

int COVDefStore::ParseCascadeDelete(const char* text, int16_t& value) const {
    return text && ::ParseCascadeDelete(text, value) ? 1 : 0;
}

int COVDefStore::ParseLinkWord(const char* text, int16_t& value) const {
    return text && ::ParseVisRuleApplied(text, value) ? 1 : 0;
}

int COVDefStore::ParseMVLinkWord(const char* text, int16_t& value) const {
    return text && ::ParseAutoPrimary(text, value) ? 1 : 0;
}

int COVDefStore::ParseVisRuleApplied(const char* text, int16_t& value) const { return ParseLinkWord(text, value); }

int COVDefStore::ParseAutoPrimary(const char* text, int16_t& value) const { return ParseMVLinkWord(text, value); }

int COVDefStore::ParseExtensionType(const char* text, int16_t& value) const {
    const int code = text ? defread::ExtensionTypeCode(text) : 0;
    if (!code) return 0;
    value = static_cast<int16_t>(code);
    return 1;
}

int COVDefStore::ParseDataTypeName(const char* text, uint16_t& code) {
    return text && ::ParseDataTypeName(text, code) ? 1 : 0;
}

int COVDefStore::IsSystemColumn(const char* name) { return name && IsSystemColumnName(name) ? 1 : 0; }

// --- Tables and types -------------------------------------------------------------------------
// Data-side definitions are registered under their own names, the way the public Add functions
// register them; the user-interface loaders register under the name asked for.

uint16_t COVDefStore::LoadTableDef(const std::string& name, COVTableDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Table")) return status;
    std::unique_ptr<COVTableDef> table;
    if (uint16_t status = ReadTableDef(*m_pCdf, *this, table)) return status;
    // The reader's own list: it is there from the moment the file is open.
    std::map<std::string, CStringArray> extensionTables;
    m_pCdf->GetExtensionTables(extensionTables);
    auto ext = extensionTables.find(table->m_name);
    if (ext != extensionTables.end()) table->m_extTables = ext->second;
    COVTableDef* raw = table.get();
    if (uint16_t status = AddTableDef(Adopt(std::move(table)))) return status;
    def = raw;
    return 0;
}

uint16_t COVDefStore::LoadColumnDef(COVTableDef* table) { return ReadColumnDef(*m_pCdf, *this, *table); }

uint16_t COVDefStore::LoadIndexDef(COVTableDef* table) { return ReadIndexDef(*m_pCdf, *this, *table); }

uint16_t COVDefStore::LoadTypeDef(const std::string& name, COVTypeDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Type")) return status;
    std::unique_ptr<COVTypeDef> type;
    if (uint16_t status = ReadTypeDef(*m_pCdf, *this, type)) return status;
    COVTypeDef* raw = type.get();
    if (uint16_t status = AddTypeDef(Adopt(std::move(type)))) return status;
    def = raw;
    return 0;
}

uint16_t COVDefStore::LoadAttributeDef(COVTypeDef* type) { return ReadAttributeDef(*m_pCdf, *this, *type); }

uint16_t COVDefStore::LoadAllTypeDefs() {
    if (m_bAllTypesLoaded) return 0;
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_typeLock);
    if (m_bAllTypesLoaded || m_bTypesLoading) return 0;
    m_bTypesLoading = 1;
    uint16_t status = 0;
    for (const std::string& name : ObjectNamesOf(m_pCdf.get(), "Type")) {
        if (m_typeDefs.Find(name)) continue;  // read by an earlier, failed attempt
        COVTypeDef* def = nullptr;
        if ((status = LoadTypeDef(name, def)) != 0) break;
    }
    if (!status) {
        std::vector<COVTypeDef*> types;
        for (COVDefPos pos = 0; COVTypeDef* t = m_typeDefs.At(pos); ++pos) types.push_back(t);
        status = LinkTypeDefs(types, *this);
    }
    m_bTypesLoading = 0;
    if (status) return status;
    m_bAllTypesLoaded = 1;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadDenormTables() {
    auto find = [this](const std::string& table) {
        COVTableDef* def = nullptr;
        return GetTableDef(table, def) ? def : nullptr;
    };
    COVMTLock fileLock(m_repositoryLock);
    for (const std::string& name : m_denormTables) {
        COVTableDef* table = nullptr;
        if (!GetTableDef(name, table)) return GetErrorCode() ? GetErrorCode() : Fail(kNoObject, {"Table", name});
        COVMTLock lock(m_tableLock);
        if (uint16_t status = ResolveDenormPaths(*table, find, *this)) return status;
    }
    return 0;
}

// --- Business objects and links ---------------------------------------------------------------

uint16_t COVDefStore::LoadBusObjDef(const std::string& name, COVBODef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Business Object")) return status;
    std::unique_ptr<COVBODef> bo;
    if (uint16_t status = ReadBusObjDef(*m_pCdf, *this, name, bo)) return status;
    std::string key = bo->m_name;
    def = m_busObjDefs.Insert(key, Adopt(std::move(bo)));
    return 0;
}

uint16_t COVDefStore::LoadBusObjCompDef(COVBODef* def) { return ReadBusObjCompDef(*m_pCdf, *this, *def); }

uint16_t COVDefStore::LoadLinkDef(const std::string& name, COVLinkDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Link")) return status;
    std::unique_ptr<COVLinkDef> link;
    if (uint16_t status = ReadLinkDef(*m_pCdf, *this, link)) return status;
    def = AddLinkDef(Adopt(std::move(link)));
    return 0;
}

uint16_t COVDefStore::LoadAllLinkDefs() {
    if (m_bAllLinksLoaded) return 0;
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_linkLock);
    if (m_bAllLinksLoaded) return 0;
    for (const std::string& name : ObjectNamesOf(m_pCdf.get(), "Link")) {
        COVLinkDef* def = nullptr;
        if (!m_linkDefs.Find(name)) LoadLinkDef(name, def);  // a link that fails is left out
    }
    m_bAllLinksLoaded = 1;
    return 0;
}

// --- Business components ----------------------------------------------------------------------

uint16_t COVDefStore::LoadBusCompDef(const std::string& name, COVSqlBCDef*& def, int complete) {
    def = nullptr;
    if (COVSqlBCDef* known = m_sqlBCDefs.Find(name); known && known->m_bLoaded) {
        def = known;
        return 0;
    }
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_sqlBCLock);
    COVSqlBCDef* existing = m_sqlBCDefs.Find(name);
    if (existing && existing->m_bLoaded) {
        def = existing;
        return 0;
    }
    std::unique_ptr<COVSqlBCDef> created;
    if (!existing) {
        created = std::make_unique<COVSqlBCDef>();
        created->m_pDefStore = this;
    }
    COVSqlBCDef& bc = existing ? *existing : *created;

    auto read = [&]() -> uint16_t {
        if (uint16_t status = OpenObj(name, "Business Component")) return status;
        if (uint16_t status = ReadBusCompValues(*m_pCdf, *this, bc)) return status;
        if (!complete) return 0;
        if (uint16_t status = bc.SetupDataSource(1)) {
            CopyErrorMsg(&bc);
            return status;
        }
        // Children are read into an empty definition, so that a failed attempt leaves nothing
        // that a later one would take for a duplicate.
        bc.ClearChildren();
        bc.AddSystemFields();
        PickMapReader pickMaps = [this](COVPickMapDefArray& maps) { return LoadPickMap(maps); };
        uint16_t status = ReadBusCompChildren(*m_pCdf, *this, bc, pickMaps);
        if (status) bc.ClearChildren();
        return status;
    };
    if (uint16_t status = read()) return status;
    if (created) {
        COVSqlBCDef* raw = created.get();
        if (uint16_t status = AddSqlBCDef(Adopt(std::move(created)))) return status;
        def = raw;
    } else {
        def = existing;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadFieldDef(COVSqlBCDef* bcDef) {
    PickMapReader pickMaps = [this](COVPickMapDefArray& maps) { return LoadPickMap(maps); };
    return ReadFieldDef(*m_pCdf, *this, *bcDef, pickMaps);
}

uint16_t COVDefStore::LoadJoinDef(COVSqlBCDef* bcDef) { return ReadJoinDef(*m_pCdf, *this, *bcDef); }

uint16_t COVDefStore::LoadMVLinkDef(COVSqlBCDef* bcDef) { return ReadMVLinkDef(*m_pCdf, *this, *bcDef); }

// --- String maps ------------------------------------------------------------------------------

uint16_t COVDefStore::LoadAllStringMaps() {
    COVMTLock fileLock(m_repositoryLock);
    for (const std::string& name : ObjectNamesOf(m_pCdf.get(), "String Map")) {
        // Maps a failed Load read stay registered; a later Load takes them as they are.
        if (m_stringMapDefs.Find(name)) continue;
        if (uint16_t status = LoadStringMap(name)) return status;
    }
    return 0;
}

uint16_t COVDefStore::LoadStringMap(const std::string& name) {
    COVMTLock fileLock(m_repositoryLock);
    if (uint16_t status = OpenObj(name, "String Map")) return status;
    std::unique_ptr<COVStringMapDef> map;
    if (uint16_t status = ReadStringMapDef(*m_pCdf, *this, map)) return status;
    std::string mapName = map->m_name;
    if (!AddStringMapDef(Adopt(std::move(map)))) return Fail(27351, {mapName});
    return 0;
}

uint16_t COVDefStore::ReadStringEntry(COVStringMapDef* map) { return ::ReadStringEntry(*m_pCdf, *this, *map); }
