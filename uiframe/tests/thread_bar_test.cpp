// The history bar on the applets fixture: step buttons' widths and shares, selection, the cap on
// step buttons, the list attached to "History List" and dropped by OpenHistory, the arrows in both
// directions against the bar's background, and the commands of clicks and context menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/tests/toolbar_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// A text at least width pixels wide in font.
std::string TextWiderThan(const ovui::Font& font, int width) {
    std::string text = "Account";
    while (font.textExtent(text).cx < width) text += " Harbour";
    return text;
}

class ThreadBarTest : public ToolbarTest {
protected:
    // A history bar with the toolbars' tile, a back button and the list's button, placed in the
    // main window.
    bool Make(COVThreadBar& bar) {
        bar.SetTileBitmap(unsigned(COVToolBar::kTileBitmap));
        bar.AddButton("Go Back", kEnabled, "green", "", "Back", "", 0);
        bar.AddButton(COVThreadBar::kHistoryListCommand, kEnabled + 11, "", "History", "The views seen", "", 0);
        return Place(bar);
    }
    // A step button's rectangle in the bar.
    static Rect InBar(const COVThreadBar& bar, int index) {
        return bar.screenToClient(bar.GetThreadBtn(index)->windowRect());
    }
    // The bar's tiled background at a point of its client area, from the tile itself.
    static Color Background(const ovui::Window& bar, Point p) {
        static const ovui::Bitmap tile = ovui::Resources::loadBitmap(COVToolBar::kTileBitmap);
        const Point s = bar.clientToScreen(p);
        const auto mod = [](int v, int n) { return (v % n + n) % n; };
        return tile.pixel(mod(s.x, tile.width()), mod(s.y, tile.height()));
    }
};

TEST_F(ThreadBarTest, StepButtonsTakeTheirTextsWidthUpTo200AndShrinkToEqualSharesWhenTheyDoNotFit) {
    COVThreadBar bar(mgr.get(), COVThreadBar::kBaseId);
    bar.SetThreadsLabel("");
    ASSERT_TRUE(Make(bar));
    // The grip just after the command buttons, the steps 6 pixels after it without a label.
    EXPECT_EQ(bar.GetGripX(), bar.GetButtonsRect().left + bar.GetTotalWidth() + 6);
    EXPECT_EQ(bar.GetThreadStart(), bar.GetGripRect().right + 6);
    const ovui::Font& font = ovui::System::menuFont();
    const std::string wide = TextWiderThan(font, 190), narrow = "Contact";
    bar.AppendThreadBtn(wide.c_str());
    bar.AppendThreadBtn(narrow.c_str());
    EXPECT_EQ(InBar(bar, 0).width(), 200);
    EXPECT_EQ(InBar(bar, 0).left, bar.GetThreadStart());
    EXPECT_EQ(InBar(bar, 1).width(), font.textExtent(narrow).cx + 12);
    EXPECT_EQ(InBar(bar, 1).left, InBar(bar, 0).right + 1);
    EXPECT_EQ(bar.GetThreadBtn(1)->controlId(), 19501u);

    struct Case {
        const char* what;
        int room;  // between the first step's start and the client's right edge - 1
        int steps;
        int width, shrunk;
    };
    const Case cases[] = {
        {"five do not fit: equal shares", 900, 5, 180, 1},
        {"four fit again", 900, 4, 200, 0},
        {"shares of at least 20", 60, 5, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar.ClearThreadBtns();
        MainClientWidth(bar.GetThreadStart() + c.room + 1);
        for (int i = 0; i < 5; ++i) bar.AppendThreadBtn(wide.c_str());
        if (c.steps == 4) bar.RemoveLastThreadBtn();
        ASSERT_EQ(bar.GetThreadBtnCount(), c.steps);
        EXPECT_EQ(bar.IsShrunk(), c.shrunk);
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_EQ(InBar(bar, i).width(), c.width) << i;
            EXPECT_EQ(InBar(bar, i).left, bar.GetThreadStart() + i * (c.width + 1)) << i;
        }
    }
}

