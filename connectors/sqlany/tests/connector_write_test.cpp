// The SQL object's writes through the connector on a real SQLite file: two sessions changing
// the same row, the modification number and a copied column in the database, a duplicate user
// key, a fault at each step of a write, and two processes drawing row ids from one counter row.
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
#include "connectors/sqlany/tests/file_session.h"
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

using conntest::Table;

// The standard columns of every table.
constexpr const char* kWriteSystemColumns =
    "ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, CREATED TEXT, CREATED_BY VARCHAR(15), LAST_UPD TEXT,"
    " LAST_UPD_BY VARCHAR(15), MODIFICATION_NUM NUMERIC NOT NULL, CONFLICT_ID VARCHAR(15)";

// A database file for the "writes" repository: one account, the counter row.
std::string MakeWriteDatabaseIn(const std::string& folder) {
    const std::string sys = kWriteSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.W_ACCOUNT (" + sys +
            ", NAME VARCHAR(50) NOT NULL COLLATE NOCASE, CITY VARCHAR(30) COLLATE NOCASE, STATUS VARCHAR(30),"
            " SCORE NUMERIC)",
        "CREATE UNIQUE INDEX ORV.W_ACCOUNT_U1 ON W_ACCOUNT (NAME, CITY)",
        "CREATE TABLE ORV.W_ACCOUNT_X (" + sys + ", PAR_ROW_ID VARCHAR(15) NOT NULL UNIQUE, REGION VARCHAR(30),"
                                           " SECTOR VARCHAR(30))",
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
    return conntest::MakeDatabaseFile(folder, "writes.db", statements);
}

// A session on the "writes" repository.
class WriteSession : public conntest::FileSession {
public:
    explicit WriteSession(const std::string& configFile) : FileSession(configFile, "writes") {}
};
using WriteFaults = conntest::LayerFaults;

class WriteSqliteTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return ::MakeWriteDatabaseIn(folder); }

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
};

constexpr const char* kWriteAccounts = "SELECT ROW_ID, MODIFICATION_NUM, NAME, CITY, STATUS FROM ORV.W_ACCOUNT ORDER BY ROW_ID";
constexpr const char* kCopies = "SELECT ACCOUNT_NAME FROM ORV.W_ACCOUNT_CON";

TEST_F(WriteSqliteTest, TheSecondOfTwoSessionsToChangeARowFailsAndSeesTheFirstOnesValues) {
    WriteSession session(m_config);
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
    // A's record now shows what B wrote, and A's refused change is given up.
    EXPECT_EQ(Value(a, recordA, "City"), "Whitby");
    EXPECT_EQ(Value(a, recordA, "Mod Id"), "4");
    EXPECT_EQ(Value(a, recordA, "City", 1), "Whitby");
    EXPECT_EQ(a.GetWriteState(), 0);
    // Nothing of A's change is in the database, nor goes there with a later write.
    ASSERT_EQ(a.WriteRecord(nullptr, 1), 0) << conntest::AllText(a);
    EXPECT_EQ(session.Read(kWriteAccounts, 5), (Table{{"1-A", "4", "Fenwick Mills", "Whitby", "Active"}}));
    EXPECT_EQ(session.Read(kCopies, 1), (Table{{"Fenwick Mills"}}));

    // Made again on what it now read, A's change goes in and raises the number once more.
    ASSERT_EQ(a.UpdateRecord(&recordA), 0) << conntest::AllText(a);
    ASSERT_EQ(a.SetFieldValue("City", "Leeds"), 0);
    ASSERT_EQ(a.SetFieldValue("Status", "Closed"), 0);
    ASSERT_EQ(a.SetFieldValue("Name", "Fenwick & Daughters"), 0);
    ASSERT_EQ(a.WriteRecord(nullptr, 1), 0) << conntest::AllText(a);
    EXPECT_EQ(session.Read(kWriteAccounts, 5), (Table{{"1-A", "5", "Fenwick & Daughters", "Leeds", "Closed"}}));
    // The intersection's copy of the name follows in the same transaction.
    EXPECT_EQ(session.Read(kCopies, 1), (Table{{"Fenwick & Daughters"}}));
}

