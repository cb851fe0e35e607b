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

// Rows are fetched in arrays of at most this many bytes of buffers, each variable counted with
// this much besides its buffer.
constexpr int kFetchBytes = 130000;
constexpr int kVarOverhead = 44;
constexpr int kNoteBufferSize = 2000;
// A number's text from the database may be longer than the field shows (a sign, fifteen digits,
// a point and leading zeros): numbers get at least this much room.
constexpr int kNumberChars = 40;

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
// text is changed where it lies (its room holds the answer: a lone "0" replaces at least a
// point); the new length. Tidying a tidied text leaves it as it is.
size_t TidyEnd(char* value, size_t length, bool numeric) {
    while (length && value[length - 1] == ' ') --length;
    value[length] = '\0';
    if (!numeric) return length;
    const auto* found = static_cast<const char*>(std::memchr(value, '.', length));
    if (!found) return length;
    const size_t point = static_cast<size_t>(found - value);
    for (size_t i = point + 1; i < length; ++i)
        if (!ov::IsAsciiDigit(value[i])) return length;  // an exponent: left as it is
    while (length > point + 1 && value[length - 1] == '0') --length;
    if (length == point + 1) --length;
    if (length == 0 || (length == 1 && (value[0] == '-' || value[0] == '+'))) {
        value[0] = '0';
        length = 1;
    }
    value[length] = '\0';
    return length;
}

// TidyEnd, without a call for most texts: they end in a character neither rule takes away (a
// number's last digit is not a zero).
inline size_t TidyValue(char* value, size_t length, bool numeric, bool text) {
    if (text) {
        value[length] = '\0';
        return length;
    }
    if (length) {
        const char last = value[length - 1];
        if (last != ' ' && (!numeric || (last >= '1' && last <= '9'))) {
            value[length] = '\0';
            return length;
        }
    }
    return TidyEnd(value, length, numeric);
}

void TidyValue(std::string& value, bool numeric, bool text) {
    value.resize(TidyValue(value.data(), value.size(), numeric, text));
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
    m_bNotes = false;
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
            if (c.note) c.longValue.assign(kNoteBufferSize, '\0');
            m_bNotes = m_bNotes || c.note;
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
    m_pResultDA.reset();
    m_nFetchArraySize = 1;
    int bytes = 0;
    bool note = false;
    for (const Column& c : m_cols) {
        bytes += c.bufferSize + kVarOverhead;
        note = note || c.note;
    }
    if (m_nCols == 0 || bytes == 0) return 0;
    m_nFetchArraySize = note ? 1 : std::max(1, kFetchBytes / bytes);
    if (const COVSqlObj* obj = GetSqlObj(); obj && obj->GetDefaultFetchSize() != -1 && !obj->IsForwardOnly())
        m_nFetchArraySize = std::clamp(obj->GetDefaultFetchSize(), 1, m_nFetchArraySize);

    m_pResultDA = conn->AllocDescriptor(m_nCols * m_nFetchArraySize);
    if (!m_pResultDA) return Fail(kWCMsgPrepare);
    for (int row = 0; row < m_nFetchArraySize; ++row)
        for (int col = 0; col < m_nCols; ++col) {
            EsqlVar& v = m_pResultDA->var[row * m_nCols + col];
            const Column& c = m_cols[static_cast<size_t>(col)];
            // The layer puts a date's shown form straight into its buffer where it fits.
            const int type = c.dateKind && !c.note ? ESQL_SHOWN_DATE + c.dateKind - ESQL_DATE : int{ESQL_STRING};
            v.type = static_cast<int16_t>(type);
            v.length = c.bufferSize - 1;
        }
    if (!conn->Api().fillDescriptor(m_pResultDA.get())) {
        m_pResultDA.reset();
        return Fail(kWCMsgPrepare);
    }
    return 0;
}

// --- Execute and fetch -------------------------------------------------------------------------

