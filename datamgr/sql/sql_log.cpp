/*
 * Collects row changes and set-based statements as encoded log entries and turns them into INSERT
 * statements for the log's business component. A change builds up in scalar members, table first;
 * SaveStatement encodes it, appends it to a set of parallel arrays and clears the scalars.
 * WriteSavedStatements decides which tail of those arrays is due, and WriteEntries draws row ids,
 * has BuildLogRow build the rows and sends them in batches. The count of entries since the last
 * write point tells a change's own entries from earlier ones. While logging is off, the builder
 * methods succeed without storing anything.
 */
#include "datamgr/sql/sql_log.h"

#include <algorithm>
#include <cctype>

#include "common/date_value.h"
#include "common/datum.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "platform/core/text.h"

namespace {

// Tested with "greater than" after a row is added, so a batch goes out once it holds 101
// statements: 250 rows are sent as 101, 101 and 48.
constexpr int kLogBatchLimit = 100;
// Ends in a period because it replaces the owner together with the owner's period: with owner DBO,
// "DBO.T1" becomes "&Table_Owner.T1".
constexpr const char* kOwnerMarker = "&Table_Owner.";

// The cast is needed because isalnum is undefined for negative arguments, and a plain char may be
// negative for bytes above 127.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

}  // namespace

COVSqlLog::COVSqlLog(COVModelPhysDef* model) : m_pModel(model) {}

// EmptySavedStatements asks the model whether a transaction is open, so the model has to outlive
// this object.
COVSqlLog::~COVSqlLog() {
    EmptySavedStatements(0);
    if (m_pSqlObj) m_pSqlObj->Release();
}

