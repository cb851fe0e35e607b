// Sector layout, toggle groups, focus and fonts of the frame manager.
#include <gtest/gtest.h>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/font.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

using Strings = std::vector<std::string>;

class Layout : public UiSession {
protected:
    void TearDown() override {
        COVTestRecordingFrame::s_refuseDeactivation = 0;
        UiSession::TearDown();
    }
    int Build(const char* view) { return mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr); }
    ovui::Workspace& Workspace() { return *main.clientArea(); }
    ovui::Rect Placed(COVFrame* frame) { return Workspace().screenToClient(frame->GetChildFrame()->windowRect()); }
    static COVTestRecordingFrame* Recording(COVFrame* frame) { return dynamic_cast<COVTestRecordingFrame*>(frame); }
};

TEST_F(Layout, ResizeLaysTheAppletsOutAgainOnlyWhenTheViewIsReady) {
    mgr->GetPrefs()->SetAppletGutter(0);
    ASSERT_EQ(Build("Bakery Home View"), 1);
    const ovui::Rect before = Placed(mgr->m_frames[2]);
    main.moveWindow({0, 0, 900, 700});
    mgr->m_bViewReady = 0;
    mgr->Resize();
    EXPECT_EQ(Placed(mgr->m_frames[2]), before);
    mgr->m_bViewReady = 1;
    mgr->Resize();
    const ovui::Rect client = Workspace().clientRect();
    EXPECT_EQ(Placed(mgr->m_frames[2]).right, client.right / 2 * 2);
    EXPECT_NE(Placed(mgr->m_frames[2]), before);
}

TEST_F(Layout, ToggleTypesMoveThroughTheGroupAndBeepAtItsEnds) {
    struct Case {
        size_t from;  // the group member shown first
        int type;
        const char* name;
        int result;
        size_t shown;
        size_t beeps;
    };
    // The group: "Bakery Toggle Applet", "Bakery Form Applet", "Bakery Alternate Applet".
    const Case cases[] = {
        {0, 0, nullptr, 1, 1, 0}, {2, 0, nullptr, 0, 2, 1},  // next; no wrap-around
        {2, 2, nullptr, 1, 0, 0}, {0, 2, nullptr, 1, 1, 0},  // next with wrap-around
        {1, 1, nullptr, 1, 0, 0}, {0, 1, nullptr, 0, 0, 1},  // previous; the first beeps
        {0, 3, "Bakery Alternate Applet", 1, 2, 0},          // by name
        {0, 3, "bakery alternate applet", 0, 0, 0},          // exact names only
        {0, 3, "No Such Applet", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " type " << c.type);
        ASSERT_EQ(Build("Bakery Toggle View"), 1);
        const std::vector<COVFrame*> group = *mgr->m_toggleGroups[0];
        if (c.from != 0) {
            ASSERT_EQ(mgr->ToggleFrame(group[0], 3, group[c.from]->GetName().c_str(), 0), 1);
        }
        env.prompt.beeps.clear();
        EXPECT_EQ(mgr->CanToggleFrame(group[c.from], c.type), 1);
        EXPECT_EQ(mgr->ToggleFrame(group[c.from], c.type, c.name, 0), c.result);
        EXPECT_EQ(mgr->m_frames[0], group[c.shown]);
        EXPECT_EQ(env.prompt.beeps.size(), c.beeps);
        for (size_t i = 0; i < group.size(); ++i) {
            EXPECT_EQ(group[i]->IsVisible(), i == c.shown ? 1 : 0) << i;
            EXPECT_EQ(group[i]->GetChildFrame()->isVisible(), i == c.shown) << i;
        }
    }
    // Only the live applet of a sector with a group toggles.
    ASSERT_EQ(Build("Bakery Toggle View"), 1);
    EXPECT_EQ(mgr->CanToggleFrame(mgr->m_frames[1], 0), 0);
    EXPECT_EQ(mgr->ToggleFrame(mgr->m_frames[1], 2, nullptr, 0), 0);
    EXPECT_EQ(mgr->CanToggleFrame((*mgr->m_toggleGroups[0])[1], 0), 0);
    ASSERT_EQ(Build("Bakery Home View"), 1);
    EXPECT_EQ(mgr->CanToggleFrame(mgr->m_frames[0], 0), 0);
}

