// The fixture of the client's tests: a copy of the sample with the client fixture's repository
// (client.rdef compiled onto the sample) as a client root, a program folder of the test's own for
// the configuration and the legal-terms marker, the window layer's fakes (the modal runner
// answers the logon dialog, the legal terms and the error dialog; the prompt records the boxes)
// and the application object started on a command line.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/logon_callback.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "datamgr/model/product_config.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/testing/env.h"
#include "uiframe/dialogs/error_dlg.h"
#include "uiframe/dialogs/logon_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/uiframe.h"

namespace client::test {

// Standard input taken from a text for the time of one start (the password of "/P -").
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
        close(fds[1]);
        m_saved = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
    }
    ~StandardInputFrom() {
        dup2(m_saved, 0);
        close(m_saved);
    }

private:
    int m_saved = -1;
};

// What one logon dialog showed and what was answered.
struct SeenLogon {
    bool dataSourceEnabled = false;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        // The start's end would serve the user's own components' socket: the tests leave it alone.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_runtime = runtime;
        unsetenv("XDG_RUNTIME_DIR");
        m_program = ov::JoinPath(m_dir, "program");
        std::filesystem::create_directories(m_program);
        m_root = omtest::MakeClientRoot(ov::JoinPath(m_dir, "root"));
        std::string error;
        ASSERT_TRUE(storetest::CopySample(m_root, m_secret, error)) << error;
        const std::string fixtures = ov::test::BuildDir() + "/client/fixtures/";
        std::filesystem::copy_file(fixtures + "client.db", ov::JoinPath(m_root, "orvane.db"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(fixtures + "client.rep", ov::JoinPath(m_root, "OBJECTS/orvane.rep"));
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_root, "orvane.db"), m_secret, error)) << error;
        m_cfg = ov::JoinPath(m_root, "ORVANE.CFG");
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "ApplicationName", "Orvane Client Test"));
        ASSERT_TRUE(profile->Save(error)) << error;
        // The legal terms were agreed to: only their own test starts without the marker.
        std::ofstream(ov::JoinPath(m_program, "ORVANE.TRM")).close();
        // The error dialog and the legal terms are closed as they open; what they showed is kept.
        env.modal.answer(ovui::ModalKind::Dialog, "11448", [this](ovui::ModalRequest& r) -> intptr_t {
            if (r.window)
                if (ovui::Window* text = static_cast<ovui::Dialog*>(r.window)->getDlgItem(OVIDC_ERROR_TEXT))
                    errors.push_back(text->text());
            return ovui::IDOK;
        });
        env.modal.answer(ovui::ModalKind::Dialog, "11461", [this](ovui::ModalRequest& r) -> intptr_t {
            ++legalTerms;
            static_cast<ovui::Dialog*>(r.window)->endDialog(ovui::IDOK);
            return ovui::IDOK;
        });
    }

    void TearDown() override {
        Stop();
        // A process-wide switch of the command line (/H, /X) does not reach the next test.
        COVVelmorApp::s_bDiagnosticItems = 0;
        unsetenv("ORVANE_LOCK_DIR");
        if (m_runtime) setenv("XDG_RUNTIME_DIR", m_runtime->c_str(), 1);
    }

    // Each logon dialog in turn gets the next pair of user and password; past the list the
    // dialog is cancelled.
    void AnswerLogons(std::vector<std::pair<std::string, std::string>> answers) {
        m_answers = std::move(answers);
        env.modal.answer(ovui::ModalKind::Dialog, "11465", [this](ovui::ModalRequest& r) -> intptr_t {
            auto& dlg = *static_cast<COVLogonDlg*>(r.window);
            SeenLogon seen;
            if (ovui::Window* box = dlg.getDlgItem(OVIDC_LOGON_DATASOURCE)) seen.dataSourceEnabled = box->isEnabled();
            logons.push_back(seen);
            if (logons.size() > m_answers.size()) {
                dlg.endDialog(ovui::IDCANCEL);
                return ovui::IDCANCEL;
            }
            const auto& [user, password] = m_answers[logons.size() - 1];
            dlg.getDlgItem(OVIDC_LOGON_USER)->setText(user);
            dlg.getDlgItem(OVIDC_LOGON_PASSWORD)->setText(password);
            env.click(*dlg.getDlgItem(ovui::IDOK), {4, 4});
            return ovui::IDOK;
        });
    }

    // The application made on the arguments and started; InitInstance's result.
    int Start(const CStringArray& tokens) {
        Stop();
        config = std::make_unique<COVProductConfig>();
        app = MakeApp(tokens);
        return app->InitInstance();
    }
    virtual std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) {
        return std::make_unique<COVVelmorApp>(config.get(), tokens, m_program);
    }
    // The sample with the pages' fixture (paging.rdef) in place of the client's, under its own
    // application.
    void UsePagingSample() {
        const std::string fixtures = ov::test::BuildDir() + "/client/fixtures/";
        UseSampleFiles(fixtures + "paging.db", fixtures + "paging.rep", "Orvane Paging Test");
    }
    // The built sample itself, its own application and screens, in place of the client's fixture.
    void UseBuiltSample() {
        UseSampleFiles(ov::JoinPath(ov::test::SampleDir(), "orvane.db"), ov::test::SampleRepository(), "Orvane Sales");
    }
    // The copy's database and repository from these files, run as this application.
    void UseSampleFiles(const std::string& database, const std::string& repository, const std::string& application) {
        const std::string db = ov::JoinPath(m_root, "orvane.db");
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(database, db, overwrite);
        std::filesystem::copy_file(repository, ov::JoinPath(m_root, "OBJECTS/orvane.rep"), overwrite);
        std::string error;
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(db, m_secret, error)) << error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "ApplicationName", application));
        ASSERT_TRUE(profile->Save(error)) << error;
    }
    // The sample copy's configuration, logged on as ORVDEMO with the password from standard input.
    int StartLoggedOn(CStringArray more = {}) {
        CStringArray tokens = {"/C", m_cfg, "/U", "ORVDEMO", "/P", "-"};
        tokens.insert(tokens.end(), more.begin(), more.end());
        StandardInputFrom input(m_secret + "\n");
        return Start(tokens);
    }
    // The main window closed and the application's exit run; its exit code.
    int Stop() {
        if (!app) return -1;
        const int code = app->ExitInstance();
        app.reset();
        config.reset();
        return code;
    }

    // A first start that stores preferences for the next one, as a user's earlier session does.
    void SavePreferences(const std::function<void(COVPrfVelmor&)>& set) {
        ASSERT_EQ(StartLoggedOn(), 1);
        COVPrfVelmor* prefs = Mgr()->GetPrefs();
        ASSERT_NE(prefs, nullptr);
        set(*prefs);
        Mgr()->SavePreferences();
        Stop();
    }

    COVMainWindow* Main() const { return OVGetMainWindow(); }
    // The id of the view's first item in the Screens menu; 0 when it has none.
    uint32_t ViewId(const std::string& view) const {
        const CStringArray& list = Mgr()->m_pModel->m_viewMenuList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == view) return COVMainWindow::kFirstViewCommand + uint32_t(i);
        return 0;
    }
    // The state the main window's update gives the command.
    OVCmdUIState Update(uint32_t id) {
        OVCmdUIState ui(id);
        Main()->onCmdMsg(id, ovui::CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }
    void Command(uint32_t id, uint32_t code = 0) { Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, code)); }
    COVFrameMgr* Mgr() const { return OVGetFrameMgr(); }
    // The boxes a start is to show are answered OK.
    void AnswerBoxes(int count) {
        for (int i = 0; i < count; ++i) env.prompt.script(ovui::IDOK);
    }
    // The texts of the boxes the prompt showed.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& box : env.prompt.boxes) out.push_back(box.text);
        return out;
    }
    // How many dialogs of a template the modal runner was asked for.
    int Requests(const std::string& key) const {
        int n = 0;
        for (const auto& seen : env.modal.requests) n += seen.key == key;
        return n;
    }

    ovui::test::Env env;
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<COVVelmorApp> app;
    std::vector<SeenLogon> logons;
    std::vector<std::string> errors;
    int legalTerms = 0;
    std::string m_dir, m_program, m_root, m_cfg, m_secret;

private:
    std::vector<std::pair<std::string, std::string>> m_answers;
    std::optional<std::string> m_runtime;
};

}  // namespace client::test
