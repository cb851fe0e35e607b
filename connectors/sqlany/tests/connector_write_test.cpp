// The SQL object's writes through the connector on a real SQLite file: two sessions changing
// the same row, the modification number and a copied column in the database, a duplicate user
// key, a fault at each step of a write, two processes drawing row ids from one counter row, and
// new records of a session logged on to the sample database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

constexpr const char* kUser = "writer";
constexpr const char* kPassword = "kestrel-9";

// The standard columns of every table.
constexpr const char* kSystemColumns =
    "ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, CREATED TEXT, CREATED_BY VARCHAR(15), LAST_UPD TEXT,"
    " LAST_UPD_BY VARCHAR(15), MODIFICATION_NUM NUMERIC NOT NULL, CONFLICT_ID VARCHAR(15)";

// A database file for the "writes" repository: one account, the counter row.
std::string MakeDatabase(const std::string& folder) {
    const std::string file = ov::JoinPath(folder, "writes.db");
    std::string error;
    EXPECT_TRUE(ov::WriteFileBytes(file, "", error)) << error;
    EXPECT_TRUE(esql::SetUserPassword(file, kUser, kPassword, esql::HashCost::minimal, error)) << error;
    const std::string sys = kSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.W_ACCOUNT (" + sys +
            ", NAME VARCHAR(50) NOT NULL COLLATE NOCASE, CITY VARCHAR(30) COLLATE NOCASE, STATUS VARCHAR(30),"
            " SCORE NUMERIC)",
        "CREATE UNIQUE INDEX ORV.W_ACCOUNT_U1 ON W_ACCOUNT (NAME, CITY)",
        "CREATE TABLE ORV.W_ACCOUNT_X (" + sys + ", PAR_ROW_ID VARCHAR(15) NOT NULL UNIQUE, REGION VARCHAR(30))",
        "CREATE TABLE ORV.W_ROW_ID (" + sys +
            ", CORP_PREFIX VARCHAR(15), NEXT_PREFIX VARCHAR(15), NEXT_SUFFIX VARCHAR(15), NEXT_FILE_SUFFIX VARCHAR(15))",
        "CREATE TABLE ORV.W_CONTACT (" + sys + ", LAST_NAME VARCHAR(50))",
        "CREATE TABLE ORV.W_ACCOUNT_CON (" + sys +
            ", ACCOUNT_ID VARCHAR(15), CONTACT_ID VARCHAR(15), ACCOUNT_NAME VARCHAR(50))",
        "INSERT INTO ORV.W_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, CITY, STATUS) VALUES ('1-A', 3, 'Fenwick Mills', 'York', 'Active')",
        "INSERT INTO ORV.W_CONTACT (ROW_ID, MODIFICATION_NUM, LAST_NAME) VALUES ('1-C', 0, 'Ashworth')",
        "INSERT INTO ORV.W_ACCOUNT_CON (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, CONTACT_ID, ACCOUNT_NAME)"
        " VALUES ('1-AC', 0, '1-A', '1-C', 'Fenwick Mills')",
        "INSERT INTO ORV.W_ROW_ID (ROW_ID, MODIFICATION_NUM, CORP_PREFIX, NEXT_SUFFIX) VALUES ('0-1', 0, '9', '100')",
    };
    EsqlArea area{};
    EXPECT_EQ(esql_init(&area), 1);
    const std::string parameters = std::string("UID=") + kUser + ";PWD=" + kPassword + ";DBF=" + file + ";OWNER=ORV";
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

// One session on the file: the data manager, the model on the "writes" repository, logged on.
// Further connections (other database sessions on the same file) come from the connector's
// logon entry.
class Session {
public:
    Session(const std::string& configFile) {
        m_started = QRXUtilDLLInit("ENU") == 0;
        EXPECT_TRUE(m_started);
        m_config = std::make_unique<COVProductConfig>();
        EXPECT_EQ(m_config->ReadFile(configFile.c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::BuildDir() + "/datamgr/fixtures/writes.rep");
        EXPECT_EQ(m_model->Load(m_config.get()), 0) << conntest::AllText(*m_model);
        EXPECT_EQ(m_model->GetDataSource("", m_source), 0);
        if (!m_source) return;
        EXPECT_EQ(m_source->Init(), 0) << conntest::AllText(*m_source);
        COVSqlBCDef::SetDataSourceFinder([this](const std::string&) -> const COVDataSource* { return m_source; });
        EXPECT_EQ(m_model->Logon(m_source, kUser, kPassword, m_conn), 0) << conntest::AllText(*m_model);
    }
    ~Session() {
        m_objects.clear();
        m_conns.clear();
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        m_model.reset();
        m_config.reset();
        if (m_started) QRXUtilDLLExit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Another connection to the file.
    COVDbConn* NewConn() {
        COVDbConn* conn = nullptr;
        EXPECT_EQ(conntest::Library().logon(m_source->m_connectString.c_str(), kUser, kPassword, m_model.get(),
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
        EXPECT_EQ(m_source->CreateSqlObj(def, m_model.get(), obj), 0) << conntest::AllText(*m_source);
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
        std::unique_ptr<COVSqlObj> obj = conntest::SqlObj(*def, m_reader, m_model.get());
        conntest::Rows read = conntest::Query(*obj, sql);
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

// The layer's calls with a fault on the n-th prepare, execute or commit once armed.
struct Faults {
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
            };
            return a;
        }();
        return api;
    }
    static bool Hit(const char* call, EsqlArea* area) {
        if (armed.empty() || armed != call || ++count != nth) return false;
        armed.clear();
        area->code = -1;
        std::snprintf(area->arg, sizeof area->arg, "fault injected into %s", call);
        return true;
    }
    static inline std::string armed;
    static inline int nth = 0;
    static inline int count = 0;
};

class WriteSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        m_db = MakeDatabase(m_dir);
        m_config = ov::JoinPath(m_dir, "writes.cfg");
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(m_config,
                                       "[Orvane]\nApplicationName = Test App\nDataSource = Local\n"
                                       "[DataSources]\nLocal = Local Test\n"
                                       "[Local]\nDLL = sqlanyconn.dll\nSqlStyle = ANSI\nConnectString = " +
                                           m_db + "\nTableOwner = ORV\n",
                                       error));
    }
    void TearDown() override {
        conntest::Library().setApi(nullptr);
        unsetenv("ORVANE_LOCK_DIR");
    }

    // The record of the account row 1-A, being edited.
    static void EditAccount(COVSqlObj& obj, COVRecord& record) {
        ASSERT_EQ(obj.Execute(0, 0, 0), 0) << conntest::AllText(obj);
        int added = 0;
        ASSERT_EQ(obj.AddListRow(&record, added), 0) << conntest::AllText(obj);
        ASSERT_EQ(added, 1);
        ASSERT_EQ(obj.UpdateRecord(&record), 0);
    }
    static std::string Value(COVSqlObj& obj, COVRecord& record, const std::string& field, int newValue = 0) {
        std::string value;
        EXPECT_EQ(obj.GetRecordValue(&record, field, value, newValue), 0) << field;
        return value;
    }

    std::string m_dir;
    std::string m_db;
    std::string m_config;
};

constexpr const char* kAccounts = "SELECT ROW_ID, MODIFICATION_NUM, NAME, CITY, STATUS FROM ORV.W_ACCOUNT ORDER BY ROW_ID";
constexpr const char* kCopies = "SELECT ACCOUNT_NAME FROM ORV.W_ACCOUNT_CON";

TEST_F(WriteSqliteTest, TheSecondOfTwoSessionsToChangeARowFailsAndSeesTheFirstOnesValues) {
    Session session(m_config);
    COVSqlObj& a = session.Obj("Account");
    COVSqlObj& b = session.Obj("Account", session.NewConn());
    COVRecord recordA;
    COVRecord recordB;
    EditAccount(a, recordA);
    EditAccount(b, recordB);
    EXPECT_EQ(Value(a, recordA, "Mod Id"), "3");

    // B changes the row after A read it.
    ASSERT_EQ(b.SetFieldValue("City", "Whitby"), 0);
    ASSERT_EQ(b.WriteRecord(nullptr, 1), 0) << conntest::AllText(b);
    EXPECT_EQ(Value(b, recordB, "Mod Id"), "4");

    ASSERT_EQ(a.SetFieldValue("City", "Leeds"), 0);
    ASSERT_EQ(a.SetFieldValue("Status", "Closed"), 0);
    ASSERT_EQ(a.SetFieldValue("Name", "Fenwick & Daughters"), 0);
    EXPECT_EQ(a.WriteRecord(nullptr, 1), OVMSG_ROW_NOT_UPDATED);
    // A's record now shows what B wrote; its own change waits in its new values.
    EXPECT_EQ(Value(a, recordA, "City"), "Whitby");
    EXPECT_EQ(Value(a, recordA, "Mod Id"), "4");
    EXPECT_EQ(Value(a, recordA, "City", 1), "Leeds");
    EXPECT_EQ(a.GetWriteState(), 3);
    // Nothing of A's change is in the database.
    EXPECT_EQ(session.Read(kAccounts, 5), (Table{{"1-A", "4", "Fenwick Mills", "Whitby", "Active"}}));
    EXPECT_EQ(session.Read(kCopies, 1), (Table{{"Fenwick Mills"}}));

    // Written again on what it now read, A's change goes in and raises the number once more.
    ASSERT_EQ(a.WriteRecord(nullptr, 1), 0) << conntest::AllText(a);
    EXPECT_EQ(session.Read(kAccounts, 5), (Table{{"1-A", "5", "Fenwick & Daughters", "Leeds", "Closed"}}));
    // The intersection's copy of the name follows in the same transaction.
    EXPECT_EQ(session.Read(kCopies, 1), (Table{{"Fenwick & Daughters"}}));
}

TEST_F(WriteSqliteTest, ANewRecordTakesAnIdAndADuplicateUserKeyNamesItsFields) {
    Session session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    COVSqlObj& accounts = session.Obj("Account");
    accounts.m_pSqlId = &ids;
    ASSERT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
    COVRecord record;
    ASSERT_EQ(accounts.NewRecord(&record, 0, nullptr), 0) << conntest::AllText(accounts);
    EXPECT_EQ(Value(accounts, record, "Id", 1), "9-100");
    ASSERT_EQ(accounts.SetFieldValue("Name", "fenwick mills"), 0);
    ASSERT_EQ(accounts.SetFieldValue("City", "YORK"), 0);
    EXPECT_EQ(accounts.WriteRecord(nullptr, 1), 27347);
    EXPECT_EQ(conntest::AllText(accounts).substr(0, 67), "Another record already has these values of Name, City in Account.\n");
    ASSERT_EQ(accounts.SetFieldValue("City", "Hull"), 0);
    ASSERT_EQ(accounts.SetFieldValue("Region", "North"), 0);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);

    EXPECT_EQ(session.Read(kAccounts, 5), (Table{{"1-A", "3", "Fenwick Mills", "York", "Active"},
                                              {"9-100", "0", "fenwick mills", "Hull", "Prospect"}}));
    EXPECT_EQ(session.Read("SELECT ROW_ID, PAR_ROW_ID, REGION, CREATED_BY FROM ORV.W_ACCOUNT_X", 4),
              (Table{{"9-100", "9-100", "North", kUser}}));
    EXPECT_EQ(session.Read("SELECT NEXT_SUFFIX, MODIFICATION_NUM FROM ORV.W_ROW_ID", 2), (Table{{"12S", "1"}}));
}

