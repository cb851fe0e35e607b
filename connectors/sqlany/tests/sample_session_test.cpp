// A session logged on to a copy of the sample database: the row-id generator keeps reserving on a
// connection of its own while the session holds a transaction, a list not read to its end holds
// up no write, the reporting table of the positions is rebuilt in one transaction that a fault at
// any step leaves as it was, and with the transaction log on, every change (of the reporting
// table, or on the second data source) has its log rows in its own transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_log.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

constexpr const char* kUser = "ORVDEMO";

// The layer's calls with a fault once armed: on the n-th statement without bind values that holds
// a text, on the n-th statement with bind values, or on the n-th commit.
struct Faults {
    static EsqlApi& Api() {
        static EsqlApi api = [] {
            EsqlApi a = *esql_api();
            a.executeImmediate = [](EsqlArea* area, const char* sql) {
                if (armed == "immediate" && std::string(sql).find(text) != std::string::npos && Hit(area)) return;
                esql_api()->executeImmediate(area, sql);
            };
            a.execute = [](EsqlArea* area, int32_t number, const EsqlDescriptor* binds) {
                if (armed == "execute" && Hit(area)) return;
                esql_api()->execute(area, number, binds);
            };
            a.commit = [](EsqlArea* area) {
                if (armed == "commit" && Hit(area)) return;
                esql_api()->commit(area);
            };
            return a;
        }();
        return api;
    }
    static bool Hit(EsqlArea* area) {
        if (++count != nth) return false;
        std::snprintf(area->arg, sizeof area->arg, "fault injected into %s", armed.c_str());
        armed.clear();
        area->code = -1;
        return true;
    }
    static void Arm(const char* call, const char* statementText, int n) {
        armed = call;
        text = statementText;
        nth = n;
        count = 0;
    }
    static inline std::string armed;
    static inline std::string text;
    static inline int nth = 0;
    static inline int count = 0;
};

class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(conntest::CopySample(m_dir, m_password, error)) << error;
        // Every connection of the session takes the layer's calls through the faults.
        conntest::Library().setApi(&Faults::Api());
        ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
        m_started = true;
        ASSERT_EQ(m_config.ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::SampleRepository());
        ASSERT_EQ(m_model->Load(&m_config), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << conntest::AllText(*m_model);
        auto answer = [this](std::string& user, std::string& pass, int, const std::string&, const std::string&, int&,
                             std::string&) {
            user = kUser;
            pass = m_password;
            return 1;
        };
        ASSERT_EQ(m_model->Login(answer, nullptr), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->GetDataSource("", m_source), 0);
    }
    void TearDown() override {
        Faults::armed.clear();
        m_reader.reset();
        if (m_model) m_model->DisConnect();
        m_model.reset();
        if (m_started) QRXUtilDLLExit();
        conntest::Library().setApi(nullptr);
        unsetenv("ORVANE_LOCK_DIR");
    }

    COVSqlObj* NewObj(const std::string& busComp) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef(busComp, def, 1, 0), 0) << conntest::AllText(*m_model);
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_model->CreateSqlObj(def, obj), 0) << conntest::AllText(*m_model);
        return obj;
    }
    // The rows of a query of text columns, read on a connection of its own.
    Table Read(const std::string& sql, int columns) {
        static const char* const kNames[] = {"C1", "C2", "C3", "C4"};
        if (!m_reader) {
            COVDbConn* conn = nullptr;
            EXPECT_EQ(conntest::Library().logon(m_source->m_connectString.c_str(), kUser, m_password.c_str(),
                                                m_model.get(), m_source, conn),
                      0);
            m_reader.reset(conn);
        }
        auto def = std::make_unique<COVSqlBCDef>();
        def->m_name = "Reader";
        for (int i = 0; i < columns && i < 4; ++i) def->AddField(kNames[i], kNames[i], DTYPE_TEXT, 0, 0, 0, "", "");
        std::unique_ptr<COVSqlObj> obj = conntest::SqlObj(*def, m_reader.get(), m_model.get());
        conntest::Rows read = conntest::Query(*obj, sql);
        EXPECT_EQ(read.status, 0) << sql;
        obj->FinishWriteRecord(1);
        return read.rows;
    }
    uint16_t Rebuild() {
        return m_model->GenPosRptRelTable("Position", "Position Id", "Parent Position Id", "Position Reporting", 1);
    }
    // The change type 2 of a position: it was deleted.
    uint16_t PositionDeleted(const std::string& position) {
        return m_model->UpdPosRptRelTable(position, 2, "", "", "Position Id", "Parent Position Id", "", "", "",
                                          "Position Reporting", "Position", 1);
    }

    std::string m_dir;
    std::string m_password;
    bool m_started = false;
    COVProductConfig m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
    std::unique_ptr<COVDbConn> m_reader;
};

