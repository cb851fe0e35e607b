/*
 * Maps the localized words of chart definitions to numeric values and back. Each table pairs
 * string ids with values, and the words are fetched from the local string manager at each lookup,
 * so the tables themselves hold no text. ComboStrToId turns a stored word into its value,
 * ComboIdToStr does the reverse, and the month and view mode functions are thin calls to the
 * latter. Row order matters, because the first row of a table is the default for an empty word.
 */
#include "plugins/charts/chart_vocab.h"

#include <iterator>

#include "common/local_strings.h"

namespace {

const std::string& Text(uint16_t id) {
    static const std::string empty;
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : empty;
}

// The ids are the axis names AddDefaultElements stores, so X, Y, Y2 and Z read back as 0, 1, 2 and
// 3.
constexpr COVChartCombo kAxisRows[] = {{22921, 0}, {22923, 1}, {22922, 2}, {22924, 3}};
// The last value joins the two before it: 0x800 | 0x400 is 0xC00. The font style rows do the same
// with 0x100 and 0x200, and the two sets share no bits.
constexpr COVChartCombo kFontEffectRows[] = {{22907, 0}, {22911, 0x800}, {22918, 0x400}, {22912, 0xC00}};
constexpr COVChartCombo kFontStyleRows[] = {{22907, 0}, {22881, 0x100}, {22900, 0x200}, {22882, 0x300}};
// Steps of 0x10000 keep these values clear of the style and effect bits, which end at 0xC00.
constexpr COVChartCombo kEngineFontRows[] = {{22874, 0},       {22886, 0x10000}, {22887, 0x20000}, {22897, 0x30000},
                                             {22903, 0x40000}, {22908, 0x50000}, {22909, 0x60000}, {22914, 0x70000},
                                             {22915, 0x80000}, {22916, 0x90000}, {22920, 0xA0000}};
// The ids of the default elements' kinds are among these; an element with an empty kind word reads
// as the first row, the main title.
constexpr COVChartCombo kElementKindRows[] = {{22917, 0}, {22883, 1}, {22905, 2}, {22901, 3},
                                              {22880, 4}, {22878, 5}, {22879, 6}, {22896, 7}};
// Values are bit patterns, not a sequence: many rows come in pairs that differ by 0x100, such as
// 0x2 and 0x102. They must stay distinct, since the reverse lookup stops at the first match.
constexpr COVChartCombo kChartTypeRows[] = {
    {22846, 0x2},   {22860, 0x102}, {22862, 0x20102}, {22857, 0x82},  {22872, 0x182}, {22850, 0x202},
    {22865, 0x302}, {22851, 0x1},   {22866, 0x101},   {22845, 0x6},   {22859, 0x106}, {22861, 0x20106},
    {22853, 0x5},   {22868, 0x105}, {22848, 0xD},     {22856, 0x3},   {22871, 0x103}, {22847, 0xC},
    {22863, 0x10C}, {22852, 0x7},   {22867, 0x107},   {22858, 0xA},   {22873, 0x10A}, {22854, 0xB},
    {22869, 0x10B}, {22855, 0x8},   {22870, 0x108},   {22849, 0x9},   {22864, 0x109}, {22884, 0x100}};
// Id 22905 is 3 here but 2 among the element kinds, so a word has a value only together with its
// table.
constexpr COVChartCombo kFunctionRows[] = {{22885, 0}, {22913, 1}, {22876, 2}, {22905, 3}, {22892, 4}, {22919, 5}};
constexpr COVChartCombo kViewModeRows[] = {{22844, 0}, {22841, 1}, {22843, 2}, {22840, 3}, {22842, 4}};
constexpr COVChartCombo kMonthShortRows[] = {{22804, 1},  {22805, 2},  {22806, 3}, {22807, 4},
                                             {22808, 5},  {22809, 6},  {22810, 7}, {22811, 8},
                                             {22812, 9},  {22813, 10}, {22814, 11}, {22815, 12}};
constexpr COVChartCombo kMonthLongRows[] = {{22816, 1},  {22817, 2},  {22818, 3}, {22819, 4},
                                            {22820, 5},  {22821, 6},  {22822, 7}, {22823, 8},
                                            {22824, 9},  {22825, 10}, {22826, 11}, {22827, 12}};
constexpr COVChartCombo kPeriodRows[] = {{22830, 1}, {22834, 2}, {22831, 3}, {22833, 4}, {22835, 5}};
constexpr COVChartCombo kLineStyleRows[] = {{22910, 0}, {22888, 1}, {22893, 2}, {22889, 3}, {22890, 4}};
constexpr COVChartCombo kExtraKindRows[] = {{22906, 0}, {22894, 1}, {22902, 2}, {22899, 3}, {22898, 4}};
constexpr COVChartCombo kSortKindRows[] = {{22904, 0}, {22875, 1}, {22891, 2}};

template <size_t N>
constexpr COVChartComboTable Table(const COVChartCombo (&rows)[N]) {
    // N is deduced from the array, so a count cannot drift from its rows when one is added.
    return {rows, N};
}

}  // namespace

