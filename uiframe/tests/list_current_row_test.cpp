// The grid's cursor and the component's current record never part: after each operation of the
// list (sort, query, new, delete, undo, refresh) from the first, the second and the last row the
// cursor is on the current record's row, so the next edit reaches the record shown there. Text
// longer than its field in bytes is refused whole, as a record's write refuses it; an integer
// total past the 32-bit range is shown as it is.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class ListCurrentRow : public ListSession {
protected:
    int LastRow() const { return grid->rowCount() - 1; }
    // The cursor's row is the current record's, and the grid shows that record there.
    void ExpectTogether() {
        EXPECT_TRUE(list->CursorOnCurrentRecord());
        EXPECT_EQ(grid->cursorRow(), ActiveRow());
        if (grid->cursorRow() >= 0) EXPECT_EQ(Column(0)[static_cast<size_t>(grid->cursorRow())], Value("Name"));
    }
    std::string EditorText() const { return list->GetFloatingEditor() ? list->GetFloatingEditor()->text() : "-"; }
};

// The table: each operation from each starting row, on a session of its own.
struct Operation {
    const char* what;
    void (*run)(COVFrameList& list, ovui::test::Env& env);
};
const Operation kOperations[] = {
    {"sort ascending on Port", [](COVFrameList& l, ovui::test::Env&) { l.OnActionsSortOne(1); }},
    {"sort descending on Port", [](COVFrameList& l, ovui::test::Env&) { l.OnActionsSortOne(0); }},
    {"query", [](COVFrameList& l, ovui::test::Env&) {
         l.NewQuery();
         l.ExecuteQuery();
     }},
    {"new record", [](COVFrameList& l, ovui::test::Env&) { l.OnActionsNewrecord(); }},
    {"delete record", [](COVFrameList& l, ovui::test::Env& e) {
         e.prompt.script(ovui::IDYES);
         l.OnActionsDeleteitem();
     }},
    {"undo a new record", [](COVFrameList& l, ovui::test::Env&) {
         l.OnActionsNewrecord();
         l.OnActionsCancelRecord();
     }},
    {"refresh", [](COVFrameList& l, ovui::test::Env&) { l.OnActionsRefresh(); }},
};
enum class Start { First, Second, Last };

class ListOperations : public ListCurrentRow, public testing::WithParamInterface<std::tuple<Start, int>> {};

TEST_P(ListOperations, LeaveTheCursorOnTheCurrentRecord) {
    const auto [start, index] = GetParam();
    const Operation& op = kOperations[index];
    ASSERT_NE(List("Crate List View"), nullptr);
    const int row = start == Start::First ? 0 : start == Start::Second ? 1 : LastRow();
    SCOPED_TRACE(std::string(op.what) + " from row " + std::to_string(row));
    ClickCell(1, row);  // the Port column, for the sorts
    ExpectTogether();
    op.run(*list, env);
    ExpectTogether();
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
}