constexpr const char* kRelations =
    "SELECT ROW_ID, POSITION_ID, MANAGER_POSTN_ID, RELATION_TYPE FROM OV_POSITION_RPT ORDER BY 2, 3";

// The reporting relations of the sample's positions: the lead reports to the northern manager,
// who reports to the director.
Table Relations(const Table& rows) {
    Table out;
    for (const auto& row : rows) out.push_back({row[1], row[2], row[3]});
    return out;
}
const Table kExpected = {{"0-POS1", "0-POS1", "Self"}, {"0-POS1", "0-POS2", "Direct"}, {"0-POS1", "0-POS3", "Indirect"},
                         {"0-POS2", "0-POS2", "Self"}, {"0-POS2", "0-POS3", "Direct"}, {"0-POS3", "0-POS3", "Self"}};

TEST_F(SampleSessionTest, RowIdsReservedInsideATransactionStayReservedWhenItIsRolledBack) {
    std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> accounts(NewObj("Account"), [](COVSqlObj* o) { o->Release(); });
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    COVSqlId* ids = m_model->GetSqlId();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->GetSqlObj()->GetDbConn(), accounts->GetDbConn()) << "the generator starts on the session's connection";

    ASSERT_EQ(m_model->BeginTransaction(accounts.get()), 0) << conntest::AllText(*m_model);
    ASSERT_NE(ids->GetSqlObj(), nullptr);
    EXPECT_NE(ids->GetSqlObj()->GetDbConn(), accounts->GetDbConn()) << "the generator has a connection of its own";
    COVRecord record;
    ASSERT_EQ(accounts->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*accounts);
    std::string id;
    accounts->GetRecordValue(&record, "Id", id, 1);
    EXPECT_EQ(id, "1-10");
    ASSERT_EQ(accounts->SetFieldValue("Name", "Larch Yard"), 0);
    ASSERT_EQ(accounts->WriteRecord(nullptr, 0), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(m_model->EndTransaction(1), 0) << conntest::AllText(*m_model);
    ASSERT_EQ(accounts->FinishTransaction(1), 0);
    ASSERT_EQ(accounts->UndoRecord(), 0);

    // The account went with the rollback; the reserved block did not: 10 raised by 100 is 3S.
    EXPECT_TRUE(Read("SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'Larch Yard'", 1).empty());
    EXPECT_EQ(Read("SELECT NEXT_SUFFIX FROM OV_ID_GENERATOR", 1), (Table{{"3S"}}));
    // A second transaction finds the generator on its own connection already.
    COVSqlObj* own = ids->GetSqlObj();
    ASSERT_EQ(m_model->BeginTransaction(accounts.get()), 0);
    EXPECT_EQ(ids->GetSqlObj(), own);
    ASSERT_EQ(m_model->EndTransaction(1), 0);
}

