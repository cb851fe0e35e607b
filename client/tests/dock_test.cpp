// Remote synchronisation on a sample copy: the action lists the commands build, the set-up's
// failures, the state texts of the status bar, the close's wait and save, the re-logon's refusal,
// the initialisation dialog and the change of position. The library is ours, loaded by name;
// its sessions are scripted per test (dockui.ini in the client root) and stepped by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/dock_dialogs.h"
#include "client/dock_session_dlg.h"
#include "client/position_dlg.h"
#include "client/script_paused_dlg.h"
#include "client/status_bar.h"
#include "client/tests/client_fixture.h"
#include "datamgr/model/data_source.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/resources.h"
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
    // Keeps a pointer to the fixture's string, not a copy, so a test can name a variant after the
    // client has started and the next synchronisation command still picks it up.
    VariantWindow(COVVelmorApp* app, const std::string* variant) : COVMainWindow(app), m_variant(variant) {}

protected:
    // Reads the variant at the moment of loading. An empty one takes the base's ordinary path;
    // with "init_fails", for instance, the library of the same name comes from
    // dockvariants/init_fails under the program folder.
    std::unique_ptr<ov::Library> LoadSyncLibrary(const std::string& name, std::string& error) override {
        if (m_variant->empty()) return COVMainWindow::LoadSyncLibrary(name, error);
        return ov::Library::LoadFrom(ov::ProgramFolder() + "/dockvariants/" + *m_variant, name, error);
    }

private:
    // Not owned: it points at the fixture's member, which has to outlive the window.
    const std::string* m_variant;
};

// Exists only to carry the variant's address to the main window, which the application makes
// through NewMainWindow.
class VariantApp : public COVVelmorApp {
public:
    VariantApp(COVProductConfig* config, CStringArray tokens, std::string folder, const std::string* variant)
        : COVVelmorApp(config, std::move(tokens), std::move(folder)), m_variant(variant) {}

protected:
    COVMainWindow* NewMainWindow() override { return new VariantWindow(this, m_variant); }

private:
    const std::string* m_variant;
};

// A test writes the session's script, starts the client with StartDock, gives the command with
// Synchronize and then moves the session on with Step or m_step. The script has to be written
// before the command, as the session is made while the command is handled. A test that starts the
// client several times calls End or Stop between the rounds.
class Dock : public ClientTest {
protected:
    // Hands over the address of the variant, so assigning to it later changes what the running
    // client loads.
    std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) override {
        return std::make_unique<VariantApp>(config.get(), tokens, m_program, &variant);
    }
    // The base's set-up comes first because the profile path and the client root used below are
    // its members. The profile is saved here, before a test starts the client.
    void SetUp() override {
        ClientTest::SetUp();
        std::string error;
        // The session's script is read from the client root.
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "ClientRootDir", m_root));
        ASSERT_TRUE(profile->Save(error)) << error;
        // The fixture loads the library for itself to reach the step function, and holds it for
        // the whole test since m_step points into it.
        m_lib = ov::Library::Load("dockui.dll", error);
        ASSERT_TRUE(m_lib) << error;
        m_step = m_lib->EntryAs<DCKSimulatorStepFn>("DCKSimulatorStep");
        ASSERT_NE(m_step, nullptr);
    }
    // The session is finished first, while the main window still exists, so the base's clean-up
    // meets no running session that would ask or wait. The library goes last, after everything
    // that may still call into it.
    void TearDown() override {
        Finish();
        ClientTest::TearDown();
        m_lib.reset();
    }
    // The session brought to its end without the window's boxes, so the close does not wait.
    void Finish() {
        // A test may have closed the main window already. Sync() goes through Main(), so Main()
        // has to be checked first.
        if (!Main() || !Sync()) return;
        // The bound of 200 steps keeps a session that never reaches 'F' from hanging the tests.
        for (int i = 0; i < 200 && Sync()->GetState() != 'F'; ++i) {
            const char state = Sync()->GetState();
            // Each state that holds the session up is released directly on the session: a stopped
            // one is started, one in error continues, and one waiting for input gets all three
            // kinds of answer, so the loop need not know which of them it waits for.
            if (state == 'X') Sync()->Start();
            if (state == 'E') Sync()->Continue();
            // The current action is asked for only in state 'I'; in the other states the pointer
            // is null and the block is passed over.
            if (DCKAction* current = state == 'I' ? Sync()->GetCurrentAction() : nullptr) {
                current->Confirm(1);
                current->AnswerInput(1, 1);
                current->Acknowledge(1);
            }
            m_step(Sync());
        }
        // Pumped only after the loop: the messages posted on the way are handled when the session
        // has already moved on, so the window finds no error or question left to show.
        env.pump();
    }
    void End() {
        Finish();
        Stop();
    }
    // The session's script in the client root; manual steps unless the script says otherwise.
    void Script(const std::string& text, int period = 0) {
        // Truncates the file, so each call replaces the script before it, and the temporary stream
        // is closed at the end of the statement. The text follows the Period line directly: keys
        // ahead of its first section header, such as FailAddAction=5, therefore belong to
        // [Session].
        std::ofstream(ov::JoinPath(m_root, "dockui.ini")) << "[Session]\nPeriod=" << period << "\n" << text;
    }
    // The preferences and the data source are changed in the running client, after the logon and
    // before the command that reads them. A failed assertion here leaves only this helper; the
    // test that called it goes on.
    void StartDock(int autostart = 0) {
        ASSERT_EQ(StartLoggedOn(), 1);
        env.pump();
        COVPrfVelmor* prefs = Mgr()->GetPrefs();
        ASSERT_NE(prefs, nullptr);
        prefs->SetDockAutoStart(autostart);
        prefs->SetDockConnSetup("MSDIALUP:Office");
        ASSERT_TRUE(config->LookupDataSource(config->m_dataSourceName.c_str(), source) && source);
        // Set in memory only, not in the configuration file. The run's test finds these values
        // again: the string on the action of kind 5 and the 25 on the one of kind 15.
        source->m_dockConnString = "ENG=hq;UID=MOBILE";
        source->m_dockTxnsPerCommit = 25;
    }
    // Needs a main window; after a close, check Main() before calling this. The result is null
    // while there is no session.
    DCKDockUI* Sync() const { return Main()->GetSyncObject(); }
    COVDockSessionDlg* Window() const { return Main()->GetSyncSessionDlg(); }
    // One step of the session, then what it posted delivered.
    void Step(int n = 1) {
        // All n steps are taken before the pump, so the window handles the posted messages with
        // the session already in its last state. A test that needs the moment between a step and
        // its handling calls m_step itself.
        for (int i = 0; i < n; ++i) m_step(Sync());
        env.pump();
    }
    // Pumps while the session steps on its own period; once it has ended, a step asked of it
    // returns after the end's callback, so all it posted is delivered.
    void PumpToEnd() {
        // Only for a script with a period of its own. With period 0 nothing steps the session here
        // and the loop would not end.
        while (!Sync()->HasEnded()) {
            env.pump();
            std::this_thread::yield();
        }
        m_step(Sync());
        env.pump();
    }
    // Shift is down only while the command itself is handled; it is up again before the posted
    // messages are pumped. What depends on it must be decided inside the command.
    void Synchronize(bool shift = false) {
        if (shift) env.keyDown(ovui::VK_SHIFT, ovui::test::kShift);
        Command(15358);
        if (shift) env.keyUp(ovui::VK_SHIFT);
        env.pump();
    }
    // Kind 0 matches every action, so this walks the whole list in order, while FirstAction(5)
    // finds the first of kind 5.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (DCKAction* a = Sync()->FirstAction(0); a; a = Sync()->NextAction(0, a)) kinds.push_back(a->GetKind());
        return kinds;
    }
    // Cuts the resource string at its first line break. Without one, find gives npos and the whole
    // text is returned.
    std::string Local(uint16_t id) const {
        std::string text;
        ov::LoadString(id, text);
        return text.substr(0, text.find('\n'));
    }
    // The pane is found by its command, so the tests do not depend on its place in the bar.
    std::string PaneText() const {
        return Main()->m_pStatusBar->getPaneText(Main()->m_pStatusBar->commandToIndex(COVStatusBar::kSyncPane));
    }

    // Empty means the ordinary library. A test that sets it clears it again before its next round.
    std::string variant;
    // Null until StartDock has looked it up; each StartDock looks it up afresh.
    COVDataSource* source = nullptr;
    // Steps one session once. With period 0 nothing else moves the session, which makes the step
    // counts of the tests exact.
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
    // Read against the kinds above, the zeros stand at 5, 12, 13, 14 and 15. Active is not the
    // same as enabled: the connection, kind 5, is inactive here and still becomes the current
    // action during a run.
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
    // 0 reports success. The session has to be set up with the configured data source's name.
    ASSERT_EQ(Sync()->GetSettings(name, sizeof name, nullptr, 0), 0);
    EXPECT_EQ(name, config->m_dataSourceName);
}