// A fault at any step leaves the database as it was before the write.
TEST_F(WriteSqliteTest, AFaultAtEachStepOfAWriteLeavesTheDatabaseAsItWas) {
    struct Case { const char* call; int nth; };
    const Case cases[] = {{"prepare", 1}, {"execute", 1}, {"prepare", 2}, {"execute", 2},
                          {"prepare", 3}, {"execute", 3}, {"commit", 1}};
    // Connections take the layer's calls when they are made.
    conntest::Library().setApi(&Faults::Api());
    Session session(m_config);
    const Table before = session.Read(kAccounts, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        COVSqlObj& obj = session.Obj("Account");
        ASSERT_EQ(obj.Execute(0, 0, 0), 0);
        COVRecord record;
        ASSERT_EQ(obj.NewRecord(&record, 0, "2-F"), 0) << conntest::AllText(obj);
        ASSERT_EQ(obj.SetFieldValue("Name", "Larch Yard"), 0);
        ASSERT_EQ(obj.SetFieldValue("Region", "East"), 0);
        Faults::armed = c.call;
        Faults::nth = c.nth;
        Faults::count = 0;
        EXPECT_NE(obj.WriteRecord(nullptr, 1), 0);
        EXPECT_TRUE(Faults::armed.empty()) << "the fault was not reached";
        Faults::armed.clear();
        EXPECT_EQ(session.Read(kAccounts, 5), before);
        EXPECT_TRUE(session.Read("SELECT ROW_ID FROM ORV.W_ACCOUNT_X", 1).empty());
        EXPECT_EQ(obj.GetWriteState(), 2);
        ASSERT_EQ(obj.UndoRecord(), 0);
    }
}

