// The connector through the data source and the embedded-SQL layer on real SQLite files: a
// database made for each test, and a copy of the built sample database with its configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "common/string_value.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/model/trx_log.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using conntest::Bind;
using conntest::Def;
using SqliteTable = std::vector<std::vector<std::string>>;

constexpr const char* kSqliteUser = "tester";
constexpr const char* kPassword = "heron; at=dawn \"7\"";

std::string SqliteQuoted(const std::string& value) {
    std::vector<char> out(value.size() * 2 + 3);
    esql_quote_parameter(value.c_str(), out.data(), static_cast<int32_t>(out.size()));
    return out.data();
}

// Runs statements on a database file directly through the layer, and commits.
void RunOnFile(const std::string& file, const std::vector<std::string>& statements) {
    EsqlArea area{};
    ASSERT_EQ(esql_init(&area), 1);
    const std::string parameters = "UID=" + SqliteQuoted(kSqliteUser) + ";PWD=" + SqliteQuoted(kPassword) + ";DBF=" + SqliteQuoted(file) +
                                   ";OWNER=ORV";
    esql_connect(&area, parameters.c_str());
    ASSERT_EQ(area.code, 0);
    for (const std::string& sql : statements) {
        esql_execute_immediate(&area, sql.c_str());
        char text[256];
        esql_error_text(&area, text, sizeof text);
        ASSERT_GE(area.code, 0) << sql << ": " << text;
    }
    esql_commit(&area);
    esql_fini(&area);
}

// A database file with the test user and the table ORV.T.
std::string MakeDatabase(const std::string& folder, const std::string& name) {
    const std::string file = ov::JoinPath(folder, name);
    std::string error;
    EXPECT_TRUE(ov::WriteFileBytes(file, "", error)) << error;
    EXPECT_TRUE(esql::SetUserPassword(file, kSqliteUser, kPassword, esql::HashCost::minimal, error)) << error;
    RunOnFile(file, {"CREATE TABLE ORV.T (ID VARCHAR(15) NOT NULL PRIMARY KEY, NAME VARCHAR(50) COLLATE NOCASE,"
                     " AMOUNT TEXT, QTY NUMERIC, SINCE TEXT, COMMENTS TEXT)",
                     "CREATE UNIQUE INDEX ORV.T_BY_NAME ON T (NAME)",
                     "CREATE TABLE ORV.MARK (WHICH TEXT)",
                     "INSERT INTO ORV.MARK VALUES ('" + name + "')"});
    return file;
}

// One session: the data manager started, the configuration read, the model loaded with the
// sample's repository, the data source's connector bound and logged on.
class SqliteSession {
public:
    SqliteSession(const std::string& configFile, const std::string& user, const std::string& password) {
        m_started = QRXUtilDLLInit("ENU") == 0;
        EXPECT_TRUE(m_started);
        m_config = std::make_unique<COVProductConfig>();
        EXPECT_EQ(m_config->ReadFile(configFile.c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::SampleRepository());
        EXPECT_EQ(m_model->Load(m_config.get()), 0) << conntest::AllText(*m_model);
        EXPECT_EQ(m_model->GetDataSource("", m_source), 0);
        if (!m_source) return;
        EXPECT_EQ(m_source->Init(), 0) << conntest::AllText(*m_source);
        m_status = m_model->Logon(m_source, user, password, m_conn);
    }
    ~SqliteSession() {
        // Connector objects go before the data source frees the connector library.
        m_model.reset();
        m_config.reset();
        if (m_started) QRXUtilDLLExit();
    }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    uint16_t Status() const { return m_status; }
    COVDbConn* Conn() const { return m_conn; }
    COVModelPhysDef& Model() { return *m_model; }
    // A SQL object of the connector bound to this session.
    std::unique_ptr<COVSqlObj> NewSqlObj(COVSqlBCDef& def) {
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_source->CreateSqlObj(&def, m_model.get(), obj), 0) << conntest::AllText(*m_source);
        return std::unique_ptr<COVSqlObj>(obj);
    }

private:
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
    COVDbConn* m_conn = nullptr;
    uint16_t m_status = 1;
};

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        m_db = MakeDatabase(m_dir, "test.db");
    }
    void TearDown() override { unsetenv("ORVANE_LOCK_DIR"); }

    // A configuration whose data source "Local" names connect and has owner as its table owner.
    std::string Config(const std::string& connect, const std::string& owner = "ORV") {
        const std::string file = ov::JoinPath(m_dir, "test.cfg");
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(file,
                                       "[Orvane]\nApplicationName = Orvane Sales\nDataSource = Local\n"
                                       "[DataSources]\nLocal = Local Test\n"
                                       "[Local]\nDLL = sqlanyconn.dll\nSqlStyle = ANSI\nConnectString = " +
                                           connect + "\nTableOwner = " + owner + "\n",
                                       error));
        return file;
    }
    std::unique_ptr<SqliteSession> Logon(const std::string& user = kSqliteUser, const std::string& password = kPassword) {
        auto session = std::make_unique<SqliteSession>(Config("test.db"), user, password);
        EXPECT_EQ(session->Status(), 0) << conntest::AllText(session->Model());
        return session;
    }

    // A copy of the built sample database and its configuration in the folder "sample" of the
    // test's folder; secret receives the sample's password.
    void CopySample(std::string& secret) {
        const std::string sample = ov::test::BuildDir() + "/sample";
        const std::string copy = ov::JoinPath(m_dir, "sample");
        std::filesystem::create_directories(copy);
        std::string error;
        ASSERT_TRUE(conntest::CopySample(copy, secret, error)) << error;
    }

    // The test table's fields.
    static std::unique_ptr<COVSqlBCDef> TableDef() {
        return Def({{"Id", "ID", DTYPE_ID, 15},
                    {"Name", "NAME", DTYPE_TEXT, 50000},
                    {"Amount", "AMOUNT", DTYPE_NUMBER},
                    {"Qty", "QTY", DTYPE_NUMBER},
                    {"Since", "SINCE", DTYPE_DATE},
                    {"Comments", "COMMENTS", DTYPE_NOTE}});
    }

    std::string m_dir;
    std::string m_db;
};

