// The main window's status bar and workspace: the progress control and the animation made at the
// first size and placed on their panes, a double-click on a pane reaching the main window as the
// pane's command, the panes' tips, and the workspace painted in the frame gutters colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/status_bar.h"
#include "client/tests/client_fixture.h"
#include "platform/ui/painter.h"
#include "uiframe/controls/flip_anim.h"

namespace client::test {
namespace {

using ovui::Rect;

class StatusBar : public ClientTest {
protected:
    COVStatusBar& Bar() { return *Main()->m_pStatusBar; }
    Rect Pane(uint32_t id) { return Bar().getItemRect(Bar().commandToIndex(id)); }
    static ovui::Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The tip the bar answers at a point: its text, empty for none.
    std::string Tip(ovui::Point point) {
        const ovui::ToolHit hit = Bar().toolHitTest(point);
        std::string text;
        if (hit.id) Bar().toolTipText(hit, text);
        return text;
    }
};

TEST_F(StatusBar, TheChildrenAreMadeHiddenAndPlacedOnTheirPanes) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    COVProgressCtrl* progress = Bar().m_pProgressCtrl;
    COVWndFlipAnim* anim = Bar().m_pFlipAnim;
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(anim->isVisible());
    EXPECT_EQ(progress->controlId(), COVStatusBar::kProgressId);
    EXPECT_EQ(anim->controlId(), COVStatusBar::kFlipAnimId);
    EXPECT_EQ(anim->text(), "foo1");
    int lower = -1, upper = -1;
    progress->getRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(progress->getPos(), 0);
    EXPECT_EQ(progress->stepIt(), 0);
    EXPECT_EQ(progress->getPos(), 5);  // the step
    // On every size: the progress pane less a pixel right and below, the status pane inset by one.
    for (int width : {900, 640}) {
        SCOPED_TRACE(width);
        Main()->moveWindow({0, 0, width, 600});
        env.pump();
        const Rect p = Pane(COVStatusBar::kProgressPane), s = Pane(COVStatusBar::kSyncPane);
        EXPECT_EQ(Bar().screenToClient(progress->windowRect()), (Rect{p.left, p.top, p.right - 1, p.bottom - 1}));
        EXPECT_EQ(Bar().screenToClient(anim->windowRect()), (Rect{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}));
    }
}

TEST_F(StatusBar, WithoutTheTwoPanesNoChildIsMade) {
    ASSERT_EQ(StartLoggedOn(), 1);
    for (const std::vector<uint32_t>& panes :
         {std::vector<uint32_t>{0, 15381, 59137}, std::vector<uint32_t>{0, 15359}, std::vector<uint32_t>{0}}) {
        COVStatusBar bar;
        ASSERT_TRUE(bar.create(Main(), ovui::WS_CHILD | ovui::WS_VISIBLE, 4001));
        bar.setIndicators(panes);
        bar.moveWindow({0, 0, 600, 24});
        bar.moveWindow({0, 0, 500, 24});
        EXPECT_EQ(bar.m_pProgressCtrl, nullptr);
        EXPECT_EQ(bar.m_pFlipAnim, nullptr);
        bar.destroy();
    }
}

TEST_F(StatusBar, ADoubleClickOnAPaneReachesTheMainWindowAsItsCommand) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    const auto commands = [this] {
        std::vector<uintptr_t> out;
        for (const auto& e : env.log().entries())
            if (e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_COMMAND && e.hwnd == Main()->id())
                out.push_back(e.wParam);
        return out;
    };
    struct Case {
        const char* what;
        ovui::Point point;
        std::vector<uintptr_t> sent;
    };
    const Rect sync = Pane(COVStatusBar::kSyncPane), caps = Pane(59137);
    const Case cases[] = {
        {"the synchronisation pane", Middle(sync), {15381}},
        {"the Caps Lock pane", Middle(caps), {59137}},
        {"above the panes", {sync.left + 2, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.log().clear();
        Bar().sendMessage(ovui::WM_LBUTTONDBLCLK, 0, ovui::makeLParam(c.point.x, c.point.y));
        env.pump();
        EXPECT_EQ(commands(), c.sent);
    }
    // The synchronisation the first double-click started is let go, so the close does not wait.
    EXPECT_NE(Main()->GetSyncObject(), nullptr);
    Main()->AbandonSyncObject();
}

TEST_F(StatusBar, ThePanesTipsWithoutASynchronisationSession) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    const Rect progress = Pane(COVStatusBar::kProgressPane), sync = Pane(COVStatusBar::kSyncPane);
    const std::string syncTip = OVFormatMessage(COVStatusBar::kSyncTip, {}, 8);
    const ovui::Point syncEdge{sync.left, Middle(sync).y}, progressEdge{progress.left, Middle(progress).y};
    // The children hidden: every pane has its tip, to its edges.
    EXPECT_EQ(Tip(Middle(sync)), syncTip);
    EXPECT_EQ(Tip(syncEdge), syncTip);
    EXPECT_EQ(Tip(Middle(progress)), "Record position");
    EXPECT_EQ(Tip(progressEdge), "Record position");
    EXPECT_EQ(Tip(Middle(Pane(59138))), "Num Lock");
    // Shown: no tip on the one-pixel border, the progress pane none without a session.
    Bar().m_pFlipAnim->show(ovui::SW_SHOW);
    Bar().m_pProgressCtrl->show(ovui::SW_SHOW);
    EXPECT_EQ(Tip(Middle(sync)), syncTip);
    EXPECT_EQ(Tip(syncEdge), "");
    EXPECT_EQ(Tip(Middle(progress)), "");
    // Over the control the pane answers: no tip there either.
    const ovui::ToolHit overControl = Bar().m_pProgressCtrl->toolHitTest({3, 3});
    EXPECT_EQ(overControl.id, 0u);
}

TEST_F(StatusBar, TheWorkspaceIsPaintedInTheGuttersColour) {
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetFrameGuttersColor(0x00336699); });
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    COVMDIClientWnd* workspace = Main()->m_pMDIClient;
    ASSERT_EQ(workspace, Main()->clientArea());
    const auto colourAt = [&](double fx, double fy) {
        const ovui::test::Picture picture = ovui::test::Env::render(*workspace);
        const Rect r = workspace->clientRect();
        return picture.pixel(int(r.left + fx * (r.width() - 1)), int(r.top + fy * (r.height() - 1))).value;
    };
    for (const auto& [fx, fy] : {std::pair{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}, {0.1, 0.9}})
        EXPECT_EQ(colourAt(fx, fy), 0x00336699u) << fx << "," << fy;
    EXPECT_EQ(workspace->GetColor(), 0x00336699u);
    EXPECT_FALSE(workspace->IsExplicitColor());
    // The same colour again changes nothing; another is kept and painted from then on.
    workspace->SetColor(0x00336699);
    EXPECT_FALSE(workspace->IsExplicitColor());
    EXPECT_TRUE(workspace->HasBrush());
    workspace->SetColor(0x00204060);
    EXPECT_TRUE(workspace->IsExplicitColor());
    EXPECT_FALSE(workspace->HasBrush());
    workspace->invalidate();
    EXPECT_EQ(colourAt(0.5, 0.5), 0x00204060u);
    // The preference no longer decides.
    Mgr()->GetPrefs()->SetFrameGuttersColor(0x00FFFFFF);
    workspace->invalidate();
    EXPECT_EQ(colourAt(0.25, 0.75), 0x00204060u);
}

