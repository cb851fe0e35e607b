/*
 * Puts the default elements into a chart definition and turns an element's list of values and
 * range texts into axis settings. Elements go in at the front of the chart's list, so
 * AddDefaultElements adds them in the reverse of their final order. A process-wide map under a
 * mutex remembers which charts have had their defaults. Kinds, axis names and switches are stored
 * as localized words, so later comparisons must fetch the same words again.
 */
#include "plugins/charts/chart_def.h"

#include <map>
#include <mutex>

#include "common/local_strings.h"
#include "plugins/charts/chart_cache.h"
#include "plugins/charts/chart_text.h"

namespace {

const std::string& DefWord(uint16_t id) {
    static const std::string empty;
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : empty;
}

constexpr uint16_t kKindMainTitle = 22917, kKindPlot = 22905, kKindLegend = 22901, kKindAxisTitle = 22880,
                   kKindAxisLabels = 22878, kKindGrid = 22879;
constexpr uint16_t kAxisX = 22921, kAxisY = 22923, kAxisY2 = 22922, kAxisZ = 22924;
constexpr uint16_t kBold = 22881, kUnderline = 22918, kAscending = 22875;
// Must equal the number AddDefaultElements inserts: grid, plot, 3 axis labels, 4 axis titles,
// legend and main title make 11.
constexpr size_t kDefaultCount = 11;

// Charts that have their default elements, with the first of them: a chart made later at the
// same address does not carry that element, so it gets its own.
std::map<const COVUdfChart*, const COVUdfChartElement*>& Defaulted() {
    static std::map<const COVUdfChart*, const COVUdfChartElement*> charts;
    return charts;
}
std::mutex g_defaultedLock;

}  // namespace

namespace ovchart {

COVUdfChartElement& AddNewElement(COVUdfChart& chart, uint16_t kindId, uint16_t nameId, const char* colour,
                                  const char* fontSize) {
    auto element = std::make_unique<COVUdfChartElement>();
    element->m_type = DefWord(kindId);
    if (nameId) element->m_axisId = DefWord(nameId);
    if (colour) element->m_color = colour;
    // Without a size the font name stays unset as well, as for the grid and the plot.
    if (fontSize && *fontSize) {
        element->m_fontName = kDefaultChartFont;
        element->m_fontSize = fontSize;
    }
    chart.m_elements.insert(chart.m_elements.begin(), std::move(element));
    return *chart.m_elements.front();
}

int AddDefaultElements(COVUdfChart& chart) {
    std::lock_guard<std::mutex> lock(g_defaultedLock);
    auto it = Defaulted().find(&chart);
    if (it != Defaulted().end() && chart.m_elements.size() >= kDefaultCount) {
        // The first default is the last one inserted; the repository's follow the defaults.
        const COVUdfChartElement& front = *chart.m_elements.front();
        // The remembered pointer is compared but not followed, since its element may have gone
        // with an earlier chart.
        if (&front == it->second && front.m_fontName == kDefaultChartFont && front.m_type == DefWord(kKindMainTitle))
            return 0;
    }
    AddNewElement(chart, kKindGrid, kAxisY, "64 64 64", nullptr);
    AddNewElement(chart, kKindPlot, 0, "255 255 255", nullptr);
    AddNewElement(chart, kKindAxisLabels, kAxisZ, nullptr, "8").m_sortSpec = DefWord(kAscending);
    AddNewElement(chart, kKindAxisLabels, kAxisY, nullptr, "8").m_fontStyle = DefWord(kBold);
    AddNewElement(chart, kKindAxisLabels, kAxisX, nullptr, "8").m_sortSpec = DefWord(kAscending);
    // Z goes in first and X last, so from the front the titles read X, Y, Y2, Z.
    for (uint16_t axis : {kAxisZ, kAxisY2, kAxisY, kAxisX}) {
        COVUdfChartElement& title = AddNewElement(chart, kKindAxisTitle, axis, "0 0 112", "10");
        title.m_fontStyle = DefWord(kBold);
        title.m_fontEffect = DefWord(kUnderline);
    }
    AddNewElement(chart, kKindLegend, 0, nullptr, "8");
    AddNewElement(chart, kKindMainTitle, kAxisZ, nullptr, "12").m_fontStyle = DefWord(kBold);
    // The main title went in last and is now the front. The assignment also replaces an entry left
    // by an earlier chart at this address.
    Defaulted()[&chart] = chart.m_elements.front().get();
    return 1;
}

uint16_t ReadAxisSettings(const COVUdfChartElement& element, COVChAxisInfo& axis, int singleAllowed,
                          const std::function<int(const std::string&)>& makeLov) {
    const std::string& lov = ElementLovSpec(element);
    if (!lov.empty()) {
        // A missing makeLov counts as a failure, and the range is then not read.
        if (!makeLov || !makeLov(lov)) return kMsgBadLov;
        axis.m_bLov = 1;
        axis.m_strLovSpec = lov;
    }
    const std::string& range = ElementRange(element);
    if (!range.empty()) {
        // Reading into copies keeps the axis limits when the text fails. "10 50" gives 10 and 50;
        // "10" alone, with singleAllowed, gives 10 and 0.
        double minimum = axis.m_dMin, maximum = axis.m_dMax;
        if (!COVChartText::ReadRange(range.c_str(), singleAllowed, minimum, maximum)) return kMsgBadRange;
        axis.m_dMin = minimum;
        axis.m_dMax = maximum;
    }
    return 0;
}

}  // namespace ovchart
