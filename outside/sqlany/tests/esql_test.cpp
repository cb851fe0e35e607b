#include "outside/sqlany/esql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/sqlany/tests/log_frames.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/alloc_count.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using Value = std::optional<std::string>;
using Rows = std::vector<std::vector<Value>>;

constexpr const char* kUser = "tester";
constexpr const char* kPassword = "blue heron; at=dawn \"7\"";  // needs quoting in parameters

std::string Quoted(const std::string& value) {
    std::vector<char> out(value.size() * 2 + 3);
    esql_quote_parameter(value.c_str(), out.data(), static_cast<int32_t>(out.size()));
    return out.data();
}

std::string Params(const std::string& user, const std::string& password, const std::string& file,
                   const std::string& owner = "ORV") {
    return "UID=" + Quoted(user) + ";PWD=" + Quoted(password) + ";DBF=" + Quoted(file) + ";OWNER=" + owner +
           ";START=engine -d";
}

std::string ErrorText(const EsqlArea& area) {
    char text[256];
    esql_error_text(&area, text, sizeof text);
    return text;
}

// A descriptor that frees itself.
struct Desc {
    EsqlDescriptor* d = nullptr;
    explicit Desc(EsqlDescriptor* descriptor) : d(descriptor) {}
    Desc(Desc&& other) noexcept : d(other.d) { other.d = nullptr; }
    Desc(const Desc&) = delete;
    ~Desc() { esql_free_descriptor(d); }
    EsqlVar& operator[](int i) { return d->var[i]; }
};

// Variables holding values, of type (text unless given); an empty optional is NULL.
Desc Binds(const std::vector<Value>& values, const std::vector<int16_t>& types = {}) {
    Desc d(esql_alloc_descriptor(static_cast<int32_t>(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        d[static_cast<int>(i)].type = i < types.size() ? types[i] : int16_t{ESQL_STRING};
        d[static_cast<int>(i)].length = static_cast<int32_t>(values[i] ? values[i]->size() : 0);
    }
    EXPECT_EQ(esql_fill_descriptor(d.d), 1);
    for (size_t i = 0; i < values.size(); ++i) {
        EsqlVar& v = d[static_cast<int>(i)];
        if (values[i]) std::memcpy(v.data, values[i]->c_str(), values[i]->size() + 1);
        *v.indicator = values[i] ? 0 : -1;
    }
    return d;
}

// Result variables: rows x widths.size(), each of its width.
Desc ResultVars(const std::vector<int32_t>& widths, int rows) {
    Desc d(esql_alloc_descriptor(static_cast<int32_t>(widths.size()) * rows));
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < widths.size(); ++c) {
            EsqlVar& v = d[r * static_cast<int>(widths.size()) + static_cast<int>(c)];
            v.type = ESQL_STRING;
            v.length = widths[c];
        }
    EXPECT_EQ(esql_fill_descriptor(d.d), 1);
    return d;
}

class EsqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        m_db = MakeDatabase("test.db");
        ASSERT_EQ(esql_init(&m_area), 1);
    }
    void TearDown() override { esql_fini(&m_area); }

    // An empty database file with the test user.
    std::string MakeDatabase(const std::string& name) {
        const std::string path = ov::JoinPath(m_dir, name);
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(path, "", error)) << error;
        EXPECT_TRUE(esql::SetUserPassword(path, kUser, kPassword, esql::HashCost::minimal, error)) << error;
        return path;
    }

    int32_t Connect(EsqlArea& area, const std::string& params) {
        esql_connect(&area, params.c_str());
        return area.code;
    }
    void ConnectOrFail(EsqlArea& area) {
        ASSERT_EQ(Connect(area, Params(kUser, kPassword, m_db)), ESQL_OK) << ErrorText(area);
    }

    void Exec(const std::string& sql, EsqlArea* area = nullptr) {
        EsqlArea& a = area ? *area : m_area;
        esql_execute_immediate(&a, sql.c_str());
        ASSERT_GE(a.code, 0) << sql << ": " << ErrorText(a);
    }

    int32_t Prepare(const std::string& sql, EsqlArea* area = nullptr) {
        EsqlArea& a = area ? *area : m_area;
        int32_t statement = 0;
        esql_prepare(&a, sql.c_str(), &statement);
        EXPECT_EQ(a.code, ESQL_OK) << sql << ": " << ErrorText(a);
        return statement;
    }

    // Runs a prepared statement with values; the area's code.
    int32_t Run(int32_t statement, const std::vector<Value>& values, EsqlArea* area = nullptr) {
        EsqlArea& a = area ? *area : m_area;
        Desc binds = Binds(values);
        esql_execute(&a, statement, values.empty() ? nullptr : binds.d);
        return a.code;
    }

    // Every row of a query, fetched in arrays of arraySize rows into buffers of width bytes.
    Rows Query(const std::string& sql, const std::vector<Value>& values = {}, int columns = 1, int arraySize = 3,
               int32_t width = 200, EsqlArea* area = nullptr) {
        EsqlArea& a = area ? *area : m_area;
        int32_t statement = Prepare(sql, &a);
        Desc binds = Binds(values);
        esql_declare(&a, "q1", statement);
        esql_open(&a, "q1", values.empty() ? nullptr : binds.d);
        EXPECT_EQ(a.code, ESQL_OK) << ErrorText(a);
        Desc into = ResultVars(std::vector<int32_t>(static_cast<size_t>(columns), width), arraySize);
        Rows rows;
        for (;;) {
            esql_fetch(&a, "q1", into.d, arraySize);
            EXPECT_GE(a.code, 0) << ErrorText(a);
            for (int r = 0; r < a.diag[2]; ++r) {
                std::vector<Value> row;
                for (int c = 0; c < columns; ++c) {
                    const EsqlVar& v = into[r * columns + c];
                    row.push_back(*v.indicator < 0 ? Value() : Value(v.data));
                }
                rows.push_back(row);
            }
            if (a.code != ESQL_OK) break;
        }
        esql_close(&a, "q1");
        esql_drop(&a, statement);
        return rows;
    }

    // A cursor on sql standing on its first row, fetched into into: a read held open. The statement.
    int32_t OpenOnFirstRow(const char* cursor, const std::string& sql, Desc& into) {
        int32_t statement = Prepare(sql);
        esql_declare(&m_area, cursor, statement);
        esql_open(&m_area, cursor, nullptr);
        esql_fetch(&m_area, cursor, into.d, 1);
        EXPECT_EQ(m_area.diag[2], 1) << ErrorText(m_area);
        return statement;
    }

    // The first column of each row a cursor has left, fetched one at a time into into.
    std::vector<std::string> RestOf(const char* cursor, Desc& into) {
        std::vector<std::string> rest;
        for (esql_fetch(&m_area, cursor, into.d, 1); m_area.diag[2] == 1; esql_fetch(&m_area, cursor, into.d, 1))
            rest.push_back(into[0].data);
        EXPECT_EQ(m_area.code, ESQL_NO_ROW) << ErrorText(m_area);
        return rest;
    }

    std::string One(const std::string& sql, EsqlArea* area = nullptr) {
        Rows rows = Query(sql, {}, 1, 1, 200, area);
        return rows.size() == 1 && rows[0][0] ? *rows[0][0] : "<none>";
    }

    // Sets the connection's options, name and value.
    void SetOptions(std::initializer_list<std::pair<const char*, const char*>> options) {
        for (const auto& [name, value] : options) {
            Desc v = Binds({value});
            esql_set_option(&m_area, name, v.d);
        }
    }

    void CreateAccounts() {
        Exec("CREATE TABLE ORV.OV_ACCOUNT (ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY COLLATE NOCASE,"
             " NAME VARCHAR(100) NOT NULL COLLATE NOCASE, LOC VARCHAR(50) COLLATE NOCASE, AMOUNT NUMERIC,"
             " SINCE TEXT, NOTE TEXT COLLATE NOCASE)");
        Exec("CREATE UNIQUE INDEX ORV.OV_ACCOUNT_BY_NAME ON OV_ACCOUNT (NAME, LOC)");
        Exec("CREATE TABLE ORV.OV_ACCOUNT_EXTRA (ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, PAR_ROW_ID VARCHAR(15) NOT NULL,"
             " REGION VARCHAR(30) COLLATE NOCASE)");
        esql_commit(&m_area);
    }

    EsqlArea m_area{};
    std::string m_dir;
    std::string m_db;
};

