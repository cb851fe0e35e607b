/*
 * Reads code and display text pairs from the database and keeps them as shared lists that are
 * looked up in either direction. Each look-up goes through GetList, which searches the published
 * map, then takes a fill lock, searches again, and only then has ReadList query the table. Forward
 * and reverse lists have separate maps and fill locks, so reading one kind does not hold up the
 * other. The map lock is held just for moments and is taken after the fill lock, an order that new
 * code has to keep to avoid a deadlock.
 */
#include "datamgr/model/lov_cache.h"

#include <mutex>

#include "datamgr/model/bc_reader.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/text.h"

namespace {

constexpr const char* kLovSort = "ORDER_BY, VAL";

// The map lock in multi-thread mode only.
class MapLock {
public:
    // The threading mode is read once and kept in m_on, so the destructor releases exactly what
    // was taken even if the mode changes while the lock is held.
    MapLock(std::shared_mutex& sync, bool exclusive) : m_sync(sync), m_exclusive(exclusive), m_on(OVIsMultiThreaded()) {
        if (!m_on) return;
        if (m_exclusive) m_sync.lock();
        else m_sync.lock_shared();
    }
    ~MapLock() {
        if (!m_on) return;
        if (m_exclusive) m_sync.unlock();
        else m_sync.unlock_shared();
    }
    MapLock(const MapLock&) = delete;
    MapLock& operator=(const MapLock&) = delete;

private:
    std::shared_mutex& m_sync;
    bool m_exclusive;
    bool m_on;
};

}  // namespace

// With the key "Open" stored, "OPEN" misses the exact map and is found in the upper one. The
// pointer leads into the list, so the caller must hold the list while using it.
const std::string* COVLovList::Find(const std::string& key) const {
    auto it = exact.find(key);
    if (it != exact.end()) return &it->second;
    auto up = upper.find(ov::ToUpper(key));
    return up == upper.end() ? nullptr : &up->second;
}

// The store is kept as a plain pointer that the cache does not release, so it has to live as long
// as look-ups are made.
COVLovCache::COVLovCache(COVDefStore* store) : m_pDefStore(store) {}

COVLovCache::~COVLovCache() { Flush(); }

// All threads share the one cache, so in multi-thread mode messages go to an object of the calling
// thread's session. Without such a session the answer is 0 and target is left as it was.
int COVLovCache::GetMTErrorObj(COVObjectBase*& target) {
    COVModelPhysDef* model = OVIsMultiThreaded() ? COVModelPhysDef::GetThreadModel() : nullptr;
    if (!model) return 0;
    target = model->GetLovCacheErrorObj();
    return 1;
}

// Table T with type A gives "T.A", and "T.A" followed by a line feed and a star for all languages.
// An empty type gives just "T".
std::string COVLovCache::Key(const std::string& table, const std::string& type, int allLanguages) {
    std::string key = table;
    if (!type.empty()) key += "." + type;
    // Lists of every language live beside those of one language.
    if (allLanguages) key += "\n*";
    return key;
}

