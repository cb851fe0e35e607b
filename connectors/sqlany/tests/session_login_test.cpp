// A session's logon on a copy of the built sample database: the logon callback, the user's
// employee record with its two positions, the second data source on the kept credentials, the
// system preferences read through the session, and a logon after a disconnection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/sample_session_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "outside/sqlany/esql.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/alloc_count.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

// Every trace text of the session, for checks that a secret never reaches it.
std::string& TraceText() {
    static std::string text;
    return text;
}
void CollectTrace(const char* text) { TraceText() += text ? text : ""; }

std::string Quoted(const std::string& value) {
    std::vector<char> out(value.size() * 2 + 3);
    esql_quote_parameter(value.c_str(), out.data(), static_cast<int32_t>(out.size()));
    return out.data();
}

// Runs statements on the sample's tables in the database file as its user, and commits.
void RunOnSample(const std::string& file, const std::string& password, const std::vector<std::string>& statements) {
    EsqlArea area{};
    ASSERT_EQ(esql_init(&area), 1);
    esql_connect(&area, ("UID=ORVDEMO;PWD=" + Quoted(password) + ";DBF=" + Quoted(file) + ";OWNER=ORVSALES").c_str());
    ASSERT_EQ(area.code, 0);
    for (const std::string& sql : statements) {
        esql_execute_immediate(&area, sql.c_str());
        ASSERT_GE(area.code, 0) << sql;
    }
    esql_commit(&area);
    esql_fini(&area);
}

class SessionLoginTest : public conntest::SampleSessionTest {
protected:
    void SetUp() override {
        TraceText().clear();
        conntest::SampleSessionTest::SetUp();
    }

    // A callback that answers user and the passwords in turn (the last one again when they run
    // out), and counts its calls.
    COVModelPhysDef::LogonCallback Answer(std::string user, std::vector<std::string> passwords) {
        return [this, user, passwords](std::string& u, std::string& p, int force, const std::string& connect,
                                       const std::string& other, int& flag, std::string& text) {
            EXPECT_EQ(force, 0);
            EXPECT_EQ(connect, "orvane.db");
            EXPECT_TRUE(other.empty());
            m_offered.push_back(u);
            u = user;
            p = passwords[std::min(m_calls, passwords.size() - 1)];
            ++m_calls;
            flag = 1;
            text = "logon text";
            return 1;
        };
    }

    size_t m_calls = 0;
    std::vector<std::string> m_offered;
};

// The sample's user logs on under the name as entered and gets the employee's context: the
// current position with its currency, division and organization, and both positions.
TEST_F(SessionLoginTest, TheRightPasswordLogsOnWithTheEmployeesPositions) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), CollectTrace), 0) << conntest::AllText(m) << TraceText();
    EXPECT_EQ(m_calls, 1u);
    EXPECT_EQ(m.GetEnteredLoginName(), "orvdemo");
    EXPECT_EQ(m.GetLoginName(), "ORVDEMO");
    EXPECT_EQ(m.GetCredentialsFlag(), 1);
    EXPECT_EQ(m.GetLogonText(), "logon text");
    EXPECT_EQ(m.GetLoginId(), "0-EMP1");
    EXPECT_EQ(m.GetFirstName() + " " + m.GetLastName() + ", " + m.GetJobTitle(), "Mara Lindqvist, Sales Manager");
    EXPECT_EQ(m.GetConfigurationId(), "0-CFG1");
    EXPECT_EQ(m.GetPositionId(), "0-POS2");
    EXPECT_EQ(m.GetPrimaryPositionId(), "0-POS1");
    EXPECT_EQ(m.GetPositionName(), "Northern Accounts Manager");
    EXPECT_EQ(m.GetCurrencyCode(), "GBP");
    EXPECT_EQ(m.GetDivisionId() + " " + m.GetDivision(), "0-DIV2 Northern Sales");
    EXPECT_EQ(m.GetOrganizationId() + " " + m.GetOrganization(), "0-ORG1 Orvane Trading");
    EXPECT_EQ(m.GetPositionIds(), (CStringArray{"0-POS1", "0-POS2"}));
    EXPECT_EQ(m.GetPositionNames(), (CStringArray{"Lisbon Sales Lead", "Northern Accounts Manager"}));
    EXPECT_EQ(m.GetPositionCurrencies(), (CStringArray{"EUR", "GBP"}));
    EXPECT_EQ(m.GetPositionDivisions(), (CStringArray{"Iberia Sales", "Northern Sales"}));
    EXPECT_EQ(m.GetPositionOrganizations(), (CStringArray{"Orvane Trading", "Orvane Trading"}));
    COVDbConn* conn = nullptr;
    EXPECT_TRUE(m.IsLoggedOn("Sample", conn));
    EXPECT_FALSE(m.IsLoggedOn("Reports", conn));
    // The statements were traced, the password never.
    EXPECT_NE(TraceText().find("OV_EMPLOYEE_POSITION"), std::string::npos) << TraceText();
    EXPECT_EQ(TraceText().find(m_secret), std::string::npos);
}

