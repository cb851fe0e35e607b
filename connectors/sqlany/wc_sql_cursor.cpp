#include "connectors/sqlany/wc_sql_cursor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/datum.h"
#include "connectors/sqlany/wc_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/text.h"

namespace {

// A fetch asks for as many rows as would fill at most this many bytes at the columns' lengths
// (a note counted as 2000), each column counted with this much besides.
constexpr int kFetchBytes = 130000;
constexpr int kVarOverhead = 44;
constexpr int kNoteBufferSize = 2000;
// A number's text from the database may be longer than the field shows (a sign, fifteen digits,
// a point and leading zeros): numbers get at least this much room.
constexpr int kNumberChars = 40;
// The most room a row is begun with before its values are known (COVRowMaker::Begin): a chunk's
// rows leave at most this much of it unused.
constexpr size_t kRowMostBound = 2048;

// Cursor names are never reused within the process.
std::atomic<unsigned> g_cursorNumber{0};

// The query lock for the time of one layer call or a few.
class QueryOperation {
public:
    explicit QueryOperation(COVWCDbConn& conn) : m_conn(conn) { m_conn.BeginOperation(0); }
    ~QueryOperation() { m_conn.EndOperation(0); }
    QueryOperation(const QueryOperation&) = delete;
    QueryOperation& operator=(const QueryOperation&) = delete;

private:
    COVWCDbConn& m_conn;
};

// Trailing blanks of a number or a date go (a text keeps its own, as the database compares
// them); a number loses the zeros after its point, and the point when nothing follows it. The
// text itself is not changed: a number that keeps nothing but a sign reads as a lone "0".
// Tidying a tidied text leaves it as it is.
std::string_view TidyEnd(const char* value, size_t length, bool numeric) {
    while (length && value[length - 1] == ' ') --length;
    if (!numeric) return {value, length};
    const auto* found = static_cast<const char*>(std::memchr(value, '.', length));
    if (!found) return {value, length};
    const size_t point = static_cast<size_t>(found - value);
    for (size_t i = point + 1; i < length; ++i)
        if (!ov::IsAsciiDigit(value[i])) return {value, length};  // an exponent: left as it is
    while (length > point + 1 && value[length - 1] == '0') --length;
    if (length == point + 1) --length;
    if (length == 0 || (length == 1 && (value[0] == '-' || value[0] == '+'))) return "0";
    return {value, length};
}

// TidyEnd, without a call for most texts: they end in a character neither rule takes away (a
// number's last digit is not a zero).
[[gnu::always_inline]] inline std::string_view TidyValue(const char* value, size_t length, bool numeric) {
    if (length) {
        const char last = value[length - 1];
        if (last != ' ' && (!numeric || (last >= '1' && last <= '9'))) return {value, length};
    }
    return TidyEnd(value, length, numeric);
}

}  // namespace

COVWCSqlCursor::COVWCSqlCursor(const std::string& sql, COVSqlObj* sqlObj, COVDbConn* conn)
    : COVSqlCursor(sql, sqlObj, conn), m_pWCConn(dynamic_cast<COVWCDbConn*>(conn)) {}

COVWCSqlCursor::~COVWCSqlCursor() {
    COVWCDbConn* conn = WCConn();
    if (!conn || !IsCurrent(conn)) return;
    EsqlArea* area = conn->GetSqlCA();
    if (m_bOpen && conn->m_bConnected) conn->Api().close(area, m_strCursorName.c_str());
    conn->Api().drop(area, m_nStmt);
}


bool COVWCSqlCursor::IsCurrent(const COVWCDbConn* conn) const {
    return conn && m_bStmtPrepared && m_nStmtGeneration == conn->GetGeneration();
}

// --- Prepare ---------------------------------------------------------------------------------

