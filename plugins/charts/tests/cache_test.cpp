// The chart data cache: records added per category and series, merged cells, and the six
// functions over one small set of records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/number_value.h"
#include "plugins/charts/chart_cache.h"
#include "plugins/charts/chart_vocab.h"

namespace {

// One record as text, in the form SetCacheData takes it; an empty string means the record has no
// amount or no denominator.
struct Rec {
    const char* category;
    const char* series;
    const char* y;
    const char* denominator;
};

// Four deals in two regions, one with an empty amount.
const Rec kDeals[] = {{"North", "Won", "100", "200"},
                      {"North", "Won", "", "50"},
                      {"North", "Lost", "30", ""},
                      {"South", "Won", "100", "0"}};

// Fills a new cache with all of kDeals and reads back a single cell, so no case sees totals left
// by another. The amount goes in twice, as the first and the second value; the 0 given to GetData
// picks the first, which m_nYFunction governs.
double Plot(int function, const char* category, const char* series) {
    COVChartData data;
    data.m_nYFunction = function;
    data.m_pCache = std::make_unique<COVChartCache>();
    std::map<std::string, int> index;
    for (const Rec& r : kDeals)
        data.SetCacheData(*data.m_pCache, r.category, r.series, r.y, r.y, &index, nullptr, nullptr, r.denominator, "",
                          nullptr, nullptr, "", nullptr, &data.m_axes[COVChartData::kY]);
    return data.GetData(data.m_pCache->Cell(category, series), 0);
}

TEST(ChartCache, TheSixFunctions) {
    struct Case {
        int function;
        const char* category;
        const char* series;
        double want;
    };
    // North/Won has two records, amounts 100 and empty. The empty one still counts: count is 2,
    // average is 100 / 2 = 50, and the empty text is a distinct value of its own. The ratio
    // divides the sums, 100 / (200 + 50) = 0.4, and South/Won with denominator 0 gives 0 instead
    // of dividing. South/Lost has no record and plots 0; the unknown function 99 gives 100, as the
    // sum does.
    const Case cases[] = {
        {ovchart::kFnCount, "North", "Won", 2},    {ovchart::kFnSum, "North", "Won", 100},
        {ovchart::kFnAverage, "North", "Won", 50}, {ovchart::kFnPlain, "North", "Lost", 30},
        {ovchart::kFnDistinct, "North", "Won", 2}, {ovchart::kFnRatio, "North", "Won", 100.0 / 250},
        {ovchart::kFnRatio, "South", "Won", 0},    {ovchart::kFnDistinct, "South", "Won", 1},
        {ovchart::kFnSum, "South", "Lost", 0},     {99, "North", "Won", 100},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Plot(c.function, c.category, c.series), c.want)
            << c.function << " " << c.category << "/" << c.series;
}

TEST(ChartCache, AverageOfEmptyValuesIsZero) {
    COVChartData data;
    data.m_nYFunction = ovchart::kFnAverage;
    COVChartCache cache;
    // No index, labels or axis are passed: a cell can be filled and found by its names without
    // them.
    for (int i = 0; i < 3; ++i)
        data.SetCacheData(cache, "A", "", "", "", nullptr, nullptr, nullptr, "", "", nullptr, nullptr, "", nullptr,
                          nullptr);
    const COVChartDataPair* cell = cache.Cell("A", "");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_nCount, 3);
    EXPECT_DOUBLE_EQ(data.GetData(cell, 0), 0);
    // A missing cell plots 0 just as an empty one does, so the plotted value alone does not tell
    // them apart.
    EXPECT_DOUBLE_EQ(data.GetData(nullptr, 0), 0);
}

