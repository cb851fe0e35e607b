#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class AppletPicture : public UiSession {};

// A three-applet view drawn in the main window: each applet's form fills its sector below its
// caption, the active applet's caption is in the active colour, and the sectors no applet takes
// show the workspace (no gutters).
TEST_F(AppletPicture, AThreeAppletViewFillsItsSectors) {
    mgr->GetPrefs()->SetAppletGutter(0);
    ASSERT_EQ(mgr->BuildView("Bakery Home View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    env.pump();
    SavePicture(ovui::test::Env::render(main), "applet-base");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/applet-base.png");
    ASSERT_FALSE(picture.isNull());
    const ovui::Rect frameOnScreen = main.windowRect();
    EXPECT_EQ(picture.width(), frameOnScreen.right - frameOnScreen.left);
    EXPECT_EQ(picture.height(), frameOnScreen.bottom - frameOnScreen.top);
    // Sector corners computed from the workspace: 2 columns, 4 rows.
    ovui::Workspace& ws = *main.clientArea();
    const ovui::Rect area = ws.clientRect();
    auto at = [&](int x, int y) {
        const ovui::Point screen = ws.clientToScreen(ovui::Point{x, y});
        return picture.pixel(screen.x - frameOnScreen.left, screen.y - frameOnScreen.top);
    };
    const int w = area.right, h = area.bottom;
    const ovui::Color workspace = ovui::Color::rgb(128, 128, 128);
    const ovui::Color activeCaption = ovui::Color::rgb(0, 0, 128);
    // A form's point shows what the applet itself draws there (its background and picture).
    auto own = [&](size_t index, int x, int y) {
        COVFrame* frame = mgr->m_frames[index];
        const ovui::Point p = frame->screenToClient(ws.clientToScreen(ovui::Point{x, y}));
        return ovui::test::Env::render(*frame).pixel(p.x, p.y);
    };
    struct Case {
        const char* what;
        int x, y;
        int frame;  // -1: the workspace
    };
    // Each applet's form, just inside the bottom-right corner of its sector and half-way down;
    // the empty sectors at their corners and centre.
    const Case cases[] = {
        {"bakery form", w / 2 - 6, h / 4 - 6, 0},
        {"batch form", w / 2 - 6, h / 2 - 6, 1},
        {"batch form, middle", w / 4, h * 3 / 8 + 4, 1},
        {"loaf form", w - 6, h - 6, 2},
        {"loaf form, middle", w * 3 / 4, h / 2, 2},
        {"empty sector, top left", 3, h / 2 + 3, -1},
        {"empty sector, bottom right", w / 2 - 3, h - 3, -1},
        {"empty sector, centre", w / 4, h * 3 / 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(at(c.x, c.y), c.frame < 0 ? workspace : own(size_t(c.frame), c.x, c.y));
        if (c.frame >= 0) {
            EXPECT_NE(at(c.x, c.y), workspace);
        }
    }
    // The active applet (the first) has the active caption, just below its sector's top edge.
    ASSERT_EQ(mgr->GetActiveFrame(), mgr->m_frames[0]);
    const ovui::Point client = ws.screenToClient(mgr->m_frames[0]->GetChildFrame()->clientToScreen(ovui::Point{0, 0}));
    EXPECT_EQ(at(w / 2 - 10, client.y - 3), activeCaption);
    EXPECT_NE(at(w - 10, ws.screenToClient(mgr->m_frames[2]->GetChildFrame()->clientToScreen(ovui::Point{0, 0})).y - 3),
              activeCaption);
}

}  // namespace
}  // namespace uiframe::test
