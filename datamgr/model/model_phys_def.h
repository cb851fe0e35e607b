// COVModelPhysDef, one session's physical model: the configuration and data source it was loaded
// with, the connections it logged on, and in multi-thread mode the error objects that the shared
// objects of the data manager (repository reader, state, definitions store, locale, data sources,
// business-component definitions) use for this thread. Each thread that uses the data manager
// has exactly one model, made and destroyed on that thread; the process-wide map from thread to
// model finds it. The session's SQL trace and label check log are its own (sql_trace.h).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "datamgr/model/sql_trace.h"
#include "datamgr/model/trx_log.h"
#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/row_id.h"

class COVBindVarArray;
class COVDataMgrLovSource;
class COVDataSource;
class COVDate;
class COVPropertySet;
class COVQueryLovSource;
class COVSqlObj;
class COVSqlStmtArray;
class COVDbConn;
class COVExternalSqlLog;
class COVProductConfig;
class COVSqlBCDef;
class COVSqlLog;
class COVSqlObj;
class COVBODef;
class COVCommandDef;
class COVFindDef;
class COVLinkDef;
class COVPickListDef;
class COVStringMapDef;
class COVTableDef;
class COVToolbarDef;
class COVTypeDef;
class COVUdfFrame;
class COVUdfScreen;
class COVUdfView;
// The other definitions the gateway hands out.
class COVAssignAttrDef;
class COVAssignItemTypeDef;
class COVBitmapCategoryDef;
class COVBitmapDef;
class COVClassDef;
class COVExtSrchEngDef;
class COVImportObjDef;
class COVPagerObjDef;
class COVPageTabDef;
class COVReportDef;
class COVScreenMenuDef;
class COVSysActObjDef;
class COVUdfMenu;
struct COVCdfCompileInfo;
struct COVCdfVersionInfo;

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

    // --- One more connection (a definition's GetNewDbConn) ------------------------------------
    // A further connection to the data source with the login's name and password, kept in the
    // connection list as Logon keeps it.
    uint16_t LogonAgain(COVDataSource* dataSource, COVDbConn*& conn) {
        return Logon(dataSource, m_strLoginName, m_strPassword, conn);
    }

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

    // --- Session services (model_phys_services.cpp) ------------------------------------------------
    // Transactions: one at a time, on the connection of the SQL object that began it. 27522 when
    // one is open; the connection's failure with its messages.
    uint16_t BeginTransaction(COVSqlObj* sqlObj);
    // Commit writes the transaction log's saved statements first: a failure of that write is
    // returned with the log's messages and the transaction stays open. Rollback discards them.
    // 27462 without a transaction; a failing end keeps the transaction.
    uint16_t EndTransaction(int rollback);
    bool IsTrxDbConn(const COVDbConn* conn) const { return conn && conn == m_pTrxDbConn; }
    COVDbConn* GetTrxDbConn() const { return m_pTrxDbConn; }
    // A connection of the session on which a change runs that is not yet committed or rolled
    // back (so it holds the database's write lock), or null.
    COVDbConn* GetOpenChangeDbConn() const;
    // Empties the statement-cursor caches of every connection of the session.
    void EmptyCursorCache();
    // The transaction log whose saved statements a commit writes; not owned, null for none.
    void SetTrxLog(COVTrxLog* log) { m_pTrxLog = log; }
    COVTrxLog* GetTrxLog() const { return m_pTrxLog; }

    // The user's preferences: one subset per section of key -> value texts.
    bool GetPreference(const std::string& section, const std::string& key, std::string& value) const;
    int SetPreference(const std::string& section, const std::string& key, const std::string& value);
    // The section's set, made empty when missing; null gives the whole preference set.
    COVPropertySet* GetPrefSubset(const char* section);
    int SetPrefsDirty(int dirty);
    void SetPrefsUserDirty(int dirty) { m_bPrefsUserDirty = dirty; }
    int IsPrefsDirty() const { return m_bPrefsDirty; }
    int IsPrefsUserDirty() const { return m_bPrefsUserDirty; }
    // The remote profile settings (owned by the model from then on; "Intl <key>" properties
    // override the regional settings).
    COVPropertySet* GetRemoteProfileInfo() const { return m_pRemoteProfileInfo.get(); }
    void SetRemoteProfileInfo(COVPropertySet* info);

    // The process's system preferences, with the state's messages on failure.
    uint16_t GetSystemPreference(int number, int& value);
    uint16_t GetSystemPreference(int number, std::string& value);

    // Lists of values, in the session's list-of-values language; failures with the state's
    // messages, success clears the error stack.
    uint16_t GetLovNameVal(const std::string& code, const std::string& type, std::string& value);
    uint16_t GetLovValName(const std::string& value, const std::string& type, std::string& code);
    int EnumLOVValues(int restart, const std::string& type, std::string& value, int& index);
    uint16_t GetTransCode(const std::string& value, const std::string& table, const std::string& type,
                          std::string& code);
    uint16_t GetTransValue(const std::string& code, const std::string& table, const std::string& type,
                           std::string& value);
    // Null or empty gives the session language; a change flushes the lists (27415 in
    // multi-thread mode).
    uint16_t SetLOVLanguage(const char* language);
    // The list-of-values source for evaluating expressions in this session.
    COVQueryLovSource* GetLovSource();

    // Regional settings through the process locale.
    void GetCurrencyData(COVPropertySet& set);
    void GetExchangeRate(const char* from, const char* to, const COVDate& date, COVPropertySet& set);
    void GetFuncCurrCode(std::string& code);
    const std::string& GetLocaleProfile(uint16_t kind);
    void GetPhoneFormats(COVPropertySet& set);
    void SetCurrencyCode(const std::string& code) { m_strCurrencyCode = code; }

    // File transfer inside the session's temporary folder (GetLogFolder): paths are relative,
    // without "..", and must stay inside the folder once links are resolved.
    // Reads the file in chunks of kFileChunk bytes, keeping each file's position between calls;
    // more is set while a full chunk was read. The last chunk resets the position and, with
    // removeAtEnd, deletes the file. 0 when the path is refused or the file cannot be read.
    static constexpr size_t kFileChunk = 1000000;
    int GetFile(const std::string& path, std::unique_ptr<char[]>& buffer, size_t& length, int& more, int removeAtEnd);
    // Writes data: appended when the path is the file the last call continued, else a new file;
    // with continueFlag the next call appends. 0 when the file cannot be opened.
    int PutFile(const std::string& path, const char* data, size_t length, int continueFlag);
    // 0 on success, 0xFFFF when either file is refused or cannot be opened or a file error occurs.
    uint16_t CopyFile(const std::string& source, const std::string& destination);
    // The checked full path of a transfer path; false when it is refused.
    bool ResolveTransferPath(const std::string& path, std::string& full) const;

    // Positions. The primary position and whether it manages others.
    uint16_t GetPrimaryPosition(std::string& positionId, int& manager);
    // Makes the index-th of the employee's positions current (with its currency, division and
    // organization); 0xFFFF for an index outside them.
    uint16_t SetPositionIndex(int index);
    // Whether any position reports to the position (cached per position until Empty).
    uint16_t IsManagerPosition(const std::string& positionId, int& manager);
    // One reporting relationship: position reports to manager with the relationship text.
    struct PosRptRel {
        std::string position;
        std::string manager;
        std::string relation;
        bool operator==(const PosRptRel& other) const = default;
        bool operator<(const PosRptRel& other) const {
            return std::tie(position, manager, relation) < std::tie(other.position, other.manager, other.relation);
        }
    };
    // The relationships of the whole hierarchy (position -> parent): a self record for each
    // manager (for every position with selfRecords), direct for the parent, indirect for the
    // managers above; a walk ends where it meets a position twice.
    std::vector<PosRptRel> BuildPosRptRels(const std::map<std::string, std::string>& parents, int selfRecords) const;
    // Rebuilds the reporting business component from the positions, in one transaction: every
    // record deleted, the relationships written; on any failure the transaction is rolled back
    // and the old records stay. 27335 under another user's credentials.
    uint16_t GenPosRptRelTable(const std::string& posBusComp, const std::string& firstField,
                               const std::string& parentField, const std::string& rptBusComp, int selfRecords);
    // Keeps the table up to date for one position: changeType 0 new, 1 parent changed, 2 deleted.
    uint16_t UpdPosRptRelTable(const std::string& positionId, int changeType, const std::string& oldParent,
                               const std::string& newParent, const std::string& firstField,
                               const std::string& secondField, const std::string& searchField1,
                               const std::string& searchField2, const std::string& searchField3,
                               const std::string& rptBusComp, const std::string& posBusComp, int selfRecords);
    // New row ids for the records the session writes itself; installed with the row-id
    // generator (tests install their own).
    using NewRowIdSource = std::function<uint16_t(std::string& id)>;
    void SetNewRowIdSource(NewRowIdSource source) { m_newRowId = std::move(source); }

    // A shared environment handle, counted by its users.
    void RegisterODBCHEnv(void* handle);
    int GetODBCHEnv(void*& handle);
    void ReleaseODBCHEnv(int& last);

    // --- Logon, the user's context and the definitions gateway (model_login.cpp) -----------------
    // Asks the user for the credentials of a logon: user and password in and out, the force flag
    // (always 0), the data source's connect string, a text that is always empty, and out the
    // credentials flag and the logon text. 0 when the user cancelled.
    using LogonCallback = std::function<int(std::string& user, std::string& password, int force,
                                            const std::string& connectString, const std::string& other, int& flag,
                                            std::string& text)>;
    // Logs the user on: keeps both callbacks (the trace callback may be null), logs on to the
    // session's data source through the first definition asked for, and reads the user's
    // employee record with its positions. 27166 when the login name has no employee with a
    // position; a failed logon's status (27329 cancelled, 27422 refused three times, 27435
    // without a callback).
    uint16_t Login(LogonCallback logonCallback, OVSqlTextCallback traceCallback);
    // Logs on to the data source unless the session is logged on to it already: with the kept
    // login name and password first, and asking the callback (before the first attempt only
    // when there is no login name yet) up to three times while the connector refuses them.
    uint16_t LogonDataSource(COVDataSource* dataSource);
    // Looks the configuration's current data source up again, makes it the session's and binds
    // its connector; 27340 with its name when it is unknown.
    uint16_t SetupDataSource();
    // Ends the session's logon: forgets the preferences and lists of values of the process,
    // deletes every connection, the pooled SQL objects and the user's context, and wipes the
    // password. 0xFFFF (changing nothing) in multi-thread mode.
    virtual uint16_t DisConnect();
    // A new or pooled SQL object of the definition for this session; the caller gives it back
    // with Release. The failure's messages are on the model.
    uint16_t CreateSqlObj(COVSqlBCDef* def, COVSqlObj*& sqlObj);
    // The installed data-source finder of the definitions and the system-preference reader of
    // the process state that read through the calling thread's model, each installed unless
    // another one is there (tests install their own).
    static void InstallSessionReaders();

    const std::string& GetLoginId() const { return m_strLoginId; }
    const std::string& GetLoginName() const { return m_strLoginName; }
    const std::string& GetEnteredLoginName() const { return m_strEnteredLoginName; }
    const std::string& GetPositionId() const { return m_strPositionId; }
    const std::string& GetPositionName() const { return m_strPositionName; }
    const std::string& GetPrimaryPositionId() const { return m_strPrimaryPositionId; }
    const std::string& GetLanguage() const { return m_strLanguage; }
    // The language of the definitions (the store refuses another one once it has one, 27415),
    // of the lists of values and, unless localeLanguage is given, of the regional settings.
    uint16_t SetLanguage(const std::string& language, const char* localeLanguage);
    const std::string& GetLocaleLanguage() const { return m_strLocaleLanguage; }
    // The row id of the session's language, looked up once; 27402 without a language.
    uint16_t GetLanguageId(std::string& id);
    const std::string& GetLovLanguage() const { return m_strLovLanguage; }
    // The main repository: its name from the configuration, and its row id, which is the one the
    // session holds, else looked up once by that name (27496 when no repository has it).
    const std::string& GetMainRepositoryName() const { return m_strMainRepositoryName; }
    void SetMainRepositoryName(const std::string& name) { m_strMainRepositoryName = name; }
    uint16_t GetMainRepositoryId(std::string& id);
    // The session's date-time value (canonical text, empty until the application sets it), which
    // searches and expressions read as SessionDateTime ().
    const std::string& GetSessionDateTime() const { return m_strSessionDateTime; }
    void SetSessionDateTime(const std::string& text) { m_strSessionDateTime = text; }
    const std::string& GetCurrencyCode() const { return m_strCurrencyCode; }
    const std::string& GetFirstName() const { return m_strFirstName; }
    const std::string& GetLastName() const { return m_strLastName; }
    const std::string& GetJobTitle() const { return m_strJobTitle; }
    const std::string& GetConfigurationId() const { return m_strConfigurationId; }
    const std::string& GetDivisionId() const { return m_strDivisionId; }
    const std::string& GetDivision() const { return m_strDivision; }
    const std::string& GetOrganizationId() const { return m_strOrganizationId; }
    const std::string& GetOrganization() const { return m_strOrganization; }
    const std::string& GetLogonText() const { return m_strLogonText; }
    int GetCredentialsFlag() const { return m_nCredentialsFlag; }
    // True while a password is kept for further logons.
    int HasPassword() const { return m_strPassword.empty() ? 0 : 1; }
    // The password the user logged in with, for the synchronisation library that connects with it.
    const std::string& GetPassword() const { return m_strPassword; }
    // Per position of the employee, in query order.
    const CStringArray& GetPositionIds() const { return m_arrPositionIds; }
    const CStringArray& GetPositionNames() const { return m_arrPositionNames; }
    const CStringArray& GetPositionCurrencies() const { return m_arrPositionCurrencies; }
    const CStringArray& GetPositionDivisionIds() const { return m_arrPositionDivisionIds; }
    const CStringArray& GetPositionDivisions() const { return m_arrPositionDivisions; }
    const CStringArray& GetPositionOrganizationIds() const { return m_arrPositionOrganizationIds; }
    const CStringArray& GetPositionOrganizations() const { return m_arrPositionOrganizations; }

    // Definitions by name through the definitions store (loaded from the repository on first
    // use). Those with a status copy the store's messages onto the model on failure; the others
    // return true when found.
    // Logs on to the definition's data source when the session has no connection to it yet.
    uint16_t GetSqlBCDef(const std::string& name, COVSqlBCDef*& def, int complete = 0, int setup = 0);
    int IsSqlBCDef(const std::string& name, COVSqlBCDef*& def);
    uint16_t GetBusObjDef(const std::string& name, COVBODef*& def);
    uint16_t GetLinkDef(const std::string& name, COVLinkDef*& def);
    int GetTableDef(const std::string& name, COVTableDef*& def);
    int GetTypeDef(const std::string& name, COVTypeDef*& def);
    int GetStringMapDef(const std::string& name, COVStringMapDef*& def);
    int GetString(const std::string& mapName, const std::string& key, const std::string& subKey, std::string& text);
    uint16_t GetFrameDef(const std::string& name, COVUdfFrame*& def);
    uint16_t GetScreenDef(const std::string& name, COVUdfScreen*& def);
    uint16_t GetViewDef(const std::string& name, COVUdfView*& def, int complete = 1);
    uint16_t GetCommandDef(const std::string& name, COVCommandDef*& def);
    uint16_t GetToolbarDef(const std::string& name, COVToolbarDef*& def);
    int GetFindDef(const std::string& name, COVFindDef*& def);
    int GetPickListDef(const std::string& name, COVPickListDef*& def);
    uint16_t GetObjectNames(const std::string& typeName, CStringArray& names);
    // The object's stored bytes, owned by the caller.
    uint16_t LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes);
    int GetCdfName(std::string& name);
    int IsViewTCAccessible(const std::string& viewName);
    // Enumerations: restart non-zero starts again; non-zero while an item is returned. The links
    // and string maps keep their position in the model; the others in the caller's position.
    int EnumLinkDefs(int restart, COVLinkDef*& def);
    int EnumStringMapDefs(int restart, COVStringMapDef*& def);
    int EnumCommandDefs(int restart, COVCommandDef*& def, size_t& position);
    int EnumUdfScreens(int restart, COVUdfScreen*& def, size_t& position);
    int EnumUdfViews(int restart, COVUdfView*& def, size_t& position);
    int EnumTypeDefs(int restart, COVTypeDef*& def, size_t& position);
    int EnumToolbarDefs(int restart, COVToolbarDef*& def, int& position);
    int EnumFindDefs(int restart, COVFindDef*& def, int& position);
    int EnumMenuScreens(int restart, std::string& screenName, int& position);
    int EnumDenormTables(int restart, std::string& table, int& position);
    // --- The store's other definitions and services (model_login.cpp) --------------------------
    uint16_t GetAssignAttrDef(const std::string& name, COVAssignAttrDef*& def);
    uint16_t GetAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def);
    uint16_t GetBitmapCategoryDef(const std::string& name, COVBitmapCategoryDef*& def);
    int GetBitmapDef(const std::string& category, const std::string& bitmap, COVBitmapDef*& def);
    uint16_t GetClassDef(const std::string& name, COVClassDef*& def);
    uint16_t GetExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def);
    uint16_t GetImportObjDef(const std::string& name, COVImportObjDef*& def);
    uint16_t GetPagerObjDef(const std::string& name, COVPagerObjDef*& def);
    int GetPageTabDef(const std::string& tabText, COVPageTabDef*& def);
    uint16_t GetReport(const std::string& name, COVReportDef*& def);
    int GetScreenMenuDef(const std::string& screenName, COVScreenMenuDef*& def);
    uint16_t GetSysActObjDef(const std::string& name, COVSysActObjDef*& def);
    uint16_t LoadClassDll(const std::string& className, int flag);
    int EnumAssignItemTypeDefs(int restart, COVAssignItemTypeDef*& def, size_t& position);
    int EnumPageTabDefs(int restart, COVPageTabDef*& def, int& position);
    int GetCdfVersionInfo(const COVCdfVersionInfo*& version);
    int GetCdfCompileInfo(const COVCdfCompileInfo*& full, const COVCdfCompileInfo*& incremental);
    // Lets the repository reader write its storage out; the reader's messages on failure.
    uint16_t EnableCdfFlushing();
    void GetDefaultFindName(std::string& name);
    void GetMethodMenu(COVUdfMenu*& menu);

    // --- Transaction log (model_txn_log.cpp) ----------------------------------------------------
    // The session's transaction-log writer, made at Login when the repository has the log's
    // business component (local text 25719); null otherwise. The SQL objects of components that
    // log their changes are bound to it.
    COVSqlLog* GetSqlLog() const { return m_pSqlLog.get(); }
    uint16_t CreateSqlLog();
    // Destroys the writer (its SQL object goes back before the connections go).
    void ReleaseSqlLog();

    // --- Read-only session ------------------------------------------------------------------------
    // Set when the session may only read (the start-up version check leaves it so). The SQL
    // objects take it when they are bound to the session; reading then never repairs a group's
    // primary.
    void SetReadOnlySession(int readOnly) { m_bReadOnlySession = readOnly ? 1 : 0; }
    int IsReadOnlySession() const { return m_bReadOnlySession; }

