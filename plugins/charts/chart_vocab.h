// The chart vocabularies: each is a constant table of rows (a text id of the language packs and
// the value it stands for), searched front to back; the first row is the default. The repository
// writes chart settings as these words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct COVChartCombo {
    uint16_t m_nTextId;
    int32_t m_nValue;
};

// A table and its row count.
struct COVChartComboTable {
    const COVChartCombo* rows;
    size_t count;
};

namespace ovchart {
extern const COVChartComboTable kAxes, kFontEffects, kFontStyles, kEngineFonts, kElementKinds, kChartTypes,
    kFunctions, kViewModes, kMonthsShort, kMonthsLong, kPeriods, kLineStyles, kExtraKinds, kSortKinds;

// Every table by a short name, for tests and the definition readers.
struct NamedTable {
    const char* name;
    const COVChartComboTable* table;
};
const std::vector<NamedTable>& AllTables();

// Function codes.
inline constexpr int kFnCount = 0, kFnSum = 1, kFnAverage = 2, kFnPlain = 3, kFnDistinct = 4, kFnRatio = 5;
// The chart type of a new chart applet: the two-dimensional bar.
inline constexpr int kDefaultChartType = 0x2;
}  // namespace ovchart

// The localized text of the first row with value, or null. The text is a shared buffer that the
// next call overwrites.
const char* ComboIdToStr(const COVChartCombo* table, size_t rows, int value);
// value becomes the first row's value; an empty word succeeds with it. With a translation list
// (stored value, display text, ...) the word is first turned from a display text into its stored
// value (0 when it is not listed). 1 when a row's text is the word, else 0 (value stays the default).
int ComboStrToId(const COVChartCombo* table, size_t rows, const char* word, int& value,
                 const std::vector<std::string>* translations = nullptr);
// Every row's text joined by ", ".
void ListComboStrings(const COVChartCombo* table, size_t rows, std::string& out);
// A month's name (1-12) of the axis labels (set 0) or the balloons and captions (set 1); null
// for a month outside the year.
const char* GetMonthStr(int month, int set);
// The business component's view mode as a word; null for a mode without one.
const char* GetViewModeStr(int mode);

// The predicates on a chart type value (low byte the base kind, flag bits above it).
class COVChartKind {
public:
    int IsBar() const { return (m_nChartType & ~0x20380) == 2; }
    int IsStackable() const {
        const int base = m_nChartType & ~0x20380;
        return base == 2 || base == 6;
    }
    int IsStacked() const { return (m_nChartType & 0x80) ? 1 : 0; }
    int IsHorizBar() const { return (m_nChartType & 0x200) ? 1 : 0; }
    int IsCluster() const { return (m_nChartType & 0x20000) ? 1 : 0; }
    int IsCombo() const { return m_nChartType == 0x100; }
    int IsLine() const {
        const int base = m_nChartType & ~0x100;
        return base == 1 || base == 3;
    }
    int Is2dLine() const { return m_nChartType == 1 || m_nChartType == 3; }
    int IsPie() const { return (m_nChartType < 512 && (m_nChartType & 0xFF) == 5) || m_nChartType == 13; }
    int IsScatter() const { return m_nChartType < 512 && (m_nChartType & 0xFF) == 8; }

    int m_nChartType = ovchart::kDefaultChartType;
};
