// The fixture of the applets' tests on a copy of the sample database: the library entered, the
// sample with fixtures/forms.rdef (built into build/uiframe/fixtures/forms.rep and forms.db; or
// another fixture's) copied into the test's own folder, the application model loaded on it (the
// fixture's application, "Orvane Forms Test") with the sample's user logged on, a frame manager over it with a status bar of two panes, and the test main window.
// The SQL the session runs is traced into TracedSql.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "platform/ui/application.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/testing/env.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/testing/main_window.h"

class COVBusComp;
class COVFieldItem;
class COVFrame;
class COVUIField;

namespace uiframe::test {

// The end of a session on a copy of the sample: the frame manager with its applets, the
// configuration, the data manager's hooks and, when it was entered, the library; the lock
// folder's setting goes.
void EndSampleSession(std::unique_ptr<COVFrameMgr>& mgr, std::unique_ptr<COVProductConfig>& config, bool& entered);

class UiSampleSession : public ::testing::Test {
protected:
    // The session of another fixture (fixtures/<name>.rdef and <name>.sql) and its application.
    UiSampleSession() = default;
    UiSampleSession(const char* fixtureName, const char* applicationName) : fixture(fixtureName), application(applicationName) {}

    void SetUp() override;
    void TearDown() override;
    // Builds the view (populated); its first applet, null when it was not built.
    COVFrame* Build(const char* view);
    // The applet of the current view by name.
    COVFrame* Frame(const char* name) const;
    COVFieldItem* Item(COVFrame* frame, const char* control) const;
    COVUIField* Editor(COVFrame* frame, const char* control) const;
    // The rows of a statement on the copy's database, columns joined by "|".
    std::vector<std::string> Sql(const std::string& statement) const;
    // The statements traced since the last call that begin with prefix ("UPDATE", ...), each with
    // its bind variables.
    std::vector<std::string> Traced(const std::string& prefix);
    std::vector<int> ShownNumbers() const;
    // The status bar pane's text.
    std::string StatusText(int pane) const;

    std::string fixture = "forms";
    std::string application = "Orvane Forms Test";
    ovui::test::Env env;
    ovui::Application app;
    std::string dir;
    std::string secret;
    std::unique_ptr<COVProductConfig> config;
    TestMainWindow main;
    ovui::StatusBar* status = nullptr;
    std::unique_ptr<COVFrameMgr> mgr;
    bool entered = false;
};

}  // namespace uiframe::test
