// COVModelPhysDef, one session's physical model: the configuration and data source it was loaded
// with, the connections it logged on, and in multi-thread mode the error objects that the shared
// objects of the data manager (repository reader, state, definitions store, locale, data sources,
// business-component definitions) use for this thread. Each thread that uses the data manager
// has exactly one model, made and destroyed on that thread; the process-wide map from thread to
// model finds it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBindVarArray;
class COVDataSource;
class COVDbConn;
class COVExternalSqlLog;
class COVProductConfig;
class COVSqlBCDef;

class COVModelPhysDef : public COVObject {
public:
    // multiThread non-zero switches the data manager's multi-thread mode on (for good).
    COVModelPhysDef(int multiThread, int thinClient);
    // Deletes the connections and leaves the thread map.
    ~COVModelPhysDef() override;
    COVModelPhysDef(const COVModelPhysDef&) = delete;
    COVModelPhysDef& operator=(const COVModelPhysDef&) = delete;

    // The model registered for the calling thread, or null.
    static COVModelPhysDef* GetThreadModel();
    static int IsMultiThreaded();

    // Deletes the object.
    virtual void Release();
    // Takes the configuration's current data source (27340 with its name when it is unknown) and
    // loads the repository file set before through the process state.
    virtual uint16_t Load(COVProductConfig* config);
    // Set by the derived model before Load.
    void SetRepositoryFileName(const std::string& name) { m_strCdfFileName = name; }
    const std::string& GetRepositoryFileName() const { return m_strCdfFileName; }
    COVProductConfig* GetProductConfig() const { return m_pProductConfig; }

    // The data source of that name (the session's for an empty name); 27340 with the name when
    // the configuration has none.
    uint16_t GetDataSource(const std::string& name, COVDataSource*& dataSource);
    // Logs on to the data source through its connector's logon entry: 27333 when the bound
    // connector has none; the connector's status with its messages. The new connection is kept
    // in the connection list, and under the data source's name unless one is there already.
    uint16_t Logon(COVDataSource* dataSource, const std::string& user, const std::string& password, COVDbConn*& conn);
    // Forgets the connection kept under that name (it stays in the connection list).
    void Logoff(const std::string& dataSourceName);
    // True with conn set when a connection is kept under that data-source name.
    int IsLoggedOn(const std::string& dataSourceName, COVDbConn*& conn) const;
    // Deletes every connection and the per-name error objects.
    void Empty();

    // Completes the definition for querying (the definitions store's set-up); its status with
    // the store's messages.
    uint16_t SetupBC(COVSqlBCDef* def);

    // --- SQL trace ------------------------------------------------------------------------------
    // Statements and times go to the external receiver; the trace file is not written yet.
    // The receiver of every statement and execution time (not owned; null removes it).
    void SetExternalSqlLog(COVExternalSqlLog* log) { m_pExternalSqlLog = log; }
    COVExternalSqlLog* GetExternalSqlLog() const { return m_pExternalSqlLog; }
    // One statement with its bind variables (binds may be null); repeat marks a re-execution.
    void LogSqlStmt(const std::string& sql, COVBindVarArray* binds, const std::string& label, int repeat);
    void LogSqlExecuteTime(long milliseconds, int repeat);

    // --- Error objects of the shared objects, for this thread -----------------------------------
    COVObjectBase* GetCdfErrorObj() { return &m_cdfErrors; }
    COVObjectBase* GetStateErrorObj() { return &m_stateErrors; }
    COVObjectBase* GetStoreErrorObj() { return &m_storeErrors; }
    COVObjectBase* GetLocaleErrorObj() { return &m_localeErrors; }
    COVObjectBase* GetLovCacheErrorObj() { return &m_lovCacheErrors; }
    // Made on first use for each name.
    COVObjectBase* GetDataSourceErrorObj(const std::string& dataSourceName);
    COVObjectBase* GetBCErrorObj(const std::string& busCompName);

    int IsThinClient() const { return m_bThinClient; }

private:
    COVObject m_cdfErrors;
    std::string m_strCdfFileName;
    COVObject m_stateErrors;
    std::map<std::string, COVDbConn*> m_mapConnections;
    std::map<std::string, std::unique_ptr<COVObject>> m_mapDataSourceErrors;
    std::vector<std::unique_ptr<COVDbConn>> m_arrConnections;
    COVObject m_localeErrors;
    std::string m_strMainRepositoryName;
    COVObject m_storeErrors;
    COVDataSource* m_pDataSource = nullptr;
    COVProductConfig* m_pProductConfig = nullptr;
    std::unordered_map<std::string, std::unique_ptr<COVObject>> m_mapBCErrors;
    COVObject m_lovCacheErrors;
    int m_bThinClient = 0;
    COVExternalSqlLog* m_pExternalSqlLog = nullptr;

    static std::map<std::thread::id, COVModelPhysDef*> m_threadModelMap;
    // Changes of the map are exclusive; look-ups share it (both only in multi-thread mode).
    static std::shared_mutex m_threadModelMapSync;
};