void COVWCSqlCursor::CollectColumns() {
    m_cols.clear();
    COVSqlObj* obj = GetSqlObj();
    const COVSqlBCDef* def = obj ? obj->GetBCDef() : nullptr;
    if (def) {
        // The fields of the engine's select list, in its order: inactive, multi-valued,
        // calculated and translated fields are not in it.
        COVSqlField* field = nullptr;
        int position = 0;
        for (int more = obj->EnumAllSqlFields(1, kSelectListFilter, field, position); more;
             more = obj->EnumAllSqlFields(0, kSelectListFilter, field, position)) {
            COVSqlFieldDef* fd = field->GetDef();
            if (!fd) continue;
            if (m_strExtTable.empty()) {
                if (obj->GetExtensionType() == 2 && fd->m_bExtensionField) continue;
                // Fields the object numbered out of its select list (inactive ones) are not in it.
                if (field->m_nColumn < 0) continue;
            } else if (!fd->m_bExtensionField || !ov::EqualsNoCase(fd->m_tableName, m_strExtTable)) {
                continue;
            }
            Column c;
            c.field = field;
            c.note = fd->m_dataType == DTYPE_NOTE;
            c.numeric = OVWCIsNumberType(fd->m_dataType);
            c.dateKind = OVWCDateKind(fd->m_dataType);
            c.text = !c.numeric && !c.dateKind;
            c.bufferSize = c.note      ? kNoteBufferSize
                           : c.numeric ? std::max(fd->GetTextLength(), kNumberChars) + 1
                                       : fd->GetTextLength() + 1;
            m_cols.push_back(std::move(c));
        }
    }
    m_nCols = static_cast<int>(m_cols.size());
}

uint16_t COVWCSqlCursor::PrepareStmt() {
    COVWCDbConn* conn = WCConn();
    if (!conn) return OVWCFailNoConnection(*this);
    EsqlArea* area = conn->GetSqlCA();
    {
        QueryOperation operation(*conn);
        if (IsCurrent(conn)) conn->Api().drop(area, m_nStmt);
        m_bStmtPrepared = false;
        conn->Api().prepare(area, m_strSql.c_str(), &m_nStmt);
        if (area->code < 0) {
            conn->HandleError(kWCMsgPrepare, this);
            return kWCMsgPrepare;
        }
        m_bStmtPrepared = true;
        m_nStmtGeneration = conn->GetGeneration();
    }

    CollectColumns();
    m_nFetchArraySize = 1;
    int bytes = 0;
    bool note = false;
    size_t most = 0;
    m_fetchColumns.clear();
    m_made.clear();
    for (const Column& c : m_cols) {
        bytes += c.bufferSize + kVarOverhead;
        note = note || c.note;
        // The layer hands a date's shown form where it fits the field.
        const int type = c.dateKind && !c.note ? ESQL_SHOWN_DATE + c.dateKind - ESQL_DATE : int{ESQL_STRING};
        m_fetchColumns.push_back({static_cast<int16_t>(type), c.bufferSize - 1});
        // A note has no length it could pass; a text keeps its trailing blanks.
        m_made.push_back({c.note ? INT32_MAX : c.bufferSize - 1,
                          c.numeric ? Kind::number : c.dateKind && !c.note ? Kind::date : Kind::text});
        most += c.dateKind ? std::max(static_cast<size_t>(c.bufferSize - 1), sizeof c.shown)
                           : static_cast<size_t>(c.bufferSize - 1);
    }
    // Without a note, a row's texts take at most the columns' lengths (a date the connector shows
    // its shown form's room): that much room serves every row while it is a small part of a chunk.
    m_nRowMost = !note && most <= kRowMostBound ? most : 0;
    if (m_nCols == 0 || bytes == 0) return 0;
    m_nFetchArraySize = note ? 1 : std::max(1, kFetchBytes / bytes);
    if (const COVSqlObj* obj = GetSqlObj(); obj && obj->GetDefaultFetchSize() != -1 && !obj->IsForwardOnly())
        m_nFetchArraySize = std::clamp(obj->GetDefaultFetchSize(), 1, m_nFetchArraySize);
    return 0;
}

// --- Execute and fetch -------------------------------------------------------------------------

bool COVWCSqlCursor::FetchBuffer(COVWCDbConn& conn, uint16_t failStatus) {
    EsqlArea* area = conn.GetSqlCA();
    // The rows of the last buffer are the row cache's now, or never handed out.
    m_maker.Release();
    m_rows.clear();
    m_nTooLongRow = -1;
    conn.Api().fetchRows(area, m_strCursorName.c_str(), m_fetchColumns.data(), m_nCols, m_nFetchArraySize,
                         &COVWCSqlCursor::TakeRow, this);
    if (area->code < 0) {
        m_nRowsInBuffer = 0;
        m_rows.clear();
        conn.HandleError(failStatus, this);
        return false;
    }
    m_nRowsInBuffer = std::min(area->diag[2], static_cast<int32_t>(m_rows.size()));
    return true;
}