// May be called again: the new SQL object is fetched before the old one is released, so a failure
// leaves the previous object and field lengths in use. A null model keeps the one given to the
// constructor.
uint16_t COVSqlLog::Create(COVSqlBCDef* logDef, COVModelPhysDef* model) {
    if (model) m_pModel = model;
    if (!logDef || !m_pModel) return Fail(OVMSG_SQLLOG_NO_BUSCOMP, {GetLocalString(OVSTR_SQLLOG_BUSCOMP)});
    // Log rows are not logged themselves.
    logDef->m_bLogChanges = 0;
    COVDataSource* source = nullptr;
    if (uint16_t status = m_pModel->GetDataSource(logDef->m_dataSourceName, source)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    COVSqlObj* obj = nullptr;
    if (uint16_t status = source->CreateSqlObj(logDef, m_pModel, obj)) {
        SetErrorMsg(status, nullptr, source);
        return status;
    }
    if (m_pSqlObj) m_pSqlObj->Release();
    m_pSqlObj = obj;
    m_arrLogDataLengths.clear();
    // The first missing number ends the search, so with fields 1, 2 and 4 only two lengths are
    // kept. Index n in the array therefore stands for "Log Data n+1", which BuildLogRow relies on.
    // A negative length becomes 0 before the conversion to unsigned, which would otherwise make it
    // huge.
    for (int n = 1;; ++n) {
        COVSqlFieldDef* field = nullptr;
        if (!logDef->GetSqlFieldDef("Log Data " + std::to_string(n), field) || !field) break;
        m_arrLogDataLengths.push_back(static_cast<unsigned>(std::max(field->GetTextLength(), 0)));
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlLog::InitLoggingState() {
    if (m_bStateKnown) return 0;
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return Fail(27953);
    int on = 0;
    if (uint16_t status = state->GetSystemPreference(kSqlLogPreference, on)) {
        SetErrorMsg(status, nullptr, state);
        return status;
    }
    m_bLoggingOn = on ? 1 : 0;
    // Set last, so a failed read is tried again on the next call. After a success the preference
    // is not read again, and a later change to it goes unnoticed by this object.
    m_bStateKnown = 1;
    return 0;
}

uint16_t COVSqlLog::EnsureState() { return m_bStateKnown ? 0 : InitLoggingState(); }

// The status is dropped here: when the preference can't be read the answer is 0, because the
// switch is turned on only together with the known flag.
int COVSqlLog::IsLoggingEnabled() {
    EnsureState();
    return m_bLoggingOn;
}

// --- Encoding ---------------------------------------------------------------------------------

// Lengths count characters, so that a reader of the text sees the same counts whatever the
// bytes of its characters.
std::string COVSqlLog::Item(const std::string& text) { return std::to_string(ov::CharCount(text)) + "*" + text; }

char COVSqlLog::TypeLetter(uint16_t dataType) {
    switch (dataType) {
        case DTYPE_DATE: return 'D';
        case DTYPE_TIME: return 'T';
        case DTYPE_DATETIME: return 'S';
        default: return 'C';
    }
}

// Only the lengths are compared, not the content. With a date form of 10 characters, a
// 10-character date-time value gets a blank and the midnight text, while a 19-character one passes
// unchanged.
std::string COVSqlLog::ValueText(uint16_t dataType, const std::string& value) const {
    // A date-time value that holds only a date gets midnight, so the reader always sees both.
    if (dataType == DTYPE_DATETIME && ov::CharCount(value) == ov::CharCount(GetLocalString(OVSTR_SQLLOG_DATE_ONLY)))
        return value + " " + GetLocalString(OVSTR_SQLLOG_MIDNIGHT);
    return value;
}

// A text column NAME is stored as "5*CNAME". The counter later also serves as the length of the
// new and old value lists, so a caller must append one value to each list its operation uses for
// every column added here.
void COVSqlLog::AddColumn(const std::string& column, uint16_t dataType) {
    m_strColumns += Item(std::string(1, TypeLetter(dataType)) + column);
    ++m_nColumns;
}

// Works in two passes, owner first and placeholders second. An empty owner skips the first pass
// and null binds the second.
std::string COVSqlLog::NormalizeSql(const std::string& sql, const std::string& owner, const COVBindVarArray* binds) {
    std::string text;
    if (owner.empty()) {
        text = sql;
    } else {
        const std::string prefix = owner + ".";
        bool quoted = false;
        for (size_t i = 0; i < sql.size();) {
            if (sql[i] == '\'') {
                // A doubled quote inside a literal flips the flag twice, so the scan is still
                // inside the literal afterwards.
                quoted = !quoted;
                text += sql[i++];
                continue;
            }
            // The owner as a whole name only: a longer name that ends with it is left alone.
            if (!quoted && sql.compare(i, prefix.size(), prefix) == 0 && (i == 0 || !IsNameChar(sql[i - 1]))) {
                text += kOwnerMarker;
                i += prefix.size();
                continue;
            }
            text += sql[i++];
        }
    }
    if (!binds) return text;
    size_t from = 0;
    for (int i = 0; i < binds->GetNumBindVars(); ++i) {
        const std::string& placeholder = binds->GetBindVar(i)->m_strPlaceholder;
        if (placeholder.empty()) continue;
        // Searching on from the last replacement pairs placeholders with binds by position, even
        // when several share the same text. A placeholder that isn't found ends the pass and
        // leaves the rest of the text as it is.
        const size_t at = text.find(placeholder, from);
        if (at == std::string::npos) break;
        text.replace(at, placeholder.size(), "?");
        from = at + 1;
    }
    return text;
}

// Fills the fields in order and reserves one byte of each for the "x". With lengths 4 and 3,
// "abcdefg" gives "abcx" and "dex" and returns "fg". A character too wide for the room left moves
// to the next field: two 2-byte characters and a length of 4 put just one of them, plus the "x",
// in the first field.
std::string COVSqlLog::SpreadLogData(const std::string& data, const std::vector<unsigned>& lengths,
                                     CStringArray& fields) {
    fields.assign(lengths.size(), std::string());
    size_t used = 0;
    for (size_t n = 0; n < lengths.size() && used < data.size(); ++n) {
        // A field's length is in bytes, as its column's; it takes whole characters only, so that
        // a field never ends inside one.
        const size_t room = lengths[n] > 1 ? lengths[n] - 1 : 0;
        size_t end = used;
        for (size_t next = end; end < data.size() && (next = ov::NextChar(data, end)) - used <= room;) end = next;
        fields[n] = data.substr(used, end - used) + "x";
        used = end;
    }
    return used < data.size() ? data.substr(used) : std::string();
}

// --- One statement ------------------------------------------------------------------------------

uint16_t COVSqlLog::SetTable(const std::string& table) {
    if (uint16_t status = EnsureState()) return status;
    // Nothing is kept while logging is off, so IsStmtInProgress goes on answering 0.
    if (m_bLoggingOn) m_strTable = table;
    return 0;
}

uint16_t COVSqlLog::SetDeleteInfo(const std::string& table, const std::string& rowId) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    m_chOperation = 'D';
    m_strRowId = rowId;
    m_strTable = table;
    // A delete brings no LAST_UPD or LAST_UPD_BY values from which to take the time and user, as
    // an update does, so the clock and the login id supply them.
    COVDateTime now;
    now.SetToNow();
    m_strUpdated = now.GetString();
    m_strUpdatedBy = LoginId();
    return 0;
}

// Sorts the columns: those describing the change itself go to members of their own and become
// separate fields of the log row, the others go into the log data. ROW_ID is skipped without being
// stored, so the row id has to arrive through SetRowId.
uint16_t COVSqlLog::AddInsertInfo(const std::string& column, uint16_t dataType, const std::string& value,
                                  int secret) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    m_chOperation = 'I';
    // The map refuses a column it already holds, so a duplicate fails before anything is appended
    // and the column and value lists stay in step. Columns that are not put in the log data are
    // checked too.
    if (!m_mapColumnsSeen.emplace(column, value).second) return Fail(OVMSG_SQLLOG_INSERT_TWICE, {column, m_strTable});
    // An empty value reveals nothing, so it does not cause masking.
    if (secret && !value.empty()) m_bSecret = 1;
    if (column == "CREATED") {
        m_strUpdated = value;
    } else if (column == "CREATED_BY") {
        m_strUpdatedBy = value;
    } else if (column == "MODIFICATION_NUM") {
        m_strModificationNum = value;
    } else if (column == "CONFLICT_ID") {
        m_strConflictId = value;
    } else if (column != "ROW_ID" && column != "LAST_UPD" && column != "LAST_UPD_BY") {
        AddColumn(column, dataType);
        m_strNewValues += Item(ValueText(dataType, value));
    }
    return 0;
}

// Unlike an insert, the time and user come from LAST_UPD and LAST_UPD_BY. For the columns with
// members of their own the old value is dropped; for the others both lists grow by one item, which
// keeps them aligned with the column list.
uint16_t COVSqlLog::AddUpdateInfo(const std::string& column, uint16_t dataType, const std::string& newValue,
                                  const std::string& oldValue, int secret) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    m_chOperation = 'U';
    if (!m_mapColumnsSeen.emplace(column, newValue).second)
        return Fail(OVMSG_SQLLOG_UPDATE_TWICE, {column, m_strTable});
    // Either side is enough: clearing a secret still puts its old value in the log data.
    if (secret && (!newValue.empty() || !oldValue.empty())) m_bSecret = 1;
    if (column == "LAST_UPD") {
        m_strUpdated = newValue;
    } else if (column == "LAST_UPD_BY") {
        m_strUpdatedBy = newValue;
    } else if (column == "MODIFICATION_NUM") {
        m_strModificationNum = newValue;
    } else if (column == "CONFLICT_ID") {
        m_strConflictId = newValue;
    } else {
        AddColumn(column, dataType);
        m_strNewValues += Item(ValueText(dataType, newValue));
        m_strOldValues += Item(ValueText(dataType, oldValue));
    }
    return 0;
}