// Holding Shift overrides the autostart preference for one command: the pause is enabled as if
// autostart were off, and the window shows.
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
        // The client is stopped after each round, since the next one writes its script and starts
        // from a fresh logon.
        End();
    }
}

TEST_F(Dock, TheFirstInitialisationBuildsItsFourActions) {
    Script("");
    StartDock(0);
    // The answer has to be registered before the message is sent, because it runs inside the
    // dialog's modal loop. It plays the user on the live dialog.
    env.modal.answer(ovui::ModalKind::Dialog, "15068", [](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *static_cast<COVDockInitDlg*>(r.window);
        // The two entries differ in case and in trailing blanks and are accepted all the same:
        // both are trimmed and put into capitals before they are compared. The two names are left
        // as the dialog opened with them.
        dlg.getDlgItem(COVDockInitDlg::kRepeatId)->setText("Secret");
        dlg.getDlgItem(COVDockInitDlg::kPasswordId)->setText("secret  ");
        dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVDockInitDlg::kOkId, 0));
        // Returning IDCANCEL when OK was refused ends the modal call without accepting, so a
        // refusal shows as a missing session instead of a hang.
        return dlg.ended() ? ovui::IDOK : ovui::IDCANCEL;
    });
    Main()->sendMessage(COVMainWindow::kMsgDockConnect);
    env.pump();
    ASSERT_NE(Sync(), nullptr);
    // 'I' marks an initialisation, 'D' an ordinary run. An initialisation has only four actions,
    // and none of them is the pause of kind 9.
    EXPECT_EQ(Main()->GetSyncMode(), 'I');
    EXPECT_EQ(Kinds(), (std::vector<int>{5, 6, 17, 8}));
    long mode = 0, second = -1;
    // The buffers start at 0 and -1, so the expected 1 and 0 can only come from the call.
    Sync()->FirstAction(17)->GetParameters(&mode, &second);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(second, 0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
}

// Whatever stage of the set-up fails, the window has to end with no session object and mode 0, the
// state from which the next command can start again. Two ways of reporting are told apart: the
// load failures go through the frame manager's errors, the later ones through a message box with a
// fixed text.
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
        // Set after the start: the main window exists already and reads the variant through its
        // pointer when the command loads the library.
        variant = c.variant;
        // Errors noted during the start would otherwise be counted with the one expected below.
        errors.clear();
        if (c.box) env.prompt.script(ovui::IDOK);
        const size_t boxes = env.prompt.boxes.size();
        Synchronize();
        EXPECT_EQ(Sync(), nullptr);
        EXPECT_EQ(Main()->GetSyncMode(), 0);
        if (c.box) {
            // Exactly one box more than before, so a failure is not reported twice.
            ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
            EXPECT_EQ(env.prompt.boxes.back().text, c.shown);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.shown), std::string::npos) << errors[0];
        }
        // Stop is enough here, as there is no session to bring to its end.
        Stop();
        variant.clear();
    }
}

