// COVDbConn, one logged-on connection to a data source: the base every connector derives its
// connection from. It counts the users that need committed reads around the connector's switch
// of dirty reads, runs transactions, and keeps two caches of cursors bounded by the data
// source's settings: closed, prepared cursors by statement text (MaxCachedCursors), and cursors
// with their fetched rows by statement text and bind values (MaxCachedDataSets). Both evict the
// least recently cached entry; a setting of 0 switches a cache off. ReConnect raises the
// generation, and a cursor made under an older generation is never handed out again.
//
// A connection and its cursors are used by the one thread of their session; the caches take no
// locks.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVBindVarArray;
class COVDataSource;
class COVModelPhysDef;
class COVSqlCursor;

class COVDbConn : public COVObject {
public:
    COVDbConn(const std::string& connectString, const std::string& userName, const std::string& password,
              COVModelPhysDef* model, COVDataSource* dataSource);
    // Deletes the cached cursors.
    ~COVDbConn() override;
    COVDbConn(const COVDbConn&) = delete;
    COVDbConn& operator=(const COVDbConn&) = delete;

    // --- Connector interface ---------------------------------------------------------------
    // Takes the cursor: empties its rows, closes it and keeps it under its statement text (see
    // above). A cursor of an older generation, or one given while MaxCachedCursors is 0, is
    // deleted; a failing close is returned with the cursor's messages, and the cursor deleted.
    virtual uint16_t CacheSqlCursor(COVSqlCursor* cursor);
    virtual uint16_t DoBeginTransaction();
    // Commit, or roll back when rollback is set.
    virtual uint16_t DoEndTransaction(int rollback) = 0;
    // Switches the connector's reads to dirty (on) or committed (off).
    virtual uint16_t DoSetDirtyReads(int on);
    // Deletes every cursor of both caches.
    virtual void Empty();
    // Raises the generation; a connector reconnects first and then calls this.
    virtual uint16_t ReConnect();
    virtual int ReConnectSupported();

    // --- Transactions and dirty reads -------------------------------------------------------
    // Committed reads, then the connector's begin.
    uint16_t BeginTransaction();
    // Dirty reads again, then commit or roll back; a failure of either is kept on the error
    // stack, the transaction is rolled back and the failure returned.
    uint16_t EndTransaction(int rollback);
    // off (0) counts one more user of committed reads, switching the connector on the first;
    // on (1) counts one fewer, switching back after the last. A failed switch is not counted.
    uint16_t SetDirtyReads(int on);
    int GetDirtyReadsOffCount() const { return m_nDirtyReadsOff; }

    // --- Cursor caches ------------------------------------------------------------------------
    // Non-zero with the cached statement cursor for the text (which leaves the cache); a cursor
    // of an older generation found there is deleted and not returned.
    int GetSqlCursor(const std::string& sql, COVSqlCursor*& cursor);
    // The same for the data set of the statement with these bind values in this fill mode.
    int GetDataSqlCursor(const std::string& sql, const COVBindVarArray* binds, uint16_t fillMode, COVSqlCursor*& cursor);
    // Takes the cursor: keeps its rows as a data set under the statement, the bind values and its
    // fill mode. A statement cursor whose rows are complete or changed is first split: a new
    // cursor of its SQL object takes the rows, the old one goes to the statement cache. Changed
    // rows are never kept; a cursor that cannot be kept is deleted.
    uint16_t CacheDataSqlCursor(COVSqlCursor* cursor, const COVBindVarArray* binds);
    // Splits a statement cursor: a new cursor of its SQL object takes its rows (data-only, at
    // the end of its data) and replaces it in cursor, and the statement cursor goes to the
    // statement cache. Without a new cursor the statement cursor stays as it is. The cache's
    // failure is returned (the rows cursor is then deleted).
    uint16_t SplitRowsFromStatement(std::unique_ptr<COVSqlCursor>& cursor);
    // Deletes the cached data sets of a base table (all of them for an empty name).
    void ClearDataSqlCursor(const std::string& baseTable);
    // The data-set key: the statement text, each bind value, and a mark for fill mode 2, each
    // part length-prefixed so that different parts never give the same key.
    static std::string DataSetKey(const std::string& sql, const COVBindVarArray* binds, uint16_t fillMode);

    int GetNumCachedCursors() const { return static_cast<int>(m_mapStmtCursors.size()); }
    int GetNumCachedDataSets() const { return static_cast<int>(m_mapDataCursors.size()); }
    int GetGeneration() const { return m_nGeneration; }
    COVDataSource* GetDataSource() const { return m_pDataSource; }
    COVModelPhysDef* GetModel() const { return m_pModel; }
    const std::string& GetConnectString() const { return m_strConnectString; }
    const std::string& GetUserName() const { return m_strUserName; }

    // Set by the engine before it runs a change on the connection, cleared when the change ends
    // (committed or rolled back, by a write's finish or the transaction's end, or lost with the
    // connection): while set the connection holds the database's write lock.
    int IsChangeOpen() const { return m_bChangeOpen; }
    void SetChangeOpen(int open) { m_bChangeOpen = open; }

    // Set by the connector while it holds a connection; cleared when it finds the connection
    // lost, so that the engine reconnects before the next query.
    int m_bConnected = 0;

    // The session's password leaves the connection: it keeps a copy of its own from now on, for
    // reconnecting (the session asks for another password or wipes its own).
    void KeepOwnPassword();

protected:
    // The password the connection logged on with: the session's own while it is the same one
    // (the process keeps one copy), else the connection's.
    const std::string& GetPassword() const;

private:
    using CursorCache = std::map<std::string, std::unique_ptr<COVSqlCursor>>;
    // Stores the cursor under key, replacing an entry of the key and evicting the least
    // recently cached entry when the cache held max entries or more.
    void StoreInCache(CursorCache& cache, const std::string& key, std::unique_ptr<COVSqlCursor> cursor, int max);
    // Takes the entry of key out of the cache; an entry of an older generation is deleted.
    COVSqlCursor* TakeFromCache(CursorCache& cache, const std::string& key);
    void DeleteLRUSqlCursor(CursorCache& cache);
    int MaxCachedCursors() const;
    int MaxCachedDataSets() const;

    std::string m_strConnectString;
    CursorCache m_mapDataCursors;
    std::string m_strPassword;  // empty while the session's password is the same
    bool m_bOwnPassword = false;
    COVDataSource* m_pDataSource;
    COVModelPhysDef* m_pModel;
    int m_nGeneration = 0;
    CursorCache m_mapStmtCursors;
    std::string m_strUserName;
    int m_nLRUCounter = 0;
    int m_nDirtyReadsOff = 0;
    int m_bChangeOpen = 0;
};