uint16_t COVSqlLog::AddDeleteInfo(const std::string& column, uint16_t dataType, const std::string& oldValue,
                                  int secret) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    m_chOperation = 'D';
    if (secret && !oldValue.empty()) m_bSecret = 1;
    AddColumn(column, dataType);
    m_strOldValues += Item(ValueText(dataType, oldValue));
    return 0;
}

// Does not set the operation: the cascades are encoded only if the statement is a delete when it
// is saved. The counter counts pairs, so kind D, table T1 and column PAR_ID add "3*DT1" and
// "6*PAR_ID" but raise it by one.
uint16_t COVSqlLog::AddCascadeInfo(char kind, const std::string& table, const std::string& column) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    m_strCascadeInfo += Item(std::string(1, kind) + table) + Item(column);
    ++m_nCascades;
    return 0;
}

// Call SetTable first, because a bind variable without a field is logged under the current table.
// The text is appended rather than replaced, so a second call before ResetStatement would put two
// statements into one entry.
uint16_t COVSqlLog::SetSqlInfo(char operation, const std::string& sql, COVBindVarArray* binds) {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    const std::string owner = m_pSqlObj ? m_pSqlObj->GetTableOwner() : std::string();
    m_strSqlInfo += Item(NormalizeSql(sql, owner, binds));
    const int count = binds ? binds->GetNumBindVars() : 0;
    m_strSqlInfo += Item("B" + std::to_string(count));
    for (int i = 0; i < count; ++i) {
        const COVBindVar* bind = binds->GetBindVar(i);
        std::string table = m_strTable;
        // Defaults for a bind variable that has no field: it is described as a text value for the
        // ROW_ID of the statement's table.
        std::string column = "ROW_ID";
        char letter = 'C';
        if (COVSqlField* field = bind->m_pField) {
            COVSqlFieldDef* def = field->GetDef();
            COVSqlObj* owner = field->GetSqlObj();
            const std::string alias = field->GetTableName();
            COVJoinDef* join = nullptr;
            table = owner ? owner->GetBaseTable() : m_strTable;
            // If the field's table name is the alias of a join, the real table comes from the join
            // definition: the intersection table name if there is one, then the source table, then
            // the joined table. Otherwise the base table stands.
            if (owner && owner->GetBCDef() && owner->GetBCDef()->GetJoinDef(alias, join) && join)
                table = !join->m_interTableName.empty() ? join->m_interTableName
                        : !join->m_sourceTable.empty()   ? join->m_sourceTable
                                                         : join->m_tableName;
            column = def ? def->m_colName : std::string();
            letter = TypeLetter(field->GetDataType());
        }
        m_strSqlInfo += Item(table) + Item(std::string(1, letter) + column) + Item(bind->m_strValue);
        if (bind->m_bSecret) m_bSecret = 1;
    }
    m_chOperation = operation;
    return 0;
}