// Every process that works on the data source for the same log-on text takes the same throttle:
// the text the logon callback gave, the data source's name and "throttle".
TEST_F(SessionLoginTest, TheThrottleIsNamedByTheLogonTextAndTheDataSource) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    conntest::PooledObj obj = BusComp("Account");
    ASSERT_TRUE(obj);
    // The write lock is held from the first write to the end of the transaction.
    conntest::Written w =
        conntest::Write(*obj, "UPDATE ORVSALES.OV_ACCOUNT SET LOCATION = LOCATION WHERE ROW_ID = '0-ACC1'");
    EXPECT_EQ(w.status, 0) << conntest::AllText(*obj);
    EXPECT_TRUE(conntest::ThrottleHeld("Sample", "logon text"));
    EXPECT_FALSE(conntest::ThrottleHeld("Sample"));
    EXPECT_EQ(obj->FinishWriteRecord(1), 0);
    EXPECT_FALSE(conntest::ThrottleHeld("Sample", "logon text"));
}

// A wrong password is asked for again, and three refusals end the logon; the refused password
// is not kept.
TEST_F(SessionLoginTest, AWrongPasswordThreeTimesIsRefused) {
    COVModelPhysDef& m = *m_model;
    EXPECT_EQ(m.Login(Answer("ORVDEMO", {m_secret + "x"}), nullptr), 27422);
    EXPECT_EQ(m_calls, 3u);
    // Each later call is offered what the callback answered before.
    EXPECT_EQ(m_offered, (CStringArray{"", "ORVDEMO", "ORVDEMO"}));
    COVDbConn* conn = nullptr;
    EXPECT_FALSE(m.IsLoggedOn("Sample", conn));
    EXPECT_FALSE(m.HasPassword());
    EXPECT_TRUE(m.GetLoginId().empty());
    EXPECT_EQ(conntest::AllText(m).find(m_secret), std::string::npos);

    // Two refusals and then the right password: the logon goes on.
    m_calls = 0;
    m_offered.clear();
    EXPECT_EQ(m.Login(Answer("ORVDEMO", {"wrong", "", m_secret}), nullptr), 0) << conntest::AllText(m);
    EXPECT_EQ(m_calls, 3u);
    EXPECT_EQ(m.GetLoginId(), "0-EMP1");
}

