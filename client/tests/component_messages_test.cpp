// The messages other components send the main window: the drag start by the time since the
// press, the PIM synchronisation start by its preference and the missing service, the one socket
// through which other processes of the user reach the window with their messages only (and its
// failure shown), and the printer orientation kept in the default printer's settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "client/tests/runtime_folder.h"
#include "platform/ui/printer.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/fake_drag.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/prf_velmor.h"

namespace client::test {
namespace {

class ComponentMessages : public ClientTest {
protected:
    void TearDown() override {
        ClientTest::TearDown();
        ovui::DragRunner::install(nullptr);
        ovui::Printers::install(nullptr);
    }
};

TEST_F(ComponentMessages, ADragStartsOnlyFromTheSameFocusWithin256Milliseconds) {
    ASSERT_EQ(StartLoggedOn(), 1);
    ASSERT_EQ(Mgr()->BuildView("Desk One View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    COVFrame* applet = Mgr()->GetActiveFrame();
    ASSERT_NE(applet, nullptr);
    applet->setFocus();
    ASSERT_NE(ovui::Window::focus(), nullptr);
    ovui::test::FakeDragRunner runner;
    ovui::DragRunner::install(&runner);
    env.advance(1000);
    struct Case {
        uint32_t sincePress;
        bool sameFocus;
        bool dragSource;
        intptr_t answer;
    };
    const Case cases[] = {
        {200, true, true, 1}, {256, true, true, 1}, {300, true, true, 0}, {200, false, true, 0}, {200, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sincePress) + " ms, same focus " + std::to_string(c.sameFocus) +
                     ", drag source " + std::to_string(c.dragSource));
        applet->RegisterDragSource(c.dragSource);
        const size_t before = runner.runs.size();
        const uintptr_t focus = c.sameFocus ? uintptr_t(ovui::Window::focus()->id()) : uintptr_t(Main()->id());
        ovui::Window* pressedIn = ovui::Window::focus();
        env.press(*pressedIn, {20, 20});
        const intptr_t pressed = intptr_t(ovui::system().tickCount() - c.sincePress);
        EXPECT_EQ(Main()->sendMessage(COVFrameMgr::kMsgDragDrop, focus, pressed), c.answer);
        // A taken press starts the drag once the pointer leaves the drag rectangle.
        env.move(*pressedIn, {80, 80});
        env.release(*pressedIn, {80, 80});
        EXPECT_EQ(runner.runs.size() - before, size_t(c.answer));
    }
    ASSERT_FALSE(runner.runs.empty());
    EXPECT_EQ(runner.runs[0].allowed, ovui::DROPEFFECT_COPY);
    EXPECT_EQ(Mgr()->InternalDragInProgress(), 0);
}

TEST_F(ComponentMessages, PimSynchronisationAtStartUpWaitsForItsPreferenceAndAMissingServiceIsShown) {
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetSchSyncRunAtStartup(0); });
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    // The start-up request (wParam 1) with RunAtStartup off: nothing asked, nothing shown.
    EXPECT_EQ(Main()->sendMessage(COVMainWindow::kMsgPimSync, 1), 0);
    EXPECT_TRUE(errors.empty()) << errors[0];
    // Command 15400's request (wParam 0) always asks; the service is not there.
    EXPECT_EQ(Main()->sendMessage(COVMainWindow::kMsgPimSync, 0), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(Main()->m_pPIMSyncService, nullptr);
    // With the preference on, the start-up request asks too.
    Mgr()->GetPrefs()->SetSchSyncRunAtStartup(1);
    EXPECT_EQ(Main()->sendMessage(COVMainWindow::kMsgPimSync, 1), 0);
    EXPECT_EQ(errors.size(), 2u);
    // The open request invokes the model's method, which asks for the same service itself.
    EXPECT_EQ(Main()->sendMessage(COVMainWindow::kMsgPimOpen), 0);
    EXPECT_EQ(errors.size(), 3u);
}

// The whole window up on the user's default path: one socket serves the user's other programs,
// which reach the window with the open request, the PIM messages and outside components' two
// only. A re-logon, the local database's set-up, a close of the dispatcher or a command from
// outside is refused, and the dispatcher stays.
TEST_F(ComponentMessages, OtherProcessesReachTheWindowThroughOneSocketWithTheirMessagesOnly) {
    PrivateRuntimeFolder runtime;
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    std::string error;
    const auto path = ovui::ShellOpenChannel::defaultPath(error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(runtime.Sockets(), (std::vector<std::string>{"orvane-open.sock"}));
    ovui::OpenMessage pim;
    pim.message = COVMainWindow::kMsgPimSync;
    EXPECT_TRUE(ovui::ShellOpenChannel::send(*path, pim, error)) << error;
    const uint32_t refused[] = {uint32_t(ovui::WM_COMMAND), COVFrameMgr::kMsgReconnect, COVMainWindow::kMsgDockConnect,
                                uint32_t(ovui::WM_CLOSE), uint32_t(ovui::WM_DESTROY), 1500};
    for (uint32_t message : refused) {
        ovui::OpenMessage other;
        other.message = message;
        other.wParam = 15380;
        EXPECT_FALSE(ovui::ShellOpenChannel::send(*path, other, error)) << message;
    }
    env.pump();
    // The PIM request arrived (its service is missing here, which is shown); nothing else did.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Requests("11465"), 0);
    ASSERT_NE(Mgr()->GetDDM()->GetDispatcherWindow(), nullptr);
    EXPECT_TRUE(Mgr()->GetDDM()->GetDispatcherWindow()->id());
    // Nobody else serves the path while the client does.
    ovui::ShellOpenChannel second;
    EXPECT_FALSE(second.listen(*path, Main()->id(), error));
    EXPECT_NE(error.find("another program serves it"), std::string::npos) << error;
    Stop();
    EXPECT_TRUE(runtime.Sockets().empty());
}

// A socket the client cannot serve is shown once at the start; the client goes on without it.
TEST_F(ComponentMessages, ASocketThatCannotBeServedIsShownAndTheStartGoesOn) {
    PrivateRuntimeFolder runtime;
    std::string error;
    const auto path = ovui::ShellOpenChannel::defaultPath(error);
    ASSERT_TRUE(path) << error;
    // Another client of the user serves it already.
    ovui::Window other;
    ASSERT_TRUE(other.create(ovui::CreateParams{}));
    ovui::ShellOpenChannel first;
    ASSERT_TRUE(first.listen(*path, other.id(), error)) << error;
    ASSERT_EQ(StartLoggedOn(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Documents opened from the desktop"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("another program serves it"), std::string::npos) << errors[0];
    // The first server is left as it was.
    ovui::OpenMessage open;
    open.message = 1024;
    EXPECT_TRUE(ovui::ShellOpenChannel::send(*path, open, error)) << error;
}

// Printers of the test's own: none, or one default printer.
class TestPrinters : public ovui::Printers {
public:
    std::optional<ovui::PrinterDefaults> defaultPrinter() const override {
        ++asked;
        if (!present) return std::nullopt;
        return ovui::PrinterDefaults{"Harbour Laser", ovui::DMORIENT_PORTRAIT};
    }
    bool present = false;
    mutable int asked = 0;
};

TEST_F(ComponentMessages, ThePrinterOrientationIsKeptOnlyWhenThereIsAPrinter) {
    TestPrinters printers;
    ovui::Printers::install(&printers);
    ASSERT_EQ(StartLoggedOn(), 1);
    // No printer: nothing kept; the frame manager's request is answered all the same.
    EXPECT_EQ(Mgr()->SetPrinterOrientation(ovui::DMORIENT_LANDSCAPE), 1);
    EXPECT_FALSE(app->PrinterDefaults());
    EXPECT_EQ(app->SetDefaultPrinterOrientation(ovui::DMORIENT_LANDSCAPE), 0);
    // A printer: its settings fetched once and the orientation kept in them.
    printers.present = true;
    printers.asked = 0;
    EXPECT_EQ(Main()->sendMessage(COVFrameMgr::kMsgPrinterOrientation, ovui::DMORIENT_LANDSCAPE), 0);
    ASSERT_TRUE(app->PrinterDefaults());
    EXPECT_EQ(app->PrinterDefaults()->name, "Harbour Laser");
    EXPECT_EQ(app->PrinterDefaults()->orientation, ovui::DMORIENT_LANDSCAPE);
    EXPECT_EQ(app->SetDefaultPrinterOrientation(ovui::DMORIENT_PORTRAIT), 1);
    EXPECT_EQ(app->PrinterDefaults()->orientation, ovui::DMORIENT_PORTRAIT);
    EXPECT_EQ(printers.asked, 1);
}

}  // namespace
}  // namespace client::test
