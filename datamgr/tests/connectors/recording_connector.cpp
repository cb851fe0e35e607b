// The recording test connector: a connector library whose connection, cursors and SQL objects
// answer from a script of rows and record every call in order (recording_connector.h), so that
// the engine's call order can be tested without a database. Linked once complete and once per
// missing entry (each hiding one entry, datamgr/CMakeLists.txt); it counts the calls of its
// entries and lets the test choose what init and create give.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "datamgr/model/data_source.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/connectors/recording_connector.h"

namespace {

RecConnScript g_script;

std::atomic<int> g_inits{0};
std::atomic<int> g_exits{0};
std::atomic<int> g_creates{0};
int g_initResult = 0;
uint16_t g_createStatus = 0;
bool g_createHandsBackObject = true;
std::atomic<COVSqlBCDef*> g_lastDefinition{nullptr};

CStringArray ValuesOf(const COVBindVarArray* binds) {
    CStringArray values;
    if (binds)
        for (int i = 0; i < binds->GetNumBindVars(); ++i) values.push_back(binds->GetBindVar(i)->m_strValue);
    return values;
}

// "call text [v1, v2]", the bind values only when there are any.
std::string CallText(const std::string& call, const std::string& text, const CStringArray& values = {}) {
    std::string line = call + " " + text;
    if (!values.empty()) {
        line += " [";
        for (size_t i = 0; i < values.size(); ++i) line += (i ? ", " : "") + values[i];
        line += "]";
    }
    return line;
}

// The scripted failure of a call, set on errors; 0 when it passes. A failure scripted as a lost
// connection marks conn lost.
uint16_t Failure(const char* call, COVObjectBase& errors, COVDbConn* conn = nullptr) {
    uint16_t status = g_script.TakeFailure(call);
    if (status) errors.SetErrorMsg(status, (std::string("the recording connector refused ") + call).c_str());
    if (status && conn && g_script.LosesConnection(call)) conn->m_bConnected = 0;
    return status;
}

class COVRecSqlCursor : public COVSqlCursor {
public:
    COVRecSqlCursor(const std::string& sql, COVSqlObj* sqlObj, COVDbConn* conn)
        : COVSqlCursor(sql, sqlObj, conn), m_strText(sql) {
        g_script.Record("create cursor " + m_strText);
    }
    ~COVRecSqlCursor() override { g_script.Record("delete cursor " + m_strText); }

    uint16_t PrepareStmt() override {
        g_script.Record("prepare " + m_strText);
        return Failure("prepare", *this, GetDbConn());
    }
    uint16_t ExecuteStmt(COVBindVarArray* binds) override {
        const CStringArray values = ValuesOf(binds);
        g_script.Record(CallText("execute", m_strText, values));
        if (uint16_t status = Failure("execute", *this, GetDbConn())) return status;
        m_rows = g_script.RowsFor(m_strText, values);
        m_nRow = -1;
        return 0;
    }
    int FetchNextRecord() override {
        if (const auto [after, status] = g_script.FetchFailure(); status && m_nRow + 1 == after) {
            g_script.Record("fetch " + m_strText + " -> -1");
            SetErrorMsg(status);
            return -1;
        }
        const int fetched = m_nRow + 1 < static_cast<int>(m_rows.size()) ? 1 : 0;
        if (fetched) ++m_nRow;
        g_script.Record("fetch " + m_strText + " -> " + std::to_string(fetched));
        return fetched;
    }
    const char* GetColValue(int column) override {
        if (m_nRow < 0 || m_nRow >= static_cast<int>(m_rows.size())) return "";
        const auto& row = m_rows[static_cast<size_t>(m_nRow)];
        if (column < 0 || column >= static_cast<int>(row.size())) return "";
        return row[static_cast<size_t>(column)].c_str();
    }
    void GetNumCols(int& count) override {
        count = 0;
        for (const auto& row : m_rows) count = std::max(count, static_cast<int>(row.size()));
    }
    int GetNumRowsLeft(long& rows) override {
        if (!g_script.GetRowsLeftKnown()) return COVSqlCursor::GetNumRowsLeft(rows);
        rows = static_cast<long>(m_rows.size()) - m_nRow - 1;
        return 1;
    }
    uint16_t DoClose() override {
        g_script.Record("close " + m_strText);
        return Failure("close", *this);
    }

private:
    std::string m_strText;
    std::vector<RecConnScript::Row> m_rows;
    int m_nRow = -1;
};

class COVRecDbConn : public COVDbConn {
public:
    COVRecDbConn(const char* connect, const char* user, const char* password, COVModelPhysDef* model,
                 COVDataSource* dataSource)
        : COVDbConn(connect ? connect : "", user ? user : "", password ? password : "", model, dataSource) {
        m_bConnected = 1;
    }
    ~COVRecDbConn() override {
        // The cached cursors are this library's: they go while it is still loaded.
        COVDbConn::Empty();
    }