TEST_F(Dock, AFailingAddDestroysTheObjectAndTheNextCommandBuildsAgain) {
    // Adding the actions breaks off part-way. The half-built session must not be kept, because a
    // later command would take it for a finished set-up.
    Script("FailAddAction=5\n");
    StartDock(0);
    Synchronize();
    EXPECT_EQ(Sync(), nullptr);
    EXPECT_EQ(Main()->GetSyncMode(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("kind 5"), std::string::npos) << errors[0];
    // The client is not restarted: the new script takes effect because the second command makes a
    // new session, with all 17 actions.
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
    // The address of the first action serves as the list's identity: if it is the same later, the
    // list was not built again.
    DCKAction* first = Sync()->FirstAction(0);
    Step();
    EXPECT_TRUE(Sync()->IsRunning());
    EXPECT_FALSE(Window()->isVisible());
    // While the session runs, the command only brings up its window, here because Shift is held;
    // the run keeps its place.
    Synchronize(true);
    EXPECT_EQ(Sync()->FirstAction(0), first);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_NE(Sync()->GetCurrentAction(), nullptr) << "the run goes on, not restarted";
    // The pause is off, which leaves 16 one-step actions, one of them already done, so 20 more
    // steps are ample to finish.
    Step(20);
    ASSERT_EQ(Sync()->GetState(), 'F');
    Synchronize();
    EXPECT_EQ(Sync()->FirstAction(0), first);
    // Started again but not stepped yet, so it is running and has no current action.
    EXPECT_TRUE(Sync()->IsRunning());
    EXPECT_EQ(Sync()->GetCurrentAction(), nullptr);
}

TEST_F(Dock, StateTextsFollowTheStateAndTheCurrentAction) {
    // Steps from the start of the run (auto start: the pause is passed over).
    struct Case {
        const char* what;
        const char* script;
        // A step completes a one-step action and makes the next one current. After 3 steps kinds
        // 1, 2 and 11 are done and the connection, kind 5, is current. After 12 steps (1, 2, 11,
        // 5, 6, 17, 12, 13, 14, 6, 7, 8) the commit, kind 15, is. In the question's case five
        // actions pass and the sixth step makes kind 17 ask.
        int steps;
        bool stop;
        // The ids expected from GetSyncStateText(1) and GetSyncStateText(0), in that order; -1
        // means there is nothing to show. The two can differ: while committing there is no text
        // but there is an animation.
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
        // Scripted ahead, since the box opens only when the pump below delivers the state message.
        if (std::string(c.script).find("Question") != std::string::npos) env.prompt.script(ovui::IDYES);
        // m_step and not Step, whose pump would have the window handle the state before its texts
        // are read.
        for (int i = 0; i < c.steps; ++i) m_step(Sync());
        if (c.stop) {
            // Stop only asks; the session carries it out in its next step, which is why one more
            // follows.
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

// An error gives the same text as a stopped session. The state is read before the pump because the
// window's handling of the message changes it: the error is shown, the session is stopped, and the
// window is hidden.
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

    // Ended before the script is rewritten, so the second half starts with a new session.
    End();
    Script("");
    StartDock(0);
    Synchronize();
    // With autostart off the pause counts: three steps finish kinds 1, 2 and 11, and the fourth
    // reaches kind 9, which waits in state 'I'.
    Step(4);
    EXPECT_EQ(Sync()->GetState(), 'I');
    EXPECT_EQ(Main()->GetSyncStateText(1), 15403);
    EXPECT_EQ(PaneText(), Local(15403));
}

TEST_F(Dock, ThePaneAndTheProgressFollowTheStateMessages) {
    Script("[Kind 6]\nEstimate=100\nSteps=4\n");
    StartDock(1);
    Synchronize();
    // Steps one to four finish kinds 1, 2, 11 and 5; the fifth is the first of the four steps of
    // kind 6. The script's [Kind 6] applies to both sends in the list.
    Step(5);  // the first send a quarter done
    EXPECT_EQ(Sync()->GetCurrentAction()->GetKind(), 6);
    ASSERT_NE(Main()->m_pStatusBar->m_pProgressCtrl, nullptr);
    EXPECT_TRUE(Main()->m_pStatusBar->m_pProgressCtrl->isVisible());
    // Two sends of 100 s, the first a quarter done: 25 of 200.
    EXPECT_EQ(Window()->m_nTotal, 200u);
    EXPECT_EQ(Window()->m_nRemaining, 175u);
    // 25 of 200 is 12.5 per cent, and the position is the whole part, 12.
    EXPECT_EQ(Main()->m_pStatusBar->m_pProgressCtrl->getPos(), 12);
    Step(20);
    EXPECT_EQ(Sync()->GetState(), 'F');
    EXPECT_FALSE(Main()->m_pStatusBar->m_pProgressCtrl->isVisible());
    // At the end nothing may remain of the run: the bar is hidden and the pane is empty again.
    EXPECT_EQ(PaneText(), "");
}

TEST_F(Dock, UnknownEstimatesGiveNoProgress) {
    Script("");
    StartDock(1);
    Synchronize();
    Step(2);
    // A total of 0 leaves nothing to take a percentage of, and the position has to stay at 0.
    EXPECT_EQ(Window()->m_nTotal, 0u);
    EXPECT_EQ(Main()->m_pStatusBar->m_pProgressCtrl->getPos(), 0);
}

TEST_F(Dock, DockedClientsShowNoSynchronisation) {
    Script("");
    StartDock(1);
    // Taken before any session exists, so the comparison below shows whether the run touched the
    // pane.
    const std::string pane = PaneText();
    // The commands' updates read this flag each time, so changing it takes effect without a
    // restart, in both directions.
    config->m_bDocked = 1;
    EXPECT_FALSE(Update(15358).enabled);
    EXPECT_FALSE(Update(15381).enabled);
    // A session made all the same (the command's row runs when sent) leaves the pane alone.
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    Step(3);
    // Shows that the session does have a text to display at this point, so an unchanged pane is
    // due to the docked state and not to the lack of a text.
    ASSERT_EQ(Main()->GetSyncStateText(1), 15384);
    EXPECT_EQ(PaneText(), pane);
    config->m_bDocked = 0;
    EXPECT_TRUE(Update(15358).enabled);
    EXPECT_TRUE(Update(15381).enabled);
}

TEST_F(Dock, EveryChangeReachesTheWindowAsAPostedStateMessage) {
    // Period 1 makes the session step by itself, so its callbacks run alongside the pump; the
    // counts below are therefore lower bounds, not exact numbers.
    Script("", 1);
    StartDock(1);
    using Entry = ovui::test::Log::Entry;
    // The command starts the session before it appends the list, so a run on a short period may
    // finish on part of it; whatever that run called back is posted and delivered all the same.
    env.log().clear();
    Synchronize();
    ASSERT_NE(Sync(), nullptr);
    // Everything posted has to be delivered before the log is read, or the posted and the sent
    // counts could differ merely by timing.
    PumpToEnd();
    ASSERT_EQ(Sync()->GetState(), 'F');
    const int first = env.log().count(Entry::Posted, COVMainWindow::kMsgDockState);
    EXPECT_GE(first, 3);  // the list's changes, the finishing step, the step asked at the end
    EXPECT_EQ(env.log().count(Entry::Sent, COVMainWindow::kMsgDockState), first);
    EXPECT_EQ(PaneText(), "");
    // Started again on the whole list: the start, then every enabled action in a step of its own.
    env.log().clear();
    Synchronize();
    PumpToEnd();
    ASSERT_EQ(Sync()->GetState(), 'F');
    int enabled = 0;
    for (DCKAction* a = Sync()->FirstAction(0); a; a = Sync()->NextAction(0, a)) enabled += a->IsEnabled();
    // All 17 actions but the pause, which autostart turned off.
    EXPECT_EQ(enabled, 16);
    const int posted = env.log().count(Entry::Posted, COVMainWindow::kMsgDockState);
    // At least 17: one message for the start and one for each of the 16 enabled actions.
    EXPECT_GE(posted, enabled + 1);
    // Each was delivered by the user-interface thread's pump, which refreshed the window.
    EXPECT_EQ(env.log().count(Entry::Sent, COVMainWindow::kMsgDockState), posted);
    EXPECT_GT(Window()->m_nRefreshes, posted);
    EXPECT_EQ(PaneText(), "");
    EXPECT_FALSE(Main()->m_pStatusBar->m_pProgressCtrl->isVisible());
}

TEST_F(Dock, TipsOfThePanesComeFromTheSession) {
    Script("[Kind 1]\nName=Check the database\nSteps=3\n");
    StartDock(1);
    // Without a session the pane's tip falls back to the command's own text, and the progress pane
    // has none.
    EXPECT_EQ(Main()->SyncPaneTip(), Local(15358));
    EXPECT_EQ(Main()->ProgressPaneTip(), "");
    Synchronize();
    Step();
    // The tip is made of the action's name and its finished steps. No estimate is scripted, so the
    // remaining time reads zero.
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
        // A tick before the session has ended must leave the waiting dialog open.
        env.advance(200);
        env.pump();
        EXPECT_FALSE(dlg.ended()) << "the session has not ended yet";
        m_step(Main()->GetSyncObject());
        // Counts the ticks after the step that carries out the stop. One advance of 200 is
        // expected to close the dialog, so ticks becomes 1; the limit of 5 ends the loop if it
        // stays open.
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
    // The start value -1 would remain if the waiting dialog had not appeared at all.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Main(), nullptr);
    // At least the question was shown; the report of the stop may come on top of it.
    EXPECT_GE(env.prompt.boxes.size(), boxes + 1);
}

TEST_F(Dock, AStoppingSessionIsWaitedForWithoutAsking) {
    Script("[Kind 3]\nSteps=50\n");
    StartDock(1);
    Synchronize();
    Step();
    // The stop is asked for but not carried out, as no step follows, so the close finds the
    // session still on its way to its end.
    Sync()->Stop(1);
    env.modal.answer(ovui::ModalKind::Dialog, "15036", [this](ovui::ModalRequest& r) -> intptr_t {
        // The awaited step is taken inside the dialog's loop. If the dialog did not notice the end
        // after one tick, it would still be open and IDCANCEL would be returned.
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
    // Looks only at the boxes opened since the close; among them the report of the stop is
    // allowed, the question is not.
    for (size_t i = boxes; i < env.prompt.boxes.size(); ++i)
        EXPECT_EQ(env.prompt.boxes[i].text.find("Stop it and close"), std::string::npos);
}

TEST_F(Dock, TheCloseSavesTheSessionsOptions) {
    // 287 characters, so the string passes 256 bytes whatever stands before it.
    const std::string longFile = "DBF=" + std::string(280, 'f') + ".db";
    const std::string longString = "ENG=hq;UID=MOBILE;PWD=Tiger9;" + longFile;
    const std::string longWritten = "ENG=hq;UID=MOBILE;" + longFile;
    struct Case {
        // The password is the one part that must not reach the configuration: PWD=Tiger9 goes in
        // and is missing from the expected text, while the parts before and after it are kept. In
        // the first case nothing is written and the file's own text stays.
        const char* what;
        const char* connString;  // the session's, at close
        const char* written;     // in the configuration afterwards
    } cases[] = {
        {"unchanged", "ENG=hq;UID=MOBILE", nullptr},
        {"changed", "ENG=branch;UID=MOBILE;PWD=Tiger9", "ENG=branch;UID=MOBILE"},
        // Longer than 256 bytes: compared and written whole.
        {"long", longString.c_str(), longWritten.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("");
        StartDock(1);
        const std::string section = source->GetName();
        std::string error;
        // Read from the file, because StartDock changed the string in memory only. An unchanged
        // session must leave this text alone and not write the one from memory over it.
        const std::string before = ov::Profile::Open(m_cfg, error)->Get(section, "DockConnString");
        Synchronize();
        Step(20);
        ASSERT_EQ(Sync()->GetState(), 'F');
        // The session's settings are changed on the connection action itself, after the run, so
        // the close has to collect them from the session.
        Sync()->FirstAction(5)->SetConnection(c.connString, "MSDIALUP:Home");
        Sync()->SetRetrievePublishedFiles(1);
        // A finished session neither asks nor makes the close wait, so no answer is scripted.
        Main()->sendMessage(ovui::WM_CLOSE);
        ASSERT_EQ(Main(), nullptr);
        auto cfg = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(cfg) << error;
        EXPECT_EQ(cfg->Get(section, "DockConnString"), c.written ? c.written : before);
        // The client is started anew to show that the preferences were stored and not merely held
        // in memory.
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
    // Turning the pause off in the running session is the same setting as autostart; the close
    // reads it back from the action.
    Sync()->FirstAction(9)->SetEnabled(0);
    Sync()->Stop(1);
    env.prompt.script(ovui::IDOK);  // the stop told, once
    // Carries out the stop asked for above. Until the session has really ended, it would still
    // count as running for the close.
    Step();
    EXPECT_EQ(Sync()->GetState(), 'X');
    // Stopped and ended: neither the re-logon nor the close is held up.
    EXPECT_EQ(Main()->SyncRefusesReconnect(), 0);
    Main()->sendMessage(ovui::WM_CLOSE);
    ASSERT_EQ(Main(), nullptr);
    Stop();
    ASSERT_EQ(StartLoggedOn(), 1);
    // The client began with autostart 0, so the 1 can only come from the pause turned off before
    // the close.
    EXPECT_EQ(Mgr()->GetPrefs()->GetDockAutoStart(), 1);
}

// ---- the session window

class DockWindow : public Dock {
protected:
    // Valid only once a session window exists.
    COVDockListCtrl& List() { return *Window()->GetListCtrl(); }
    std::vector<int> Images() {
        std::vector<int> out;
        for (int i = 0; i < List().GetItemCount(); ++i) out.push_back(List().GetItem(i).image);
        return out;
    }
    ovui::Window& Item(uint32_t id) { return *Window()->getDlgItem(id); }
    // Counts the messages sent to this list alone since the log was last cleared, so a test clears
    // the log just before the action it measures.
    int SentToList(uint32_t message) {
        int n = 0;
        for (const auto& e : env.log().entries())
            n += e.kind == ovui::test::Log::Entry::Sent && e.message == message && e.hwnd == List().id();
        return n;
    }
    // Steps until the session reaches the state (at most 30).
    void StepTo(char state) {
        // Does not pump: the window has not yet heard of the state, and the test chooses when it
        // does, by a pump or by calling OnDockState.
        for (int i = 0; i < 30 && Sync()->GetState() != state; ++i) m_step(Sync());
        ASSERT_EQ(Sync()->GetState(), state);
    }
};

TEST_F(DockWindow, ItemsAndIconsFollowTheActions) {
    Script("[Kind 1]\nOptional=1\n[Kind 2]\nHidden=1\n[Kind 11]\nGroup=1\n");
    StartDock(0);
    Synchronize();
    ASSERT_NE(Window(), nullptr);
    // Every action but the hidden one, in order; kind 1 optional and on, kind 11 an open group,
    // the rest fixed and on.
    ASSERT_EQ(List().GetItemCount(), 16);
    // An item carries the address of its action, which ties the list to the session's own objects.
    EXPECT_EQ(List().GetItem(0).data, reinterpret_cast<uintptr_t>(Sync()->FirstAction(1)));
    // 4 stands for fixed and on, 0 for optional and on, 3 for an open group.
    std::vector<int> want(16, 4);
    want[0] = 0;
    want[1] = 3;
    EXPECT_EQ(Images(), want);
    Sync()->FirstAction(1)->SetEnabled(0);
    Sync()->FirstAction(12)->SetEnabled(0);
    // Kind 1 is off now, so the two steps go to kinds 2 and 11, although kind 2 has no item of its
    // own.
    Step(2);  // kind 11 done
    // The first item, optional, is now off, and the group of kind 11 is done. Kind 12 is the
    // seventh item because the hidden kind 2 is missing: 1, 11, 9, 5, 6, 17, 12.
    want[0] = 1;
    want[1] = 2;
    want[6] = 5;
    EXPECT_EQ(Images(), want);
    // The current action's item is selected.
    EXPECT_EQ(List().GetSelected(), 2);
}

TEST_F(DockWindow, AReorderedListIsMendedNotRebuilt) {
    Script("");
    StartDock(1);
    Synchronize();
    ASSERT_EQ(List().GetItemCount(), 17);
    // The second action of the list, which is moved to its end.
    DCKAction* moved = Sync()->NextAction(0, Sync()->FirstAction(0));
    env.log().clear();
    ASSERT_EQ(Sync()->RemoveAction(moved), 0);
    // AddAction appends, so the action goes from the second place to the last, item 16. A removed
    // action remains valid and can be added again.
    ASSERT_EQ(Sync()->AddAction(moved), 0);
    // Called directly, so the changes to the list are in the log when it returns. One deletion and
    // one insertion are expected where a rebuild would take 17 of each.
    Window()->OnDockState();
    EXPECT_EQ(SentToList(COVDockListCtrl::LVM_DELETEITEM), 1);
    EXPECT_EQ(SentToList(COVDockListCtrl::LVM_INSERTITEM), 1);
    EXPECT_EQ(List().GetItem(16).data, reinterpret_cast<uintptr_t>(moved));
    EXPECT_EQ(List().GetItemCount(), 17);
}

TEST_F(DockWindow, TwoStateMessagesDuringARefreshGiveOneMore) {
    Script("[Kind 1]\nFail=1\nError1=1,1,Disk full\n");
    StartDock(1);
    Synchronize();
    // Not pumped, so the first refresh that sees the error is the one started by hand below.
    m_step(Sync());
    ASSERT_EQ(Sync()->GetState(), 'E');
    int during = -1;
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [this, &during](ovui::ModalRequest&) -> intptr_t {
        // The error dialog runs inside the refresh. State messages that arrive here are only
        // noted: the counter must not move, or the refresh would work on a list that changes under
        // it.
        const int before = Window()->m_nRefreshes;
        Window()->OnDockState();
        Window()->OnDockState();
        during = Window()->m_nRefreshes - before;
        return ovui::IDOK;
    });
    env.prompt.script(ovui::IDOK);  // the stop told by the second pass
    const int before = Window()->m_nRefreshes;
    Window()->OnDockState();
    EXPECT_EQ(during, 0) << "no refresh inside a refresh";
    // The outer pass and one repeat for both notes together. The repeat is the pass that finds the
    // session stopped and reports it.
    EXPECT_EQ(Window()->m_nRefreshes - before, 2);
}

TEST_F(DockWindow, EstimatesAndTheRemainingTime) {
    struct Case {
        const char* what;
        const char* script;
        bool known;
        // 3725 seconds are 1 * 3600 + 2 * 60 + 5, shown as 01:02:05. Kind 7 occurs once in the
        // list, so it is counted once. A failing estimate marks the estimates as not known, which
        // disables the controls, yet the others are still added up.
        const char* remaining;
    } cases[] = {
        {"an hour and more", "[Kind 7]\nEstimate=3725\n", true, "01:02:05"},
        {"unknown estimates add nothing", "", true, "00:00:00"},
        {"a failing estimate", "[Kind 7]\nEstimate=3725\n[Kind 12]\nEstimateFails=1\n", false, "01:02:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script);
        StartDock(1);
        Synchronize();
        EXPECT_EQ(Window()->m_bEstimatesKnown, c.known ? 1 : 0);
        EXPECT_EQ(Item(COVDockSessionDlg::kRemainingId).text(), c.remaining);
        for (uint32_t id : {COVDockSessionDlg::kRemainingId, COVDockSessionDlg::kRemainingLabelId,
                            COVDockSessionDlg::kOverallProgressId})
            EXPECT_EQ(Item(id).isEnabled(), c.known) << id;
        End();
    }
}

TEST_F(DockWindow, QuestionsAreAnsweredOrStopTheSession) {
    struct Case {
        const char* question;
        int answer;
        uint16_t asked;
        // Yes and No are both answers and the run goes on; only Cancel stops the session.
        char after;
    } cases[] = {
        {"I", ovui::IDYES, 21229, 'R'}, {"I", ovui::IDNO, 21229, 'R'}, {"I", ovui::IDCANCEL, 21229, 'X'},
        {"O", ovui::IDYES, 21230, 'R'}, {"O", ovui::IDNO, 21230, 'R'}, {"O", ovui::IDCANCEL, 21230, 'X'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.question) + " " + std::to_string(c.answer));
        Script(std::string("[Kind 17]\nQuestion=") + c.question + "\n");
        StartDock(1);
        Synchronize();
        env.prompt.script(c.answer);
        if (c.after == 'X') env.prompt.script(ovui::IDOK);  // the stop told
        const size_t boxes = env.prompt.boxes.size();
        // Autostart turned the pause off, so the first 'I' reached is the question.
        StepTo('I');
        env.pump();
        ASSERT_GT(env.prompt.boxes.size(), boxes);
        // The first box opened since the count was taken has to be the question; after Cancel the
        // report of the stop follows it.
        EXPECT_EQ(env.prompt.boxes[boxes].text, Local(c.asked));
        EXPECT_EQ(Sync()->GetState(), c.after);
        End();
    }
}

TEST_F(DockWindow, TheCloseRequestOfTheSessionReachesTheMainWindow) {
    // The boxes deliver what was posted while they are open, as the platform's do: the close
    // posted before the stop's box waits until the box and the refresh that showed it are done.
    env.prompt.deliverPosted(true);
    struct Case {
        const char* what;
        const char* accept;
        bool closes;
    } cases[] = {{"accepted", "1", true}, {"refused", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(std::string("AcceptErrorAction=") + c.accept + "\n[Kind 1]\nFail=1\nErrorCode=1700171\n");
        StartDock(1);
        Synchronize();
        m_step(Sync());
        // Cleared after the step, so the count below covers only what the refresh posts.
        env.log().clear();
        env.prompt.script(ovui::IDYES);                   // 21254
        if (!c.closes) env.prompt.script(ovui::IDOK);     // 21243
        env.prompt.script(ovui::IDOK);                    // the stop told, when it gets there
        // Taken now, because the main window may be gone by the time the log is searched.
        const uintptr_t main = Main()->id();
        Window()->OnDockState();
        EXPECT_EQ(Sync()->GetState(), 'X');
        int closes = 0;
        for (const auto& e : env.log().entries())
            closes += e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_CLOSE && e.hwnd == main;
        // The close is posted, not sent: the window must not be destroyed while its refresh is
        // still running. It goes when the pump below delivers the message.
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        env.pump();
        EXPECT_EQ(Main() == nullptr, c.closes);
        End();
    }
}

// The same close with the platform's own boxes: the close posted before the stop's box arrives
// inside that box's loop, while the refresh that showed it is on the stack; the main window goes
// only once both are done.
TEST_F(DockWindow, TheCloseRequestWaitsForThePlatformBoxOfTheStop) {
    // With no scripted prompt and no modal runner installed, the platform's boxes open and run
    // loops of their own, so they have to be clicked from inside those loops.
    ovui::Prompt::install(nullptr);
    ovui::ModalRunner::install(nullptr);
    Script("AcceptErrorAction=1\n[Kind 1]\nFail=1\nErrorCode=1700171\n");
    StartDock(1);
    Synchronize();
    m_step(Sync());
    const ovui::WindowId main = Main()->id();
    // 21254 answered Yes, then the stop's box OK; each from inside its own loop.
    const int answers[] = {ovui::IDYES, ovui::IDOK};
    size_t answered = 0;
    bool mainInStopBox = false;
    int waits = 0;
    // Arms itself again for the next turn of a loop until a box is open, clicks it, and goes on to
    // the next one. It refers to itself and to the locals by reference, so it must not be left
    // armed when the test returns; it ends after two answers or 10000 turns.
    std::function<void()> answer = [&] {
        if (answered == std::size(answers) || ++waits > 10000) return;
        if (!ovui::test::Env::boxOpen()) return ovui::test::Env::whenLoopRuns(answer);
        // Looked at while the second box, that of the stop, is open: the close has been posted by
        // then, and the main window still has to exist.
        if (answered == 1) mainInStopBox = ovui::Window::isWindow(main);
        // The index moves on before the function is armed again, so the next turn already looks
        // for the next box.
        env.clickBoxButton(answers[answered++]);
        ovui::test::Env::whenLoopRuns(answer);
    };
    ovui::test::Env::whenLoopRuns(answer);
    Window()->OnDockState();
    EXPECT_EQ(answered, std::size(answers));
    EXPECT_FALSE(ovui::test::Env::dismissPlatformWindows());
    EXPECT_EQ(Sync()->GetState(), 'X');
    EXPECT_TRUE(mainInStopBox);
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(main));
    EXPECT_EQ(Main(), nullptr);
    End();
}

TEST_F(DockWindow, ErrorLinesAreKeptByTheirKeysAndFlags) {
    // A line is kept when its key is set and it is flagged or the next has another key; the last
    // always. The code 1700227 starts at the second line.
    const std::string lines = "Error1=1,1,first\nError2=1,0,second\nError3=1,0,third\nError4=2,0,fourth\n"
                              "Error5=0,1,fifth\nError6=3,0,sixth\n";
    // Traced with code 42: first is flagged; second is dropped, since the next line has key 1 too;
    // third is kept before key 2, fourth before key 0; fifth has no key; sixth is the last.
    // Starting at the second line only loses first.
    struct Case {
        const char* code;
        std::string lines;
        std::vector<std::string> shown;
    } cases[] = {
        {"42", lines, {"first", "third", "fourth", "sixth"}},
        {"1700227", lines, {"third", "fourth", "sixth"}},
        {"42", "", {"Error not available"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + (" " + c.lines));
        Script("[Kind 1]\nFail=1\n" + c.lines + "ErrorCode=" + c.code + "\n");
        StartDock(1);
        Synchronize();
        std::vector<std::string> shown;
        env.modal.answer(ovui::ModalKind::Dialog, "11448", [&shown](ovui::ModalRequest& r) -> intptr_t {
            auto& dlg = *static_cast<ovui::Dialog*>(r.window);
            // Reads a line, then presses Next. An unchanged text means the last line is reached,
            // so neighbouring lines of a script need different texts; the limit of 8 covers the
            // six lines there are.
            for (int i = 0; i < 8; ++i) {
                const std::string text = dlg.getDlgItem(OVIDC_ERROR_TEXT)->text();
                if (!shown.empty() && shown.back() == text) break;
                shown.push_back(text);
                dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(OVIDC_ERROR_NEXT, ovui::BN_CLICKED));
            }
            return ovui::IDOK;
        });
        env.prompt.script(ovui::IDOK);  // the stop told
        m_step(Sync());
        env.pump();
        EXPECT_EQ(shown, c.shown);
        End();
    }
}

TEST_F(DockWindow, AConnectionErrorIsAbortedRetriedOrIgnored) {
    struct Case {
        int answer;
        char state;     // after the answer
        int kind;       // the current action after one more step
    } cases[] = {{ovui::IDABORT, 'X', 0}, {ovui::IDRETRY, 'C', 5}, {ovui::IDIGNORE, 'C', 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Fails twice, so a retry can be told from going on: it meets the second failure.
        Script("[Kind 5]\nFail=2\nError1=1,1,No line\n");
        StartDock(1);
        Synchronize();
        env.prompt.script(c.answer);
        if (c.answer == ovui::IDABORT) env.prompt.script(ovui::IDOK);  // the stop told
        // Not pumped, so the window's box appears in the direct call below, and the state can be
        // read right after the answer.
        StepTo('E');
        ASSERT_EQ(Sync()->GetCurrentAction()->GetKind(), 5);
        Window()->OnDockState();
        EXPECT_EQ(Sync()->GetState(), c.state);
        if (c.answer == ovui::IDABORT) {
            EXPECT_FALSE(Window()->isVisible());
        } else {
            // Retry runs the connection again (its second failure); Ignore goes past it.
            env.prompt.script(ovui::IDIGNORE);
            m_step(Sync());
            ASSERT_NE(Sync()->GetCurrentAction(), nullptr);
            // Retry is back on the connection, kind 5, in error; Ignore has moved on to the send,
            // kind 6, and runs.
            EXPECT_EQ(Sync()->GetCurrentAction()->GetKind(), c.answer == ovui::IDRETRY ? 5 : 6);
            EXPECT_EQ(Sync()->GetState(), c.answer == ovui::IDRETRY ? 'E' : 'R');
        }
        // Delivers the second failure of the Retry case to the window, whose box takes the answer
        // scripted above.
        env.pump();
        End();
    }
}

TEST_F(DockWindow, ConfirmingTheLastPauseHidesTheWindowUnlessShiftIsHeld) {
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        Script("");
        StartDock(0);
        Synchronize();
        StepTo('I');
        env.pump();
        ASSERT_TRUE(Window()->isVisible());
        EXPECT_EQ(Window()->m_nButtonMode, 0);
        if (shift) env.keyDown(ovui::VK_SHIFT, ovui::test::kShift);
        // Shift is read while this command is handled, so the key is held around it and released
        // directly after.
        Window()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVDockSessionDlg::kConfirmId, ovui::BN_CLICKED));
        if (shift) env.keyUp(ovui::VK_SHIFT);
        // Confirming marks the action at once; the session is not stepped here, so the pause is
        // not passed yet.
        EXPECT_TRUE(Sync()->FirstAction(9)->IsConfirmed());
        EXPECT_EQ(Window()->isVisible(), shift);
        EXPECT_EQ(Item(COVDockSessionDlg::kConfirmId).text(), Local(21258));
        End();
    }
}

TEST_F(DockWindow, ThePictureShowsTheIconsOfTheActions) {
    // No action is hidden, so an item's index is the action's place in the run: 0 is kind 1, 2 is
    // kind 11, 3 is the pause.
    Script("[Kind 1]\nOptional=1\n[Kind 11]\nGroup=1\n");
    StartDock(0);
    Synchronize();
    env.pump();
    const ovui::test::Picture picture = ovui::test::Env::render(*Window());
    std::string error;
    // Saved before the colours are checked, so the picture is there to look at when one of them is
    // wrong.
    ASSERT_TRUE(picture.savePng(ov::test::PicturesDir() + "/client-dock-session.png", error)) << error;
    // The list's origin in the window's picture.
    ovui::Point origin{0, 0};
    ovui::Window::mapPoints(&List(), Window(), &origin, 1);
    const ovui::Point client = Window()->clientToScreen(ovui::Point{0, 0});
    const ovui::Rect outer = Window()->windowRect();
    // The picture begins at the window's outer corner, while the list's origin is measured from
    // the client area; the difference is the width of the frame and the height of the caption.
    const int dx = client.x - outer.left, dy = client.y - outer.top;
    auto at = [&](int item) {
        const ovui::Rect r = List().IconRect(item);
        // Takes a point 7 pixels into the icon, inside its coloured area and off its edge.
        return picture.pixel(origin.x + dx + r.left + 7, origin.y + dy + r.top + 7);
    };
    // A step's blue, an open group's yellow, an optional step's white.
    EXPECT_EQ(at(0), ovui::Color::rgb(255, 255, 255));
    EXPECT_EQ(at(2), ovui::Color::rgb(255, 200, 0));
    EXPECT_EQ(at(3), ovui::Color::rgb(0, 90, 200));
}

// ---- the dialogs

TEST_F(DockWindow, TheConnectionSettingsOpenWithoutDialupEntriesAndGoToTheSession) {
    Script("");
    StartDock(0);
    Synchronize();
    Sync()->FirstAction(5)->SetConnection(nullptr, "MSDIALUP:Office");
    int entries = -1;
    std::string shown;
    int autostart = -1;
    env.modal.answer(ovui::ModalKind::Dialog, "15031", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& page = *static_cast<ovui::Dialog*>(r.window);
        auto& combo = *dynamic_cast<ovui::ComboBox*>(page.getDlgItem(COVDockDialupPage::kConnectionId));
        entries = combo.getCount();
        // The text is in the combo's edit field although the list does not hold it. The dialog
        // shows the set-up without its prefix, so "MSDIALUP:Office" reads "Office", and "Home"
        // goes back as "MSDIALUP:Home".
        shown = combo.text();
        autostart = dynamic_cast<ovui::Button*>(page.getDlgItem(COVDockDialupPage::kAutostartId))->getCheck();
        combo.setText("Home");
        dynamic_cast<ovui::Button*>(page.getDlgItem(COVDockDialupPage::kAutostartId))->setCheck(1);
        dynamic_cast<ovui::Button*>(page.getDlgItem(COVDockDialupPage::kPublishedId))->setCheck(1);
        page.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(ovui::IDOK, ovui::BN_CLICKED));
        return page.ended() ? ovui::IDOK : ovui::IDCANCEL;
    });
    Window()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVDockSessionDlg::kConnectionId, ovui::BN_CLICKED));
    EXPECT_EQ(entries, 1) << "only the empty entry";
    EXPECT_EQ(shown, "Office");
    EXPECT_EQ(autostart, 0);
    char setup[256];
    Sync()->FirstAction(5)->GetConnection(nullptr, setup);
    EXPECT_STREQ(setup, "MSDIALUP:Home");
    // Autostart and the pause are opposites: ticking the box turns the action off.
    EXPECT_EQ(Sync()->FirstAction(9)->IsEnabled(), 0);
    EXPECT_EQ(Sync()->GetRetrievePublishedFiles(), 1);
}

