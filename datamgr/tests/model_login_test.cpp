// The logon loop of a session on the recording connector: how often the connector and the
// callback are asked, what the callback is offered, when a logon ends, how the login name's case
// follows the SQL style, and further data sources on the kept credentials.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/db_conn.h"
#include "platform/core/profile.h"
#include "datamgr/tests/connectors/recording_connector.h"
#include "datamgr/tests/mt_test_util.h"
#include "datamgr/tests/store_test_util.h"

namespace {

// The password a connection keeps for reconnecting.
struct ConnAccess : COVDbConn {
    using COVDbConn::GetPassword;
};

class ModelLoginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_conn) << m_conn.Error(); }
    void TearDown() override {
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_started) QRXUtilDLLExit();
        m_started = false;
    }

    // A session loaded with the login fixture on the data source "Rec" of that SQL style, and
    // the data source "Archive" on the same connector.
    void Load(const std::string& style = "ANSI") {
        m_started = QRXUtilDLLInit("ENU") == 0;
        ASSERT_TRUE(m_started);
        m_conn->Reset();
        const std::string file = "model_login.cfg";
        std::ofstream(file) << "[Orvane]\nApplicationName = Test App\nDataSource = Rec\n"
                            << "[DataSources]\nRec = Recording\nArchive = Archive\n"
                            << "[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\nTableOwner = ORV\nSqlStyle = "
                            << style << "\n"
                            << "[Archive]\nDLL = dmtestconn.dll\nConnectString = archive.db\nTableOwner = ORV\n";
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(file.c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(storetest::Fixture("login"));
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
    }

    // The connector's logon calls since the last look.
    CStringArray Logons() {
        CStringArray logons;
        for (const std::string& call : m_conn->TakeCalls())
            if (call.rfind("logon ", 0) == 0) logons.push_back(call);
        return logons;
    }

    // A callback answering user and password, refusing (returning 0) from call number cancelAt
    // on, and counting its calls; onCall runs before it answers.
    COVModelPhysDef::LogonCallback Answer(std::string user, std::string password, int cancelAt = 0,
                                          std::function<void(int call)> onCall = {}) {
        return [=, this](std::string& u, std::string& p, int, const std::string& connect, const std::string&, int& flag,
                         std::string&) {
            ++m_calls;
            m_connects.push_back(connect);
            if (onCall) onCall(m_calls);
            if (cancelAt && m_calls >= cancelAt) return 0;
            u = user;
            p = password;
            flag = 1;
            return 1;
        };
    }

    RecConn m_conn;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    int m_calls = 0;
    CStringArray m_connects;
};