TEST_F(SqliteTest, LogonChecksTheUserAndNeverOpensAnotherFile) {
    // The database also knows a user whose name and password hold parameter syntax.
    const std::string oddUser = "odd;DBF=other.db";
    const std::string oddPassword = "p;w=\"1\"";
    std::string error;
    ASSERT_TRUE(esql::SetUserPassword(m_db, oddUser, oddPassword, esql::HashCost::minimal, error)) << error;
    const std::string other = MakeDatabase(m_dir, "other.db");
    ASSERT_TRUE(esql::SetUserPassword(other, "intruder", "x", esql::HashCost::minimal, error)) << error;

    struct Case {
        std::string user;
        std::string password;
        std::string connect;
        std::string owner;
        uint16_t status;
    };
    const Case cases[] = {
        {kSqliteUser, kPassword, "test.db", "ORV", 0},
        {kSqliteUser, "wrong", "test.db", "ORV", 27422},
        {"nobody", kPassword, "test.db", "ORV", 27422},
        {"intruder;DBF=other.db", "x", "test.db", "ORV", 27422},  // the user of the other file is not asked
        {kSqliteUser, "x;DBF=other.db", "test.db", "ORV", 27422},
        {oddUser, oddPassword, "test.db", "ORV", 0},
        {kSqliteUser, kPassword, "missing.db", "ORV", 27533},
        {kSqliteUser, kPassword, "test.db", "", 27532},  // a data source without a table owner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.connect + " / " + c.owner);
        SqliteSession session(Config(c.connect, c.owner), c.user, c.password);
        EXPECT_EQ(session.Status(), c.status);
        const std::string text = conntest::AllText(session.Model());
        EXPECT_EQ(text.find(c.password), std::string::npos) << text;
        if (c.status == 27533) {
            EXPECT_NE(text.find("missing.db"), std::string::npos) << text;
        }
        if (c.owner.empty()) {
            EXPECT_NE(text.find("TableOwner"), std::string::npos) << text;
        }
        if (c.status) continue;
        EXPECT_EQ(session.Conn()->m_bConnected, 1);
        // The session reads the file its data source names.
        auto def = Def({{"Which", "WHICH"}});
        auto obj = session.NewSqlObj(*def);
        conntest::Rows got = conntest::Query(*obj, "SELECT WHICH FROM ORV.MARK");
        EXPECT_EQ(got.rows, (SqliteTable{{"test.db"}}));
    }
}

TEST_F(SqliteTest, WritesCountTheirRowsAndADuplicateNamesItsIndex) {
    auto session = Logon();
    auto def = TableDef();
    auto obj = session->NewSqlObj(*def);
    const std::string insert = "INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES (?, ?, ?, ?)";
    for (const char* id : {"1", "2", "3", "4", "5"}) {
        conntest::Written w =
            conntest::Write(*obj, insert, {{"Id", id}, {"Name", std::string("Name ") + id}, {"Amount", ""}, {"Qty", id}});
        EXPECT_EQ(w.status, 0) << conntest::AllText(*obj);
        EXPECT_EQ(w.rows, 1u);
    }
    conntest::Written w = conntest::Write(*obj, "UPDATE ORV.T SET QTY = QTY + 1 WHERE ID > ?", {{"Id", "2"}});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.rows, 3u);
    w = conntest::Write(*obj, "UPDATE ORV.T SET QTY = 0 WHERE ID = ?", {{"Id", "9"}});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.rows, 0u);
    // Unique without regard to case, as the column compares.
    w = conntest::Write(*obj, insert, {{"Id", "6"}, {"Name", "NAME 1"}, {"Amount", ""}, {"Qty", ""}});
    EXPECT_EQ(w.status, 27346);
    EXPECT_EQ(w.index, "T_BY_NAME");
    w = conntest::Write(*obj, insert, {{"Id", "1"}, {"Name", "other"}, {"Amount", ""}, {"Qty", ""}});
    EXPECT_EQ(w.status, 27346);
    EXPECT_EQ(w.index, "T primary key");
    EXPECT_TRUE(conntest::ThrottleHeld("Local"));
    EXPECT_EQ(obj->FinishWriteRecord(0), 0);
    EXPECT_FALSE(conntest::ThrottleHeld("Local"));
}

