/*
 * Tracks one connection's transaction state and decides whether a finished cursor is kept for
 * reuse or deleted. A cursor handed in for caching is owned from that moment: it is stored in one
 * of two maps or destroyed, and a later lookup moves it out again to the caller. A generation
 * number, compared on the way in and on the way out, keeps cursors from before a reconnect out of
 * use. Transactions pair a committed-reads request at their begin with its release at their end,
 * through a shared user count.
 */
#include "datamgr/sql/db_conn.h"

#include <utility>

#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/console.h"

// The comparison reads the model parameter because m_pModel is declared after m_bOwnPassword and
// is not yet initialised here. With a null model the password is kept here, so GetPassword never
// follows a null m_pModel.
COVDbConn::COVDbConn(const std::string& connectString, const std::string& userName, const std::string& password,
                     COVModelPhysDef* model, COVDataSource* dataSource)
    : m_strConnectString(connectString),
      m_bOwnPassword(!model || password != model->GetPassword()),
      m_pDataSource(dataSource),
      m_pModel(model),
      m_strUserName(userName) {
    if (m_bOwnPassword) m_strPassword = password;
}

COVDbConn::~COVDbConn() {
    // Named with its class because virtual dispatch in a destructor no longer reaches a derived
    // override.
    COVDbConn::Empty();
    ov::WipeSecret(m_strPassword);
}

const std::string& COVDbConn::GetPassword() const { return m_bOwnPassword ? m_strPassword : m_pModel->GetPassword(); }

void COVDbConn::KeepOwnPassword() {
    if (m_bOwnPassword) return;
    m_strPassword = m_pModel->GetPassword();
    m_bOwnPassword = true;
}

uint16_t COVDbConn::DoBeginTransaction() { return 0; }
uint16_t COVDbConn::DoSetDirtyReads(int) { return 0; }
int COVDbConn::ReConnectSupported() { return 0; }

uint16_t COVDbConn::ReConnect() {
    // Cached cursors stay in their maps with the old number; each is dropped when it is next
    // looked up, evicted or cleared.
    ++m_nGeneration;
    // A change open on the lost connection went with it.
    m_bChangeOpen = 0;
    return 0;
}

void COVDbConn::Empty() {
    m_mapStmtCursors.clear();
    m_mapDataCursors.clear();
}

// --- Transactions and dirty reads ------------------------------------------------------------

uint16_t COVDbConn::SetDirtyReads(int on) {
    // Two calls with 0 and then two with 1 take the count 0, 1, 2, 1, 0; the connector is called
    // only at the first and the last.
    if (!on) {
        if (m_nDirtyReadsOff++ == 0) {
            if (uint16_t status = DoSetDirtyReads(0)) {
                // The connector still reads dirty: counting this user would leave later users
                // believing committed reads were on.
                --m_nDirtyReadsOff;
                // The plain status is recorded only when the connector left no error of its own.
                if (!GetErrorCode()) SetErrorMsg(status);
                return status;
            }
        }
        return 0;
    }
    // An unmatched release is ignored, so the count cannot go below zero.
    if (m_nDirtyReadsOff == 0) return 0;
    if (--m_nDirtyReadsOff == 0) {
        if (uint16_t status = DoSetDirtyReads(1)) {
            ++m_nDirtyReadsOff;
            if (!GetErrorCode()) SetErrorMsg(status);
            return status;
        }
    }
    return 0;
}

uint16_t COVDbConn::BeginTransaction() {
    if (uint16_t status = SetDirtyReads(0)) return status;
    if (uint16_t status = DoBeginTransaction()) {
        // No transaction to end: give the committed reads back, keeping the begin's messages.
        if (!GetErrorCode()) SetErrorMsg(status);
        LockErrorMsg();
        SetDirtyReads(1);
        UnLockErrorMsg();
        return status;
    }
    return 0;
}

uint16_t COVDbConn::EndTransaction(int rollback) {
    uint16_t status = SetDirtyReads(1);
    // A failed switch back to dirty reads skips the requested commit, and the block below rolls
    // back instead.
    if (!status) status = DoEndTransaction(rollback);
    if (status) {
        if (!GetErrorCode()) SetErrorMsg(status);
        LockErrorMsg();
        // The result of this rollback is dropped; the caller gets the first failure.
        DoEndTransaction(1);
        UnLockErrorMsg();
    }
    m_bChangeOpen = 0;
    return status;
}

// --- Cursor caches ---------------------------------------------------------------------------------

int COVDbConn::MaxCachedCursors() const { return m_pDataSource ? m_pDataSource->m_maxCachedCursors : 0; }
int COVDbConn::MaxCachedDataSets() const { return m_pDataSource ? m_pDataSource->m_maxCachedDataSets : 0; }

// Binds "a" and "bc" give "1:a2:bc", while "ab" and "c" give "2:ab1:c". The closing ';' cannot be
// taken for a part, since a part starts with a digit. Null binds and an empty array give the same
// key.
std::string COVDbConn::DataSetKey(const std::string& sql, const COVBindVarArray* binds, uint16_t fillMode) {
    std::string key;
    auto part = [&key](const std::string& text) {
        key += std::to_string(text.size());
        key += ':';
        key += text;
    };
    part(sql);
    if (binds) {
        for (int i = 0; i < binds->GetNumBindVars(); ++i) part(binds->GetBindVar(i)->m_strValue);
    }
    if (fillMode == 2) key += ';';
    return key;
}

// Scans the whole map for the lowest stamp; an empty cache is left alone.
void COVDbConn::DeleteLRUSqlCursor(CursorCache& cache) {
    auto oldest = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (oldest == cache.end() || it->second->m_nLRUStamp < oldest->second->m_nLRUStamp) oldest = it;
    if (oldest != cache.end()) cache.erase(oldest);
}

