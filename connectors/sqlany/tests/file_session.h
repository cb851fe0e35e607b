// Helpers of the tests that run the SQL object through the connector on a real SQLite file: the
// file made from statements with its user, a logged-on session of the data manager on a fixture
// repository, and the layer's calls with a fault injected into the n-th prepare, execute or
// commit.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/record.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace conntest {

using Table = std::vector<std::vector<std::string>>;

inline constexpr const char* kFileUser = "writer";
inline constexpr const char* kFilePassword = "kestrel-9";

// The database file name in folder, with the user and the statements run and committed.
inline std::string MakeDatabaseFile(const std::string& folder, const std::string& name,
                                    const std::vector<std::string>& statements) {
    const std::string file = ov::JoinPath(folder, name);
    std::string error;
    EXPECT_TRUE(ov::WriteFileBytes(file, "", error)) << error;
    EXPECT_TRUE(esql::SetUserPassword(file, kFileUser, kFilePassword, esql::HashCost::minimal, error)) << error;
    EsqlArea area{};
    EXPECT_EQ(esql_init(&area), 1);
    const std::string parameters =
        std::string("UID=") + kFileUser + ";PWD=" + kFilePassword + ";DBF=" + file + ";OWNER=ORV";
    esql_connect(&area, parameters.c_str());
    EXPECT_EQ(area.code, 0);
    for (const std::string& sql : statements) {
        esql_execute_immediate(&area, sql.c_str());
        EXPECT_GE(area.code, 0) << sql;
    }
    esql_commit(&area);
    esql_fini(&area);
    return file;
}

// The configuration of one data source on the file, owner ORV.
inline std::string FileConfigText(const std::string& databaseFile) {
    return "[Orvane]\nApplicationName = Test App\nDataSource = Local\n"
           "[DataSources]\nLocal = Local Test\n"
           "[Local]\nDLL = sqlanyconn.dll\nSqlStyle = ANSI\nConnectString = " +
           databaseFile + "\nTableOwner = ORV\n";
}

// One session on the file: the data manager, the model on a repository of the data manager's
// test fixtures (datamgr/tests/fixtures/<repository>.rdef), logged on.
// Further connections (other database sessions on the same file) come from the connector's
// logon entry.
class FileSession {
public:
    FileSession(const std::string& configFile, const std::string& repository) {
        m_started = QRXUtilDLLInit("ENU") == 0;
        EXPECT_TRUE(m_started);
        m_config = std::make_unique<COVProductConfig>();
        EXPECT_EQ(m_config->ReadFile(configFile.c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::BuildDir() + "/datamgr/fixtures/" + repository + ".rep");
        EXPECT_EQ(m_model->Load(m_config.get()), 0) << AllText(*m_model);
        EXPECT_EQ(m_model->GetDataSource("", m_source), 0);
        if (!m_source) return;
        EXPECT_EQ(m_source->Init(), 0) << AllText(*m_source);
        COVSqlBCDef::SetDataSourceFinder([this](const std::string&) -> const COVDataSource* { return m_source; });
        EXPECT_EQ(m_model->Logon(m_source, kFileUser, kFilePassword, m_conn), 0) << AllText(*m_model);
    }
    ~FileSession() {
        m_objects.clear();
        m_conns.clear();
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        m_model.reset();
        m_config.reset();
        if (m_started) QRXUtilDLLExit();
    }
    FileSession(const FileSession&) = delete;
    FileSession& operator=(const FileSession&) = delete;

    // Another connection to the file.
    COVDbConn* NewConn() {
        COVDbConn* conn = nullptr;
        EXPECT_EQ(Library().logon(m_source->m_connectString.c_str(), kFileUser, kFilePassword, m_model.get(),
                                            m_source, conn),
                  0);
        m_conns.emplace_back(conn);
        return conn;
    }
    // A new SQL object of the business component on the session's connection, owned by the
    // caller until it is released.
    COVSqlObj* NewObj(const std::string& busComp) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(COVDataMgrState::GetState()->GetDefStore()->GetSqlBCDef(busComp, def, 1, 0), 0);
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_source->CreateSqlObj(def, m_model.get(), obj), 0) << AllText(*m_source);
        return obj;
    }
    // An SQL object of the business component on conn (the session's own when null), owned by
    // the session.
    COVSqlObj& Obj(const std::string& busComp, COVDbConn* conn = nullptr) {
        COVSqlObj* obj = NewObj(busComp);
        if (conn) obj->m_pDbConn = conn;
        m_objects.emplace_back(obj);
        return *obj;
    }
    COVDbConn* Conn() const { return m_conn; }

    // The rows of a query of text columns, read on a connection of its own.
    Table Read(const std::string& sql, int columns) {
        static const char* const kNames[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
        if (!m_reader) m_reader = NewConn();
        auto def = std::make_unique<COVSqlBCDef>();
        def->m_name = "Reader";
        for (int i = 0; i < columns && i < 6; ++i) def->AddField(kNames[i], kNames[i], DTYPE_TEXT, 0, 0, 0, "", "");
        std::unique_ptr<COVSqlObj> obj = SqlObj(*def, m_reader, m_model.get());
        Rows read = Query(*obj, sql);
        EXPECT_EQ(read.status, 0) << sql;
        obj->FinishWriteRecord(1);
        return read.rows;
    }

private:
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
    COVDbConn* m_conn = nullptr;
    std::vector<std::unique_ptr<COVDbConn>> m_conns;
    std::vector<std::unique_ptr<COVSqlObj>> m_objects;
    COVDbConn* m_reader = nullptr;
};