// A list not read to its end keeps the session's connection reading the file as it stood: the
// generator's own connection and another connection of the data source still write, and so does
// the session after them, while the list goes on with its rows.
TEST_F(SampleSessionTest, AListNotReadToItsEndHoldsUpNoWrite) {
    std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> accounts(NewObj("Account"), [](COVSqlObj* o) { o->Release(); });
    accounts->SetDefaultFetchSize(1);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    COVRecord row;
    ASSERT_EQ(accounts->Home(&row), 0) << conntest::AllText(*accounts);
    std::vector<std::string> names(1);
    accounts->GetRecordValue(&row, "Name", names[0], 0);

    // Another connection of the data source changes an account.
    Read("SELECT ROW_ID FROM OV_ACCOUNT", 1);
    auto def = conntest::Def({{"Name", "NAME"}});
    std::unique_ptr<COVSqlObj> other = conntest::SqlObj(*def, m_reader.get(), m_model.get());
    EXPECT_EQ(conntest::Write(*other, "UPDATE ORVSALES.OV_ACCOUNT SET LOCATION = 'Quay' WHERE ROW_ID = '0-ACC2'").status, 0)
        << conntest::AllText(*other);
    EXPECT_EQ(other->FinishWriteRecord(0), 0) << conntest::AllText(*other);

    // The generator reserves ids on its own connection; the session writes the new account.
    ASSERT_EQ(m_model->BeginTransaction(accounts.get()), 0) << conntest::AllText(*m_model);
    COVRecord record;
    ASSERT_EQ(accounts->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(accounts->SetFieldValue("Name", "Larch Yard"), 0);
    ASSERT_EQ(accounts->WriteRecord(nullptr, 0), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(m_model->EndTransaction(0), 0) << conntest::AllText(*m_model);
    EXPECT_EQ(Read("SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'Larch Yard'", 1), (Table{{"1-10"}}));
    EXPECT_EQ(Read("SELECT NEXT_SUFFIX FROM OV_ID_GENERATOR", 1), (Table{{"3S"}}));
    EXPECT_EQ(Read("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'", 1), (Table{{"Quay"}}));
    // The list goes on from the new record with the rows it had not read.
    for (std::string name; accounts->NextRecord(&row) == 0; names.push_back(name))
        accounts->GetRecordValue(&row, "Name", name, 0);
    Table expected = Read("SELECT NAME FROM OV_ACCOUNT WHERE NAME <> 'Larch Yard'", 1);
    Table listed;
    for (const std::string& name : names) listed.push_back({name});
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(SampleSessionTest, TheReportingTableIsRebuiltWholeOrNotAtAll) {
    const Table seeded = Read(kRelations, 4);
    ASSERT_EQ(Relations(seeded), kExpected);
    ASSERT_EQ(Rebuild(), 0) << conntest::AllText(*m_model);
    Table rebuilt = Read(kRelations, 4);
    EXPECT_EQ(Relations(rebuilt), kExpected);
    for (const auto& row : rebuilt) EXPECT_EQ(row[0].rfind("1-", 0), 0u) << row[0] << " is a new row";

    struct Case { const char* call; const char* text; int nth; const char* about; };
    const Case cases[] = {
        {"immediate", "DELETE FROM", 1, "the removal of the old rows"},
        {"execute", "", 1, "the first new row, after the old rows went"},
        {"execute", "", 4, "a new row after three others"},
        {"commit", "", 1, "the commit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        const Table before = Read(kRelations, 4);
        Faults::Arm(c.call, c.text, c.nth);
        EXPECT_NE(Rebuild(), 0);
        EXPECT_TRUE(Faults::armed.empty()) << "the fault was not reached";
        Faults::armed.clear();
        EXPECT_EQ(Read(kRelations, 4), before) << "the old table stays, row for row";
    }
    // Without a fault the next rebuild goes through.
    ASSERT_EQ(Rebuild(), 0) << conntest::AllText(*m_model);
    const Table last = Read(kRelations, 4);
    EXPECT_EQ(Relations(last), kExpected);
    EXPECT_NE(last, rebuilt);
}

// With the transaction log on, the rebuild logs the removal of the old rows (a statement without
// a WHERE clause) and each new row, and a deleted position's chain logs its two statements with
// their WHERE clauses and the position bound.
TEST_F(SampleSessionTest, ReportingChangesAreLogged) {
    COVSqlLog* log = m_model->GetSqlLog();
    ASSERT_NE(log, nullptr);
    log->EnableLogging();
    ASSERT_EQ(Rebuild(), 0) << conntest::AllText(*m_model);
    const Table rows = Read("SELECT ROW_ID FROM OV_POSITION_RPT ORDER BY ROW_ID", 1);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(Read("SELECT OPERATION, ITEM FROM OV_TXN_LOG WHERE OPERATION <> 'I'", 2), (Table{{"E", "OV_POSITION_RPT"}}));
    EXPECT_EQ(Read("SELECT TXN_ROW_ID FROM OV_TXN_LOG WHERE OPERATION = 'I' AND ITEM = 'OV_POSITION_RPT'"
                   " ORDER BY TXN_ROW_ID", 1),
              rows);

    // Every relation between the position and its managers, and between its subordinates and them.
    ASSERT_EQ(PositionDeleted("0-POS2"), 0) << conntest::AllText(*m_model);
    EXPECT_EQ(Relations(Read(kRelations, 4)), (Table{{"0-POS1", "0-POS1", "Self"}, {"0-POS3", "0-POS3", "Self"}}));
    const std::string subordinates =
        "WHERE\n   MANAGER_POSTN_ID IN (\n      SELECT MANAGER_POSTN_ID FROM &Table_Owner.OV_POSITION_RPT\n"
        "         WHERE POSITION_ID = ?) AND\n   POSITION_ID IN (\n      SELECT POSITION_ID FROM "
        "&Table_Owner.OV_POSITION_RPT\n         WHERE MANAGER_POSTN_ID = ?)";
    const std::string own = "WHERE\n   POSITION_ID = ? AND MANAGER_POSTN_ID <> ?";
    auto bound = [](const std::string& column) {
        return COVSqlLog::Item("OV_POSITION_RPT") + COVSqlLog::Item("C" + column) + COVSqlLog::Item("0-POS2");
    };
    const std::string binds = COVSqlLog::Item("B2") + bound("POSITION_ID") + bound("MANAGER_POSTN_ID");
    Table expected = {{"E", "0*2*B0x", ""}};
    for (const std::string& where : {subordinates, own}) {
        CStringArray fields;
        EXPECT_EQ(COVSqlLog::SpreadLogData(COVSqlLog::Item(where) + binds, log->GetLogDataLengths(), fields), "");
        expected.push_back({"E", fields[0], fields[1]});
    }
    Table statements = Read("SELECT OPERATION, LOG_DATA1, LOG_DATA2 FROM OV_TXN_LOG WHERE OPERATION = 'E'", 3);
    std::sort(statements.begin(), statements.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(statements, expected);
}

// Inside the session's transaction the reporting changes commit nothing: a rollback takes an
// earlier change of the transaction with them, a commit writes every log row.
TEST_F(SampleSessionTest, ReportingChangesKeepTheSessionsTransaction) {
    COVSqlLog* log = m_model->GetSqlLog();
    ASSERT_NE(log, nullptr);
    log->EnableLogging();
    std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> accounts(NewObj("Account"), [](COVSqlObj* o) { o->Release(); });
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    const Table seeded = Read(kRelations, 4);
    const std::string accountRows = "SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'Larch Yard'";
    const std::string logRows = "SELECT OPERATION, ITEM FROM OV_TXN_LOG ORDER BY OPERATION, ITEM";
    for (int rollback : {1, 0}) {
        SCOPED_TRACE(rollback ? "rolled back" : "committed");
        ASSERT_EQ(m_model->BeginTransaction(accounts.get()), 0) << conntest::AllText(*m_model);
        COVRecord record;
        ASSERT_EQ(accounts->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*accounts);
        ASSERT_EQ(accounts->SetFieldValue("Name", "Larch Yard"), 0);
        ASSERT_EQ(accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*accounts);
        ASSERT_EQ(Rebuild(), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(PositionDeleted("0-POS2"), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->EndTransaction(rollback), 0) << conntest::AllText(*m_model);
        if (rollback) {
            EXPECT_TRUE(Read(accountRows, 1).empty());
            EXPECT_EQ(Read(kRelations, 4), seeded);
            EXPECT_TRUE(Read(logRows, 2).empty());
        }
    }
    EXPECT_EQ(Read(accountRows, 1).size(), 1u);
    EXPECT_EQ(Relations(Read(kRelations, 4)), (Table{{"0-POS1", "0-POS1", "Self"}, {"0-POS3", "0-POS3", "Self"}}));
    Table expected = {{"E", "OV_POSITION_RPT"}, {"E", "OV_POSITION_RPT"}, {"E", "OV_POSITION_RPT"}, {"I", "OV_ACCOUNT"}};
    expected.insert(expected.end(), 6, {"I", "OV_POSITION_RPT"});
    EXPECT_EQ(Read(logRows, 2), expected);
    EXPECT_EQ(log->GetNumSavedStatements(), 0);
}

// A change on the second data source (the same file on a connection of its own) writes its log
// rows on its own connection, in its own transaction.
TEST_F(SampleSessionTest, AChangeOnTheSecondDataSourceWritesItsLogRowsOnItsConnection) {
    COVSqlLog* log = m_model->GetSqlLog();
    ASSERT_NE(log, nullptr);
    log->EnableLogging();
    std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> reported(NewObj("Reported Account"),
                                                              [](COVSqlObj* o) { o->Release(); });
    ASSERT_NE(reported->GetDbConn(), log->GetSqlObj()->GetDbConn());
    ASSERT_EQ(reported->Execute(0, 0, 0), 0) << conntest::AllText(*reported);
    COVRecord record;
    ASSERT_EQ(reported->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*reported);
    std::string id;
    reported->GetRecordValue(&record, "Id", id, 1);
    ASSERT_EQ(reported->SetFieldValue("Name", "Quay Traders"), 0);
    ASSERT_EQ(reported->SetFieldValue("Location", "Porto"), 0);
    ASSERT_EQ(reported->WriteRecord(nullptr, 1), 0) << conntest::AllText(*reported);
    EXPECT_EQ(Read("SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'Quay Traders'", 1), (Table{{id}}));
    EXPECT_EQ(Read("SELECT OPERATION, ITEM, TXN_ROW_ID FROM OV_TXN_LOG", 3), (Table{{"I", "OV_ACCOUNT", id}}));
    EXPECT_EQ(log->GetNumSavedStatements(), 0);
}

// The ids of log rows are drawn on the change's own connection, in its transaction: a change on
// the second data source is not held up by the generator waiting for the write lock that change
// holds, a change on the session's connection is not committed before its log rows by the
// generator's reservation, and a change rolled back takes its reservation back with it.
TEST_F(SampleSessionTest, LogRowIdsAreDrawnInTheChangesTransaction) {
    COVSqlLog* log = m_model->GetSqlLog();
    ASSERT_NE(log, nullptr);
    log->EnableLogging();
    ASSERT_EQ(m_model->GetSqlId()->GetNumCachedSuffixes(), 0) << "no block reserved yet";
    const std::string counter = "SELECT NEXT_SUFFIX FROM OV_ID_GENERATOR";
    const std::string location = "SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'";
    const std::string logRows = "SELECT ROW_ID, OPERATION, TXN_ROW_ID FROM OV_TXN_LOG";
    struct Case {
        const char* busComp;
        const char* fault;  // the n-th statement with bind values fails
        int nth;
        const char* about;
    };
    // The account's UPDATE is the first statement with bind values, the counter's the second,
    // the log row's INSERT the third.
    const Case cases[] = {
        {"Reported Account", "", 0, "the second data source"},
        {"Reported Account", "execute", 3, "the second data source, the log row refused"},
        {"Reported Account", "execute", 2, "the second data source, the counter refused"},
        {"Account", "execute", 3, "the session's connection, the log row refused"},
        {"Account", "", 0, "the session's connection"},
    };
    std::string suffix = "10";
    Table logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> accounts(NewObj(c.busComp), [](COVSqlObj* o) { o->Release(); });
        ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
        COVRecord record;
        ASSERT_EQ(accounts->Home(&record), 0) << conntest::AllText(*accounts);
        std::string id;
        accounts->GetRecordValue(&record, "Id", id, 1);
        ASSERT_EQ(accounts->UpdateRecord(&record), 0) << conntest::AllText(*accounts);
        const std::string before = Read("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '" + id + "'", 1)[0][0];
        const std::string changed = before + " Quay";
        ASSERT_EQ(accounts->SetFieldValue("Location", changed), 0);
        if (*c.fault) Faults::Arm(c.fault, "", c.nth);
        const uint16_t status = accounts->WriteRecord(nullptr, 1);
        const std::string now = Read("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '" + id + "'", 1)[0][0];
        if (*c.fault) {
            EXPECT_TRUE(Faults::armed.empty()) << "the fault was not reached";
            Faults::armed.clear();
            EXPECT_NE(status, 0);
            EXPECT_EQ(now, before) << "the change went with its log row";
            accounts->UndoRecord();
        } else {
            ASSERT_EQ(status, 0) << conntest::AllText(*accounts);
            EXPECT_EQ(now, changed);
            COVSqlId::IncId(suffix, "");
            logged.push_back({"1-" + std::string(logged.empty() ? "10" : "11"), "U", id});
        }
        EXPECT_EQ(Read(logRows, 3), logged);
        EXPECT_EQ(Read(counter, 1), (Table{{suffix}})) << "one id reserved for each written log row, none kept";
        EXPECT_EQ(log->GetNumSavedStatements(), 0);
    }
}

// A contact written under an account that another session deleted since it was read is refused as
// a change made by someone else, and nothing of it is written; under an account that is there
// the same write goes through.
TEST_F(SampleSessionTest, ANewChildOfAParentAnotherSessionDeletedIsNotWritten) {
    struct Case {
        const char* what;
        bool deleted;
        uint16_t status;
        Table rows;
    };
    const Case cases[] = {
        {"the account is there", false, 0, {{"0-ACC3"}}},
        {"another session deleted it", true, OVMSG_ROW_NOT_UPDATED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::unique_ptr<COVSqlObj, void (*)(COVSqlObj*)> contacts(NewObj("Contact"), [](COVSqlObj* o) { o->Release(); });
        ASSERT_EQ(contacts->SetLinkSpec("Account/Contact", "0-ACC3", nullptr, 0), 0) << conntest::AllText(*contacts);
        // As the object manager asks for a child of an account it read.
        contacts->SetGuardLinkParent(1);
        ASSERT_EQ(contacts->Execute(0, 0, 0), 0) << conntest::AllText(*contacts);
        COVRecord record;
        ASSERT_EQ(contacts->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*contacts);
        ASSERT_EQ(contacts->SetFieldValue("Last Name", "Quintela"), 0) << conntest::AllText(*contacts);
        if (c.deleted) {
            // Another session, as its delete does it: the account and its contacts' link cleared.
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(ov::JoinPath(m_dir, "orvane.db").c_str(), &other), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(other,
                                   "DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3';"
                                   " UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC3'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(other);
        }
        EXPECT_EQ(contacts->WriteRecord(nullptr, 1), c.status) << conntest::AllText(*contacts);
        EXPECT_EQ(Read("SELECT ACCOUNT_ID FROM OV_CONTACT WHERE LAST_NAME = 'Quintela'", 1), c.rows);
        contacts->UndoRecord();
    }
}

}  // namespace