TEST_F(EsqlTest, ConnectsAndRecordsTheOptions) {
    ConnectOrFail(m_area);
    EXPECT_EQ(std::string(m_area.id, 8), "ESQLAREA");
    const std::pair<const char*, const char*> options[] = {
        {"Date_order", "MDY"}, {"Date_format", "MM/DD/YYYY"}, {"Time_format", "HH:NN:SS"},
        {"Timestamp_format", "MM/DD/YYYY HH:NN:SS"}, {"Row_counts", "OFF"}, {"Non_keywords", "LOGIN"}};
    for (auto [name, value] : options) {
        Desc v = Binds({value});
        esql_set_option(&m_area, name, v.d);
        EXPECT_EQ(m_area.code, ESQL_OK) << name << ": " << ErrorText(m_area);
    }
    for (auto [name, value] : options) {
        char out[64];
        esql_get_option(&m_area, name, out, sizeof out);
        EXPECT_EQ(m_area.code, ESQL_OK);
        EXPECT_STREQ(out, value);
    }
    Desc bad = Binds({"QQQ"});
    esql_set_option(&m_area, "Date_order", bad.d);
    EXPECT_EQ(m_area.code, ESQL_ERROR);
    esql_set_option(&m_area, "Isolation_level", bad.d);
    EXPECT_EQ(m_area.code, ESQL_ERROR);
    char out[8];
    esql_get_option(&m_area, "Isolation_level", out, sizeof out);
    EXPECT_EQ(m_area.code, ESQL_NO_ROW);
}

TEST_F(EsqlTest, LogonIsChecked) {
    const std::string notADatabase = ov::JoinPath(m_dir, "notes.txt");
    const std::string noUsers = ov::JoinPath(m_dir, "nousers.db");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(notADatabase, std::string(4096, 'x'), error));
    ASSERT_TRUE(ov::WriteFileBytes(noUsers, "", error));
    struct Case {
        std::string params;
        int32_t code;
        const char* text;  // a part of the error text
    };
    const Case cases[] = {
        {Params(kUser, kPassword, m_db), ESQL_OK, ""},
        {Params("TESTER", kPassword, m_db), ESQL_OK, ""},  // user names ignore case
        {Params(kUser, "blue heron", m_db), ESQL_BAD_LOGON, "not right"},
        {Params(kUser, "", m_db), ESQL_BAD_LOGON, "not right"},
        {Params("nobody", kPassword, m_db), ESQL_BAD_LOGON, "not right"},
        {Params(kUser, kPassword, noUsers), ESQL_BAD_LOGON, "ovpasswd"},
        {Params(kUser, kPassword, ov::JoinPath(m_dir, "missing.db")), ESQL_NO_DATABASE, "does not exist"},
        {Params(kUser, kPassword, notADatabase), ESQL_NO_DATABASE, "not a database"},
        {"UID=tester;PWD=" + Quoted(kPassword) + ";DBF=" + m_db, ESQL_BAD_PARAMETERS, "TableOwner"},
        {Params(kUser, kPassword, m_db, "main"), ESQL_BAD_PARAMETERS, "plain name"},
        {Params(kUser, kPassword, m_db, "ORV.X"), ESQL_BAD_PARAMETERS, "plain name"},
        {Params(kUser, kPassword, m_db) + ";ENG=other", ESQL_BAD_PARAMETERS, "unknown"},
        {Params(kUser, kPassword, m_db) + ";Uid=x", ESQL_BAD_PARAMETERS, "UID is given twice"},
        {"UID=\"tester;PWD=x", ESQL_BAD_PARAMETERS, "not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EsqlArea area{};
        ASSERT_EQ(esql_init(&area), 1);
        EXPECT_EQ(Connect(area, c.params), c.code) << ErrorText(area);
        const std::string text = ErrorText(area);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(text.find("heron"), std::string::npos) << "the password shows in: " << text;
        esql_fini(&area);
    }
}

// The layer reads the password from the parameters and wipes what it copied: no block it frees
// still holds the password, whether the logon is accepted or refused.
TEST_F(EsqlTest, AConnectLeavesNoCopyOfThePasswordOnTheHeap) {
    const std::string wrong = "a wrong password longer than a text's room";
    for (const std::string& password : {std::string(kPassword), wrong, std::string("pw7$")}) {
        SCOPED_TRACE(password.size());  // the trace's text would be a copy too
        const std::string params = Params(kUser, password, m_db);
        EsqlArea area{};
        ASSERT_EQ(esql_init(&area), 1);
        {
            ov::test::AllocCount count(password);
            esql_connect(&area, params.c_str());
            esql_fini(&area);
            EXPECT_EQ(count.FreedHolding(), 0);
        }
        EXPECT_EQ(area.code, password == kPassword ? ESQL_OK : ESQL_BAD_LOGON);
    }
}

TEST_F(EsqlTest, AUserNameCannotNameAnotherFile) {
    const std::string other = MakeDatabase("other.db");
    // Written into the parameters as it is, the name repeats DBF and is refused.
    const std::string user = std::string(kUser) + ";DBF=" + other;
    std::string naive = "UID=" + user + ";PWD=" + Quoted(kPassword) + ";DBF=" + m_db + ";OWNER=ORV";
    EXPECT_EQ(Connect(m_area, naive), ESQL_BAD_PARAMETERS);
    EXPECT_EQ(ErrorText(m_area).find(other), std::string::npos);
    // Quoted, it is a user name like any other, which the database does not know.
    EXPECT_EQ(Connect(m_area, Params(user, kPassword, m_db)), ESQL_BAD_LOGON);
    // A password carrying the same, written as it is, is refused the same way.
    EXPECT_EQ(Connect(m_area, "UID=tester;PWD=x;DBF=" + other + ";DBF=" + m_db + ";OWNER=ORV"), ESQL_BAD_PARAMETERS);
    // A password with ';' and '=' reaches the check whole: the right one connects.
    ConnectOrFail(m_area);
    EXPECT_EQ(One("SELECT file FROM pragma_database_list WHERE name = 'ORV'"), m_db);
}

TEST_F(EsqlTest, StartsNoProgramAndLoadsNoExtension) {
    const std::string marker = ov::JoinPath(m_dir, "started");
    const std::string params = "UID=tester;PWD=" + Quoted(kPassword) + ";DBF=" + m_db +
                               ";OWNER=ORV;START=" + Quoted("/usr/bin/touch " + marker);
    ASSERT_EQ(Connect(m_area, params), ESQL_OK) << ErrorText(m_area);
    EXPECT_FALSE(ov::FileExists(marker));
    esql_execute_immediate(&m_area, "SELECT load_extension('libm.so.6')");
    EXPECT_EQ(m_area.code, ESQL_ERROR);
    EXPECT_NE(ErrorText(m_area).find("not authorized"), std::string::npos) << ErrorText(m_area);
}

TEST_F(EsqlTest, PrepareExecuteAndFetchArrays) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC) VALUES (?, ?, ?)");
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Run(insert, {"R" + std::to_string(i), "Name " + std::to_string(i), "Here"}), ESQL_OK)
            << ErrorText(m_area);
        EXPECT_EQ(m_area.diag[2], 1);
    }
    esql_drop(&m_area, insert);

    // Arrays of two rows: 2, 2, then 1 with the end.
    int32_t query = Prepare("SELECT T1.ROW_ID, T1.NAME FROM ORV.OV_ACCOUNT T1 WHERE T1.LOC = ? ORDER BY T1.ROW_ID");
    Desc binds = Binds({"here"});
    esql_declare(&m_area, "c1", query);
    esql_open(&m_area, "c1", binds.d);
    ASSERT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    Desc into = ResultVars({15, 100}, 2);
    std::vector<std::pair<int32_t, int32_t>> fetches;
    std::vector<std::string> ids;
    do {
        esql_fetch(&m_area, "c1", into.d, 2);
        fetches.emplace_back(m_area.code, m_area.diag[2]);
        for (int r = 0; r < m_area.diag[2]; ++r) ids.push_back(into[r * 2].data);
    } while (m_area.code == ESQL_OK);
    EXPECT_EQ(fetches, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 2}, {100, 1}}));
    EXPECT_EQ(ids, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));
    esql_fetch(&m_area, "c1", into.d, 2);
    EXPECT_EQ(m_area.code, ESQL_NO_ROW);
    EXPECT_EQ(m_area.diag[2], 0);

    // A second cursor on the same statement while the first is open; then the first again.
    Desc binds2 = Binds({"HERE"});
    esql_declare(&m_area, "c2", query);
    esql_open(&m_area, "c2", binds2.d);
    esql_fetch(&m_area, "c2", into.d, 2);
    EXPECT_EQ(m_area.diag[2], 2);
    EXPECT_STREQ(into[3].data, "Name 2");
    esql_close(&m_area, "c2");
    esql_close(&m_area, "c1");
    esql_fetch(&m_area, "c1", into.d, 2);
    EXPECT_EQ(m_area.code, ESQL_BAD_CALL);  // a closed cursor is gone
    esql_declare(&m_area, "c1", query);
    esql_open(&m_area, "c1", binds.d);
    esql_fetch(&m_area, "c1", nullptr, 10);  // counting only
    EXPECT_EQ(m_area.diag[2], 5);
    esql_close(&m_area, "c1");

    // Wrong counts of values are refused.
    esql_declare(&m_area, "c3", query);
    esql_open(&m_area, "c3", nullptr);
    EXPECT_EQ(m_area.code, ESQL_BAD_CALL);
    EXPECT_NE(ErrorText(m_area).find("1 markers but 0 values"), std::string::npos);
}

