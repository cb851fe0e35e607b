// COVSqlCursor, one SELECT statement on a connection with its row cache: the base every
// connector derives its cursor from. Prepare, Execute, NextRecord and Close run the connector's
// operations with the engine's bookkeeping around them: committed reads while a cursor of a
// component that does not allow dirty reads is open, the end-of-data state, the generation of
// the connection it was made under.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/data_list.h"

// A fetch failed and the connector gave no message of its own.
inline constexpr uint16_t OVMSG_CURSOR_FETCH_FAILED = 27960;

class COVBindVarArray;
class COVDataList;
class COVDbConn;
class COVSqlObj;

class COVSqlCursor : public COVObject {
public:
    // sqlObj may be null.
    COVSqlCursor(const std::string& sql, COVSqlObj* sqlObj, COVDbConn* conn);
    // Deletes the row cache and gives back the committed reads it still holds.
    ~COVSqlCursor() override;
    COVSqlCursor(const COVSqlCursor&) = delete;
    COVSqlCursor& operator=(const COVSqlCursor&) = delete;

    // --- Connector interface ---------------------------------------------------------------
    // Closes the open result set.
    virtual uint16_t DoClose() = 0;
    // Opens the result set with the bind values.
    virtual uint16_t ExecuteStmt(COVBindVarArray* binds) = 0;
    // 1 while a row was fetched.
    virtual int FetchNextRecord() = 0;
    // The text of a column of the fetched row.
    virtual const char* GetColValue(int column) = 0;
    // The same text with its length, for a connector that knows it (the fetch reads every value).
    virtual std::string_view GetColText(int column) {
        const char* value = GetColValue(column);
        return value ? std::string_view(value) : std::string_view();
    }
    virtual void GetNumCols(int& count) = 0;
    // GetColText of the columns 0 to count - 1 into out, for a connector that reads a row faster
    // in one call.
    virtual void GetColTexts(std::string_view* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = GetColText(i);
    }
    // The fetched row as the connector made it in the row cache's format (COVRowMaker), for the
    // row cache to keep as it is; once a row, and empty for a connector that hands out texts
    // only (the base). GetColTexts reads the same texts.
    virtual COVMadeRow TakeMadeRow() { return {}; }
    // Sets the rows left and returns non-zero when that number is known; the base knows none.
    virtual int GetNumRowsLeft(long& rows);
    // Prepares the statement text.
    virtual uint16_t PrepareStmt() = 0;

    // PrepareStmt; marks the cursor prepared.
    uint16_t Prepare();
    // Clears the end-of-data and closed-at-maximum states, takes the SQL object's fill mode,
    // switches to committed reads unless the business component allows dirty reads (a failure
    // is returned with the connection's messages), then ExecuteStmt; marks the cursor executed.
    uint16_t Execute(COVBindVarArray* binds);
    // 0 at the end of data or after closing at the maximum; otherwise FetchNextRecord: 0 closes
    // the cursor and marks the end of data; a failure (below 0) closes it and marks it failed,
    // with the connector's message on this cursor's stack, and answers -1.
    int NextRecord();
    // Gives back committed reads held by this cursor, then DoClose.
    uint16_t Close();
    void SetSqlObj(COVSqlObj* sqlObj) { m_pSqlObj = sqlObj; }
    COVSqlObj* GetSqlObj() const { return m_pSqlObj; }
    COVDbConn* GetDbConn() const { return m_pDbConn; }
    COVDataList* GetDataList() const { return m_pDataList.get(); }
    // Exchanges the row caches of two cursors.
    void SwapDataList(COVSqlCursor& other) { m_pDataList.swap(other.m_pDataList); }

    int m_bDataOnly = 0;      // holds fetched rows only; its statement belongs to another cursor
    int m_bDirtyReadsOff = 0; // this cursor holds committed reads
    int m_bDataChanged = 0;   // the cached rows were edited
    int m_bExecuted = 0;
    int m_bEndOfData = 0;
    int m_bPrepared = 0;
    int m_bClosedAtMax = 0;
    // The last fetch failed: the rows fetched so far are not the whole result.
    int m_bFetchFailed = 0;
    std::string m_strExtTable;
    int m_nFillMode = 1;
    int m_nLRUStamp = 0;
    int m_nGeneration = 0;
    std::string m_strSql;     // emptied while the cursor waits in the statement cache
    std::string m_strBaseTable;

private:
    std::unique_ptr<COVDataList> m_pDataList;
    COVDbConn* m_pDbConn;
    COVSqlObj* m_pSqlObj;
};
