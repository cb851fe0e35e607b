// A session of the application model on a test repository (tests/fixtures/<name>.rdef) and the
// recording connector, logged on as TESTER.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "datamgr/tests/engine_test_util.h"
#include "objmgr/model.h"

// The ASSERT macros need a void function and leave only this one when they fail. The config and
// model may then be partly set up, so a caller has to check for a fatal failure before using them.
inline void OpenTestSession(RecConn& conn, const std::string& repository, std::unique_ptr<COVProductConfig>& config,
                            std::unique_ptr<COVModel>& model) {
    ASSERT_TRUE(conn) << conn.Error();
    conn->Reset();
    const std::string file = "objmgr_" + repository + ".cfg";
    // The stream is a temporary that closes the file at the end of the statement, so the text is
    // complete before ReadFile opens it.
    std::ofstream(file) << "[Orvane]\nApplicationName = Test App\nDataSource = Rec\nEnableBasic = N\n"
                        << "[DataSources]\nRec = Recording\n[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\n";
    config = std::make_unique<COVProductConfig>();
    ASSERT_EQ(config->ReadFile(file.c_str()), 1);
    model = std::make_unique<COVModel>();
    model->SetRepositoryFileName(storetest::Fixture("../../objmgr/fixtures/" + repository));
    ASSERT_EQ(model->Load(config.get()), 0) << storetest::FirstMessage(*model);
    COVDataSource* source = nullptr;
    ASSERT_EQ(model->GetDataSource("", source), 0);
    ASSERT_EQ(source->Init(), 0);
    COVDbConn* db = nullptr;
    ASSERT_EQ(model->Logon(source, "TESTER", "secret", db), 0);
    // Drops the calls recorded by loading and logging on, so that a test sees only its own.
    conn->TakeCalls();
}