TEST_F(EsqlTest, ValuesReadAsTheConnectorExpects) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC, AMOUNT) VALUES (?, ?, ?, ?)");
    EXPECT_EQ(Run(insert, {"R1", "Harbour Supplies", Value(), "12.500"}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Run(insert, {"R2", "Blue Fern", "North", "12.000"}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Run(insert, {"R3", "Long Name Of Twenty C", "x", "-0.50"}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Query("SELECT LOC, AMOUNT FROM ORV.OV_ACCOUNT ORDER BY ROW_ID", {}, 2),
              (Rows{{Value(), "12.5"}, {"North", "12"}, {"x", "-0.5"}}));
    EXPECT_EQ(One("SELECT 1.5 * 2"), "3");
    EXPECT_EQ(One("SELECT sum(AMOUNT) FROM ORV.OV_ACCOUNT"), "24");
    // NULL reads as the empty text with indicator -1.
    int32_t q = Prepare("SELECT LOC, NAME FROM ORV.OV_ACCOUNT WHERE ROW_ID IN ('R1', 'R3') ORDER BY ROW_ID");
    esql_declare(&m_area, "v", q);
    esql_open(&m_area, "v", nullptr);
    Desc into = ResultVars({10, 10}, 2);
    esql_fetch(&m_area, "v", into.d, 2);
    ASSERT_EQ(m_area.diag[2], 2);
    EXPECT_EQ(*into[0].indicator, -1);
    EXPECT_STREQ(into[0].data, "");
    // A value longer than its buffer is cut, and its indicator gives the full length.
    EXPECT_STREQ(into[1].data, "Harbour Su");
    EXPECT_EQ(*into[1].indicator, 16);
    EXPECT_STREQ(into[3].data, "Long Name ");
    EXPECT_EQ(*into[3].indicator, 21);
    EXPECT_EQ(*into[2].indicator, 0);
}

// SQLite's own text of an integer.
std::string SqliteIntegerText(int64_t value) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string text = "<none>";
    if (sqlite3_open(":memory:", &db) == SQLITE_OK && sqlite3_prepare_v2(db, "SELECT ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, value);
        if (sqlite3_step(stmt) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

// An integer value reads as SQLite's text of it, whichever way it is read: stepped, read ahead,
// cut by a short buffer (with its full length), and in pieces.
TEST_F(EsqlTest, IntegersReadAsSQLiteWritesThem) {
    ConnectOrFail(m_area);
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-100, "-100"},
        {1000, "1000"},
        {12345, "12345"},
        {-9000001, "-9000001"},
        {1000000000000000000, "1000000000000000000"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN + 1, "-9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    Exec("CREATE TABLE ORV.OV_TALLY (SEQ INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The smallest value has no literal: its magnitude is beyond the largest.
        const std::string n = cases[i].value == INT64_MIN ? std::string("-9223372036854775807 - 1") : cases[i].text;
        Exec("INSERT INTO ORV.OV_TALLY (SEQ, N) VALUES (" + std::to_string(i) + ", " + n + ")");
    }
    esql_commit(&m_area);
    EXPECT_EQ(One("SELECT count(*) FROM ORV.OV_TALLY WHERE typeof(N) = 'integer'"), std::to_string(std::size(cases)));
    Rows want;
    for (const Case& c : cases) {
        EXPECT_EQ(SqliteIntegerText(c.value), c.text);
        want.push_back({c.text});
    }
    const std::string sql = "SELECT N FROM ORV.OV_TALLY ORDER BY SEQ";
    EXPECT_EQ(Query(sql, {}, 1, 4), want);

    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "stepped");
        Desc into = ResultVars({3}, 1);
        int32_t query = OpenOnFirstRow("t", sql, into);
        if (readAhead) Exec("UPDATE ORV.OV_TALLY SET N = N WHERE SEQ = 0");
        for (size_t r = 0; r < std::size(cases); ++r) {
            SCOPED_TRACE(cases[r].text);
            if (r > 0) esql_fetch(&m_area, "t", into.d, 1);
            ASSERT_EQ(m_area.diag[2], 1) << ErrorText(m_area);
            const std::string text = cases[r].text;
            const bool cut = text.size() > 3;
            EXPECT_EQ(into[0].data, text.substr(0, 3));
            EXPECT_EQ(into[0].filled, static_cast<int32_t>(std::min<size_t>(text.size(), 3)));
            EXPECT_EQ(*into[0].indicator, cut ? static_cast<int32_t>(text.size()) : 0);
            EXPECT_EQ(m_area.diag[3], cut ? 1 : 0);
            // The rest of it in a piece from the first byte the fetch left.
            Desc piece = ResultVars({30}, 1);
            esql_get_piece(&m_area, "t", 0, 3, piece.d);
            EXPECT_EQ(m_area.code, cut ? ESQL_OK : ESQL_NO_ROW) << ErrorText(m_area);
            EXPECT_EQ(piece[0].data, cut ? text.substr(3) : std::string());
        }
        esql_close(&m_area, "t");
        esql_drop(&m_area, query);
        esql_rollback(&m_area);
    }
}

// Every fetched variable tells the bytes put into it, and each fetch the values it cut: row by
// row into the same variables (a NULL after a text, a text after a NULL), from SQLite's rows and
// from rows read ahead for a write, and for an array of rows at once.
TEST_F(EsqlTest, AFetchTellsEachValuesBytesAndTheValuesItCut) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC) VALUES (?, ?, ?)");
    EXPECT_EQ(Run(insert, {"R1", "Harbour Supplies", Value()}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Run(insert, {"R2", "Blue Fern", "North"}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Run(insert, {"R3", "Long Name Of Twenty C", "x"}), ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(Run(insert, {"R4", "Oak", ""}), ESQL_OK) << ErrorText(m_area);
    esql_commit(&m_area);
    struct Fetched {
        const char* loc;
        int32_t locIndicator, locBytes;
        const char* name;
        int32_t nameIndicator, nameBytes;
    };
    // By name, into buffers of 10 bytes.
    const Fetched want[] = {
        {"North", 0, 5, "Blue Fern", 0, 9},
        {"", -1, 0, "Harbour Su", 16, 10},
        {"x", 0, 1, "Long Name ", 21, 10},
        {"", 0, 0, "Oak", 0, 3},
    };
    const std::string sql = "SELECT LOC, NAME FROM ORV.OV_ACCOUNT ORDER BY NAME";
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "stepped");
        Desc into = ResultVars({10, 10}, 1);
        int32_t query = OpenOnFirstRow("v", sql, into);
        // A write of the connection reads the open cursor's rows ahead.
        if (readAhead) Exec("UPDATE ORV.OV_ACCOUNT SET AMOUNT = 1 WHERE ROW_ID = 'R4'");
        for (size_t r = 0; r < std::size(want); ++r) {
            SCOPED_TRACE(r);
            if (r > 0) esql_fetch(&m_area, "v", into.d, 1);
            ASSERT_EQ(m_area.diag[2], 1) << ErrorText(m_area);
            const Fetched& w = want[r];
            EXPECT_STREQ(into[0].data, w.loc);
            EXPECT_EQ(*into[0].indicator, w.locIndicator);
            EXPECT_EQ(into[0].filled, w.locBytes);
            EXPECT_STREQ(into[1].data, w.name);
            EXPECT_EQ(*into[1].indicator, w.nameIndicator);
            EXPECT_EQ(into[1].filled, w.nameBytes);
            EXPECT_EQ(m_area.diag[3], (w.locIndicator > 0) + (w.nameIndicator > 0));
        }
        esql_fetch(&m_area, "v", into.d, 1);
        EXPECT_EQ(m_area.code, ESQL_NO_ROW);
        EXPECT_EQ(m_area.diag[3], 0);
        esql_close(&m_area, "v");
        esql_drop(&m_area, query);
        esql_rollback(&m_area);
    }
    // An array of rows: the cut values of all of them.
    Desc rows = ResultVars({10, 10}, 4);
    Desc first = ResultVars({10, 10}, 1);
    int32_t query = OpenOnFirstRow("a", sql, first);
    esql_fetch(&m_area, "a", rows.d, 4);
    EXPECT_EQ(m_area.diag[2], 3);
    EXPECT_EQ(m_area.diag[3], 2);
    EXPECT_EQ(rows[4].filled, 0);
    EXPECT_EQ(rows[5].filled, 3);
    esql_close(&m_area, "a");
    esql_drop(&m_area, query);
}

// A date, time or timestamp variable gets a value's shown form, as esql_from_stored writes it,
// where the value reads as one of its kind and the form fits the variable; any other value as it
// is stored: NULL, the empty text, a text of no date, a form too long, a value cut.
TEST_F(EsqlTest, AFetchPutsTheShownFormOfADateWhereTheVariableAsksAndItFits) {
    ConnectOrFail(m_area);
    CreateAccounts();
    SetOptions({{"Date_format", "DD.MM.YYYY"}, {"Time_format", "HH.NN"}, {"Timestamp_format", "MM/DD/YYYY at HH:NN:SS"}});
    const std::vector<Value> values = {"2024-01-05", " 2024-02-29 ", "2024-1-5", "2023-02-29", "soon", Value(), "",
                                       "2024-01-05 10:11:12", "07:05:09", "2024-12-31 23:59:59 and then some more"};
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, SINCE) VALUES (?, ?, ?)");
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string id = "R" + std::to_string(10 + i);
        ASSERT_EQ(Run(insert, {id, id, values[i]}), ESQL_OK) << ErrorText(m_area);
    }
    esql_commit(&m_area);
    const std::string sql = "SELECT SINCE FROM ORV.OV_ACCOUNT ORDER BY ROW_ID";
    const std::pair<int16_t, int32_t> kinds[] = {
        {ESQL_SHOWN_DATE, ESQL_DATE}, {ESQL_SHOWN_TIME, ESQL_TIME}, {ESQL_SHOWN_TIMESTAMP, ESQL_TIMESTAMP}};
    for (const auto& [type, kind] : kinds) {
        for (int32_t width : {24, 12}) {
            // What each row must read: its shown form when it has one that fits, else as stored.
            struct Want {
                std::string text;
                int32_t indicator = 0;
                int32_t shown = 0;
            };
            std::vector<Want> want;
            for (const Value& v : values) {
                Want w;
                if (!v) {
                    w.indicator = -1;
                } else if (v->size() > static_cast<size_t>(width)) {
                    w.text = v->substr(0, static_cast<size_t>(width));
                    w.indicator = static_cast<int32_t>(v->size());
                } else {
                    char shown[64];
                    esql_from_stored(&m_area, kind, v->c_str(), shown, sizeof shown);
                    const bool fits = m_area.code == ESQL_OK && m_area.diag[2] <= width;
                    w.shown = !v->empty() && fits ? 1 : 0;
                    w.text = w.shown ? shown : *v;
                }
                want.push_back(w);
            }
            for (bool readAhead : {false, true}) {
                SCOPED_TRACE(std::to_string(kind) + (readAhead ? ", read ahead" : "") + ", width " + std::to_string(width));
                Desc into = ResultVars({width}, 1);
                into[0].type = type;
                int32_t query = OpenOnFirstRow("d", sql, into);
                if (readAhead) Exec("UPDATE ORV.OV_ACCOUNT SET AMOUNT = 1 WHERE ROW_ID = 'R10'");
                for (size_t r = 0; r < want.size(); ++r) {
                    SCOPED_TRACE(r);
                    if (r > 0) esql_fetch(&m_area, "d", into.d, 1);
                    ASSERT_EQ(m_area.diag[2], 1) << ErrorText(m_area);
                    EXPECT_EQ(std::string(into[0].data), want[r].text);
                    EXPECT_EQ(into[0].filled, static_cast<int32_t>(want[r].text.size()));
                    EXPECT_EQ(*into[0].indicator, want[r].indicator);
                    EXPECT_EQ(into[0].shown, want[r].shown);
                    EXPECT_EQ(m_area.diag[3], want[r].indicator > 0 ? 1 : 0);
                }
                esql_close(&m_area, "d");
                esql_drop(&m_area, query);
                esql_rollback(&m_area);
            }
        }
    }
    // What the wide variables read for a few of them, as written out.
    char out[64];
    esql_from_stored(&m_area, ESQL_DATE, " 2024-02-29 ", out, sizeof out);
    EXPECT_STREQ(out, "29.02.2024");
    esql_from_stored(&m_area, ESQL_TIMESTAMP, "2024-01-05 10:11:12", out, sizeof out);
    EXPECT_STREQ(out, "01/05/2024 at 10:11:12");
}