// The standard columns of every table, for CREATE TABLE statements.
inline constexpr const char* kSystemColumns =
    "ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, CREATED TEXT, CREATED_BY VARCHAR(15), LAST_UPD TEXT,"
    " LAST_UPD_BY VARCHAR(15), MODIFICATION_NUM NUMERIC NOT NULL, CONFLICT_ID VARCHAR(15) DEFAULT '0'";

// Queries obj and fills record with the row of id.
inline void ReadRow(COVSqlObj& obj, COVRecord& record, const std::string& id) {
    ASSERT_EQ(obj.Execute(0, 0, 0), 0) << AllText(obj);
    int moved = 0;
    ASSERT_EQ(obj.PositionById(id, &record, moved, 0), 0) << id << AllText(obj);
}

// The field's value in record: the new value when newValue is set and the record is edited.
inline std::string RecordValue(COVSqlObj& obj, COVRecord& record, const std::string& field, int newValue = 0) {
    std::string value;
    EXPECT_EQ(obj.GetRecordValue(&record, field, value, newValue), 0) << field;
    return value;
}

// The layer's calls with a fault on the n-th prepare, execute or commit once armed.
struct LayerFaults {
    static EsqlApi& Api() {
        static EsqlApi api = [] {
            EsqlApi a = *esql_api();
            a.prepare = [](EsqlArea* area, const char* sql, int32_t* number) {
                if (Hit("prepare", area)) return;
                esql_api()->prepare(area, sql, number);
            };
            a.execute = [](EsqlArea* area, int32_t number, const EsqlDescriptor* binds) {
                if (Hit("execute", area)) return;
                esql_api()->execute(area, number, binds);
            };
            a.commit = [](EsqlArea* area) {
                if (Hit("commit", area)) return;
                esql_api()->commit(area);
                if (area->code == ESQL_OK) committed = true;
            };
            a.fetchRows = [](EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count,
                             int32_t rows, EsqlRowSink sink, void* context) {
                if (Hit("fetch", area)) return;
                esql_api()->fetchRows(area, cursor, columns, count, rows, sink, context);
            };
            return a;
        }();
        return api;
    }
    // With afterCommit set, only the calls after the next commit that succeeds are counted.
    static bool Hit(const char* call, EsqlArea* area) {
        if (afterCommit && !committed) return false;
        if (armed.empty() || armed != call || ++count != nth) return false;
        armed.clear();
        area->code = -1;
        std::snprintf(area->arg, sizeof area->arg, "fault injected into %s", call);
        return true;
    }
    // Arms the fault: the nth call of that kind fails (after the next commit, with afterCommit).
    static void Arm(const char* call, int n, bool onlyAfterCommit = false) {
        armed = call;
        nth = n;
        count = 0;
        afterCommit = onlyAfterCommit;
        committed = false;
    }
    static inline std::string armed;
    static inline int nth = 0;
    static inline int count = 0;
    static inline bool afterCommit = false;
    static inline bool committed = false;
};

// A test on a fresh folder with its database file (made by MakeDatabase) and the configuration
// of one data source on it; the throttle locks of the connector live in the folder.
class FileTest : public ::testing::Test {
protected:
    virtual std::string MakeDatabase(const std::string& folder) = 0;
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        m_db = MakeDatabase(m_dir);
        m_config = ov::JoinPath(m_dir, "test.cfg");
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(m_config, FileConfigText(m_db), error)) << error;
    }
    void TearDown() override {
        Library().setApi(nullptr);
        unsetenv("ORVANE_LOCK_DIR");
    }

    std::string m_dir;
    std::string m_db;
    std::string m_config;
};

}  // namespace conntest