void COVDbConn::StoreInCache(CursorCache& cache, const std::string& key, std::unique_ptr<COVSqlCursor> cursor,
                             int max) {
    // Fullness counts the entries held when the cursor is offered, before its own key goes.
    const bool full = static_cast<int>(cache.size()) >= max;
    // With max 2 and A and B held, offering A again removes the old A, then evicts B, and leaves
    // only the new A.
    cache.erase(key);
    if (full) DeleteLRUSqlCursor(cache);
    cursor->m_nLRUStamp = m_nLRUCounter++;
    cursor->SetSqlObj(nullptr);
    cache[key] = std::move(cursor);
}

COVSqlCursor* COVDbConn::TakeFromCache(CursorCache& cache, const std::string& key) {
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    std::unique_ptr<COVSqlCursor> cursor = std::move(it->second);
    cache.erase(it);
    // A stale cursor is deleted here as the local owner goes out of scope; otherwise the caller
    // receives ownership.
    if (cursor->m_nGeneration != m_nGeneration) return nullptr;
    return cursor.release();
}

uint16_t COVDbConn::CacheSqlCursor(COVSqlCursor* cursor) {
    // Ownership is taken first so that every early return below deletes the cursor.
    std::unique_ptr<COVSqlCursor> owned(cursor);
    if (!owned || owned->m_nGeneration != m_nGeneration) return 0;
    owned->GetDataList()->Empty();
    if (uint16_t status = owned->Close()) {
        // The messages are read from the cursor before the return destroys it.
        SetErrorMsg(status, nullptr, owned.get());
        return status;
    }
    // Closed, it holds no result: whoever takes it runs it first.
    owned->m_bExecuted = 0;
    const int max = MaxCachedCursors();
    if (max <= 0) return 0;
    // The text moves into the map key instead of being held twice; GetSqlCursor puts it back on
    // the cursor.
    const std::string key = std::move(owned->m_strSql);
    owned->m_strSql.clear();
    StoreInCache(m_mapStmtCursors, key, std::move(owned), max);
    return 0;
}

int COVDbConn::GetSqlCursor(const std::string& sql, COVSqlCursor*& cursor) {
    cursor = TakeFromCache(m_mapStmtCursors, sql);
    if (!cursor) return 0;
    cursor->m_strSql = sql;
    return 1;
}

int COVDbConn::GetDataSqlCursor(const std::string& sql, const COVBindVarArray* binds, uint16_t fillMode,
                                COVSqlCursor*& cursor) {
    cursor = TakeFromCache(m_mapDataCursors, DataSetKey(sql, binds, fillMode));
    return cursor ? 1 : 0;
}

uint16_t COVDbConn::CacheDataSqlCursor(COVSqlCursor* cursor, const COVBindVarArray* binds) {
    std::unique_ptr<COVSqlCursor> owned(cursor);
    if (!owned || owned->m_nGeneration != m_nGeneration) return 0;
    // A statement cursor with unchanged rows and more still to fetch skips the split and is stored
    // whole as a data set.
    if (!owned->m_bDataOnly && (owned->m_bDataChanged || owned->m_bEndOfData || owned->m_bClosedAtMax)) {
        // The rows go to a cursor of their own; the statement cursor is kept for its prepare.
        if (uint16_t status = SplitRowsFromStatement(owned)) return status;
        // Still not data-only means no rows cursor could be made, so only the statement is kept
        // and its rows are emptied.
        if (!owned->m_bDataOnly) return CacheSqlCursor(owned.release());
    }
    const int max = MaxCachedDataSets();
    // After a split this deletes just the rows cursor; the statement cursor is already in its own
    // cache.
    if (owned->m_bDataChanged || max <= 0) return 0;
    const std::string key = DataSetKey(owned->m_strSql, binds, static_cast<uint16_t>(owned->m_nFillMode));
    StoreInCache(m_mapDataCursors, key, std::move(owned), max);
    return 0;
}

uint16_t COVDbConn::SplitRowsFromStatement(std::unique_ptr<COVSqlCursor>& cursor) {
    COVSqlCursor* made = nullptr;
    if (COVSqlObj* sqlObj = cursor->GetSqlObj()) sqlObj->CreateSqlCursor(cursor->m_strSql.c_str(), made);
    if (!made) return 0;
    std::unique_ptr<COVSqlCursor> rows(made);
    // The rows and the fields below must be taken before CacheSqlCursor, which empties the data
    // list and moves the statement text away.
    rows->SwapDataList(*cursor);
    rows->m_bDataOnly = 1;
    rows->m_bEndOfData = 1;
    rows->m_bExecuted = 1;
    rows->m_bClosedAtMax = cursor->m_bClosedAtMax;
    rows->m_bDataChanged = cursor->m_bDataChanged;
    rows->m_nFillMode = cursor->m_nFillMode;
    rows->m_strSql = cursor->m_strSql;
    rows->m_strBaseTable = cursor->m_strBaseTable;
    // On failure the caller's pointer is already null, because release gave the statement cursor
    // away.
    if (uint16_t status = CacheSqlCursor(cursor.release())) return status;
    cursor = std::move(rows);
    return 0;
}

// Only data sets are dropped; closed statement cursors hold no rows and stay cached.
void COVDbConn::ClearDataSqlCursor(const std::string& baseTable) {
    for (auto it = m_mapDataCursors.begin(); it != m_mapDataCursors.end();) {
        if (baseTable.empty() || it->second->m_strBaseTable == baseTable) {
            it = m_mapDataCursors.erase(it);
        } else {
            ++it;
        }
    }
}
