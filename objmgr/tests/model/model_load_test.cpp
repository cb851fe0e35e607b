// The application model's start-up on a copy of the sample made a client root: the folders, the
// repository in OBJECTS, the preference defaults, and the login after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/model/dir_mgr.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/client_root.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// Builds on the sample fixture, whose m_dir serves here as both the client root and the folder of
// the configuration m_config. Tests load either the fixture's m_model or a model from Fresh.
class ModelLoadTest : public omtest::SampleTest {
protected:
    // The sample's copy with its repository in OBJECTS, named as the configuration names it.
    void SetUp() override {
        // An ASSERT inside Prepare leaves only Prepare, so SetUp has to ask for the failure itself
        // before it goes on to copy files.
        Prepare();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(ov::test::SampleRepository(), m_dir + "/OBJECTS/orvane.rep");
        m_config->m_cdfName = "orvane.rep";
    }
    // A fresh model on a fresh library, as a new process would load it.
    std::unique_ptr<COVModel> Fresh() {
        // The library is closed and started again so that nothing an earlier case loaded can carry
        // over. The check is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        QRXObjMgrDLLExit();
        EXPECT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        return std::make_unique<COVModel>();
    }
    std::string Preference(const char* section, const char* key) {
        std::string value;
        return m_model->GetPreference(section, key, value) ? value : "<none>";
    }
};

// Installing the defaults must not count as a change by the user, so the preferences are not dirty
// afterwards.
TEST_F(ModelLoadTest, LoadReadsTheRepositoryFromObjectsAndInstallsTheDefaults) {
    ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->GetRepositoryFileName(), m_dir + "/OBJECTS/orvane.rep");
    EXPECT_EQ(m_model->GetDirMgr().GetDir(COVDirectoryMgr::BinDir), m_dir + "/BIN/");
    EXPECT_EQ(Preference("Calendar", "DefaultView"), "Monthly");
    EXPECT_EQ(Preference("MessageBroadcasting", "MsgBarVisible"), "1");  // "ShowMessageBar" is on
    EXPECT_FALSE(m_model->IsPrefsDirty());
    EXPECT_EQ(m_model->GetErrorCode(), 0);
}

