/*
 * Accumulates records into cells by category and series and turns a cell into the number to plot.
 * SetCacheData finds or makes the cell, then adds either one record, its texts made numbers by
 * RecordValue, or a whole cell through Merge. GetData later reads the cell through FunctionValue,
 * which works out the result from the stored count, sums and distinct values. The function has to
 * be set before records are added, because a distinct count stores texts where the others store
 * sums.
 */
#include "plugins/charts/chart_cache.h"

#include <charconv>

#include "common/number_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"
#include "plugins/charts/chart_lov.h"
#include "plugins/charts/chart_vocab.h"

namespace {

// A decimal number of a field's canonical text; an empty or unreadable text counts as 0.
double ReadDecimal(const std::string& text) {
    const std::string_view t = ov::Trim(text);
    double value = 0;
    const char* begin = t.data();
    // from_chars accepts no leading plus, so "+3.5" would read as 0 without this step.
    if (!t.empty() && *begin == '+') ++begin;
    // Reading stops at the first character that cannot belong to the number, so "12 kg" gives 12;
    // on failure value keeps its 0.
    std::from_chars(begin, t.data() + t.size(), value);
    return value;
}

}  // namespace

void COVChartDataPair::AddDistinct(int second, const std::string& value) {
    auto& set = second ? m_pY2Distinct : m_pYDistinct;
    if (!set) set = std::make_unique<std::set<std::string>>();
    set->insert(value);
}

size_t COVChartDataPair::DistinctCount(int second) const {
    const auto& set = second ? m_pY2Distinct : m_pYDistinct;
    return set ? set->size() : 0;
}

// Averages survive a merge because sum and count are kept apart: 10 over 2 records and 20 over 3
// give 30 / 5 = 6. A distinct value present in both cells still counts once.
void COVChartDataPair::Merge(const COVChartDataPair& other) {
    m_nCount += other.m_nCount;
    m_dYSum += other.m_dYSum;
    m_dY2Sum += other.m_dY2Sum;
    m_dYDenomSum += other.m_dYDenomSum;
    m_dY2DenomSum += other.m_dY2DenomSum;
    for (int second = 0; second < 2; ++second) {
        const auto& from = second ? other.m_pY2Distinct : other.m_pYDistinct;
        if (from)
            for (const std::string& value : *from) AddDistinct(second, value);
    }
}

// Looks up with find, so that asking for a combination without records does not create an empty
// cell.
const COVChartDataPair* COVChartCache::Cell(const std::string& category, const std::string& series) const {
    auto row = m_cells.find(category);
    if (row == m_cells.end()) return nullptr;
    auto cell = row->second.find(series);
    return cell == row->second.end() ? nullptr : cell->second.get();
}

double COVChartData::RecordValue(const std::string& text, COVCurrency* currency, int second,
                                 const COVChAxisInfo* axis, COVChartDataPair& cell) {
    const int function = second ? m_nY2Function : m_nYFunction;
    // Tested before currency and list values, so the texts are compared as they come: "1" and
    // "1.0" are two values, and an empty text is one too. The 0 returned leaves the sum alone.
    if (function == ovchart::kFnDistinct) {
        cell.AddDistinct(second, text);
        return 0;
    }
    if (currency) {
        // The shared value holds this record's amount; the cache totals in the functional currency.
        currency->SetToFunctionalCurrency();
        return static_cast<double>(*currency);
    }
    if (!second && axis && axis->m_bLov) {
        const int ordinal = Lov::GetLovVal(axis->m_strLovSpec, text);
        // A negative result adds 0, yet the record is still counted and so lowers an average.
        return ordinal < 0 ? 0 : ordinal;
    }
    return ReadDecimal(text);
}

