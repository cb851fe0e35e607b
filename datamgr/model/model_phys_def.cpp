/*
 * Runs one data-manager session per model object: it loads a product configuration, opens database
 * connections and keeps the error objects that go with them. Each constructor registers its object
 * under the calling thread, so code on that thread can find the model without being handed it.
 * Load comes first, since lookups of a named data source go through the configuration it stores; a
 * data source found that way is then passed to Logon. Calls that can fail return a message number,
 * with zero for success. Connections belong to the model, and callers only borrow pointers that
 * Empty invalidates.
 */
#include "datamgr/model/model_phys_def.h"

#include <mutex>

#include "common/property_set.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/model/model_msgs.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_log.h"

namespace {


}  // namespace

// Holds one model per thread: a second model built on the same thread replaces the first one's
// entry. The pointers do not own their models.
std::map<std::thread::id, COVModelPhysDef*> COVModelPhysDef::m_threadModelMap;
std::shared_mutex COVModelPhysDef::m_threadModelMapSync;

COVModelPhysDef::COVModelPhysDef(int multiThread, int thinClient) : m_bThinClient(thinClient ? 1 : 0) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (multiThread) {
        if (state) state->SetMultiThreaded();
        m_mapBCErrors.reserve(641);
    }
    if (thinClient && state) state->GetDefStore()->SetThinClient(1);
    // The map is read by other threads' lookups while this one enters, so in multi-thread mode
    // readers share the lock that writers hold alone.
    std::unique_lock<std::shared_mutex> lock(m_threadModelMapSync, std::defer_lock);
    if (OVIsMultiThreaded()) lock.lock();
    m_threadModelMap[std::this_thread::get_id()] = this;
}

COVModelPhysDef::~COVModelPhysDef() {
    // The password is overwritten before its memory is given back.
    volatile char* secret = m_strPassword.data();
    // Writing through a volatile pointer keeps the compiler from dropping these stores as dead
    // writes to memory about to be freed.
    for (size_t i = 0; i < m_strPassword.size(); ++i) secret[i] = 0;
    // Runs before the map entry goes, so GetThreadModel still finds this model on its thread
    // during the teardown.
    Empty();
    std::unique_lock<std::shared_mutex> lock(m_threadModelMapSync, std::defer_lock);
    if (OVIsMultiThreaded()) lock.lock();
    auto it = m_threadModelMap.find(std::this_thread::get_id());
    // The entry may already belong to a newer model built on this thread; comparing the pointer
    // keeps that one registered.
    if (it != m_threadModelMap.end() && it->second == this) m_threadModelMap.erase(it);
}

COVModelPhysDef* COVModelPhysDef::GetThreadModel() {
    std::shared_lock<std::shared_mutex> lock(m_threadModelMapSync, std::defer_lock);
    if (OVIsMultiThreaded()) lock.lock();
    // Uses find rather than operator[], which would insert a missing key and so write to the map
    // under a shared lock.
    auto it = m_threadModelMap.find(std::this_thread::get_id());
    return it == m_threadModelMap.end() ? nullptr : it->second;
}

int COVModelPhysDef::IsMultiThreaded() { return OVIsMultiThreaded(); }

// The object must have come from new, and the caller must not touch it afterwards.
void COVModelPhysDef::Release() { delete this; }

uint16_t COVModelPhysDef::Load(COVProductConfig* config) {
    COVDataSource* source = nullptr;
    const std::string name = config ? config->m_dataSourceName : std::string();
    // A null config takes the same exit as an unknown name, reported with an empty name.
    if (!config || !config->LookupDataSource(name.c_str(), source)) return Fail(kMsgNoDataSource, {name});
    m_pDataSource = source;
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    if (uint16_t status = state->Load(*config, source, m_strCdfFileName)) {
        SetErrorMsg(status, nullptr, state);
        return status;
    }
    m_strMainRepositoryName = config->m_mainRepositoryName;
    // Only the pointer is kept, so the config must outlive its use by GetDataSource.
    m_pProductConfig = config;
    ClearErrorMsg();
    return 0;
}

