/*
 * Runs record writes against the embedded database and keeps the last prepared write statement, so
 * that a repeat of the same text goes straight to execute. DoWriteRecord begins the operation on
 * the connection, fills m_writeDA from the bind values, rewrites note markers where needed and
 * executes; FinishWriteRecord then ends the transaction. The held statement is known by its
 * number, text, connection and connection generation together, and DropHeldStmt is where all of
 * that is given up.
 */
#include "connectors/sqlany/wc_sql_obj.h"

#include <algorithm>
#include <memory>

#include "connectors/sqlany/wc_db_conn.h"
#include "connectors/sqlany/wc_messages.h"
#include "connectors/sqlany/wc_sql_cursor.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

// The next occurrence of marker at or after from that is not inside a quoted literal (an odd
// number of apostrophes before it).
size_t FindMarker(const std::string& sql, const std::string& marker, size_t from) {
    // Apostrophes are counted from the start of the text, not from the search position, so the
    // parity is right wherever the search resumes. In "a = 'x?' AND b = ?" the first "?" has one
    // apostrophe before it and is passed over; the second has two and is returned.
    for (size_t at = sql.find(marker, from); at != std::string::npos; at = sql.find(marker, at + 1))
        if (std::count(sql.begin(), sql.begin() + static_cast<std::ptrdiff_t>(at), '\'') % 2 == 0) return at;
    return std::string::npos;
}

}  // namespace

COVWCSqlObj::COVWCSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status) : COVSqlObj(def, model, status) {}

COVWCSqlObj::~COVWCSqlObj() { DropHeldStmt(); }

COVWCDbConn* COVWCSqlObj::WCConn() const { return dynamic_cast<COVWCDbConn*>(GetDbConn()); }

void COVWCSqlObj::DropHeldStmt() {
    if (!m_bStmtHeld) return;
    m_bStmtHeld = false;
    m_strHeldSql.clear();
    // A statement of an earlier database connection, or of another connection, is not this one's
    // to drop.
    COVWCDbConn* conn = m_pHeldConn;
    // The held pointer is compared with the current connection before it is used, so a connection
    // this object has left is not touched through it.
    if (conn && conn == WCConn() && m_nHeldGeneration == conn->GetGeneration())
        conn->Api().drop(conn->GetSqlCA(), m_nHeldStmt);
    m_pHeldConn = nullptr;
}

void COVWCSqlObj::Release() {
    DropHeldStmt();
    m_writeDA.reset();
    COVSqlObj::Release();
}

void COVWCSqlObj::CreateSqlCursor(const char* sql, COVSqlCursor*& cursor) {
    // The caller owns the cursor: it leaves this library as a plain pointer.
    cursor = std::make_unique<COVWCSqlCursor>(sql ? sql : "", this, GetDbConn()).release();
}

void COVWCSqlObj::GetBindVarString(std::string& text, int) { text = GetLocalString(kWCTextBindMarker); }

std::string COVWCSqlObj::RewriteNoteMarkers(const std::string& sql, const COVBindVarArray& binds) {
    std::string out;
    size_t pos = 0;
    // Each search starts behind the previous marker, which pairs identical markers with the binds
    // in order. For "a = ?, b = ?" with only bind 1 a note, the first "?" is copied and the second
    // becomes LongTextVarName(1).
    for (int i = 0; i < binds.GetNumBindVars(); ++i) {
        const COVBindVar* bind = binds.GetBindVar(i);
        const std::string& marker = bind->m_strPlaceholder;
        if (marker.empty()) continue;
        const size_t at = FindMarker(sql, marker, pos);
        // With no marker left, the remaining text is copied unchanged after the loop.
        if (at == std::string::npos) break;
        out.append(sql, pos, at - pos);
        out += COVWCDbConn::IsNoteBind(bind) ? COVWCDbConn::LongTextVarName(i) : marker;
        pos = at + marker.size();
    }
    out.append(sql, pos, std::string::npos);
    return out;
}

uint16_t COVWCSqlObj::DoWriteRecord(COVSqlStmt& stmt, unsigned long& rows) {
    rows = 0;
    COVWCDbConn* conn = WCConn();
    if (!conn) return OVWCFailNoConnection(*this);
    // Held until the transaction ends, whichever way.
    conn->BeginOperation(1);
    OVTraceSqlStmt(GetModel(), stmt.m_strSql, stmt.m_pBindVars.get(), "INSERT/UPDATE", 0);
    EsqlArea* area = conn->GetSqlCA();
    const EsqlApi& api = conn->Api();

    COVBindVarArray* binds = stmt.m_pBindVars.get();
    OVWCDescriptor& descriptor = m_writeDA;
    if (uint16_t status = conn->InitBindSqlDA(binds, descriptor, 1, this)) return status;
    const int total = binds ? binds->GetNumBindVars() : 0;
    // Fewer descriptor entries than binds, or no descriptor, is the sign that some values travel
    // outside it, so their markers have to become variables: three binds with used at 2 cause a
    // rewrite.
    const bool rewrite = total > 0 && (!descriptor || descriptor->used < total);
    const std::string rewritten = rewrite ? RewriteNoteMarkers(stmt.m_strSql, *binds) : std::string();
    const std::string& sql = rewrite ? rewritten : stmt.m_strSql;

    if (descriptor) {
        // The comparison uses the text after rewriting, so the names of the long-text variables
        // count as part of it.
        const bool reuse = m_bStmtHeld && m_pHeldConn == conn && m_nHeldGeneration == conn->GetGeneration() &&
                           m_strHeldSql == sql;
        if (!reuse) {
            // The old statement goes first; the held fields are filled only after a successful
            // prepare, so a failed one leaves nothing held.
            DropHeldStmt();
            int32_t number = 0;
            api.prepare(area, sql.c_str(), &number);
            if (area->code < 0) {
                conn->HandleError(kWCMsgPrepare, this);
                return kWCMsgPrepare;
            }
            m_bStmtHeld = true;
            m_nHeldStmt = number;
            m_strHeldSql = sql;
            m_nHeldGeneration = conn->GetGeneration();
            m_pHeldConn = conn;
        }
        api.execute(area, m_nHeldStmt, descriptor.get());
    } else {
        api.executeImmediate(area, sql.c_str());
    }

    const int32_t code = area->code;
    // 100: no row was touched, which the engine checks where a row must be.
    if (code >= 0 && code != 101) {
        // A negative count is raised to 0, as the conversion to unsigned would turn it into a huge
        // number.
        rows = static_cast<unsigned long>(std::max(area->diag[2], 0));
        return 0;
    }
    if (code == ESQL_DUPLICATE_KEY) {
        stmt.m_strIndexName = area->arg;
        return Fail(kWCMsgDuplicateKey, {stmt.m_strIndexName});
    }
    conn->HandleError(kWCMsgWrite, this);
    return kWCMsgWrite;
}

uint16_t COVWCSqlObj::FinishWriteRecord(int rollback) {
    COVWCDbConn* conn = WCConn();
    // Without a connection there is nothing to roll back, so that succeeds, while a commit has to
    // report the failure.
    if (!conn) return rollback ? 0 : OVWCFailNoConnection(*this);
    return conn->EndWriteTransaction(rollback, kWCMsgWrite, this);
}