TEST_F(SqliteTest, AQueryIsPreparedExecutedAndFetchedInArrays) {
    RunOnFile(m_db, {"INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES ('1', 'Ash  ', '12.500', 12.000)",
                     "INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES ('2', 'Birch', '.000', 0.25)",
                     "INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES ('3', NULL, NULL, NULL)",
                     "INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES ('4', 'Elm', '7', -3.10)",
                     "INSERT INTO ORV.T (ID, NAME, AMOUNT, QTY) VALUES ('5', 'Fir', '100', 1e2)",
                     "INSERT INTO ORV.T (ID, NAME) VALUES ('6', 'Oak')"});
    auto session = Logon();
    // Without a note, and with the name's long buffer: rows come two at a time.
    auto def = Def({{"Id", "ID", DTYPE_ID, 15},
                    {"Name", "NAME", DTYPE_TEXT, 50000},
                    {"Amount", "AMOUNT", DTYPE_NUMBER},
                    {"Qty", "QTY", DTYPE_NUMBER},
                    {"Since", "SINCE", DTYPE_DATE}});
    auto obj = session->NewSqlObj(*def);
    const std::string sql = "SELECT ID, NAME, AMOUNT, QTY, SINCE FROM ORV.T WHERE ID < ? ORDER BY ID";
    conntest::Rows got = conntest::Query(*obj, sql, {{"Id", "6"}});
    ASSERT_EQ(got.status, 0) << got.messages.size();
    const SqliteTable want = {
        {"1", "Ash  ", "12.5", "12", ""},  // a text's trailing blanks are kept, as the database compares them
        {"2", "Birch", "0", "0.25", ""},
        {"3", "", "", "", ""},  // NULL reads as empty
        {"4", "Elm", "7", "-3.1", ""},
        {"5", "Fir", "100", "100", ""},
    };
    EXPECT_EQ(got.rows, want);

    // The buffer tells what it holds: two rows of a full array, then the last one alone.
    COVSqlCursor* made = nullptr;
    obj->CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    auto binds = conntest::Binds(*obj, {{"Id", "6"}});
    ASSERT_EQ(cursor->Prepare(), 0);
    ASSERT_EQ(cursor->Execute(binds.get()), 0);
    struct Left {
        int known;
        long rows;
    };
    const Left left[] = {{0, 1}, {0, 0}, {0, 1}, {0, 0}, {1, 0}};
    for (const Left& l : left) {
        ASSERT_EQ(cursor->NextRecord(), 1);
        long rows = -1;
        EXPECT_EQ(cursor->GetNumRowsLeft(rows), l.known);
        EXPECT_EQ(rows, l.rows);
    }
    EXPECT_EQ(cursor->NextRecord(), 0);

    // The SQL object's count of the six rows takes in what the buffer already holds; it is the
    // whole result only once the buffer showed the end.
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
    struct Count {
        long rows;
        int complete;
    };
    const Count counts[] = {{2, 0}, {2, 0}, {4, 0}, {4, 0}, {6, 0}, {6, 0}};
    for (size_t move = 0; move < std::size(counts); ++move) {
        SCOPED_TRACE(move);
        ASSERT_EQ(move ? obj->NextRecord(nullptr) : obj->Home(nullptr), 0) << conntest::AllText(*obj);
        long rows = -1;
        EXPECT_EQ(obj->GetNumRows(rows), counts[move].complete);
        EXPECT_EQ(rows, counts[move].rows);
    }
    EXPECT_EQ(obj->NextRecord(nullptr), OVMSG_ROWS_AT_END);
    long rows = -1;
    EXPECT_EQ(obj->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 6);
}

// The values of a fetch at the edges of what the layer hands and a field takes, each read by a
// cursor of its own and through the SQL object's row cache and record: the field's length is in
// bytes, as its column holds the text and writes count it.
TEST_F(SqliteTest, AFetchedValueIsTheDatabasesAtTheEdgesOfItsField) {
    const std::string e5 = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";  // 10 bytes
    struct Case {
        const char* what;
        std::string name;  // the NAME column's literal
        std::string since; // the SINCE column's literal
        std::string wantName;
        std::string wantSince;
        uint16_t status;   // of the fetch: 27538 names the field, its bytes and its length
        const char* bytes = "";
    };
    const Case cases[] = {
        {"empty", "''", "''", "", "", 0},
        {"NULL", "NULL", "NULL", "", "", 0},
        {"the longest the field takes", "'abcdefghij'", "'2024-02-29'", "abcdefghij", "02/29/2024", 0},
        {"one byte more", "'abcdefghijk'", "NULL", "", "", 27538, "11"},
        {"multibyte at the field's length", "'" + e5 + "'", "'2024-02-29 '", e5, "02/29/2024", 0},
        {"multibyte and one byte more", "'" + e5 + "a'", "NULL", "", "", 27538, "11"},
        {"as many characters as the field, twice the bytes", "'" + e5 + e5 + "'", "NULL", "", "", 27538, "20"},
        {"a date that is none", "'x'", "'soon'", "x", "soon", 0},
        {"a date stored as a number", "'x'", "20240229", "x", "20240229", 0},
    };
    auto session = Logon();
    auto def = Def({{"Id", "ID", DTYPE_ID, 15}, {"Name", "NAME", DTYPE_TEXT, 10}, {"Since", "SINCE", DTYPE_DATE}});
    const std::string sql = "SELECT ID, NAME, SINCE FROM ORV.T ORDER BY ID";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good row before the case's, so that a failure comes after a row handed out.
        RunOnFile(m_db, {"DELETE FROM ORV.T", "INSERT INTO ORV.T (ID, NAME, SINCE) VALUES ('0', 'first', NULL)",
                         "INSERT INTO ORV.T (ID, NAME, SINCE) VALUES ('1', " + c.name + ", " + c.since + ")"});
        auto obj = session->NewSqlObj(*def);
        conntest::Rows got = conntest::Query(*obj, sql);
        EXPECT_EQ(got.status, c.status);
        if (c.status) {
            EXPECT_EQ(got.rows, (SqliteTable{{"0", "first", ""}}));
        } else {
            EXPECT_EQ(got.rows, (SqliteTable{{"0", "first", ""}, {"1", c.wantName, c.wantSince}}));
        }
        // The SQL object's own statement, its rows into the row cache and the record.
        auto rows = session->NewSqlObj(*def);
        ASSERT_EQ(rows->Execute(0, 0, 0), 0) << conntest::AllText(*rows);
        COVRecord record;
        ASSERT_EQ(rows->Home(&record), 0) << conntest::AllText(*rows);
        const uint16_t next = rows->NextRecord(&record);
        EXPECT_EQ(next, c.status);
        std::string name, since;
        EXPECT_EQ(rows->FieldValue(&record, "Name", name), 0);
        EXPECT_EQ(rows->FieldValue(&record, "Since", since), 0);
        if (c.status) {
            const std::string text = conntest::AllText(*rows);
            EXPECT_NE(text.find("Name"), std::string::npos) << text;
            EXPECT_NE(text.find(std::string(" ") + c.bytes + " "), std::string::npos) << text;
            EXPECT_NE(text.find(" 10"), std::string::npos) << text;
            // The record keeps the row before.
            EXPECT_EQ(name, "first");
        } else {
            EXPECT_EQ(name, c.wantName);
            EXPECT_EQ(since, c.wantSince);
            COVSqlField* field = nullptr;
            ASSERT_EQ(rows->GetSqlField("Name", field), 0);
            EXPECT_EQ(rows->m_pDataList->DataView(field->m_nColumn), c.wantName);
        }
    }
}

