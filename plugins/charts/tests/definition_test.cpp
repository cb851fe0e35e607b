// The chart definition of a chart applet: the default elements in front of the repository's,
// an element's axis settings with their messages, and the messages about bad settings.
#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "plugins/charts/chart_def.h"
#include "plugins/charts/chart_lov.h"
#include "plugins/charts/tests/chart_session.h"
#include "plugins/charts/tests/plugins/recording_chart.h"

namespace {

// Each test gets a newly built view and the chart applet found in it through the frame manager.
class ChartDefinition : public charttest::ChartSession {
protected:
    void SetUp() override {
        ChartSession::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the view would be built on a session that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_EQ(mgr->BuildView("Harbour Chart View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        chart = dynamic_cast<COVTestChartFrame*>(mgr->GetFrame("Deals By Region Chart"));
        ASSERT_NE(chart, nullptr);
        // Messages from building the view are dropped, so that the tests count only those they
        // cause themselves.
        mgr->ClearShownErrors();
    }
    COVTestChartFrame* chart = nullptr;
};

TEST_F(ChartDefinition, DefaultElementsInFrontOfTheRepositorysOnce) {
    COVUdfChart* def = chart->GetUdfChart();
    ASSERT_NE(def, nullptr);
    // Eleven defaults and one element from the repository.
    ASSERT_EQ(def->m_elements.size(), 12u);
    struct Want {
        const char* kind;
        const char* name;
        const char* colour;
        const char* size;
    };
    // The order matters as well as the content. Rows 6 and 11 are both the X axis labels, the
    // default with size 8 and the repository's with size 9.
    const Want want[] = {{"Title", "Z Axis", "", "12"},          {"Legend", "", "", "8"},
                         {"Axis Title", "X Axis", "0 0 112", "10"}, {"Axis Title", "Y Axis", "0 0 112", "10"},
                         {"Axis Title", "Y2 Axis", "0 0 112", "10"}, {"Axis Title", "Z Axis", "0 0 112", "10"},
                         {"Axis Labels", "X Axis", "", "8"},       {"Axis Labels", "Y Axis", "", "8"},
                         {"Axis Labels", "Z Axis", "", "8"},       {"Plot", "", "255 255 255", ""},
                         {"Grid Lines", "Y Axis", "64 64 64", ""},  {"Axis Labels", "X Axis", "", "9"}};
    for (size_t i = 0; i < 12; ++i) {
        const COVUdfChartElement& e = *def->m_elements[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.m_type, want[i].kind);
        EXPECT_EQ(e.m_axisId, want[i].name);
        EXPECT_EQ(e.m_color, want[i].colour);
        EXPECT_EQ(e.m_fontSize, want[i].size);
        // A default element has the default font just where it has a size, so the plot and the
        // grid lines have none. The last row has a size but is the repository's, which names no
        // font.
        EXPECT_EQ(e.m_fontName, *want[i].size && i < 11 ? ovchart::kDefaultChartFont : "");
    }
    EXPECT_EQ(def->m_elements[0]->m_fontStyle, "Bold");
    EXPECT_EQ(def->m_elements[2]->m_fontEffect, "Underline");
    EXPECT_EQ(def->m_elements[6]->m_sortSpec, "Ascending");
    EXPECT_EQ(def->m_elements[7]->m_fontStyle, "Bold");
    // The repository's own element comes after the defaults, so that it overrides them.
    EXPECT_EQ(def->m_elements[11]->m_fontName, "");
    // Asked again: nothing added.
    EXPECT_EQ(chart->GetUdfChart(), def);
    // Adding the defaults a second time would make 23.
    EXPECT_EQ(def->m_elements.size(), 12u);
    // The definition's lists: the first item of each, and the function pick list.
    EXPECT_EQ(chart->GetXField(), "Region");
    EXPECT_EQ(chart->GetSeriesField(), "Stage");
    EXPECT_EQ(chart->GetYField(), "Amount");
    // The picks are a flat list of pairs, the stored value followed by its display text.
    EXPECT_EQ(chart->GetFunctionPicks(), (std::vector<std::string>{"Count", "Number of Deals", "Sum", "Total Amount"}));
}

TEST_F(ChartDefinition, AxisSettingsAndTheirMessages) {
    struct Case {
        const char* range;
        int single, ok;
        double min, max;
        int shown;
    };
    // A pair sets both ends; a single number sets the minimum and puts the maximum to 0. The three
    // failures are one number where two are needed, text that is no number, and a minimum above
    // the maximum.
    const Case cases[] = {{"0 100", 0, 1, 0, 100, 0},  {"250", 1, 1, 250, 0, 0},  {"250", 0, 0, 7, 7, 22782},
                          {"abc", 1, 0, 7, 7, 22782}, {"100 0", 0, 0, 7, 7, 22782}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        mgr->ClearShownErrors();
        COVUdfChartElement element;
        element.m_coordinates = c.range;
        // 7 is in none of the ranges, so it shows that a refused setting leaves both ends as they
        // were, while 0 could have been written by the call.
        chart->m_axes[COVChartData::kY].m_dMin = chart->m_axes[COVChartData::kY].m_dMax = 7;
        EXPECT_EQ(chart->GetCmnAxisInfo(element, COVChartData::kY, c.single), c.ok);
        EXPECT_DOUBLE_EQ(chart->m_axes[COVChartData::kY].m_dMin, c.min);
        EXPECT_DOUBLE_EQ(chart->m_axes[COVChartData::kY].m_dMax, c.max);
        EXPECT_EQ(ShownNumbers(), c.shown ? std::vector<int>{c.shown} : std::vector<int>{});
        if (c.shown) {
            ASSERT_EQ(mgr->GetShownErrors().size(), 1u);
            // The message carries both sample ranges and the refused text, so the user can see
            // what to change.
            EXPECT_NE(mgr->GetShownErrors()[0].find("0 100, 0 100000, ..."), std::string::npos) << mgr->GetShownErrors()[0];
            EXPECT_NE(mgr->GetShownErrors()[0].find(c.range), std::string::npos);
        }
    }
    // A list of values that cannot be made (no such component): 22802 after the list's own failure.
    mgr->ClearShownErrors();
    COVUdfChartElement element;
    element.m_elemText13 = "No Such Component,Value";
    EXPECT_EQ(chart->GetCmnAxisInfo(element, COVChartData::kX, 0), 0);
    // The axis must not be marked as a list-of-values axis when its list could not be made.
    EXPECT_EQ(chart->m_axes[COVChartData::kX].m_bLov, 0);
    const std::vector<int> shown = ShownNumbers();
    ASSERT_FALSE(shown.empty());
    // Only the last message is checked, because the failing list may show its own ones first.
    EXPECT_EQ(shown.back(), 22802);
    // Lists are reached through static functions and not through the chart, so they are cleared
    // here for the tests that follow.
    Lov::NoMoreLov();
}

TEST_F(ChartDefinition, BadSettingsThroughTheFrameManager) {
    // The number passed in is not the one shown: the call with a list of choices shows 21350, the
    // one without shows 21349.
    chart->SetInvalidPropError(22923, "Sideways", "2D Bar, 3D Bar", 1, nullptr);
    chart->SetInvalidPropError(22885, "Plenty", nullptr, 0, nullptr);
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{21350, 21349}));
    ASSERT_EQ(mgr->GetShownErrors().size(), 2u);
    EXPECT_NE(mgr->GetShownErrors()[0].find("The property Y Axis has the value \"Sideways\", which is not one of: 2D Bar, 3D Bar."),
              std::string::npos)
        << mgr->GetShownErrors()[0];
    EXPECT_NE(mgr->GetShownErrors()[1].find("The setting Count has the value \"Plenty\", which cannot be used."),
              std::string::npos)
        << mgr->GetShownErrors()[1];
    // Here the number passed is the one shown, and the result is -1 for the caller to hand on.
    EXPECT_EQ(chart->SetSimpleError(nullptr, 22802, "Stage Word", nullptr), -1);
    EXPECT_EQ(ShownNumbers().back(), 22802);
}

TEST_F(ChartDefinition, PickListsAndTranslations) {
    const std::vector<std::string> pairs = {"Count", "Number of Deals", "Sum", "Total Amount", "Ratio", ""};
    std::string out;
    COVFrameChartCmn::GetStrXlation(pairs, "Sum", out);
    EXPECT_EQ(out, "Total Amount");
    // The two directions fail differently. A stored value without a pair comes back as its own
    // display text, whereas an unknown display text gives -1 and empties the output, which still
    // held "Count" from the call before.
    COVFrameChartCmn::GetStrXlation(pairs, "Average", out);
    EXPECT_EQ(out, "Average");
    EXPECT_EQ(COVFrameChartCmn::GetStrUnxlated(pairs, "Number of Deals", out), 0);
    EXPECT_EQ(out, "Count");
    EXPECT_EQ(COVFrameChartCmn::GetStrUnxlated(pairs, "Median", out), -1);
    EXPECT_EQ(out, "");
}

}  // namespace
