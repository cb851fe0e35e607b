// COVLovCache, the process-wide cache of lists of values: for a table that names list-of-values
// columns (O_LST_OF_VAL) and a type, the codes with their display values in the session's
// list-of-values language, the display values in order, and the reverse map. Each list is read
// from the database once, through the table's business-component definition, and published only
// when it was read completely; a failed read leaves nothing behind, so the next look-up reads
// again. Published lists never change: readers share them, and Flush only lets go of them.
//
// Look-ups take the exact code first and then the code without regard to case.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>

#include "datamgr/model/mt_lock.h"
#include "datamgr/repository/ov_object.h"

class COVDefStore;
class COVModelPhysDef;

// Messages of the cache.
inline constexpr uint16_t OVMSG_LOV_NO_TABLE = 27517;  // %1 table
inline constexpr uint16_t OVMSG_LOV_NO_TYPE = 27525;   // %1 table

// One list: key -> text as read (the last row of a key wins), the same by upper-cased key, and
// the texts of the rows in row order.
struct COVLovList {
    std::map<std::string, std::string> exact;
    std::map<std::string, std::string> upper;
    CStringArray ordered;
    // The text of key: exact first, then without regard to case; null when absent.
    const std::string* Find(const std::string& key) const;
};
using COVLovListPtr = std::shared_ptr<const COVLovList>;

class COVLovCache : public COVObject {
public:
    explicit COVLovCache(COVDefStore* store);
    ~COVLovCache() override;
    COVLovCache(const COVLovCache&) = delete;
    COVLovCache& operator=(const COVLovCache&) = delete;

    // The forward list of (table, type): code -> display value, values in the order of the
    // ORDER_BY column, then the value. list stays null (status 0) for a table without
    // list-of-values columns. 27517 for an unknown table, 27525 without a type for a table with
    // a type column. With allLanguages the rows of every language are read (a list of its own).
    uint16_t GetValueList(const std::string& table, const std::string& type, COVModelPhysDef* model,
                          COVLovListPtr& list, int allLanguages = 0);
    // The reverse list: display value -> code.
    uint16_t GetCodeMap(const std::string& table, const std::string& type, COVModelPhysDef* model,
                        COVLovListPtr& list, int allLanguages = 0);
    // The display value of a code, empty when the list has none.
    uint16_t LookupValue(const std::string& code, const std::string& table, const std::string& type,
                         COVModelPhysDef* model, std::string& value);
    // The code of a display value, empty when the list has none.
    uint16_t LookupCode(const std::string& value, const std::string& table, const std::string& type,
                        COVModelPhysDef* model, std::string& code);
    // Whether the forward list of (table, type) was read and found not empty.
    int IsListLoaded(const std::string& table, const std::string& type);
    // Lets go of every list; the next look-ups read them again.
    void Flush();
    // Number of list reads that reached the database (for tests and diagnostics).
    int GetReadCount() const { return m_nReads; }

    int GetMTErrorObj(COVObjectBase*& target) override;

private:
    using ListMap = std::map<std::string, COVLovListPtr>;
    static std::string Key(const std::string& table, const std::string& type, int allLanguages);
    uint16_t GetList(const std::string& table, const std::string& type, COVModelPhysDef* model, int reverse,
                     int allLanguages, COVLovListPtr& list);
    uint16_t ReadList(const std::string& table, const std::string& type, COVModelPhysDef* model, int reverse,
                      int allLanguages, std::shared_ptr<COVLovList>& list, int& noColumns);
    COVLovListPtr Find(const ListMap& map, const std::string& key);

    COVDefStore* m_pDefStore;
    ListMap m_mapValues;
    ListMap m_mapCodes;
    std::set<std::string> m_setLoaded;
    // Fill locks (held while a list is read, in multi-thread mode) and the lock of the maps
    // themselves (held only to look up, publish or flush, in multi-thread mode).
    ov::CriticalSection m_valueLock;
    ov::CriticalSection m_codeLock;
    std::shared_mutex m_mapSync;
    std::atomic<int> m_nReads{0};
};

// The list-of-values source of a session's expressions: look-ups through the process state with
// the session's language, and the values of a list with their orders.
#include "datamgr/sql/query_eval.h"

class COVDataMgrLovSource : public COVQueryLovSource {
public:
    // A null model stands for the calling thread's session at each call.
    explicit COVDataMgrLovSource(COVModelPhysDef* model) : m_pModel(model) {}
    // The source of every SQL object's expressions: the calling thread's session's lists.
    static COVQueryLovSource* ThreadSource();
    uint16_t GetLovNameVal(const std::string& code, const std::string& type, std::string& value,
                           COVObjectBase& errors) override;
    uint16_t GetLovValName(const std::string& value, const std::string& type, std::string& code,
                           COVObjectBase& errors) override;
    uint16_t GetTransValue(const std::string& code, const std::string& table, const std::string& type,
                           std::string& value, COVObjectBase& errors) override;
    uint16_t GetTransCode(const std::string& value, const std::string& table, const std::string& type,
                          std::string& code, COVObjectBase& errors) override;
    uint16_t GetLovOrders(const std::string& type, std::vector<std::pair<std::string, std::string>>& rows,
                          COVObjectBase& errors) override;

private:
    COVModelPhysDef* Model() const;
    COVModelPhysDef* m_pModel;
};
