// The user interface's benchmark pairs on a small database: each passes its checks, and a list
// that draws one column fewer than the plain table view fails its check instead of giving a
// ratio.
#include <gtest/gtest.h>

#include <functional>

#include "bench/harness.h"
#include "bench/tests/pair_cases.h"
#include "bench/ui/ui_pairs.h"
#include "platform/ui/grid.h"
#include "uiframe/applets/frame_list.h"

namespace {

// Hides the list's last column before each drawing.
template <typename Engine>
class OneColumnFewer : public Engine {
protected:
    void Shape(COVFrameList& list) override {
        ovui::CDataTbl* grid = list.GetGrid();
        std::optional<ovui::ColumnState> state = grid->columnState(grid->columnCount() - 1);
        state->hidden = true;
        grid->setColumnState(grid->columnCount() - 1, *state);
    }
};

class UiPairsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bench::SetAccounts(300);
        bench::SetSteps(120);
        ASSERT_EQ(bench::UiSessionError(), "");
    }
    static void TearDownTestSuite() { bench::EndUiSession(); }
};

TEST_F(UiPairsTest, EachPairPassesItsChecksAndAListDrawingOneColumnFewerFails) {
    benchtest::ExpectPairCases({
        {"the view", [] { return bench::ListViewPair(); }, true},
        {"the view without a column", [] { return bench::ListViewPair(std::make_unique<OneColumnFewer<bench::ListViewEngine>>()); }, false},
        {"the scroll", [] { return bench::ScrollPair(); }, true},
        {"the scroll without a column", [] { return bench::ScrollPair(std::make_unique<OneColumnFewer<bench::ScrollEngine>>()); }, false},
    });
}

}  // namespace