TEST_F(ModelLoadTest, LoadStopsAtTheFirstFailure) {
    // A status of 0 means that the case asks for some failure without fixing the code; the message
    // must contain named either way.
    struct Case { const char* what; const char* removed; const char* repository; uint16_t status; const char* named; };
    const Case cases[] = {
        {"a missing MSGTEMPL", "MSGTEMPL", "orvane.rep", OVMSG_DIR_MISSING, "/MSGTEMPL "},
        {"a missing TEMP", "TEMP", "orvane.rep", OVMSG_DIR_MISSING, "/TEMP "},
        {"a repository not in OBJECTS", nullptr, "elsewhere.rep", 0, "elsewhere.rep"},
        // Refused at once, never waited on.
        {"a named pipe as the repository", nullptr, "pipe.rep", 0, "pipe.rep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the folder that the previous case removed, so that each case has a single cause
        // of failure.
        omtest::MakeClientRoot(m_dir);
        if (c.removed) std::filesystem::remove_all(m_dir + "/" + c.removed);
        if (std::string(c.repository) == "pipe.rep") {
            // The name has to be free before the pipe can be made.
            std::filesystem::remove(m_dir + "/OBJECTS/pipe.rep");
            ASSERT_TRUE(ov::test::MakeFifo(m_dir + "/OBJECTS/pipe.rep"));
        }
        m_config->m_cdfName = c.repository;
        auto fresh = Fresh();
        COVModel& model = *fresh;
        const uint16_t status = model.Load(m_config.get());
        if (c.status) {
            EXPECT_EQ(status, c.status);
        } else {
            EXPECT_NE(status, 0);
        }
        EXPECT_EQ(model.GetErrorCode(), status);
        EXPECT_NE(storetest::FirstMessage(model).find(c.named), std::string::npos) << storetest::FirstMessage(model);
        // Nothing after the failing step ran.
        std::string value;
        // The defaults are installed late in Load, so a missing "DefaultView" shows that it
        // stopped before that step.
        EXPECT_FALSE(model.GetPreference("Calendar", "DefaultView", value));
    }
}

// The order shows in what is left behind: when automation fails with 27178, the defaults are not
// there yet, so the engines start before the preferences are installed. Switching Basic on alone
// lets Load run to its end.
TEST_F(ModelLoadTest, TheScriptEnginesStartBetweenTheRepositoryAndThePreferences) {
    struct Case { const char* what; int automation; int basic; uint16_t status; };
    const Case cases[] = {
        {"automation switched on without a library", 1, 0, 27178},
        {"Basic switched on, no application script: no engine needed", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_config->m_bEnableOLE = c.automation;
        m_config->m_OLE_DLL = "";
        m_config->m_bEnableBasic = c.basic;
        auto model = Fresh();
        EXPECT_EQ(model->Load(m_config.get()), c.status) << storetest::FirstMessage(*model);
        EXPECT_EQ(model->GetErrorCode(), c.status);
        std::string value;
        // Ties the two results together: the preference is found exactly when Load succeeded.
        EXPECT_EQ(model->GetPreference("Calendar", "DefaultView", value), c.status == 0);
    }
}

// A relative setting is joined to the configuration's folder, so "other" becomes m_dir + "/other";
// an absolute one is used after its blanks are trimmed, and an empty root means m_dir itself. The
// temporary folder can lie under another root while BIN stays where it was.
TEST_F(ModelLoadTest, TheClientRootAndFoldersAreTakenFromTheConfigurationsFolder) {
    const std::string other = omtest::MakeClientRoot(m_dir + "/other");
    // OBJECTS moves with the client root, so the second root needs its own repository or Load
    // would fail there.
    std::filesystem::copy_file(m_dir + "/OBJECTS/orvane.rep", other + "/OBJECTS/orvane.rep");
    struct Case { const char* what; std::string root; std::string temp; std::string bin; std::string tempDir; };
    const Case cases[] = {
        {"empty: the configuration's folder", "", "", m_dir + "/BIN/", m_dir + "/TEMP/"},
        {"relative", "other", "", other + "/BIN/", other + "/TEMP/"},
        {"absolute, blank-padded", "  " + other + "  ", "", other + "/BIN/", other + "/TEMP/"},
        {"a blank-padded temporary folder", "", "  " + other + "/TEMP  ", m_dir + "/BIN/", other + "/TEMP/"},
        {"a relative temporary folder", "", "other/TEMP", m_dir + "/BIN/", other + "/TEMP/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_config->m_clientRootDir = c.root;
        m_config->m_tempDir = c.temp;
        auto model = Fresh();
        ASSERT_EQ(model->Load(m_config.get()), 0) << storetest::FirstMessage(*model);
        EXPECT_EQ(model->GetDirMgr().GetDir(COVDirectoryMgr::BinDir), c.bin);
        EXPECT_EQ(model->GetDirMgr().GetDir(COVDirectoryMgr::TempDir), c.tempDir);
    }
}

// Both values are tried, so a model that ignored the setting and kept a fixed default would fail
// one of them.
TEST_F(ModelLoadTest, TheExportSettingIsTaken) {
    for (int hold : {1, 0}) {
        m_config->m_bHoldExportOdbcConnection = hold;
        auto model = Fresh();
        ASSERT_EQ(model->Load(m_config.get()), 0) << storetest::FirstMessage(*model);
        EXPECT_EQ(model->GetHoldExportConnection(), hold);
    }
}

// DisConnect ends the login but not the loaded model: the second round needs SetupDataSource and
// Login again, in that order, and no second Load.
TEST_F(ModelLoadTest, DisConnectEndsTheSessionAndALoginStartsItAgain) {
    ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->GetLoginName(), "ORVDEMO");
    // Loads a business object so that DisConnect has something to drop; the enumeration after it
    // must find nothing.
    COVBusObj* bo = nullptr;
    ASSERT_EQ(m_model->GetBusObj("Account", bo), 0);
    EXPECT_EQ(m_model->DisConnect(), 0);
    EXPECT_EQ(m_model->GetErrorCode(), 0);
    EXPECT_EQ(m_model->GetLoginName(), "");
    COVBusObj* listed = nullptr;
    EXPECT_EQ(m_model->EnumLoadedBusObjs(1, listed), 0);
    // Re-logon as the client does it.
    ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->GetLoginName(), "ORVDEMO");
    // The folders can be initialised again from the same configuration while a session is open.
    ASSERT_EQ(m_model->InitDirMgr(m_config.get()), 0);
}

// SetupDataSource succeeds first, so the wrong password shows only at Login, as status 27422.
TEST_F(ModelLoadTest, AWrongPasswordFailsTheLogin) {
    ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->Login(storetest::SampleLogon(m_secret + "x"), nullptr), 27422);
}

}  // namespace
