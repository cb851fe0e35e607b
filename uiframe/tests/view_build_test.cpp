#include <gtest/gtest.h>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_notify.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

using Strings = std::vector<std::string>;

Strings Names(const std::vector<COVFrame*>& frames) {
    Strings out;
    for (COVFrame* f : frames) out.push_back(f ? f->GetName() : "<null>");
    return out;
}

Strings MapNames(const std::map<std::string, COVFrame*>& map) {
    Strings out;
    for (const auto& [name, frame] : map) out.push_back(name);
    return out;
}

bool SameRect(const OVRect& a, const OVRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ViewBuild : public UiSession {
protected:
    int Build(const char* view, BUILDSCREEN mode = BUILDSCREEN_NAVIGATE, COVViewBookmark* bookmark = nullptr,
              COVDrilldownDef* drilldown = nullptr) {
        return mgr->BuildView(view, mode, bookmark, 0, nullptr, drilldown);
    }
    ovui::Workspace& Workspace() { return *main.clientArea(); }
    // The child frames of the workspace other than the host child.
    Strings AppletChildren() {
        Strings out;
        for (ovui::ChildFrame* c : Workspace().childFrames())
            if (c != main.hostChild()) out.push_back(c->text());
        return out;
    }
};

TEST_F(ViewBuild, AppletsComeInDefinitionOrderAtTheirSectorRectangles) {
    mgr->GetPrefs()->SetAppletGutter(0);
    ASSERT_EQ(Build("Bakery Home View"), 1) << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(Names(mgr->m_frames), (Strings{"Bakery Form Applet", "Batch Form Applet", "Loaf Form Applet"}));
    EXPECT_EQ(MapNames(mgr->m_frameMap), (Strings{"Bakery Form Applet", "Batch Form Applet", "Loaf Form Applet"}));
    EXPECT_EQ(mgr->m_strViewName, "Bakery Home View");
    ASSERT_NE(mgr->m_pBusObj, nullptr);
    EXPECT_EQ(mgr->m_pThreadFrame, mgr->m_frames[0]);
    EXPECT_EQ(mgr->m_strThreadField, "Name");
    EXPECT_EQ(mgr->m_bViewReady, 1);
    // Sectors: column 0 rows 0 and 1, and column 1 rows 0 to 3; each child frame covers its own
    // (no gutter; columns and rows of whole pixels).
    const ovui::Rect area = Workspace().clientRect();
    const int w = area.right / 2 * 2, h = area.bottom / 4 * 4;
    struct Case {
        OVRect sectors;
        ovui::Rect pixels;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, w / 2, h / 4}},
        {{0, 1, 0, 1}, {0, h / 4, w / 2, h / 2}},
        {{1, 0, 1, 3}, {w / 2, 0, w, h}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        COVFrame* frame = mgr->m_frames[i];
        EXPECT_TRUE(SameRect(frame->m_rectSector, cases[i].sectors));
        ovui::ChildFrame* child = frame->GetChildFrame();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Workspace().screenToClient(child->windowRect()), cases[i].pixels);
        EXPECT_TRUE(child->isVisible());
        EXPECT_EQ(frame->m_nWidthShare, 0);
        EXPECT_EQ(frame->GetDocument()->GetFrameMgr(), mgr.get());
    }
    EXPECT_EQ(AppletChildren().size(), 3u);
}

TEST_F(ViewBuild, AColumnSplitGivesEachColumnItsShare) {
    mgr->GetPrefs()->SetAppletGutter(0);
    ASSERT_EQ(Build("Bakery Split View"), 1);
    ASSERT_EQ(mgr->m_frames.size(), 2u);
    EXPECT_EQ(mgr->m_frames[0]->m_nWidthShare, 4);
    EXPECT_EQ(mgr->m_frames[1]->m_nWidthShare, 8);
    // Both edges meet at 4/6 of the middle line.
    const int middle = Workspace().clientRect().right / 2;
    const int edge = middle - 2 * middle / 6;
    EXPECT_EQ(Workspace().screenToClient(mgr->m_frames[0]->GetChildFrame()->windowRect()).right, edge);
    EXPECT_EQ(Workspace().screenToClient(mgr->m_frames[1]->GetChildFrame()->windowRect()).left, edge);
}