// Rows whose texts take about the bytes where a row's ends grow wider (255 and 65535), read
// through the SQL object's row cache and record: with the fields' lengths bounding every row
// (no note), and with a note, where each row's values tell.
TEST_F(SqliteTest, ARowReadsWholeAtTheWidthsOfItsEnds) {
    struct Case {
        std::string id;
        size_t name;      // bytes of the name
        size_t comments;  // bytes of the note
    };
    // Besides the name, the texts are the id, "12.5" and the date's shown form "02/29/2024".
    const Case cases[] = {{"1", 0, 0}, {"2", 239, 0}, {"3", 240, 1}, {"4", 241, 0},
                          {"5", 300, 65220}, {"6", 1, 65520}, {"7", 2, 70000}};
    auto text = [](const Case& c, size_t bytes, char first) {
        std::string t(bytes, static_cast<char>(first + c.id[0] - '0'));
        if (bytes) t[0] = 'x';
        return t;
    };
    std::vector<std::string> inserts = {"DELETE FROM ORV.T"};
    for (const Case& c : cases)
        inserts.push_back("INSERT INTO ORV.T (ID, NAME, AMOUNT, SINCE, COMMENTS) VALUES ('" + c.id + "', '" +
                          text(c, c.name, 'a') + "', '12.5', '2024-02-29', '" + text(c, c.comments, 'k') + "')");
    RunOnFile(m_db, inserts);
    auto session = Logon();
    const auto bounded = Def({{"Id", "ID", DTYPE_ID, 15}, {"Name", "NAME", DTYPE_TEXT, 300},
                              {"Amount", "AMOUNT", DTYPE_NUMBER}, {"Since", "SINCE", DTYPE_DATE}});
    const auto noted = Def({{"Id", "ID", DTYPE_ID, 15}, {"Name", "NAME", DTYPE_TEXT, 300},
                            {"Amount", "AMOUNT", DTYPE_NUMBER}, {"Since", "SINCE", DTYPE_DATE},
                            {"Comments", "COMMENTS", DTYPE_NOTE}});
    for (COVSqlBCDef* def : {bounded.get(), noted.get()}) {
        const bool note = def == noted.get();
        SCOPED_TRACE(note ? "with a note" : "bounded");
        auto rows = session->NewSqlObj(*def);
        ASSERT_EQ(rows->SetSortSpec("Id", 0, 0), 0) << conntest::AllText(*rows);
        ASSERT_EQ(rows->Execute(0, 0, 0), 0) << conntest::AllText(*rows);
        COVRecord record;
        uint16_t status = rows->Home(&record);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            ASSERT_EQ(status, 0) << conntest::AllText(*rows);
            std::vector<std::pair<std::string, std::string>> want = {
                {"Id", c.id}, {"Name", text(c, c.name, 'a')}, {"Amount", "12.5"}, {"Since", "02/29/2024"}};
            if (note) want.emplace_back("Comments", text(c, c.comments, 'k'));
            for (const auto& [field, value] : want) {
                std::string got;
                EXPECT_EQ(rows->FieldValue(&record, field, got), 0) << field;
                EXPECT_TRUE(got == value) << field << ": " << got.size() << " bytes, not " << value.size();
                COVSqlField* sqlField = nullptr;
                ASSERT_EQ(rows->GetSqlField(field, sqlField), 0) << field;
                EXPECT_TRUE(rows->m_pDataList->DataView(sqlField->m_nColumn) == value) << field;
            }
            status = rows->NextRecord(&record);
        }
        EXPECT_NE(status, 0);
    }
}