// An employee without a current or primary position takes the first of its positions for both;
// the primary one is written to the employee's row.
TEST_F(SessionLoginTest, TheFirstPositionStandsInForCurrentAndPrimary) {
    const std::string file = ov::JoinPath(m_dir, "orvane.db");
    RunOnSample(file, m_secret,
                {"UPDATE ORVSALES.OV_EMPLOYEE SET CURR_POSTN_ID = NULL, PRIMARY_POSTN_ID = NULL WHERE ROW_ID = '0-EMP1'"});
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    EXPECT_EQ(m.GetPositionId(), "0-POS1");
    EXPECT_EQ(m.GetPrimaryPositionId(), "0-POS1");
    EXPECT_EQ(m.GetPositionName(), "Lisbon Sales Lead");
    EXPECT_EQ(m.GetCurrencyCode(), "EUR");
    EXPECT_EQ(m.GetDivision(), "Iberia Sales");
    EXPECT_EQ(m.GetPositionIds().size(), 2u);
    // The primary was made and written before the logon went on.
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Employee", def, 1, 0), 0) << conntest::AllText(m);
    COVSqlObj* obj = nullptr;
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0) << conntest::AllText(m);
    COVRecord employee;
    int moved = 0;
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
    ASSERT_EQ(obj->PositionById("0-EMP1", &employee, moved, 0), 0) << conntest::AllText(*obj);
    std::string stored;
    EXPECT_EQ(obj->GetRecordValue(&employee, "Primary Position Id", stored, 0), 0);
    EXPECT_EQ(stored, "0-POS1");
    obj->UnRegisterRecord(&employee);
    obj->Release();

    // A session that may only read takes the first position as primary without writing it.
    ASSERT_EQ(m.DisConnect(), 0);
    RunOnSample(file, m_secret, {"UPDATE ORVSALES.OV_EMPLOYEE SET PRIMARY_POSTN_ID = NULL WHERE ROW_ID = '0-EMP1'"});
    ASSERT_EQ(m.SetupDataSource(), 0);
    m.SetReadOnlySession(1);
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    EXPECT_EQ(m.GetPrimaryPositionId(), "0-POS1");
    ASSERT_EQ(m.GetSqlBCDef("Employee", def, 1, 0), 0);
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
    ASSERT_EQ(obj->PositionById("0-EMP1", &employee, moved, 0), 0) << conntest::AllText(*obj);
    EXPECT_EQ(obj->GetRecordValue(&employee, "Primary Position Id", stored, 0), 0);
    EXPECT_EQ(stored, "");
    obj->UnRegisterRecord(&employee);
    obj->Release();
}

// An SQL object's multi-value visibility id is the session's current position: set by Init, put
// back by Release whatever its use changed it to, and read again from the session that takes the
// object from the pool.
TEST_F(SessionLoginTest, APooledObjectTakesTheSessionsPositionAsVisibilityId) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Account", def, 1, 0), 0) << conntest::AllText(m);
    COVSqlObj* obj = nullptr;
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0) << conntest::AllText(m);
    EXPECT_EQ(obj->GetMvgVisibilityId(), "0-POS2");
    obj->m_strMvgVisibilityId = "0-POS9";
    obj->Release();
    EXPECT_EQ(obj->GetMvgVisibilityId(), "0-POS2");

    // The session moves to its other position; the pooled object follows it.
    ASSERT_EQ(m.SetPositionIndex(0), 0);
    ASSERT_EQ(m.GetPositionId(), "0-POS1");
    COVSqlObj* again = nullptr;
    ASSERT_EQ(m.CreateSqlObj(def, again), 0) << conntest::AllText(m);
    EXPECT_EQ(again, obj);
    EXPECT_EQ(again->GetMvgVisibilityId(), "0-POS1");
    again->Release();
}

// Database users who are no employee cannot go on, whatever search syntax their names hold: the
// login name is matched as a literal value.
TEST_F(SessionLoginTest, AUserWhoIsNoEmployeeCannotGoOn) {
    const std::string file = ov::JoinPath(m_dir, "orvane.db");
    for (const char* user : {"VISITOR", "ORV*", "ORVDEMO' OR 'A' = 'A", "ORVDEMO OR *"}) {
        SCOPED_TRACE(user);
        std::string error;
        ASSERT_TRUE(esql::SetUserPassword(file, user, "Visit-Only-3", esql::HashCost::minimal, error)) << error;
        COVModelPhysDef& m = *m_model;
        EXPECT_EQ(m.Login(Answer(user, {"Visit-Only-3"}), nullptr), 27166) << conntest::AllText(m);
        EXPECT_TRUE(m.GetLoginId().empty());
        EXPECT_TRUE(m.GetPositionIds().empty());
        ASSERT_EQ(m.DisConnect(), 0);
        ASSERT_EQ(m.SetupDataSource(), 0);
    }
}

// A business component on the second data source logs on to it with the kept credentials,
// without asking; its rows come from the same file on a connection of its own.
TEST_F(SessionLoginTest, ASecondDataSourceLogsOnWithTheKeptCredentials) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Reported Account", def, 1, 0), 0) << conntest::AllText(m);
    EXPECT_EQ(m_calls, 1u);
    COVDbConn* sample = nullptr;
    COVDbConn* reports = nullptr;
    ASSERT_TRUE(m.IsLoggedOn("Sample", sample));
    ASSERT_TRUE(m.IsLoggedOn("Reports", reports));
    EXPECT_NE(sample, reports);
    EXPECT_EQ(reports->GetUserName(), "ORVDEMO");

    COVSqlObj* obj = nullptr;
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0) << conntest::AllText(m);
    EXPECT_EQ(obj->GetDbConn(), reports);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
    int complete = 0;
    ASSERT_EQ(obj->FillList(-1, complete), 0);
    EXPECT_EQ(obj->m_pDataList->GetNumRows(), 3);
    obj->Release();
}

