// The start-up version check and the choice of upgrade kits on a copy of the sample database
// with the upgrade definitions: the start-up row by configuration id or component name, the
// session left read-only by an upgrade, and the kits chosen without anything fetched.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/client_root.h"
#include "objmgr/upgrade/upg_component.h"
#include "objmgr/upgrade/upg_kit.h"
#include "objmgr/upgrade/version_check.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

// The kit component of the fixture: it records every method it is asked for.
class COVTestUpgKitBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestUpgKitBusComp)
public:
    COVTestUpgKitBusComp() { ++Made(); }
    // The count and the call list below are static, so they cover whatever instances the library
    // creates. No test here constructs this class, so a count above zero means the library made
    // one itself.
    static int& Made() {
        static int made = 0;
        return made;
    }
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // The "can " prefix tells a question apart from a real invocation in the list. The answer is 1
    // whatever the name, so an empty list proves that nothing was even asked, not that a refusal
    // stopped the call.
    int CanInvokeMethod(const char* name) override {
        Calls().push_back(std::string("can ") + name);
        return 1;
    }
    // The name is recorded before the base class runs, so a method that fails there still shows up
    // in the list.
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        Calls().push_back(name);
        return COVBusComp::DoInvokeMethod(name, args, result);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestUpgKitBusComp, COVBusComp)