namespace ovchart {
const COVChartComboTable kAxes = Table(kAxisRows), kFontEffects = Table(kFontEffectRows),
                         kFontStyles = Table(kFontStyleRows), kEngineFonts = Table(kEngineFontRows),
                         kElementKinds = Table(kElementKindRows), kChartTypes = Table(kChartTypeRows),
                         kFunctions = Table(kFunctionRows), kViewModes = Table(kViewModeRows),
                         kMonthsShort = Table(kMonthShortRows), kMonthsLong = Table(kMonthLongRows),
                         kPeriods = Table(kPeriodRows), kLineStyles = Table(kLineStyleRows),
                         kExtraKinds = Table(kExtraKindRows), kSortKinds = Table(kSortKindRows);

const std::vector<NamedTable>& AllTables() {
    // The names here are fixed labels, not localized words. A new table has to be entered by hand
    // to be found through this list.
    static const std::vector<NamedTable> all = {
        {"axes", &kAxes},           {"font effects", &kFontEffects},   {"font styles", &kFontStyles},
        {"engine fonts", &kEngineFonts}, {"element kinds", &kElementKinds}, {"chart types", &kChartTypes},
        {"functions", &kFunctions}, {"view modes", &kViewModes},       {"months short", &kMonthsShort},
        {"months long", &kMonthsLong}, {"periods", &kPeriods},         {"line styles", &kLineStyles},
        {"extra kinds", &kExtraKinds}, {"sort kinds", &kSortKinds}};
    return all;
}
}  // namespace ovchart

const char* ComboIdToStr(const COVChartCombo* table, size_t rows, int value) {
    // Callers keep the pointer only until the next call, as they always did.
    static std::string shared;
    if (!table) return nullptr;
    for (size_t i = 0; i < rows; ++i)
        if (table[i].m_nValue == value) {
            // A value in the table gives an empty string, not null, when there is no string
            // manager; null means the value has no row.
            shared = Text(table[i].m_nTextId);
            return shared.c_str();
        }
    return nullptr;
}

int ComboStrToId(const COVChartCombo* table, size_t rows, const char* word, int& value,
                 const std::vector<std::string>* translations) {
    if (!table || rows == 0) return 0;
    // The default is set before any test, so an unknown word returns 0 but still leaves the first
    // row's value. An empty word takes the default and counts as success.
    value = table[0].m_nValue;
    if (!word || !*word) return 1;
    std::string stored = word;
    if (translations) {
        bool found = false;
        // translations is a flat list of pairs, the table's word followed by the stored one: with
        // {"Bold", "Fett"}, a stored "Fett" is looked up as "Bold". An unpaired last entry is
        // ignored.
        for (size_t i = 0; i + 1 < translations->size(); i += 2)
            if ((*translations)[i + 1] == stored) {
                stored = (*translations)[i];
                found = true;
                break;
            }
        // Once translations are given, a word missing from them fails, even if it equals one of
        // the table's own words.
        if (!found) return 0;
    }
    for (size_t i = 0; i < rows; ++i)
        if (Text(table[i].m_nTextId) == stored) {
            value = table[i].m_nValue;
            return 1;
        }
    return 0;
}

void ListComboStrings(const COVChartCombo* table, size_t rows, std::string& out) {
    out.clear();
    // A null table ends the loop at once and leaves out empty.
    for (size_t i = 0; table && i < rows; ++i) {
        if (i) out += ", ";
        out += Text(table[i].m_nTextId);
    }
}

// Months count from 1, so 0 and 13 give null. The result lies in ComboIdToStr's shared buffer:
// copy the short name before asking for the long one.
const char* GetMonthStr(int month, int set) {
    const COVChartComboTable& table = set ? ovchart::kMonthsLong : ovchart::kMonthsShort;
    return ComboIdToStr(table.rows, table.count, month);
}

// Modes 0 to 4 have a word and others give null; the text is overwritten by the next lookup, a
// month's included.
const char* GetViewModeStr(int mode) {
    return ComboIdToStr(ovchart::kViewModes.rows, ovchart::kViewModes.count, mode);
}
