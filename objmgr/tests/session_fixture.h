// The fixture of the object manager's tests: a session of the application model on a test
// repository (tests/fixtures/<Repository()>.rdef, busobjs unless a test names another) served by
// the recording connector.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/connectors/recording_connector.h"
#include "datamgr/tests/engine_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"

namespace omtest {

// A session of the application model on the test repository and the recording connector.
class SessionTest : public ::testing::Test {
protected:
    // Each ASSERT returns from this SetUp only, so a derived SetUp has to check HasFatalFailure()
    // before it touches m_model.
    void SetUp() override {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        ASSERT_TRUE(m_conn) << m_conn.Error();
        m_conn->Reset();
        const std::string file = "objmgr_" + Repository() + ".cfg";
        const std::string root = MakeClientRoot(ov::JoinPath(ov::CurrentDirectory(), "objmgr_client"));
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before ReadFile opens it. With the default repository the file is
        // objmgr_busobjs.cfg and the repository path ends in /objmgr/fixtures/busobjs.rep.
        std::ofstream(file) << "[Orvane]\nApplicationName = Test App\nDataSource = Rec\nEnableBasic = N\n"
                            << "EnableOLEAutomation = N\nEnableCORBA = N\n"
                            << "ClientRootDir = " << root << "\nRepositoryFile = " << ov::test::BuildDir()
                            << "/objmgr/fixtures/" << Repository() << ".rep\n"
                            << "[DataSources]\nRec = Recording\n[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\n";
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(file.c_str()), 1);
        m_model = std::make_unique<COVModel>();
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        COVDataSource* source = nullptr;
        ASSERT_EQ(m_model->GetDataSource("", source), 0);
        ASSERT_EQ(source->Init(), 0);
        COVDbConn* conn = nullptr;
        ASSERT_EQ(m_model->Logon(source, "TESTER", "secret", conn), 0);
        // Drops the calls recorded while loading and logging on, so a test's first Prepared()
        // starts with its own statements.
        m_conn->TakeCalls();
    }
    virtual std::string Repository() const { return "busobjs"; }
    // Goes backwards through SetUp: the model was loaded from the raw config pointer, so it goes
    // before the configuration, and the library exits last.
    void TearDown() override {
        m_model.reset();
        m_config.reset();
        QRXObjMgrDLLExit();
    }
    // A failed lookup is recorded but doesn't stop the test; callers have to check the result for
    // null.
    COVBusObj* BusObj(const char* name) {
        COVBusObj* bo = nullptr;
        EXPECT_EQ(m_model->GetBusObj(name, bo), 0) << storetest::FirstMessage(*m_model);
        return bo;
    }
    // The first call opens the "Shop" object and later calls reuse it as the owner of what they
    // build. An unknown name gives null.
    COVBusComp* Make(const std::string& name, uint16_t kind, COVSqlObj* sqlObj = nullptr) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*m_model);
        if (!m_scratch) m_scratch = BusObj("Shop");
        COVBusComp* bc = nullptr;
        if (def) m_model->ConstructBusComp(def, m_scratch, bc, kind, sqlObj);
        return bc;
    }
    // Takes every recorded call but returns only prepared statements, without the eight characters
    // of "prepare ": "prepare SELECT 1" becomes "SELECT 1". Calls of other kinds are dropped and
    // can't be read afterwards.
    std::vector<std::string> Prepared() {
        std::vector<std::string> out;
        for (const std::string& call : m_conn->TakeCalls())
            if (call.rfind("prepare ", 0) == 0) out.push_back(call.substr(8));
        return out;
    }

    RecConn m_conn;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
    COVBusObj* m_scratch = nullptr;
};

}  // namespace omtest
