// The transaction log on a copy of the sample database: a change replayed from cached updates and
// its log rows are committed together, and rolled back together when either fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_stmt.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using TxnLogTable = std::vector<std::vector<std::string>>;

// A fresh test folder holding a copy of the built sample database and its configuration, with
// the lock folder inside it; secret receives the sample user's password.
std::string CopySample(std::string& secret) {
    const std::string dir = ov::test::FreshTestFolder();
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
    std::string error;
    EXPECT_TRUE(conntest::CopySample(dir, secret, error)) << error;
    return dir;
}

class TxnLogSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string secret;
        m_dir = CopySample(secret);
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow& row, COVObjectBase*&) -> uint16_t {
                row("Mobile:Log Transactions", "TRUE");
                return 0;
            });
        m_started = QRXUtilDLLInit("ENU") == 0;
        ASSERT_TRUE(m_started);
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::SampleRepository());
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->GetDataSource("", m_source), 0);
        ASSERT_EQ(m_source->Init(), 0) << conntest::AllText(*m_source);
        ASSERT_EQ(m_model->Logon(m_source, "ORVDEMO", secret, m_conn), 0)
            << conntest::AllText(*m_model);

        m_log = std::make_unique<COVSqlLog>(m_model.get());
        ASSERT_EQ(m_log->Create(&Def("Transaction Log"), m_model.get()), 0) << conntest::AllText(*m_log);
        m_log->SetRowIdSource([this](COVDbConn*, int count, CStringArray& ids, COVObjectBase*&) -> uint16_t {
            if (m_rowIdStatus) return m_rowIdStatus;
            while (count-- > 0) ids.push_back("7-L" + std::to_string(++m_nextRowId));
            return 0;
        });
        m_accounts = NewSqlObj(Def("Account"));
        ASSERT_TRUE(m_accounts);
        m_accounts->SetSqlLog(m_log.get());
    }
    void TearDown() override {
        m_accounts.reset();
        m_log.reset();
        m_model.reset();
        m_config.reset();
        if (m_started) QRXUtilDLLExit();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        unsetenv("ORVANE_LOCK_DIR");
    }

    COVSqlBCDef& Def(const std::string& name) {
        COVSqlBCDef* def = nullptr;
        COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
        EXPECT_EQ(store->GetSqlBCDef(name, def, 1, 0), 0) << conntest::AllText(*store);
        return *def;
    }
    std::unique_ptr<COVSqlObj> NewSqlObj(COVSqlBCDef& def) {
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_source->CreateSqlObj(&def, m_model.get(), obj), 0) << conntest::AllText(*m_source);
        return std::unique_ptr<COVSqlObj>(obj);
    }
    // A new account's INSERT request.
    std::unique_ptr<COVCachedUpdDesc> NewAccount(const std::string& rowId, const std::string& name) {
        auto desc = std::make_unique<COVCachedUpdDesc>(kCachedUpdInsert, "OV_ACCOUNT", rowId, 0);
        for (const auto& [fieldName, value] : std::vector<std::pair<std::string, std::string>>{
                 {"Id", rowId}, {"Name", name}, {"Location", "Porto"}, {"Mod Id", "0"}}) {
            COVSqlField* field = nullptr;
            EXPECT_EQ(m_accounts->GetSqlField(fieldName, field), 0) << fieldName;
            desc->AddValue(field, field->GetDef()->m_colName, field->GetDataType(), "", value);
        }
        return desc;
    }
    // The rows of a query with columns columns, read as texts.
    TxnLogTable Rows(const std::string& sql, int columns = 1) {
        auto def = std::make_unique<COVSqlBCDef>();
        def->m_name = "Test";
        def->m_tableName = "T";
        for (int i = 1; i <= columns; ++i)
            def->AddField("C" + std::to_string(i), "C" + std::to_string(i), DTYPE_TEXT, 0, 0, 0, "T", "")->m_textLength = 300;
        auto reader = NewSqlObj(*def);
        conntest::Rows got = conntest::Query(*reader, sql);
        EXPECT_EQ(got.status, 0) << sql << "\n" << conntest::AllText(*reader);
        return got.rows;
    }

    std::string m_dir;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
    COVDbConn* m_conn = nullptr;
    std::unique_ptr<COVSqlLog> m_log;
    std::unique_ptr<COVSqlObj> m_accounts;
    int m_nextRowId = 0;
    uint16_t m_rowIdStatus = 0;
};