TEST_F(ThreadBarTest, TheLastStepIsSelectedAndNoStepButtonGetsAnIdTheMainWindowDoesNotRoute) {
    COVThreadBar bar(mgr.get(), COVThreadBar::kBaseId);
    ASSERT_TRUE(Make(bar));
    for (const char* step : {"One", "Two", "Three"}) bar.AppendThreadBtn(step);
    EXPECT_EQ(bar.GetSelectedThreadBtn(), bar.GetThreadBtn(2));
    bar.RemoveLastThreadBtn();
    EXPECT_EQ(bar.GetSelectedThreadBtn(), bar.GetThreadBtn(1));
    EXPECT_EQ(bar.GetThreadBtnIndex(bar.GetThreadBtn(1)), 1);
    EXPECT_EQ(bar.GetThreadBtnIndex(nullptr), -1);
    EXPECT_EQ(bar.GetThreadBtn(2), nullptr);

    // 102 steps: buttons for the first 100 (ids up to 19599), the current step without one.
    bar.ClearThreadBtns();
    for (int i = 0; i < 102; ++i) bar.AppendThreadBtn(("Step " + std::to_string(i)).c_str());
    EXPECT_EQ(bar.GetThreadBtnCount(), 102);
    EXPECT_EQ(bar.GetThreadBtn(99)->controlId(), 19599u);
    EXPECT_EQ(bar.GetThreadBtn(100), nullptr);
    EXPECT_EQ(bar.GetSelectedThreadBtn(), nullptr);
    bar.RemoveLastThreadBtn();
    EXPECT_EQ(bar.GetSelectedThreadBtn(), nullptr);
    bar.RemoveLastThreadBtn();
    EXPECT_EQ(bar.GetThreadBtnCount(), 100);
    EXPECT_EQ(bar.GetSelectedThreadBtn(), bar.GetThreadBtn(99));
    bar.ClearThreadBtns();
    EXPECT_EQ(bar.GetThreadBtnCount(), 0);
}