// The shared pointer is copied while the lock is held, so the list stays alive for the caller even
// if a flush follows at once.
COVLovListPtr COVLovCache::Find(const ListMap& map, const std::string& key) {
    MapLock lock(m_mapSync, false);
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

uint16_t COVLovCache::GetValueList(const std::string& table, const std::string& type, COVModelPhysDef* model,
                                   COVLovListPtr& list, int allLanguages) {
    return GetList(table, type, model, 0, allLanguages, list);
}

uint16_t COVLovCache::GetCodeMap(const std::string& table, const std::string& type, COVModelPhysDef* model,
                                 COVLovListPtr& list, int allLanguages) {
    return GetList(table, type, model, 1, allLanguages, list);
}

uint16_t COVLovCache::GetList(const std::string& table, const std::string& type, COVModelPhysDef* model, int reverse,
                              int allLanguages, COVLovListPtr& list) {
    list = nullptr;
    const std::string key = Key(table, type, allLanguages);
    ListMap& map = reverse ? m_mapCodes : m_mapValues;
    if ((list = Find(map, key))) return 0;
    // One reader per list kind at a time; a thread that waited here finds the list published.
    COVMTLock fill(reverse ? m_codeLock : m_valueLock);
    if ((list = Find(map, key))) return 0;
    std::shared_ptr<COVLovList> read;
    int noColumns = 0;
    if (uint16_t status = ReadList(table, type, model, reverse, allLanguages, read, noColumns)) return status;
    ClearErrorMsg();
    // Nothing is cached for a table without the columns. Each look-up checks the definition again,
    // which costs no query.
    if (noColumns) return 0;
    // Taken only after the read has finished, so look-ups of other lists go on during a slow
    // query.
    MapLock lock(m_mapSync, true);
    map[key] = read;
    // Only forward lists with rows are marked. An empty one stays unmarked, which is what sends
    // the state on to the rows of all languages.
    if (!reverse && !read->exact.empty()) m_setLoaded.insert(key);
    list = read;
    return 0;
}

uint16_t COVLovCache::ReadList(const std::string& table, const std::string& type, COVModelPhysDef* model, int reverse,
                               int allLanguages, std::shared_ptr<COVLovList>& list, int& noColumns) {
    noColumns = 0;
    COVTableDef* tableDef = nullptr;
    if (!m_pDefStore->GetTableDef(table, tableDef)) return Fail(OVMSG_LOV_NO_TABLE, {table});
    if (tableDef->m_lovNameCol.empty() || tableDef->m_lovValueCol.empty()) {
        noColumns = 1;
        return 0;
    }
    // Without this check the rows of every type would fall into one list, and equal codes of
    // different types would overwrite each other.
    if (type.empty() && !tableDef->m_lovTypeCol.empty()) return Fail(OVMSG_LOV_NO_TYPE, {table});
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = m_pDefStore->GetTableBCDef(table, def)) {
        SetErrorMsg(status, nullptr, m_pDefStore);
        return status;
    }
    const std::string language = model ? model->GetLovLanguage() : std::string();
    auto prepare = [&](COVSqlObj& obj) -> uint16_t {
        // Type and language are values: both reach the search text only as literals.
        std::vector<OVSearchTerm> terms;
        // A type given for a table without a type column does not narrow the search, though it is
        // still part of the cache key.
        if (!type.empty() && !tableDef->m_lovTypeCol.empty()) terms.push_back({tableDef->m_lovTypeCol, "=", type});
        if (!allLanguages && !tableDef->m_lovLangCol.empty() && !language.empty())
            terms.push_back({tableDef->m_lovLangCol, "=", language});
        if (!terms.empty())
            if (uint16_t status = OVSetSearchTerms(obj, terms)) return status;
        // Row order matters only to ordered, which reverse lists do not fill. The sort names
        // columns of this one table, so it is not applied to others.
        if (!reverse && table == kLovTableName) return obj.SetSortSpec(kLovSort, 1, 0);
        return 0;
    };
    auto made = std::make_shared<COVLovList>();
    // values follows the field order of the read below: name column, then value column. The row
    // (ACT, Active) is stored as ACT to Active in a forward list and as Active to ACT in a reverse
    // one.
    auto row = [&](const CStringArray& values) {
        const std::string& from = reverse ? values[1] : values[0];
        const std::string& to = reverse ? values[0] : values[1];
        made->exact[from] = to;
        made->upper[ov::ToUpper(from)] = to;
        // Repeated codes share one map entry, but each row adds its text here, so ordered can be
        // longer than exact.
        if (!reverse) made->ordered.push_back(to);
    };
    // Counted before the query runs, so reads that fail are included.
    ++m_nReads;
    if (uint16_t status = OVReadBusCompRows(model, def, {tableDef->m_lovNameCol, tableDef->m_lovValueCol}, prepare,
                                            row, *this))
        return status;
    list = std::move(made);
    return 0;
}

// value is emptied first and stays empty after a failure, for a table without the columns and for
// an unknown code. Only the failure shows in the status.
uint16_t COVLovCache::LookupValue(const std::string& code, const std::string& table, const std::string& type,
                                  COVModelPhysDef* model, std::string& value) {
    value.clear();
    COVLovListPtr list;
    if (uint16_t status = GetValueList(table, type, model, list)) return status;
    if (!list) return 0;
    if (const std::string* found = list->Find(code)) value = *found;
    return 0;
}

uint16_t COVLovCache::LookupCode(const std::string& value, const std::string& table, const std::string& type,
                                 COVModelPhysDef* model, std::string& code) {
    code.clear();
    COVLovListPtr list;
    if (uint16_t status = GetCodeMap(table, type, model, list)) return status;
    if (!list) return 0;
    if (const std::string* found = list->Find(value)) code = *found;
    return 0;
}

// Asks for the key of the single-language list, so having read the rows of all languages does not
// count as loaded.
int COVLovCache::IsListLoaded(const std::string& table, const std::string& type) {
    MapLock lock(m_mapSync, false);
    return m_setLoaded.count(Key(table, type, 0)) ? 1 : 0;
}

void COVLovCache::Flush() {
    MapLock lock(m_mapSync, true);
    m_mapValues.clear();
    m_mapCodes.clear();
}