// Draws count ids from the counter row of the database of config into the file out, a line each.
bool DrawIds(const std::string& config, const std::string& out, int count) {
    Session session(config);
    COVSqlId ids;
    if (ids.Create(session.NewObj("Id Generator")) != 0) return false;
    std::ofstream file(out);
    for (int i = 0; i < count; ++i) {
        std::string id;
        if (ids.GetNextRowId(id) != 0) return false;
        file << id << "\n";
    }
    return true;
}

constexpr int kIdsEach = 1500;

// The other process of the test below: this program started again with this test alone.
TEST(WriteSqliteOtherProcess, DISABLED_DrawIds) {
    const char* config = std::getenv("ORVANE_TEST_DRAW_CONFIG");
    const char* out = std::getenv("ORVANE_TEST_DRAW_OUT");
    ASSERT_TRUE(config && out);
    EXPECT_TRUE(DrawIds(config, out, kIdsEach));
}

// Two processes draw ids from the one counter row at the same time: no id is handed out twice.
TEST_F(WriteSqliteTest, TwoProcessesOnOneFileGetDisjointIds) {
    const std::string otherFile = ov::JoinPath(m_dir, "other.ids");
    setenv("ORVANE_TEST_DRAW_CONFIG", m_config.c_str(), 1);
    setenv("ORVANE_TEST_DRAW_OUT", otherFile.c_str(), 1);
    ov::ProcessResult other;
    std::thread runner([&] {
        other = ov::RunProcess({ov::test::BinDir() + "/sqlanyconn_tests", "--gtest_also_run_disabled_tests",
                                "--gtest_filter=WriteSqliteOtherProcess.DISABLED_DrawIds"},
                               std::chrono::seconds(120));
    });
    const std::string ownFile = ov::JoinPath(m_dir, "own.ids");
    EXPECT_TRUE(DrawIds(m_config, ownFile, kIdsEach));
    runner.join();
    unsetenv("ORVANE_TEST_DRAW_CONFIG");
    unsetenv("ORVANE_TEST_DRAW_OUT");
    ASSERT_TRUE(other.started) << other.error;
    EXPECT_EQ(other.exitCode, 0);

    std::set<std::string> all;
    for (const std::string& file : {ownFile, otherFile}) {
        std::ifstream in(file);
        int count = 0;
        for (std::string id; std::getline(in, id); ++count) EXPECT_TRUE(all.insert(id).second) << id << " twice";
        EXPECT_EQ(count, kIdsEach) << file;
    }
    EXPECT_EQ(all.size(), 2u * kIdsEach);
    // Every block reserved went to one process: the counter moved by one block per 100 ids.
    std::string expected = "100";
    for (int i = 0; i < 2 * kIdsEach; ++i) COVSqlId::IncId(expected, "1");
    Session session(m_config);
    EXPECT_EQ(session.Read("SELECT NEXT_SUFFIX, MODIFICATION_NUM FROM ORV.W_ROW_ID", 2),
              (Table{{expected, std::to_string(2 * kIdsEach / COVSqlId::kBlockSize)}}));
}