TEST_F(SqliteTest, NotesAreWrittenAndReadBackWhole) {
    auto session = Logon();
    auto def = TableDef();
    auto obj = session->NewSqlObj(*def);
    // A two-byte character across the first piece boundary.
    const std::string across = std::string(1998, 'a') + "\xc3\xa9" + "tail";
    std::vector<std::string> notes = {"", std::string(1999, 'b'), std::string(2000, 'c'), across};
    std::string big;
    for (int i = 0; big.size() < 100000; ++i) big += std::to_string(i) + ' ';
    big.resize(100000);
    notes.push_back(big);
    for (size_t i = 0; i < notes.size(); ++i) {
        conntest::Written w = conntest::Write(*obj, "INSERT INTO ORV.T (ID, NAME, COMMENTS) VALUES (?, ?, ?)",
                                              {{"Id", std::to_string(i)}, {"Name", "n" + std::to_string(i)},
                                               {"Comments", notes[i]}});
        ASSERT_EQ(w.status, 0) << conntest::AllText(*obj);
    }
    ASSERT_EQ(obj->FinishWriteRecord(0), 0);
    conntest::Rows got = conntest::Query(*obj, "SELECT ID, NAME, AMOUNT, QTY, SINCE, COMMENTS FROM ORV.T ORDER BY ID");
    ASSERT_EQ(got.status, 0);
    ASSERT_EQ(got.rows.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(notes[i].size());
        EXPECT_EQ(got.rows[i][5].size(), notes[i].size());
        EXPECT_TRUE(got.rows[i][5] == notes[i]);
    }
    // The empty note is stored as an empty text, not as NULL.
    auto count = Def({{"Count", "N", DTYPE_INTEGER}});
    auto counter = session->NewSqlObj(*count);
    EXPECT_EQ(conntest::Query(*counter, "SELECT count(*) FROM ORV.T WHERE COMMENTS = ''").rows, (SqliteTable{{"1"}}));
}

TEST_F(SqliteTest, CommitKeepsAndRollbackRemovesAChange) {
    auto def = TableDef();
    const std::string insert = "INSERT INTO ORV.T (ID, NAME) VALUES (?, ?)";
    const std::string names = "SELECT ID, NAME, AMOUNT, QTY, SINCE, COMMENTS FROM ORV.T ORDER BY ID";
    {
        auto session = Logon();
        auto obj = session->NewSqlObj(*def);
        ASSERT_EQ(conntest::Write(*obj, insert, {{"Id", "1"}, {"Name", "kept"}}).status, 0);
        EXPECT_EQ(obj->FinishWriteRecord(0), 0);
        ASSERT_EQ(conntest::Write(*obj, insert, {{"Id", "2"}, {"Name", "dropped"}}).status, 0);
        EXPECT_EQ(conntest::Query(*obj, names).rows.size(), 2u);  // the transaction sees its own change
        EXPECT_EQ(obj->FinishWriteRecord(1), 0);
        EXPECT_EQ(conntest::Query(*obj, names).rows.size(), 1u);
        // A change left open when the connection goes is rolled back.
        ASSERT_EQ(conntest::Write(*obj, insert, {{"Id", "3"}, {"Name", "open"}}).status, 0);
    }
    auto session = Logon();
    auto obj = session->NewSqlObj(*def);
    conntest::Rows got = conntest::Query(*obj, names);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0][1], "kept");
}

TEST_F(SqliteTest, DatesAreStoredSoThatTheySortChronologically) {
    auto session = Logon();
    auto def = TableDef();
    auto obj = session->NewSqlObj(*def);
    const char* dates[] = {"12/31/1999", "01/01/2000", "06/15/1998", "02/29/2000", "03/01/1999"};
    int id = 0;
    for (const char* date : dates)
        ASSERT_EQ(conntest::Write(*obj, "INSERT INTO ORV.T (ID, SINCE) VALUES (?, ?)",
                                  {{"Id", std::to_string(++id)}, {"Since", date}})
                      .status,
                  0)
            << conntest::AllText(*obj);
    ASSERT_EQ(obj->FinishWriteRecord(0), 0);
    auto since = Def({{"Since", "SINCE", DTYPE_DATE}});
    auto dated = session->NewSqlObj(*since);
    EXPECT_EQ(conntest::Query(*dated, "SELECT SINCE FROM ORV.T ORDER BY SINCE").rows,
              (SqliteTable{{"06/15/1998"}, {"03/01/1999"}, {"12/31/1999"}, {"01/01/2000"}, {"02/29/2000"}}));
    // A date bound in a query compares as a date.
    EXPECT_EQ(conntest::Query(*dated, "SELECT SINCE FROM ORV.T WHERE SINCE > ? ORDER BY SINCE", {{"Since", "12/31/1999"}}).rows,
              (SqliteTable{{"01/01/2000"}, {"02/29/2000"}}));
    // Stored as ISO 8601 text.
    auto text = Def({{"Text", "SINCE"}});
    auto plain = session->NewSqlObj(*text);
    EXPECT_EQ(conntest::Query(*plain, "SELECT SINCE FROM ORV.T WHERE ID = '1'").rows, (SqliteTable{{"1999-12-31"}}));
}

