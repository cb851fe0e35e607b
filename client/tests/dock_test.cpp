// Remote synchronisation on a sample copy: the action lists the commands build, the set-up's
// failures, the state texts of the status bar, the close's wait and save, the re-logon's refusal,
// the initialisation dialog and the change of position. The library is ours, loaded by name;
// its sessions are scripted per test (dockui.ini in the client root) and stepped by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/dock_dialogs.h"
#include "client/dock_session_dlg.h"
#include "client/position_dlg.h"
#include "client/status_bar.h"
#include "client/tests/client_fixture.h"
#include "datamgr/model/data_source.h"
#include "outside/dockui/dockui.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/progress_ctrl.h"

namespace client::test {
namespace {

// A main window that loads the library from a folder of the tests' variants when told.
class VariantWindow : public COVMainWindow {
public:
    VariantWindow(COVVelmorApp* app, const std::string* variant) : COVMainWindow(app), m_variant(variant) {}

protected:
    std::unique_ptr<ov::Library> LoadSyncLibrary(const std::string& name, std::string& error) override {
        if (m_variant->empty()) return COVMainWindow::LoadSyncLibrary(name, error);
        return ov::Library::LoadFrom(ov::ProgramFolder() + "/dockvariants/" + *m_variant, name, error);
    }

private:
    const std::string* m_variant;
};

class VariantApp : public COVVelmorApp {
public:
    VariantApp(COVProductConfig* config, CStringArray tokens, std::string folder, const std::string* variant)
        : COVVelmorApp(config, std::move(tokens), std::move(folder)), m_variant(variant) {}

protected:
    COVMainWindow* NewMainWindow() override { return new VariantWindow(this, m_variant); }

private:
    const std::string* m_variant;
};

class Dock : public ClientTest {
protected:
    std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) override {
        return std::make_unique<VariantApp>(config.get(), tokens, m_program, &variant);
    }
    void SetUp() override {
        ClientTest::SetUp();
        std::string error;
        // The session's script is read from the client root.
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "ClientRootDir", m_root));
        ASSERT_TRUE(profile->Save(error)) << error;
        m_lib = ov::Library::Load("dockui.dll", error);
        ASSERT_TRUE(m_lib) << error;
        m_step = m_lib->EntryAs<DCKSimulatorStepFn>("DCKSimulatorStep");
        ASSERT_NE(m_step, nullptr);
    }
    void TearDown() override {
        Finish();
        ClientTest::TearDown();
        m_lib.reset();
    }
    // The session brought to its end without the window's boxes, so the close does not wait.
    void Finish() {
        if (!Main() || !Sync()) return;
        for (int i = 0; i < 200 && Sync()->GetState() != 'F'; ++i) {
            const char state = Sync()->GetState();
            if (state == 'X') Sync()->Start();
            if (state == 'E') Sync()->Continue();
            if (DCKAction* current = state == 'I' ? Sync()->GetCurrentAction() : nullptr) {
                current->Confirm(1);
                current->AnswerInput(1, 1);
                current->Acknowledge(1);
            }
            m_step(Sync());
        }
        env.pump();
    }
    void End() {
        Finish();
        Stop();
    }
    // The session's script in the client root; manual steps unless the script says otherwise.
    void Script(const std::string& text, int period = 0) {
        std::ofstream(ov::JoinPath(m_root, "dockui.ini")) << "[Session]\nPeriod=" << period << "\n" << text;
    }
    void StartDock(int autostart = 0) {
        ASSERT_EQ(StartLoggedOn(), 1);
        env.pump();
        COVPrfVelmor* prefs = Mgr()->GetPrefs();
        ASSERT_NE(prefs, nullptr);
        prefs->SetDockAutoStart(autostart);
        prefs->SetDockConnSetup("MSDIALUP:Office");
        ASSERT_TRUE(config->LookupDataSource(config->m_dataSourceName.c_str(), source) && source);
        source->m_dockConnString = "ENG=hq;UID=MOBILE";
        source->m_dockTxnsPerCommit = 25;
    }
    DCKDockUI* Sync() const { return Main()->GetSyncObject(); }
    COVDockSessionDlg* Window() const { return Main()->GetSyncSessionDlg(); }
    // One step of the session, then what it posted delivered.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) m_step(Sync());
        env.pump();
    }
    void Synchronize(bool shift = false) {
        if (shift) env.keyDown(ovui::VK_SHIFT, ovui::test::kShift);
        Command(15358);
        if (shift) env.keyUp(ovui::VK_SHIFT);
        env.pump();
    }
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (DCKAction* a = Sync()->FirstAction(0); a; a = Sync()->NextAction(0, a)) kinds.push_back(a->GetKind());
        return kinds;
    }
    std::string Local(uint16_t id) const {
        std::string text;
        ov::LoadString(id, text);
        return text.substr(0, text.find('\n'));
    }
    std::string PaneText() const {
        return Main()->m_pStatusBar->getPaneText(Main()->m_pStatusBar->commandToIndex(COVStatusBar::kSyncPane));
    }

    std::string variant;
    COVDataSource* source = nullptr;
    DCKSimulatorStepFn m_step = nullptr;