TEST_F(ViewBuild, TogglePartnersAreHiddenInTheirGroupAndInTheNameMap) {
    ASSERT_EQ(Build("Bakery Toggle View"), 1) << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(Names(mgr->m_frames), (Strings{"Bakery Toggle Applet", "Batch Form Applet"}));
    ASSERT_EQ(mgr->m_toggleGroups.size(), 2u);
    ASSERT_NE(mgr->m_toggleGroups[0], nullptr);
    EXPECT_EQ(mgr->m_toggleGroups[1], nullptr);
    EXPECT_EQ(Names(*mgr->m_toggleGroups[0]),
              (Strings{"Bakery Toggle Applet", "Bakery Form Applet", "Bakery Alternate Applet"}));
    EXPECT_EQ(MapNames(mgr->m_frameMap), (Strings{"Bakery Alternate Applet", "Bakery Form Applet",
                                                  "Bakery Toggle Applet", "Batch Form Applet"}));
    const std::vector<COVFrame*>& group = *mgr->m_toggleGroups[0];
    EXPECT_TRUE(group[0]->GetChildFrame()->isVisible());
    for (size_t i = 1; i < group.size(); ++i) {
        EXPECT_FALSE(group[i]->GetChildFrame()->isVisible());
        EXPECT_TRUE(SameRect(group[i]->m_rectSector, group[0]->m_rectSector));
        EXPECT_EQ(group[i]->GetBaseFrame(), nullptr);  // a static group
    }
    EXPECT_EQ(mgr->m_bDynamicToggles, 0);
    // A toggle entry with a field makes the group dynamic: the partners know their base applet.
    ASSERT_EQ(Build("Bakery Dynamic View"), 1);
    EXPECT_EQ(mgr->m_bDynamicToggles, 1);
    ASSERT_NE(mgr->m_toggleGroups[0], nullptr);
    EXPECT_EQ(Names(*mgr->m_toggleGroups[0]), (Strings{"Bakery Dynamic Applet", "Bakery Alternate Applet"}));
    for (COVFrame* f : *mgr->m_toggleGroups[0]) EXPECT_EQ(f->GetBaseFrame(), mgr->m_frames[0]);
    // The next build starts without the flag.
    ASSERT_EQ(Build("Bakery Toggle View"), 1);
    EXPECT_EQ(mgr->m_bDynamicToggles, 0);
}

TEST_F(ViewBuild, AnEmptyViewNameClosesTheViewReleasesTheBusinessObjectAndAnswersZero) {
    ASSERT_EQ(Build("Bakery Toggle View"), 1);
    std::vector<ovui::WindowId> windows;
    for (const auto& [name, frame] : mgr->m_frameMap) {
        windows.push_back(frame->id());
        windows.push_back(frame->GetChildFrame()->id());
    }
    ASSERT_EQ(windows.size(), 8u);
    env.log().clear();
    EXPECT_EQ(Build(""), 0);
    EXPECT_EQ(mgr->m_pBusObj, nullptr);
    EXPECT_TRUE(mgr->m_frames.empty());
    EXPECT_TRUE(mgr->m_toggleGroups.empty());
    EXPECT_TRUE(mgr->m_frameMap.empty());
    EXPECT_EQ(mgr->m_strViewName, "");
    EXPECT_EQ(mgr->GetActiveFrame(), nullptr);
    for (ovui::WindowId id : windows) EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_TRUE(AppletChildren().empty());
    // The host child is the active child once the applets are gone.
    EXPECT_EQ(Workspace().activeChild(), main.hostChild());
    EXPECT_TRUE(mgr->GetShownErrors().empty());
}

TEST_F(ViewBuild, AClassThatCannotBeMadeStopsTheBuildAndKeepsTheAppletsBeforeIt) {
    struct Case {
        const char* view;
        int message;
    };
    const Case cases[] = {{"Unknown Class View", 21759}, {"Wrong Base View", 21555}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        mgr->ClearShownErrors();
        EXPECT_EQ(Build(c.view), 0);
        EXPECT_EQ(ShownNumbers(), (std::vector<int>{c.message}));
        EXPECT_EQ(Names(mgr->m_frames), (Strings{"Bakery Form Applet"}));
        EXPECT_EQ(MapNames(mgr->m_frameMap), (Strings{"Bakery Form Applet"}));
        EXPECT_EQ(AppletChildren(), (Strings{"Bakery"}));
        EXPECT_EQ(mgr->GetActiveFrame(), nullptr);
    }
    // The texts name the class and the applet (and the base class the other must derive from).
    EXPECT_NE(mgr->GetShownErrors()[0].find("COVService"), std::string::npos);
    EXPECT_NE(mgr->GetShownErrors()[0].find("Wrong Base Applet"), std::string::npos);
    EXPECT_NE(mgr->GetShownErrors()[0].find("COVFrame"), std::string::npos);
}