// The sample's data source on a copy of the built sample database: its configuration's
// relative database file is taken in the configuration's folder.
TEST_F(SqliteTest, TheSampleDataSourceUsesTheConnector) {
    std::string secret;
    ASSERT_NO_FATAL_FAILURE(CopySample(secret));
    const std::string copy = ov::JoinPath(m_dir, "sample");

    auto account = Def({{"Name", "NAME", DTYPE_TEXT, 100}, {"Location", "LOCATION", DTYPE_TEXT, 50}}, "OV_ACCOUNT");
    const std::string insert = "INSERT INTO ORVSALES.OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES (?, ?, ?)";
    {
        SqliteSession session(ov::JoinPath(copy, "ORVANE.CFG"), "ORVDEMO", secret);
        ASSERT_EQ(session.Status(), 0) << conntest::AllText(session.Model());
        auto contact = Def({{"Last Name", "LAST_NAME", DTYPE_TEXT, 50}, {"Birth Date", "BIRTH_DATE", DTYPE_DATE}},
                           "OV_CONTACT");
        auto contacts = session.NewSqlObj(*contact);
        EXPECT_EQ(conntest::Query(*contacts, "SELECT LAST_NAME, BIRTH_DATE FROM ORVSALES.OV_CONTACT"
                                             " ORDER BY BIRTH_DATE, LAST_NAME").rows,
                  (SqliteTable{{"de Vries", ""}, {"Teixeira", ""}, {"Ashworth", "11/02/1979"}, {"Moreira", "03/12/1984"}}));

        auto accounts = session.NewSqlObj(*account);
        conntest::Written w = conntest::Write(*accounts, insert, {{nullptr, "0-ACC9"}, {"Name", "harbour supplies"}, {"Location", "LISBON"}});
        EXPECT_EQ(w.status, 27346);
        EXPECT_EQ(w.index, "OV_ACCOUNT_BY_NAME");
        EXPECT_EQ(accounts->FinishWriteRecord(1), 0);
        w = conntest::Write(*accounts, insert, {{nullptr, "0-ACC9"}, {"Name", "Larch Yard"}, {"Location", "Ghent"}});
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(w.rows, 1u);
        EXPECT_EQ(accounts->FinishWriteRecord(0), 0);
    }
    {
        SqliteSession session(ov::JoinPath(copy, "ORVANE.CFG"), "ORVDEMO", secret);
        ASSERT_EQ(session.Status(), 0);
        auto accounts = session.NewSqlObj(*account);
        const std::string names = "SELECT NAME, LOCATION FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = ?";
        EXPECT_EQ(conntest::Query(*accounts, names, {{nullptr, "0-ACC9"}}).rows, (SqliteTable{{"Larch Yard", "Ghent"}}));
    }
    SqliteSession wrong(ov::JoinPath(copy, "ORVANE.CFG"), "ORVDEMO", secret + "x");
    EXPECT_EQ(wrong.Status(), 27422);
}

}  // namespace

// --- Search specifications: what the SQL selects is what evaluation in memory keeps ------------

namespace {

struct SearchRow {
    const char* id;
    const char* name;  // null: no value
    const char* qty;
    const char* since;
    const char* at;  // a date-time
};

const SearchRow kSearchRows[] = {
    {"1", "Larch Yard", "12", "06/15/1998", "06/15/1998 10:30:00"},
    {"2", "larch yard", "3", "03/01/1999", "06/15/1998 00:00:00"},
    {"3", "50% Off", "7", "12/31/1999", "06/15/1998 23:59:59"},
    {"4", "500 Off", "0", "01/01/2000", "06/16/1998 00:00:00"},
    {"5", "O'Neil \"Quoted\"", "5", nullptr, "06/14/1998 23:59:59"},
    {"6", nullptr, nullptr, "02/29/2000", nullptr},
    {"7", "a_b*c\\d", "9", "07/04/2001", nullptr},
    {"8", "axb*c\\d", "1", "07/04/2001", nullptr},
    {"9", "C:\\temp\\*", "2", "08/08/2008", nullptr},
    {"10", "Ox", "4", "05/05/2005", nullptr},
    {"11", "oxbow", "6", "05/06/2005", nullptr},
    {"12", "abcd", "8", "05/07/2005", nullptr},
};

// The session's lists of values and transactions on a copy of the sample database.
class FailingTrxLog : public COVTrxLog {
public:
    uint16_t WriteSavedStatements(int, COVObjectBase& errors) override { return fail ? errors.Fail(27390) : 0; }
    void EmptySavedStatements(int) override {}
    bool fail = true;
};

TEST_F(SqliteTest, SessionListsOfValuesAndTransactionsOnTheSample) {
    std::string secret;
    ASSERT_NO_FATAL_FAILURE(CopySample(secret));
    SqliteSession session(ov::JoinPath(ov::JoinPath(m_dir, "sample"), "ORVANE.CFG"), "ORVDEMO", secret);
    ASSERT_EQ(session.Status(), 0) << conntest::AllText(session.Model());
    COVModelPhysDef::InstallSessionReaders();
    COVModelPhysDef& model = session.Model();

    // Lists of values: without regard to case, in their order, inactive rows too.
    std::string value;
    EXPECT_EQ(model.GetLovNameVal("partner", "ACCOUNT_TYPE", value), 0) << conntest::AllText(model);
    EXPECT_EQ(value, "Partner");
    EXPECT_EQ(model.GetLovNameVal("Nobody", "ACCOUNT_TYPE", value), 0);
    EXPECT_EQ(value, "");
    std::string code;
    EXPECT_EQ(model.GetLovValName("DR.", "CONTACT_TITLE", code), 0);
    EXPECT_EQ(code, "Dr.");
    std::vector<std::string> values;
    int index = 0;
    for (int more = model.EnumLOVValues(1, "ACCOUNT_TYPE", value, index); more;
         more = model.EnumLOVValues(0, "ACCOUNT_TYPE", value, index))
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::string>{"Customer", "Partner", "Competitor"}));

    // A commit whose log write fails keeps the transaction; the rollback then removes the row.
    auto account = Def({{"Name", "NAME", DTYPE_TEXT, 100}, {"Location", "LOCATION", DTYPE_TEXT, 50}}, "OV_ACCOUNT");
    auto accounts = session.NewSqlObj(*account);
    FailingTrxLog log;
    model.SetTrxLog(&log);
    ASSERT_EQ(model.BeginTransaction(accounts.get()), 0) << conntest::AllText(model);
    const std::string insert = "INSERT INTO ORVSALES.OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES (?, ?, ?)";
    ASSERT_EQ(conntest::Write(*accounts, insert, {{nullptr, "0-ACC8"}, {"Name", "Quay Nine"}, {"Location", "Porto"}})
                  .status,
              0);
    EXPECT_EQ(model.EndTransaction(0), 27390);
    EXPECT_TRUE(model.IsTrxDbConn(accounts->GetDbConn()));
    const std::string named = "SELECT NAME, LOCATION FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = ?";
    EXPECT_EQ(conntest::Query(*accounts, named, {{nullptr, "0-ACC8"}}).rows.size(), 1u);
    EXPECT_EQ(model.EndTransaction(1), 0);
    EXPECT_EQ(conntest::Query(*accounts, named, {{nullptr, "0-ACC8"}}).rows.size(), 0u);
    // With the log written the row stays.
    log.fail = false;
    ASSERT_EQ(model.BeginTransaction(accounts.get()), 0);
    ASSERT_EQ(conntest::Write(*accounts, insert, {{nullptr, "0-ACC8"}, {"Name", "Quay Nine"}, {"Location", "Porto"}})
                  .status,
              0);
    EXPECT_EQ(model.EndTransaction(0), 0);
    EXPECT_EQ(conntest::Query(*accounts, named, {{nullptr, "0-ACC8"}}).rows, (SqliteTable{{"Quay Nine", "Porto"}}));
    model.SetTrxLog(nullptr);
}

}  // namespace