// The session keeps one copy of the password, however many connections it opens on it, and the
// disconnection wipes it: no copy is left, neither live nor in a block given back.
TEST_F(SessionLoginTest, ThePasswordIsKeptOnceAndWipedAtTheDisconnect) {
    // Long enough for the heap, never in a text's own room.
    const std::string password = "Kestrel-Harbour-Lantern-4471";
    std::string error;
    ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_dir, "orvane.db"), password, error)) << error;
    COVModelPhysDef::LogonCallback answer = [&password](std::string& u, std::string& p, int, const std::string&,
                                                        const std::string&, int& flag, std::string&) {
        u = "ORVDEMO";
        p = password;
        flag = 1;
        return 1;
    };
    COVModelPhysDef& m = *m_model;
    ov::test::AllocCount count(password);
    ASSERT_EQ(m.Login(answer, nullptr), 0) << conntest::AllText(m);
    // A second connection, on the second data source.
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Reported Account", def, 1, 0), 0) << conntest::AllText(m);
    COVDbConn* reports = nullptr;
    ASSERT_TRUE(m.IsLoggedOn("Reports", reports));
    EXPECT_LE(count.LiveHolding(), 1);
    ASSERT_EQ(m.DisConnect(), 0);
    EXPECT_EQ(count.LiveHolding(), 0);
    EXPECT_EQ(count.FreedHolding(), 0);
}

// A second data source that refuses the kept password asks for another; the first connection
// keeps the password it logged on with and reconnects on it.
TEST_F(SessionLoginTest, AnotherPasswordForTheSecondDataSourceLeavesTheFirstConnectionItsOwn) {
    const std::string reportsFile = ov::JoinPath(m_dir, "reports.db");
    std::filesystem::copy_file(ov::JoinPath(m_dir, "orvane.db"), reportsFile);
    const std::string other = "Reports-Only-Password-5512";
    std::string error;
    ASSERT_TRUE(storetest::HashSamplePasswordCheaply(reportsFile, other, error)) << error;
    COVDataSource* reportsSource = nullptr;
    ASSERT_TRUE(m_config->LookupDataSource("Reports", reportsSource));
    reportsSource->m_connectString = "reports.db";
    int calls = 0;
    COVModelPhysDef::LogonCallback answer = [&](std::string& u, std::string& p, int, const std::string&,
                                                const std::string&, int& flag, std::string&) {
        u = "ORVDEMO";
        p = calls++ == 0 ? m_secret : other;
        flag = 1;
        return 1;
    };
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(answer, nullptr), 0) << conntest::AllText(m);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Reported Account", def, 1, 0), 0) << conntest::AllText(m);
    EXPECT_EQ(calls, 2);
    COVDbConn* sample = nullptr;
    COVDbConn* reports = nullptr;
    ASSERT_TRUE(m.IsLoggedOn("Sample", sample));
    ASSERT_TRUE(m.IsLoggedOn("Reports", reports));
    EXPECT_EQ(sample->ReConnect(), 0) << conntest::AllText(*sample);
    EXPECT_EQ(reports->ReConnect(), 0) << conntest::AllText(*reports);
}

