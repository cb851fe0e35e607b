// Printing a chart: the print setup of a test printer at 100 dots per inch with a page of
// 850 x 1100, the chart's rectangle keeping its aspect ratio on wide and tall pages, margins of
// 1/25, the context header's text and where it is drawn, and a cancelled setup.
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/testing/page_printer.h"
#include "plugins/charts/tests/chart_session.h"
#include "plugins/charts/tests/plugins/recording_chart.h"

namespace {

// Installs recording printers and builds a view that holds the chart under test. TearDown also
// runs when SetUp stopped early, so it relies on no view or chart being there.
class ChartPrinting : public charttest::ChartSession {
protected:
    void SetUp() override {
        ChartSession::SetUp();
        // A fatal failure in the base SetUp ends only that function. Without this check the lines
        // below would go on with a session that did not come up.
        if (HasFatalFailure()) return;
        ovui::Printers::install(&printers);
        ASSERT_EQ(mgr->BuildView("Harbour Chart View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        chart = dynamic_cast<COVTestChartFrame*>(mgr->GetFrame("Deals By Region Chart"));
        // The cast gives null both for a frame that is not found and for one of another class. The
        // fatal assertion then keeps the test body from running.
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        ovui::Printers::install(nullptr);
        ChartSession::TearDown();
    }
    ovui::test::PagePrinters printers;
    COVTestChartFrame* chart = nullptr;
};

// For 400 x 200 the width between the margins is 850 - 2 * 34 = 782, which makes the height 391.
// The height left over the header is 1100 - 2 * 44 - 44 = 968, half of the spare 577 is 288, and
// the top is 44 + 288 = 332. For 100 x 400 the height of 968 gives a width of 242, and half of the
// spare 540 puts the left edge at 34 + 270 = 304.
TEST(ChartPageLayout, AspectRatioAndMarginsOnWideAndTallCharts) {
    struct Case {
        ovui::Rect chart;
        ovui::Rect want;
    };
    // Margins 34 and 44; the header is four lines of 11 dots.
    const Case cases[] = {{{0, 0, 400, 200}, {34, 332, 816, 723}},  // full width, centred upright
                          {{0, 0, 100, 400}, {304, 44, 546, 1012}}};  // full height less the header, centred across
    for (const Case& c : cases) {
        ovui::Rect onPage, header;
        COVFrameChartCmn::PageLayout(c.chart, {850, 1100}, 100, onPage, header);
        EXPECT_EQ(onPage.left, c.want.left);
        EXPECT_EQ(onPage.top, c.want.top);
        EXPECT_EQ(onPage.right, c.want.right);
        EXPECT_EQ(onPage.bottom, c.want.bottom);
        EXPECT_NEAR(static_cast<double>(onPage.width()) / onPage.height(),
                    static_cast<double>(c.chart.width()) / c.chart.height(), 0.01);
        // The header begins two lines of 11 dots below the chart and ends at the lower margin, so
        // a tall chart leaves it less height than a wide one.
        EXPECT_EQ(header.top, onPage.bottom + 22);
        EXPECT_EQ(header.bottom, 1100 - 44);
        EXPECT_EQ(header.left, onPage.left);
    }
}

TEST(ChartContext, LoginPositionModeAndQuery) {
    struct Case {
        const char *position, *query, *search, *want;
    };
    // The position gets its parentheses only when there is one. The query separator appears when
    // either a name or a search is given, and the search stands in parentheses with or without a
    // name. Runs of blanks shrink to one even inside quotes.
    const Case cases[] = {
        {"", "", "", "HMASTER, Personal"},
        {"Quay Lead", "", "", "HMASTER (Quay Lead), Personal"},
        {"Quay Lead", "Big Deals", "", "HMASTER (Quay Lead), Personal; Query: Big Deals"},
        {"", "Big Deals", "[Amount]  >  1000", "HMASTER, Personal; Query: Big Deals ([Amount] > 1000)"},
        {"", "", "[Region] = \"North    Harbour\"", "HMASTER, Personal; Query: ([Region] = \"North Harbour\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COVFrameChartCmn::ComposeContext("HMASTER", c.position, "Personal", "; Query: ", c.query, c.search),
                  c.want);
}

TEST_F(ChartPrinting, TheContextHeaderOnThePrintedPage) {
    COVBusComp* deals = chart->GetBusComp();
    ASSERT_NE(deals, nullptr);
    ASSERT_EQ(deals->SetSearchSpec("[Region] = 'North  Harbour' AND [Stage] = 'Won   Early'"), 0);
    std::string search;
    deals->GetSearchSpec(search);
    // The component must still return the doubled blanks, or the checks below would pass without
    // ContextText reducing anything.
    ASSERT_NE(search.find("  "), std::string::npos) << search;
    const std::string text = chart->ContextText();
    std::string mode = GetViewModeStr(deals->GetViewMode());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The mode follows the login name directly, with no position between them.
    EXPECT_EQ(text.rfind(deals->GetLoginName() + ", " + mode, 0), 0u) << text;
    // The query without a name: its search specification with every doubled blank reduced.
    EXPECT_EQ(text.substr(text.find(';')), "; Query: ([Region] = \"North Harbour\" AND [Stage] = \"Won Early\")") << text;
    EXPECT_EQ(text.find("  "), std::string::npos) << text;

    std::unique_ptr<ovui::PrintJob> job;
    ovui::Rect onPage;
    // The same chart size as the first layout case, hence the same edges 34 and 816.
    ASSERT_EQ(chart->BeginPrint({0, 0, 400, 200}, job, onPage), 1);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(onPage.left, 34);
    EXPECT_EQ(onPage.right, 816);
    chart->EndPrint(job);
    ASSERT_EQ(printers.pages.size(), 1u);
    EXPECT_EQ(printers.documents, std::vector<std::string>{""});
    EXPECT_EQ(printers.endedDocuments, 1);
    const ovui::Bitmap& page = printers.pages[0];
    ASSERT_EQ(page.width(), 850);
    ASSERT_EQ(page.height(), 1100);
    const ovui::Color white = ovui::Color::rgb(255, 255, 255);
    // The test draws no chart between BeginPrint and EndPrint, so all ink on the page must be the
    // header's. Every second column is sampled, and the low threshold of 20 keeps the check
    // independent of the exact glyph shapes.
    int inHeader = 0, elsewhere = 0;
    for (int y = 0; y < page.height(); y += 1)
        for (int x = 0; x < page.width(); x += 2) {
            if (page.pixel(x, y) == white) continue;
            if (y >= onPage.bottom + 22 && y < 1100 - 44 && x >= onPage.left) ++inHeader;
            else ++elsewhere;
        }
    EXPECT_GT(inHeader, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(ChartPrinting, ACancelledSetupPrintsNothing) {
    printers.cancel = true;
    std::unique_ptr<ovui::PrintJob> job;
    ovui::Rect onPage{1, 2, 3, 4};
    EXPECT_EQ(chart->BeginPrint({0, 0, 400, 200}, job, onPage), 0);
    EXPECT_EQ(job, nullptr);
    // One counted setup shows that the printer was really asked and that BeginPrint did not give
    // up earlier for another reason.
    EXPECT_EQ(printers.setups, 1);
    EXPECT_TRUE(printers.pages.empty());
    EXPECT_TRUE(printers.documents.empty());
    // Without a component there is no header.
    chart->RemoveBusComp(0);
    EXPECT_EQ(chart->ContextText(), "");
}

}  // namespace
