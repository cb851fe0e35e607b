// COVSqlLog, the transaction-log writer of a session on a mobile client's local database. The
// statement builders of the SQL objects hand it every change they write (insert, update, delete
// with its cascades, set-based cascade statements); it encodes each change and keeps it until a
// write point, where the changes become rows of the transaction-log business component, written
// on the same connection and so in the same database transaction as the change. A separate
// synchronisation component reads those rows, so their format is fixed:
//
//   log data: items, each its length in decimal, "*" and its content. A change of a row gives
//   "C<n>" and per column its type letter (D date, T time, S date-time, C other) and name;
//   inserts and updates "N<n>" and the new values; updates and deletes "O<n>" and the old
//   values; a delete with cascades "F<n>" and per cascade its kind and table, then its column.
//   A set-based statement gives its text (table owner as "&Table_Owner.", placeholders "?"),
//   "B<n>", and per bind variable its table, type letter and column, and value.
//
// The log data is spread over the fields "Log Data 1", "Log Data 2", ... (each takes its
// length less one characters and an "x"); what is left goes into "Log Data Long".
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/trx_log.h"
#include "datamgr/repository/ov_object.h"

class COVBindVarArray;
class COVDbConn;
class COVModelPhysDef;
class COVSqlBCDef;
class COVSqlObj;
class COVSqlStmtArray;

// A column given twice in one insert (27386) or update (27528): %1 column, %2 table.
inline constexpr uint16_t OVMSG_SQLLOG_INSERT_TWICE = 27386;
inline constexpr uint16_t OVMSG_SQLLOG_UPDATE_TWICE = 27528;
// The log has no business component to write its rows with: %1 its name.
inline constexpr uint16_t OVMSG_SQLLOG_NO_BUSCOMP = 27956;
// A second BeginCachedUpdates: %1 the business component.
inline constexpr uint16_t OVMSG_CACHED_UPD_ON = 27309;
// Local texts: the name of the log business component, the date form whose length marks a
// date-time value without time, and the time written after it.
inline constexpr uint16_t OVSTR_SQLLOG_BUSCOMP = 25719;
inline constexpr uint16_t OVSTR_SQLLOG_DATE_ONLY = 26675;
inline constexpr uint16_t OVSTR_SQLLOG_MIDNIGHT = 26676;
// The data manager's system preference that switches logging on.
inline constexpr int kSqlLogPreference = 4;

class COVSqlLog : public COVObject, public COVTrxLog {
public:
    // Gives count new row ids for log rows written on conn, drawn inside the transaction conn
    // holds; failing receives the object whose errors tell why.
    using RowIdSource =
        std::function<uint16_t(COVDbConn* conn, int count, CStringArray& rowIds, COVObjectBase*& failing)>;

    explicit COVSqlLog(COVModelPhysDef* model);
    // Discards the entries since the write point and releases the log's SQL object.
    ~COVSqlLog() override;
    COVSqlLog(const COVSqlLog&) = delete;
    COVSqlLog& operator=(const COVSqlLog&) = delete;

    // Takes an SQL object on the log business component (whose own writes are then not logged)
    // and the lengths of its "Log Data n" fields.
    uint16_t Create(COVSqlBCDef* logDef, COVModelPhysDef* model);
    // Where the row ids of log rows come from (the session's generator, on the change's connection).
    void SetRowIdSource(RowIdSource source) { m_rowIdSource = std::move(source); }
    // The id written as the user of a delete; the connection's user name when not set.
    void SetLoginId(const std::string& id) { m_strLoginId = id; }
    // Reads the logging preference on the first call.
    uint16_t InitLoggingState();

    // --- One statement ----------------------------------------------------------------------------
    uint16_t SetTable(const std::string& table);
    uint16_t SetDeleteInfo(const std::string& table, const std::string& rowId);
    // secret: the value is a secret field's; the log row carrying it is masked in the SQL trace
    // (the row itself keeps the value).
    uint16_t AddInsertInfo(const std::string& column, uint16_t dataType, const std::string& value, int secret = 0);
    uint16_t AddUpdateInfo(const std::string& column, uint16_t dataType, const std::string& newValue,
                           const std::string& oldValue, int secret = 0);
    uint16_t AddDeleteInfo(const std::string& column, uint16_t dataType, const std::string& oldValue, int secret = 0);
    // kind 'D' a cascade delete, 'C' a cascade clear, of column in table.
    uint16_t AddCascadeInfo(char kind, const std::string& table, const std::string& column);
    // operation 'E' a set-based DELETE, 'V' a set-based UPDATE, with its bind variables (a secret
    // one masks the log row in the trace).
    uint16_t SetSqlInfo(char operation, const std::string& sql, COVBindVarArray* binds);
    // Keeps the statement's entry (a delete with cascades twice, the second as "F").
    uint16_t SaveStatement();
    void ResetStatement();