// Joins the collected pieces in a fixed order. An update of text column NAME from A to B gives
// "2*C1", "5*CNAME", "2*N1", "1*B", "2*O1", "1*A", written without separators; the length prefixes
// are what lets a reader split them.
void COVSqlLog::EncodeLogData() {
    m_strLogData.clear();
    if (m_chOperation == 'E' || m_chOperation == 'V') {
        m_strLogData = m_strSqlInfo;
        return;
    }
    const std::string count = std::to_string(m_nColumns);
    m_strLogData = Item("C" + count) + m_strColumns;
    if (m_chOperation == 'I' || m_chOperation == 'U') m_strLogData += Item("N" + count) + m_strNewValues;
    if (m_chOperation == 'U' || m_chOperation == 'D') m_strLogData += Item("O" + count) + m_strOldValues;
    if (m_chOperation == 'D' && m_nCascades > 0)
        m_strLogData += Item("F" + std::to_string(m_nCascades)) + m_strCascadeInfo;
}

uint16_t COVSqlLog::SaveStatement() {
    if (uint16_t status = EnsureState()) return status;
    if (!m_bLoggingOn) return 0;
    // Appends to every parallel array at once, so that one index means the same entry in all of
    // them. A new per-entry array must be added here and in DropSavedFrom.
    auto save = [this](char operation) {
        ++m_nSavedSinceWritePoint;
        m_arrTables.push_back(m_strTable);
        // An operation of 0 becomes an empty string, not a string holding a null character.
        m_arrOperations.push_back(operation ? std::string(1, operation) : std::string());
        m_arrRowIds.push_back(m_strRowId);
        m_arrModNums.push_back(m_strModificationNum);
        m_arrConflictIds.push_back(m_strConflictId);
        m_arrUpdated.push_back(m_strUpdated);
        m_arrUpdatedBy.push_back(m_strUpdatedBy);
        m_arrLogData.push_back(m_strLogData);
        m_arrSecret.push_back(m_bSecret ? 1 : 0);
    };
    if (m_chOperation != 'F') EncodeLogData();
    save(m_chOperation);
    // The second entry repeats the same log data and also counts as saved since the write point,
    // so a delete with cascades raises that count by two.
    if (m_chOperation == 'D' && m_nCascades > 0) save('F');
    ResetStatement();
    return 0;
}