bool COVWCSqlCursor::FetchBuffer(COVWCDbConn& conn, uint16_t failStatus) {
    EsqlArea* area = conn.GetSqlCA();
    conn.Api().fetch(area, m_strCursorName.c_str(), m_pResultDA.get(), m_nFetchArraySize);
    if (area->code < 0) {
        m_nRowsInBuffer = 0;
        m_bCutInBuffer = false;
        conn.HandleError(failStatus, this);
        return false;
    }
    m_nRowsInBuffer = area->diag[2];
    m_bCutInBuffer = area->diag[3] > 0;
    return true;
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

bool COVWCSqlCursor::CheckRow() {
    for (int col = 0; col < m_nCols; ++col) {
        const Column& c = m_cols[static_cast<size_t>(col)];
        const EsqlVar& v = m_pResultDA->var[m_nCurrentRow * m_nCols + col];
        if (!v.indicator || *v.indicator <= 0 || c.note) continue;
        // Cut, it would read as another value and could be written back so.
        SetErrorMsg(kWCMsgValueTooLong, {c.field ? c.field->GetErrorName() : std::string(),
                                         std::to_string(*v.indicator), std::to_string(c.bufferSize - 1)});
        return false;
    }
    return true;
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
    if (m_bNotes)
        for (Column& c : m_cols) c.assembled = false;
    // The layer counts the values each fetch cut: the rows of a buffer without one need no check.
    if (m_pResultDA && m_bCutInBuffer && !CheckRow()) {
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

bool COVWCSqlCursor::ReadLongValue(int column, const EsqlVar& fetched) {
    COVWCDbConn* conn = WCConn();
    Column& c = m_cols[static_cast<size_t>(column)];
    const auto full = static_cast<size_t>(*fetched.indicator);
    if (c.longValue.size() < full + 1) c.longValue.resize(full + 1);
    size_t offset = strnlen(fetched.data, static_cast<size_t>(fetched.length));
    std::memcpy(c.longValue.data(), fetched.data, offset);
    if (!conn) return false;
    EsqlArea* area = conn->GetSqlCA();
    if (!m_pPieceDA) {
        m_pPieceDA = conn->AllocDescriptor(1);
        if (m_pPieceDA) {
            m_pPieceDA->var[0].type = ESQL_STRING;
            m_pPieceDA->var[0].length = kWCPieceChars;
        }
        if (!m_pPieceDA || !conn->Api().fillDescriptor(m_pPieceDA.get())) {
            m_pPieceDA.reset();
            SetErrorMsg(kWCMsgPiece);
            return false;
        }
    }
    const EsqlVar& piece = m_pPieceDA->var[0];
    while (offset < full) {
        conn->Api().getPiece(area, m_strCursorName.c_str(), column, static_cast<int32_t>(offset), m_pPieceDA.get());
        if (area->code < 0) {
            conn->HandleError(kWCMsgPiece, this);
            return false;
        }
        const auto n = std::min(static_cast<size_t>(std::max(area->diag[2], 0)), full - offset);
        if (n == 0) {
            // The value ends before its length: never handed out short.
            SetErrorMsg(kWCMsgPiece);
            return false;
        }
        std::memcpy(c.longValue.data() + offset, piece.data, n);
        offset += n;
    }
    c.longValue[offset] = '\0';
    c.assembled = true;
    return true;
}

// Inline for the values most columns have; a long note and a date go their own ways.
[[gnu::always_inline]] inline std::string_view COVWCSqlCursor::ValueOf(Column& c, int column, EsqlVar& v) {
    const int32_t indicator = v.indicator ? *v.indicator : 0;
    if (indicator < 0) return "";
    if (indicator > 0 && c.note) return LongValueOf(column, v);
    // The layer put a date's shown form where it fit.
    if (c.dateKind && v.shown) return {v.data, static_cast<size_t>(std::clamp(v.filled, 0, v.length))};
    // The fetched text is tidied in its buffer, which the next fetch fills anew; its length
    // there is the tidied one, so that a value read again reads the same.
    const size_t length = TidyValue(v.data, static_cast<size_t>(std::clamp(v.filled, 0, v.length)), c.numeric, c.text);
    v.filled = static_cast<int32_t>(length);
    if (!c.dateKind || !length || !m_pWCConn) return {v.data, length};
    return ShownDate(c, v.data, length);
}

std::string_view COVWCSqlCursor::LongValueOf(int column, EsqlVar& v) {
    Column& c = m_cols[static_cast<size_t>(column)];
    if (!c.assembled && !ReadLongValue(column, v)) return "";
    c.value = c.longValue.data();
    TidyValue(c.value, c.numeric, c.text);
    return c.value;
}

std::string_view COVWCSqlCursor::ShownDate(Column& c, const char* stored, size_t length) {
    // The shown form is written straight into the column's own buffer.
    EsqlArea* area = m_pWCConn->GetSqlCA();
    m_pWCConn->Api().fromStored(area, c.dateKind, stored, c.shown, static_cast<int32_t>(sizeof c.shown));
    // A text that is no date stays as it is stored.
    if (area->code < 0) return {stored, length};
    const int32_t shown = area->diag[2];
    return {c.shown, shown >= 0 && static_cast<size_t>(shown) < sizeof c.shown ? static_cast<size_t>(shown)
                                                                                : strnlen(c.shown, sizeof c.shown)};
}

void COVWCSqlCursor::GetColTexts(std::string_view* out, int count) {
    const bool row = m_pResultDA && m_nCurrentRow >= 0 && m_nCurrentRow < m_nRowsInBuffer;
    const int values = row ? std::min(count, m_nCols) : 0;
    EsqlVar* vars = row ? m_pResultDA->var + m_nCurrentRow * m_nCols : nullptr;
    Column* cols = m_cols.data();  // read once: the tidied texts' bytes could be anything's
    for (int column = 0; column < values; ++column) out[column] = ValueOf(cols[column], column, vars[column]);
    for (int column = std::max(values, 0); column < count; ++column) out[column] = std::string_view("");
}

std::string_view COVWCSqlCursor::GetColText(int column) {
    if (!m_pResultDA || column < 0 || column >= m_nCols || m_nCurrentRow < 0 || m_nCurrentRow >= m_nRowsInBuffer)
        return "";
    return ValueOf(m_cols[static_cast<size_t>(column)], column, m_pResultDA->var[m_nCurrentRow * m_nCols + column]);
}

// --- Close -----------------------------------------------------------------------------------

uint16_t COVWCSqlCursor::DoClose() {
    m_nRowsInBuffer = 0;
    m_nCurrentRow = -1;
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