TEST_F(WriteSqliteTest, ANewRecordTakesAnIdAndADuplicateUserKeyNamesItsFields) {
    WriteSession session(m_config);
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

    EXPECT_EQ(session.Read(kWriteAccounts, 5), (Table{{"1-A", "3", "Fenwick Mills", "York", "Active"},
                                              {"9-100", "0", "fenwick mills", "Hull", "Prospect"}}));
    EXPECT_EQ(session.Read("SELECT ROW_ID, PAR_ROW_ID, REGION, CREATED_BY FROM ORV.W_ACCOUNT_X", 4),
              (Table{{"9-100", "9-100", "North", conntest::kFileUser}}));
    EXPECT_EQ(session.Read("SELECT NEXT_SUFFIX, MODIFICATION_NUM FROM ORV.W_ROW_ID", 2), (Table{{"12S", "1"}}));
}

// The extension row made by a first write is updated by the next one, guarded by its own
// modification number, and its field that was not set keeps its value.
TEST_F(WriteSqliteTest, AnExistingExtensionRowIsUpdatedAndItsOtherFieldKept) {
    WriteSession session(m_config);
    constexpr const char* kExtension = "SELECT ROW_ID, MODIFICATION_NUM, REGION, SECTOR FROM ORV.W_ACCOUNT_X";
    COVSqlObj& first = session.Obj("Account");
    COVRecord record;
    EditAccount(first, record);
    ASSERT_EQ(first.SetFieldValue("Region", "North"), 0) << conntest::AllText(first);
    ASSERT_EQ(first.SetFieldValue("Sector", "Timber"), 0) << conntest::AllText(first);
    ASSERT_EQ(first.WriteRecord(nullptr, 1), 0) << conntest::AllText(first);
    EXPECT_EQ(session.Read(kExtension, 4), (Table{{"1-A", "0", "North", "Timber"}}));

    COVSqlObj& next = session.Obj("Account");
    COVRecord again;
    EditAccount(next, again);
    EXPECT_EQ(Value(next, again, "W_ACCOUNT_X.Mod Id"), "0");
    ASSERT_EQ(next.SetFieldValue("Region", "South"), 0) << conntest::AllText(next);
    ASSERT_EQ(next.WriteRecord(nullptr, 1), 0) << conntest::AllText(next);
    EXPECT_EQ(session.Read(kExtension, 4), (Table{{"1-A", "1", "South", "Timber"}}));
    EXPECT_EQ(session.Read(kWriteAccounts, 5), (Table{{"1-A", "3", "Fenwick Mills", "York", "Active"}}))
        << "the base row had no change";
}

// A fault at any step leaves the database as it was before the write.
TEST_F(WriteSqliteTest, AFaultAtEachStepOfAWriteLeavesTheDatabaseAsItWas) {
    struct Case { const char* call; int nth; };
    const Case cases[] = {{"prepare", 1}, {"execute", 1}, {"prepare", 2}, {"execute", 2},
                          {"prepare", 3}, {"execute", 3}, {"commit", 1}};
    // Connections take the layer's calls when they are made.
    conntest::Library().setApi(&WriteFaults::Api());
    WriteSession session(m_config);
    const Table before = session.Read(kWriteAccounts, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        COVSqlObj& obj = session.Obj("Account");
        ASSERT_EQ(obj.Execute(0, 0, 0), 0);
        COVRecord record;
        ASSERT_EQ(obj.NewRecord(&record, 0, "2-F"), 0) << conntest::AllText(obj);
        ASSERT_EQ(obj.SetFieldValue("Name", "Larch Yard"), 0);
        ASSERT_EQ(obj.SetFieldValue("Region", "East"), 0);
        WriteFaults::armed = c.call;
        WriteFaults::nth = c.nth;
        WriteFaults::count = 0;
        EXPECT_NE(obj.WriteRecord(nullptr, 1), 0);
        EXPECT_TRUE(WriteFaults::armed.empty()) << "the fault was not reached";
        WriteFaults::armed.clear();
        EXPECT_EQ(session.Read(kWriteAccounts, 5), before);
        EXPECT_TRUE(session.Read("SELECT ROW_ID FROM ORV.W_ACCOUNT_X", 1).empty());
        EXPECT_EQ(obj.GetWriteState(), 2);
        ASSERT_EQ(obj.UndoRecord(), 0);
    }
}

// Draws count ids from the counter row of the database of config into the file out, a line each.
bool DrawIds(const std::string& config, const std::string& out, int count) {
    WriteSession session(config);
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
    // The other process runs its test whichever shard of the program this one runs in (the
    // shard settings were read when this program started).
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) unsetenv(name);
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
    WriteSession session(m_config);
    EXPECT_EQ(session.Read("SELECT NEXT_SUFFIX, MODIFICATION_NUM FROM ORV.W_ROW_ID", 2),
              (Table{{expected, std::to_string(2 * kIdsEach / COVSqlId::kBlockSize)}}));
}

}  // namespace