// Clears the current statement only; the saved entries, the write-point count, the parent row id
// and the login id stay.
void COVSqlLog::ResetStatement() {
    m_strCascadeInfo.clear();
    m_strColumns.clear();
    m_strConflictId.clear();
    m_strLogData.clear();
    m_strModificationNum.clear();
    m_strNewValues.clear();
    m_nCascades = 0;
    m_nColumns = 0;
    m_strOldValues.clear();
    m_chOperation = 0;
    m_strRowId.clear();
    m_strSqlInfo.clear();
    m_strTable.clear();
    m_strUpdated.clear();
    m_strUpdatedBy.clear();
    m_mapColumnsSeen.clear();
    m_bSecret = 0;
}

// --- Write points ---------------------------------------------------------------------------------

int COVSqlLog::SessionTransactionOpen() const { return m_pModel && m_pModel->GetTrxDbConn() ? 1 : 0; }

// With the fallback of 1000, a non-final call on the session's connection just moves the write
// point at 999 entries and writes at 1000.
int COVSqlLog::MaxTxnBufferSize() const {
    const COVProductConfig* config = m_pModel ? m_pModel->GetProductConfig() : nullptr;
    return config ? config->m_maxTxnBufferSize : 1000;
}

// The connection is asked on each call, so the result is empty when neither an id nor a connection
// exists.
std::string COVSqlLog::LoginId() const {
    if (!m_strLoginId.empty()) return m_strLoginId;
    COVDbConn* conn = m_pSqlObj ? m_pSqlObj->GetDbConn() : nullptr;
    return conn ? conn->GetUserName() : std::string();
}

uint16_t COVSqlLog::WriteSavedStatements(int final, COVDbConn* conn) {
    // An unknown state means nothing was saved, since SaveStatement settles the state before it
    // stores an entry.
    if (!m_bStateKnown || !m_bLoggingOn) return 0;
    if (!conn && m_pSqlObj) conn = m_pSqlObj->GetDbConn();
    const int inTxn = m_pModel && m_pModel->IsTrxDbConn(conn) ? 1 : 0;
    const size_t count = m_arrTables.size();
    if (inTxn && !final && GetNumSavedStatements() < MaxTxnBufferSize()) {
        m_nSavedSinceWritePoint = 0;
        return 0;
    }
    // The entries before the write point wait for the commit of the session's transaction; this
    // change's own go now, with a parent row id of their own.
    const size_t first = !inTxn && SessionTransactionOpen() ? count - static_cast<size_t>(m_nSavedSinceWritePoint) : 0;
    if (first < count) {
        std::string waiting;
        // Setting the parent id aside makes WriteEntries draw a new one; the swap afterwards puts
        // the waiting one back, on failure too.
        if (first > 0) waiting.swap(m_strParentRowId);
        const uint16_t status = WriteEntries(first, final || !inTxn, conn);
        if (first > 0) m_strParentRowId.swap(waiting);
        // Returning before DropSavedFrom leaves the write-point count intact, so
        // EmptySavedStatements(0) can still tell the failed change's entries from the earlier
        // ones.
        if (status) return status;
    }
    DropSavedFrom(first);
    if (first == 0) m_strParentRowId.clear();
    return 0;
}

uint16_t COVSqlLog::WriteSavedStatements(int final, COVObjectBase& errors) {
    // Without an open session transaction the connection passed is null, and the other overload
    // falls back to the log's own.
    const uint16_t status = WriteSavedStatements(final, m_pModel ? m_pModel->GetTrxDbConn() : nullptr);
    if (status) errors.SetErrorMsg(status, nullptr, this);
    return status;
}