private:
    std::unique_ptr<ov::Library> m_lib;
};

TEST_F(Dock, TheSynchronisationRunIsBuiltInOrderWithItsParameters) {
    Script("");
    StartDock(0);
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    EXPECT_EQ(Main()->GetSyncMode(), 'D');
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 2, 11, 9, 5, 6, 17, 12, 13, 14, 6, 7, 8, 15, 16, 3, 4}));
    std::vector<int> active;
    for (DCKAction* a = Sync()->FirstAction(0); a; a = Sync()->NextAction(0, a)) active.push_back(a->IsActive());
    EXPECT_EQ(active, (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1}));
    char conn[256], setup[256];
    Sync()->FirstAction(5)->GetConnection(conn, setup);
    EXPECT_STREQ(conn, "ENG=hq;UID=MOBILE");
    EXPECT_STREQ(setup, "MSDIALUP:Office");
    long txns = 0, second = -1;
    Sync()->FirstAction(15)->GetParameters(&txns, &second);
    EXPECT_EQ(txns, 25);
    // Autostart 0: the pause waits for the user, whose window shows.
    EXPECT_TRUE(Sync()->FirstAction(9)->IsEnabled());
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    char name[100];
    ASSERT_EQ(Sync()->GetSettings(name, sizeof name, nullptr, 0), 0);
    EXPECT_EQ(name, config->m_dataSourceName);
}

TEST_F(Dock, AutostartRunsHiddenUnlessShiftIsHeld) {
    struct Case {
        const char* what;
        bool shift;
        int pauseEnabled;
        bool shown;
    } cases[] = {{"auto start", false, 0, false}, {"Shift held", true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("");
        StartDock(1);
        Synchronize(c.shift);
        ASSERT_NE(Sync(), nullptr);
        EXPECT_EQ(Sync()->FirstAction(9)->IsEnabled(), c.pauseEnabled);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Window()->isVisible(), c.shown);
        End();
    }
}

TEST_F(Dock, TheFirstInitialisationBuildsItsFourActions) {
    Script("");
    StartDock(0);
    env.modal.answer(ovui::ModalKind::Dialog, "15068", [](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *static_cast<COVDockInitDlg*>(r.window);
        dlg.getDlgItem(COVDockInitDlg::kRepeatId)->setText("Secret");
        dlg.getDlgItem(COVDockInitDlg::kPasswordId)->setText("secret  ");
        dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVDockInitDlg::kOkId, 0));
        return dlg.ended() ? ovui::IDOK : ovui::IDCANCEL;
    });
    Main()->sendMessage(COVMainWindow::kMsgDockConnect);
    env.pump();
    ASSERT_NE(Sync(), nullptr);
    EXPECT_EQ(Main()->GetSyncMode(), 'I');
    EXPECT_EQ(Kinds(), (std::vector<int>{5, 6, 17, 8}));
    long mode = 0, second = -1;
    Sync()->FirstAction(17)->GetParameters(&mode, &second);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(second, 0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
}