uint16_t COVModelPhysDef::GetDataSource(const std::string& name, COVDataSource*& dataSource) {
    dataSource = nullptr;
    // An empty name asks for the model's own data source, the one picked by Load.
    if (name.empty()) {
        dataSource = m_pDataSource;
        if (!dataSource) return Fail(kMsgNoDataSource, {name});
        return 0;
    }
    if (!m_pProductConfig || !m_pProductConfig->LookupDataSource(name.c_str(), dataSource))
        return Fail(kMsgNoDataSource, {name});
    return 0;
}

uint16_t COVModelPhysDef::Logon(COVDataSource* dataSource, const std::string& user, const std::string& password,
                                COVDbConn*& conn) {
    conn = nullptr;
    if (!dataSource) return Fail(kMsgNoDataSource, {std::string()});
    QRXSqlObjLogonProc logon = dataSource->GetSqlObjLogonEntry();
    if (!logon)
        return Fail(kMsgConnectorUnusable, {dataSource->m_dllName, std::string("it has no entry ") + kQRXSqlObjLogonEntry});
    COVDbConn* made = nullptr;
    uint16_t status = logon(dataSource->m_connectString.c_str(), user.c_str(), password.c_str(), this, dataSource, made);
    // Ownership is taken before the status is checked, so a connection handed back along with a
    // failure is still freed on return, after its error has been read.
    std::unique_ptr<COVDbConn> owned(made);
    if (status) {
        if (owned) {
            SetErrorMsg(status, nullptr, owned.get());
        } else {
            SetErrorMsg(status);
        }
        return status;
    }
    // A logon that reports success but yields no connection counts as a failure, so a zero return
    // guarantees a non-null conn.
    if (!owned) return Fail(kMsgConnectorUnusable, {dataSource->m_dllName, "its logon gave no connection"});
    // The raw pointer must be taken before the move below, which leaves owned empty.
    conn = owned.get();
    m_mapConnections.emplace(dataSource->GetName(), conn);
    m_arrConnections.push_back(std::move(owned));
    ClearErrorMsg();
    return 0;
}

// Drops only the lookup entry; the connection object stays in m_arrConnections, so pointers to it
// remain valid until Empty.
void COVModelPhysDef::Logoff(const std::string& dataSourceName) { m_mapConnections.erase(dataSourceName); }

int COVModelPhysDef::IsLoggedOn(const std::string& dataSourceName, COVDbConn*& conn) const {
    auto it = m_mapConnections.find(dataSourceName);
    conn = it == m_mapConnections.end() ? nullptr : it->second;
    return conn ? 1 : 0;
}

void COVModelPhysDef::Empty() {
    // The log's and the generator's SQL objects work on connections of the session; the log
    // draws its ids from the generator.
    ReleaseSqlLog();
    m_pSqlId.reset();
    m_pTrxDbConn = nullptr;
    m_pRemoteProfileInfo.reset();
    m_mapManagerPositions.clear();
    // These are raw pointers into m_arrConnections, so they go before the connections themselves
    // are destroyed.
    m_mapConnections.clear();
    m_arrConnections.clear();
    m_mapBCErrors.clear();
    m_mapDataSourceErrors.clear();
    EmptyUserContext();
}

COVObjectBase* COVModelPhysDef::GetDataSourceErrorObj(const std::string& dataSourceName) {
    // The reference is to the map's own slot, so a new name gets its object stored in place and
    // later calls return that same object until Empty.
    std::unique_ptr<COVObject>& obj = m_mapDataSourceErrors[dataSourceName];
    if (!obj) obj = std::make_unique<COVObject>();
    return obj.get();
}

COVObjectBase* COVModelPhysDef::GetBCErrorObj(const std::string& busCompName) {
    std::unique_ptr<COVObject>& obj = m_mapBCErrors[busCompName];
    if (!obj) obj = std::make_unique<COVObject>();
    return obj.get();
}

uint16_t COVModelPhysDef::SetupBC(COVSqlBCDef* def) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    COVDefStore* store = state ? state->GetDefStore() : nullptr;
    // With no store or no definition there is nothing to set up, and that counts as success.
    if (!store || !def) return 0;
    if (uint16_t status = store->SetupBC(def)) {
        SetErrorMsg(status, nullptr, store);
        return status;
    }
    return 0;
}