void COVWCSqlCursor::TakeRow(void* cursor, const EsqlValue* values, int32_t count) {
    static_cast<COVWCSqlCursor*>(cursor)->MakeRow(values, count);
}

void COVWCSqlCursor::TooLong(int column, const EsqlValue& v) {
    // The field's length is in bytes, as its column holds the text and a write counts it.
    m_nTooLongRow = static_cast<int>(m_rows.size());
    m_nTooLongColumn = column;
    m_nTooLongBytes = static_cast<size_t>(v.bytes);
    m_rows.emplace_back();
}

void COVWCSqlCursor::MakeRow(const EsqlValue* values, int32_t count) {
    const size_t row = m_rows.size();
    // The rows after a value too long are never handed out; nor is one past the rows asked for.
    if (m_nTooLongRow >= 0 || row >= static_cast<size_t>(m_nFetchArraySize)) {
        m_rows.emplace_back();
        return;
    }
    const Made* made = m_made.data();  // read once: the texts' bytes could be anything's
    const int n = std::min(static_cast<int>(count), m_nCols);
    // Room for the texts as the columns' lengths bound them, else as the values are (a date the
    // connector shows may take its shown form's room).
    size_t most = m_nRowMost;
    if (!most)
        for (int col = 0; col < n; ++col)
            most += static_cast<size_t>(values[col].bytes) + (made[col].kind == Kind::date ? sizeof(Column::shown) : 0);
    const size_t views = static_cast<size_t>(m_nFetchArraySize) * static_cast<size_t>(m_nCols);
    if (m_rowViews.size() < views) m_rowViews.resize(views);
    // Each text goes into the row as it is converted: nothing is copied twice.
    COVRowWriter writer = m_maker.Begin(m_nCols, most, m_rowViews.data() + row * static_cast<size_t>(m_nCols));
    for (int col = 0; col < n; ++col) {
        const EsqlValue& v = values[col];
        // NULL is empty; a text is as stored, and so is a date the layer put in its shown form.
        std::string_view view(v.data, static_cast<size_t>(v.bytes));
        if (v.bytes > made[col].limit && !v.shown) {
            // Cut, it would read as another value and could be written back so; the row begun
            // takes nothing.
            TooLong(col, v);
            return;
        }
        if (made[col].kind != Kind::text && !view.empty() && !v.shown) {
            view = TidyValue(view.data(), view.size(), made[col].kind == Kind::number);
            if (made[col].kind == Kind::date && !view.empty() && m_pWCConn)
                view = ShownDate(m_cols[static_cast<size_t>(col)], view);
        }
        writer.Put(col, view);
    }
    for (int col = n; col < m_nCols; ++col) writer.Put(col, {});
    m_rows.push_back(m_maker.End(writer));
}

uint16_t COVWCSqlCursor::ExecuteStmt(COVBindVarArray* binds) {
    COVWCDbConn* conn = WCConn();
    if (!conn) return OVWCFailNoConnection(*this);
    EsqlArea* area = conn->GetSqlCA();
    QueryOperation operation(*conn);
    m_nRowsInBuffer = 0;
    m_nCurrentRow = -1;
    if (m_bOpen) {
        // Executed again without a close: the cursor of the last execution goes first.
        m_bOpen = false;
        if (IsCurrent(conn)) conn->Api().close(area, m_strCursorName.c_str());
    }
    // A statement of an earlier database connection is gone, and its number may be another's now.
    if (!IsCurrent(conn)) return Fail(kWCMsgQuery);

    const std::string number = std::to_string(++g_cursorNumber);
    const std::string& pattern = GetLocalString(kWCTextCursorName);
    m_strCursorName = pattern.find("%1") == std::string::npos ? pattern + number : ov::ReplaceAll(pattern, "%1", number);

    conn->Api().declare(area, m_strCursorName.c_str(), m_nStmt);
    if (area->code < 0) {
        conn->HandleError(kWCMsgQuery, this);
        return kWCMsgQuery;
    }
    if (uint16_t status = conn->InitBindSqlDA(binds, m_pBindDA, 0, this)) return status;
    conn->Api().open(area, m_strCursorName.c_str(), m_pBindDA.get());
    if (area->code < 0) {
        conn->HandleError(kWCMsgQuery, this);
        return kWCMsgQuery;
    }
    m_bOpen = true;
    if (!FetchBuffer(*conn, kWCMsgQuery)) return kWCMsgQuery;
    return 0;
}

