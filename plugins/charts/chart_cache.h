// The chart data: the cache of one computed data set (categories by series, each cell an
// accumulator), the axis descriptions, and the applet state that adds records to the cache and
// turns a cell into its plotted value. No window is used here.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class COVBusComp;
class COVCurrency;
class COVDatum;

// One cell: the records added and their sums.
class COVChartDataPair {
public:
    int m_nCount = 0;
    double m_dYSum = 0, m_dY2Sum = 0, m_dYDenomSum = 0, m_dY2DenomSum = 0;
    std::unique_ptr<std::set<std::string>> m_pYDistinct, m_pY2Distinct;  // made on first use

    void AddDistinct(int second, const std::string& value);
    size_t DistinctCount(int second) const;
    // other's count, sums and distinct values added to this cell.
    void Merge(const COVChartDataPair& other);
};

class COVChartCache {
public:
    std::vector<std::string> m_categories;  // in the order first met
    std::map<std::string, std::map<std::string, std::unique_ptr<COVChartDataPair>>> m_cells;
    std::vector<std::string> m_series;  // in the order first met
    // Value objects for formatting (the frame manager's), not owned.
    COVDatum* m_pXValue = nullptr;
    COVDatum* m_pYValue = nullptr;
    COVDatum* m_pY2Value = nullptr;
    COVDatum* m_pSeriesValue = nullptr;
    // The shared currency values switched to the functional currency; null for other fields.
    COVCurrency* m_pYCurrency = nullptr;
    COVCurrency* m_pY2Currency = nullptr;
    std::unique_ptr<COVChartCache> m_pNext;  // used while period caches are merged

    COVChartCache() {
        m_categories.reserve(32);
        m_series.reserve(32);
    }
    // The cell of category and series, or null.
    const COVChartDataPair* Cell(const std::string& category, const std::string& series) const;
};

// How one axis gathers and is drawn.
class COVChAxisInfo {
public:
    int m_bHistogram = 0;
    int m_bLov = 0;
    int m_bKey = 1, m_bKeyConfigured = 1;
    int m_bLabel = 0;
    std::string m_strDisplayFormat, m_strLovSpec, m_strSortField, m_strTitle;
    double m_dStep = 0, m_dMax = 0, m_dMin = 0;
    int m_nCount = 0;     // ranges, or on the X axis the category limit
    int m_nSortKind = 0;  // 0 none, 1 ascending, 2 descending
};

// The plain part of every chart applet: its axes, functions and cache.
class COVChartData {
public:
    enum Axis { kX = 0, kY = 1, kY2 = 2, kZ = 3 };

    virtual ~COVChartData() = default;

    // Adds one record, or with mergeCell that cell, to cache (see the .cpp).
    void SetCacheData(COVChartCache& cache, const std::string& category, const std::string& series,
                      const std::string& yText, const std::string& y2Text, std::map<std::string, int>* categoryIndex,
                      COVCurrency* yCurrency, COVCurrency* y2Currency, const std::string& yDenomText,
                      const std::string& y2DenomText, const COVChartDataPair* mergeCell, COVBusComp* busComp,
                      const std::string& labelField, std::vector<std::string>* labels, const COVChAxisInfo* yAxis);
    // The plotted value of a cell for the Y function (second 0) or the second function (1).
    double GetData(const COVChartDataPair* cell, int second) const;
    // By positions in the cache's lists: 0 when either is negative, out of range or no cache.
    double GetData(int category, int series, int second) const;
    // The cache deleted; 1.
    int ClearCache();

    static double FunctionValue(const COVChartDataPair* cell, int function, int second);

    COVChAxisInfo m_axes[4];
    int m_nYFunction = 0, m_nY2Function = 0;
    std::unique_ptr<COVChartCache> m_pCache;

private:
    // A record's value for the Y (second 0) or second axis.
    double RecordValue(const std::string& text, COVCurrency* currency, int second, const COVChAxisInfo* axis,
                       COVChartDataPair& cell);
};
