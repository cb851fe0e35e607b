// The fixture of the framework's tests on the real object manager: the library entered, a
// session of the application model on the repository fixtures/applets.rdef served by the
// recording connector, a frame manager over it, and the test main window.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "datamgr/model/product_config.h"
#include "datamgr/tests/connectors/recording_connector.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/env.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/main_window.h"

class COVBusComp;

namespace uiframe::test {

// Makes sure the test classes of this library are part of the program.
void LinkTestClasses();
// While on, the file component class (COVTestFileBusComp) answers 27125 to an empty value.
void SetEmptyWritesAnswerNoRecord(int on);

// The component class COVTestRefusingBusComp refuses every observer's registration.
inline constexpr uint16_t kRefusedRegistration = 27201;

class UiSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A frame manager made again (the old one and its applets gone), on a new model session.
    void MakeFrameMgr();
    // The prepared statements since the last call.
    std::vector<std::string> Prepared();
    // The component's query is prepared and the connector answers it with these rows, each a
    // map of field name to column text.
    void ScriptRows(COVBusComp* bc, const std::vector<std::map<std::string, std::string>>& rows);
    // The messages the frame manager showed, their numbers only.
    std::vector<int> ShownNumbers() const;

    ovui::test::Env env;
    ovui::Application app;
    RecConn conn;
    std::unique_ptr<COVProductConfig> config;
    TestMainWindow main;
    std::unique_ptr<COVFrameMgr> mgr;
};

}  // namespace uiframe::test
