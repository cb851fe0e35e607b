// The toolbars as a main window makes them from the applets fixture's definitions and the user's
// saved layouts, and their picture docked in the test main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/toolbar_combo.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "uiframe/tests/toolbar_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// Adds to the toolbar fixture the commands that the definitions may name and a one-line text form
// of a bar's buttons, so a whole bar can be compared with one string.
class Toolbars : public ToolbarTest {
protected:
    // The tests' command registry: enabled, command handler only, enabled, enabled.
    std::vector<TestCommand> Registry() const {
        // The ids are 19001, 18001, 19011 and 19012. The fixture's SetUp lists all but 18001 as
        // enabled, so a Close Day button is drawn grey in the picture test.
        return {{"Recount", kEnabled, ""}, {"Close Day", kHandlerOnly, ""}, {"Go Back", kEnabled + 10, ""},
                {"History List", kEnabled + 11, "History"}};
    }
    // Joins the command names with commas and writes a separator as a bar sign: Recount, a
    // separator and Close Day give "Recount,|,Close Day".
    static std::string Items(const COVToolBar& bar) {
        std::string out;
        for (int i = 0; i < bar.GetButtonCount(); ++i) {
            const COVToolBarBtn& b = *bar.GetButton(i);
            out += (out.empty() ? "" : ",") + (b.IsSeparator() ? std::string("|") : b.m_strCommand);
        }
        return out;
    }
};