TEST_F(Dock, SetUpFailuresAreShownAndLeaveNoObject) {
    struct Case {
        const char* variant;
        const char* shown;  // a part of the error or box text
        bool box;           // the fixed English box, else the frame manager's error
        bool libraryKept;
    } cases[] = {
        {"missing", "dockui.dll", false, false},
        {"init_fails", "dockui.dll", false, false},
        {"no_create", "Unable to find CreateUI entry point", true, true},
        {"create_fails", "Failed to create dockUI", true, true},
        {"no_object", "Unable to create dockUI", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Script("");
        StartDock(0);
        variant = c.variant;
        errors.clear();
        if (c.box) env.prompt.script(ovui::IDOK);
        const size_t boxes = env.prompt.boxes.size();
        Synchronize();
        EXPECT_EQ(Sync(), nullptr);
        EXPECT_EQ(Main()->GetSyncMode(), 0);
        if (c.box) {
            ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
            EXPECT_EQ(env.prompt.boxes.back().text, c.shown);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.shown), std::string::npos) << errors[0];
        }
        Stop();
        variant.clear();
    }
}

TEST_F(Dock, AFailingAddDestroysTheObjectAndTheNextCommandBuildsAgain) {
    Script("FailAddAction=5\n");
    StartDock(0);
    Synchronize();
    EXPECT_EQ(Sync(), nullptr);
    EXPECT_EQ(Main()->GetSyncMode(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("kind 5"), std::string::npos) << errors[0];
    Script("");
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    EXPECT_EQ(Main()->GetSyncMode(), 'D');
    EXPECT_EQ(Kinds().size(), 17u);
}

TEST_F(Dock, ASecondCommandShowsTheRunAndAFinishedOneRestartsTheSameList) {
    Script("");
    StartDock(1);
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    DCKAction* first = Sync()->FirstAction(0);
    Step();
    EXPECT_TRUE(Sync()->IsRunning());
    EXPECT_FALSE(Window()->isVisible());
    Synchronize(true);
    EXPECT_EQ(Sync()->FirstAction(0), first);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_NE(Sync()->GetCurrentAction(), nullptr) << "the run goes on, not restarted";
    Step(20);
    ASSERT_EQ(Sync()->GetState(), 'F');
    Synchronize();
    EXPECT_EQ(Sync()->FirstAction(0), first);
    EXPECT_TRUE(Sync()->IsRunning());
    EXPECT_EQ(Sync()->GetCurrentAction(), nullptr);
}

TEST_F(Dock, StateTextsFollowTheStateAndTheCurrentAction) {
    // Steps from the start of the run (auto start: the pause is passed over).
    struct Case {
        const char* what;
        const char* script;
        int steps;
        bool stop;
        int text, anim;
    } cases[] = {
        {"running, no current action", "", 0, false, -1, 15382},
        {"running the first step", "", 1, false, -1, 15382},
        {"connecting", "", 3, false, 15384, 15384},
        {"committing", "", 12, false, -1, 15383},
        {"input for a question", "[Kind 17]\nQuestion=O\n", 6, false, 15404, 15404},
        {"stopped", "", 1, true, 15402, 15402},
        {"finished", "", 20, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script);
        StartDock(1);
        Synchronize();
        ASSERT_NE(Sync(), nullptr);
        if (std::string(c.script).find("Question") != std::string::npos) env.prompt.script(ovui::IDYES);
        for (int i = 0; i < c.steps; ++i) m_step(Sync());
        if (c.stop) {
            Sync()->Stop(1);
            env.prompt.script(ovui::IDOK);  // the window tells the stop
            m_step(Sync());
        }
        // The text before the state message is handled (a question is answered in its handling).
        EXPECT_EQ(Main()->GetSyncStateText(1), c.text);
        EXPECT_EQ(Main()->GetSyncStateText(0), c.anim);
        env.pump();
        End();
    }
}

TEST_F(Dock, ThePauseAndAnErrorGiveTheirTexts) {
    Script("[Kind 1]\nFail=1\nErrorCode=42\nError1=3,1,The server is busy\n");
    StartDock(0);
    Synchronize();
    m_step(Sync());
    EXPECT_EQ(Sync()->GetState(), 'E');
    EXPECT_EQ(Main()->GetSyncStateText(1), 15402);
    // The window shows the error and, not on a connection, stops the session, which tells it.
    env.prompt.script(ovui::IDOK);
    env.pump();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The server is busy"), std::string::npos) << errors[0];
    EXPECT_EQ(Sync()->GetState(), 'X');
    EXPECT_FALSE(Window()->isVisible());

    End();
    Script("");
    StartDock(0);
    Synchronize();
    Step(4);
    EXPECT_EQ(Sync()->GetState(), 'I');
    EXPECT_EQ(Main()->GetSyncStateText(1), 15403);
    EXPECT_EQ(PaneText(), Local(15403));
}

TEST_F(Dock, ThePaneAndTheProgressFollowTheStateMessages) {
    Script("[Kind 6]\nEstimate=100\nSteps=4\n");
    StartDock(1);
    Synchronize();
    Step(5);  // the first send a quarter done
    EXPECT_EQ(Sync()->GetCurrentAction()->GetKind(), 6);
    ASSERT_NE(Main()->m_pStatusBar->m_pProgressCtrl, nullptr);
    EXPECT_TRUE(Main()->m_pStatusBar->m_pProgressCtrl->isVisible());
    // Two sends of 100 s, the first a quarter done: 25 of 200.
    EXPECT_EQ(Window()->m_nTotal, 200u);
    EXPECT_EQ(Window()->m_nRemaining, 175u);
    EXPECT_EQ(Main()->m_pStatusBar->m_pProgressCtrl->getPos(), 12);
    Step(20);
    EXPECT_EQ(Sync()->GetState(), 'F');
    EXPECT_FALSE(Main()->m_pStatusBar->m_pProgressCtrl->isVisible());
    EXPECT_EQ(PaneText(), "");
}

TEST_F(Dock, UnknownEstimatesGiveNoProgress) {
    Script("");
    StartDock(1);
    Synchronize();
    Step(2);
    EXPECT_EQ(Window()->m_nTotal, 0u);
    EXPECT_EQ(Main()->m_pStatusBar->m_pProgressCtrl->getPos(), 0);
}

TEST_F(Dock, DockedClientsShowNoSynchronisation) {
    Script("");
    StartDock(1);
    const std::string pane = PaneText();
    config->m_bDocked = 1;
    EXPECT_FALSE(Update(15358).enabled);
    EXPECT_FALSE(Update(15381).enabled);
    // A session made all the same (the command's row runs when sent) leaves the pane alone.
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    Step(3);
    ASSERT_EQ(Main()->GetSyncStateText(1), 15384);
    EXPECT_EQ(PaneText(), pane);
    config->m_bDocked = 0;
    EXPECT_TRUE(Update(15358).enabled);
    EXPECT_TRUE(Update(15381).enabled);
}

TEST_F(Dock, EveryChangeReachesTheWindowAsAPostedStateMessage) {
    Script("", 1);
    StartDock(1);
    env.log().clear();
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    while (!Sync()->HasEnded()) {
        env.pump();
        std::this_thread::yield();
    }
    // The session's thread is done posting once it has ended and called back.
    DCKDockUI* session = Sync();
    m_step(session);
    env.pump();
    using Entry = ovui::test::Log::Entry;
    const int posted = env.log().count(Entry::Posted, COVMainWindow::kMsgDockState);
    EXPECT_GE(posted, 17);
    // Each was delivered by the user-interface thread's pump, which refreshed the window.
    EXPECT_EQ(env.log().count(Entry::Sent, COVMainWindow::kMsgDockState), posted);
    EXPECT_GT(Window()->m_nRefreshes, posted);
}

TEST_F(Dock, TipsOfThePanesComeFromTheSession) {
    Script("[Kind 1]\nName=Check the database\nSteps=3\n");
    StartDock(1);
    EXPECT_EQ(Main()->SyncPaneTip(), Local(15358));
    EXPECT_EQ(Main()->ProgressPaneTip(), "");
    Synchronize();
    Step();
    EXPECT_EQ(Main()->SyncPaneTip(), "Check the database: 1 of 3");
    EXPECT_EQ(Main()->ProgressPaneTip(), "Time remaining: 00:00:00");
}

// ---- the close

TEST_F(Dock, ARunningSessionAsksAtCloseAndIsWaitedFor) {
    Script("[Kind 3]\nSteps=50\n");
    StartDock(1);
    Synchronize();
    Step(3);
    // No keeps the client open.
    env.prompt.script(ovui::IDNO);
    Main()->sendMessage(ovui::WM_CLOSE);
    ASSERT_NE(Main(), nullptr);
    EXPECT_TRUE(Sync()->IsRunning());
    // Yes stops the session; the wait ends within a tick of its end.
    int ticks = -1;
    env.modal.answer(ovui::ModalKind::Dialog, "15036", [this, &ticks](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *static_cast<ovui::Dialog*>(r.window);
        env.advance(200);
        env.pump();
        EXPECT_FALSE(dlg.ended()) << "the session has not ended yet";
        m_step(Main()->GetSyncObject());
        for (ticks = 0; !dlg.ended() && ticks < 5; ++ticks) {
            env.advance(200);
            env.pump();
        }
        return ovui::IDOK;
    });
    env.prompt.script(ovui::IDYES);
    env.prompt.script(ovui::IDOK);  // the window's report of the stop
    const size_t boxes = env.prompt.boxes.size();
    Main()->sendMessage(ovui::WM_CLOSE);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_GE(env.prompt.boxes.size(), boxes + 1);
}

TEST_F(Dock, AStoppingSessionIsWaitedForWithoutAsking) {
    Script("[Kind 3]\nSteps=50\n");
    StartDock(1);
    Synchronize();
    Step();
    Sync()->Stop(1);
    env.modal.answer(ovui::ModalKind::Dialog, "15036", [this](ovui::ModalRequest& r) -> intptr_t {
        m_step(Main()->GetSyncObject());
        env.advance(200);
        env.pump();
        return static_cast<ovui::Dialog*>(r.window)->ended() ? ovui::IDOK : ovui::IDCANCEL;
    });
    env.prompt.script(ovui::IDOK);  // the window's report of the stop, shown while waiting
    const size_t boxes = env.prompt.boxes.size();
    Main()->sendMessage(ovui::WM_CLOSE);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Requests("15036"), 1);
    for (size_t i = boxes; i < env.prompt.boxes.size(); ++i)
        EXPECT_EQ(env.prompt.boxes[i].text.find("Stop it and close"), std::string::npos);
}

