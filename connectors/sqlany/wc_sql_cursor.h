// COVWCSqlCursor, one SELECT of the embedded-database connector: prepared once, declared and
// opened under a new cursor name for every execution, fetched in arrays of rows (one row at a
// time when a note is selected). The layer hands each fetched row's values as the database holds
// them; each row is made at once in the row cache's format (COVRowMaker), which the SQL object's
// row cache takes without a copy.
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
#include "datamgr/sql/data_list.h"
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
    // Terminated, a copy of the value up to a zero byte it holds.
    const char* GetColValue(int column) override;
    std::string_view GetColText(int column) override;
    void GetColTexts(std::string_view* out, int count) override;
    COVMadeRow TakeMadeRow() override;
    void GetNumCols(int& count) override { count = m_nCols; }
    int GetNumRowsLeft(long& rows) override;
    uint16_t PrepareStmt() override;

private:
    struct Column {
        COVSqlField* field = nullptr;
        int bufferSize = 0;          // the field's length and a terminator
        bool note = false;
        bool numeric = false;
        int32_t dateKind = 0;        // ESQL_DATE, ESQL_TIME, ESQL_TIMESTAMP, or 0
        bool text = false;           // neither number nor date: its trailing blanks are its own
        std::string value;           // a value handed out terminated (GetColValue)
        std::string stored;          // a date the layer did not show, terminated for its conversion
        char shown[64] = {};         // its shown form, as the connector converts it
    };

    COVWCDbConn* WCConn() const { return m_pWCConn; }
    // The SQL object's fields that the select list reads, in its order.
    void CollectColumns();
    // The sink of the layer's fetch: each row's values made into a row of the buffer.
    static void TakeRow(void* cursor, const EsqlValue* values, int32_t count);
    void MakeRow(const EsqlValue* values, int32_t count);
    // A value of more bytes than its column's field takes: the row kept as the first one too
    // long.
    void TooLong(int column, const EsqlValue& v);
    // A date or time column's value that the layer handed as stored (trailing blanks gone): its
    // shown form where it converts, else the value itself.
    std::string_view ShownDate(Column& c, std::string_view stored);
    // Fetches the next buffer of rows; false after a failure (failStatus on the error stack).
    bool FetchBuffer(COVWCDbConn& conn, uint16_t failStatus);
    // The current row's block, or null.
    const char* CurrentBlock() const;
    // The statement was prepared on the connection's present database connection.
    bool IsCurrent(const COVWCDbConn* conn) const;

    COVWCDbConn* m_pWCConn;          // the cursor's connection, which never changes
    int32_t m_nStmt = 0;
    bool m_bStmtPrepared = false;
    int m_nStmtGeneration = 0;       // the connection's generation at the prepare
    bool m_bOpen = false;
    std::string m_strCursorName;
    OVWCDescriptor m_pBindDA;
    std::vector<Column> m_cols;
    std::vector<EsqlColumn> m_fetchColumns;  // how the layer hands each column
    // What a row's making needs of each column, read in one go: the most bytes a value may have
    // (a note none), and its kind.
    enum class Kind : uint8_t { text, number, date };
    struct Made {
        int32_t limit;
        Kind kind;
    };
    std::vector<Made> m_made;
    size_t m_nRowMost = 0;  // the most bytes a row's texts take, where the columns bound it; else 0
    std::vector<std::string_view> m_rowViews;  // the texts of the buffer's rows, a row after another
    int m_nCols = 0;
    int m_nFetchArraySize = 1;
    int m_nRowsInBuffer = 0;
    int m_nCurrentRow = -1;
    // The rows of the buffer, made as they were fetched; none for a row at or after a value too
    // long for its field, the first of which FetchNextRecord reports.
    COVRowMaker m_maker;
    std::vector<COVMadeRow> m_rows;
    bool m_bTaken = false;           // the current row went to the row cache
    int m_nTooLongRow = -1;
    int m_nTooLongColumn = 0;
    size_t m_nTooLongBytes = 0;
};