TEST_F(Dock, AnEmptyScriptNameKeepsTheTemplatesText) {
    ASSERT_EQ(StartLoggedOn(), 1);
    std::string text;
    env.modal.answer(ovui::ModalKind::Dialog, "15074", [&](ovui::ModalRequest& r) -> intptr_t {
        text = static_cast<ovui::Dialog*>(r.window)->getDlgItem(COVScriptPausedDlg::kTextId)->text();
        return ovui::IDCANCEL;
    });
    COVScriptPausedDlg dialog("", Main());
    dialog.doModal();
    // Compared with the template itself, so the test does not depend on the wording or the
    // language.
    EXPECT_EQ(text, ovui::Resources::findDialogTemplate(15074)->items[0].text);
}

// ---- the change of position

TEST_F(Dock, ThePositionsDialogShowsTheUsersPositionsWithTheCurrentOne) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    ASSERT_TRUE(Update(15362).enabled) << "ORVDEMO holds two positions";
    ASSERT_EQ(Mgr()->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    env.pump();
    const std::string first = Mgr()->m_pModel->GetPositionName();
    // A double-click on an entry applies it: the current one again, then the other one.
    for (bool other : {false, true}) {
        SCOPED_TRACE(other);
        const std::string current = Mgr()->m_pModel->GetPositionName();
        std::vector<std::string> names;
        // -2 differs from the -1 of a list without a selection, so a dialog that never opened can
        // be told apart.
        int selected = -2;
        bool okEnabled = true;
        std::string picked;
        env.modal.answer(ovui::ModalKind::Dialog, "15024", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& dlg = *static_cast<ovui::Dialog*>(r.window);
            auto& list = *dynamic_cast<ovui::ListBox*>(dlg.getDlgItem(COVChangePositionDlg::kListId));
            for (int i = 0; i < list.getCount(); ++i) names.push_back(list.getText(i));
            selected = list.getCurSel();
            okEnabled = dlg.getDlgItem(ovui::IDOK)->isEnabled();
            // There are exactly two entries, so 1 - selected is the other one: 0 becomes 1 and 1
            // becomes 0.
            if (other) list.setCurSel(1 - selected);
            picked = list.getText(list.getCurSel());
            // The double-click applies the entry without OK, which is still disabled when the
            // dialog opens.
            dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVChangePositionDlg::kListId, ovui::LBN_DBLCLK),
                            intptr_t(list.id()));
            return dlg.ended() ? ovui::IDOK : ovui::IDCANCEL;
        });
        Command(15362);
        env.pump();
        EXPECT_EQ(names, (std::vector<std::string>{"Lisbon Sales Lead", "Northern Accounts Manager"}));
        ASSERT_GE(selected, 0);
        EXPECT_EQ(names[size_t(selected)], current);
        EXPECT_FALSE(okEnabled) << "OK waits for a change of selection";
        EXPECT_EQ(Mgr()->m_pModel->GetPositionName(), picked);
        // The first round picks the current position, which equals first; the second picks the
        // other one, which does not.
        EXPECT_EQ(picked == first, !other);
    }
}

