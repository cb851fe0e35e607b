// Helpers of the connector's tests: the connector library (loaded once, reached through its
// entries), small business-component definitions, bind values, one write through the SQL
// object's write path, and a probe of the throttle lock of a data source.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/datum.h"
#include "common/tests/test_messages.h"
#include "connectors/sqlany/utllock.h"
#include "datamgr/model/data_source.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "outside/sqlany/esql.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace conntest {

// The connector library and the entries the tests call directly.
struct Connector {
    std::unique_ptr<ov::Library> lib;
    std::string error;
    QRXSqlObjLogonProc logon = nullptr;
    QRXCreateSqlObjProc create = nullptr;
    void (*setApi)(const EsqlApi*) = nullptr;
};

inline Connector& Library() {
    static Connector c = [] {
        Connector made;
        made.lib = ov::Library::Load("sqlanyconn.dll", made.error);
        if (made.lib) {
            made.logon = made.lib->EntryAs<QRXSqlObjLogonProc>(kQRXSqlObjLogonEntry);
            made.create = made.lib->EntryAs<QRXCreateSqlObjProc>(kQRXCreateSqlObjEntry);
            made.setApi = made.lib->EntryAs<void (*)(const EsqlApi*)>("SqlAnyConnSetEsqlApi");
        }
        return made;
    }();
    return c;
}

struct FieldSpec {
    const char* name;
    const char* column;
    uint16_t type = DTYPE_TEXT;
    int length = 30;
};

// A business component "Test" on table with exactly these fields (no system fields), so that a
// hand-written select list names them in order.
inline std::unique_ptr<COVSqlBCDef> Def(std::initializer_list<FieldSpec> fields, const std::string& table = "T") {
    auto def = std::make_unique<COVSqlBCDef>();
    def->m_name = "Test";
    def->m_tableName = table;
    for (const FieldSpec& f : fields) {
        COVSqlFieldDef* field = def->AddField(f.name, f.column, f.type, 0, 0, 0, table, "");
        if (field) field->m_textLength = f.length;
    }
    return def;
}

// A SQL object of the connector for def, on conn.
inline std::unique_ptr<COVSqlObj> SqlObj(COVSqlBCDef& def, COVDbConn* conn, COVModelPhysDef* model = nullptr) {
    COVSqlObj* obj = nullptr;
    EXPECT_EQ(Library().create(&def, model, obj), 0);
    std::unique_ptr<COVSqlObj> owned(obj);
    if (owned && conn) owned->m_pDbConn = conn;
    return owned;
}

struct Bind {
    const char* field;  // null: a value without a field
    std::string value;
};

inline std::unique_ptr<COVBindVarArray> Binds(COVSqlObj& obj, const std::vector<Bind>& values) {
    auto binds = std::make_unique<COVBindVarArray>();
    for (const Bind& b : values) {
        COVSqlField* field = nullptr;
        if (b.field) {
            EXPECT_EQ(obj.GetSqlField(b.field, field), 0) << b.field;
        }
        binds->AddBindVar(b.value, field, "?");
    }
    return binds;
}

// The SQL object's write of one statement (the engine's WriteRecordArray calls it per statement).
struct WriteAccess : COVSqlObj {
    using COVSqlObj::DoWriteRecord;
};

struct Written {
    uint16_t status = 0;
    unsigned long rows = 0;
    std::string index;  // the index a duplicate key names
};

inline Written Write(COVSqlObj& obj, const std::string& sql, const std::vector<Bind>& values = {}) {
    COVSqlStmt stmt(sql, values.empty() ? nullptr : Binds(obj, values), "T", 0);
    Written w;
    w.status = (obj.*(&WriteAccess::DoWriteRecord))(stmt, w.rows);
    w.index = stmt.m_strIndexName;
    return w;
}

// Every row of a query through a cursor of the SQL object: prepared, executed with the binds and
// fetched to the end; status is the first failure (then the rows read before it).
struct Rows {
    uint16_t status = 0;
    std::vector<std::vector<std::string>> rows;
    std::vector<uint16_t> messages;
};

// A copy of the built sample whose user's password is hashed at the least cost.
inline bool CopySample(const std::string& folder, std::string& password, std::string& error) {
    return storetest::CopySample(folder, password, error) &&
           storetest::HashSamplePasswordCheaply(ov::JoinPath(folder, "orvane.db"), password, error);
}

// The texts of every message on an object's error stack, a line each.
inline std::string AllText(COVObjectBase& o) {
    std::string all;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; o.GetErrorMsg(i, number, text, more); ++i) all += text + "\n";
    return all;
}

inline Rows Query(COVSqlObj& obj, const std::string& sql, const std::vector<Bind>& values = {}) {
    Rows out;
    COVSqlCursor* made = nullptr;
    obj.CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    if (!cursor) {
        out.status = 1;
        return out;
    }
    auto binds = values.empty() ? nullptr : Binds(obj, values);
    out.status = cursor->Prepare();
    if (!out.status) out.status = cursor->Execute(binds.get());
    int columns = 0;
    cursor->GetNumCols(columns);
    int fetched = 0;
    while (!out.status && (fetched = cursor->NextRecord()) == 1) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.emplace_back(cursor->GetColValue(c));
        out.rows.push_back(std::move(row));
    }
    if (fetched < 0) out.status = cursor->GetErrorCode();
    out.messages = MessageNumbers(*cursor);
    return out;
}

// True while a connection of the data source holds a side of its throttle lock, named by the
// session's log-on text and the data source.
inline bool ThrottleHeld(const std::string& dataSource, const std::string& logonText = "") {
    utl_lock* probe = utl_lock_create((logonText + "\\" + dataSource + "\\throttle").c_str(), 1, 10);
    EXPECT_TRUE(probe);
    const bool free = utl_lock_exclusive(probe, 0) == 1;
    utl_lock_close(probe);
    return !free;
}

}  // namespace conntest