// The applet's failures, each shown first and each ending in KillFrame: nothing of the applet
// stays, neither windows, nor its entry in the name map, nor its observer on the component.
TEST_F(ViewBuild, AnAppletThatFailsItsSetUpIsKilledWithNothingLeft) {
    struct Case {
        const char* applet;
        int message;
    };
    const Case cases[] = {
        {"Missing Component Applet", 21484},
        {"Refused Registration Applet", 21495},
        {"Refused Control Applet", 21483},
    };
    ASSERT_EQ(Build("Bakery Single View"), 1);
    ASSERT_NE(mgr->m_pBusObj, nullptr);
    COVBusComp* bakery = nullptr;
    ASSERT_EQ(mgr->m_pBusObj->GetBusComp("Bakery", bakery), 0);
    // The view's applet is the component's only observer.
    auto observers = [&] {
        int n = 0;
        for (uint16_t id = 0; id < 8; ++id) {
            COVNotifyInfo* info = nullptr;
            bakery->GetNotifyInfo(id, info);
            n += info != nullptr;
        }
        return n;
    };
    ASSERT_EQ(observers(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applet);
        mgr->ClearShownErrors();
        std::vector<ovui::WindowId> made;
        env.log().clear();
        EXPECT_EQ(mgr->BuildFrame(c.applet), nullptr);
        ASSERT_FALSE(ShownNumbers().empty());
        EXPECT_EQ(ShownNumbers().front(), c.message);
        for (const ovui::test::Log::Entry& e : env.log().entries())
            if (e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_CREATE) made.push_back(e.hwnd);
        EXPECT_GE(made.size(), 2u);  // the child frame and the form at least
        for (ovui::WindowId id : made) EXPECT_FALSE(ovui::Window::isWindow(id)) << id;
        EXPECT_EQ(MapNames(mgr->m_frameMap), (Strings{"Bakery Form Applet"}));
        EXPECT_EQ(AppletChildren(), (Strings{"Bakery"}));
        EXPECT_EQ(observers(), 1);
    }
    bakery->Release();
    // The component and applet names fill their places in the messages.
    mgr->ClearShownErrors();
    mgr->BuildFrame("Refused Registration Applet");
    EXPECT_EQ(mgr->GetShownErrors().front(),
              "21495: The applet Refused Registration Applet could not register for the notifications of "
              "business component Refusing Bakery.");
}

TEST_F(ViewBuild, ARefusedControlLeavesNoneOfItsWindows) {
    // The applet's first control window was made before the second failed: it goes with the applet.
    std::vector<ovui::WindowId> made;
    env.log().clear();
    EXPECT_EQ(Build("Refused Control View"), 0);
    for (const ovui::test::Log::Entry& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_CREATE) made.push_back(e.hwnd);
    ASSERT_GE(made.size(), 3u);  // the child frame, the form and the label at least
    for (ovui::WindowId id : made) EXPECT_FALSE(ovui::Window::isWindow(id)) << id;
}

TEST_F(ViewBuild, ABookmarksAdminFlagNeverSwitchesAdminModeOn) {
    COVViewBookmark bookmark;
    bookmark.m_strViewName = "Bakery Single View";
    bookmark.m_bAdmin = 1;
    bookmark.m_pBOBookmark = std::make_unique<COVBOBookmark>();
    bookmark.m_pBOBookmark->m_bAdmin = 1;
    for (BUILDSCREEN mode : {BUILDSCREEN_BOOKMARK, BUILDSCREEN_NAVIGATE, BUILDSCREEN_REPLAY}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Build("Bakery Single View", mode, &bookmark), 1);
        ASSERT_NE(mgr->m_pBusObj, nullptr);
        EXPECT_EQ(mgr->m_pBusObj->GetAdminMode(), 0);
        Build("");
    }
    // The view definition's flag does.
    ASSERT_EQ(Build("Bakery Admin View"), 1);
    EXPECT_EQ(mgr->m_pBusObj->GetAdminMode(), 1);
}

TEST_F(ViewBuild, SameScreenNavigationToAnotherBusinessObjectIsPlainWhereTheScreenListsAllViews) {
    // Plain navigation takes the admin flag of the new view; same-screen navigation that of the
    // business object held.
    struct Case {
        const char* from;
        const char* to;
        int adminMode;
    };
    const Case cases[] = {{"All Regions View", "All Admin View", 1}, {"Own Regions View", "Own Admin View", 0}};
    // The screens are read as the client's screen bar reads them at start.
    for (const char* screen : {"All Views Screen", "Own Views Screen"}) {
        COVUdfScreen* def = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetScreenDef(screen, def), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_EQ(Build(c.from), 1) << testing::PrintToString(mgr->GetShownErrors());
        COVUdfView* def = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetViewDef(c.to, def, 1), 0);
        ASSERT_FALSE(def->m_screenName.empty());
        ASSERT_EQ(Build(c.to, BUILDSCREEN_SAME_SCREEN), 1) << testing::PrintToString(mgr->GetShownErrors());
        ASSERT_NE(mgr->m_pBusObj, nullptr);
        EXPECT_EQ(mgr->m_pBusObj->GetAdminMode(), c.adminMode);
        EXPECT_EQ(Names(mgr->m_frames), (Strings{"Bakery Form Applet"}));
    }
}