    // --- Write points ------------------------------------------------------------------------------
    // Writes the saved entries as log rows on conn, the connection of the change (null: the log's
    // own), so that they are in the change's transaction; unless the session's transaction is
    // open on conn, final is 0 and fewer than MaxTxnBufferSize are saved: then only the write
    // point moves. A change outside the session's transaction while one is open writes only its
    // own entries (those since the write point). A failed write leaves the entries saved.
    uint16_t WriteSavedStatements(int final, COVDbConn* conn = nullptr);
    // The same for the session's transaction, on its connection, the failure's messages copied
    // onto errors.
    uint16_t WriteSavedStatements(int final, COVObjectBase& errors) override;
    // all 0 while the session's transaction is open: the entries since the write point go;
    // otherwise every entry and the parent row id.
    void EmptySavedStatements(int all) override;

    int IsStmtInProgress() const { return m_strTable.empty() ? 0 : 1; }
    // Whether the statement in progress is a delete, to which cascades attach.
    int IsDeleteInProgress() const { return m_chOperation == 'D' && !m_strTable.empty() ? 1 : 0; }
    int IsLoggingEnabled();
    // Whether the log knows if it is on (it learns it on first use; a failure leaves it unknown).
    int IsStateKnown() const { return m_bStateKnown; }
    void EnableLogging() {
        m_bLoggingOn = 1;
        m_bStateKnown = 1;
    }
    void SetRowId(const std::string& rowId) { m_strRowId = rowId; }

    int GetNumSavedStatements() const { return static_cast<int>(m_arrTables.size()); }
    int GetNumSavedSinceWritePoint() const { return m_nSavedSinceWritePoint; }
    const std::string& GetSavedLogData(int index) const { return m_arrLogData[static_cast<size_t>(index)]; }
    const std::string& GetSavedOperation(int index) const { return m_arrOperations[static_cast<size_t>(index)]; }
    const std::string& GetParentRowId() const { return m_strParentRowId; }
    COVSqlObj* GetSqlObj() const { return m_pSqlObj; }
    const std::vector<unsigned>& GetLogDataLengths() const { return m_arrLogDataLengths; }

    // One item of the log data: its length, "*" and the text.
    static std::string Item(const std::string& text);
    // The type letter of a data type.
    static char TypeLetter(uint16_t dataType);
    // Spreads data over fields of these lengths (field n: length - 1 characters and "x"; empty
    // once the data is used up); returns what is left for the long field.
    static std::string SpreadLogData(const std::string& data, const std::vector<unsigned>& lengths,
                                     CStringArray& fields);
    // The statement with the owner's "owner." outside quotes written "&Table_Owner." and each
    // bind variable's placeholder, in order, written "?".
    static std::string NormalizeSql(const std::string& sql, const std::string& owner, const COVBindVarArray* binds);

private:
    uint16_t EnsureState();
    // Whether the session has a transaction open.
    int SessionTransactionOpen() const;
    int MaxTxnBufferSize() const;
    std::string ValueText(uint16_t dataType, const std::string& value) const;
    void AddColumn(const std::string& column, uint16_t dataType);
    void EncodeLogData();
    // Writes the entries from first on, on conn.
    uint16_t WriteEntries(size_t first, int finalBatch, COVDbConn* conn);
    uint16_t BuildLogRow(size_t entry, const std::string& rowId, const std::string& now, COVSqlStmtArray& batch);
    void DropSavedFrom(size_t first);
    std::string LoginId() const;

    int m_bLoggingOn = 0;
    int m_bStateKnown = 0;
    std::string m_strCascadeInfo;
    std::string m_strColumns;
    std::string m_strConflictId;
    std::string m_strLogData;
    std::vector<unsigned> m_arrLogDataLengths;
    std::string m_strModificationNum;
    std::string m_strNewValues;
    int m_nCascades = 0;
    int m_nColumns = 0;
    std::string m_strOldValues;
    char m_chOperation = 0;
    COVModelPhysDef* m_pModel;
    COVSqlObj* m_pSqlObj = nullptr;
    std::string m_strRowId;
    std::string m_strSqlInfo;
    std::string m_strTable;
    std::string m_strUpdated;
    std::string m_strUpdatedBy;
    std::map<std::string, std::string> m_mapColumnsSeen;
    // The statement holds a secret value; per saved entry the same.
    int m_bSecret = 0;
    std::vector<char> m_arrSecret;
    int m_nSavedSinceWritePoint = 0;
    CStringArray m_arrTables, m_arrOperations, m_arrRowIds, m_arrModNums, m_arrConflictIds, m_arrUpdated,
        m_arrUpdatedBy, m_arrLogData;
    std::string m_strParentRowId;

    RowIdSource m_rowIdSource;
    std::string m_strLoginId;
};