// A fetch into a sink hands each value as the database holds it for its row, never cut: NULL
// without data, a text's bytes (a zero byte after them), a number's text as the layer writes it, a
// date column's value in its shown form where it fits the column, else as stored; stepped and
// read ahead alike. The sink may convert dates with the area meanwhile.
TEST_F(EsqlTest, AFetchIntoASinkHandsEachValueAsTheDatabaseHoldsIt) {
    ConnectOrFail(m_area);
    CreateAccounts();
    SetOptions({{"Date_format", "MM/DD/YYYY"}});
    const std::string longName(5000, 'n');
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC, AMOUNT, SINCE) VALUES"
         " ('R1', '" + longName + "', NULL, 12.5, '2024-02-29'), ('R2', 'Oak', '', -7, 'soon'),"
         " ('R3', 'Elm\xc3\xa9', 'x', 0.25, NULL), ('R4', 'Fir  ', 'y', 100000000000000000000, '2024-02-29 ')");
    esql_commit(&m_area);
    struct Got {
        bool null = true;
        std::string text;
        int32_t shown = 0;
        bool terminated = false;
    };
    using Row = std::vector<Got>;
    struct Sink {
        EsqlArea* area;
        std::vector<Row> rows;
        static void Take(void* context, const EsqlValue* values, int32_t count) {
            auto* sink = static_cast<Sink*>(context);
            Row row;
            for (int32_t i = 0; i < count; ++i) {
                const EsqlValue& v = values[i];
                row.push_back(v.data ? Got{false, std::string(v.data, static_cast<size_t>(v.bytes)), v.shown,
                                           v.data[v.bytes] == '\0'}
                                     : Got{});
            }
            sink->rows.push_back(row);
            // A conversion that fails leaves the fetch's answer alone.
            char out[32];
            esql_from_stored(sink->area, ESQL_DATE, "not a date", out, sizeof out);
        }
    };
    const std::string sql = "SELECT NAME, LOC, AMOUNT, SINCE FROM ORV.OV_ACCOUNT ORDER BY ROW_ID";
    const EsqlColumn columns[] = {{ESQL_STRING, 0}, {ESQL_STRING, 0}, {ESQL_STRING, 0}, {ESQL_SHOWN_DATE, 10}};
    const std::vector<Row> want = {
        {{false, longName, 0, true}, {}, {false, "12.5", 0, true}, {false, "02/29/2024", 1, true}},
        {{false, "Oak", 0, true}, {false, "", 0, true}, {false, "-7", 0, true}, {false, "soon", 0, true}},
        {{false, "Elm\xc3\xa9", 0, true}, {false, "x", 0, true}, {false, "0.25", 0, true}, {}},
        // A real's plain decimal text; a date with a trailing blank is more than the column takes.
        {{false, "Fir  ", 0, true}, {false, "y", 0, true}, {false, "100000000000000000000", 0, true},
         {false, "2024-02-29 ", 0, true}},
    };
    auto same = [](const Row& a, const Row& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].null != b[i].null || a[i].text != b[i].text || a[i].shown != b[i].shown ||
                a[i].terminated != b[i].terminated)
                return false;
        return true;
    };
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "stepped");
        int32_t query = Prepare(sql);
        esql_declare(&m_area, "s", query);
        esql_open(&m_area, "s", nullptr);
        Sink sink{&m_area, {}};
        esql_fetch_rows(&m_area, "s", columns, 4, 1, &Sink::Take, &sink);
        EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
        EXPECT_EQ(m_area.diag[2], 1);
        // A write of the connection reads the open cursor's rows ahead.
        if (readAhead) Exec("UPDATE ORV.OV_ACCOUNT SET NOTE = 'n' WHERE ROW_ID = 'R4'");
        esql_fetch_rows(&m_area, "s", columns, 4, 3, &Sink::Take, &sink);
        EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
        EXPECT_EQ(m_area.diag[2], 3);
        ASSERT_EQ(sink.rows.size(), want.size());
        for (size_t r = 0; r < want.size(); ++r) EXPECT_TRUE(same(sink.rows[r], want[r])) << r;
        // The last row is the cursor's current one, whose pieces can be read.
        Desc piece = ResultVars({3}, 1);
        esql_get_piece(&m_area, "s", 0, 1, piece.d);
        EXPECT_STREQ(piece[0].data, "ir ");
        esql_fetch_rows(&m_area, "s", columns, 4, 3, &Sink::Take, &sink);
        EXPECT_EQ(m_area.code, ESQL_NO_ROW) << ErrorText(m_area);
        EXPECT_EQ(m_area.diag[2], 0);
        EXPECT_EQ(sink.rows.size(), want.size());
        esql_close(&m_area, "s");
        esql_drop(&m_area, query);
        esql_rollback(&m_area);
    }
    // More columns than the query has, or a column of no fetch type, is refused.
    int32_t query = Prepare(sql);
    esql_declare(&m_area, "b", query);
    esql_open(&m_area, "b", nullptr);
    const EsqlColumn five[] = {{ESQL_STRING, 0}, {ESQL_STRING, 0}, {ESQL_STRING, 0}, {ESQL_STRING, 0}, {ESQL_STRING, 0}};
    esql_fetch_rows(&m_area, "b", five, 5, 1, nullptr, nullptr);
    EXPECT_EQ(m_area.code, ESQL_BAD_CALL);
    const EsqlColumn number[] = {{ESQL_NUMBER, 0}};
    esql_fetch_rows(&m_area, "b", number, 1, 1, nullptr, nullptr);
    EXPECT_EQ(m_area.code, ESQL_BAD_CALL);
    // Without a sink the rows are counted only.
    esql_fetch_rows(&m_area, "b", nullptr, 4, 10, nullptr, nullptr);
    EXPECT_EQ(m_area.code, ESQL_NO_ROW);
    EXPECT_EQ(m_area.diag[2], 4);
    esql_close(&m_area, "b");
    esql_drop(&m_area, query);
}