void COVChartData::SetCacheData(COVChartCache& cache, const std::string& category, const std::string& series,
                                const std::string& yText, const std::string& y2Text,
                                std::map<std::string, int>* categoryIndex, COVCurrency* yCurrency,
                                COVCurrency* y2Currency, const std::string& yDenomText,
                                const std::string& y2DenomText, const COVChartDataPair* mergeCell,
                                COVBusComp* busComp, const std::string& labelField, std::vector<std::string>* labels,
                                const COVChAxisInfo* yAxis) {
    auto row = cache.m_cells.find(category);
    if (row == cache.m_cells.end()) {
        row = cache.m_cells.emplace(category, std::map<std::string, std::unique_ptr<COVChartDataPair>>()).first;
        // The index given is the category's position in m_categories. Without categoryIndex, or
        // when it already holds the category, the cells are made but the list does not grow.
        if (categoryIndex && !categoryIndex->count(category)) {
            (*categoryIndex)[category] = static_cast<int>(cache.m_categories.size());
            cache.m_categories.push_back(category);
            if (busComp && !labelField.empty() && labels) {
                std::string label;
                // A failed read still pushes an empty label, which keeps labels in step with the
                // categories added here.
                if (busComp->FieldValue(labelField, label)) label.clear();
                labels->push_back(label);
            }
        }
    }
    auto& slot = row->second[series];
    if (!slot) {
        slot = std::make_unique<COVChartDataPair>();
        // A new cell does not mean a new series: another category may have listed it already.
        bool known = false;
        for (const std::string& s : cache.m_series) known = known || s == series;
        if (!known) cache.m_series.push_back(series);
    }
    COVChartDataPair& cell = *slot;
    // The merged cell brings its own count and sums, so the record's texts and currencies are
    // ignored.
    if (mergeCell) {
        cell.Merge(*mergeCell);
        return;
    }
    cell.m_dYSum += RecordValue(yText, yCurrency, 0, yAxis, cell);
    // Counts records with an empty Y text as well: "10" and "" average to 5.
    ++cell.m_nCount;
    if (!ov::Trim(yDenomText).empty()) cell.m_dYDenomSum += ReadDecimal(yDenomText);
    cell.m_dY2Sum += RecordValue(y2Text, y2Currency, 1, nullptr, cell);
    if (!ov::Trim(y2DenomText).empty()) cell.m_dY2DenomSum += ReadDecimal(y2DenomText);
}

double COVChartData::FunctionValue(const COVChartDataPair* cell, int function, int second) {
    if (!cell) return 0;
    const double sum = second ? cell->m_dY2Sum : cell->m_dYSum;
    switch (function) {
        case ovchart::kFnCount:
            return cell->m_nCount;
        case ovchart::kFnAverage:
            return cell->m_nCount ? sum / cell->m_nCount : 0;
        case ovchart::kFnDistinct:
            return static_cast<double>(cell->DistinctCount(second));
        // Divides the totals rather than averaging each record's ratio: 10 / 4 and 20 / 6 give 30
        // / 10 = 3.
        case ovchart::kFnRatio: {
            const double denominator = second ? cell->m_dY2DenomSum : cell->m_dYDenomSum;
            return denominator == 0 ? 0 : sum / denominator;
        }
        default:
            return sum;
    }
}

double COVChartData::GetData(const COVChartDataPair* cell, int second) const {
    return FunctionValue(cell, second ? m_nY2Function : m_nYFunction, second);
}

double COVChartData::GetData(int category, int series, int second) const {
    if (category < 0 || series < 0 || !m_pCache) return 0;
    const auto c = static_cast<size_t>(category), s = static_cast<size_t>(series);
    if (c >= m_pCache->m_categories.size() || s >= m_pCache->m_series.size()) return 0;
    return GetData(m_pCache->Cell(m_pCache->m_categories[c], m_pCache->m_series[s]), second);
}

// Cell pointers obtained earlier are invalid afterwards; by position, GetData gives 0 until a new
// cache is set.
int COVChartData::ClearCache() {
    m_pCache.reset();
    return 1;
}