TEST_F(TxnLogSqliteTest, TheChangeAndItsLogRowsAreCommittedOrRolledBackTogether) {
    const std::string accounts = "SELECT NAME FROM ORVSALES.OV_ACCOUNT WHERE LOCATION = 'Porto' ORDER BY NAME";
    const std::string logRows =
        "SELECT ITEM, FILE_FLG, OPERATION, TXN_ROW_ID, TXN_MOD_ID, PARENT_ROW_ID, NODE_NUM, LOG_DATA1, LOG_DATA2,"
        " LOG_DATA_LONG FROM ORVSALES.OV_TXN_LOG ORDER BY ROW_ID";

    // Committed: the account and its one log row.
    COVCachedUpdArray list;
    list.AddDesc(NewAccount("0-ACC7", "Quay Traders"));
    ASSERT_EQ(m_accounts->WriteCachedUpdArray(&list), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows(accounts), (TxnLogTable{{"Quay Traders"}}));
    EXPECT_EQ(Rows(logRows, 10), (TxnLogTable{{"OV_ACCOUNT", "N", "I", "0-ACC7", "0", "7-L1", "7",
                                     "2*C25*CNAME9*CLOCATION2*N212*Quay Traders5*Portox", "", ""}}));

    // A duplicate name fails the second INSERT: the first account and every log row go too.
    list.AddDesc(NewAccount("0-ACC8", "Ropewalk Ltd"));
    list.AddDesc(NewAccount("0-ACC9", "quay traders"));
    EXPECT_EQ(m_accounts->WriteCachedUpdArray(&list), 27347);  // the user key of the duplicate
    EXPECT_EQ(list.GetNumDescs(), 2);
    EXPECT_EQ(Rows(accounts), (TxnLogTable{{"Quay Traders"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_TXN_LOG"), (TxnLogTable{{"1"}}));
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);

    // The log rows cannot be written (no row id): the change is rolled back with them.
    list.Empty();
    list.AddDesc(NewAccount("0-ACC8", "Ropewalk Ltd"));
    m_rowIdStatus = 27381;
    EXPECT_EQ(m_accounts->WriteCachedUpdArray(&list), 27381);
    EXPECT_EQ(Rows(accounts), (TxnLogTable{{"Quay Traders"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_TXN_LOG"), (TxnLogTable{{"1"}}));

    // Once row ids come again the same requests are written, with their log row.
    m_rowIdStatus = 0;
    ASSERT_EQ(m_accounts->WriteCachedUpdArray(&list), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows(accounts), (TxnLogTable{{"Quay Traders"}, {"Ropewalk Ltd"}}));
    EXPECT_EQ(Rows("SELECT TXN_ROW_ID FROM ORVSALES.OV_TXN_LOG ORDER BY TXN_ROW_ID"), (TxnLogTable{{"0-ACC7"}, {"0-ACC8"}}));
}

// Through the write path: a new record, a change of it and a refused duplicate, each with its
// log rows in the same transaction.
TEST_F(TxnLogSqliteTest, RecordWritesCarryTheirLogRows) {
    const std::string logRows = "SELECT OPERATION, TXN_ROW_ID, TXN_MOD_ID, LOG_DATA1 FROM ORVSALES.OV_TXN_LOG ORDER BY ROW_ID";
    ASSERT_EQ(m_accounts->Execute(1, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord record;
    ASSERT_EQ(m_accounts->NewRecord(&record, 0, "0-ACC7"), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Name", "Quay Traders"), 0);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", "Porto"), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows(logRows, 4), (TxnLogTable{{"I", "0-ACC7", "0", "2*C39*CLOCATION5*CNAME16*CMAIN_CONTACT_ID2*N35*Porto12*Quay Traders15*No Match Row Idx"}}));

    // The change of one column: its old and new value, and the raised modification number.
    ASSERT_EQ(m_accounts->UpdateRecord(&record), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", "Braga"), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows(logRows, 4), (TxnLogTable{{"I", "0-ACC7", "0", "2*C39*CLOCATION5*CNAME16*CMAIN_CONTACT_ID2*N35*Porto12*Quay Traders15*No Match Row Idx"},
                                       {"U", "0-ACC7", "1", "2*C19*CLOCATION2*N15*Braga2*O15*Portox"}}));
    EXPECT_EQ(Rows("SELECT LOCATION, MODIFICATION_NUM FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = '0-ACC7'", 2),
              (TxnLogTable{{"Braga", "1"}}));

    // A refused record leaves no log row.
    COVRecord duplicate;
    ASSERT_EQ(m_accounts->NewRecord(&duplicate, 0, "0-ACC8"), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Name", "quay traders"), 0);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", "BRAGA"), 0);
    EXPECT_EQ(m_accounts->WriteRecord(nullptr, 1), 27347);
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_TXN_LOG"), (TxnLogTable{{"2"}}));
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);
}

// Collected writes reach the database only with the replay, with their log rows.
TEST_F(TxnLogSqliteTest, WritesCollectedAsCachedUpdatesRunAtTheEnd) {
    COVCachedUpdArray list;
    ASSERT_EQ(m_accounts->Execute(1, 0, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->BeginCachedUpdates(&list), 0);
    COVRecord first;
    ASSERT_EQ(m_accounts->NewRecord(&first, 0, "0-ACC7"), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Name", "Quay Traders"), 0);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", "Porto"), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    // A second edit of the same new row merges into its INSERT.
    ASSERT_EQ(m_accounts->UpdateRecord(&first), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Type", "Partner"), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(list.GetNumDescs(), 1);
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = '0-ACC7'"), (TxnLogTable{{"0"}}));

    ASSERT_EQ(m_accounts->WriteCachedUpdArray(&list), 0) << conntest::AllText(*m_accounts);
    m_accounts->EndCachedUpdates();
    EXPECT_EQ(Rows("SELECT NAME, ACCOUNT_TYPE FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = '0-ACC7'", 2),
              (TxnLogTable{{"Quay Traders", "Partner"}}));
    EXPECT_EQ(Rows("SELECT OPERATION, TXN_ROW_ID FROM ORVSALES.OV_TXN_LOG", 2), (TxnLogTable{{"I", "0-ACC7"}}));
}

std::string g_logTraced;
void CollectLogTrace(const char* text) { g_logTraced += text; }

// A field defined secret is masked in the trace of its own statements and of the log rows that
// carry its values (new and old, written directly or replayed from cached updates); the log table
// keeps the real values for the synchronisation that reads them.
TEST_F(TxnLogSqliteTest, TheLogRowsOfASecretFieldAreMaskedInTheTrace) {
    COVSqlFieldDef* location = nullptr;
    ASSERT_TRUE(Def("Account").GetSqlFieldDef("Location", location) && location);
    location->m_bSecret = 1;
    g_logTraced.clear();
    m_model->SetSqlTextCallback(&CollectLogTrace);
    const std::string codes[] = {"Vault 7Q41", "Vault 8R52", "Vault 9S63"};

    ASSERT_EQ(m_accounts->Execute(1, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord record;
    ASSERT_EQ(m_accounts->NewRecord(&record, 0, "0-ACC7"), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Name", "Quay Traders"), 0);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", codes[0]), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->UpdateRecord(&record), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->SetFieldValue("Location", codes[1]), 0);
    ASSERT_EQ(m_accounts->WriteRecord(nullptr, 1), 0) << conntest::AllText(*m_accounts);
    COVCachedUpdArray list;
    auto collected = NewAccount("0-ACC8", "Ropewalk Ltd");
    COVCachedUpdValue* value = nullptr;
    int position = 0;
    for (int more = collected->EnumValues(1, value, position); more; more = collected->EnumValues(0, value, position))
        if (value->m_strColumn == "LOCATION") value->m_strNewValue = codes[2];
    list.AddDesc(std::move(collected));
    ASSERT_EQ(m_accounts->WriteCachedUpdArray(&list), 0) << conntest::AllText(*m_accounts);
    m_model->SetSqlTextCallback(nullptr);

    ASSERT_NE(g_logTraced.find("OV_TXN_LOG"), std::string::npos) << "the log rows' INSERTs are traced";
    for (const std::string& code : codes) EXPECT_EQ(g_logTraced.find(code), std::string::npos) << code << " in\n" << g_logTraced;
    EXPECT_NE(g_logTraced.find("Quay Traders"), std::string::npos) << "a value that is no secret stays readable";
    std::string logged;
    for (const auto& row : Rows("SELECT LOG_DATA1, LOG_DATA2 FROM ORVSALES.OV_TXN_LOG", 2)) logged += row[0] + row[1];
    for (const std::string& code : codes) EXPECT_NE(logged.find(code), std::string::npos) << code << " in the log table";
}

// Deleting an account: its contacts are cleared and its intersection rows go, and the log takes
// the delete with its two cascades (the row and its "F" copy) in the delete's transaction; when the
// log rows cannot be written the delete is rolled back with them.
TEST_F(TxnLogSqliteTest, ADeleteAndItsCascadesAreLoggedInItsTransaction) {
    const std::string logRows =
        "SELECT ITEM, OPERATION, TXN_ROW_ID, LOG_DATA1, LOG_DATA2 FROM ORVSALES.OV_TXN_LOG ORDER BY OPERATION";
    const std::string contacts = "SELECT ROW_ID, ACCOUNT_ID FROM ORVSALES.OV_CONTACT ORDER BY ROW_ID";
    const std::string links = "SELECT ROW_ID FROM ORVSALES.OV_CONTACT_ACCOUNT ORDER BY ROW_ID";
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord record;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC2", &record, moved, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->DeleteRecord(&record, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows("SELECT ROW_ID FROM ORVSALES.OV_ACCOUNT ORDER BY ROW_ID"), (TxnLogTable{{"0-ACC1"}, {"0-ACC3"}}));
    EXPECT_EQ(Rows(contacts, 2), (TxnLogTable{{"0-CON1", "0-ACC1"}, {"0-CON2", "0-ACC1"}, {"0-CON3", ""}, {"0-CON4", "0-ACC3"}}));
    EXPECT_EQ(Rows(links), (TxnLogTable{{"0-CXA1"}, {"0-CXA4"}}));
    // The row's id values, then its two cascades: the contacts' key cleared, the intersection
    // rows deleted.
    const std::string data =
        "2*C37*CROW_ID12*CCONFLICT_ID16*CMAIN_CONTACT_ID2*O36*0-ACC21*06*0-CON3"
        "2*F211*COV_CONTACT10*ACCOUNT_ID19*DOV_CONTACT_ACCOUNT10*ACCOUNT_IDx";
    EXPECT_EQ(Rows(logRows, 5),
              (TxnLogTable{{"OV_ACCOUNT", "D", "0-ACC2", data, ""}, {"OV_ACCOUNT", "F", "0-ACC2", data, ""}}));
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);

    // No row ids for the log rows: the account, its contact and its intersection row stay.
    ASSERT_EQ(m_accounts->PositionById("0-ACC3", &record, moved, 0), 0) << conntest::AllText(*m_accounts);
    m_rowIdStatus = 27381;
    EXPECT_EQ(m_accounts->DeleteRecord(&record, 1), 27381);
    m_rowIdStatus = 0;
    EXPECT_EQ(Rows("SELECT ROW_ID FROM ORVSALES.OV_ACCOUNT ORDER BY ROW_ID"), (TxnLogTable{{"0-ACC1"}, {"0-ACC3"}}));
    EXPECT_EQ(Rows(contacts, 2), (TxnLogTable{{"0-CON1", "0-ACC1"}, {"0-CON2", "0-ACC1"}, {"0-CON3", ""}, {"0-CON4", "0-ACC3"}}));
    EXPECT_EQ(Rows(links), (TxnLogTable{{"0-CXA1"}, {"0-CXA4"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_TXN_LOG"), (TxnLogTable{{"2"}}));
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);
    EXPECT_EQ(m_accounts->PositionById("0-ACC3", nullptr, moved, 0), 0) << "the row left the list";

    // Two rows at once: each its own delete entry, the cascades as their statements with the
    // owner marked and the ids bound; the extension rows are not logged.
    COVSqlStmtArray batch;
    ASSERT_EQ(m_accounts->DoDeleteRecords({"0-ACC1", "0-ACC3"}, batch, nullptr), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->WriteRecordArray(batch), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->DoFinishWriteRecord(0), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_ACCOUNT"), (TxnLogTable{{"0"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_ACCOUNT_EXTRA"), (TxnLogTable{{"0"}}));
    EXPECT_EQ(Rows("SELECT ITEM, OPERATION, TXN_ROW_ID, LOG_DATA1 FROM ORVSALES.OV_TXN_LOG"
                   " WHERE OPERATION NOT IN ('D', 'F') OR TXN_ROW_ID <> '0-ACC2' ORDER BY OPERATION, TXN_ROW_ID", 4),
              (TxnLogTable{{"OV_ACCOUNT", "D", "0-ACC1", "2*C37*CROW_ID12*CCONFLICT_ID16*CMAIN_CONTACT_ID2*O36*0-ACC11*06*0-CON1x"},
                     {"OV_ACCOUNT", "D", "0-ACC3", "2*C27*CROW_ID12*CCONFLICT_ID2*O26*0-ACC31*0x"},
                     {"OV_CONTACT_ACCOUNT", "E", "",
                      "26*WHERE ACCOUNT_ID IN (?, ?)2*B210*OV_ACCOUNT7*CROW_ID6*0-ACC110*OV_ACCOUNT7*CROW_ID6*0-ACC3x"},
                     {"OV_CONTACT", "V", "",
                      "45*SET ACCOUNT_ID = ?\nWHERE ACCOUNT_ID IN (?, ?)2*B310*OV_ACCOUNT7*CROW_ID0*10*OV_ACCOUNT7*CROW_ID6*"
                      "0-ACC110*OV_ACCOUNT7*CROW_ID6*0-ACC3x"}}));
}

// The log learns whether it is on when a write first asks. A delete that cannot learn it (the
// preferences cannot be read) fails whole, and written again is logged whole: never a delete
// done with only its cascades told to the log.
TEST_F(TxnLogSqliteTest, ADeleteWhoseLogCannotTellItsStateFailsWhole) {
    static int refusals = 0;
    COVDataMgrState::SetSystemPreferenceReader(
        [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow& row, COVObjectBase*&) -> uint16_t {
            if (refusals > 0) {
                --refusals;
                return 27532;
            }
            row("Mobile:Log Transactions", "TRUE");
            return 0;
        });
    COVDataMgrState::GetState()->ResetSystemPreferences();
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord record;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC2", &record, moved, 0), 0) << conntest::AllText(*m_accounts);
    refusals = 1000;
    EXPECT_NE(m_accounts->DeleteRecord(&record, 1), 0);
    EXPECT_LT(refusals, 1000) << "the preferences were not read";
    refusals = 0;
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = '0-ACC2'"), (TxnLogTable{{"1"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_TXN_LOG"), (TxnLogTable{{"0"}}));
    ASSERT_EQ(m_accounts->DeleteRecord(&record, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows("SELECT OPERATION, TXN_ROW_ID FROM ORVSALES.OV_TXN_LOG ORDER BY OPERATION", 2),
              (TxnLogTable{{"D", "0-ACC2"}, {"F", "0-ACC2"}}));
}

// In a link through an intersection table a delete removes the association only, and the log
// takes the intersection row's delete with the ids it held.
TEST_F(TxnLogSqliteTest, AnAssociationsDeleteIsLoggedAsItsIntersectionRow) {
    ASSERT_EQ(m_accounts->SetLinkSpec("Contact/Account", "0-CON1", nullptr, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord record;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC2", &record, moved, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->DeleteRecord(&record, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows("SELECT ROW_ID FROM ORVSALES.OV_CONTACT_ACCOUNT ORDER BY ROW_ID"),
              (TxnLogTable{{"0-CXA1"}, {"0-CXA3"}, {"0-CXA4"}}));
    EXPECT_EQ(Rows("SELECT count(*) FROM ORVSALES.OV_ACCOUNT"), (TxnLogTable{{"3"}}));
    EXPECT_EQ(Rows("SELECT ITEM, OPERATION, TXN_ROW_ID, LOG_DATA1 FROM ORVSALES.OV_TXN_LOG", 4),
              (TxnLogTable{{"OV_CONTACT_ACCOUNT", "D", "0-CXA2",
                      "2*C47*CROW_ID12*CCONFLICT_ID11*CCONTACT_ID11*CACCOUNT_ID2*O46*0-CXA21*06*0-CON16*0-ACC2x"}}));
}

// A merge logs the merged row's delete at once and each re-pointing and duplicate delete as its
// statement (the table owner marked), in the merge's transaction.
TEST_F(TxnLogSqliteTest, AMergeLogsItsDeleteAndItsStatements) {
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord survivor;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC1", &survivor, moved, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->MergeRecords(&survivor, {"0-ACC2"}), 0) << conntest::AllText(*m_accounts);
    EXPECT_EQ(Rows("SELECT ROW_ID, CONTACT_ID, ACCOUNT_ID FROM ORVSALES.OV_CONTACT_ACCOUNT ORDER BY ROW_ID", 3),
              (TxnLogTable{{"0-CXA1", "0-CON1", "0-ACC1"}, {"0-CXA3", "0-CON3", "0-ACC1"}, {"0-CXA4", "0-CON3", "0-ACC3"}}));
    const TxnLogTable log = Rows("SELECT ITEM, OPERATION, TXN_ROW_ID, LOG_DATA1 FROM ORVSALES.OV_TXN_LOG ORDER BY OPERATION, ITEM", 4);
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], (std::vector<std::string>{"OV_ACCOUNT", "D", "0-ACC2",
                                                "2*C37*CROW_ID12*CCONFLICT_ID16*CMAIN_CONTACT_ID2*O36*0-ACC21*06*0-CON3x"}));
    // The duplicate intersection rows: the owner-qualified names of the sub-select are marked.
    EXPECT_EQ(log[1][0] + " " + log[1][1], "OV_CONTACT_ACCOUNT E");
    EXPECT_EQ(log[1][3].rfind("306*WHERE ACCOUNT_ID = ?\n  AND EXISTS (SELECT 'X' FROM &Table_Owner.OV_CONTACT_ACCOUNT X\n"
                              "               WHERE (ACCOUNT_ID = ?)\n"
                              "                 AND (((CONTACT_ID = &Table_Owner.OV_CONTACT_ACCOUNT.CONTACT_ID",
                              0),
              0u)
        << log[1][3];
    const std::string repointed = "39*SET ACCOUNT_ID = ?\nWHERE ACCOUNT_ID = ?2*B210*OV_ACCOUNT7*CROW_ID6*0-ACC110*OV_ACCOUNT7*CROW_ID6*0-ACC2x";
    EXPECT_EQ(log[2], (std::vector<std::string>{"OV_CONTACT", "V", "", repointed}));
    EXPECT_EQ(log[3], (std::vector<std::string>{"OV_CONTACT_ACCOUNT", "V", "", repointed}));
    // The account's proposals follow it too.
    EXPECT_EQ(log[4], (std::vector<std::string>{"OV_PROPOSAL", "V", "", repointed}));
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);
}

// The survivor's own lock is no change and is not logged, but an update of the survivor is: here
// it had no primary contact, and takes one of the contacts that moved to it.
TEST_F(TxnLogSqliteTest, AMergeLogsTheSurvivorsUpdateButNotItsLock) {
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    COVRecord survivor;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC3", &survivor, moved, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->MergeRecords(&survivor, {"0-ACC2"}), 0) << conntest::AllText(*m_accounts);
    const TxnLogTable rows = Rows("SELECT MAIN_CONTACT_ID, MODIFICATION_NUM FROM ORVSALES.OV_ACCOUNT WHERE ROW_ID = '0-ACC3'", 2);
    const TxnLogTable log = Rows("SELECT ITEM, OPERATION, TXN_ROW_ID, TXN_MOD_ID, LOG_DATA1 FROM ORVSALES.OV_TXN_LOG ORDER BY OPERATION, ITEM", 5);
    // The first contact by last name, in the same transaction as the merge.
    EXPECT_EQ(rows, (TxnLogTable{{"0-CON3", "1"}}));
    ASSERT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[2], (std::vector<std::string>{"OV_ACCOUNT", "U", "0-ACC3", "1", "2*C116*CMAIN_CONTACT_ID2*N16*0-CON32*O10*x"}));
    // Nothing else of the survivor: its lock left it as it was.
    int survivorRows = 0;
    for (const auto& row : log) survivorRows += row[2] == "0-ACC3" ? 1 : 0;
    EXPECT_EQ(survivorRows, 1);
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);
}

// A delete collected as cached updates runs nothing: the row leaves the list and its delete, the
// clearing of its contacts and the deletes of its intersection and extension rows wait as requests.
// The replay then leaves the database as the delete itself would, with the log rows of each.
TEST_F(TxnLogSqliteTest, ACollectedDeleteWithItsCascadesRunsAtTheReplay) {
    const std::vector<std::pair<std::string, int>> tables = {
        {"SELECT ROW_ID FROM ORVSALES.OV_ACCOUNT ORDER BY ROW_ID", 1},
        {"SELECT ROW_ID, ACCOUNT_ID FROM ORVSALES.OV_CONTACT ORDER BY ROW_ID", 2},
        {"SELECT ROW_ID FROM ORVSALES.OV_CONTACT_ACCOUNT ORDER BY ROW_ID", 1},
        {"SELECT ROW_ID FROM ORVSALES.OV_ACCOUNT_EXTRA ORDER BY ROW_ID", 1},
        {"SELECT count(*) FROM ORVSALES.OV_TXN_LOG", 1},
    };
    auto snapshot = [&] {
        std::vector<TxnLogTable> all;
        for (const auto& [sql, columns] : tables) all.push_back(Rows(sql, columns));
        return all;
    };
    const std::vector<TxnLogTable> before = snapshot();
    COVCachedUpdArray list;
    ASSERT_EQ(m_accounts->Execute(0, 0, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->BeginCachedUpdates(&list), 0);
    COVRecord record;
    int moved = 0;
    ASSERT_EQ(m_accounts->PositionById("0-ACC1", &record, moved, 0), 0) << conntest::AllText(*m_accounts);
    ASSERT_EQ(m_accounts->DeleteRecord(&record, 1), 0) << conntest::AllText(*m_accounts);
    EXPECT_NE(m_accounts->PositionById("0-ACC1", nullptr, moved, 0), 0) << "the row is still listed";
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(m_log->GetNumSavedStatements(), 0);

    std::vector<std::pair<uint16_t, std::string>> requests;
    COVCachedUpdDesc* desc = nullptr;
    int position = 0;
    for (int more = list.EnumDescs(1, desc, position); more; more = list.EnumDescs(0, desc, position))
        requests.emplace_back(desc->m_nType, desc->m_strTable);
    EXPECT_EQ(requests, (std::vector<std::pair<uint16_t, std::string>>{{kCachedUpdDelete, "OV_ACCOUNT"},
                                                                       {kCachedUpdMultiUpdate, "OV_CONTACT"},
                                                                       {kCachedUpdMultiDelete, "OV_CONTACT_ACCOUNT"},
                                                                       {kCachedUpdMultiDelete, "OV_ACCOUNT_EXTRA"}}));

    ASSERT_EQ(m_accounts->WriteCachedUpdArray(&list), 0) << conntest::AllText(*m_accounts);
    m_accounts->EndCachedUpdates();
    EXPECT_EQ(list.GetNumDescs(), 0);
    const std::vector<TxnLogTable> after = snapshot();
    EXPECT_EQ(after[0], (TxnLogTable{{"0-ACC2"}, {"0-ACC3"}}));
    EXPECT_EQ(after[1], (TxnLogTable{{"0-CON1", ""}, {"0-CON2", ""}, {"0-CON3", "0-ACC2"}, {"0-CON4", "0-ACC3"}}));
    EXPECT_EQ(after[2], (TxnLogTable{{"0-CXA2"}, {"0-CXA3"}, {"0-CXA4"}}));
    EXPECT_EQ(after[3], TxnLogTable{});
    EXPECT_EQ(Rows("SELECT OPERATION, ITEM, TXN_ROW_ID FROM ORVSALES.OV_TXN_LOG ORDER BY OPERATION, ITEM", 3),
              (TxnLogTable{{"D", "OV_ACCOUNT", "0-ACC1"},
                     {"E", "OV_ACCOUNT_EXTRA", ""},
                     {"E", "OV_CONTACT_ACCOUNT", ""},
                     {"V", "OV_CONTACT", ""}}));
    // The delete's entry carries the row's id values recorded while collecting.
    EXPECT_EQ(Rows("SELECT LOG_DATA1 FROM ORVSALES.OV_TXN_LOG WHERE OPERATION = 'D'"),
              (TxnLogTable{{"2*C37*CROW_ID12*CCONFLICT_ID16*CMAIN_CONTACT_ID2*O36*0-ACC11*06*0-CON1x"}}));
}

// A session that logs on to the sample gets its writer, and the objects of logged components
// are bound to it; the sample's preference leaves logging off.
TEST(TxnLogLoginTest, TheSessionMakesItsWriterAtLoginAndDropsItAtDisconnect) {
    std::string secret;
    const std::string dir = CopySample(secret);
    ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
    {
        COVProductConfig config;
        ASSERT_EQ(config.ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
        COVModelPhysDef model(0, 0);
        model.SetRepositoryFileName(ov::test::SampleRepository());
        ASSERT_EQ(model.Load(&config), 0) << conntest::AllText(model);
        ASSERT_EQ(model.SetupDataSource(), 0) << conntest::AllText(model);
        auto answer = [&secret](std::string& u, std::string& p, int, const std::string&, const std::string&, int& flag,
                                std::string&) {
            u = "ORVDEMO";
            p = secret;
            flag = 1;
            return 1;
        };
        ASSERT_EQ(model.Login(answer, nullptr), 0) << conntest::AllText(model);
        COVSqlLog* log = model.GetSqlLog();
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->GetLogDataLengths(), (std::vector<unsigned>{250, 250, 250, 250}));
        EXPECT_EQ(log->GetSqlObj()->GetBCDef()->m_bLogChanges, 0);
        EXPECT_EQ(log->IsLoggingEnabled(), 0);
        EXPECT_EQ(model.GetTrxLog(), static_cast<COVTrxLog*>(log));
        COVSqlBCDef* def = nullptr;
        ASSERT_EQ(COVDataMgrState::GetState()->GetDefStore()->GetSqlBCDef("Account", def, 1, 0), 0);
        COVSqlObj* obj = nullptr;
        ASSERT_EQ(model.CreateSqlObj(def, obj), 0) << conntest::AllText(model);
        EXPECT_EQ(obj->m_pSqlLog, log);
        // Switched on, a written record takes its log row, whose ids come from the session's
        // generator like the record's own.
        log->EnableLogging();
        ASSERT_EQ(obj->Execute(1, 0, 0), 0) << conntest::AllText(*obj);
        COVRecord record;
        ASSERT_EQ(obj->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*obj);
        std::string id;
        ASSERT_EQ(obj->GetRecordValue(&record, "Id", id, 1), 0);
        ASSERT_EQ(obj->SetFieldValue("Name", "Larch Yard"), 0);
        ASSERT_EQ(obj->SetFieldValue("Location", "Ghent"), 0);
        ASSERT_EQ(obj->WriteRecord(nullptr, 1), 0) << conntest::AllText(*obj);
        auto reader = conntest::Def({{"Row", "ROW_ID"}, {"Changed", "TXN_ROW_ID"}, {"Operation", "OPERATION"}});
        auto readerObj = conntest::SqlObj(*reader, obj->GetDbConn(), &model);
        const conntest::Rows rows = conntest::Query(*readerObj, "SELECT ROW_ID, TXN_ROW_ID, OPERATION FROM ORVSALES.OV_TXN_LOG");
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0][1], id);
        EXPECT_EQ(rows.rows[0][2], "I");
        EXPECT_EQ(rows.rows[0][0].substr(0, id.find('-') + 1), id.substr(0, id.find('-') + 1));
        EXPECT_NE(rows.rows[0][0], id);
        obj->Release();
        EXPECT_EQ(model.DisConnect(), 0);
        EXPECT_EQ(model.GetSqlLog(), nullptr);
        EXPECT_EQ(model.GetTrxLog(), nullptr);
    }
    COVDataMgrState::SetSystemPreferenceReader(nullptr);
    COVSqlBCDef::SetDataSourceFinder(nullptr);
    QRXUtilDLLExit();
    unsetenv("ORVANE_LOCK_DIR");
}

}  // namespace