TEST_F(Dock, TheInitialisationDialogChecksItsTexts) {
    struct Case {
        const char* user;
        const char* login;
        const char* password;
        const char* repeat;
        // The refused rows each have one fault. Blanks alone count as empty, for the password and
        // for the repetition. The last row is accepted although "Pw " and "pW" differ in case and
        // in a trailing blank.
        uint16_t message;  // 0: accepted
    } cases[] = {
        {"", "MOBILE", "pw", "pw", 21232},  {"Ann", "", "pw", "pw", 21247},   {"Ann", "MOBILE", " ", "pw", 21240},
        {"Ann", "MOBILE", "pw", "  ", 21233}, {"Ann", "MOBILE", "pw", "px", 21241}, {"ann ", "mobile", "Pw ", "pW", 0},
    };
    ASSERT_EQ(StartLoggedOn(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // 1 asks for the repetition of the password. A new dialog for each row keeps the texts of
        // one from reaching the next.
        COVDockInitDlg dlg(1, Main());
        // A value the dialog would not leave there, so an empty repetition afterwards shows that
        // it was cleared.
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
            // A refused OK does not end the dialog; the handler then returns IDCANCEL in its place
            // to leave the modal call.
            EXPECT_EQ(result, ovui::IDCANCEL) << "the dialog stays open";
            ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
            EXPECT_EQ(env.prompt.boxes.back().text, Local(c.message));
            // Only when the two passwords differ is the repetition cleared, so that it has to be
            // typed again.
            if (c.message == 21241) {
                EXPECT_EQ(repeatAfter, "");
            }
        } else {
            EXPECT_EQ(result, ovui::IDOK);
            // The members hold the tidied texts: "ann " has become "ANN", without its blank and in
            // capitals.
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
        // The dialog is shown first, so that the hidden controls are hidden by themselves and not
        // because their window is.
        d.show(ovui::SW_SHOW);
        // The field and its label have to go together, or a label would be left without its field.
        hidden = !d.getDlgItem(COVDockInitDlg::kRepeatId)->isVisible() &&
                 !d.getDlgItem(COVDockInitDlg::kRepeatLabelId)->isVisible();
        return ovui::IDCANCEL;
    });
    dlg.doModal();
    EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace client::test
