/*
 * Sets up and takes down a whole logged-on session for each test, and reads back what the session
 * did. SetUp works on a private copy of the sample in a fresh folder and goes step by step from
 * database to configuration, model, logon and main window, each step needing the one before it.
 * The readers then drain two running logs, the SQL trace and the frame manager's shown errors, so
 * each call sees only what came after the previous one.
 */
#include "uiframe/testing/desk_session.h"

#include <cstdlib>
#include <filesystem>

#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/tests/client_root.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/dialog.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/session.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {

// A failed ASSERT leaves this method at once, but the test framework still runs TearDown, which
// must therefore cope with a session that is only half made.
void DeskSession::SetUp() {
    LinkTestClasses();
    // The error dialog is closed as it opens; the shown messages are in GetShownErrors.
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDOK; });
    dir = ov::test::FreshTestFolder();
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
    std::string secret, error;
    ASSERT_TRUE(storetest::CopySample(dir, secret, error)) << error;
    const std::string fixtures = ov::test::BuildDir() + "/uiframe/fixtures/";
    std::filesystem::copy_file(fixtures + Fixture() + ".db", ov::JoinPath(dir, "orvane.db"),
                               std::filesystem::copy_options::overwrite_existing);
    // Must follow the copy above, which replaces orvane.db and would discard a password written
    // earlier.
    ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(dir, "orvane.db"), secret, error)) << error;
    PrepareDatabase();
    env.system.setScreenSize(ScreenSize());
    ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
    // Set only once the library is entered, so that TearDown leaves it exactly when there is
    // something to leave.
    m_entered = true;
    config = std::make_unique<COVProductConfig>();
    ASSERT_EQ(config->ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
    omtest::MakeClientRoot(dir);
    config->m_cdfName = fixtures + Fixture() + ".rep";
    config->m_applicationName = Application();
    Configure(*config);
    mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
    model = new COVUdfLoader(mgr.get());
    mgr->m_pModel = model;
    ASSERT_EQ(model->Load(config.get()), 0) << storetest::FirstMessage(*model);
    ASSERT_EQ(model->SetupDataSource(), 0) << storetest::FirstMessage(*model);
    omtest::TracedSql().clear();
    ASSERT_EQ(model->Login(storetest::SampleLogon(secret), omtest::TraceSql), 0) << storetest::FirstMessage(*model);
    ASSERT_EQ(model->RestrictViews(), 0) << storetest::FirstMessage(*model);
    ASSERT_TRUE(main.make(*mgr));
    mgr->Init();
    mgr->CalculateSectors();
    omtest::TracedSql().clear();
}

void DeskSession::TearDown() {
    // The manager goes first because it was given a bare pointer to the configuration.
    mgr.reset();
    config.reset();
    if (m_entered) QRXUIMgrDLLExit();
    unsetenv("ORVANE_LOCK_DIR");
}

std::vector<std::string> DeskSession::Sql(const std::string& statement) const {
    return omtest::SqlRows(ov::JoinPath(dir, "orvane.db"), statement);
}

// Swapping empties the trace as it is read. The pieces "SELECT A\n  FROM T", "Bind variable 1",
// "x", "Bind variable 2", "y" become the single entry "SELECT A FROM T | x, y".
std::vector<std::string> DeskSession::TakeStatements() {
    std::vector<std::string> lines;
    lines.swap(omtest::TracedSql());
    std::vector<std::string> out;
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line(ov::Trim(lines[i]));
        if (line.rfind("Bind variable ", 0) == 0) {
            if (out.empty()) continue;
            out.back() += first ? " | " : ", ";
            // The value is the piece after the bind line, so the index moves on past it; a bind
            // line that ends the trace adds an empty value.
            out.back() += i + 1 < lines.size() ? lines[++i] : "";
            first = false;
            continue;
        }
        bool statement = false;
        for (const char* word : {"SELECT", "INSERT", "UPDATE", "DELETE"}) statement = statement || line.rfind(word, 0) == 0;
        if (!statement) continue;
        std::string flat;
        for (char c : line) {
            const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (!blank) flat += c;
            else if (!flat.empty() && flat.back() != ' ') flat += ' ';
        }
        out.push_back(flat);
        first = true;
    }
    return out;
}

// Drains the whole trace: statements that don't match are dropped too and can't be asked for
// later.
std::vector<std::string> DeskSession::TakeStatements(const std::string& word, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& statement : TakeStatements())
        if (statement.rfind(word, 0) == 0 && statement.find(text) != std::string::npos) out.push_back(statement);
    return out;
}

std::vector<int> DeskSession::TakeShown() {
    std::vector<int> out;
    // stoi takes the number that begins the line and ignores the text after it; a line without one
    // would throw.
    for (const std::string& line : mgr->GetShownErrors()) out.push_back(std::stoi(line));
    mgr->ClearShownErrors();
    return out;
}

COVFrame* DeskSession::Build(const char* view, const char* applet) {
    if (!mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr)) return nullptr;
    return mgr->GetFrame(applet);
}

}  // namespace uiframe::test
