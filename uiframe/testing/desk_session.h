// The fixture of the dialogs' tests on the sample's data: a copy of the sample database with the
// rows of fixtures/desk.sql, the sample's repository with fixtures/desk.rdef (built into
// build/uiframe/fixtures/desk.rep and desk.db), the library entered, the client's application
// model "Orvane Desk" loaded and logged on as the sample's user with the SQL trace, the views the
// user may open, a frame manager with its fonts, and the test main window. A subclass may name
// another sample fixture and application and change the configuration before the model loads.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/env.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/main_window.h"

class COVBusComp;
class COVFrame;

namespace uiframe::test {

// The report engine of the desk fixture's reports (the class "Report Engine"): the report base
// as it is, with its state readable.
class ReportEngine : public COVReport {
public:
    const std::map<std::string, COVBusComp*>* Components() const { return m_pBusCompMap.get(); }
    COVBusObj* BusObj() const { return m_pBusObj; }
    const std::string& CurrentRecordId() const { return m_strCurrentRecordId; }
    int Activated() const { return m_bActivated; }
    bool HasObserver() const { return m_pNotify != nullptr; }
};

class DeskSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs on the copy before the user logs on (statements of Sql); none by default.
    virtual void PrepareDatabase() {}
    // The sample fixture (its .rep and .db under build/uiframe/fixtures) and its application.
    virtual const char* Fixture() const { return "desk"; }
    virtual const char* Application() const { return "Orvane Desk"; }
    // Changes to the configuration before the model loads; none by default.
    virtual void Configure(COVProductConfig&) {}
    // The screen the frame manager lays its grid out for.
    virtual ovui::Size ScreenSize() const { return {1280, 1024}; }

    // The rows of a statement on the copy's database, columns joined by "|".
    std::vector<std::string> Sql(const std::string& statement) const;
    // The statements the session traced since the last call, each on one line (runs of white
    // space one blank), then " | " and its bind values joined by ", " when it has any.
    std::vector<std::string> TakeStatements();
    // Of those, the ones that begin with word ("SELECT", "INSERT") and hold text.
    std::vector<std::string> TakeStatements(const std::string& word, const std::string& text);
    // The messages the frame manager showed since the last call, their numbers only.
    std::vector<int> TakeShown();
    // The view built (1 on success) and its applet of that name (null when there is none).
    COVFrame* Build(const char* view, const char* applet);

    ovui::test::Env env;
    ovui::Application app;
    std::string dir;
    std::unique_ptr<COVProductConfig> config;
    TestMainWindow main;
    std::unique_ptr<COVFrameMgr> mgr;
    COVUdfLoader* model = nullptr;

private:
    bool m_entered = false;
};

}  // namespace uiframe::test
