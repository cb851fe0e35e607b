// The report export on a copy of the sample database: the sample's reports written through
// unixODBC and its SQLite driver into a report database of the test's own folder (odbcinst.ini
// and odbc.ini written by the test), through a driver manager that passes the calls on and fails
// the ones a test chooses.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/export.h"
#include "objmgr/model.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

constexpr const char* kDsn = "Orvane Reports";
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class ExportTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        m_reportDb = ov::JoinPath(m_dir, "reports.db");
        std::ofstream(ov::JoinPath(m_dir, "odbcinst.ini")) << "[OvSQLite]\nDriver = " << kDriver << "\n";
        std::ofstream(ov::JoinPath(m_dir, "odbc.ini"))
            << "[" << kDsn << "]\nDriver = OvSQLite\nDatabase = " << m_reportDb << "\n\n"
            << "[Other Reports]\nDriver = OvSQLite\nDatabase = " << ov::JoinPath(m_dir, "other.db") << "\n";
        // The driver manager's configuration library stays loaded, so that what its cache of
        // odbc.ini keeps to the end is told by its name (and left out by the leak check).
        static void* config = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(config, nullptr);
        setenv("ODBCSYSINI", m_dir.c_str(), 1);
        setenv("ODBCINI", ov::JoinPath(m_dir, "odbc.ini").c_str(), 1);
        m_config->m_reportsOdbcDataSource = kDsn;
        m_config->m_bHoldExportOdbcConnection = 0;
        std::string error;
        m_shim = QRXLoadLibrary("omtestodbcshim.so", &error);
        ASSERT_NE(m_shim, nullptr) << error;
        m_failCall = m_shim->EntryAs<void (*)(const char*, int)>("OvShimFailCall");
        m_calls = m_shim->EntryAs<int (*)(const char*)>("OvShimCalls");
        m_shim->EntryAs<void (*)()>("OvShimReset")();
        // The model's driver manager is the shim; the library itself stays loaded by the test.
        m_model->GetExportState().m_pLibrary = QRXLoadLibrary("omtestodbcshim.so", &error);
    }
    void TearDown() override {
        if (m_model) m_model->GetExportState().m_dataSources.clear();
        SampleTest::TearDown();
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
    }

    COVReportDef* Report(const char* name) {
        COVReportDef* def = nullptr;
        EXPECT_EQ(m_model->GetReport(name, def), 0) << storetest::FirstMessage(*m_model);
        return def;
    }

    // Exports the report on a new business object of its own; the status.
    uint16_t Export(COVReportDef* report, const char* recordId = "", int requery = 0) {
        COVBusObj* bo = BusObj(report->m_busObj.c_str());
        if (!bo) return 0xFFFF;
        m_main = BusComp(bo, report->m_busComp.c_str());
        COVSubReportBusComps subs;
        for (auto& sub : report->m_subReports) subs[sub->m_busComp] = BusComp(bo, sub->m_busComp.c_str());
        return DoReportExport(m_main, recordId, report, requery, &subs);
    }

    std::string FirstMessageOf(COVObjectBase& object) { return storetest::FirstMessage(object); }

    std::vector<std::string> Rows(const std::string& statement) { return omtest::SqlRows(m_reportDb, statement); }

    std::string m_reportDb;
    std::unique_ptr<ov::Library> m_shim;
    void (*m_failCall)(const char*, int) = nullptr;
    int (*m_calls)(const char*) = nullptr;
    COVBusComp* m_main = nullptr;
};

TEST_F(ExportTest, AccountsWithTheirContactsGoIntoTheReportDatabase) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"Account Sheet", "Account Sheet Contacts"}));
    EXPECT_EQ(Rows("SELECT group_concat(name, ',') FROM pragma_table_info('Account Sheet')"),
              (std::vector<std::string>{"Row Number,ID_F,CREATED_F,CREATED_BY_F,UPDATED_F,UPDATED_BY_F,NAME_F,"
                                        "LOCATION_F,MAIN_PHONE_F,EMPLOYEES_F"}));
    EXPECT_EQ(Rows("SELECT \"Row Number\", ID_F, NAME_F, LOCATION_F, EMPLOYEES_F FROM \"Account Sheet\" "
                     "ORDER BY \"Row Number\""),
              (std::vector<std::string>{"1|0-ACC3|Blue Fern Studio|Utrecht|", "2|0-ACC1|Harbour Supplies|Lisbon|120",
                                        "3|0-ACC2|Kettleby Mills|Leeds|"}));
    EXPECT_EQ(Rows("SELECT group_concat(name, ',') FROM pragma_table_info('Account Sheet Contacts')"),
              (std::vector<std::string>{"ID_F,CREATED_F,CREATED_BY_F,UPDATED_F,UPDATED_BY_F,LAST_NAME_F,FIRST_NAME_F,"
                                        "BIRTH_DATE_F,ACCOUNT_ID_F"}));
    EXPECT_EQ(Rows("SELECT ID_F, LAST_NAME_F, FIRST_NAME_F, ACCOUNT_ID_F FROM \"Account Sheet Contacts\" ORDER BY ID_F"),
              (std::vector<std::string>{"0-CON1|Moreira|Ana|0-ACC1", "0-CON2|Teixeira|Rui|0-ACC1",
                                        "0-CON3|Ashworth|Helen|0-ACC2", "0-CON4|de Vries|Joost|0-ACC3"}));
}

}  // namespace