void COVSqlLog::EmptySavedStatements(int all) {
    // While the session's transaction is open the entries before the write point belong to
    // writes that stay, however many there are: only the failed write's own entries go.
    if (!all && SessionTransactionOpen()) {
        // With 5 saved and 2 since the write point, the first 3 stay. The parent row id is left
        // alone here, unlike in the full clear below.
        DropSavedFrom(static_cast<size_t>(GetNumSavedStatements() - m_nSavedSinceWritePoint));
        return;
    }
    DropSavedFrom(0);
    m_strParentRowId.clear();
}

// Cuts the parallel arrays to the same length. The entries that remain then count as lying before
// the write point; passing the current number of entries drops nothing and just resets that count.
void COVSqlLog::DropSavedFrom(size_t first) {
    for (CStringArray* arr : {&m_arrTables, &m_arrOperations, &m_arrRowIds, &m_arrModNums, &m_arrConflictIds,
                              &m_arrUpdated, &m_arrUpdatedBy, &m_arrLogData})
        if (arr->size() > first) arr->resize(first);
    if (m_arrSecret.size() > first) m_arrSecret.resize(first);
    m_nSavedSinceWritePoint = 0;
}

uint16_t COVSqlLog::WriteEntries(size_t first, int finalBatch, COVDbConn* conn) {
    if (!m_pSqlObj) return Fail(OVMSG_SQLLOG_NO_BUSCOMP, {GetLocalString(OVSTR_SQLLOG_BUSCOMP)});
    // The rows go on the change's connection, whichever data source the log's component has.
    struct OnConnection {
        COVSqlObj* obj;
        COVDbConn* own;
        // Runs on every return path, so the SQL object gets its own connection back after a
        // failure as well.
        ~OnConnection() { obj->m_pDbConn = own; }
    } onConnection{m_pSqlObj, m_pSqlObj->m_pDbConn};
    if (conn) m_pSqlObj->m_pDbConn = conn;
    const size_t count = m_arrTables.size();
    // Every id at once, on the change's connection: the parent's when there is none yet, and one
    // per row but the last of a final batch, which takes the parent's.
    const bool parentNeeded = m_strParentRowId.empty();
    const size_t rows = count - first;
    // Three entries in a final batch without a parent id need 1 + 3 - 1 = 3 ids: the first becomes
    // the parent's, the next two go to the first two rows, and the last row takes the parent's. A
    // single final row whose parent id is already known needs none.
    const size_t needed = (parentNeeded ? 1 : 0) + rows - (finalBatch && rows > 0 ? 1 : 0);
    CStringArray ids;
    if (needed > 0) {
        COVObjectBase* failing = nullptr;
        const int wanted = static_cast<int>(needed);
        const uint16_t status =
            m_rowIdSource ? m_rowIdSource(m_pSqlObj->m_pDbConn, wanted, ids, failing) : OVMSG_SQLID_FAILED;
        // The loop below indexes the ids without checking, so a source that reports success with a
        // different number is treated as failed.
        if (!status && ids.size() != needed) return Fail(OVMSG_SQLID_FAILED);
        if (status) {
            SetErrorMsg(status, nullptr, failing);
            return status;
        }
    }
    size_t nextId = 0;
    if (parentNeeded) m_strParentRowId = ids[nextId++];
    // Read once, so the rows of this call share the same Created and Updated time.
    COVDateTime clock;
    clock.SetToNow();
    const std::string now = clock.GetString();
    COVSqlStmtArray batch;
    for (size_t i = first; i < count; ++i) {
        const std::string& rowId = finalBatch && i + 1 == count ? m_strParentRowId : ids[nextId++];
        if (uint16_t status = BuildLogRow(i, rowId, now, batch)) return status;
        if (batch.GetNumSqlStmts() > kLogBatchLimit) {
            if (uint16_t status = m_pSqlObj->WriteRecordArray(batch)) {
                SetErrorMsg(status, nullptr, m_pSqlObj);
                return status;
            }
            // Without this the rows just written would be sent again with the next batch.
            batch.Empty();
        }
    }
    if (batch.GetNumSqlStmts() > 0) {
        if (uint16_t status = m_pSqlObj->WriteRecordArray(batch)) {
            SetErrorMsg(status, nullptr, m_pSqlObj);
            return status;
        }
    }
    return 0;
}