// Refusals are asked again, three connector attempts at most, each after one callback call.
TEST_F(ModelLoginTest, RefusedCredentialsEndAfterThreeAttempts) {
    struct Case {
        const char* about;
        int refusals;         // connector refusals before it accepts
        int cancelAt;         // the callback call that cancels, 0 none
        uint16_t status;      // of the logon
        int connectorCalls;
        int callbackCalls;
    };
    const Case cases[] = {
        {"accepted at once", 0, 0, 0, 1, 1},
        {"accepted at the third attempt", 2, 0, 0, 3, 3},
        {"refused three times", 99, 0, 27422, 3, 3},
        {"cancelled at once", 99, 1, 27329, 0, 1},
        {"cancelled after a refusal", 99, 2, 27329, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        Load();
        m_calls = 0;
        m_conn->SetLogonStatus(c.refusals ? 27422 : 0);
        const int refusals = c.refusals;
        COVModelPhysDef::LogonCallback callback = Answer("tester", "Secret", c.cancelAt, [this, refusals](int call) {
            if (call > refusals) m_conn->SetLogonStatus(0);
        });
        // The employee query finds nobody on the recording connector: 27166 once logged on.
        const uint16_t status = m_model->Login(callback, nullptr);
        EXPECT_EQ(status, c.status ? c.status : 27166) << storetest::FirstMessage(*m_model);
        EXPECT_EQ(static_cast<int>(Logons().size()), c.connectorCalls);
        EXPECT_EQ(m_calls, c.callbackCalls);
        EXPECT_EQ(m_connects.front(), "rec.db");
        COVDbConn* conn = nullptr;
        EXPECT_EQ(m_model->IsLoggedOn("Rec", conn), c.status ? 0 : 1);
        // A refused or cancelled password is not kept for the next logon.
        EXPECT_EQ(m_model->HasPassword(), c.status ? 0 : 1);
        TearDown();
        m_connects.clear();
    }
}

TEST_F(ModelLoginTest, WithoutACallbackNothingIsAsked) {
    Load();
    EXPECT_EQ(m_model->Login(nullptr, nullptr), 27435);
    EXPECT_TRUE(Logons().empty());
}

// The login name is upper-cased except under the styles that keep its case; the entered name
// and the password keep theirs, and the connector gets them as entered.
TEST_F(ModelLoginTest, TheLoginNamesCaseFollowsTheSqlStyle) {
    struct Case {
        const char* style;
        const char* loginName;
    };
    for (const Case& c : {Case{"ANSI", "MIXED.CASE"}, Case{"StarJoin", "Mixed.Case"}, Case{"StarJoinExt", "Mixed.Case"},
                          Case{"PlusJoin", "MIXED.CASE"}}) {
        SCOPED_TRACE(c.style);
        Load(c.style);
        EXPECT_EQ(m_model->Login(Answer("Mixed.Case", "Pass-Word"), nullptr), 27166);
        EXPECT_EQ(Logons(), (CStringArray{"logon Mixed.Case@rec.db"}));
        EXPECT_EQ(m_model->GetEnteredLoginName(), "Mixed.Case");
        EXPECT_EQ(m_model->GetLoginName(), c.loginName);
        COVDbConn* conn = nullptr;
        ASSERT_TRUE(m_model->IsLoggedOn("Rec", conn));
        EXPECT_EQ((conn->*(&ConnAccess::GetPassword))(), "Pass-Word");
        TearDown();
    }
}

// A business component on another data source logs on to it with the kept credentials without
// asking; only a refusal there asks the callback again.
TEST_F(ModelLoginTest, FurtherDataSourcesUseTheKeptCredentials) {
    Load();
    m_model->Login(Answer("tester", "Secret"), nullptr);
    ASSERT_EQ(m_calls, 1);
    Logons();
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Archive Account", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_calls, 1);
    EXPECT_EQ(Logons(), (CStringArray{"logon TESTER@archive.db"}));
    // Asked again, the definition needs no logon.
    ASSERT_EQ(m_model->GetSqlBCDef("Archive Account", def, 1, 0), 0);
    EXPECT_TRUE(Logons().empty());

    // Refused on a fresh connection: the callback is asked, offered nothing of the password.
    m_model->Logoff("Archive");
    m_conn->SetLogonStatus(27422);
    int calls = 0;
    std::string offered = "unset";
    COVModelPhysDef::LogonCallback refuse = [&](std::string& u, std::string& p, int, const std::string&,
                                                const std::string&, int&, std::string&) {
        ++calls;
        if (calls == 1) offered = p;
        u = "tester";
        p = "Secret";
        if (calls == 2) m_conn->SetLogonStatus(0);
        return 1;
    };
    COVDataSource* archive = nullptr;
    ASSERT_EQ(m_model->GetDataSource("Archive", archive), 0);
    // The kept callback is replaced by a login; the loop itself takes the model's.
    m_model->Login(refuse, nullptr);
    calls = 0;
    Logons();
    m_conn->SetLogonStatus(27422);
    EXPECT_EQ(m_model->LogonDataSource(archive), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(offered, "");
    EXPECT_EQ(Logons().size(), 3u);
}

// A definition's further connection (the row-id generator's) logs on with the login's
// credentials and joins the session's connections beside the first one.
TEST_F(ModelLoginTest, ANewConnectionOfADefinitionTakesTheLoginsCredentials) {
    Load();
    m_model->Login(Answer("tester", "Secret"), nullptr);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Archive Account", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
    COVDbConn* first = nullptr;
    ASSERT_TRUE(m_model->IsLoggedOn("Archive", first));
    Logons();
    COVDbConn* conn = nullptr;
    ASSERT_EQ(def->GetNewDbConn(m_model.get(), conn), 0) << storetest::FirstMessage(*def);
    ASSERT_NE(conn, nullptr);
    EXPECT_NE(conn, first);
    EXPECT_EQ(Logons(), (CStringArray{"logon TESTER@archive.db"}));
    EXPECT_EQ((conn->*(&ConnAccess::GetPassword))(), "Secret");
    COVDbConn* kept = nullptr;
    EXPECT_TRUE(m_model->IsLoggedOn("Archive", kept));
    EXPECT_EQ(kept, first);
}

TEST_F(ModelLoginTest, AnUnknownDataSourceOrBusinessComponentIsSaid) {
    Load();
    m_model->Login(Answer("tester", "Secret"), nullptr);
    COVSqlBCDef* def = nullptr;
    EXPECT_EQ(m_model->GetSqlBCDef("No Such Component", def, 1, 0), 27319);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("No Such Component"), std::string::npos);
    COVDataSource* source = nullptr;
    EXPECT_EQ(m_model->GetDataSource("Nowhere", source), 27340);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("Nowhere"), std::string::npos);
}

