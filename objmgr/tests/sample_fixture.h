// The fixture of the object manager's tests on a copy of the built sample database: the
// configuration read, the application model loaded on the sample's repository and the sample's
// user logged on, so that the data source loads the connector by name.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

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
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace omtest {

// The rows of a statement run on a database file by a connection of its own, each row's
// columns joined by "|" (NULL as empty).
inline std::vector<std::string> SqlRows(const std::string& file, const std::string& statement) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The session's SQL trace: give TraceSql to the model's SetSqlTextCallback; TracedSql holds each
// statement traced since the test last cleared it.
inline std::vector<std::string>& TracedSql() {
    static std::vector<std::string> lines;
    return lines;
}
inline void TraceSql(const char* text) { TracedSql().push_back(text ? text : ""); }

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        Start();
    }
    // The model loaded and the sample's user logged on.
    void Start() {
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->Login(storetest::SampleLogon(m_secret), nullptr), 0) << storetest::FirstMessage(*m_model);
    }
    // The copy made, the library started, the configuration read and a model made, not loaded.
    void Prepare() {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(storetest::CopySample(m_dir, m_secret, error)) << error;
        const std::string fixture = Fixture();
        if (!fixture.empty())
            std::filesystem::copy_file(ov::test::BuildDir() + "/" + FixtureFolder() + "/" + fixture + ".db",
                                       ov::JoinPath(m_dir, "orvane.db"), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_dir, "orvane.db"), m_secret, error)) << error;
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        m_started = true;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        // The copy's folder is its client root; the repository is read where the build left it.
        MakeClientRoot(m_dir);
        m_config->m_cdfName = fixture.empty() ? ov::test::SampleRepository()
                                             : ov::test::BuildDir() + "/" + FixtureFolder() + "/" + fixture + ".rep";
        m_model = std::make_unique<COVModel>();
    }
    void TearDown() override {
        m_model.reset();
        m_config.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_started) QRXObjMgrDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }

    // Empty: the sample itself; else the sample with the fixture <name>.rdef of tests/ added, its
    // repository and database built into fixtures/.
    virtual std::string Fixture() const { return ""; }
    // Where the build leaves the fixtures, from the build folder (ov_sample_fixture's output).
    virtual std::string FixtureFolder() const { return "objmgr/fixtures"; }

    COVBusObj* BusObj(const char* name = "Account") {
        COVBusObj* bo = nullptr;
        EXPECT_EQ(m_model->GetBusObj(name, bo), 0) << storetest::FirstMessage(*m_model);
        return bo;
    }
    static COVBusComp* BusComp(COVBusObj* bo, const char* name) {
        COVBusComp* bc = nullptr;
        EXPECT_EQ(bo->GetBusComp(name, bc), 0) << storetest::FirstMessage(*bo);
        return bc;
    }

    // The rows of a statement on the sample copy's database file.
    std::vector<std::string> Sql(const std::string& statement) const {
        return SqlRows(ov::JoinPath(m_dir, "orvane.db"), statement);
    }

    std::string m_dir;
    std::string m_secret;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
};

}  // namespace omtest
