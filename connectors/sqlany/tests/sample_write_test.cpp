// New records of a session logged on to a copy of the sample database: their ids and their
// creator. (Beside the writes on SQLite files, in a file of its own: it starts no thread, so the
// ThreadSanitizer build, which runs connector_write_test.cpp, needs no sample database.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// After logon on a copy of the sample database, new records of the session take their ids from
// the session's generator and carry the employee as their creator.
TEST(SampleWriteTest, ALoggedOnSessionGivesNewRecordsIdsAndItsLoginId) {
    const std::string dir = ov::test::FreshTestFolder();
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
    std::string secret;
    std::string error;
    ASSERT_TRUE(conntest::CopySample(dir, secret, error)) << error;
    ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
    {
        COVProductConfig config;
        ASSERT_EQ(config.ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
        COVModelPhysDef model(0, 0);
        model.SetRepositoryFileName(ov::test::SampleRepository());
        ASSERT_EQ(model.Load(&config), 0) << conntest::AllText(model);
        ASSERT_EQ(model.SetupDataSource(), 0) << conntest::AllText(model);
        auto answer = [&](std::string& user, std::string& pass, int, const std::string&, const std::string&, int&,
                          std::string&) {
            user = "ORVDEMO";
            pass = secret;
            return 1;
        };
        ASSERT_EQ(model.Login(answer, nullptr), 0) << conntest::AllText(model);
        ASSERT_NE(model.GetSqlId(), nullptr);
        COVSqlBCDef* def = nullptr;
        ASSERT_EQ(model.GetSqlBCDef("Account", def, 1, 0), 0);
        for (const char* name : {"Larch Yard", "Harbour Rope"}) {
            COVSqlObj* obj = nullptr;
            ASSERT_EQ(model.CreateSqlObj(def, obj), 0) << conntest::AllText(model);
            ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
            COVRecord record;
            ASSERT_EQ(obj->NewRecord(&record, 0, nullptr), 0) << conntest::AllText(*obj);
            ASSERT_EQ(obj->SetFieldValue("Name", name), 0);
            ASSERT_EQ(obj->WriteRecord(nullptr, 1), 0) << conntest::AllText(*obj);
            std::string id;
            std::string creator;
            obj->GetRecordValue(&record, "Id", id, 0);
            obj->GetRecordValue(&record, "Created By", creator, 0);
            // The seed's counter stands at 10 under the corporate prefix 1.
            EXPECT_EQ(id, std::string("1-") + (name[0] == 'L' ? "10" : "11"));
            EXPECT_EQ(creator, model.GetLoginId());
            EXPECT_FALSE(creator.empty());
            obj->Release();
        }
        EXPECT_EQ(model.DisConnect(), 0);
        EXPECT_EQ(model.GetSqlId(), nullptr);
    }
    QRXUtilDLLExit();
    unsetenv("ORVANE_LOCK_DIR");
}

}  // namespace