private:
    int m_bReadOnlySession = 0;

protected:
    // True when text is the localized word for true.
    bool IsTrueValue(const std::string& text) const;

private:
    // The connections use the session's password while it is theirs: before it changes or is
    // wiped, each takes a copy of its own.
    void PasswordLeavesConnections();

    std::unique_ptr<COVSqlLog> m_pSqlLog;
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

    // Session services.
    COVDbConn* m_pTrxDbConn = nullptr;
    COVTrxLog* m_pTrxLog = nullptr;
    std::unique_ptr<COVPropertySet> m_pPreferences;
    int m_bPrefsDirty = 0;
    int m_bPrefsUserDirty = 0;
    std::unique_ptr<COVPropertySet> m_pRemoteProfileInfo;
    std::unique_ptr<COVDataMgrLovSource> m_pLovSource;
    std::map<std::string, size_t> m_mapFilePositions;
    std::string m_strLastFileWritten;
    void* m_hODBCEnv = nullptr;
    int m_nODBCEnvUsers = 0;
    std::map<std::string, std::string> m_mapManagerPositions;
    NewRowIdSource m_newRowId;
    // A new row id for a reporting record.
    uint16_t NewPosRptRowId(std::string& rowId);
    // Writes one relationship as a new record of the reporting business component's SQL object:
    // into the batch (run on the way when it grows long), or without one on its own, committed.
    // The failure's messages are the model's.
    uint16_t AddPosRptRel(COVSqlObj& obj, const PosRptRel& rel, const std::string& firstField,
                          const std::string& secondField, COVSqlStmtArray* batch);
    // Unless status already failed, runs the batch and commits; any failure rolls back. The
    // failure's messages are the model's.
    uint16_t EndPosRptWrite(COVSqlObj& obj, COVSqlStmtArray& batch, uint16_t status);
    uint16_t GenPosMgrChain(const std::string& positionId, const std::string& newParent, int withSubordinates,
                            const std::string& firstField, const std::string& secondField,
                            const std::string& rptBusComp, const std::string& posBusComp, int selfRecords);
    uint16_t DelPosMgrChain(const std::string& positionId, int deleteAll, const std::string& firstField,
                            const std::string& secondField, const std::string& rptBusComp);
    // --- Logon and the user's context (model_login.cpp) ---------------------------------------
    uint16_t ReadUserContext();
    // The employee's rows, one per position; storedPrimary is the primary position as stored.
    uint16_t ReadEmployeeRows(std::string& storedPrimary);
    // Makes the employee's first position its primary one and writes it.
    uint16_t RepairPrimaryPosition();
    void EmptyUserContext();
    LogonCallback m_logonCallback;
    int m_nCredentialsFlag = 0;
    std::string m_strLogonText;
    std::string m_strLoginName;
    std::string m_strEnteredLoginName;
    std::string m_strPassword;
    std::string m_strLoginId;
    std::string m_strFirstName;
    std::string m_strLastName;
    std::string m_strJobTitle;
    std::string m_strConfigurationId;
    std::string m_strPositionId;
    std::string m_strPositionName;
    std::string m_strPrimaryPositionId;
    std::string m_strCurrencyCode;
    std::string m_strDivisionId;
    std::string m_strDivision;
    std::string m_strOrganizationId;
    std::string m_strOrganization;
    std::string m_strLanguage = "ENU";
    std::string m_strLovLanguage = "ENU";
    std::string m_strRepositoryId;
    std::string m_strSessionDateTime;
    std::string m_strLocaleLanguage;
    std::string m_strLanguageId;
    size_t m_linkEnumPos = 0;
    size_t m_stringMapEnumPos = 0;
    CStringArray m_arrPositionIds;
    CStringArray m_arrPositionNames;
    CStringArray m_arrPositionCurrencies;
    CStringArray m_arrPositionDivisionIds;
    CStringArray m_arrPositionDivisions;
    CStringArray m_arrPositionOrganizationIds;
    CStringArray m_arrPositionOrganizations;

    // --- Row ids -------------------------------------------------------------------------------
public:
    // The session's row-id generator, made at Login on the ID business component; null before
    // and after DisConnect.
    COVSqlId* GetSqlId() const { return m_pSqlId.get(); }
    // A unique file name from the row-id generator (COVSqlId::GetNextFileName); 27380 without one.
    uint16_t GetNextFileName(std::string& out);

private:
    std::unique_ptr<COVSqlId> m_pSqlId;

    static std::map<std::thread::id, COVModelPhysDef*> m_threadModelMap;
    // Changes of the map are exclusive; look-ups share it (both only in multi-thread mode).
    static std::shared_mutex m_threadModelMapSync;
};
