// A session on a fresh copy of the built sample database: the configuration read, the
// repository loaded and the data source set up; LogOn logs the sample's user on through the
// logon callback, so that the session knows its employee and positions.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace conntest {

// Gives a SQL object made by the session back to its pool.
struct Releaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};
using PooledObj = std::unique_ptr<COVSqlObj, Releaser>;

class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(CopySample(m_dir, m_secret, error)) << error;
        ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
        m_started = true;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(ov::test::SampleRepository());
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << AllText(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << AllText(*m_model);
    }
    void TearDown() override {
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_started) QRXUtilDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }

    // The sample's user logged on with the right password; m_source is then the data source.
    void LogOn() {
        ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << AllText(*m_model);
        ASSERT_EQ(m_model->GetDataSource("", m_source), 0);
        ASSERT_TRUE(m_source);
    }

    // An object of a business component of the sample's repository, from the session's pool.
    PooledObj BusComp(const std::string& name, int setup = 0) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef(name, def, 1, setup), 0) << AllText(*m_model);
        COVSqlObj* obj = nullptr;
        if (def) {
            EXPECT_EQ(m_model->CreateSqlObj(def, obj), 0) << AllText(*m_model);
        }
        return PooledObj(obj);
    }

    std::string m_dir;
    std::string m_secret;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
};

}  // namespace conntest
