// COVWCSqlObj, the SQL object of the embedded-database connector: ANSI joins (style 1), "?" as
// every bind placeholder, cursors of its own class, and writes run on its connection inside the
// transaction that the connection's write lock guards. A write statement whose text repeats is
// executed again without a new prepare; notes are written through the connection's long-text
// variables, which stand in the statement in place of their markers.
#pragma once
#include <cstdint>
#include <string>

#include "connectors/sqlany/wc_db_conn.h"
#include "datamgr/sql/sql_obj.h"

class COVWCDbConn;

class COVWCSqlObj : public COVSqlObj {
public:
    COVWCSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status);
    // Drops the held write statement while its connection still has it.
    ~COVWCSqlObj() override;

    // Commit (27537 when it fails, then rolled back), or roll back; the write lock is released.
    uint16_t FinishWriteRecord(int rollback) override;
    uint16_t GetSqlStyle() const override { return 1; }
    // Drops the held write statement, then the base's Release.
    void Release() override;
    void CreateSqlCursor(const char* sql, COVSqlCursor*& cursor) override;

    // The statement text with each note's marker replaced by its long-text variable: each bind
    // value takes the next occurrence of its marker, passing over those inside quoted literals.
    static std::string RewriteNoteMarkers(const std::string& sql, const COVBindVarArray& binds);

protected:
    void GetBindVarString(std::string& text, int number) override;
    uint16_t DoWriteRecord(COVSqlStmt& stmt, unsigned long& rows) override;

private:
    COVWCDbConn* WCConn() const;
    void DropHeldStmt();

    bool m_bStmtHeld = false;
    int32_t m_nHeldStmt = 0;
    std::string m_strHeldSql;
    int m_nHeldGeneration = 0;
    COVWCDbConn* m_pHeldConn = nullptr;  // the connection the held statement belongs to
    // The bind descriptor of the last write, filled again by the next one.
    OVWCDescriptor m_writeDA;
};