int COVWCSqlCursor::FetchNextRecord() {
    if (m_nRowsInBuffer <= 0) return 0;
    if (m_nCurrentRow + 1 >= m_nRowsInBuffer) {
        // A buffer that was not full held the last rows.
        if (m_nRowsInBuffer < m_nFetchArraySize) return 0;
        COVWCDbConn* conn = WCConn();
        if (!conn || !m_bOpen) return 0;
        {
            QueryOperation operation(*conn);
            if (!FetchBuffer(*conn, kWCMsgQuery)) return -1;
        }
        if (m_nRowsInBuffer == 0) return 0;
        m_nCurrentRow = 0;
    } else {
        ++m_nCurrentRow;
    }
    m_bTaken = false;
    if (m_nCurrentRow == m_nTooLongRow) {
        const Column& c = m_cols[static_cast<size_t>(m_nTooLongColumn)];
        SetErrorMsg(kWCMsgValueTooLong, {c.field ? c.field->GetErrorName() : std::string(),
                                         std::to_string(m_nTooLongBytes), std::to_string(c.bufferSize - 1)});
        m_nRowsInBuffer = 0;
        return -1;
    }
    return 1;
}

int COVWCSqlCursor::GetNumRowsLeft(long& rows) {
    rows = std::max(0, m_nRowsInBuffer - m_nCurrentRow - 1);
    return m_nRowsInBuffer < m_nFetchArraySize ? 1 : 0;
}

// --- Values ----------------------------------------------------------------------------------

std::string_view COVWCSqlCursor::ShownDate(Column& c, std::string_view stored) {
    // The conversion reads a terminated text; the shown form goes into the column's own room.
    c.stored.assign(stored);
    EsqlArea* area = m_pWCConn->GetSqlCA();
    m_pWCConn->Api().fromStored(area, c.dateKind, c.stored.c_str(), c.shown, static_cast<int32_t>(sizeof c.shown));
    // A text that is no date stays as it is stored.
    if (area->code < 0) return stored;
    const int32_t shown = area->diag[2];
    return {c.shown, shown >= 0 && static_cast<size_t>(shown) < sizeof c.shown ? static_cast<size_t>(shown)
                                                                                : strnlen(c.shown, sizeof c.shown)};
}

const char* COVWCSqlCursor::CurrentBlock() const {
    if (m_nCurrentRow < 0 || m_nCurrentRow >= m_nRowsInBuffer) return nullptr;
    return m_rows[static_cast<size_t>(m_nCurrentRow)].block;
}

void COVWCSqlCursor::GetColTexts(std::string_view* out, int count) {
    const std::string_view* views = CurrentBlock() ? m_rows[static_cast<size_t>(m_nCurrentRow)].views : nullptr;
    const int values = views ? std::clamp(count, 0, m_nCols) : 0;
    std::copy(views, views + values, out);
    for (int column = values; column < count; ++column) out[column] = std::string_view("");
}

std::string_view COVWCSqlCursor::GetColText(int column) {
    if (!CurrentBlock() || column < 0 || column >= m_nCols) return "";
    return m_rows[static_cast<size_t>(m_nCurrentRow)].views[column];
}

const char* COVWCSqlCursor::GetColValue(int column) {
    if (column < 0 || column >= m_nCols) return "";
    std::string& value = m_cols[static_cast<size_t>(column)].value;
    value.assign(GetColText(column));
    return value.c_str();
}

COVMadeRow COVWCSqlCursor::TakeMadeRow() {
    if (m_bTaken || !CurrentBlock()) return {};
    m_bTaken = true;
    return m_rows[static_cast<size_t>(m_nCurrentRow)];
}

// --- Close -----------------------------------------------------------------------------------

uint16_t COVWCSqlCursor::DoClose() {
    m_nRowsInBuffer = 0;
    m_nCurrentRow = -1;
    m_rows.clear();
    m_maker.Release();
    if (!m_bOpen) return 0;
    m_bOpen = false;
    COVWCDbConn* conn = WCConn();
    if (!conn || !conn->m_bConnected || !IsCurrent(conn)) return 0;
    EsqlArea* area = conn->GetSqlCA();
    conn->Api().close(area, m_strCursorName.c_str());
    if (area->code < 0) {
        conn->HandleError(kWCMsgClose, this);
        return kWCMsgClose;
    }
    return 0;
}
