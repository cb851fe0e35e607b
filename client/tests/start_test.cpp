// Start-ups that end early and what the exit then frees, the legal terms of the first start, the
// idle rule of timers, the application's commands, and the splash window and label check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "platform/core/resource.h"
#include "extlang/el_application.h"
#include "platform/core/profile.h"
#include "platform/ui/message_box.h"
#include "uiframe/shell/splash_wnd.h"

namespace client::test {
namespace {

class StartFailure : public ClientTest {};

// The client pack's own message, which nothing else holds: loaded while its pack is.
bool ClientPackLoaded() {
    std::string text;
    return ov::LoadString(21757, text);
}

TEST_F(StartFailure, EachEndsStartUpAndTheExitFreesWhatWasLoaded) {
    struct Case {
        const char* what;
        CStringArray tokens;
        std::string box;  // a part of the one box shown; empty: none (or the message's)
        bool packLoaded;  // while start-up ran
        uint16_t message = 0;
        CStringArray parameters = {};
    };
    const std::string missing = m_root + "/missing.cfg";
    const Case cases[] = {
        {"no such pack", {"/C", m_cfg, "/L", "XYZ"}, "Failed to load resource dll \"shellrespack.XYZ\"", false},
        {"a pack without its entry", {"/C", m_cfg, "/L", "NOENTRY"}, "Can't initialize resource dll \"shellrespack.NOENTRY\"",
         false},
        {"a language that is no code", {"/C", m_cfg, "/L", "../x"}, "Failed to load resource dll \"shellrespack.../X\"",
         false},
        {"no configuration", {"/C", missing}, "", true, 21604, {missing}},
        {"an unknown data source", {"/C", m_cfg, "/D", "Elsewhere"}, "", true, 21605, {"Elsewhere", m_cfg}},
        {"the logon cancelled", {"/C", m_cfg}, "", true},
    };
    AnswerLogons({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.prompt.boxes.clear();
        AnswerBoxes(c.box.empty() && !c.message ? 0 : 1);
        EXPECT_EQ(Start(c.tokens), 0);
        EXPECT_EQ(ClientPackLoaded(), c.packLoaded);
        // The texts of the packs loaded meanwhile.
        const std::string box = c.message ? OVFormatMessage(c.message, c.parameters, 8) : c.box;
        EXPECT_EQ(QRXUIMgrUseCount(), c.packLoaded ? 1 : 0);
        EXPECT_EQ(Main(), nullptr);
        if (box.empty()) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_NE(Boxes()[0].find(box), std::string::npos) << Boxes()[0];
        }
        EXPECT_EQ(Stop(), 1);
        EXPECT_FALSE(ClientPackLoaded());
        EXPECT_EQ(QRXUIMgrUseCount(), 0);
    }
}

TEST_F(StartFailure, TheLegalTermsComeAtTheFirstStartOnly) {
    const std::string marker = ov::JoinPath(m_program, "ORVANE.TRM");
    std::filesystem::remove(marker);
    AnswerLogons({});
    EXPECT_EQ(Start({"/C", m_cfg}), 0);
    EXPECT_EQ(legalTerms, 1);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(Start({"/C", m_cfg}), 0);
    EXPECT_EQ(legalTerms, 1);
    // Shown at the first start the terms come before the logon.
    ASSERT_GE(env.modal.requests.size(), 2u);
    EXPECT_EQ(env.modal.requests[0].key, "11461");
    EXPECT_EQ(env.modal.requests[1].key, "11465");
}

TEST_F(StartFailure, TimersAboveTheFrameworksRangeDoNotRestartIdle) {
    COVVelmorApp idleApp(nullptr, {}, m_program);
    struct Case {
        uint32_t message;
        uintptr_t timer;
        int restarts;
    };
    const Case cases[] = {{ovui::WM_TIMER, 0xF000, 0}, {ovui::WM_TIMER, 0xFFFF, 0}, {ovui::WM_TIMER, 0xEFFF, 1},
                          {ovui::WM_KEYDOWN, 0xF000, 1}};
    for (const Case& c : cases) {
        ovui::Message msg;
        msg.message = c.message;
        msg.wParam = c.timer;
        EXPECT_EQ(idleApp.IsIdleMessage(msg), c.restarts) << c.message << " " << c.timer;
    }
}

// A run-loop extension that wants idle time and takes every message it is shown.
class GreedyExtension : public COVAppRunLoopExtBase {
public:
    void RunLoopEnter() override {}
    void RunLoopLeave() override {}
    int RunLoopIdle(int count) override {
        idles.push_back(count);
        return 1;
    }
    int RunLoopPreTranslate(void*) override { return ++messages, 1; }
    void RunLoopTerminate() override {}
    void RunLoopActivate(int active) override { activations.push_back(active); }
    std::vector<int> idles;
    int messages = 0;
    std::vector<int> activations;
};

class Running : public ClientTest {};

TEST_F(Running, TheIdlePassAndThePreTranslationReachTheModelsExtension) {
    ASSERT_EQ(StartLoggedOn(), 1);
    ovui::Message msg;
    msg.message = ovui::WM_KEYDOWN;
    EXPECT_EQ(app->OnIdle(5), 0);  // nothing wants more idle time
    EXPECT_EQ(app->PreTranslateMessage(msg), 0);
    GreedyExtension extension;
    Mgr()->m_pModel->SetRunLoopExt(&extension);
    EXPECT_EQ(app->OnIdle(5), 1);
    EXPECT_EQ(app->PreTranslateMessage(msg), 1);
    EXPECT_EQ(extension.idles, (std::vector<int>{5}));
    EXPECT_EQ(extension.messages, 1);
    // The window's activation: only a plain one counts as active, a click's does not.
    for (uint32_t state : {ovui::WA_ACTIVE, ovui::WA_CLICKACTIVE, ovui::WA_INACTIVE})
        Main()->sendMessage(ovui::WM_ACTIVATE, state, 0);
    EXPECT_EQ(extension.activations, (std::vector<int>{1, 0, 0}));
    Mgr()->m_pModel->SetRunLoopExt(nullptr);
}

TEST_F(Running, TheApplicationAnswersAboutAndExit) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.modal.answer(ovui::ModalKind::Dialog, "11437", [](ovui::ModalRequest& r) -> intptr_t {
        static_cast<ovui::Dialog*>(r.window)->endDialog(ovui::IDOK);
        return 0;
    });
    for (uint32_t about : {57664u, 15359u}) Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(about, 0));
    EXPECT_EQ(Requests("11437"), 2);
    const ovui::WindowId main = Main()->id();
    Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(57665, 0));
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(main));
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Mgr(), nullptr);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(QRXUIMgrUseCount(), 0);
}

