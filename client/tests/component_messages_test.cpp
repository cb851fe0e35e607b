// The messages other components send the main window: the drag start by the time since the
// press, the PIM synchronisation start by its preference and the missing service, and the channel
// through which other processes of the user reach the window with the two PIM messages only, and
// the printer orientation kept in the default printer's settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "platform/ui/printer.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/fake_drag.h"
#include "uiframe/applets/frame.h"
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

TEST_F(ComponentMessages, OtherProcessesReachTheWindowWithThePimMessagesOnly) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    // A socket's path has room for 107 bytes: a short folder of the test's own.
    std::string folder = ov::JoinPath(ov::UserTempFolder(), "ovpim.XXXXXX");
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = ov::JoinPath(folder, "component.sock");
    std::string error;
    ASSERT_EQ(Main()->OpenComponentChannel(path, error), 1) << error;
    ovui::OpenMessage pim;
    pim.message = COVMainWindow::kMsgPimSync;
    EXPECT_TRUE(ovui::ShellOpenChannel::send(path, pim, error)) << error;
    // A command, the re-logon or a developer message from outside is refused.
    for (uint32_t message : {uint32_t(ovui::WM_COMMAND), COVFrameMgr::kMsgReconnect, uint32_t(1025)}) {
        ovui::OpenMessage other;
        other.message = message;
        other.wParam = 15380;
        EXPECT_FALSE(ovui::ShellOpenChannel::send(path, other, error)) << message;
    }
    env.pump();
    // The PIM request arrived (its service is missing here, which is shown); nothing else did.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Requests("11465"), 0);
    Main()->CloseComponentChannel();
    std::filesystem::remove_all(folder);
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
