/*
 * Brings up a logged-on session on a copy of the sample, with a main window and a status bar, and
 * gives tests short ways to its applets, controls, database and trace. SetUp builds it from the
 * database upwards, and the fixture and application names must be chosen before it runs.
 * EndSampleSession undoes it and is a free function working on references, so it needs no fixture
 * object. The helpers read through the frame manager, so they are valid only between SetUp and
 * TearDown.
 */
#include "uiframe/testing/sample_session.h"

#include <cstdlib>
#include <filesystem>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/tests/client_root.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/session.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {

void UiSampleSession::SetUp() {
    LinkTestClasses();
    // The error dialog is closed as it opens; the shown messages are in GetShownErrors.
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDOK; });
    dir = ov::test::FreshTestFolder();
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
    std::string error;
    ASSERT_TRUE(storetest::CopySample(dir, secret, error)) << error;
    const std::string fixtures = ov::test::BuildDir() + "/uiframe/fixtures/";
    std::filesystem::copy_file(fixtures + fixture + ".db", ov::JoinPath(dir, "orvane.db"),
                               std::filesystem::copy_options::overwrite_existing);
    // The password is written into the fixture's database just copied in; done before that copy,
    // it would be overwritten.
    ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(dir, "orvane.db"), secret, error)) << error;
    ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
    entered = true;
    config = std::make_unique<COVProductConfig>();
    ASSERT_EQ(config->ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
    omtest::MakeClientRoot(dir);
    // Set after ReadFile, so that these two values replace what the configuration file gave.
    config->m_cdfName = fixtures + fixture + ".rep";
    config->m_applicationName = application;
    mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
    auto* model = new COVUdfLoader(mgr.get());
    mgr->m_pModel = model;
    ASSERT_EQ(model->Load(config.get()), 0) << storetest::FirstMessage(*model);
    ASSERT_EQ(model->SetupDataSource(), 0) << storetest::FirstMessage(*model);
    ASSERT_EQ(model->Login(storetest::SampleLogon(secret), omtest::TraceSql), 0) << storetest::FirstMessage(*model);
    ASSERT_EQ(model->RestrictViews(), 0) << storetest::FirstMessage(*model);
    ASSERT_TRUE(main.make(*mgr));
    // The bar is a child of the main window and can only be created once that exists. Auto-delete
    // leaves its freeing to the window, so the status member only refers to it.
    status = new ovui::StatusBar;
    status->setAutoDelete(true);
    ASSERT_TRUE(status->create(&main));
    status->setIndicators({0, 0xE710});
    mgr->m_pStatusBar = status;
    // Drops the statements of logon and set-up, so that the first Traced call sees only the test's
    // own.
    omtest::TracedSql().clear();
}

// The manager goes before the configuration it points to. The two hooks are static and would
// outlast the session, so they are cleared before the library is left. Clearing the entered flag
// keeps a second call from leaving the library twice.
void EndSampleSession(std::unique_ptr<COVFrameMgr>& mgr, std::unique_ptr<COVProductConfig>& config, bool& entered) {
    mgr.reset();
    config.reset();
    COVDataMgrState::SetSystemPreferenceReader(nullptr);
    COVSqlBCDef::SetDataSourceFinder(nullptr);
    if (entered) QRXUIMgrDLLExit();
    entered = false;
    unsetenv("ORVANE_LOCK_DIR");
}

void UiSampleSession::TearDown() { EndSampleSession(mgr, config, entered); }

COVFrame* UiSampleSession::Build(const char* view) {
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed build the method therefore goes on and returns the first
    // applet there is, or null.
    EXPECT_EQ(mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1)
        << ::testing::PrintToString(mgr->GetShownErrors());
    env.pump();
    return mgr->m_frames.empty() ? nullptr : mgr->m_frames.front();
}

COVFrame* UiSampleSession::Frame(const char* name) const { return mgr->GetFrame(name); }

COVFieldItem* UiSampleSession::Item(COVFrame* frame, const char* control) const {
    // A null applet gives null here and in Editor, so the result of Frame can be passed straight
    // in.
    return frame ? frame->GetFieldItem(control) : nullptr;
}

COVUIField* UiSampleSession::Editor(COVFrame* frame, const char* control) const {
    // Also null when the control's window is of another class than COVUIField.
    return frame ? dynamic_cast<COVUIField*>(frame->GetFieldItemWnd(control)) : nullptr;
}

std::vector<std::string> UiSampleSession::Sql(const std::string& statement) const {
    return omtest::SqlRows(ov::JoinPath(dir, "orvane.db"), statement);
}

// Empties the trace whatever the prefix, so statements that don't match are lost to later calls.
std::vector<std::string> UiSampleSession::Traced(const std::string& prefix) {
    // The trace comes in pieces; each statement with its bind variables ends at its time.
    std::string all;
    // Joined first, since a statement or the marker itself may be split between pieces.
    for (const std::string& piece : omtest::TracedSql()) all += piece;
    omtest::TracedSql().clear();
    std::vector<std::string> out;
    const std::string marker = "***** SQL Statement Execute Time";
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(marker, at);
        // Text after the last marker still counts as a statement.
        if (end == std::string::npos) end = all.size();
        const std::string chunk = all.substr(at, end - at);
        const size_t start = chunk.find_first_not_of(" \r\n\t");
        // Leading white space is skipped before the prefix is compared, and the kept text starts
        // there; trailing line breaks stay. For "\nSELECT A\n" and the prefix "SELECT", "SELECT
        // A\n" is kept.
        if (start != std::string::npos && chunk.compare(start, prefix.size(), prefix) == 0) out.push_back(chunk.substr(start));
        const size_t next = all.find('\n', end);
        // Goes on after the marker's line, so the time printed on it never becomes part of the
        // next statement.
        at = next == std::string::npos ? all.size() : next + 1;
    }
    return out;
}

std::vector<int> UiSampleSession::ShownNumbers() const {
    std::vector<int> out;
    // Leaves the list as it is, so repeated calls return the earlier numbers again.
    for (const std::string& line : mgr->GetShownErrors()) out.push_back(std::stoi(line));
    return out;
}

std::string UiSampleSession::StatusText(int pane) const {
    std::string text;
    mgr->GetStatusBarText(text, pane);
    return text;
}

}  // namespace uiframe::test
