// A batch of write statements handed to the connector in execution order: each statement with
// its bind variables (owned), the table it writes, whether it must change a row (optimistic-lock
// updates) and the index a connector names when the statement violated a unique index.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/bind_var.h"

class COVSqlStmt : public COVObject {
public:
    COVSqlStmt(std::string sql, std::unique_ptr<COVBindVarArray> bindVars, std::string table, int mustAffectRow);

    int m_bMustAffectRow;
    std::unique_ptr<COVBindVarArray> m_pBindVars;  // may be null
    std::string m_strSql;
    std::string m_strTable;                        // may be empty
    std::string m_strIndexName;                    // filled by a connector on a duplicate key
};

class COVSqlStmtArray : public COVObject {
public:
    COVSqlStmtArray();
    ~COVSqlStmtArray() override;
    COVSqlStmtArray(const COVSqlStmtArray&) = delete;
    COVSqlStmtArray& operator=(const COVSqlStmtArray&) = delete;

    void AddSqlStmt(std::string sql, std::unique_ptr<COVBindVarArray> bindVars, const std::string& table,
                    int mustAffectRow);
    void Empty();
    // restart != 0 starts at the first statement, otherwise moves to the next; non-zero while one
    // is returned.
    int EnumSqlStmts(int restart, COVSqlStmt*& stmt);
    // Deletes the last statement; nothing for an empty batch.
    void RemoveSqlStmt();
    int GetNumSqlStmts() const { return static_cast<int>(m_arrStmts.size()); }
    // Beyond the end: null, an empty text, null.
    COVSqlStmt* GetSqlStmt(int index) const;
    const std::string& GetStmtText(int index) const;
    COVBindVarArray* GetStmtBindVarArray(int index) const;
    const std::string& GetMainTableName() const { return m_strMainTableName; }
    void SetMainTableName(const std::string& name) { m_strMainTableName = name; }

private:
    std::string m_strMainTableName;
    std::vector<std::unique_ptr<COVSqlStmt>> m_arrStmts;
    int m_nEnumPos = -1;
};