TEST_F(Layout, AToggleWaitsForTheActiveAppletAndShowsCriteriaInQueryState) {
    ASSERT_EQ(Build("Recording Toggle View"), 1) << testing::PrintToString(mgr->GetShownErrors());
    COVFrame* batch = mgr->m_frames[1];
    COVFrame* base = mgr->m_frames[0];
    COVFrame* alternate = (*mgr->m_toggleGroups[0])[1];
    mgr->FrameHasFocus(batch);
    ASSERT_EQ(mgr->GetActiveFrame(), batch);
    // The active batch applet (another component) refuses: nothing changes.
    COVTestRecordingFrame::s_refuseDeactivation = 1;
    EXPECT_EQ(mgr->ToggleFrame(base, 2, nullptr, 1), 0);
    EXPECT_EQ(mgr->m_frames[0], base);
    EXPECT_EQ(mgr->GetActiveFrame(), batch);
    // It agrees: the alternate shows, activated, and, its component in query state, shows its
    // criteria instead of populating.
    COVTestRecordingFrame::s_refuseDeactivation = 0;
    alternate->GetBusComp()->SetQueryState(1);
    const int populates = Recording(alternate)->populates;
    EXPECT_EQ(mgr->ToggleFrame(base, 2, nullptr, 1), 1);
    EXPECT_EQ(mgr->m_frames[0], alternate);
    EXPECT_EQ(Recording(alternate)->querySpecs, 1);
    EXPECT_EQ(Recording(alternate)->populates, populates);
    EXPECT_EQ(Workspace().activeChild(), alternate->GetChildFrame());
    EXPECT_EQ(mgr->GetActiveFrame(), alternate);
    // Out of query state the target populates.
    alternate->GetBusComp()->SetQueryState(0);
    EXPECT_EQ(mgr->ToggleFrame(alternate, 2, nullptr, 0), 1);
    EXPECT_EQ(Recording(base)->querySpecs, 0);
    EXPECT_GE(Recording(base)->populates, 1);
}

TEST_F(Layout, ADynamicGroupFollowsTheFieldAndUnequalListsNeverToggle) {
    ASSERT_EQ(Build("Bakery Dynamic View"), 1);
    COVFrame* base = mgr->m_frames[0];
    COVFrame* alternate = (*mgr->m_toggleGroups[0])[1];
    COVBusComp* bc = base->GetBusComp();
    ScriptRows(bc, {{{"Id", "1-1"}, {"Kind", "Outlet"}}, {{"Id", "1-2"}, {"Kind", "Bakery"}}});
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    // Unequal condition lists: no toggle.
    COVUdfFrame* def = nullptr;
    ASSERT_EQ(mgr->m_pModel->GetFrameDef("Bakery Dynamic Applet", def), 0);
    const CStringArray values = def->m_toggleValues;
    def->m_toggleValues.push_back("Outlet");
    EXPECT_EQ(mgr->ToggleFrameDynamic(base), 0);
    EXPECT_EQ(mgr->m_frames[0], base);
    def->m_toggleValues = values;
    // "Outlet": the alternate; on the next record, back to the base applet.
    EXPECT_EQ(mgr->ToggleFrameDynamic(base), 1);
    EXPECT_EQ(mgr->m_frames[0], alternate);
    EXPECT_EQ(mgr->ToggleFrameDynamic(alternate), 0);  // already shown
    ASSERT_EQ(bc->NextRecord(), 0);
    EXPECT_EQ(mgr->ToggleFrameDynamic(alternate), 1);
    EXPECT_EQ(mgr->m_frames[0], base);
    EXPECT_EQ(mgr->ToggleFrameDynamic(base), 0);
    // Without the dynamic flag nothing is checked.
    mgr->m_bDynamicToggles = 0;
    ASSERT_EQ(bc->Home(), 0);
    EXPECT_EQ(mgr->ToggleFrameDynamic(base), 0);
}

TEST_F(Layout, FocusRefusedPostsTheActivationAndReentryIsIgnored) {
    ASSERT_EQ(Build("Recording Toggle View"), 1);
    COVFrame* base = mgr->m_frames[0];
    COVFrame* batch = mgr->m_frames[1];
    EXPECT_EQ(mgr->GetActiveFrame(), base);  // the first applet has the focus after the build
    mgr->FrameHasFocus(batch);
    ASSERT_EQ(mgr->GetActiveFrame(), batch);
    EXPECT_EQ(Workspace().activeChild(), batch->GetChildFrame());
    // The batch applet refuses to let go: the frame manager posts its reactivation once.
    COVTestRecordingFrame::s_refuseDeactivation = 1;
    env.log().clear();
    mgr->FrameHasFocus(base);
    EXPECT_EQ(mgr->GetActiveFrame(), batch);
    EXPECT_EQ(mgr->m_pAsyncActivateFrame, batch);
    int posted = 0;
    for (const auto& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND && e.wParam == cmd::kActivateFrame) ++posted;
    EXPECT_EQ(posted, 1);
    // While an applet waits for its error, nothing is posted.
    mgr->m_pAsyncActivateFrame = nullptr;
    mgr->m_pAsyncErrorFrame = batch;
    mgr->FrameHasFocus(base);
    EXPECT_EQ(mgr->m_pAsyncActivateFrame, nullptr);
    mgr->m_pAsyncErrorFrame = nullptr;
    COVTestRecordingFrame::s_refuseDeactivation = 0;
    // Activation messages caused by the call itself do not re-enter it: the workspace's
    // activation of the base applet's child frame calls FrameHasFocus again inside.
    mgr->FrameHasFocus(base);
    EXPECT_EQ(mgr->GetActiveFrame(), base);
    EXPECT_EQ(base->IsFrameActive(), 1);
    EXPECT_EQ(batch->IsFrameActive(), 0);
    // While a view is being built the call is ignored.
    mgr->m_bViewReady = 0;
    mgr->FrameHasFocus(batch);
    EXPECT_EQ(mgr->GetActiveFrame(), base);
    mgr->m_bViewReady = 1;
}