TEST_F(Dock, TheCloseSavesTheSessionsOptions) {
    struct Case {
        const char* what;
        const char* connString;  // the session's, at close
        const char* written;     // in the configuration afterwards
    } cases[] = {
        {"unchanged", "ENG=hq;UID=MOBILE", nullptr},
        {"changed", "ENG=branch;UID=MOBILE;PWD=Tiger9", "ENG=branch;UID=MOBILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("");
        StartDock(1);
        const std::string section = source->GetName();
        std::string error;
        const std::string before = ov::Profile::Open(m_cfg, error)->Get(section, "DockConnString");
        Synchronize();
        Step(20);
        ASSERT_EQ(Sync()->GetState(), 'F');
        Sync()->FirstAction(5)->SetConnection(c.connString, "MSDIALUP:Home");
        Sync()->SetRetrievePublishedFiles(1);
        Main()->sendMessage(ovui::WM_CLOSE);
        ASSERT_EQ(Main(), nullptr);
        auto cfg = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(cfg) << error;
        EXPECT_EQ(cfg->Get(section, "DockConnString"), c.written ? c.written : before);
        Stop();
        // The preferences the next start reads.
        ASSERT_EQ(StartLoggedOn(), 1);
        std::string setup;
        Mgr()->GetPrefs()->GetDockConnSetup(setup);
        EXPECT_EQ(setup, "MSDIALUP:Home");
        EXPECT_EQ(Mgr()->GetPrefs()->GetDockRtrvPublishedDocs(), 1);
        Stop();
    }
}

TEST_F(Dock, AutostartFollowsThePauseAndTheReconnectIsRefused) {
    Script("[Kind 3]\nSteps=50\n");
    StartDock(0);
    Synchronize();
    Step();
    // A re-logon while the session runs is refused.
    env.prompt.script(ovui::IDOK);
    EXPECT_EQ(Main()->SyncRefusesReconnect(), 1);
    EXPECT_EQ(env.prompt.boxes.back().text, Local(21253));
    Sync()->FirstAction(9)->SetEnabled(0);
    Sync()->Stop(1);
    env.prompt.script(ovui::IDOK);  // the stop told, once
    Step();
    EXPECT_EQ(Sync()->GetState(), 'X');
    // Stopped and ended: neither the re-logon nor the close is held up.
    EXPECT_EQ(Main()->SyncRefusesReconnect(), 0);
    Main()->sendMessage(ovui::WM_CLOSE);
    ASSERT_EQ(Main(), nullptr);
    Stop();
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Mgr()->GetPrefs()->GetDockAutoStart(), 1);
}