namespace {

using Lines = std::vector<std::string>;

// One row of test input for a component. A null version means that the database version counts, an
// empty min or max leaves that side of the range open, and flag is "Y" for a component that takes
// part in the start-up check.
struct VersionPiece { const char* name; const char* version; const char* min; const char* max; const char* flag; };

// A component whose installed version is the environment variable OVCHK_<n>, or the database
// version when version is null.
VerComponentInfo VersionComponent(const VersionPiece& p, int n) {
    VerComponentInfo c;
    c.m_recordVersion = "1";
    c.m_name = p.name;
    if (p.version) {
        const std::string variable = "OVCHK_" + std::to_string(n);
        // The component stores the variable's name and not the version, so the version is looked
        // up when the check runs and the variable must still be set at that time.
        setenv(variable.c_str(), p.version, 1);
        c.m_versionMethod = "Environment";
        c.m_versionInfo = variable;
    } else {
        c.m_versionMethod = "Database";
    }
    c.m_minVersion = p.min;
    c.m_maxVersion = p.max;
    c.m_startupFlag = p.flag;
    return c;
}

// The compiled information of a start-up row holding these components.
std::string Compiled(const std::vector<VersionPiece>& pieces) {
    // The number runs on across calls, so a second compilation within one test gets a variable of
    // its own and does not change the version behind a row compiled earlier.
    static int next = 0;
    COVUpgComponent set;
    std::string text;
    for (const VersionPiece& p : pieces) {
        const VerComponentInfo c = VersionComponent(p, ++next);
        // The same text is handed in for each component, and each call adds its part to what is
        // already there.
        set.GenerateComponent(&c, text);
    }
    return text;
}

// One step of a kit: it applies to an installed version from min to max and brings the component
// to next. With {"1.0", "1.0", "1.5"} the kit takes exactly 1.0 to 1.5.
struct VersionKitEntry { const char* component; const char* min; const char* max; const char* next; };

// Every entry carries the kit name that Compile is then asked for, and the set is local, so no
// entry of another kit can get into the text.
std::string CompiledKit(const std::string& kit, const std::vector<VersionKitEntry>& entries) {
    COVUpgKit kits;
    for (const VersionKitEntry& e : entries) {
        UpgComponentInfo info;
        info.m_recordVersion = "1";
        info.m_kitName = kit;
        info.m_componentName = e.component;
        info.m_minVersion = e.min;
        info.m_maxVersion = e.max;
        info.m_newVersion = e.next;
        kits.AddComponentToKit(info);
    }
    std::string text;
    kits.Compile(kit, text);
    return text;
}

// Reads the messages by index until the object reports no more or a read fails. An entry with
// number 0 and no text is dropped, so an empty stack gives an empty list that can be compared with
// Lines().
Lines VersionStack(COVObjectBase& object) {
    Lines lines;
    uint16_t number = 0;
    std::string text;
    int more = 1;
    for (uint16_t i = 0; more && object.GetErrorMsg(i, number, text, more); ++i)
        if (number || !text.empty()) lines.push_back(std::to_string(number) + " " + text);
    return lines;
}

// Fixture around a private copy of the sample database. Tests write their rows with Sql and its
// helpers, open a session with Start or Restart, and then run the check on m_model. Because Sql
// uses its own connection, rows can also be changed while a session is open.
class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(storetest::CopySample(m_dir, m_secret, error)) << error;
        // CopySample has already put a database in the folder; the one with the upgrade
        // definitions takes its place under the same name.
        std::filesystem::copy_file(ov::test::BuildDir() + "/objmgr/fixtures/upgrade.db",
                                   ov::JoinPath(m_dir, "orvane.db"), std::filesystem::copy_options::overwrite_existing);
        // This has to follow the copy above, which would otherwise overwrite the changed password
        // hash.
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_dir, "orvane.db"), m_secret, error)) << error;
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        // TearDown runs even when an assertion in SetUp has failed, and this flag keeps it from
        // closing a library that was not started.
        m_started = true;
        // The records are static and outlive a test, so each test starts by emptying them.
        COVTestUpgKitBusComp::Calls().clear();
        COVTestUpgKitBusComp::Made() = 0;
        Sql("DELETE FROM OV_DB_VERSION");
        Sql("INSERT INTO OV_DB_VERSION (ROW_ID, MAJOR_VER, MINOR_VER, MAINT_VER, CUSTOM_VER, DOCK_CUSTOM_VER, "
            "VOD_CUSTOM_VER) VALUES ('0-DBV1', '3', '1', '0', '7', 'd1', 'v1')");
        // Kit rows hold the VAL column, so "Ready" in a row means Available and "Withdrawn" means
        // Retired. The kit tests rely on the two texts differing from their names.
        Sql("INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES "
            "('0-LOVK1', 'UPG_KIT_STATUS', 'Available', 'Ready', 'ENU', 'Y', 1), "
            "('0-LOVK2', 'UPG_KIT_STATUS', 'Retired', 'Withdrawn', 'ENU', 'Y', 2)");
    }
    void TearDown() override {
        // The model has to go before the library it belongs to is closed.
        Stop();
        if (m_started) QRXObjMgrDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }
    void Stop() {
        // The model was loaded with a plain pointer to the configuration, so it is released first.
        // The two hooks below are class-wide and are cleared so that they do not carry over into
        // the next session.
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
    }
    // A new session: the library started afresh, so the definitions load again.
    void Restart(const std::string& componentName, bool modelLogin = false) {
        // Stop also works when no model exists yet, so a test may call Restart without a Start
        // before it.
        Stop();
        QRXObjMgrDLLExit();
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        Start(componentName, modelLogin);
    }

    // Runs a statement on the database file with text parameters, on a connection of its own.
    void Sql(const std::string& statement, const Lines& params = {}) {
        sqlite3* db = nullptr;
        // The connection is opened and closed for each statement, outside any explicit
        // transaction, so the change is committed by the time the function returns and a session
        // started later sees it.
        ASSERT_EQ(sqlite3_open(ov::JoinPath(m_dir, "orvane.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        // A statement that returns rows would give SQLITE_ROW here and fail, so this helper is
        // meant for changes and not for queries.
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    // The id is what a user's CONFIG_ID is matched with, the name what the component name is
    // matched with. Both are bound as parameters, so a name may contain quotes.
    void StartupRow(const std::string& id, const std::string& name, const std::string& compiled) {
        Sql("INSERT INTO OV_UPG_COMP (ROW_ID, NAME, COMPILED_INFO) VALUES (?, ?, ?)", {id, name, compiled});
    }
    // The fixed file revision '1' comes back as the kit's m_revision when the catalogue is loaded.
    void KitRow(const std::string& id, const std::string& name, const std::string& status,
                const std::string& compiled) {
        Sql("INSERT INTO OV_UPG_KIT (ROW_ID, NAME, STATUS, COMPILED_INFO, FILE_REV, FILE_SIZE) "
            "VALUES (?, ?, ?, ?, '1', '100')",
            {id, name, status, compiled});
    }
    // The user's configuration id ("0-CFG1" in the seed); empty makes it null.
    void ConfigId(const std::string& id) {
        // Binding an empty string would store an empty text and not NULL, so the null case needs
        // its own statement.
        if (id.empty()) {
            Sql("UPDATE OV_EMPLOYEE SET CONFIG_ID = NULL WHERE LOGIN_NAME = 'ORVDEMO'");
        } else {
            Sql("UPDATE OV_EMPLOYEE SET CONFIG_ID = ? WHERE LOGIN_NAME = 'ORVDEMO'", {id});
        }
    }
    // Loads the model with that component name in the configuration and logs the user on: with
    // the physical login, or with the model's, whose status is kept.
    void Start(const std::string& componentName, bool modelLogin = false) {
        const std::string cfg = ov::JoinPath(m_dir, "ORVANE.CFG");
        std::string error;
        auto text = ov::ReadFileBytes(cfg, error);
        ASSERT_TRUE(text) << error;
        std::string content(*text);
        // The key has to match the sample configuration to the last blank; otherwise the assertion
        // below stops the start.
        const std::string key = "ComponentName            =";
        const size_t at = content.find(key);
        ASSERT_NE(at, std::string::npos);
        // Replaces from the key to the end of its line, so whatever name an earlier Start wrote is
        // gone. For "NONE" the line then ends in "= NONE".
        content.replace(at, content.find('\n', at) - at, key + " " + componentName);
        ASSERT_TRUE(ov::WriteFileBytes(cfg, content, error)) << error;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(cfg.c_str()), 1);
        omtest::MakeClientRoot(m_dir);
        // Set after ReadFile, so that the fixture's repository wins over the name read from the
        // file.
        m_config->m_cdfName = ov::test::BuildDir() + "/objmgr/fixtures/upgrade.rep";
        m_model = std::make_unique<COVModel>();
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
        if (modelLogin) {
            // The status is stored and not asserted, because a non-zero one, such as the upgrade
            // message, is what some tests wait for.
            m_loginStatus = m_model->Login(storetest::SampleLogon(m_secret), nullptr);
            return;
        }
        // The physical login: these tests run the check themselves.
        ASSERT_EQ(m_model->COVModelPhysDef::Login(storetest::SampleLogon(m_secret), nullptr), 0)
            << storetest::FirstMessage(*m_model);
    }
    // Whether an account may be inserted, updated and deleted, as "iud" with "-" for a refusal.
    std::string AccountRights() {
        COVBusObj* bo = nullptr;
        EXPECT_EQ(m_model->GetBusObj("Account", bo), 0) << storetest::FirstMessage(*m_model);
        if (!bo) return "";
        COVBusComp* bc = nullptr;
        EXPECT_EQ(bo->GetBusComp("Account", bc), 0) << storetest::FirstMessage(*bo);
        std::string rights;
        // The query and the move to the first record come before the questions, so that the update
        // and delete rights are asked for an actual record.
        if (bc && bc->Execute(0, 0, 0) == 0 && bc->Home() == 0) {
            rights += bc->CanInsert(0) ? 'i' : '-';
            rights += bc->CanUpdate(0) ? 'u' : '-';
            rights += bc->CanDelete() ? 'd' : '-';
        }
        if (bc) bc->Release();
        bo->Release();
        return rights;
    }
    // Builds the expected message line from the localized pattern by putting the four values in
    // place of %1 to %4. Each mark is searched from the start of the line, so a value must not
    // itself contain a later mark.
    std::string Line(const char* name, const char* found, const char* min, const char* max) {
        std::string line = m_model->GetLocalString(OVSTR_UPG_LINE);
        const char* values[] = {name, found, min, max};
        for (int i = 0; i < 4; ++i) {
            const std::string mark = "%" + std::to_string(i + 1);
            line.replace(line.find(mark), mark.size(), values[i]);
        }
        return line + "\n";
    }
    // Gives number, blank and text, the same form that VersionStack produces, so the two can be
    // compared directly.
    std::string Available(const std::string& message) {
        std::string text = m_model->GetLocalString(OVMSG_UPG_AVAILABLE);
        text.replace(text.find("%1"), 2, message);
        return std::to_string(OVMSG_UPG_AVAILABLE) + " " + text;
    }
    std::string Chosen(const std::string& kit) {
        std::string text = m_model->GetLocalString(OVMSG_UPG_KIT_CHOSEN);
        text.replace(text.find("%1"), 2, kit);
        return std::to_string(OVMSG_UPG_KIT_CHOSEN) + " " + text;
    }

    std::string m_dir;
    std::string m_secret;
    // Holds a result only after a Start or Restart with modelLogin set.
    uint16_t m_loginStatus = 0;
    bool m_started = false;
    // Members are destroyed in reverse order, so the model declared after the configuration also
    // goes first when Stop has not run.
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
};

TEST_F(VersionCheckTest, TheSchemaVersionIsReadOnceAndCached) {
    Start("");
    std::string db, dock, vod;
    ASSERT_EQ(m_model->InitSchemaVersion(db, dock, vod), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(db + "|" + dock + "|" + vod, "3.1.0.7|d1|v1");
    Sql("UPDATE OV_DB_VERSION SET MAJOR_VER = '9'");
    std::string again, dock2, vod2;
    ASSERT_EQ(m_model->InitSchemaVersion(again, dock2, vod2), 0);
    EXPECT_EQ(again + "|" + dock2 + "|" + vod2, "3.1.0.7|d1|v1");
}

TEST_F(VersionCheckTest, ALogonAgainReadsTheSchemaVersionAgain) {
    // The later logon goes through the model's own Login, which runs the start-up check; the name
    // NONE skips it, so only the reading of the schema version matters here.
    Start("NONE");
    std::string db, dock, vod;
    ASSERT_EQ(m_model->InitSchemaVersion(db, dock, vod), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(db, "3.1.0.7");
    Sql("UPDATE OV_DB_VERSION SET MAJOR_VER = '9'");
    ASSERT_EQ(m_model->DisConnect(), 0);
    ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->InitSchemaVersion(db, dock, vod), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(db, "9.1.0.7");
}

TEST_F(VersionCheckTest, WithoutAVersionRecordTheGivenTextsAreKept) {
    Sql("DELETE FROM OV_DB_VERSION");
    Start("");
    // The text passed in serves as the default. The second call below passes an empty string and
    // still gets "0.0.0", so the default is cached just like a version that was read.
    std::string db = "0.0.0", dock, vod;
    ASSERT_EQ(m_model->InitSchemaVersion(db, dock, vod), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(db, "0.0.0");
    std::string cached;
    ASSERT_EQ(m_model->InitSchemaVersion(cached, dock, vod), 0);
    EXPECT_EQ(cached, "0.0.0");
}

TEST_F(VersionCheckTest, TwoComponentsOutOfRangeLeaveTheSessionReadOnly) {
    ConfigId("");
    StartupRow("0-UPC1", "Sales Client",
               Compiled({{"Beta Library", "1.0", "2.0", "", "Y"},
                         {"Alpha Schema", nullptr, "4.0", "5.0", "Y"},
                         {"Gamma Tool", "3.0", "2.0", "4.0", "Y"},
                         {"Delta Extra", "0.1", "2.0", "", "N"}}));
    Start("Sales Client");
    // The rights before the check are the baseline; without them "---" afterwards could have
    // another cause than the check.
    ASSERT_EQ(AccountRights(), "iud");
    ASSERT_EQ(CheckStartupVersions(m_model.get()), OVMSG_UPG_AVAILABLE);
    const std::string open = m_model->GetLocalString(OVSTR_UPG_OPEN_BOUND);
    // Alpha comes before Beta although the row lists Beta first: the lines are ordered by
    // component name.
    const std::string message =
        Line("Alpha Schema", "3.1.0.7", "4.0", "5.0") + Line("Beta Library", "1.0", "2.0", open.c_str());
    EXPECT_EQ(VersionStack(*m_model), Lines({Available(message)}));
    EXPECT_TRUE(m_model->IsReadOnlySession());
    EXPECT_EQ(AccountRights(), "---");

    std::string direct;
    // The direct call returns the bare lines, without the number and sentence that surround them
    // on the error stack.
    EXPECT_EQ(CheckVersionStat(m_model.get(), "Sales Client", direct, nullptr), OVMSG_UPG_AVAILABLE);
    EXPECT_EQ(direct, message);
}

TEST_F(VersionCheckTest, APassingCheckMakesTheSessionWritableAgain) {
    ConfigId("");
    StartupRow("0-UPC1", "Sales Client", Compiled({{"Beta Library", "1.0", "2.0", "", "Y"}}));
    Start("Sales Client");
    ASSERT_EQ(CheckStartupVersions(m_model.get()), OVMSG_UPG_AVAILABLE);
    // Makes sure that the session really was read-only, so that the rights at the end show a
    // change.
    ASSERT_EQ(AccountRights(), "---");
    // The component's version is now read from a variable holding 2.5.
    Sql("UPDATE OV_UPG_COMP SET COMPILED_INFO = ?", {Compiled({{"Beta Library", "2.5", "2.0", "", "Y"}})});
    m_model->ClearErrorMsg();
    EXPECT_EQ(CheckStartupVersions(m_model.get()), 0) << storetest::FirstMessage(*m_model);
    EXPECT_FALSE(m_model->IsReadOnlySession());
    EXPECT_EQ(AccountRights(), "iud");
}

TEST_F(VersionCheckTest, TheRowIsChosenByConfigurationIdElseByNameAsFieldData) {
    struct Case {
        const char* what;
        const char* configId;
        const char* name;
        uint16_t status;
        const char* component;  // the one named in the message
    };
    const Case cases[] = {
        {"the configuration id wins over the name", "0-CFG1", "Sales Client", OVMSG_UPG_AVAILABLE, "By Id"},
        {"no id: the name", "", "Sales Client", OVMSG_UPG_AVAILABLE, "By Name"},
        {"no id: a name holding quotes is that name", "", "Odd \"Name\"", OVMSG_UPG_AVAILABLE, "By Odd Name"},
        {"no id: a name that reads as a condition matches no row", "", "x\" OR [Name] IS NOT NULL OR [Name] = \"y",
         0, ""},
        {"no id: a wildcard is no wildcard", "", "Sales*", 0, ""},
        {"an id without a row: nothing to check", "0-NOROW", "Sales Client", 0, ""},
    };
    // All three rows ask for an upgrade and differ in their component, so the status tells whether
    // a row was found and the name in the message tells which one.
    StartupRow("0-CFG1", "Config Row", Compiled({{"By Id", "1.0", "2.0", "", "Y"}}));
    StartupRow("0-UPC2", "Sales Client", Compiled({{"By Name", "1.0", "2.0", "", "Y"}}));
    StartupRow("0-UPC3", "Odd \"Name\"", Compiled({{"By Odd Name", "1.0", "2.0", "", "Y"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigId(c.configId);
        // Each case gets a new session, so that no configuration id or row from the case before
        // can carry over.
        Restart("");
        std::string message;
        EXPECT_EQ(CheckVersionStat(m_model.get(), c.name, message, nullptr), c.status)
            << storetest::FirstMessage(*m_model);
        // One line naming the component, or none.
        EXPECT_EQ(message.substr(0, message.find(':')), c.component) << message;
        // The expected component is an empty string where no row should match, and then no line
        // may appear at all.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), *c.component ? 1 : 0) << message;
    }
}

TEST_F(VersionCheckTest, NothingToCheckLeavesTheErrorStackAlone) {
    struct Case { const char* what; const char* configId; const char* name; const char* compiled; };
    const Case cases[] = {
        {"no id and an empty name", "", "", nullptr},
        {"a start-up row without compiled information", "", "Sales Client", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM OV_UPG_COMP");
        // A null compiled text means that no row is written, while an empty one writes a row that
        // has nothing in it.
        if (c.compiled) StartupRow("0-UPC1", c.name, c.compiled);
        ConfigId(c.configId);
        Restart("");
        // Puts a message on the stack beforehand, so that a check that clears the stack is noticed
        // as well as one that adds to it.
        m_model->SetErrorMsg(OVMSG_UPG_NO_KITS);
        const Lines before = VersionStack(*m_model);
        std::string message = "kept";
        COVUpgComponent set;
        EXPECT_EQ(CheckVersionStat(m_model.get(), c.name, message, &set), 0);
        EXPECT_EQ(VersionStack(*m_model), before);
        EXPECT_EQ(message, "kept");
        // The set handed in must stay empty too, not just the message.
        VerComponentInfo* first = nullptr;
        set.GetFirstComponent(&first);
        EXPECT_EQ(first, nullptr);
    }
}

TEST_F(VersionCheckTest, TheComponentNameNoneSkipsTheCheck) {
    ConfigId("");
    StartupRow("0-UPC1", "NONE", Compiled({{"Skipped", "1.0", "2.0", "", "Y"}}));
    for (const char* spelling : {"NONE", "none", "None"}) {
        SCOPED_TRACE(spelling);
        Restart(spelling);
        EXPECT_EQ(CheckStartupVersions(m_model.get()), 0);
        EXPECT_FALSE(m_model->IsReadOnlySession());
        EXPECT_EQ(VersionStack(*m_model), Lines());
        // The row itself would ask for an upgrade.
        std::string message;
        // The skip belongs to CheckStartupVersions and not to this function. The spelling "none"
        // finds the row "NONE", so the name is matched without regard to letter case.
        EXPECT_EQ(CheckVersionStat(m_model.get(), spelling, message, nullptr), OVMSG_UPG_AVAILABLE);
    }
}

TEST_F(VersionCheckTest, TheLoginRunsTheCheckUnlessTheComponentIsNone) {
    struct Case { const char* name; uint16_t status; bool readOnly; };
    const Case cases[] = {
        {"Sales Client", OVMSG_UPG_AVAILABLE, true},
        {"NONE", 0, false},
        {"none", 0, false},
        {"None", 0, false},
    };
    ConfigId("");
    // Both rows would ask for an upgrade.
    StartupRow("0-UPC1", "Sales Client", Compiled({{"Beta Library", "1.0", "2.0", "", "Y"}}));
    StartupRow("0-UPC2", "NONE", Compiled({{"Beta Library", "1.0", "2.0", "", "Y"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(c.name, true);
        EXPECT_EQ(m_loginStatus, c.status) << storetest::FirstMessage(*m_model);
        // The user is logged on in every case: the upgrade status is returned without undoing the
        // logon.
        EXPECT_EQ(m_model->GetLoginName(), "ORVDEMO");
        EXPECT_EQ(m_model->IsReadOnlySession() != 0, c.readOnly);
    }
}

TEST_F(VersionCheckTest, AFailedStartupQueryGives27601WithTheComponentsMessages) {
    ConfigId("");
    // The logon still succeeds without the table, because Start uses the physical login, which
    // does not run the check.
    Sql("DROP TABLE OV_UPG_COMP");
    Start("Sales Client");
    std::string message;
    EXPECT_EQ(CheckVersionStat(m_model.get(), "Sales Client", message, nullptr), OVMSG_UPG_QUERY_FAILED);
    const Lines stack = VersionStack(*m_model);
    ASSERT_GE(stack.size(), 2u);
    // The search is limited to position 0, so this asks whether the first entry begins with the
    // number. The last entry has to name the table, which shows that the underlying messages are
    // kept.
    EXPECT_EQ(stack.front().rfind(std::to_string(OVMSG_UPG_QUERY_FAILED), 0), 0u) << stack.front();
    EXPECT_NE(stack.back().find("OV_UPG_COMP"), std::string::npos) << stack.back();
    EXPECT_FALSE(m_model->IsReadOnlySession());
}

class UpgKitInfoTest : public VersionCheckTest {
protected:
    void SetUp() override {
        VersionCheckTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before rows are written to a database that may not be there.
        if (HasFatalFailure()) return;
        ConfigId("");
        // Two steps from 1.0 to 2.0; a one-step kit that is withdrawn; a kit of another component.
        KitRow("0-KIT1", "Step One", "Ready", CompiledKit("Step One", {{"Beta Library", "1.0", "1.0", "1.5"}}));
        KitRow("0-KIT2", "Step Two", "Ready", CompiledKit("Step Two", {{"Beta Library", "1.5", "1.5", "2.0"}}));
        // This kit would get from 1.0 to 2.0 in a single step, so a choice that ignored the status
        // could show it in place of the two steps.
        KitRow("0-KIT3", "Old Jump", "Withdrawn", CompiledKit("Old Jump", {{"Beta Library", "1.0", "1.0", "2.0"}}));
        KitRow("0-KIT4", "Other", "Ready", CompiledKit("Other", {{"Omega Add-on", "", "", "9.0"}}));
        // A component row without compiled information: it describes how Omega's version is found
        // and is expected among the catalogue's components.
        Sql("INSERT INTO OV_UPG_COMP (ROW_ID, NAME, VERSION_METHOD, VERSION_INFO) VALUES "
            "('0-ALL1', 'Omega Add-on', 'Environment', 'OVCHK_OMEGA')");
    }
};

TEST_F(UpgKitInfoTest, UpToDateGivesZeroAndAnEmptyStack) {
    StartupRow("0-UPC1", "Sales Client", Compiled({{"Beta Library", "2.0", "2.0", "", "Y"}}));
    Start("Sales Client");
    // Unlike CheckVersionStat, which leaves earlier messages alone, this call is expected to empty
    // the stack when all is up to date.
    m_model->SetErrorMsg(OVMSG_UPG_NO_KITS);
    EXPECT_EQ(GetUpgKitInfo(m_model.get(), "Sales Client", nullptr, nullptr), 0);
    EXPECT_EQ(VersionStack(*m_model), Lines());
    EXPECT_EQ(COVTestUpgKitBusComp::Made(), 0);
}

TEST_F(UpgKitInfoTest, AnOutdatedInstallationEndsWithTheChosenKitsAndInvokesNothing) {
    StartupRow("0-UPC1", "Sales Client", Compiled({{"Beta Library", "1.0", "2.0", "", "Y"}}));
    Start("Sales Client");
    EXPECT_EQ(GetUpgKitInfo(m_model.get(), "Sales Client", nullptr, nullptr), OVMSG_UPG_AVAILABLE)
        << storetest::FirstMessage(*m_model);
    const std::string open = m_model->GetLocalString(OVSTR_UPG_OPEN_BOUND);
    // The installed 1.0 fits Step One, which leads to 1.5; that fits Step Two, which leads to 2.0
    // and so reaches the minimum. The kits are listed in the order in which they have to be
    // applied.
    EXPECT_EQ(VersionStack(*m_model), Lines({Available(Line("Beta Library", "1.0", "2.0", open.c_str())),
                                      Chosen("Step One"), Chosen("Step Two")}));
    // The kit component was created to read the catalogue, yet no method was asked for or invoked
    // on it: choosing a kit fetches nothing.
    EXPECT_GT(COVTestUpgKitBusComp::Made(), 0);
    EXPECT_EQ(COVTestUpgKitBusComp::Calls(), Lines());
}

TEST_F(UpgKitInfoTest, ACatalogueWithoutComponentsIsOnlyLoaded) {
    // No start-up row exists for this name, so there is nothing to compare and the call returns 0
    // with the catalogue filled.
    Start("Sales Client");
    COVUpgKit kits;
    EXPECT_EQ(GetUpgKitInfo(m_model.get(), "Sales Client", &kits, nullptr), 0) << storetest::FirstMessage(*m_model);
    Lines names;
    for (const auto& [name, kit] : kits.Catalogue()) names.push_back(name + " " + kit.m_rowId + " " + kit.m_revision);
    // Old Jump is missing because its status is Withdrawn. The others come ordered by name and not
    // by row id.
    EXPECT_EQ(names, Lines({"Other 0-KIT4 1", "Step One 0-KIT1 1", "Step Two 0-KIT2 1"}));
    ASSERT_EQ(kits.AllComponents().count("Omega Add-on"), 1u);
    EXPECT_EQ(kits.AllComponents().at("Omega Add-on").m_versionInfo, "OVCHK_OMEGA");
    EXPECT_EQ(COVTestUpgKitBusComp::Calls(), Lines());
}

TEST_F(UpgKitInfoTest, ACallersSetWithoutAKitPathFails) {
    struct Case { const char* what; VersionPiece piece; uint16_t status; };
    // With 0.5 no kit applies, since the kits for Beta start at 1.0 and 1.5. With 2.0 the
    // component is already in range, and for a set supplied by the caller that is a failure,
    // whereas the check by name gives 0.
    const Case cases[] = {
        {"no kit reaches the range", {"Beta Library", "0.5", "2.0", "", "Y"}, OVMSG_UPG_NO_KITS},
        {"nothing needs a kit", {"Beta Library", "2.0", "2.0", "", "Y"}, OVMSG_UPG_NO_KIT_PATH},
    };
    Start("Sales Client");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVUpgKit kits;
        COVUpgComponent set;
        set.UnCompileComponent(Compiled({c.piece}), nullptr);
        int required = 0;
        // GetUpgKitInfo works on a set whose versions have already been checked, so the caller has
        // to do this step itself before passing the set in.
        set.CheckVersions(required, "ENU", "3.1.0.7", "", 0);
        // Cleared so that the error code read below can only come from the call under test.
        m_model->ClearErrorMsg();
        EXPECT_EQ(GetUpgKitInfo(m_model.get(), "Sales Client", &kits, &set), c.status);
        EXPECT_EQ(m_model->GetErrorCode(), c.status);
        EXPECT_EQ(COVTestUpgKitBusComp::Calls(), Lines());
    }
}

}  // namespace