// A screen and a main window of that size.
class OnScreen : public Layout, public testing::WithParamInterface<ovui::Size> {
protected:
    void SetUp() override {
        env.system.setScreenSize(GetParam());
        UiSession::SetUp();
        main.moveWindow({0, 0, GetParam().cx, GetParam().cy});
        mgr->CalculateSectors();
    }
};

TEST_P(OnScreen, SectorsFollowTheScreenTheGutterAndTheSplit) {
    struct Case {
        int gutter;
        const char* view;
        int split;  // -1: one applet in column 0, row 3 when low
        bool low = false;
    };
    // A small screen has three rows, where the model builds only views of one applet and numbers
    // their sectors by three rows: a row-3 applet is placed there by hand.
    const bool small = GetParam().cx < 1024 || GetParam().cy < 768;
    const std::vector<Case> cases =
        small ? std::vector<Case>{{0, "Bakery Single View", -1}, {4, "Bakery Single View", -1},
                                  {0, "Bakery Single View", -1, true}, {4, "Bakery Single View", -1, true}}
              : std::vector<Case>{{0, "Bakery Home View", 0},       {4, "Bakery Home View", 0},
                                  {0, "Bakery Split View", 4},      {4, "Bakery Split View", 4},
                                  {0, "Bakery Even Split View", 6}, {4, "Bakery Even Split View", 6},
                                  {4, "Bakery Bottom View", -1, true}};
    const int rows = small ? 3 : 4;
    EXPECT_EQ(mgr->m_nRows, rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gutter " << c.gutter << " " << c.view);
        mgr->GetPrefs()->SetAppletGutter(c.gutter);
        ASSERT_EQ(Build(c.view), 1) << testing::PrintToString(mgr->GetShownErrors());
        // The area: the workspace cut to whole columns and rows.
        const ovui::Rect client = Workspace().clientRect();
        EXPECT_EQ(mgr->m_rectSectors.right, client.right / 2 * 2);
        EXPECT_EQ(mgr->m_rectSectors.bottom, client.bottom / rows * rows);
        const int g = c.gutter;
        const int w = (mgr->m_rectSectors.right - 2 * g) / 2, h = (mgr->m_rectSectors.bottom - 2 * g) / rows;
        if (c.low && small) {
            mgr->m_frames[0]->m_rectSector = {0, 3, 0, 3};
            mgr->PositionFrame(mgr->m_frames[0], 0);
        }
        const ovui::Rect first = Placed(mgr->m_frames[0]);
        EXPECT_EQ(first.left, 2 * g);
        if (c.low) {
            // Row 3: below the grid of a small screen, not clamped.
            EXPECT_EQ(first.top, 2 * g + 3 * h);
            EXPECT_EQ(first.bottom, 4 * h);
            EXPECT_EQ(first.bottom > mgr->m_rectSectors.bottom, small);
            continue;
        }
        EXPECT_EQ(first.top, 2 * g);
        EXPECT_EQ(first.bottom, h);
        if (c.split < 0) {
            EXPECT_EQ(first.right, w);
            continue;
        }
        const ovui::Rect second = Placed(mgr->m_frames[1]);
        if (c.split == 0) {
            // Home: column 0 rows 0 and 1, column 1 rows 0 to 3; 2g between neighbours.
            EXPECT_EQ(first.right, w);
            EXPECT_EQ(second.top - first.bottom, 2 * g);
            EXPECT_EQ(second.bottom, 2 * h);
            const ovui::Rect loaf = Placed(mgr->m_frames[2]);
            EXPECT_EQ(loaf.left - first.right, 2 * g);
            EXPECT_EQ(loaf.right, 2 * w);
            EXPECT_EQ(loaf.bottom, 4 * h);
        } else {
            // The left applet's right edge and the right applet's left edge move to split/6 of
            // their normal lines (g + w).
            const int line = g + w;
            EXPECT_EQ(first.right, line - ((6 - c.split) * line) / 6 - g);
            EXPECT_EQ(second.left, line + ((6 - (12 - c.split)) * line) / 6 + g);
            if (c.split == 6) {
                EXPECT_EQ(second.left - first.right, 2 * g);
            }
            if (c.split == 4 && g == 0) {
                EXPECT_EQ(first.right, second.left);
            }
        }
    }
}