TEST_F(ViewBuild, ADrillDownOnTheSameViewKeepsItsApplets) {
    ASSERT_EQ(Build("Bakery Home View"), 1);
    const std::vector<COVFrame*> before = mgr->m_frames;
    COVBusObj* bo = mgr->m_pBusObj;
    ASSERT_NE(mgr->GetActiveFrame(), nullptr);
    COVDrilldownDef drilldown;
    drilldown.m_viewName = COVDrilldownDef::kSameView;
    drilldown.m_busCompName = "Batch";
    EXPECT_EQ(Build(COVDrilldownDef::kSameView, BUILDSCREEN_DRILLDOWN_KEEP, nullptr, &drilldown), 1)
        << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(mgr->m_frames, before);
    EXPECT_EQ(mgr->m_pBusObj, bo);
    EXPECT_EQ(mgr->m_strViewName, "Bakery Home View");
    // Without a drill-down definition a drill-down mode builds nothing.
    EXPECT_EQ(Build("Bakery Single View", BUILDSCREEN_DRILLDOWN_VALUE), 0);
    EXPECT_EQ(mgr->m_frames, before);
}

TEST_F(ViewBuild, ADrillDownByAnEmptyValueShows21450AndLeavesTheOldAppletActive) {
    ASSERT_EQ(Build("Bakery Home View"), 1);
    COVFrame* old = mgr->m_frames[0];
    COVBusComp* bc = old->GetBusComp();
    ASSERT_NE(bc, nullptr);
    // The bakery's query answers one bakery with an empty name; its record is current.
    ScriptRows(bc, {{{"Id", "1-1"}, {"Name", ""}}});
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    std::string value = "unread";
    ASSERT_EQ(bc->FieldValue("Name", value), 0);
    ASSERT_EQ(value, "");
    ASSERT_EQ(mgr->GetActiveFrame(), old);
    COVDrilldownDef drilldown;
    drilldown.m_name = "Batches";
    drilldown.m_viewName = "Bakery Single View";
    drilldown.m_sourceField = "Name";
    mgr->ClearShownErrors();
    EXPECT_EQ(Build("Bakery Single View", BUILDSCREEN_DRILLDOWN_VALUE, nullptr, &drilldown), 0);
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{21450}));
    EXPECT_NE(mgr->GetShownErrors()[0].find("Bakery Single View"), std::string::npos);
    EXPECT_EQ(mgr->GetActiveFrame(), old);
    EXPECT_EQ(old->IsFrameActive(), 1);
    EXPECT_EQ(mgr->m_bViewReady, 1);
    EXPECT_EQ(mgr->m_strViewName, "Bakery Home View");  // the old view stays
    EXPECT_EQ(mgr->m_frames.size(), 3u);
}

// The start-up view preference builds only a view the user may open: no view, an unknown one, a
// defined view outside the user's views (the fixture grants none) and the last view (the
// session's, not kept here) build nothing and show nothing.
TEST_F(ViewBuild, FinishInitBuildsNoViewTheUserCannotOpen) {
    for (const char* preference : {"", "No Such View", "Bakery Home View", "Last View"}) {
        SCOPED_TRACE(preference);
        const size_t shown = mgr->GetShownErrors().size();
        mgr->GetPrefs()->SetStartupView(preference);
        mgr->FinishInit();
        EXPECT_EQ(mgr->m_strViewName, "");
        EXPECT_TRUE(mgr->m_frames.empty());
        EXPECT_EQ(mgr->GetShownErrors().size(), shown) << testing::PrintToString(mgr->GetShownErrors());
    }
    EXPECT_EQ(mgr->m_pModel->IsViewAccessible("Bakery Home View"), 0);
}

TEST_F(ViewBuild, BackgroundModesFollowTheTextAndThePicture) {
    ASSERT_EQ(Build("Bakery Home View"), 1);
    EXPECT_EQ(mgr->m_frames[0]->GetBackgroundMode(), 2);  // no text: tiled, the "Default" picture
    EXPECT_EQ(mgr->m_frames[1]->GetBackgroundMode(), 3);  // "STRETCH", any case
    EXPECT_EQ(mgr->m_frames[2]->GetBackgroundMode(), 4);  // another text
    ASSERT_EQ(Build("Bakery Toggle View"), 1);
    EXPECT_EQ((*mgr->m_toggleGroups[0])[2]->GetBackgroundMode(), 0);  // a picture that is not there
}

}  // namespace
}  // namespace uiframe::test