TEST_F(SqliteTest, TheRowsTheSqlSelectsAreTheRowsEvaluationKeeps) {
    const std::vector<std::string> inserts{"CREATE TABLE ORV.S (ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, NAME VARCHAR(50),"
                                     " QTY NUMERIC, SINCE TEXT, AT TEXT)"};
    RunOnFile(m_db, inserts);
    auto session = Logon();
    ASSERT_TRUE(session->Conn());
    auto def = Def({{"Name", "NAME", DTYPE_TEXT, 50},
                    {"Qty", "QTY", DTYPE_NUMBER},
                    {"Since", "SINCE", DTYPE_DATE},
                    {"At", "AT", DTYPE_DATETIME}},
                   "S");
    // A calculated field that is written as its expression.
    COVSqlFieldDef* twice = def->AddField("Twice", "", DTYPE_NUMBER, 0, 0, 0, "S", "");
    twice->m_bCalculated = 1;
    twice->m_calcExpr = "[Qty] * 2";
    {
        auto writer = session->NewSqlObj(*def);
        for (const SearchRow& r : kSearchRows) {
            std::vector<Bind> values{{nullptr, r.id}};
            values.push_back({"Name", r.name ? r.name : ""});
            values.push_back({"Qty", r.qty ? r.qty : ""});
            values.push_back({"Since", r.since ? r.since : ""});
            values.push_back({"At", r.at ? r.at : ""});
            ASSERT_EQ(conntest::Write(*writer, "INSERT INTO ORV.S (ROW_ID, NAME, QTY, SINCE, AT) VALUES (?, ?, ?, ?, ?)",
                                      values)
                          .status,
                      0)
                << conntest::AllText(*writer);
        }
        ASSERT_EQ(writer->FinishWriteRecord(0), 0);
    }
    std::string literalPath = "C:\\temp\\*";
    ASSERT_TRUE(FieldDataToSearch(literalPath));
    std::string literalQuote = "O'Neil \"Quoted\"";
    ASSERT_TRUE(FieldDataToSearch(literalQuote));
    const std::string searches[] = {
        "[Name] = \"Larch Yard\"",
        "[Name] ~= \"LARCH yard\"",
        "[Name] ~LIKE \"la*\"",
        "[Name] ~LIKE \"ox\"",
        "[Name] LIKE \"50%*\"",
        "[Name] LIKE \"a_b*\"",
        "[Name] LIKE \"a?b\\*c*\"",
        "[Name] LIKE \"a\\bc*\"",
        "[Qty] > 4 AND [Name] <> \"\"",
        "[Name] = \"\"",
        "[Name] IS NULL OR [Qty] < 2",
        "NOT ([Qty] < 3)",
        "[Since] > \"12/31/1999\" AND [Since] <= \"07/04/2001\"",
        "[At] = \"06/15/1998\"",
        "[At] <> \"06/15/1998\"",
        "[At] > \"06/14/1998\" AND [At] < \"06/16/1998\"",
        "[At] >= \"06/15/1998\" AND [At] <= \"06/15/1998\"",
        "IfNull([Name], \"none\") = \"none\"",
        "[Qty] > 2 AND IIf([Qty] > 8, \"Y\", \"N\") = \"Y\"",
        "[Name] = \"\" OR IIf([Qty] > 8, \"Y\", \"N\") = \"Y\"",
        "[Name] ~LIKE \"50%*\" OR [Name] ~= \"o'neil \"\"quoted\"\"\"",
        // Case-insensitive order folds to lower case in memory: "_" comes before the letters.
        "[Name] ~< \"a_\"",
        "[Name] ~>= \"A_B\" AND [Name] < \"b\"",
        "[Name] = " + literalPath,
        "[Name] = " + literalQuote,
        // Expressions compared with bound numbers compare by value.
        "[Qty] + 5 >= 8",
        "[Qty] - [Qty] = 0",
        "[Twice] >= 10",
        "[Qty] / 2 > 3",  // a quotient of whole numbers keeps its fraction
        // Days added to and taken from dates and date-times, and the days between dates.
        "[Since] + 1 > \"07/04/2001\"",
        "[Since] - 1 < \"01/01/2000\"",
        "[At] + 0.5 > \"06/15/1998 12:00:00\"",
        "[Since] - \"12/31/1999\" > 0",
    };
    for (const std::string& search : searches) {
        SCOPED_TRACE(search);
        auto obj = session->NewSqlObj(*def);
        ASSERT_EQ(obj->SetSearchSpec(search), 0) << conntest::AllText(*obj);
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
        std::vector<std::string> selected;
        COVSqlCursor* cursor = obj->GetCursor();
        ASSERT_TRUE(cursor);
        while (cursor->NextRecord() == 1) selected.emplace_back(cursor->GetColValue(0));
        // The first column is the name. In memory, on every row of the table: the whole
        // specification keeps a row exactly when the database selected it and the row filter
        // (search mode, only the marked parts) lets it through.
        COVQuery& query = obj->m_query;
        auto holds = [&](const SearchRow& r, int searchMode) {
            COVString name(r.name ? r.name : "");
            COVNumber qty;
            COVDate since;
            COVDateTime at;
            EXPECT_EQ(r.qty ? qty.SetAsString(r.qty) : 0, 0);
            EXPECT_EQ(r.since ? since.SetAsString(r.since) : 0, 0);
            EXPECT_EQ(r.at ? at.SetAsString(r.at) : 0, 0);
            COVNumber doubled;
            if (r.qty) doubled = static_cast<double>(qty) * 2;
            const COVQueryValueMap values{
                {"Name", &name}, {"Qty", &qty}, {"Since", &since}, {"At", &at}, {"Twice", &doubled}};
            COVDatum* result = nullptr;
            EXPECT_EQ(query.Evaluate(result, nullptr, &values, searchMode), 0) << conntest::AllText(query);
            return result && !result->IsNull() && result->GetString() == "Y";
        };
        std::vector<std::string> kept;
        std::vector<std::string> filtered;
        for (const SearchRow& r : kSearchRows) {
            const std::string name = r.name ? r.name : "";
            if (holds(r, 0)) kept.push_back(name);
            if (std::find(selected.begin(), selected.end(), name) != selected.end() && holds(r, 1))
                filtered.push_back(name);
        }
        EXPECT_EQ(filtered, kept) << obj->GetSqlText();
        if (!query.IsSearchEvalNeeded()) {
            std::sort(selected.begin(), selected.end());
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(selected, kept) << obj->GetSqlText();
        }
        EXPECT_FALSE(kept.empty());
    }
}