TEST_F(Toolbars, EachDefinitionMakesItsKindOfBarFilledFromTheSavedLayoutOrTheDefinition) {
    struct Case {
        const char* what;
        bool saved, large;
        std::string ovens;
        bool ovensShown;
        int zoom;
    };
    const Case cases[] = {
        {"the definitions", false, false, "Recount,|,Close Day", true, 1},
        {"a saved layout, hidden, with large buttons", true, true, "Close Day,|,|,Recount", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bars of the case before go first, and ResetToolbars below must leave no saved layout
        // behind, because the first case expects the definitions' own buttons.
        bars.clear();
        COVPrfVelmor* prefs = mgr->GetPrefs();
        ASSERT_NE(prefs, nullptr);
        prefs->ResetToolbars();
        prefs->SetLargeButtons(c.large);
        if (c.saved) {
            COVPrfToolbar layout;
            layout.m_strName = "Ovens";
            layout.m_bShown = 0;
            // Both "----" and the empty name become separators, and a name missing from the
            // registry is dropped, so these five entries make the four items "Close
            // Day,|,|,Recount".
            layout.m_commands = {"Close Day", "----", "", "Recount", "Not Registered"};
            prefs->AddToolbar(&layout);
        }
        ASSERT_TRUE(bars.make(*mgr, main, Registry()));
        ASSERT_EQ(bars.bars.size(), 3u);
        COVToolBar* ovens = bars.find("Ovens");
        EXPECT_EQ(ovens, bars.bars[0].get());  // the repository's order
        EXPECT_EQ(ovens->GetDisplayName(), "Oven Tools");
        EXPECT_EQ(Items(*ovens), c.ovens);
        EXPECT_EQ(ovens->isVisible(), c.ovensShown);
        EXPECT_EQ(ovens->GetZoomFactor(), c.zoom);
        // A button's help id is its command id plus 65536; for id 19001 that is 84537.
        EXPECT_EQ(ovens->GetButton(0)->m_nHelpID, ovens->GetButton(0)->m_nID + 65536);
        // This local hides the fixture's main window until the end of the loop body, so code that
        // needs the window, as make does, has to stand above it.
        auto* main = dynamic_cast<COVToolBarCombo*>(bars.find("Main"));
        auto* history = dynamic_cast<COVThreadBar*>(bars.find("History"));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(mgr->m_pQueryCombo, main->GetComboBox());
        EXPECT_EQ(mgr->m_pThreadBar, history);
        EXPECT_EQ(history->GetHistoryListButton(), history->GetButton(1));
        EXPECT_EQ(ovens->controlId(), TestToolbars::kFirstId);
        EXPECT_EQ(ovens->dockSide(), ovui::DockSide::Top);
    }
    bars.clear();
    // The frame manager holds plain pointers into two of the bars. They must be null once the bars
    // are destroyed, or it would keep dangling pointers.
    EXPECT_EQ(mgr->m_pQueryCombo, nullptr);
    EXPECT_EQ(mgr->m_pThreadBar, nullptr);
    // The second case left large buttons switched on in the preferences.
    mgr->GetPrefs()->SetLargeButtons(0);
}

TEST_F(Toolbars, ThePictureShowsTheMainToolbarsQueriesAndTheHistoryBarsSteps) {
    ASSERT_TRUE(bars.make(*mgr, main, Registry()));
    auto* queries = dynamic_cast<COVToolBarCombo*>(bars.find("Main"));
    auto* history = dynamic_cast<COVThreadBar*>(bars.find("History"));
    ASSERT_TRUE(queries && history);
    for (const char* name : {"Open Bakeries", "Closed Today", "All Bakeries"}) queries->GetComboBox()->addString(name);
    queries->GetComboBox()->setCurSel(0);
    history->AddHistoryEntry("Bakery Home: North Mill");
    // Three steps, since the probes need one that is already passed (index 1) and the current one
    // (index 2), which are drawn differently.
    for (const char* step : {"Bakery: North Mill", "Batch: 42", "Loaf:"}) history->AppendThreadBtn(step);
    // These bars were not set up through Place, so the command states need their own update before
    // the rendering shows enabled and disabled buttons.
    UpdateCommands();
    env.pump();
    SaveAndReadBack(ovui::test::Env::render(main), "toolbars");
    // The probes sample the file read back from disk, not the rendering in memory, so the colours
    // have to survive saving.
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/toolbars.png");
    ASSERT_FALSE(picture.isNull());
    const ovui::Bitmap tile = ovui::Resources::loadBitmap(COVToolBar::kTileBitmap);
    // The picture shows the main window's client area, so a bar's client point is first mapped to
    // the main window's coordinates.
    const auto pixel = [&](const ovui::Window& w, Point p) {
        const Point at = InMain(w, p);
        return picture.pixel(at.x, at.y);
    };
    // The tile pattern is anchored at the screen's origin, not at the bar, hence the screen point.
    // The mod helper keeps negative coordinates in range: for -3 and a tile 8 wide, % gives -3,
    // and adding 8 gives 5.
    const auto background = [&](const ovui::Window& w, Point p) {
        const Point s = w.clientToScreen(p);
        const auto mod = [](int v, int n) { return (v % n + n) % n; };
        return tile.pixel(mod(s.x, tile.width()), mod(s.y, tile.height()));
    };
    const Color face = ovui::System::sysColor(ovui::COLOR_BTNFACE), shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW),
                highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    COVToolBar* ovens = bars.find("Ovens");
    struct Probe {
        const char* what;
        const ovui::Window* in;
        Point at;
        Color want;
    };
    const Rect step = history->screenToClient(history->GetThreadBtn(1)->windowRect());
    const Rect current = history->screenToClient(history->GetThreadBtn(2)->windowRect());
    const Rect list = queries->screenToClient(queries->GetComboBox()->windowRect());
    // One row below the top in the step's last column lies outside its pointed shape, so the tile
    // shows there; the same column at half height is the tip itself.
    const Point beside{step.right - 1, step.top + 1};
    // Index 2 of the Ovens bar is Close Day, because the separator counts as button 1. The margin
    // probe uses the picture's top left corner, which is transparent.
    const Probe probes[] = {
        {"an enabled button: black and white", ovens, ImageCentre(*ovens->GetButton(0)), Color::rgb(0, 0, 0)},
        {"a disabled button: grey", ovens, ImageCentre(*ovens->GetButton(2)), shadow},
        {"a picture's margin: the tile", ovens, ovens->GetButton(0)->m_ptImage,
         background(*ovens, ovens->GetButton(0)->m_ptImage)},
        {"the query list's field", queries, {list.left + 4, list.top + 3}, ovui::System::sysColor(ovui::COLOR_WINDOW)},
        {"a step's body", history, {step.left + 3, (step.top + step.bottom) / 2}, face},
        {"a step's tip", history, {step.right - 1, step.top + step.height() / 2}, shadow},
        {"beside a step's tip", history, beside, background(*history, beside)},
        {"the current step: sunken", history, {current.left, current.top}, shadow},
        {"the current step's far corner", history, {current.right - 1, current.bottom - 1}, highlight},
    };
    for (const Probe& p : probes) {
        const Color seen = pixel(*p.in, p.at);
        EXPECT_EQ(seen, p.want) << p.what << ": " << seen.red() << "," << seen.green() << "," << seen.blue();
    }
    EXPECT_TRUE(queries->GetComboBox()->isVisible());
    EXPECT_GT(list.left, queries->GetGripRect().right);
}

}  // namespace
}  // namespace uiframe::test