    uint16_t DoBeginTransaction() override {
        g_script.Record("begin");
        return Failure("begin", *this);
    }
    uint16_t DoEndTransaction(int rollback) override {
        g_script.Record(rollback ? "rollback" : "commit");
        return Failure(rollback ? "rollback" : "commit", *this);
    }
    uint16_t DoSetDirtyReads(int on) override {
        g_script.Record(on ? "dirty reads on" : "dirty reads off");
        return Failure("dirty", *this);
    }
    uint16_t ReConnect() override {
        g_script.Record("reconnect");
        if (uint16_t status = Failure("reconnect", *this)) return status;
        m_bConnected = 1;
        return COVDbConn::ReConnect();
    }
    int ReConnectSupported() override { return g_script.GetReconnectSupported(); }
};

class COVRecSqlObj : public COVSqlObj {
public:
    COVRecSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status) : COVSqlObj(def, model, status) {}

    uint16_t FinishWriteRecord(int rollback) override {
        g_script.Record(rollback ? "finish rollback" : "finish commit");
        return Failure("finish", *this);
    }
    uint16_t GetSqlStyle() const override { return g_script.GetSqlStyle(); }
    uint16_t WriteRecordArray(COVSqlStmtArray& batch) override {
        if (g_script.GetRecordBatches()) g_script.Record("batch " + std::to_string(batch.GetNumSqlStmts()));
        return COVSqlObj::WriteRecordArray(batch);
    }
    void CreateSqlCursor(const char* sql, COVSqlCursor*& cursor) override {
        // The caller owns the cursor: it leaves this library as a plain pointer.
        cursor = std::make_unique<COVRecSqlCursor>(sql ? sql : "", this, GetDbConn()).release();
    }

protected:
    void GetBindVarString(std::string& text, int number) override { text = ":" + std::to_string(number); }
    uint16_t DoWriteRecord(COVSqlStmt& stmt, unsigned long& rows) override {
        g_script.Record(CallText("write", stmt.m_strSql, ValuesOf(stmt.m_pBindVars.get())));
        rows = 0;
        if (uint16_t status = Failure("write", *this, GetDbConn())) return status;
        rows = g_script.GetWriteRows();
        return 0;
    }
};

}  // namespace

extern "C" {

int QRXSqlDLLInit() {
    ++g_inits;
    return g_initResult;
}

uint16_t QRXCreateSqlObj(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj) {
    ++g_creates;
    g_lastDefinition = definition;
    sqlObj = nullptr;
    if (g_createStatus && !g_createHandsBackObject) return g_createStatus;
    uint16_t status = 0;
    // The caller owns the object: it leaves this library as a plain pointer.
    sqlObj = std::make_unique<COVRecSqlObj>(definition, model, status).release();
    if (status) return status;
    if (g_createStatus) sqlObj->SetErrorMsg(g_createStatus, "from the connector");
    return g_createStatus;
}

uint16_t QRXSqlObjLogon(const char* connectString, const char* user, const char* password, COVModelPhysDef* model,
                        COVDataSource* dataSource, COVDbConn*& conn) {
    g_script.Record(std::string("logon ") + (user ? user : "") + "@" + (connectString ? connectString : ""));
    // Like a real connector, the connection is handed out even when it refuses the logon.
    conn = std::make_unique<COVRecDbConn>(connectString, user, password, model, dataSource).release();
    if (uint16_t status = g_script.GetLogonStatus()) {
        conn->SetErrorMsg(status, "the recording connector refused the logon");
        return status;
    }
    return 0;
}

void QRXSqlDLLExit() { ++g_exits; }

RecConnScript* RecConnGetScript() { return &g_script; }

// Controls of the entry tests.
void TestConnReset(int initResult, uint16_t createStatus, int createHandsBackObject) {
    g_inits = g_exits = g_creates = 0;
    g_initResult = initResult;
    g_createStatus = createStatus;
    g_createHandsBackObject = createHandsBackObject != 0;
    g_lastDefinition = nullptr;
}
int TestConnInits() { return g_inits; }
int TestConnExits() { return g_exits; }
int TestConnCreates() { return g_creates; }
void* TestConnLastDefinition() { return g_lastDefinition; }
}

// The exported entries have exactly the types the data source binds them with.
static_assert(std::is_same_v<decltype(&QRXSqlDLLInit), QRXSqlDLLInitProc>);
static_assert(std::is_same_v<decltype(&QRXCreateSqlObj), QRXCreateSqlObjProc>);
static_assert(std::is_same_v<decltype(&QRXSqlObjLogon), QRXSqlObjLogonProc>);
static_assert(std::is_same_v<decltype(&QRXSqlDLLExit), QRXSqlDLLExitProc>);