// A text marker compared with an expression compares by type (any number is below any text);
// a number marker compares by value, as a column does with either.
TEST_F(EsqlTest, NumberMarkersCompareByValue) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, AMOUNT) VALUES (?, ?, ?)");
    for (auto [id, amount] : {std::pair{"R1", "3"}, {"R2", "12"}, {"R3", "-0.5"}, {"R4", "2.5"}})
        ASSERT_EQ(Run(insert, {id, id, amount}), ESQL_OK) << ErrorText(m_area);
    ASSERT_EQ(Run(insert, {"R5", "R5", Value()}), ESQL_OK) << ErrorText(m_area);
    const int16_t text = ESQL_STRING;
    const int16_t number = ESQL_NUMBER;
    auto ids = [&](const std::string& where, const std::vector<Value>& values, const std::vector<int16_t>& types) {
        const int32_t q = Prepare("SELECT ROW_ID FROM ORV.OV_ACCOUNT WHERE " + where + " ORDER BY ROW_ID");
        Desc binds = Binds(values, types);
        esql_declare(&m_area, "n", q);
        esql_open(&m_area, "n", binds.d);
        std::vector<std::string> got;
        EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
        Desc into = ResultVars({10}, 10);
        esql_fetch(&m_area, "n", into.d, 10);
        for (int r = 0; r < m_area.diag[2]; ++r) got.emplace_back(into[r].data);
        esql_close(&m_area, "n");
        esql_drop(&m_area, q);
        return got;
    };
    using Ids = std::vector<std::string>;
    struct Case {
        std::string where;
        std::vector<Value> values;
        std::vector<int16_t> types;
        Ids want;
    };
    const Case cases[] = {
        {"AMOUNT + ? >= ?", {"5", "8"}, {text, text}, {}},
        {"AMOUNT + ? >= ?", {"5", "8"}, {number, number}, {"R1", "R2"}},
        {"AMOUNT - AMOUNT = ?", {"0"}, {number}, {"R1", "R2", "R3", "R4"}},
        {"AMOUNT * ? < ?", {"2", "5.5"}, {number, number}, {"R3", "R4"}},
        {"AMOUNT >= ?", {"2.5"}, {number}, {"R1", "R2", "R4"}},
        {"AMOUNT >= ?", {"2.5"}, {text}, {"R1", "R2", "R4"}},  // a column converts a text itself
        {"AMOUNT = ?", {" 12 "}, {number}, {"R2"}},
        {"AMOUNT > ?", {"-1e1"}, {number}, {"R1", "R2", "R3", "R4"}},
        {"AMOUNT IS NULL OR AMOUNT = ?", {Value()}, {number}, {"R5"}},
        // A text that is no number stays a text: a pattern, or a value no number equals.
        {"AMOUNT LIKE ?", {"1%"}, {number}, {"R2"}},
        {"AMOUNT = ?", {"twelve"}, {number}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(ids(c.where, c.values, c.types), c.want) << ErrorText(m_area);
    }
    // A write binds a number as a number too.
    int32_t update = Prepare("UPDATE ORV.OV_ACCOUNT SET AMOUNT = ? + 1 WHERE ROW_ID = ?");
    Desc values = Binds({"41", "R5"}, {number, text});
    esql_execute(&m_area, update, values.d);
    ASSERT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(One("SELECT AMOUNT FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R5'"), "42");
}

TEST_F(EsqlTest, WritesCountTheirRows) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES (?, ?)");
    for (int i = 1; i <= 5; ++i) Run(insert, {"R" + std::to_string(i), "N" + std::to_string(i)});
    struct Case {
        const char* sql;
        int32_t code, rows;
    };
    const Case cases[] = {
        {"UPDATE ORV.OV_ACCOUNT SET LOC = 'x'", ESQL_OK, 5},
        {"UPDATE ORV.OV_ACCOUNT SET LOC = 'y' WHERE ROW_ID = 'none'", ESQL_NO_ROW, 0},
        {"DELETE FROM ORV.OV_ACCOUNT WHERE ROW_ID IN ('R1', 'R2')", ESQL_OK, 2},
        {"DELETE FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R1'", ESQL_NO_ROW, 0},
        {"CREATE TABLE ORV.OV_OTHER (A TEXT)", ESQL_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        esql_execute_immediate(&m_area, c.sql);
        EXPECT_EQ(m_area.code, c.code) << ErrorText(m_area);
        EXPECT_EQ(m_area.diag[2], c.rows);
    }
    // A table made without the owner's name would be lost with the connection: it is refused.
    esql_execute_immediate(&m_area, "CREATE TABLE OV_LOST (A TEXT)");
    EXPECT_EQ(m_area.code, ESQL_ERROR);
    EXPECT_NE(ErrorText(m_area).find("ORV.NAME"), std::string::npos) << ErrorText(m_area);
}

TEST_F(EsqlTest, DuplicateKeysNameTheIndex) {
    ConnectOrFail(m_area);
    CreateAccounts();
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC) VALUES (?, ?, ?)");
    ASSERT_EQ(Run(insert, {"R1", "Harbour", "South"}), ESQL_OK);
    struct Case {
        std::vector<Value> values;
        const char* index;
    };
    const Case cases[] = {
        {{"R2", "HARBOUR", "south"}, "OV_ACCOUNT_BY_NAME"},  // the index compares without case
        {{"r1", "Other", "South"}, "OV_ACCOUNT primary key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(insert, c.values), ESQL_DUPLICATE_KEY);
        EXPECT_STREQ(m_area.arg, c.index);
        EXPECT_EQ(m_area.argLength, static_cast<int32_t>(std::strlen(c.index)));
        EXPECT_NE(ErrorText(m_area).find(c.index), std::string::npos);
    }
    // The failed statement changed nothing; the transaction goes on.
    EXPECT_EQ(Run(insert, {"R3", "Harbour", "North"}), ESQL_OK);
    esql_commit(&m_area);
    EXPECT_EQ(One("SELECT count(*) FROM ORV.OV_ACCOUNT"), "2");
}

// Writes a note through a connection variable in pieces of 1999 characters, as the connector
// does, and reads it back from a 2000-byte fetch buffer and pieces from offset 1999 on.
TEST_F(EsqlTest, LongNotesGoWholeThroughVariablesAndPieces) {
    ConnectOrFail(m_area);
    CreateAccounts();
    Exec("CREATE VARIABLE Hold_text1 LONG VARCHAR");
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, NOTE) VALUES (?, ?, Hold_text1)");
    const size_t lengths[] = {0, 1999, 2000, 100000};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string note;
        for (size_t i = 0; note.size() < length; ++i) note += std::to_string(i % 10007) + ",";
        note.resize(length);
        Exec("SET Hold_text1 = ''");
        int32_t append = Prepare("SET Hold_text1 = Hold_text1 || ?");
        int pieces = 0;
        for (size_t at = 0; at < note.size(); at += 1999, ++pieces)
            ASSERT_EQ(Run(append, {note.substr(at, 1999)}), ESQL_OK) << ErrorText(m_area);
        EXPECT_EQ(pieces, static_cast<int>((length + 1998) / 1999));
        esql_drop(&m_area, append);
        const std::string id = "N" + std::to_string(length);
        ASSERT_EQ(Run(insert, {id, id}), ESQL_OK) << ErrorText(m_area);

        int32_t query = Prepare("SELECT NOTE FROM ORV.OV_ACCOUNT WHERE ROW_ID = ?");
        Desc key = Binds({id});
        esql_declare(&m_area, "n", query);
        esql_open(&m_area, "n", key.d);
        Desc into = ResultVars({1999}, 1);
        esql_fetch(&m_area, "n", into.d, 1);
        ASSERT_EQ(m_area.diag[2], 1);
        const int32_t full = *into[0].indicator;
        std::string back = into[0].data;
        if (full > 0) {
            EXPECT_EQ(full, static_cast<int32_t>(length));
            Desc piece = ResultVars({1999}, 1);
            for (int32_t offset = 1999; offset < full; offset += 1999) {
                esql_get_piece(&m_area, "n", 0, offset, piece.d);
                ASSERT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
                back += piece[0].data;
            }
            esql_get_piece(&m_area, "n", 0, full, piece.d);
            EXPECT_EQ(m_area.code, ESQL_NO_ROW);
        }
        EXPECT_EQ(back.size(), length);
        EXPECT_TRUE(back == note);
        EXPECT_EQ(*into[0].indicator < 0, false);  // the empty note is text, not NULL
        esql_close(&m_area, "n");
        esql_drop(&m_area, query);
    }
    Exec("DROP VARIABLE Hold_text1");
    esql_execute_immediate(&m_area, "SET Hold_text1 = ''");
    EXPECT_EQ(m_area.code, ESQL_ERROR);
    esql_execute_immediate(&m_area, "CREATE VARIABLE Hold_text2 LONG VARCHAR");
    esql_execute_immediate(&m_area, "CREATE VARIABLE Hold_text2 LONG VARCHAR");
    EXPECT_EQ(m_area.code, ESQL_ERROR);
}