// Conditions on multi-value fields of the sample, one and two levels deep, run as IN sub-queries
// on a copy of the sample database: the accounts of a contact, and the accounts whose contacts
// work with an account (through the intersection table of the second level).
TEST_F(SqliteTest, MultiValueSubQueriesRunOnTheSampleDatabase) {
    std::string secret;
    ASSERT_NO_FATAL_FAILURE(CopySample(secret));
    SqliteSession session(ov::JoinPath(ov::JoinPath(m_dir, "sample"), "ORVANE.CFG"), "ORVDEMO", secret);
    ASSERT_EQ(session.Status(), 0) << conntest::AllText(session.Model());
    COVSqlBCDef* def = nullptr;
    COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
    ASSERT_EQ(store->GetSqlBCDef("Account", def, 1, 0), 0);
    auto names = Def({{"Name", "NAME", DTYPE_TEXT, 100}}, "OV_ACCOUNT");
    struct Case { const char* search; std::vector<std::string> names; };
    const Case cases[] = {
        {"[Location] = \"Lisbon\"", {"Harbour Supplies"}},
        {"EXISTS ([Contact Last Name] = \"Moreira\")", {"Harbour Supplies"}},
        {"EXISTS ([Contact Last Name] LIKE \"*e*\")", {"Blue Fern Studio", "Harbour Supplies"}},
        {"EXISTS ([Contact Related Account Name] = \"Blue Fern Studio\")", {"Kettleby Mills"}},
        {"EXISTS ([Contact Related Account Name] = \"Kettleby Mills\")", {"Harbour Supplies", "Kettleby Mills"}},
        {"EXISTS ([Contact Related Account Name] = \"Harbour Supplies\") AND [Location] = \"Lisbon\"",
         {"Harbour Supplies"}},
        {"EXISTS ([Contact Related Account Name] = \"Nobody\")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        auto obj = session.NewSqlObj(*def);
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0) << conntest::AllText(*obj);
        ASSERT_EQ(obj->Execute(1, 0, 0), 0) << conntest::AllText(*obj);
        // The object's statement with the name alone selected, through a cursor whose
        // component has only that field; the bind values in the statement's order.
        const std::string& sql = obj->GetSqlText();
        const std::string statement = "SELECT T1.NAME" + sql.substr(sql.find("\n   FROM"));
        std::vector<Bind> values;
        for (int i = 0; obj->GetBindVars() && i < obj->GetBindVars()->GetNumBindVars(); ++i)
            values.push_back({nullptr, obj->GetBindVars()->GetBindVar(i)->m_strValue});
        auto reader = session.NewSqlObj(*names);
        const conntest::Rows got = conntest::Query(*reader, statement, values);
        ASSERT_EQ(got.status, 0) << statement << conntest::AllText(*reader);
        std::vector<std::string> names;
        for (const auto& row : got.rows) names.push_back(row[0]);
        EXPECT_EQ(names, c.names) << statement;
        if (std::string(c.search).find("Related") != std::string::npos) {
            EXPECT_NE(statement.find("SQ2_T"), std::string::npos) << statement;
            EXPECT_NE(statement.find("OV_CONTACT_ACCOUNT"), std::string::npos) << statement;
        }
    }
}
