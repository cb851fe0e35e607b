// The chart vocabularies: words and values both ways, the defaults, translations and the chart
// type predicates.
#include <string>
#include <vector>

#include "plugins/charts/chart_vocab.h"
#include "plugins/charts/tests/chart_fixture.h"

namespace {

using charttest::ChartWords;

// Walks the rows of every table, so a new table or row is covered once AllTables lists it. Two
// rows with the same word but different values would fail here, since the word can lead back to
// only one of them.
TEST_F(ChartWords, EveryTableRoundTripsWordAndValue) {
    for (const auto& [name, table] : ovchart::AllTables()) {
        for (size_t i = 0; i < table->count; ++i) {
            const int value = table->rows[i].m_nValue;
            const char* word = ComboIdToStr(table->rows, table->count, value);
            ASSERT_NE(word, nullptr) << name << " row " << i;
            const std::string text = word;
            EXPECT_FALSE(text.empty()) << name << " row " << i;
            int back = -1;
            EXPECT_EQ(ComboStrToId(table->rows, table->count, text.c_str(), back), 1) << name << " " << text;
            EXPECT_EQ(back, value) << name << " " << text;
        }
    }
}

// The output is written in every case. An unknown word returns 0 and an empty or null one returns
// 1, yet all three set the first row's value, so callers must look at the result to tell a bad
// word from a missing one.
TEST_F(ChartWords, UnknownAndEmptyWordsKeepTheFirstRow) {
    const auto& types = ovchart::kChartTypes;
    // 77 is reset before each call to show that the lookup itself wrote the 0x2.
    int value = 77;
    EXPECT_EQ(ComboStrToId(types.rows, types.count, "3D Doughnut", value), 0);
    EXPECT_EQ(value, 0x2);
    value = 77;
    EXPECT_EQ(ComboStrToId(types.rows, types.count, "", value), 1);
    EXPECT_EQ(value, 0x2);
    value = 77;
    EXPECT_EQ(ComboStrToId(types.rows, types.count, nullptr, value), 1);
    EXPECT_EQ(value, 0x2);
    // The other direction has no default: a value outside the table gives null.
    EXPECT_EQ(ComboIdToStr(types.rows, types.count, 0x4242), nullptr);

    std::string allowed;
    ListComboStrings(ovchart::kSortKinds.rows, ovchart::kSortKinds.count, allowed);
    EXPECT_EQ(allowed, "None, Ascending, Descending");
    ListComboStrings(types.rows, types.count, allowed);
    // Only the start of the long list is compared, which pins the order of the first rows without
    // repeating the whole table.
    EXPECT_EQ(allowed.rfind("2D Bar, 3D Bar, 3D Cluster Bar, ", 0), 0u) << allowed;
    EXPECT_NE(allowed.find(", Bar And Line"), std::string::npos);
}

TEST_F(ChartWords, TranslationListTurnsDisplayTextsIntoStoredWords) {
    const auto& functions = ovchart::kFunctions;
    // The list is flat and alternates stored word and display text. "Total Revenue" is found as a
    // display text, turned into "Sum", and that word is then looked up in the table.
    const std::vector<std::string> pairs = {"Sum", "Total Revenue", "Count", "Number of Deals", "Ratio", ""};
    int value = -1;
    EXPECT_EQ(ComboStrToId(functions.rows, functions.count, "Total Revenue", value, &pairs), 1);
    EXPECT_EQ(value, ovchart::kFnSum);
    EXPECT_EQ(ComboStrToId(functions.rows, functions.count, "Number of Deals", value, &pairs), 1);
    EXPECT_EQ(value, ovchart::kFnCount);
    // Set back so that the check below shows a failed lookup writing its default, here kFnCount,
    // over the old value.
    value = -1;
    // The stored word itself is not a display text of the list.
    EXPECT_EQ(ComboStrToId(functions.rows, functions.count, "Sum", value, &pairs), 0);
    EXPECT_EQ(value, ovchart::kFnCount);
    EXPECT_EQ(ComboStrToId(functions.rows, functions.count, "Median", value, &pairs), 0);
}

// Months count from 1 to 12, and the second argument chooses the short name (0) or the full one
// (1). Numbers outside the range, 0 included, give null.
TEST_F(ChartWords, MonthsAndViewModes) {
    EXPECT_STREQ(GetMonthStr(1, 0), "Jan");
    EXPECT_STREQ(GetMonthStr(12, 0), "Dec");
    EXPECT_STREQ(GetMonthStr(9, 1), "September");
    EXPECT_EQ(GetMonthStr(13, 0), nullptr);
    EXPECT_EQ(GetMonthStr(0, 1), nullptr);
    // View modes count from 0, unlike months.
    EXPECT_STREQ(GetViewModeStr(0), "Personal");
    EXPECT_STREQ(GetViewModeStr(3), "All");
    EXPECT_EQ(GetViewModeStr(5), nullptr);
}

TEST(ChartKind, Predicates) {
    struct Case {
        int type;
        int bar, stackable, stacked, horiz, cluster, combo, line, line2d, pie, scatter;
    };
    // The ten flags follow the order of the struct's fields. The predicates overlap but do not
    // imply each other: 0x20106 is stackable and a cluster but no bar, 0x205 is a horizontal bar
    // for which IsBar is 0, and 0x101 is a line but not a 2D line.
    const Case cases[] = {
        {0x2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},     {0x182, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0x20102, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {0x100, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {0x101, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},   {0x205, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {0x208, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},   {13, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {0x105, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},   {0x108, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {0x3, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},     {0x20106, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        COVChartKind k;
        k.m_nChartType = c.type;
        // Adds the type to every failure message of this pass; it is printed in decimal, so 0x182
        // shows as 386.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(k.IsBar(), c.bar);
        EXPECT_EQ(k.IsStackable(), c.stackable);
        EXPECT_EQ(k.IsStacked(), c.stacked);
        EXPECT_EQ(k.IsHorizBar(), c.horiz);
        EXPECT_EQ(k.IsCluster(), c.cluster);
        EXPECT_EQ(k.IsCombo(), c.combo);
        EXPECT_EQ(k.IsLine(), c.line);
        EXPECT_EQ(k.Is2dLine(), c.line2d);
        EXPECT_EQ(k.IsPie(), c.pie);
        EXPECT_EQ(k.IsScatter(), c.scatter);
    }
    // A new object starts with the same type that an unknown or empty word gives in the type
    // table.
    EXPECT_EQ(COVChartKind().m_nChartType, 0x2);
}

}  // namespace