TEST_F(StatusBar, WithoutAFrameManagerTheWorkspaceTakesTheButtonFaceAndAnEmptyClipPaintsNothing) {
    ovui::CreateParams p;
    p.rect = {0, 0, 120, 90};
    p.style = ovui::WS_VISIBLE;
    ovui::Window host;
    ASSERT_TRUE(host.create(p));
    COVMDIClientWnd workspace;
    ASSERT_TRUE(workspace.create(&host, {0, 0, 120, 90}));
    const ovui::test::Picture picture = ovui::test::Env::render(workspace);
    EXPECT_EQ(picture.pixel(60, 45), ovui::System::sysColor(ovui::COLOR_BTNFACE));
    EXPECT_EQ(workspace.GetColor(), ovui::System::sysColor(ovui::COLOR_BTNFACE).value);
    // An empty clip: erased, nothing painted.
    ovui::Surface surface(40, 40);
    surface.painter().fillRect({0, 0, 40, 40}, ovui::Color::rgb(255, 0, 0));
    surface.painter().selectClipRects({});
    EXPECT_EQ(workspace.sendMessage(ovui::WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&surface.painter()), 0), 1);
    EXPECT_EQ(surface.toBitmap().pixel(20, 20), ovui::Color::rgb(255, 0, 0));
    workspace.destroy();
    host.destroy();
}

}  // namespace
}  // namespace client::test
