// COVModelPhysDef, one session's physical model: the configuration and data source it was loaded
// with, the connections it logged on, and in multi-thread mode the error objects that the shared
// objects of the data manager (repository reader, state, definitions store, locale, data sources,
// business-component definitions) use for this thread. Each thread that uses the data manager
// has exactly one model, made and destroyed on that thread; the process-wide map from thread to
// model finds it. The session's SQL trace and label check log are its own (sql_trace.h).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "datamgr/model/sql_trace.h"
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

    // --- SQL trace and label check log (sql_trace.cpp) -------------------------------------------
    // Where trace and log files are created: the configuration's temporary folder ("TempDir", a
    // relative one under the configuration file's folder), else the user's temporary folder.
    std::string GetLogFolder() const;
    // Switches tracing on; a non-empty path, which must be a plain file name, opens the trace file
    // of that name in the log folder, created new for its owner only. 27421 (path, log folder)
    // when the name is refused or the file cannot be created.
    uint16_t SetSqlLog(const std::string& path);
    // Opens the label check log as SetSqlLog opens the trace file; 27421 likewise.
    uint16_t SetLabelQALog(const std::string& path);
    // Receives every statement and execution time from now on; not owned, null removes it.
    void SetExternalSqlLog(COVExternalSqlLog* log) { m_sqlTrace.SetExternalSqlLog(log); }
    // The login's text callback: when set, trace text goes to it in place of the trace file.
    void SetSqlTextCallback(OVSqlTextCallback callback) { m_sqlTrace.SetTextCallback(callback); }
    void LogSqlStmt(const std::string& text, COVBindVarArray* binds, const std::string& label, int repeat) {
        m_sqlTrace.LogSqlStmt(text, binds, label, repeat);
    }
    void LogSqlError(const std::string& text) { m_sqlTrace.LogSqlError(text); }
    void LogSqlExecuteTime(long milliseconds, int repeat) { m_sqlTrace.LogSqlExecuteTime(milliseconds, repeat); }
    void LogLabelQAEntry(const std::string& viewName, const std::string& appletName, const std::string& resourceName,
                         const char* ctrlIdName, const std::string& label, int labelWidth, int ctrlWidth) {
        m_sqlTrace.LogLabelQAEntry(viewName, appletName, resourceName, ctrlIdName, label, labelWidth, ctrlWidth);
    }
    const COVSqlTrace& GetSqlTrace() const { return m_sqlTrace; }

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
    COVSqlTrace m_sqlTrace;

    static std::map<std::thread::id, COVModelPhysDef*> m_threadModelMap;
    // Changes of the map are exclusive; look-ups share it (both only in multi-thread mode).
    static std::shared_mutex m_threadModelMapSync;
};