TEST_F(Running, WithoutAConfigurationInTheProgramFolderTheBuiltSamplesBesideItIsUsed) {
    const std::string sample = ov::JoinPath(m_dir, "sample");
    std::filesystem::create_directories(sample);
    std::filesystem::copy_file(m_cfg, ov::JoinPath(sample, "ORVANE.CFG"));
    AnswerLogons({});
    EXPECT_EQ(Start({}), 0);  // the logon cancelled
    EXPECT_EQ(app->m_strConfigFile, ov::JoinPath(sample, "ORVANE.CFG"));
    EXPECT_EQ(logons.size(), 1u);
    // One in the program folder comes first.
    std::filesystem::copy_file(m_cfg, ov::JoinPath(m_program, "ORVANE.CFG"));
    EXPECT_EQ(Start({}), 0);
    EXPECT_EQ(app->m_strConfigFile, ov::JoinPath(m_program, "ORVANE.CFG"));
}

// The splash window as the model's making (inside the window's creation) saw it.
struct SplashSeen {
    bool made = false, shown = false;
    std::string text;
};

class SplashWatchingWindow : public COVMainWindow {
public:
    SplashWatchingWindow(COVVelmorApp* app, SplashSeen& seen) : COVMainWindow(app), m_seen(seen) {}

protected:
    COVUdfLoader* NewModel() override {
        if (COVSplashWnd* splash = COVSplashWnd::GetCurrent()) {
            m_seen.made = splash->IsCreated();
            m_seen.shown = splash->isVisible();
        }
        return COVMainWindow::NewModel();
    }

private:
    SplashSeen& m_seen;
};

class SplashWatchingApp : public COVVelmorApp {
public:
    SplashWatchingApp(COVProductConfig* config, CStringArray tokens, std::string folder, SplashSeen& seen)
        : COVVelmorApp(config, std::move(tokens), std::move(folder)), m_seen(seen) {}

protected:
    COVMainWindow* NewMainWindow() override { return new SplashWatchingWindow(this, m_seen); }

private:
    SplashSeen& m_seen;
};

class StartUp : public ClientTest {
protected:
    std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) override {
        return std::make_unique<SplashWatchingApp>(config.get(), tokens, m_program, seen);
    }
    SplashSeen seen;
};

// The splash window is up while the main window is made and gone once the start ends; with /Q
// the label check opens its log in the log folder and builds the views.
TEST_F(StartUp, TheSplashWindowCoversTheStartAndTheLabelCheckRunsWithQ) {
    const std::string logs = ov::JoinPath(m_dir, "logs");
    std::filesystem::create_directories(logs);
    std::string error;
    auto profile = ov::Profile::Open(m_cfg, error);
    ASSERT_TRUE(profile) << error;
    ASSERT_TRUE(profile->Set("Orvane", "TempDir", logs));
    ASSERT_TRUE(profile->Save(error)) << error;
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_TRUE(seen.made);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(COVSplashWnd::GetCurrent(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(ov::JoinPath(logs, "labels.log")));
    Stop();
    seen = {};
    ASSERT_EQ(StartLoggedOn({"/Q", "labels.log"}), 1);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(COVSplashWnd::GetCurrent(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(ov::JoinPath(logs, "labels.log")));
    EXPECT_FALSE(Mgr()->m_strViewName.empty());  // the check built the views
    EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace
}  // namespace client::test