TEST_P(OnScreen, FontsTakeThreeSizesOfTheConfiguredSpecification) {
    // The fixture's configuration names no font: 8 points on a small screen, else 10; uniform
    // fonts are all p - 2.
    struct Case {
        int uniform;
        int points;
    };
    const bool small = GetParam().cx < 1024 || GetParam().cy < 768;
    const Case cases[] = {{0, small ? 8 : 10}, {1, small ? 8 : 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "uniform " << c.uniform);
        mgr->CreateFonts(c.uniform);
        EXPECT_EQ(mgr->GetFontSize(), c.points);
        for (int i = 0; i < 3; ++i) {
            const int points = c.uniform ? c.points - 2 : c.points - 2 + 2 * i;
            const ovui::FontSpec normal =
                ovui::FontSpec::fromPointTenths(COVFontSpec::kDefaultFace, points * 10, ovui::FW_NORMAL);
            EXPECT_EQ(mgr->GetFont(i, 0)->spec(), normal) << i;
            EXPECT_EQ(mgr->GetFont(i, 1)->spec().height, normal.height) << i;
            EXPECT_GE(mgr->GetFont(i, 1)->spec().weight, 700) << i;
            EXPECT_EQ(mgr->GetDataFont(i)->spec(), normal) << i;
        }
        // Indexes above 2 give the largest.
        EXPECT_EQ(mgr->GetFont(7, 0), mgr->GetFont(2, 0));
        EXPECT_EQ(mgr->GetDataFont(5), mgr->GetDataFont(2));
        ASSERT_NE(mgr->GetTitleFont(), nullptr);
    }
    mgr->SetFontSizeIndex(9);
    EXPECT_EQ(mgr->GetFontSizeIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, OnScreen, testing::Values(ovui::Size{1280, 1024}, ovui::Size{800, 600}),
                         [](const testing::TestParamInfo<ovui::Size>& info) {
                             return std::to_string(info.param.cx) + "x" + std::to_string(info.param.cy);
                         });

}  // namespace
}  // namespace uiframe::test

namespace uiframe::test {
namespace {

TEST(AppletAccelerators, TheLetterAfterTheFirstAmpersandInUpperCase) {
    struct Case {
        const char* caption;
        int found;
        unsigned key;
    };
    const Case cases[] = {
        {"&&x", 0, 0}, {"&a", 1, 'A'}, {"Ba&ke", 1, 'K'}, {"&Z&y", 1, 'Z'}, {"&1", 0, 0},
        {"Bake&", 0, 0}, {"Bake", 0, 0}, {"", 0, 0}, {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "<null>");
        unsigned key = 99;
        EXPECT_EQ(COVFrame::FindAccelKey(c.caption, key), c.found);
        EXPECT_EQ(key, c.key);
        if (c.caption) {
            key = 99;
            EXPECT_EQ(COVFrame::FindAccelKey(std::string(c.caption), key), c.found);
            EXPECT_EQ(key, c.key);
        }
    }
}

}  // namespace
}  // namespace uiframe::test

namespace uiframe::test {
namespace {

class AppletHelp : public UiSession {};

TEST_F(AppletHelp, TheContextComesFromTheAppletTheViewOrItsScreen) {
    // A view knows its screen once the screen was read, as the client reads them all first.
    for (const char* screen : {"All Views Screen", "Own Views Screen"}) {
        COVUdfScreen* def = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetScreenDef(screen, def), 0);
    }
    struct Case {
        const char* view;
        size_t applet;
        uint32_t context;
    };
    const Case cases[] = {
        {"Bakery Home View", 1, 7 + 0x20000},    // the applet's own help id
        {"Bakery Single View", 0, 5 + 0x10000},  // the view's
        {"All Admin View", 0, 40 + 0x10000},     // the view's screen
        {"Own Admin View", 0, 0x20000},          // none
        {"Bakery Home View", 0, 0x20000},        // a view of no screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_EQ(mgr->BuildView(c.view, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        COVFrame* frame = mgr->m_frames.at(c.applet);
        env.help.contexts.clear();
        EXPECT_EQ(frame->sendMessage(ovui::WM_HELPHITTEST), static_cast<intptr_t>(c.context));
        EXPECT_EQ(frame->sendMessage(ovui::WM_COMMANDHELP), 1);
        EXPECT_EQ(env.help.contexts, (std::vector<uint32_t>{c.context}));
    }
}

}  // namespace
}  // namespace uiframe::test
