// COVWCSqlCursor, one SELECT of the embedded-database connector: prepared once, declared and
// opened under a new cursor name for every execution, fetched in arrays of rows (one row at a
// time when a note is selected), long values read in pieces when a column is asked for.
//
// Its columns are the SQL object's fields in the order of the select list the engine writes.
// Values read as the engine expects them: NULL as the empty text, trailing blanks removed,
// numbers without trailing zeros, dates and times in the engine's forms. A fetch that fails
// after the first, or a value longer than its field, is an error (FetchNextRecord answers -1
// with the message on the cursor), never a short or cut result.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/sqlany/wc_db_conn.h"
#include "datamgr/sql/sql_cursor.h"

class COVSqlField;

class COVWCSqlCursor : public COVSqlCursor {
public:
    COVWCSqlCursor(const std::string& sql, COVSqlObj* sqlObj, COVDbConn* conn);
    // Closes the cursor and drops its statement while the connection still has them.
    ~COVWCSqlCursor() override;

    uint16_t DoClose() override;
    uint16_t ExecuteStmt(COVBindVarArray* binds) override;
    // 1 with a row current, 0 at the end, -1 after a failure (on the error stack).
    int FetchNextRecord() override;
    const char* GetColValue(int column) override { return GetColText(column).data(); }
    // Terminated: data()[size()] is the zero byte.
    std::string_view GetColText(int column) override;
    void GetColTexts(std::string_view* out, int count) override;
    void GetNumCols(int& count) override { count = m_nCols; }
    int GetNumRowsLeft(long& rows) override;
    uint16_t PrepareStmt() override;

private:
    struct Column {
        COVSqlField* field = nullptr;
        int bufferSize = 0;          // the fetch buffer, terminator included
        bool note = false;
        bool numeric = false;
        int32_t dateKind = 0;        // ESQL_DATE, ESQL_TIME, ESQL_TIMESTAMP, or 0
        bool text = false;           // neither number nor date: its trailing blanks are its own
        std::vector<char> longValue; // a value longer than the fetch buffer, assembled
        bool assembled = false;      // longValue holds the current row's value
        std::string value;           // a long note handed out
        char shown[64] = {};         // a date or time handed out in its shown form
    };

    COVWCDbConn* WCConn() const { return m_pWCConn; }
    // The SQL object's fields that the select list reads, in its order.
    void CollectColumns();
    // Reads the rest of a note of the current row from the layer, in pieces.
    bool ReadLongValue(int column, const EsqlVar& fetched);
    // The value of a column (c) of the current row, its fetched variable v.
    std::string_view ValueOf(Column& c, int column, EsqlVar& v);
    // The value of a note longer than its fetch buffer, assembled.
    std::string_view LongValueOf(int column, EsqlVar& v);
    // A date or time column's shown form of its stored text.
    std::string_view ShownDate(Column& c, const char* stored, size_t length);
    // Checks the new current row: a non-note value that did not fit its buffer is reported. Only
    // rows of a buffer in which the layer cut a value need it.
    bool CheckRow();
    // Fetches the next buffer of rows; false after a failure (failStatus on the error stack).
    bool FetchBuffer(COVWCDbConn& conn, uint16_t failStatus);
    // The statement was prepared on the connection's present database connection.
    bool IsCurrent(const COVWCDbConn* conn) const;

    COVWCDbConn* m_pWCConn;          // the cursor's connection, which never changes
    int32_t m_nStmt = 0;
    bool m_bStmtPrepared = false;
    int m_nStmtGeneration = 0;       // the connection's generation at the prepare
    bool m_bOpen = false;
    std::string m_strCursorName;
    OVWCDescriptor m_pResultDA;
    OVWCDescriptor m_pBindDA;
    OVWCDescriptor m_pPieceDA;
    std::vector<Column> m_cols;
    int m_nCols = 0;
    bool m_bNotes = false;           // a column is a note
    int m_nFetchArraySize = 1;
    int m_nRowsInBuffer = 0;
    bool m_bCutInBuffer = false;     // the layer cut a value of the buffer's rows
    int m_nCurrentRow = -1;
};