TEST_F(EsqlTest, CommitKeepsAndRollbackRemoves) {
    ConnectOrFail(m_area);
    CreateAccounts();
    EsqlArea other{};
    ASSERT_EQ(esql_init(&other), 1);
    ConnectOrFail(other);
    const char* count = "SELECT count(*) FROM ORV.OV_ACCOUNT";
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R1', 'Kept')");
    EXPECT_EQ(One(count, &other), "0");  // held in the open transaction
    esql_commit(&m_area);
    EXPECT_EQ(m_area.code, ESQL_OK);
    EXPECT_EQ(One(count, &other), "1");
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R2', 'Dropped')");
    Exec("UPDATE ORV.OV_ACCOUNT SET NAME = 'Changed' WHERE ROW_ID = 'R1'");
    EXPECT_EQ(One(count), "2");
    esql_rollback(&m_area);
    EXPECT_EQ(One(count), "1");
    EXPECT_EQ(One("SELECT NAME FROM ORV.OV_ACCOUNT", &other), "Kept");
    // A disconnect rolls back too.
    Exec("DELETE FROM ORV.OV_ACCOUNT");
    esql_disconnect(&m_area);
    EXPECT_EQ(One(count, &other), "1");
    esql_fini(&other);
}

// A plain SQLite connection to a database file, beside the layer's: another session or process.
class PlainDb {
public:
    explicit PlainDb(const std::string& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~PlainDb() {
        sqlite3_finalize(m_read);
        sqlite3_close_v2(m_db);
    }
    PlainDb(const PlainDb&) = delete;
    PlainDb& operator=(const PlainDb&) = delete;

    // Runs sql without waiting for a lock; SQLite's result code.
    int Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string JournalMode() {
        sqlite3_stmt* stmt = nullptr;
        std::string mode = "<none>";
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return mode;
    }
    // Steps a query once and leaves it there: a read held open until EndRead.
    void HoldRead(const std::string& sql) {
        ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_read, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        ASSERT_EQ(sqlite3_step(m_read), SQLITE_ROW) << sqlite3_errmsg(m_db);
    }
    void EndRead() {
        sqlite3_finalize(m_read);
        m_read = nullptr;
    }
    int LogFrames() { return esqltest::LogFrames(m_db); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_read = nullptr;
};

// Sessions are kept apart by the modification number, not by database locks: a read that has
// not reached its end never holds up another connection's write, nor the reader's own.
TEST_F(EsqlTest, AReadHeldOpenNeverHoldsUpAWrite) {
    ConnectOrFail(m_area);
    CreateAccounts();
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R1', 'One'), ('R2', 'Two'), ('R3', 'Three')");
    esql_commit(&m_area);
    PlainDb other(m_db);
    EXPECT_EQ(other.JournalMode(), "wal");

    // Another connection reads; the layer's write commits.
    other.HoldRead("SELECT ROW_ID FROM OV_ACCOUNT");
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R4', 'Four')");
    esql_commit(&m_area);
    EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    other.EndRead();

    // The layer's cursor stands on its first row; another connection's write commits at once.
    Desc into = ResultVars({15, 20}, 1);
    int32_t query = OpenOnFirstRow("open", "SELECT ROW_ID, NAME FROM ORV.OV_ACCOUNT ORDER BY ROW_ID", into);
    EXPECT_EQ(other.Exec("INSERT INTO OV_ACCOUNT (ROW_ID, NAME) VALUES ('R5', 'Five')"), SQLITE_OK);
    // Then the reader writes too, and sees the other's row in its write.
    esql_execute_immediate(&m_area, "UPDATE ORV.OV_ACCOUNT SET LOC = 'seen' WHERE ROW_ID = 'R5'");
    EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    EXPECT_EQ(m_area.diag[2], 1);
    esql_commit(&m_area);
    EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    // The cursor goes on where it stood, with the rows of its own reading.
    Desc piece = ResultVars({20}, 1);
    esql_get_piece(&m_area, "open", 1, 0, piece.d);
    EXPECT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
    EXPECT_STREQ(piece[0].data, "One");
    std::vector<std::string> rest;
    for (esql_fetch(&m_area, "open", into.d, 1); m_area.diag[2] == 1; esql_fetch(&m_area, "open", into.d, 1)) {
        rest.push_back(into[0].data);
        esql_get_piece(&m_area, "open", 1, 1, piece.d);
        rest.back() += std::string(":") + piece[0].data;
    }
    EXPECT_EQ(m_area.code, ESQL_NO_ROW) << ErrorText(m_area);
    EXPECT_EQ(rest, (std::vector<std::string>{"R2:wo", "R3:hree", "R4:our"}));
    esql_close(&m_area, "open");
    esql_drop(&m_area, query);
    EXPECT_EQ(One("SELECT LOC FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R5'", &m_area), "seen");
}

// A query opened while another cursor of the connection is still open sees what other
// connections committed before it; the open cursor goes on with the rows of its own reading.
TEST_F(EsqlTest, AQueryOpenedBesideAnOpenCursorSeesAnotherConnectionsCommit) {
    ConnectOrFail(m_area);
    CreateAccounts();
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R1', 'One'), ('R2', 'Two'), ('R3', 'Three')");
    esql_commit(&m_area);
    PlainDb other(m_db);
    Desc into = ResultVars({15, 20}, 1);
    int32_t query = OpenOnFirstRow("open", "SELECT ROW_ID, NAME FROM ORV.OV_ACCOUNT ORDER BY ROW_ID", into);
    struct Case {
        const char* what;
        const char* otherWrites;  // run by the other connection first
        const char* expected;     // the name of R2 a new query reads
    };
    const Case cases[] = {
        {"nothing committed meanwhile", nullptr, "Two"},
        {"another connection's commit", "UPDATE OV_ACCOUNT SET NAME = 'Deux' WHERE ROW_ID = 'R2'", "Deux"},
        {"a second commit after the first was seen", "UPDATE OV_ACCOUNT SET NAME = 'Dos' WHERE ROW_ID = 'R2'", "Dos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherWrites) {
            ASSERT_EQ(other.Exec(c.otherWrites), SQLITE_OK);
        }
        EXPECT_EQ(One("SELECT NAME FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R2'"), c.expected);
    }
    std::vector<std::string> rest;
    for (esql_fetch(&m_area, "open", into.d, 1); m_area.diag[2] == 1; esql_fetch(&m_area, "open", into.d, 1))
        rest.push_back(std::string(into[0].data) + ":" + into[1].data);
    EXPECT_EQ(m_area.code, ESQL_NO_ROW) << ErrorText(m_area);
    EXPECT_EQ(rest, (std::vector<std::string>{"R2:Two", "R3:Three"}));
    esql_close(&m_area, "open");
    esql_drop(&m_area, query);
}

// A query opened beside a cursor standing inside its rows reads the file as the last commit of
// any connection left it, whichever that was; each case on a cursor of its own.
TEST_F(EsqlTest, AQueryBesideACursorInsideItsRowsSeesTheLastCommit) {
    ConnectOrFail(m_area);
    CreateAccounts();
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME) VALUES ('R1', 'One'), ('R2', 'Two'), ('R3', 'Three')");
    esql_commit(&m_area);
    PlainDb other(m_db);
    struct Case {
        const char* what;
        bool logOver;           // the log is copied into the file first, so the next write starts it over
        const char* ownNote;    // committed by the layer's connection while the cursor stands
        const char* otherNote;  // committed by the other connection after that
        const char* expected;   // R2's note as a new query reads it
    };
    const Case cases[] = {
        {"nothing committed", false, nullptr, nullptr, "start"},
        {"this connection's commit", false, "mine", nullptr, "mine"},
        {"another connection's commit after this one's", false, "mine", "theirs", "theirs"},
        {"a commit that starts the log over, to the length it had", true, nullptr, "theirs", "theirs"},
    };
    // The update of R2's note, in the layer's names or, without the owner, the other's.
    auto setNote = [](const char* note, bool owner = true) {
        return std::string("UPDATE ") + (owner ? "ORV." : "") + "OV_ACCOUNT SET NOTE = '" + note + "' WHERE ROW_ID = 'R2'";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.logOver) {
            ASSERT_GE(other.LogFrames(), 0);
        }
        Exec(setNote("start"));
        esql_commit(&m_area);
        const int frames = c.logOver ? other.LogFrames() : 0;
        Desc into = ResultVars({15, 20}, 1);
        int32_t query = OpenOnFirstRow("open", "SELECT ROW_ID, NAME FROM ORV.OV_ACCOUNT ORDER BY ROW_ID", into);
        if (c.ownNote) {
            Exec(setNote(c.ownNote));
            esql_commit(&m_area);
            ASSERT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
        }
        if (c.otherNote) {
            ASSERT_EQ(other.Exec(setNote(c.otherNote, false)), SQLITE_OK);
        }
        if (c.logOver) {
            EXPECT_EQ(other.LogFrames(), frames) << "the other's write did not start the log over to its length";
        }
        EXPECT_EQ(One("SELECT NOTE FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R2'"), c.expected);
        EXPECT_EQ(RestOf("open", into), (std::vector<std::string>{"R2", "R3"}));
        esql_close(&m_area, "open");
        esql_drop(&m_area, query);
    }
}

