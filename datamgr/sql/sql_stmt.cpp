/*
 * Keeps a batch of statements in the order added and hands them out by index or through one shared
 * cursor. The batch owns its statements, so a returned pointer dies with RemoveSqlStmt or Empty.
 */
#include "datamgr/sql/sql_stmt.h"

#include <utility>

COVSqlStmt::COVSqlStmt(std::string sql, std::unique_ptr<COVBindVarArray> bindVars, std::string table, int mustAffectRow)
    : m_bMustAffectRow(mustAffectRow ? 1 : 0),
      m_pBindVars(std::move(bindVars)),
      m_strSql(std::move(sql)),
      m_strTable(std::move(table)) {}

COVSqlStmtArray::COVSqlStmtArray() = default;
COVSqlStmtArray::~COVSqlStmtArray() = default;

void COVSqlStmtArray::AddSqlStmt(std::string sql, std::unique_ptr<COVBindVarArray> bindVars, const std::string& table,
                                 int mustAffectRow) {
    m_arrStmts.push_back(std::make_unique<COVSqlStmt>(std::move(sql), std::move(bindVars), table, mustAffectRow));
}

// The main table name is kept.
void COVSqlStmtArray::Empty() {
    m_arrStmts.clear();
    m_nEnumPos = -1;
}

int COVSqlStmtArray::EnumSqlStmts(int restart, COVSqlStmt*& stmt) {
    // Since the cursor rests at -1, a first call without restart also gives statement 0; with two
    // statements, the third call reaches 2 and returns 0.
    m_nEnumPos = restart ? 0 : m_nEnumPos + 1;
    stmt = GetSqlStmt(m_nEnumPos);
    return stmt ? 1 : 0;
}

void COVSqlStmtArray::RemoveSqlStmt() {
    if (!m_arrStmts.empty()) m_arrStmts.pop_back();
}

COVSqlStmt* COVSqlStmtArray::GetSqlStmt(int index) const {
    if (index < 0 || index >= GetNumSqlStmts()) return nullptr;
    return m_arrStmts[index].get();
}

const std::string& COVSqlStmtArray::GetStmtText(int index) const {
    // Static, so the returned reference outlives the call.
    static const std::string kNone;
    const COVSqlStmt* stmt = GetSqlStmt(index);
    return stmt ? stmt->m_strSql : kNone;
}

COVBindVarArray* COVSqlStmtArray::GetStmtBindVarArray(int index) const {
    const COVSqlStmt* stmt = GetSqlStmt(index);
    // Null means either no such statement or one without bind variables.
    return stmt ? stmt->m_pBindVars.get() : nullptr;
}
