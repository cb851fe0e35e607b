// An applet's controls fitted to the size the frame manager gives it.
#include <gtest/gtest.h>

#include "platform/ui/combo_box.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class AppletSizing : public UiSession {};

// The sizing applet's controls in definition units: "Wide Box" {8, 4, 308, 24}, "Narrow Box"
// {400, 4, 500, 24}, "Grid" (a list) {8, 30, 488, 130}, "Kind" (a combo box dropping 80)
// {200, 100, 300, 180}, "Go" (an owner-drawn push button) {420, 132, 480, 152}. Each case starts
// with the applet's form at 520 x 150 and every control at its definition rectangle, and fits the
// form to the size given (the child frame's size is that plus its caption and edges).
TEST_F(AppletSizing, ControlsStretchMoveAndScaleToTheSize) {
    const ovui::Rect none{};
    struct Case {
        const char* what;
        int keep, toDefinition, screenWidth, rtl, share, definitionFits;
        ovui::Size fit;
        ovui::Rect narrow, grid, go, wide;
        ovui::Point kind;  // the combo box's top-left; {-1, -1}: not checked
        ovui::Rect narrowItem;
    };
    const Case cases[] = {
        // E = the size: what reaches beyond it moves back by 220, a list and a text box wider
        // than half the applet shrink by 220 instead; the rest stays; nothing is scaled.
        {"stretch and move", 0, 0, 1280, 0, 0, 0, {300, 150},
         {180, 4, 280, 24}, {8, 30, 268, 130}, {200, 132, 260, 152}, {8, 4, 88, 24}, {200, 100}, {180, 4, 280, 24}},
        // Then scaled by 296/300 and 146/150, two pixels in, and mirrored in the width.
        {"right to left", 0, 0, 1280, 1, 0, 0, {300, 150},
         {22, 5, 121, 25}, {34, 31, 291, 128}, {41, 130, 101, 150}, none, {-1, -1}, {180, 4, 280, 24}},
        // Keep: E = the applet's own size, no fitting; scaled by 396/520 and 196/150; the
        // owner-drawn button keeps its size, the combo box its dropped height.
        {"keep", 1, 0, 1280, 0, 0, 0, {400, 200},
         {306, 7, 382, 33}, {8, 41, 373, 171}, {321, 174, 381, 194}, none, {154, 132}, {400, 4, 500, 24}},
        // To the definition: E = one sector, 512 x 156, which holds every control.
        {"to the definition", 0, 1, 1280, 0, 0, 0, {400, 200},
         {311, 7, 388, 32}, {8, 39, 379, 165}, {326, 167, 386, 187}, none, {-1, -1}, {400, 4, 500, 24}},
        // A share of 4 of 6: E is 341 wide, so the controls beyond it are fitted by 179 first.
        {"to the definition with a share", 0, 1, 1280, 0, 4, 0, {400, 200},
         {258, 7, 374, 32}, {11, 39, 360, 165}, {281, 167, 341, 187}, none, {-1, -1}, {221, 4, 321, 24}},
        // A definition as large as its sectors is not fitted, only scaled from the 341.
        {"a definition that fills its sectors", 0, 1, 1280, 0, 4, 1, {400, 200},
         {466, 7, 582, 32}, {11, 39, 568, 165}, {489, 167, 549, 187}, none, {-1, -1}, {400, 4, 500, 24}},
        // Below 1024 the size counts in sectors of 400 x 200: E = 384 x 78.
        {"a screen below 1024", 0, 0, 800, 0, 0, 0, {300, 100},
         {205, 6, 282, 31}, {8, 38, 273, 73}, {220, 75, 280, 95}, none, {156, 36}, {264, 4, 364, 24}},
        // The size the applet has: only the title is fitted.
        {"the current size", 0, 1, 1280, 0, 0, 0, {520, 150},
         {400, 4, 500, 24}, {8, 30, 488, 130}, {420, 132, 480, 152}, none, {200, 100}, {400, 4, 500, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mgr->BuildView("Sizing View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        COVFrame* frame = mgr->m_frames[0];
        ASSERT_NE(frame, nullptr);
        for (COVFieldItem* item : frame->GetFieldItems())
            if (ovui::Window* window = frame->GetFieldItemWnd(item))
                window->moveWindow({item->m_rect.left, item->m_rect.top, item->m_rect.right, item->m_rect.bottom}, false);
        frame->moveWindow({0, 0, 520, 150}, false);
        mgr->m_nScreenWidth = c.screenWidth;
        mgr->m_rectSectors = {0, 0, 800, 600};
        mgr->m_nRows = c.screenWidth < 1024 ? 3 : 4;
        mgr->m_bRightToLeft = c.rtl;
        frame->m_nWidthShare = c.share;
        COVUdfFrame* def = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetFrameDef("Sizing Applet", def), 0);
        def->m_width = c.definitionFits ? 512 : 0;
        def->m_height = c.definitionFits ? 156 : 0;
        const ovui::Rect outer = frame->GetChildFrame()->windowRect(), inner = frame->GetChildFrame()->clientRect();
        ovui::Size size{c.fit.cx + outer.width() - inner.width(), c.fit.cy + outer.height() - inner.height()};
        frame->SizeToFit(size, c.keep, c.toDefinition);
        auto placed = [&](const char* control) { return frame->screenToClient(frame->GetFieldItemWnd(control)->windowRect()); };
        EXPECT_EQ(placed("Narrow Box"), c.narrow);
        EXPECT_EQ(placed("Grid"), c.grid);
        EXPECT_EQ(placed("Go"), c.go);
        if (c.wide != none) {
            EXPECT_EQ(placed("Wide Box"), c.wide);
        }
        const OVRect& item = frame->GetFieldItem("Narrow Box")->m_rect;
        EXPECT_EQ((ovui::Rect{item.left, item.top, item.right, item.bottom}), c.narrowItem);
        if (c.kind.x >= 0) {
            auto* kind = dynamic_cast<ovui::ComboBox*>(frame->GetFieldItemWnd("Kind"));
            ASSERT_NE(kind, nullptr);
            const ovui::Rect dropped = frame->screenToClient(kind->getDroppedControlRect());
            EXPECT_EQ((ovui::Point{dropped.left, dropped.top}), c.kind);
            EXPECT_EQ(dropped.height(), 80);
            EXPECT_EQ(frame->GetFieldItem("Kind")->m_rect.bottom - frame->GetFieldItem("Kind")->m_rect.top, 80);
        }
        mgr->m_bRightToLeft = 0;
        mgr->m_nRows = 4;
        mgr->m_nScreenWidth = 1280;
        def->m_width = def->m_height = 0;
    }
}

}  // namespace
}  // namespace uiframe::test