// A file outside the write-ahead log keeps other connections' commits off while a cursor reads,
// and the layer leaves it without a log index of its own; once another connection puts the file
// in the log, a query beside a cursor inside its rows sees that connection's commits again.
TEST_F(EsqlTest, AFileOutsideTheLogKeepsOtherCommitsOffWhileACursorReads) {
    struct Case {
        const char* what;
        bool ownPragma;  // the layer takes the file out of the log; else another reader keeps it out at connect
    };
    const Case cases[] = {
        {"a file another connection read at connect", false},
        {"a file the layer's own statement took out of the log", true},
    };
    const char* readNote = "SELECT NOTE FROM ORV.OV_ACCOUNT WHERE ROW_ID = 'R2'";
    auto setNote = [](const char* note) { return std::string("UPDATE OV_ACCOUNT SET NOTE = '") + note + "' WHERE ROW_ID = 'R2'"; };
    const char* accounts = "SELECT ROW_ID, NAME FROM ORV.OV_ACCOUNT ORDER BY ROW_ID";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = MakeDatabase(std::string("rollback") + (c.ownPragma ? "1" : "0") + ".db");
        PlainDb other(file);
        if (!c.ownPragma) {
            ASSERT_EQ(other.Exec("PRAGMA journal_mode = DELETE"), SQLITE_OK);
            other.HoldRead("SELECT LOGIN_NAME FROM OV_DB_LOGIN");  // so the file stays as it is at connect
        }
        ASSERT_EQ(Connect(m_area, Params(kUser, kPassword, file)), ESQL_OK) << ErrorText(m_area);
        other.EndRead();
        CreateAccounts();
        Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, NOTE) VALUES ('R1', 'One', 'start'), ('R2', 'Two', 'start')");
        esql_commit(&m_area);
        if (c.ownPragma) {
            EXPECT_EQ(One("PRAGMA ORV.journal_mode = DELETE"), "delete");
        }
        ASSERT_EQ(other.JournalMode(), "delete");

        // While the cursor reads, the other's commit cannot be made.
        Desc into = ResultVars({15, 20}, 1);
        int32_t query = OpenOnFirstRow("open", accounts, into);
        EXPECT_EQ(other.Exec(setNote("theirs")), SQLITE_BUSY);
        EXPECT_EQ(One(readNote), "start");
        EXPECT_EQ(RestOf("open", into), std::vector<std::string>{"R2"});
        esql_close(&m_area, "open");
        esql_drop(&m_area, query);
        EXPECT_EQ(other.Exec(setNote("theirs")), SQLITE_OK);
        EXPECT_EQ(One(readNote), "theirs");
        EXPECT_FALSE(ov::FileExists(file + "-shm")) << "the layer made a log index for the file";

        // Once the other puts the file in the log, its commit lands beside the cursor's reading.

        ASSERT_EQ(other.Exec("PRAGMA journal_mode = WAL"), SQLITE_OK);
        ASSERT_EQ(other.JournalMode(), "wal");
        query = OpenOnFirstRow("open", accounts, into);
        EXPECT_EQ(other.Exec(setNote("logged")), SQLITE_OK);
        EXPECT_EQ(One(readNote), "logged");
        EXPECT_EQ(RestOf("open", into), std::vector<std::string>{"R2"});
        esql_close(&m_area, "open");
        esql_drop(&m_area, query);
        esql_disconnect(&m_area);
    }
}

// A database file in another journal mode is put in the write-ahead log when it is attached and
// can be written; the mode stays in the file.
TEST_F(EsqlTest, AnExistingFileIsSwitchedToTheWriteAheadLog) {
    struct Case {
        const char* what;
        bool otherReads;  // another connection reads the file while it is attached
        bool readOnly;    // the file cannot be written
        const char* mode;
    };
    const Case cases[] = {
        {"a file of the layer's alone", false, false, "wal"},
        {"a file another connection reads", true, false, "delete"},
        {"a file that cannot be written", false, true, "delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnly && geteuid() == 0) {
            std::printf("[ SKIPPED  ] %s: every file can be written by this user\n", c.what);
            continue;
        }
        const std::string file = MakeDatabase(std::string("journal") + (c.otherReads ? "1" : c.readOnly ? "2" : "0") + ".db");
        PlainDb other(file);
        ASSERT_EQ(other.Exec("PRAGMA journal_mode = DELETE"), SQLITE_OK);
        ASSERT_EQ(other.JournalMode(), "delete");
        if (c.otherReads) other.HoldRead("SELECT LOGIN_NAME FROM OV_DB_LOGIN");
        if (c.readOnly) std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        EsqlArea area{};
        ASSERT_EQ(esql_init(&area), 1);
        EXPECT_EQ(Connect(area, Params(kUser, kPassword, file)), ESQL_OK) << ErrorText(area);
        EXPECT_EQ(One("SELECT count(*) FROM ORV.OV_DB_LOGIN", &area), "1");
        esql_fini(&area);
        other.EndRead();
        EXPECT_EQ(PlainDb(file).JournalMode(), c.mode);
        if (c.readOnly) std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
}

TEST_F(EsqlTest, DatesSortAcrossYears) {
    ConnectOrFail(m_area);
    CreateAccounts();
    SetOptions({{"Date_order", "MDY"}, {"Date_format", "MM/DD/YYYY"}, {"Timestamp_format", "MM/DD/YYYY HH:NN:SS"}});
    const char* dates[] = {"12/31/2023 23:59:59", "01/01/2024 00:00:00", "06/15/1999 08:30:00", "02/01/2023 12:00:00"};
    int32_t insert = Prepare("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, SINCE) VALUES (?, ?, ?)");
    int n = 0;
    for (const char* date : dates) {
        char stored[32];
        esql_to_stored(&m_area, ESQL_TIMESTAMP, date, stored, sizeof stored);
        ASSERT_EQ(m_area.code, ESQL_OK) << ErrorText(m_area);
        ASSERT_EQ(Run(insert, {"R" + std::to_string(++n), date, stored}), ESQL_OK) << ErrorText(m_area);
    }
    std::vector<std::string> order;
    for (const auto& row : Query("SELECT SINCE FROM ORV.OV_ACCOUNT WHERE SINCE >= ? ORDER BY SINCE", {"1999-06-15"})) {
        char back[32];
        esql_from_stored(&m_area, ESQL_TIMESTAMP, row[0]->c_str(), back, sizeof back);
        order.push_back(back);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"06/15/1999 08:30:00", "02/01/2023 12:00:00", "12/31/2023 23:59:59",
                                               "01/01/2024 00:00:00"}));
    char out[32];
    esql_from_stored(&m_area, ESQL_DATE, "2024-01-05 10:00:00", out, sizeof out);
    EXPECT_STREQ(out, "01/05/2024");
    esql_to_stored(&m_area, ESQL_DATE, "31/12/2023", out, sizeof out);
    EXPECT_EQ(m_area.code, ESQL_BAD_VALUE);
    esql_to_stored(&m_area, ESQL_TIMESTAMP, "12/31/2023 23:59:59", out, 8);
    EXPECT_EQ(m_area.code, ESQL_BAD_CALL);
}