// ---- the dialogs

TEST_F(Dock, TheInitialisationDialogChecksItsTexts) {
    struct Case {
        const char* user;
        const char* login;
        const char* password;
        const char* repeat;
        uint16_t message;  // 0: accepted
    } cases[] = {
        {"", "MOBILE", "pw", "pw", 21232},  {"Ann", "", "pw", "pw", 21247},   {"Ann", "MOBILE", " ", "pw", 21240},
        {"Ann", "MOBILE", "pw", "  ", 21233}, {"Ann", "MOBILE", "pw", "px", 21241}, {"ann ", "mobile", "Pw ", "pW", 0},
    };
    ASSERT_EQ(StartLoggedOn(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        COVDockInitDlg dlg(1, Main());
        std::string repeatAfter = "-";
        env.modal.answer(ovui::ModalKind::Dialog, "15068", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& d = *static_cast<COVDockInitDlg*>(r.window);
            d.getDlgItem(COVDockInitDlg::kUserNameId)->setText(c.user);
            d.getDlgItem(COVDockInitDlg::kLoginNameId)->setText(c.login);
            d.getDlgItem(COVDockInitDlg::kPasswordId)->setText(c.password);
            d.getDlgItem(COVDockInitDlg::kRepeatId)->setText(c.repeat);
            d.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVDockInitDlg::kOkId, 0));
            repeatAfter = d.getDlgItem(COVDockInitDlg::kRepeatId)->text();
            return d.ended() ? ovui::IDOK : ovui::IDCANCEL;
        });
        if (c.message) env.prompt.script(ovui::IDOK);
        const size_t boxes = env.prompt.boxes.size();
        const int result = dlg.doModal();
        if (c.message) {
            EXPECT_EQ(result, ovui::IDCANCEL) << "the dialog stays open";
            ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
            EXPECT_EQ(env.prompt.boxes.back().text, Local(c.message));
            if (c.message == 21241) EXPECT_EQ(repeatAfter, "");
        } else {
            EXPECT_EQ(result, ovui::IDOK);
            EXPECT_EQ(dlg.m_strUserName, "ANN");
            EXPECT_EQ(dlg.m_strLoginName, "MOBILE");
            EXPECT_EQ(dlg.m_strPassword, "PW");
        }
    }
}

TEST_F(Dock, TheInitialisationDialogHidesTheRepetitionWithoutConfirmMode) {
    ASSERT_EQ(StartLoggedOn(), 1);
    COVDockInitDlg dlg(0, Main());
    bool hidden = false;
    env.modal.answer(ovui::ModalKind::Dialog, "15068", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& d = *static_cast<COVDockInitDlg*>(r.window);
        d.show(ovui::SW_SHOW);
        hidden = !d.getDlgItem(COVDockInitDlg::kRepeatId)->isVisible() &&
                 !d.getDlgItem(COVDockInitDlg::kRepeatLabelId)->isVisible();
        return ovui::IDCANCEL;
    });
    dlg.doModal();
    EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace client::test