// Lists the row as pairs of field name and value, then turns them into one INSERT added to the
// batch. "Mod Id" and "Conflict Id" belong to the log row itself and start at 0; the "Transaction"
// fields carry those of the logged change.
uint16_t COVSqlLog::BuildLogRow(size_t entry, const std::string& rowId, const std::string& now,
                                COVSqlStmtArray& batch) {
    std::vector<std::pair<std::string, std::string>> values = {
        {"Id", rowId},
        {"Created", now},
        {"Created By", LoginId()},
        {"Updated", now},
        {"Updated By", LoginId()},
        {"Mod Id", "0"},
        {"Conflict Id", "0"},
        {"Item", m_arrTables[entry]},
        {"Operation", m_arrOperations[entry]},
        {"Transaction Row Id", m_arrRowIds[entry]},
        {"Transaction Mod Id", m_arrModNums[entry]},
        {"Transaction Conflict Id", m_arrConflictIds[entry]},
        {"Transaction Updated", m_arrUpdated[entry]},
        {"Transaction Updated By", m_arrUpdatedBy[entry]},
        {"Parent Row Id", m_strParentRowId},
    };
    // The node number is the part of the parent id before its first dash: "1-ABC" gives "1".
    // Without a dash, or with one in front, the value is empty and the column is left out.
    const size_t dash = m_strParentRowId.find('-');
    values.emplace_back("Node Number", dash == std::string::npos || dash == 0 ? std::string()
                                                                             : m_strParentRowId.substr(0, dash));
    COVTableDef* tableDef = nullptr;
    // If the table has no definition in the store, the flag is omitted rather than written as "N".
    if (COVDataMgrState* state = COVDataMgrState::GetState(); state && state->GetDefStore() &&
                                                              state->GetDefStore()->GetTableDef(m_arrTables[entry], tableDef) &&
                                                              tableDef)
        values.emplace_back("File Flag", tableDef->m_bSwitch1 ? "Y" : "N");
    CStringArray fields;
    const std::string rest = SpreadLogData(m_arrLogData[entry], m_arrLogDataLengths, fields);
    for (size_t n = 0; n < fields.size(); ++n) values.emplace_back("Log Data " + std::to_string(n + 1), fields[n]);
    if (!rest.empty()) {
        values.emplace_back("Log Data Long", rest);
        // Counted in characters, like the lengths in the log data, whereas the split above works
        // in bytes.
        values.emplace_back("Log Data Long Length", std::to_string(ov::CharCount(rest)));
    }

    const std::string& base = m_pSqlObj->GetBaseTable();
    std::string columns;
    std::string placeholders;
    BindVarsPtr binds;
    for (auto& [name, value] : values) {
        COVSqlField* field = nullptr;
        // The INSERT names a single table, so fields the component lacks and fields on joined
        // tables are passed over.
        if (!m_pSqlObj->IsSqlField(name, field) || field->GetTableName() != base) continue;
        if (value.empty()) continue;
        std::string text = value;
        // Remembers where this field's bind variables begin, so that masking leaves those of
        // earlier fields readable. The array may not exist until a value needs it.
        const int before = binds ? binds->GetNumBindVars() : 0;
        if (uint16_t status = field->ValueToPhys(text, binds, 0, 1)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        // The log data of a secret value is bound as secret: the trace shows it masked.
        if (m_arrSecret[entry] && name.rfind("Log Data", 0) == 0 && name != "Log Data Long Length" && binds)
            binds->MarkSecretFrom(before);
        // Column and value text are added in the same pass, which keeps the two lists and the bind
        // variables in the same order.
        columns += (columns.empty() ? "" : ",") + std::string("\n      ") + field->GetDef()->m_colName;
        placeholders += (placeholders.empty() ? "" : ",") + std::string(" ") + text;
    }
    const std::string sql = "\n INSERT INTO" + m_pSqlObj->QualTableName(base) + " (" + columns + ")\nVALUES (" +
                            placeholders + ")\n";
    // The bind variables move into the batch along with the statement that refers to them and are
    // not usable here afterwards.
    batch.AddSqlStmt(sql, std::move(binds), base, 0);
    return 0;
}