TEST_F(ThreadBarTest, TheHistoryListHangsOnItsButtonAndOpensOnlyWithEntries) {
    COVThreadBar bar(mgr.get(), COVThreadBar::kBaseId);
    bar.AddButton("Go Back", kEnabled, "green", "", "Back", "", 0);
    struct Case {
        int index;  // where "History List" is inserted
        int at;
    };
    for (const Case& c : {Case{-1, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(bar.InsertButton(c.index, COVThreadBar::kHistoryListCommand, kEnabled + 11, "", "History", "", "", 0), 1);
        COVToolBarBtn* list = bar.GetButton(c.at);
        EXPECT_EQ(bar.GetHistoryListButton(), list);
        EXPECT_EQ(list->m_pControl, bar.GetHistoryList());
        bar.RemoveButton(c.at);
        EXPECT_EQ(bar.GetHistoryListButton(), nullptr);
    }
    bar.AddButton(COVThreadBar::kHistoryListCommand, kEnabled + 11, "", "History", "", "", 0);
    ASSERT_TRUE(Place(bar));
    COVToolBarBtn* button = bar.GetHistoryListButton();
    // Empty: its button is disabled although the command is enabled, and opening beeps.
    EXPECT_EQ(button->m_bEnabled, 0);
    EXPECT_EQ(bar.OpenHistory(), 0);
    EXPECT_EQ(env.prompt.beeps.size(), 1u);
    bar.AddHistoryEntry("\tRegion Trail: Leeds");
    bar.AddHistoryEntry("Account Trail: Harbour Supplies");
    UpdateCommands();
    EXPECT_EQ(button->m_bEnabled, 1);
    COVBitmapCombo* list = bar.GetHistoryList();
    // Kept a pixel wide at the button's leading edge, out of sight until it opens.
    EXPECT_EQ(bar.screenToClient(list->windowRect()).left, button->m_rect.left);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(bar.OpenHistory(), 1);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->getDroppedState());
    const int widest = ovui::System::menuFont().textExtent("Account Trail: Harbour Supplies").cx + 32;
    EXPECT_EQ(list->getDroppedWidth(), std::max(100, widest) + env.system.metric(ovui::SM_CXVSCROLL) + 6);
    list->showDropDown(false);
    env.pump();
    EXPECT_FALSE(list->isVisible());
    bar.ResetHistoryList();
    UpdateCommands();
    EXPECT_EQ(button->m_bEnabled, 0);
}

TEST_F(ThreadBarTest, StepsAreArrowsOnTheBarsBackgroundPointingAsTheLayoutRuns) {
    for (int rtl : {0, 1}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        mgr->m_bRightToLeft = rtl;
        COVThreadBar bar(mgr.get(), COVThreadBar::kBaseId);
        ASSERT_TRUE(Make(bar));
        bar.AppendThreadBtn("Account: Harbour Supplies");
        bar.AppendThreadBtn("Contact:");
        env.pump();
        const ovui::test::Picture picture = ovui::test::Env::render(bar);
        const Rect r = InBar(bar, 0), selected = InBar(bar, 1);
        // Right to left, the steps run leftwards from the thread area's right edge.
        if (rtl) {
            EXPECT_EQ(r.right, bar.clientRect().right - bar.GetThreadStart());
            EXPECT_LT(selected.right, r.left);
        } else {
            EXPECT_EQ(r.left, bar.GetThreadStart());
            EXPECT_GT(selected.left, r.right);
        }
        const int mid = r.top + r.height() / 2, c = r.height() / 3;
        // The tip and the corners beside it, mirrored right to left.
        const auto at = [&](int fromStart, int y) { return Point{rtl ? r.right - 1 - fromStart : r.left + fromStart, y}; };
        const int w = r.width();
        struct Probe {
            const char* what;
            Point p;
            Color want;
        };
        const Color face = ovui::System::sysColor(ovui::COLOR_BTNFACE);
        const Probe probes[] = {
            {"the arrow's body", at(3, mid), face},
            {"its start edge", at(0, mid), ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT)},
            {"its tip", at(w - 1, mid), ovui::System::sysColor(ovui::COLOR_BTNSHADOW)},
            {"beside the tip, above", at(w - 1, r.top + 1), Background(bar, at(w - 1, r.top + 1))},
            {"beside the tip, below", at(w - 2, r.bottom - 2), Background(bar, at(w - 2, r.bottom - 2))},
            {"the neck's top", at(w - c - 2, r.top), ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT)},
        };
        for (const Probe& pr : probes) EXPECT_EQ(picture.pixel(pr.p.x, pr.p.y), pr.want) << pr.what;
        // The current step is sunken: shadow at its top left, highlight at its bottom right.
        EXPECT_EQ(picture.pixel(selected.left, selected.top), ovui::System::sysColor(ovui::COLOR_BTNSHADOW));
        EXPECT_EQ(picture.pixel(selected.right - 1, selected.bottom - 1), ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT));
    }
    mgr->m_bRightToLeft = 0;
}

TEST_F(ThreadBarTest, AStepsClickSendsItsCommandAndTheCurrentStepsContextMenuTheViewMenu) {
    COVThreadBar bar(mgr.get(), COVThreadBar::kBaseId);
    ASSERT_TRUE(Make(bar));
    for (const char* step : {"One", "Two", "Three"}) bar.AppendThreadBtn(step);
    env.log().clear();
    env.click(*bar.GetThreadBtn(1), {4, 4});
    env.pump();
    int posted = 0;
    for (const auto& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND && e.hwnd == main.id()) {
            EXPECT_EQ(ovui::loWord(e.wParam), 19501u);
            ++posted;
        }
    EXPECT_EQ(posted, 1);
    // Only the current step's context menu asks for the view menu.
    for (int step : {0, 2}) {
        env.rightClick(*bar.GetThreadBtn(step), {4, 4});
        env.pump();
    }
    EXPECT_EQ(main.viewMenus, 1);
    EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Posted, ovui::WM_COMMAND), 2);
}

}  // namespace
}  // namespace uiframe::test
