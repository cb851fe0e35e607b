// The chart tests' session: the framework's test session on the chart repository
// (fixtures/charts.rdef), served by the recording connector.
#pragma once
#include <fstream>
#include <string>

#include "datamgr/model/product_config.h"
#include "objmgr/tests/client_root.h"
#include "platform/ui/message_box.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "uiframe/testing/session.h"
#include "uiframe/uiframe.h"

namespace charttest {

class ChartSession : public uiframe::test::UiSession {
protected:
    void SetUp() override {
        uiframe::test::LinkTestClasses();
        // The error dialog is closed as it opens; the shown messages are in GetShownErrors.
        env.modal.answer(ovui::ModalKind::Dialog, "11448", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDOK; });
        ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
        ASSERT_TRUE(conn) << conn.Error();
        conn->Reset();
        const std::string file = "charts_session.cfg";
        const std::string root = omtest::MakeClientRoot(ov::JoinPath(ov::CurrentDirectory(), "charts_client"));
        std::ofstream(file) << "[Orvane]\nApplicationName = Chart Test\nDataSource = Rec\nEnableBasic = N\n"
                            << "EnableOLEAutomation = N\nEnableCORBA = N\nClientRootDir = " << root
                            << "\nRepositoryFile = " << ov::test::BuildDir() << "/plugins/charts/fixtures/charts.rep\n"
                            << "[DataSources]\nRec = Recording\n[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\n";
        config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(config->ReadFile(file.c_str()), 1);
        MakeFrameMgr();
    }
};

}  // namespace charttest