TEST(ChartCache, OneCategoryTwoSeriesAndTheFirstLabel) {
    COVChartData data;
    data.m_pCache = std::make_unique<COVChartCache>();
    // Both calls get the same map; it ends up holding the category's position in m_categories,
    // here 0.
    std::map<std::string, int> index;
    std::vector<std::string> labels;
    data.SetCacheData(*data.m_pCache, "2026-03", "Won", "1", "", &index, nullptr, nullptr, "", "", nullptr, nullptr,
                      "", &labels, nullptr);
    data.SetCacheData(*data.m_pCache, "2026-03", "Lost", "1", "", &index, nullptr, nullptr, "", "", nullptr, nullptr,
                      "", &labels, nullptr);
    EXPECT_EQ(data.m_pCache->m_categories, std::vector<std::string>{"2026-03"});
    EXPECT_EQ(data.m_pCache->m_series, (std::vector<std::string>{"Won", "Lost"}));
    EXPECT_EQ(index.at("2026-03"), 0);
    // By positions: out of range and negative positions plot 0.
    EXPECT_DOUBLE_EQ(data.GetData(0, 1, 0), 1);
    // The arguments are category position, series position and value number. With one category and
    // two series, series 2 is the first position past the end.
    EXPECT_DOUBLE_EQ(data.GetData(-1, 0, 0), 0);
    EXPECT_DOUBLE_EQ(data.GetData(0, 2, 0), 0);
    EXPECT_EQ(data.ClearCache(), 1);
    // Position 0, 0 was the Won cell before the cache was cleared.
    EXPECT_DOUBLE_EQ(data.GetData(0, 0, 0), 0);
}

TEST(ChartCache, MergingACell) {
    COVChartData data;
    // The two values of a cell have a function each: distinct for the first, ratio for the second.
    data.m_nYFunction = ovchart::kFnDistinct;
    data.m_nY2Function = ovchart::kFnRatio;
    COVChartCache from, into;
    data.SetCacheData(from, "A", "S", "red", "10", nullptr, nullptr, nullptr, "", "4", nullptr, nullptr, "", nullptr,
                      nullptr);
    data.SetCacheData(into, "A", "S", "blue", "6", nullptr, nullptr, nullptr, "", "4", nullptr, nullptr, "", nullptr,
                      nullptr);
    // A cell from another cache takes the place of a record here. The empty texts of this call add
    // nothing: the count is 1 + 1 = 2, not 3, and no empty third distinct value appears. The ratio
    // is made from the merged sums, (10 + 6) / (4 + 4) = 2; adding the two ratios 2.5 and 1.5
    // would give 4.
    data.SetCacheData(into, "A", "S", "", "", nullptr, nullptr, nullptr, "", "", from.Cell("A", "S"), nullptr, "",
                      nullptr, nullptr);
    const COVChartDataPair* cell = into.Cell("A", "S");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_nCount, 2);
    EXPECT_DOUBLE_EQ(data.GetData(cell, 0), 2);           // red and blue
    EXPECT_DOUBLE_EQ(data.GetData(cell, 1), 16.0 / 8.0);  // both sums and denominators
}

TEST(ChartCache, CurrencyFieldsTotalInTheFunctionalCurrency) {
    COVChartData data;
    data.m_nYFunction = ovchart::kFnSum;
    COVChartCache cache;
    COVCurrency amount(250.0);
    COVCurrency functional(0.0);
    functional.SetToFunctionalCurrency();
    // The text 999 differs from the object's 250, so a total taken from the text would show.
    data.SetCacheData(cache, "A", "", "999", "", nullptr, &amount, nullptr, "", "", nullptr, nullptr, "", nullptr,
                      nullptr);
    // The text is not read: the value comes from the currency object, as the functional amount.
    COVCurrency expected(250.0);
    expected.SetToFunctionalCurrency();
    EXPECT_DOUBLE_EQ(data.GetData(cache.Cell("A", ""), 0), static_cast<double>(expected));
    std::string code, functionalCode;
    // The code is read from amount after the call, which got its address: a caller must expect to
    // find its object in the functional currency afterwards.
    amount.GetCurrencyCode(code);
    functional.GetCurrencyCode(functionalCode);
    EXPECT_EQ(code, functionalCode);
}

}  // namespace
