#include "datamgr/sql/sql_cursor.h"

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_obj.h"

COVSqlCursor::COVSqlCursor(const std::string& sql, COVSqlObj* sqlObj, COVDbConn* conn)
    : m_nGeneration(conn ? conn->GetGeneration() : 0),
      m_strSql(sql),
      m_pDataList(std::make_unique<COVDataList>()),
      m_pDbConn(conn),
      m_pSqlObj(sqlObj) {
    if (sqlObj) {
        m_nFillMode = sqlObj->GetFillMode();
        if (const COVSqlBCDef* def = sqlObj->GetBCDef()) m_strBaseTable = def->m_tableName;
    }
}

COVSqlCursor::~COVSqlCursor() {
    if (m_bDirtyReadsOff && m_pDbConn) m_pDbConn->SetDirtyReads(1);
}

int COVSqlCursor::GetNumRowsLeft(long& rows) {
    rows = 0;
    return 0;
}

uint16_t COVSqlCursor::Prepare() {
    if (uint16_t status = PrepareStmt()) {
        if (!GetErrorCode()) SetErrorMsg(status);
        return status;
    }
    m_bPrepared = 1;
    return 0;
}

uint16_t COVSqlCursor::Execute(COVBindVarArray* binds) {
    m_bEndOfData = 0;
    m_bClosedAtMax = 0;
    m_bFetchFailed = 0;
    m_bExecuted = 0;
    // The rows come in the fill mode of this execution, which a kept data set is found by.
    if (m_pSqlObj) m_nFillMode = m_pSqlObj->GetFillMode();
    // A cursor without a component definition is treated as one that needs committed reads.
    const COVSqlBCDef* def = m_pSqlObj ? m_pSqlObj->GetBCDef() : nullptr;
    const bool committed = !(def && def->m_bDirtyReads);
    // A cursor executed again while open already holds the committed reads.
    if (committed && !m_bDirtyReadsOff && m_pDbConn) {
        if (uint16_t status = m_pDbConn->SetDirtyReads(0)) {
            SetErrorMsg(status, nullptr, m_pDbConn);
            return status;
        }
        m_bDirtyReadsOff = 1;
    }
    if (uint16_t status = ExecuteStmt(binds)) {
        if (!GetErrorCode()) SetErrorMsg(status);
        return status;
    }
    m_bExecuted = 1;
    return 0;
}

int COVSqlCursor::NextRecord() {
    if (m_bEndOfData || m_bClosedAtMax || m_bFetchFailed) return 0;
    const int fetched = FetchNextRecord();
    if (fetched == 1) return 1;
    if (fetched < 0) {
        // The failure stays first on the stack: closing must not replace it.
        if (!GetErrorCode()) SetErrorMsg(OVMSG_CURSOR_FETCH_FAILED);
        m_bFetchFailed = 1;
        DoClose();
        return -1;
    }
    Close();
    m_bEndOfData = 1;
    return 0;
}

uint16_t COVSqlCursor::Close() {
    if (m_bDirtyReadsOff && m_pDbConn) {
        if (uint16_t status = m_pDbConn->SetDirtyReads(1)) {
            SetErrorMsg(status, nullptr, m_pDbConn);
            return status;
        }
        m_bDirtyReadsOff = 0;
    }
    if (uint16_t status = DoClose()) {
        if (!GetErrorCode()) SetErrorMsg(status);
        return status;
    }
    return 0;
}
