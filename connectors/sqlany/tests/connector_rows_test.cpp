// The SQL object's query and row list on a copy of the built sample database, through the
// sample's data source and the connector: the Account component's own statement, a walk forward
// and back (the reversed statement included), positions by id and by row number.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

// The seed accounts in the component's sort order (by name), with their ids.
const std::vector<std::pair<std::string, std::string>> kAccounts = {
    {"0-ACC3", "Blue Fern Studio"}, {"0-ACC1", "Harbour Supplies"}, {"0-ACC2", "Kettleby Mills"}};

class SampleRowsTest : public ::testing::Test {
protected:
    // The session on a copy of the sample database, logged in as the sample's user.
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        const std::string sample = ov::test::BuildDir() + "/sample";
        std::string secret;
        std::string error;
        ASSERT_TRUE(conntest::CopySample(m_dir, secret, error)) << error;

        m_started = QRXUtilDLLInit("ENU") == 0;
        ASSERT_TRUE(m_started);
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(sample + "/orvane.rep");
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << conntest::AllText(*m_model);
        auto answer = [secret](std::string& user, std::string& password, int, const std::string&, const std::string&,
                               int& flag, std::string&) {
            user = "ORVDEMO";
            password = secret;
            flag = 1;
            return 1;
        };
        ASSERT_EQ(m_model->Login(answer, nullptr), 0) << conntest::AllText(*m_model);
        ASSERT_EQ(m_model->GetDataSource("", m_source), 0);
        ASSERT_TRUE(m_source);
    }
    void TearDown() override {
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_started) QRXUtilDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }

    COVSqlBCDef& Account() {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef("Account", def, 1, 1), 0) << conntest::AllText(*m_model);
        return *def;
    }
    struct Releaser {
        void operator()(COVSqlObj* obj) const {
            if (obj) obj->Release();
        }
    };
    using SqlObjPtr = std::unique_ptr<COVSqlObj, Releaser>;
    SqlObjPtr NewAccounts() {
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_model->CreateSqlObj(&Account(), obj), 0) << conntest::AllText(*m_model);
        return SqlObjPtr(obj);
    }
    static std::string Value(COVSqlObj& obj, COVRecord* record, const char* field) {
        std::string value;
        EXPECT_EQ(obj.FieldValue(record, field, value), 0) << FirstMessageText(obj);
        return value;
    }

    std::string m_dir;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
};

TEST_F(SampleRowsTest, TheAccountStatementPreparesAndReturnsTheSeedRows) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->GetSqlStyle(), 1);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts) << accounts->GetSqlText();
    EXPECT_NE(accounts->GetSqlText().find("LEFT OUTER JOIN"), std::string::npos) << accounts->GetSqlText();
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0) << FirstMessageText(*accounts);
    std::vector<std::pair<std::string, std::string>> seen;
    do {
        seen.emplace_back(Value(*accounts, &record, "Id"), Value(*accounts, &record, "Name"));
    } while (accounts->NextRecord(&record) == 0);
    EXPECT_EQ(seen, kAccounts);
    EXPECT_EQ(accounts->GetErrorCode(), OVMSG_ROWS_AT_END);
    long rows = 0;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 3);
}

TEST_F(SampleRowsTest, WalksTheAccountsForwardAndBackAndPositionsByIdAndRowNumber) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts) << accounts->GetSqlText();
    const std::vector<std::string> names = {"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"};
    COVRecord record;
    // The connector's fetch buffer shows the end within the threshold: End stays forward.
    ASSERT_EQ(accounts->End(&record), 0) << conntest::AllText(*accounts);
    EXPECT_EQ(accounts->GetFillMode(), 1);
    std::vector<std::string> back{Value(*accounts, &record, "Name")};
    while (accounts->PriorRecord(&record) == 0) back.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(back, std::vector<std::string>(names.rbegin(), names.rend()));
    EXPECT_EQ(accounts->GetErrorCode(), OVMSG_ROWS_AT_START);
    long rowNumber = 0;
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, 1);

    // Reverse fill runs the statement with its order inverted on the database: End takes the
    // last row first and walking back fetches the others in front of it.
    accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->SetFillMode(2), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    EXPECT_NE(accounts->GetSqlText().find("T1.NAME DESC"), std::string::npos) << accounts->GetSqlText();
    ASSERT_EQ(accounts->End(&record), 0) << conntest::AllText(*accounts);
    EXPECT_EQ(Value(*accounts, &record, "Name"), names[2]);
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -1);
    back = {Value(*accounts, &record, "Name")};
    while (accounts->PriorRecord(&record) == 0) back.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(back, std::vector<std::string>(names.rbegin(), names.rend()));
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -3);
    std::vector<std::string> forward{Value(*accounts, &record, "Name")};
    while (accounts->NextRecord(&record) == 0) forward.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(forward, names);

    // By id from the index.
    int moved = 0;
    ASSERT_EQ(accounts->PositionById("0-ACC1", &record, moved, 1), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Value(*accounts, &record, "Name"), "Harbour Supplies");
    EXPECT_EQ(Value(*accounts, &record, "Location"), "Lisbon");
    EXPECT_EQ(Value(*accounts, &record, "Primary Contact Last Name"), "Moreira");

    // The whole result is in the list: Home stays in reverse fill, where row numbers count
    // from the end of the result.
    ASSERT_EQ(accounts->Home(&record), 0);
    EXPECT_EQ(accounts->GetFillMode(), 2);
    EXPECT_EQ(Value(*accounts, &record, "Name"), "Blue Fern Studio");
    ASSERT_EQ(accounts->PositionByRowNum(1, &record), 0);
    EXPECT_EQ(Value(*accounts, &record, "Id"), "0-ACC2");
    ASSERT_EQ(accounts->PositionByRowNum(2, &record), 0);
    EXPECT_EQ(Value(*accounts, &record, "Id"), "0-ACC1");
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -2);
    EXPECT_EQ(accounts->PositionByRowNum(4, &record), OVMSG_ROWS_BEYOND_END);
    // An id the result does not hold.
    EXPECT_EQ(accounts->PositionById("0-NONE", &record, moved, 1), OVMSG_ROWS_AT_END);
}

TEST_F(SampleRowsTest, SystemValuesAreTheLoggedInSessions) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0);
    struct Case { const char* expression; std::string want; };
    const Case cases[] = {
        {"System: LoginName", "ORVDEMO"},
        {"System: PositionName", "Northern Accounts Manager"},
        {"System: PositionId", m_model->GetPositionId()},
        {"System: LastName", m_model->GetLastName()},
        {"Field: Location", "Utrecht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string text = c.expression;
        ASSERT_EQ(accounts->EvalFieldExpr(&record, nullptr, text), 0) << conntest::AllText(*accounts);
        EXPECT_EQ(text, c.want);
        EXPECT_FALSE(text.empty());
    }
}

}  // namespace