// After logon on a copy of the sample database, new records of the session take their ids from
// the session's generator and carry the employee as their creator.
TEST(SampleWriteTest, ALoggedOnSessionGivesNewRecordsIdsAndItsLoginId) {
    const std::string dir = ov::test::FreshTestFolder();
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
    const std::string sample = ov::test::BuildDir() + "/sample";
    for (const char* file : {"orvane.db", "ORVANE.CFG"})
        std::filesystem::copy_file(ov::JoinPath(sample, file), ov::JoinPath(dir, file));
    std::string error;
    auto password = ov::ReadFileBytes(ov::test::SourceDir() + "/sample/data/sample-password.txt", error);
    ASSERT_TRUE(password) << error;
    const std::string secret(ov::Trim(*password));
    ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
    {
        COVProductConfig config;
        ASSERT_EQ(config.ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
        COVModelPhysDef model(0, 0);
        model.SetRepositoryFileName(sample + "/orvane.rep");
        ASSERT_EQ(model.Load(&config), 0) << conntest::AllText(model);
        ASSERT_EQ(model.SetupDataSource(), 0) << conntest::AllText(model);
        auto answer = [&](std::string& user, std::string& pass, int, const std::string&, const std::string&, int&,
                          std::string&) {
            user = "ORVDEMO";
            pass = secret;
            return 1;
        };
        ASSERT_EQ(model.Login(answer, nullptr), 0) << conntest::AllText(model);
        ASSERT_NE(model.GetSqlId(), nullptr);
        COVSqlBCDef* def = nullptr;
        ASSERT_EQ(model.GetSqlBCDef("Account", def, 1, 0), 0);
        for (const char* name : {"Larch Yard", "Harbour Rope"}) {
            COVSqlObj* obj = nullptr;
            ASSERT_EQ(model.CreateSqlObj(def, obj), 0) << conntest::AllText(model);
            ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
            COVRecord record;
            ASSERT_EQ(obj->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*obj);
            ASSERT_EQ(obj->SetFieldValue("Name", name), 0);
            ASSERT_EQ(obj->WriteRecord(nullptr, 1), 0) << conntest::AllText(*obj);
            std::string id;
            std::string creator;
            obj->GetRecordValue(&record, "Id", id, 0);
            obj->GetRecordValue(&record, "Created By", creator, 0);
            // The seed's counter stands at 10 under the corporate prefix 1.
            EXPECT_EQ(id, std::string("1-") + (name[0] == 'L' ? "10" : "11"));
            EXPECT_EQ(creator, model.GetLoginId());
            EXPECT_FALSE(creator.empty());
            obj->Release();
        }
        EXPECT_EQ(model.DisConnect(), 0);
        EXPECT_EQ(model.GetSqlId(), nullptr);
    }
    QRXUtilDLLExit();
    unsetenv("ORVANE_LOCK_DIR");
}

}  // namespace