// "+", "-" and "/" as the engine computes them: days added to and taken from dates, date-times
// and times in their stored forms, differences of dates, numbers as SQLite adds them, and
// quotients with their fraction.
TEST_F(EsqlTest, ArithmeticKnowsDates) {
    ConnectOrFail(m_area);
    struct Case {
        const char* expression;
        const char* want;
    };
    const Case cases[] = {
        {"'2021-01-31' + 1", "2021-02-01"},
        {"'2021-02-28' + 1", "2021-03-01"},
        {"'2020-02-28' + 1", "2020-02-29"},
        {"'2021-03-01' - 1", "2021-02-28"},
        {"'2021-12-31' + 365", "2022-12-31"},
        {"'2021-01-31' + 1.9", "2021-02-01"},  // whole days, cut toward zero
        {"'2021-01-31' - 1.9", "2021-01-30"},
        {"'2021-01-31' + -1.9", "2021-01-30"},
        {"'2021-03-31 23:59:59' + 0.5", "2021-04-01 11:59:59"},
        {"'2021-03-01 06:00:00' - 0.25", "2021-03-01 00:00:00"},
        {"'2021-03-31 12:00:00' + -1.5", "2021-03-30 00:00:00"},
        {"'2021-03-31 12:00:00' + 1", "2021-04-01 12:00:00"},
        {"'23:59:30' + 45", "00:00:15"},  // seconds, around the clock
        {"'00:00:10' - 20", "23:59:50"},
        {"'2021-03-01' - '2021-02-01'", "28"},
        {"'2021-03-01' - '2021-02-28 23:00:00'", "1"},
        {"'2021-03-01 12:00:00' - '2021-03-01'", "0.5"},
        {"'2021-03-01 00:00:00' - '2021-03-02 06:00:00'", "-1.25"},
        {"'10:00:00' - '09:59:00'", "60"},
        {"'9999-12-31' + 1", "<null>"},
        {"'0001-01-01' - 1", "<null>"},
        {"NULL + 1", "<null>"},
        {"'2021-01-31' + NULL", "<null>"},
        // Anything else as SQLite computes it.
        {"2 + 3", "5"},
        {"1.5 - 2", "-0.5"},
        {"'7' + 1", "8"},
        {"9223372036854775807 + 1", "9223372036854780000"},
        {"'2021-01-31' + '1'", "2022"},
        {"(1 + 2) * (10 - 4)", "18"},
        // A quotient keeps its fraction; a divisor of 0 gives null, as in SQLite.
        {"7 / 2", "3.5"},
        {"-7 / 2", "-3.5"},
        {"6 / 3", "2"},
        {"2 * 3 / 4", "1.5"},
        {"1 / 0", "<null>"},
        {"NULL / 2", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Rows rows = Query(std::string("SELECT ") + c.expression);
        ASSERT_EQ(rows.size(), 1u) << ErrorText(m_area);
        EXPECT_EQ(rows[0][0].value_or("<null>"), c.want);
    }
}

// A statement as the engine writes it for this database: owner-qualified tables, a table named
// again after a comma, an estimate, UCASE, a LIKE with its escape, TODAY and IsNull.
TEST_F(EsqlTest, RunsTheEnginesDialect) {
    ConnectOrFail(m_area);
    CreateAccounts();
    Exec("INSERT INTO ORV.OV_ACCOUNT (ROW_ID, NAME, LOC) VALUES ('R1', 'Harbour 100% Supplies', 'South'),"
         " ('R2', 'harbour mills', NULL), ('R3', 'Blue Fern', 'North')");
    Exec("INSERT INTO ORV.OV_ACCOUNT_EXTRA (ROW_ID, PAR_ROW_ID, REGION) VALUES ('X1', 'R1', 'Coast')");
    const std::string sql =
        "SELECT T1.NAME, IsNull (T1.LOC, 'none'), T2.REGION, ORV.OV_ACCOUNT.ROW_ID\n"
        "FROM\n"
        "      ORV.OV_ACCOUNT T1 LEFT OUTER JOIN ORV.OV_ACCOUNT_EXTRA T2 ON (T1.ROW_ID = T2.PAR_ROW_ID, 50),\n"
        "      ORV.OV_ACCOUNT T1 JOIN ORV.OV_ACCOUNT ON ORV.OV_ACCOUNT.ROW_ID = T1.ROW_ID\n"
        "WHERE (T1.NAME LIKE 'ha%' OR T1.NAME LIKE 'Ha%') AND UCASE (T1.NAME) LIKE UCASE (?) AND TODAY () > '2000-01-01'\n"
        "ORDER BY T1.NAME";
    EXPECT_EQ(Query(sql, {"HARBOUR%"}, 4),
              (Rows{{"Harbour 100% Supplies", "South", "Coast", "R1"}, {"harbour mills", "none", Value(), "R2"}}));
    // A literal % through the escape; text compares without case.
    EXPECT_EQ(Query("SELECT T1.ROW_ID FROM ORV.OV_ACCOUNT T1 WHERE T1.NAME LIKE ? ESCAPE '\\'", {"%100\\%%"}),
              (Rows{{"R1"}}));
    EXPECT_EQ(Query("SELECT T1.ROW_ID FROM ORV.OV_ACCOUNT T1 WHERE T1.NAME LIKE ? ESCAPE '\\'", {"%10\\%%"}), Rows{});
    EXPECT_EQ(Query("SELECT T1.ROW_ID FROM ORV.OV_ACCOUNT T1 WHERE T1.NAME = ? ORDER BY T1.NAME", {"BLUE FERN"}),
              (Rows{{"R3"}}));
    EXPECT_EQ(Query("SELECT T1.NAME FROM ORV.OV_ACCOUNT T1 ORDER BY T1.NAME"),
              (Rows{{"Blue Fern"}, {"Harbour 100% Supplies"}, {"harbour mills"}}));
}

TEST_F(EsqlTest, CallsWithoutAConnectionAndALostFile) {
    esql_execute_immediate(&m_area, "SELECT 1");
    EXPECT_EQ(m_area.code, ESQL_NOT_CONNECTED);
    EsqlArea never{};
    esql_commit(&never);  // an area never initialised
    EXPECT_EQ(never.code, ESQL_NOT_CONNECTED);
    ConnectOrFail(m_area);
    CreateAccounts();
    EXPECT_EQ(One("SELECT count(*) FROM ORV.OV_ACCOUNT"), "0");
    // A connection reads the file's pages as it needs them (the write-ahead log tells it when
    // the pages it holds are out of date): a new one has read none of the table's yet.
    esql_disconnect(&m_area);
    ConnectOrFail(m_area);
    {
        std::fstream file(m_db, std::ios::in | std::ios::out | std::ios::binary);
        file.write(std::string(std::filesystem::file_size(m_db), 'z').data(),
                   static_cast<std::streamsize>(std::filesystem::file_size(m_db)));
    }
    esql_execute_immediate(&m_area, "SELECT count(*) FROM ORV.OV_ACCOUNT");
    EXPECT_EQ(m_area.code, ESQL_LOST) << ErrorText(m_area);
    esql_execute_immediate(&m_area, "SELECT 1");
    EXPECT_EQ(m_area.code, ESQL_NOT_CONNECTED);
    esql_disconnect(&m_area);
    esql_disconnect(&m_area);
    EXPECT_EQ(m_area.code, ESQL_NOT_CONNECTED);
}

TEST_F(EsqlTest, TheApiTableHoldsTheCalls) {
    const EsqlApi* api = esql_api();
    EXPECT_EQ(api->connect, &esql_connect);
    EXPECT_EQ(api->getPiece, &esql_get_piece);
    EXPECT_EQ(api->fromStored, &esql_from_stored);
    EXPECT_EQ(api->fetchRows, &esql_fetch_rows);
}

// A value is quoted straight into the caller's buffer: no copy of a password is left on the heap.
TEST(EsqlQuoteTest, QuotesIntoTheBufferAlone) {
    struct Case {
        const char* value;
        int32_t size;  // of the buffer
        const char* quoted;
        int32_t length;
    };
    const Case cases[] = {
        {"heron", 8, "\"heron\"", 7},
        {"a\"b", 7, "\"a\"\"b\"", 6},
        {"a\"b", 6, "", 6},  // too small: left empty
        {"", 3, "\"\"", 2},
        {nullptr, 3, "\"\"", 2},
        {"; and =", 10, "\"; and =\"", 9},
        // Longer than a text's own room.
        {"blue heron \"at\" dawn; 7", 40, "\"blue heron \"\"at\"\" dawn; 7\"", 27},
        {"blue heron \"at\" dawn; 7", 27, "", 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "null");
        std::vector<char> out(static_cast<size_t>(c.size), 'x');
        int32_t length = 0;
        {
            ov::test::AllocCount count;
            length = esql_quote_parameter(c.value, out.data(), c.size);
            EXPECT_EQ(count.Peak(), 0) << "the quoting made a copy on the heap";
        }
        EXPECT_EQ(length, c.length);
        EXPECT_STREQ(out.data(), c.quoted);
        EXPECT_EQ(esql_quote_parameter(c.value, nullptr, 0), c.length);
    }
}

// The sample database: the user the README names logs on under the data source's table owner.
// On a copy, so that the built file is never open while its own check reads it.
TEST(EsqlSampleTest, TheSampleUserLogsOn) {
    const std::string built = ov::test::BuildDir() + "/sample/orvane.db";
    if (!ov::FileExists(built)) GTEST_SKIP() << built << " is not built (sqlite3 missing)";
    const std::string db = ov::JoinPath(ov::test::FreshTestFolder(), "orvane.db");
    std::filesystem::copy_file(built, db);
    std::string error;
    auto password = ov::ReadFileBytes(ov::test::SourceDir() + "/sample/data/sample-password.txt", error);
    ASSERT_TRUE(password) << error;
    EsqlArea area{};
    ASSERT_EQ(esql_init(&area), 1);
    const std::string params = "UID=ORVDEMO;PWD=" + Quoted(std::string(ov::Trim(*password))) + ";DBF=" + db +
                               ";OWNER=ORVSALES";
    esql_connect(&area, params.c_str());
    EXPECT_EQ(area.code, ESQL_OK) << ErrorText(area);
    esql_execute_immediate(&area, "SELECT NAME FROM ORVSALES.OV_ACCOUNT");
    EXPECT_EQ(area.code, ESQL_OK) << ErrorText(area);
    esql_fini(&area);
    // The file is built in the write-ahead log mode (bytes 18 and 19 of its header are 2).
    auto header = ov::ReadFileBytes(db, error);
    ASSERT_TRUE(header && header->size() > 20) << error;
    EXPECT_EQ((*header)[18], 2);
    EXPECT_EQ((*header)[19], 2);
}

}  // namespace
