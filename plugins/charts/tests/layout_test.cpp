// The chart applet's layout offscreen at 800 x 600: the plot below the pick lists, the maximise
// and restore buttons at the right edge (the left one right to left), the pick lists filled,
// the background the preferences' other-applet colour; the picture is pictures/chart-base.png.
#include <string>
#include <vector>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/testing/env.h"
#include "plugins/charts/tests/chart_session.h"
#include "plugins/charts/tests/plugins/recording_chart.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

class ChartLayout : public charttest::ChartSession {
protected:
    COVTestChartFrame* Build() {
        main.moveWindow({0, 0, 800, 600}, true);
        EXPECT_EQ(mgr->BuildView("Harbour Chart View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        mgr->Resize();
        env.pump();
        return dynamic_cast<COVTestChartFrame*>(mgr->GetFrame("Deals By Region Chart"));
    }
    ovui::Rect In(COVFrame& frame, ovui::Window* window) { return frame.screenToClient(window->windowRect()); }
};

TEST_F(ChartLayout, PlotButtonsPickListsAndBackground) {
    COVTestChartFrame* chart = Build();
    ASSERT_NE(chart, nullptr);
    ovui::Window* maximize = chart->GetControl(COVFrameChartCmn::kCtlMaximize);
    ovui::Window* restore = chart->GetControl(COVFrameChartCmn::kCtlRestore);
    ovui::Window* type = chart->GetControl(COVFrameChartCmn::kCtlTypePick);
    ASSERT_NE(maximize, nullptr);
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(type, nullptr);
    for (uint16_t id : {COVFrameChartCmn::kCtlXPick, COVFrameChartCmn::kCtlSeriesPick, COVFrameChartCmn::kCtlFunctionPick,
                        COVFrameChartCmn::kCtlXLabel, COVFrameChartCmn::kCtlSeriesLabel,
                        COVFrameChartCmn::kCtlFunctionLabel, COVFrameChartCmn::kCtlTypeLabel})
        EXPECT_NE(chart->GetControl(id), nullptr) << id;

    // Over the whole view, as the user's maximise button puts it: the restore button shows.
    CStringArray none;
    std::string result;
    ASSERT_EQ(chart->InvokeMethod("MaximizeChart", none, result), 0);
    env.pump();
    EXPECT_FALSE(maximize->isVisible());
    EXPECT_TRUE(restore->isVisible());
    const ovui::Rect client = chart->clientRect();
    EXPECT_GT(client.width(), 700);
    const ovui::Rect typeRect = In(*chart, type), maxRect = In(*chart, restore);
    EXPECT_EQ(In(*chart, maximize).left, maxRect.left);
    EXPECT_EQ(maxRect.right, client.right);
    EXPECT_EQ(maxRect.width(), 21);
    EXPECT_EQ(maxRect.height(), 21);
    EXPECT_EQ(maxRect.top, typeRect.top);
    EXPECT_EQ(typeRect.right, maxRect.left - 33);  // beside the buttons
    const ovui::Rect plot = chart->GetPlotRect();
    EXPECT_EQ(plot.left, 5);
    EXPECT_EQ(plot.right, client.right - 6);
    EXPECT_EQ(plot.bottom, client.bottom - 5);
    EXPECT_EQ(plot.top, typeRect.bottom + 5);
    EXPECT_EQ(chart->IsCompact(), plot.height() < 120 ? 1 : 0);

    // The function pick list shows the display texts, the stored value's selected.
    chart->PopulateComboBox(COVFrameChartCmn::kCtlFunctionPick, COVFrameChartCmn::kCtlFunctionLabel,
                            chart->GetFunctionPicks(), "Sum", 0);
    auto* functions = dynamic_cast<ovui::ComboBox*>(chart->GetControl(COVFrameChartCmn::kCtlFunctionPick));
    ASSERT_NE(functions, nullptr);
    ASSERT_EQ(functions->getCount(), 2);
    EXPECT_EQ(functions->getLBText(0), "Number of Deals");
    EXPECT_EQ(functions->getLBText(functions->getCurSel()), "Total Amount");
    chart->PopulateComboBox(COVFrameChartCmn::kCtlFunctionPick, COVFrameChartCmn::kCtlFunctionLabel,
                            chart->GetFunctionPicks(), nullptr, 0);
    EXPECT_EQ(functions->getCurSel(), 0);
    chart->PopulateComboBox(COVFrameChartCmn::kCtlFunctionPick, COVFrameChartCmn::kCtlFunctionLabel,
                            chart->GetFunctionPicks(), "Median", 0);
    EXPECT_EQ(functions->getCurSel(), -1);
    // Without a display text nothing is touched.
    chart->PopulateComboBox(COVFrameChartCmn::kCtlFunctionPick, COVFrameChartCmn::kCtlFunctionLabel, {"Sum", ""},
                            "Sum", 0);
    EXPECT_EQ(functions->getCount(), 2);

    env.pump();
    const ovui::test::Picture picture = ovui::test::Env::render(*chart);
    std::string error;
    EXPECT_TRUE(picture.savePng(ov::test::PicturesDir() + "/chart-base.png", error)) << error;
    const ovui::Color background{mgr->GetPrefs()->GetFrameOtherBkColor(0)};
    EXPECT_EQ(chart->GetBackgroundColor(), background);
    EXPECT_EQ(picture.pixel((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2), background);
    EXPECT_EQ(picture.pixel(plot.right - 1, plot.bottom - 1), background);
}

TEST_F(ChartLayout, FontSizesAtTheScreensResolution) {
    COVTestChartFrame* chart = Build();
    ASSERT_NE(chart, nullptr);
    const int saved = COVFrameChartCmn::m_iYPixPerInch;
    COVFrameChartCmn::m_iYPixPerInch = 96;
    EXPECT_EQ(chart->AdjustFontSize(10), 13);
    EXPECT_EQ(chart->AdjustFontSize(0), 0);
    // Measured once from the main window when not yet known.
    COVFrameChartCmn::m_iYPixPerInch = 1;
    const int dpi = mgr->GetMainWnd()->logicalDpiY();
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(chart->AdjustFontSize(12), (12 * dpi + 36) / 72);
    EXPECT_EQ(COVFrameChartCmn::m_iYPixPerInch, dpi);
    COVFrameChartCmn::m_iYPixPerInch = saved;
}

TEST_F(ChartLayout, RightToLeftPutsTheButtonsAtTheLeftEdge) {
    mgr->m_bRightToLeft = 1;
    COVTestChartFrame* chart = Build();
    ASSERT_NE(chart, nullptr);
    const ovui::Rect maxRect = In(*chart, chart->GetControl(COVFrameChartCmn::kCtlMaximize));
    const ovui::Rect typeRect = In(*chart, chart->GetControl(COVFrameChartCmn::kCtlTypePick));
    EXPECT_EQ(maxRect.left, 0);
    EXPECT_EQ(typeRect.left, maxRect.right + 33);
}

TEST(ChartLayoutRule, RowsAndWidths) {
    // No type pick list and no row control: a 21 x 21 box at the origin defines the top row.
    auto bare = COVFrameChartCmn::ComputeLayout({0, 0, 400, 300}, nullptr, 0, nullptr, false, false);
    EXPECT_EQ(bare.plot.top, 26);
    EXPECT_EQ(bare.plot.right, 394);
    EXPECT_EQ(bare.maximize.left, 379);
    // A narrow type pick list is made 100 wide and keeps its dropped-down height.
    const ovui::Rect narrow{10, 2, 40, 24};
    auto row = COVFrameChartCmn::ComputeLayout({0, 0, 400, 140}, &narrow, 120, nullptr, false, false);
    EXPECT_EQ(row.typePick.width(), 100);
    EXPECT_EQ(row.typePick.right, row.maximize.left);
    EXPECT_EQ(row.typePick.height(), 120);
    EXPECT_EQ(row.compact, 1);  // 140 - 29 - 5 is below 120
    // A zero-height row is 21 high.
    const ovui::Rect flat{0, 0, 200, 0};
    auto zero = COVFrameChartCmn::ComputeLayout({0, 0, 400, 300}, nullptr, 0, &flat, true, false);
    EXPECT_EQ(zero.plot.top, 26);
}

}  // namespace
