// The frame manager's bars on a session: a view change marks the screen bar's page tab and fills
// or clears the view bar, the idle pass hides the view bar's items of hidden views, and a page
// tab whose screen has no view the user may open builds nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

class FrameMgrBars : public UiSession {
protected:
    void SetUp() override {
        UiSession::SetUp();
        screenBar = std::make_unique<COVIconBar>(mgr.get(), IconBarHorizontal, IconBarNoBitmaps, 0, 0);
        viewBar = std::make_unique<COVIconBar>(mgr.get(), IconBarVertical, IconBarNoBitmaps, 0, 1);
        ASSERT_TRUE(screenBar->Create(&main, ovui::DockSide::Top, 0xE812));
        ASSERT_TRUE(viewBar->Create(&main, ovui::DockSide::Left, 0xE813));
        screenBar->AddScreenItem("Bakeries", "", "", "Bakery Screen", 0);
        screenBar->AddScreenItem("Everything", "", "", "All Views Screen", 0);
        screenBar->Rebuild();
    }
    void TearDown() override {
        mgr->m_pScreenBar = mgr->m_pViewBar = nullptr;
        screenBar.reset();
        viewBar.reset();
        UiSession::TearDown();
    }
    int Build(const char* view) { return mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr); }

    std::unique_ptr<COVIconBar> screenBar, viewBar;
};

TEST_F(FrameMgrBars, AViewChangeMarksThePageTabAndFillsOrClearsTheViewBar) {
    mgr->m_pScreenBar = screenBar.get();
    mgr->m_pViewBar = viewBar.get();
    viewBar->AddViewItem("Left over", "", "", "Old View", "", 0);
    ASSERT_EQ(Build("All Regions View"), 1) << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(screenBar->GetActiveItem(), 1);
    EXPECT_EQ(viewBar->GetScreenName(), "All Views Screen");
    EXPECT_EQ(viewBar->GetBusObjName(), "Regions");
    EXPECT_EQ(viewBar->GetTitleText(), "All views");
    // Refilled: the session may open none of the screen's views, so none is listed.
    EXPECT_EQ(viewBar->GetCount(), 0);
    // A view without a screen: no page tab is marked and the view bar forgets its screen.
    viewBar->AddViewItem("Left over", "", "", "Old View", "", 0);
    ASSERT_EQ(Build("Bakery Single View"), 1);
    EXPECT_EQ(screenBar->GetActiveItem(), -1);
    EXPECT_EQ(viewBar->GetScreenName(), "");
    EXPECT_EQ(viewBar->GetBusObjName(), "");
    EXPECT_EQ(viewBar->GetTitleText(), "");
    EXPECT_EQ(viewBar->GetCount(), 0);
    // No accessible view behind the page tab: nothing is built.
    EXPECT_EQ(screenBar->ActivateItem(1), 0);
    EXPECT_EQ(mgr->m_strViewName, "Bakery Single View");
    EXPECT_EQ(mgr->GotoPageTab("No Such Tab"), 0);
}

TEST_F(FrameMgrBars, TheIdlePassHidesTheViewBarsItemsOfHiddenViews) {
    ASSERT_EQ(Build("Keys And Tips View"), 1);
    mgr->m_pViewBar = viewBar.get();
    viewBar->AddViewItem("Admin", "", "", "Bakery Admin View", "", 0);
    viewBar->AddViewItem("Single", "", "", "Bakery Single View", "", 0);
    viewBar->AddViewItem("Home", "", "", "Bakery Home View", "", 0);
    viewBar->Rebuild();
    COVBusComp* bc = mgr->m_frames[1]->GetBusComp();
    ScriptRows(bc, {{{"Id", "1-1"}, {"Kind", "Outlet"}, {"Name", "Open"}},
                    {{"Id", "1-2"}, {"Kind", "Bakery"}, {"Name", "Closed"}}});
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    struct Step {
        const char* what;
        int next;
        int hidden[3];
    };
    const Step steps[] = {{"an outlet hides the single view", 0, {0, 1, 0}},
                          {"a closed bakery hides the admin view", 1, {1, 0, 0}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.next) {
            ASSERT_EQ(bc->NextRecord(), 0);
        }
        env.advance(COVFrameMgr::kHideViewInterval);
        mgr->DispatchIdle(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(viewBar->GetItem(i)->m_bHidden, s.hidden[i]) << i;
        EXPECT_EQ(viewBar->GetItem(2)->m_bPlaced, 1);
    }
}

}  // namespace
}  // namespace uiframe::test