INSTANTIATE_TEST_SUITE_P(FromTheFirstSecondAndLastRow, ListOperations,
                         testing::Combine(testing::Values(Start::First, Start::Second, Start::Last),
                                          testing::Range(0, int(std::size(kOperations)))),
                         [](const testing::TestParamInfo<std::tuple<Start, int>>& info) {
                             const Start start = std::get<0>(info.param);
                             std::string name = start == Start::First ? "First" : start == Start::Second ? "Second" : "Last";
                             for (const char* c = kOperations[std::get<1>(info.param)].what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(ListCurrentRow, ANewRecordTakesTheCurrentRowsHighlight) {
    for (int from : {0, 1, 2}) {
        SCOPED_TRACE(from);
        ASSERT_NE(List("Crate List View"), nullptr);
        env.advance(2 * env.system.doubleClickTime());
        ClickCell(1, from);
        ASSERT_EQ(grid->isRowMarked(from), 1);
        list->OnActionsNewrecord();
        const int row = grid->cursorRow();
        ASSERT_GE(row, 0);
        EXPECT_TRUE(Value("Name").empty());  // the new record
        std::vector<int> marked;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->isRowMarked(r) == 1) marked.push_back(r);
        EXPECT_EQ(marked, std::vector<int>{row});
        list->OnActionsCancelRecord();
    }
}

// One row is highlighted, the current record's, whichever way the current record changed.
TEST_F(ListCurrentRow, TheHighlightIsOnTheCurrentRowOnly) {
    ASSERT_NE(List("Crate List View"), nullptr);
    auto marked = [&] {
        std::vector<int> rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->isRowMarked(r) == 1) rows.push_back(r);
        return rows;
    };
    for (int row : {0, 1, 2, 0}) {
        env.advance(2 * env.system.doubleClickTime());
        ClickCell(1, row);
        EXPECT_EQ(marked(), std::vector<int>{row}) << "after a click on row " << row;
    }
    list->OnActionsSortOne(1);
    EXPECT_EQ(marked(), std::vector<int>{grid->cursorRow()}) << "after a sort";
}

TEST_F(ListCurrentRow, AfterASortTheEditOnTheSecondRowReachesTheRecordShownThere) {
    ASSERT_NE(List("Crate List View"), nullptr);
    const std::vector<std::string> before = Sql("SELECT ROW_ID, PORT, MODIFICATION_NUM FROM OV_LIST_CRATE ORDER BY ROW_ID");
    ClickCell(1, 1);  // Birch's Port
    list->OnActionsSortOne(1);
    // Sorted by Port: the second row holds another crate now, and the cursor is on the first.
    const std::string shown = Column(0)[1];
    EXPECT_EQ(grid->cursorRow(), 0);
    ExpectTogether();
    env.advance(2 * env.system.doubleClickTime());  // a click of its own, not a double click
    ClickCell(1, 1);
    ExpectTogether();
    env.type("Z\xc3\xbcrich \xc3\x9f\xc3\xa9 \xe2\x82\xac");
    ClickCell(0, 3);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(Sql("SELECT hex(PORT) FROM OV_LIST_CRATE WHERE NAME = '" + shown + "'"),
              std::vector<std::string>{"5AC3BC7269636820C39FC3A920E282AC"});
    // No other crate changed.
    const std::vector<std::string> after = Sql("SELECT ROW_ID, PORT, MODIFICATION_NUM FROM OV_LIST_CRATE WHERE NAME <> '" +
                                               shown + "' ORDER BY ROW_ID");
    std::vector<std::string> others;
    const std::string id = Sql("SELECT ROW_ID FROM OV_LIST_CRATE WHERE NAME = '" + shown + "'").at(0);
    for (const std::string& row : before)
        if (row.rfind(id + "|", 0) != 0) others.push_back(row);
    EXPECT_EQ(after, others);
}

TEST_F(ListCurrentRow, ACellTakesTheFieldsBytesAndRefusesALongerTextWhole) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ClickCell(1, 2);  // Bronze's Port, 40 bytes
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xc3\xa9";
    list->GetFloatingEditor()->GetSubEdit()->setText("");
    env.type(thirty);
    // Typing stops at the field's 40 bytes: 20 of the two-byte letters.
    EXPECT_EQ(EditorText(), thirty.substr(0, 40));
    // A longer text that reaches the editor (a script, a popup) is refused whole when the cell is
    // left: the message names the field, the text stays, the record is not written.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "\xc3\xa9";
    list->GetFloatingEditor()->GetSubEdit()->setText(forty);
    ClickCell(0, 0);
    env.pump();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{27323});
    EXPECT_EQ(EditorText(), forty);
    EXPECT_EQ(grid->cursorRow(), 2);
    EXPECT_EQ(Value("Name"), "Bronze");
    EXPECT_EQ(Value("Port"), "Leeds");
    EXPECT_EQ(Sql("SELECT PORT FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT3'"), std::vector<std::string>{"Leeds"});
    // Twenty fit, and are written whole.
    list->GetFloatingEditor()->GetSubEdit()->setText(thirty.substr(0, 40));
    env.advance(2 * env.system.doubleClickTime());
    ClickCell(0, 0);
    EXPECT_EQ(Sql("SELECT hex(PORT) FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT3'"),
              std::vector<std::string>{[] {
                  std::string h;
                  for (int i = 0; i < 20; ++i) h += "C3A9";
                  return h;
              }()});
}

TEST_F(ListCurrentRow, AnIntegerTotalPastThe32BitRangeIsShownAsItIs) {
    Sql("UPDATE OV_LIST_CRATE SET WEIGHT = 2000000000 WHERE ROW_ID IN ('1-CRT1', '1-CRT2')");
    ASSERT_NE(List("Crate Sum View"), nullptr);
    ASSERT_TRUE(list->AreTotalsShown());
    COVFieldItem* weight = list->GetColumn(2u);
    ASSERT_NE(weight, nullptr);
    for (const char* format : {"", "0"}) {
        SCOPED_TRACE(format);
        weight->m_strDisplayFormat = format;
        list->CalculateTotal(nullptr);
        grid->setPointer(2, grid->rowCount() - 1);
        std::string total;
        grid->cellText(total);
        EXPECT_EQ(total, "4000000587");
    }
}

}  // namespace
}  // namespace uiframe::test