// The definitions by name through the session, with the store's messages on the model.
TEST_F(ModelLoginTest, DefinitionsComeThroughTheSession) {
    Load();
    COVTableDef* table = nullptr;
    EXPECT_TRUE(m_model->GetTableDef("OV_ACCOUNT", table));
    EXPECT_TRUE(table);
    EXPECT_FALSE(m_model->GetTableDef("OV_NOWHERE", table));
    CStringArray names;
    EXPECT_EQ(m_model->GetObjectNames("No Such Type", names), 27463);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("No Such Type"), std::string::npos);
    COVBODef* bo = nullptr;
    EXPECT_NE(m_model->GetBusObjDef("No Such Object", bo), 0);
    EXPECT_FALSE(bo);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("No Such Object"), std::string::npos)
        << storetest::FirstMessage(*m_model);
    // Found without a logon: the store reads the definition's properties.
    COVSqlBCDef* def = nullptr;
    EXPECT_TRUE(m_model->IsSqlBCDef("Archive Account", def));
    EXPECT_TRUE(Logons().empty());
    std::string path;
    EXPECT_TRUE(m_model->GetCdfName(path));
    EXPECT_EQ(path, storetest::Fixture("login"));
    // The other kinds the same way.
    COVClassDef* cls = nullptr;
    m_model->ClearErrorMsg();
    EXPECT_NE(m_model->GetClassDef("No Such Class", cls), 0);
    EXPECT_FALSE(cls);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("No Such Class"), std::string::npos)
        << storetest::FirstMessage(*m_model);
    m_model->ClearErrorMsg();
    COVReportDef* report = nullptr;
    EXPECT_NE(m_model->GetReport("No Such Report", report), 0);
    EXPECT_NE(storetest::FirstMessage(*m_model).find("No Such Report"), std::string::npos)
        << storetest::FirstMessage(*m_model);
    COVPageTabDef* tab = nullptr;
    EXPECT_FALSE(m_model->GetPageTabDef("No Such Tab", tab));
    const COVCdfVersionInfo* version = nullptr;
    EXPECT_TRUE(m_model->GetCdfVersionInfo(version));
    EXPECT_TRUE(version);
    EXPECT_EQ(m_model->EnableCdfFlushing(), 0) << storetest::FirstMessage(*m_model);
}

// The store takes the language first; once it has one, another is refused and nothing changes.
TEST_F(ModelLoginTest, TheLanguageIsSetOnce) {
    m_started = QRXUtilDLLInit("ENU") == 0;
    ASSERT_TRUE(m_started);
    m_model = std::make_unique<COVModelPhysDef>(0, 0);
    EXPECT_EQ(m_model->GetLanguage(), "ENU");
    ASSERT_EQ(m_model->SetLanguage("NLD", "DEU"), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->GetLanguage(), "NLD");
    EXPECT_EQ(m_model->GetLovLanguage(), "NLD");
    EXPECT_EQ(m_model->GetLocaleLanguage(), "DEU");
    ASSERT_EQ(m_model->SetLanguage("NLD", nullptr), 0);
    EXPECT_EQ(m_model->GetLocaleLanguage(), "NLD");
    EXPECT_EQ(m_model->SetLanguage("PTG", nullptr), 27415);
    EXPECT_EQ(m_model->GetLanguage(), "NLD");
    EXPECT_EQ(m_model->GetLocaleLanguage(), "NLD");
}

// In multi-thread mode a disconnection changes nothing.
TEST(ModelLoginMultiThreadTest, DisconnectIsRefused) {
    mttest::InMultiThreadMode([] {
        RecConn rec;
        if (!rec) return false;
        COVModelPhysDef* model = COVModelPhysDef::GetThreadModel();
        bool ok = false;
        {
            COVDataSource source;
            if (source.Load("Rec", ov::Profile::Parse("[Rec]\nDLL = dmtestconn.dll\n")) || source.Init()) return false;
            COVDbConn* conn = nullptr;
            if (model->Logon(&source, "TESTER", "Secret", conn)) return false;
            ok = model->DisConnect() == 0xFFFF && model->IsLoggedOn("Rec", conn) == 1;
            // Connector objects go before the data source frees the connector library.
            model->Empty();
        }
        return ok;
    });
}

}  // namespace