// The system preferences are read from their table through the session once it is logged on.
// An empty table keeps the defaults: a query that finds no rows is no failure.
TEST_F(SessionLoginTest, TheSystemPreferencesAreReadThroughTheSession) {
    const std::string file = ov::JoinPath(m_dir, "orvane.db");
    RunOnSample(file, m_secret,
                {"CREATE TABLE ORVSALES.OV_PREF_KEPT AS SELECT * FROM ORVSALES.OV_SYSTEM_PREF",
                 "DELETE FROM ORVSALES.OV_SYSTEM_PREF"});
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    COVDataMgrState* state = COVDataMgrState::GetState();
    struct Case { const char* what; std::vector<std::string> change; int passwordLength, logging; const char* hint; };
    const Case cases[] = {
        {"an empty table", {}, 0, 1, "1"},
        {"the sample's rows", {"INSERT INTO ORVSALES.OV_SYSTEM_PREF SELECT * FROM ORVSALES.OV_PREF_KEPT"}, 12, 0, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.change.empty()) RunOnSample(file, m_secret, c.change);
        state->ResetSystemPreferences();
        int value = -1;
        ASSERT_EQ(state->GetSystemPreference(kSysPrefPasswordLength, value), 0) << conntest::AllText(*state);
        EXPECT_EQ(value, c.passwordLength);
        ASSERT_EQ(state->GetSystemPreference(kSysPrefTxnLogging, value), 0);
        EXPECT_EQ(value, c.logging);
        std::string hint;
        ASSERT_EQ(state->GetSystemPreference(kSysPrefLocalDbHint, hint), 0);
        EXPECT_EQ(hint, c.hint);
    }
}

// After a disconnection nothing of the logon is left; the data source is set up again and the
// next login asks for the credentials and reads the user's context afresh, whom its positions
// manage included.
TEST_F(SessionLoginTest, DisconnectThenLogonAgain) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), nullptr), 0) << conntest::AllText(m);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m.GetSqlBCDef("Reported Account", def, 1, 0), 0);
    // A pooled object of a connection that goes.
    COVSqlObj* obj = nullptr;
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    obj->Release();
    int manager = -1;
    ASSERT_EQ(m.IsManagerPosition("0-POS1", manager), 0) << conntest::AllText(m);
    EXPECT_EQ(manager, 0);

    ASSERT_EQ(m.DisConnect(), 0);
    // Meanwhile the director comes to report to the first position.
    RunOnSample(ov::JoinPath(m_dir, "orvane.db"), m_secret,
                {"UPDATE ORVSALES.OV_POSITION SET PAR_POSTN_ID = '0-POS1' WHERE ROW_ID = '0-POS3'"});
    COVDbConn* conn = nullptr;
    EXPECT_FALSE(m.IsLoggedOn("Sample", conn));
    EXPECT_FALSE(m.IsLoggedOn("Reports", conn));
    EXPECT_FALSE(m.HasPassword());
    EXPECT_TRUE(m.GetLoginName().empty());
    EXPECT_TRUE(m.GetLoginId().empty());
    EXPECT_TRUE(m.GetPositionId().empty());
    EXPECT_TRUE(m.GetPositionIds().empty());
    EXPECT_EQ(COVDataMgrState::GetState()->GetNumPooled("Reported Account"), 0u);

    ASSERT_EQ(m.SetupDataSource(), 0);
    ASSERT_EQ(m.Login(Answer("ORVDEMO", {m_secret}), nullptr), 0) << conntest::AllText(m);
    EXPECT_EQ(m_calls, 2u);
    EXPECT_EQ(m.GetLoginId(), "0-EMP1");
    EXPECT_EQ(m.GetPositionNames().size(), 2u);
    ASSERT_EQ(m.IsManagerPosition("0-POS1", manager), 0) << conntest::AllText(m);
    EXPECT_EQ(manager, 1) << "read again, not kept from the earlier logon";
    ASSERT_EQ(m.GetSqlBCDef("Reported Account", def, 1, 0), 0);
    ASSERT_EQ(m.CreateSqlObj(def, obj), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
    obj->Release();
}

// The session's language is looked up by its code once; another language is not.
TEST_F(SessionLoginTest, TheLanguageIdIsLookedUpByItsCode) {
    COVModelPhysDef& m = *m_model;
    ASSERT_EQ(m.Login(Answer("orvdemo", {m_secret}), CollectTrace), 0) << conntest::AllText(m);
    EXPECT_EQ(m.GetLanguage(), "ENU");
    TraceText().clear();
    std::string id;
    ASSERT_EQ(m.GetLanguageId(id), 0) << conntest::AllText(m);
    EXPECT_EQ(id, "0-LNG1");
    EXPECT_NE(TraceText().find("OV_LANGUAGE"), std::string::npos) << TraceText();
    // Cached: the second look-up runs no statement.
    TraceText().clear();
    ASSERT_EQ(m.GetLanguageId(id), 0);
    EXPECT_EQ(id, "0-LNG1");
    EXPECT_TRUE(TraceText().empty()) << TraceText();
}

}  // namespace
