/*
 * Exercises the data grid through its public calls and compares their answers, and the text of the
 * grid's dump, with expected values. The tests go from records to columns, row metrics, scrolling
 * and the window with its mouse cursor, and share no state: each builds its own Env first and a
 * GridScene after it. Record calls and column inserts or deletes act at the pointer, a position
 * set beforehand with setPointer and separate from the cursor. Several tests walk a table whose
 * order matters, because an entry starts from the grid the one before it left. Small helpers turn
 * answers and texts into one string, so a step needs a single comparison.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/resource.h"
#include "platform/ui/font.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/grid_scene.h"

namespace ovui::test {
// Named, so that the file's names stay apart from other test files' in a unity batch.
namespace grid_model {
namespace {

using T = CDataTbl;

// An empty text adds no trailing space, so a failed read that yields nothing compares as plain
// "-1", while answer 0 with "Oslo" gives "0 Oslo".
std::string answerText(int answer, const std::string& text = {}) {
    return std::to_string(answer) + (text.empty() ? "" : " " + text);
}

// Answers in the order the calls ran (a braced list evaluates left to right).
std::string answers(std::initializer_list<int> list) {
    std::string out;
    // The numbers stay separate: {0, -1} gives "0 -1", so a step that makes two calls shows which
    // of them failed.
    for (int a : list) out += (out.empty() ? "" : " ") + std::to_string(a);
    return out;
}

// The bar goes in only once some text has been written. {"Di", ""} gives "Di|", which shows the
// empty second text, but leading empty texts leave no bar, and a record of nothing but empty texts
// gives "".
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "" : "|") + t;
    return out;
}

// Each step runs on the grid left by the ones before; its answer (with what it read) and the
// records are checked.
TEST(DataTblRecords, OperationsAgainstTheDump) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(2));
    T& g = s.grid;
    // Set before any text is written, because the steps on cut and exactly fitting texts count on
    // these slot sizes.
    ASSERT_EQ(g.setColumnDataLength(0, 8), 0);  // 7 bytes and the NUL
    ASSERT_EQ(g.setColumnDataLength(1, 8), 0);
    // With the pointer on the title row, the call that otherwise rewrites a row writes the column
    // titles. The pointer is left there, which is why the first steps expect "pointer 0 -4".
    ASSERT_EQ(g.setPointer(0, T::TitleRow), 0);
    ASSERT_EQ(g.replaceRecord({"Name", "City"}), 0);
    std::string text;
    std::vector<std::string> record;
    auto read = [&] {
        // The read has its own statement because the order in which a call's arguments are
        // evaluated is unspecified; inside one call, joined(record) could run before the record is
        // filled.
        const int a = g.readRecord(record);
        return answerText(a, joined(record));
    };
    auto cell = [&] {
        // Emptied first, so that text left by an earlier step can't pass for the result of this
        // read.
        text.clear();
        const int a = g.cellText(text);
        return answerText(a, text);
    };

    struct Step {
        const char* what;
        std::function<std::string()> run;
        const char* answer;
        // Null skips the comparison of the records, for steps where the answer alone is checked.
        const char* records;
    };
    // Building the table runs no step: the lambdas hold references to the grid and the buffers,
    // and act when the loop below calls them. Adding, removing or moving an entry therefore
    // changes what the later ones must expect.
    const Step steps[] = {
        {"an empty grid's cursor row reads -3", [&] { return answerText(g.cursorRow()); }, "-3",
         "cursor 0 -3\npointer 0 -4\n"},
        {"the title row reads the titles", read, "0 Name|City", "cursor 0 -3\npointer 0 -4\n"},
        {"insert at -2 appends and answers the new row",
         [&] { return answers({g.setPointer(0, T::AppendRow), g.insertRecord({"Ann", "Oslo"})}); }, "0 0",
         "cursor 0 0\npointer 0 -2\nrow 0 \"Ann\" \"Oslo\"\n"},
        {"a second append comes after it", [&] { return answerText(g.insertRecord({"Bo", "Rome"})); }, "1",
         "cursor 0 0\npointer 0 -2\nrow 0 \"Ann\" \"Oslo\"\nrow 1 \"Bo\" \"Rome\"\n"},
        {"insert at 0 goes first", [&] { return answers({g.setPointer(0, 0), g.insertRecord({"Cy", "Lima"})}); }, "0 0",
         "cursor 0 0\npointer 0 0\nrow 0 \"Cy\" \"Lima\"\nrow 1 \"Ann\" \"Oslo\"\nrow 2 \"Bo\" \"Rome\"\n"},
        {"replace at -1 rewrites the last row, a missing text empty",
         [&] { return answers({g.setPointer(0, T::LastRow), g.replaceRecord({"Di"})}); }, "0 0",
         "cursor 0 0\npointer 0 -1\nrow 0 \"Cy\" \"Lima\"\nrow 1 \"Ann\" \"Oslo\"\nrow 2 \"Di\" \"\"\n"},
        {"read at -1 reads the last row", read, "0 Di|", nullptr},
        {"0xFFFF reads the last column",
         [&] {
             // The pointer is moved in a separate statement because the operands of + may be
             // evaluated in either order. Row 1 is "Ann", "Oslo", so the last column gives "Oslo".
             // The dump shows 65535, so the pointer keeps the code itself rather than the column
             // index it stands for at the moment.
             const std::string a = answers({g.setPointer(T::LastColumn, 1)});
             return a + " " + cell();
         },
         "0 0 Oslo",
         "cursor 0 0\npointer 65535 1\nrow 0 \"Cy\" \"Lima\"\nrow 1 \"Ann\" \"Oslo\"\nrow 2 \"Di\" \"\"\n"},
        {"the row header 0xFFFB can be pointed at but holds no text",
         [&] { return answers({g.setPointer(T::RowHeader, 1), g.setCellText("x")}); }, "0 -1", nullptr},
        {"a pointer past the rows fails and stays",
         [&] { return answers({g.setPointer(0, 3), g.pointerRow()}); }, "-1 1", nullptr},
        {"-4 points at the titles: a cell write renames",
         [&] {
             // Both writes go to the title of column 1, so the title is read back through
             // columnTitle rather than from a row; the rows expected by later steps hold no
             // "Town".
             const std::string a = answers({g.setPointer(1, T::TitleRow), g.setCellText("Town")});
             return a + " " + *g.columnTitle(1);
         },
         "0 0 Town", nullptr},
        {"a write longer than its slot is cut before the slot's last byte, never inside a character",
         [&] {
             // Four characters of two bytes make 8 bytes, and the slot of 8 leaves 7 for text. The
             // seventh byte would be half of the fourth character, so the cut falls after 6 bytes
             // and three characters remain.
             const std::string a = answers({g.setPointer(1, 0), g.setCellText("\xC3\x85\xC3\x85\xC3\x85\xC3\x85")});
             return a + " " + cell();
         },
         "0 0 0 \xC3\x85\xC3\x85\xC3\x85", nullptr},
        {"a text of the slot's room stays whole",
         [&] {
             // Still at column 1, row 0, where the step before left the pointer. The text has six
             // characters but 7 bytes, as the second one takes two, and so fills the slot exactly.
             const std::string a = answers({g.setCellText("Z\xC3\xBCrich")});
             return a + " " + cell();
         },
         "0 0 Z\xC3\xBCrich", nullptr},
        {"a text ends at its NUL",
         [&] {
             // The explicit length of 5 passes the NUL and the bytes after it to the grid; built
             // from the literal alone, the string would already end at "Ga" and the step would
             // prove nothing.
             const std::string a = answers({g.setCellText(std::string("Ga\0ps", 5))});
             return a + " " + cell();
         },
         "0 0 Ga", nullptr},
        {"marks, own heights and style bits show in the rows",
         [&] { return answers({g.markRow(1, true), g.setRowHeight(0, 40), g.setRowStyle(T::LastRow, 0x800)}); }, "0 0 0",
         "cursor 0 0\npointer 1 0\nrow 0 \"Cy\" \"Ga\" height 40\nrow 1 \"Ann\" \"Oslo\" marked\n"
         "row 2 \"Di\" \"\" style 0x800\n"},
        {"the cursor moves to the last row by its code", [&] { return answerText(g.moveCursor(1, T::LastRow)); }, "0",
         "cursor 1 2\npointer 1 0\nrow 0 \"Cy\" \"Ga\" height 40\nrow 1 \"Ann\" \"Oslo\" marked\n"
         "row 2 \"Di\" \"\" style 0x800\n"},
        {"delete at -1 removes the last row; the cursor stays within the rows",
         [&] { return answers({g.setPointer(0, T::LastRow), g.deleteRecord()}); }, "0 0",
         "cursor 1 1\npointer 0 -1\nrow 0 \"Cy\" \"Ga\" height 40\nrow 1 \"Ann\" \"Oslo\" marked\n"},
        {"and again", [&] { return answerText(g.deleteRecord()); }, "0",
         "cursor 1 0\npointer 0 -1\nrow 0 \"Cy\" \"Ga\" height 40\n"},
        {"the last row goes", [&] { return answerText(g.deleteRecord()); }, "0", "cursor 1 -3\npointer 0 -1\n"},
        {"with no row left deleting fails", [&] { return answerText(g.deleteRecord()); }, "-1",
         "cursor 1 -3\npointer 0 -1\n"},
        {"reading fails too", read, "-1", nullptr},
    };
    // The steps use EXPECT, so a failure doesn't stop the loop; since they build on each other,
    // the first failing trace is the one to look at.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(), step.answer);
        if (step.records) {
            EXPECT_EQ(recordLines(g), step.records);
        }
    }
}

TEST(DataTblRecords, AGridWithoutColumnsAnswersNoGrid) {
    Env env;
    GridScene s;
    // Zero columns still builds: setColumnCount(0) answers 0, which is what the scene compares
    // with.
    ASSERT_TRUE(s.build(0));
    T& g = s.grid;
    std::string text;
    std::vector<std::string> record;
    // Calls that would be valid in a grid with columns stand beside ones that would need a row,
    // and the answer is the same NoGrid: the lack of columns is reported ahead of other reasons to
    // fail.
    const std::pair<const char*, std::function<int()>> ops[] = {
        {"set pointer", [&] { return g.setPointer(0, T::AppendRow); }},
        {"insert record", [&] { return g.insertRecord({"x"}); }},
        {"read record", [&] { return g.readRecord(record); }},
        {"write cell", [&] { return g.setCellText("x"); }},
        {"read cell", [&] { return g.cellText(text); }},
        {"delete record", [&] { return g.deleteRecord(); }},
        {"move cursor", [&] { return g.moveCursor(0, 0); }},
        {"insert column", [&] { return g.insertColumn(); }},
        {"column width", [&] { return g.setColumnWidth(0, 50); }},
        {"mark row", [&] { return g.markRow(0, true); }},
        {"scroll into view", [&] { return g.scrollIntoView(0, 0); }},
    };
    for (const auto& [what, op] : ops) {
        SCOPED_TRACE(what);
        EXPECT_EQ(op(), T::NoGrid);
    }
    EXPECT_EQ(g.cursorColumn(), T::NoCursor);
    EXPECT_EQ(g.cursorRow(), T::NoCursor);
    // Its first column count makes its columns; a later one leaves them.
    EXPECT_EQ(g.setColumnCount(3), 3);
    // The answer is the number of columns the grid has, not the number asked for, so 3 here means
    // that the request for 5 changed nothing.
    EXPECT_EQ(g.setColumnCount(5), 3);
    EXPECT_EQ(g.cursorColumn(), 0);
    // The same two calls answered NoGrid above; now the pointer is accepted and the insert answers
    // the new row's index, 0.
    EXPECT_EQ(g.setPointer(0, T::AppendRow), 0);
    EXPECT_EQ(g.insertRecord({"x"}), 0);
}

TEST(DataTblRecords, ARefillOfThreeHundredRowsByReplacing) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(2));
    T& g = s.grid;
    ASSERT_EQ(g.setPointer(0, T::AppendRow), 0);
    // Inserting with no texts makes an empty row, and the pointer stays on the append code, so one
    // setPointer serves all 300 and the answers count up from 0.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(g.insertRecord(), i);
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        // The cursor stays at 0 0 because moving the pointer doesn't move it; the pointer ends at
        // 299, the last row the inner loop sets. In the second round, row 2 is expected as "second
        // 2" and "city 14".
        std::string want = "cursor 0 0\npointer 0 299\n";
        for (int r = 0; r < 300; ++r) {
            const std::string name = std::string(round) + " " + std::to_string(r);
            const std::string city = "city " + std::to_string(r * 7);
            ASSERT_EQ(g.setPointer(0, r), 0);
            ASSERT_EQ(g.replaceRecord({name, city}), 0);
            want += "row " + std::to_string(r) + " \"" + name + "\" \"" + city + "\"\n";
        }
        // The second round overwrites the first, so the count would exceed 300 if replacing ever
        // added a row.
        EXPECT_EQ(g.rowCount(), 300);
        EXPECT_EQ(recordLines(g), want);
    }
}

TEST(DataTblRecords, EndingTheOwnEditReturnsAtOnceAndChangesNothing) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(2));
    T& g = s.grid;
    ASSERT_EQ(answers({g.setPointer(1, T::AppendRow), g.insertRecord({"Ann", "Oslo"})}), "0 0");
    ASSERT_EQ(g.setPointer(1, 0), 0);
    // The whole dump is kept, not just the record lines, so a change to anything else it prints
    // would be noticed too.
    const std::string before = g.dump();
    // Nothing here begins an edit, so keeping and discarding must both answer 0 and leave the grid
    // as it was.
    for (bool keep : {true, false}) {
        EXPECT_EQ(g.endEdit(keep), 0);
        EXPECT_EQ(g.dump(), before);
    }
}

// ---- columns

std::vector<std::string> titlesOf(const CDataTbl& g) {
    std::vector<std::string> out;
    // Indexes stay below columnCount, so each title exists and can be dereferenced. The result's
    // length also lets a comparison catch a wrong number of columns.
    for (int c = 0; c < g.columnCount(); ++c) out.push_back(*g.columnTitle(c));
    return out;
}

TEST(DataTblColumns, InsertAndDeleteAtThePointerShiftTheLaterColumns) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(3));
    T& g = s.grid;
    ASSERT_EQ(answers({g.setPointer(0, T::TitleRow), g.replaceRecord({"A", "B", "C"})}), "0 0");
    ASSERT_EQ(answers({g.setPointer(0, T::AppendRow), g.insertRecord({"a", "b", "c"})}), "0 0");
    // Width 77 and the lock mark column "C", so the steps can tell whether a column's properties
    // move along with its title and texts.
    ASSERT_EQ(g.setColumnWidth(2, 77), 0);
    ASSERT_EQ(g.setColumnState(2, {.locked = true}), 0);
    struct Step {
        const char* what;
        int pointerColumn;
        bool insert;
        int answer;
        std::vector<std::string> titles;
        const char* row;
        int widthOfC;  // column "C" keeps its width and state at its new index
        int indexOfC;
    };
    // "C" starts at index 2, moves to 3 when a column goes in before it, stays there when one is
    // appended, and returns to 2 when the first is deleted. An insert answers the new column's
    // index, a delete answers 0.
    const Step steps[] = {
        {"insert at 1", 1, true, 1, {"A", "", "B", "C"}, "row 0 \"a\" \"\" \"b\" \"c\"\n", 77, 3},
        {"insert after the last", T::AppendColumn, true, 4, {"A", "", "B", "C", ""},
         "row 0 \"a\" \"\" \"b\" \"c\" \"\"\n", 77, 3},
        {"delete the first", 0, false, 0, {"", "B", "C", ""}, "row 0 \"\" \"b\" \"c\" \"\"\n", 77, 2},
        {"delete the last by its code", T::LastColumn, false, 0, {"", "B", "C"}, "row 0 \"\" \"b\" \"c\"\n", 77, 2},
        {"the row header is no column to delete", T::RowHeader, false, T::Failed, {"", "B", "C"},
         "row 0 \"\" \"b\" \"c\"\n", 77, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Pointing at the row header must succeed, so in the last step the failure comes from
        // deleteColumn and not from the pointer.
        ASSERT_EQ(g.setPointer(step.pointerColumn, 0), 0);
        EXPECT_EQ(step.insert ? g.insertColumn() : g.deleteColumn(), step.answer);
        EXPECT_EQ(titlesOf(g), step.titles);
        EXPECT_EQ(dumpLines(g.dump(), {"row "}), step.row);
        EXPECT_EQ(g.columnWidth(step.indexOfC), step.widthOfC);
        EXPECT_TRUE(g.columnState(step.indexOfC)->locked);
    }
}

TEST(DataTblColumns, AWidthInCharactersIsThePixelWidthOfTheColumnFont) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(3));
    T& g = s.grid;
    const Font big(FontSpec::fromPointTenths(kDefaultFace, 140, FW_BOLD));
    ASSERT_EQ(g.setColumnFont(1, big), 0);
    const Font& plain = System::defaultFont();
    // If both fonts had the same average width, the cases couldn't show which font the grid
    // measured with.
    ASSERT_NE(plain.metrics().avgCharWidth, big.metrics().avgCharWidth);
    struct Case {
        int column;
        int chars;
        const Font& font;
    };
    // Column 1 alone has its own font; the others use the default. Zero characters is a valid
    // width, and the last-column code reaches column 2, replacing the zero set just before.
    const Case cases[] = {{0, 12, plain}, {1, 12, big}, {2, 0, plain}, {T::LastColumn, 7, plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_EQ(g.setColumnWidthChars(c.column, c.chars), 0);
        EXPECT_EQ(g.columnWidth(c.column), c.chars * c.font.metrics().avgCharWidth);
        EXPECT_EQ(g.columnWidthChars(c.column), c.chars);
    }
    // One width: a pixel width reads back in characters of the column font, rounded.
    ASSERT_EQ(g.setColumnWidth(1, 5 * big.metrics().avgCharWidth + 1), 0);
    EXPECT_EQ(g.columnWidthChars(1), 5);
    // With three columns the highest index is 2, so 3 is refused; so is a negative pixel width,
    // although zero was accepted above.
    EXPECT_EQ(g.setColumnWidthChars(3, 4), T::Failed);
    EXPECT_EQ(g.setColumnWidth(0, -1), T::Failed);
}

// ---- metrics

TEST(DataTblMetrics, TheRowHeightFollowsTheFontAndTheSpacing) {
    Env env;
    // Before the grid: the window keeps a pointer to its font.
    const Font title(FontSpec::fromPointTenths(kDefaultFace, 100, FW_BOLD));
    // Locals are destroyed in reverse order, so this font, which setFont is given by address,
    // outlives the scene declared below.
    const Font big(FontSpec::fromPointTenths(kDefaultFace, 160));
    GridScene s;
    ASSERT_TRUE(s.build(2));
    T& g = s.grid;
    struct Case {
        const char* what;
        std::function<void()> apply;
        int rowHeight, titleHeight;
    };
    const Font& plain = System::defaultFont();
    const int p = plain.metrics().height, b = big.metrics().height, t = title.metrics().height;
    // Each case adds to the settings before it. The column font raises rows from p + 5 to b + 5
    // without touching the titles, which have their own font by then; for the same reason giving
    // the window that font changes neither height. Hidden titles take no height at all.
    const Case cases[] = {
        {"defaults: 2 over the font, the title 4 over it", [] {}, p + 2, p + 4},
        {"the applets' spacing", [&] { g.setRowSpacing(5, 2, 4); }, p + 5, p + 4},
        {"a title font", [&] { g.setTitleFont(title); }, p + 5, t + 4},
        {"a taller column font", [&] { g.setColumnFont(1, big); }, b + 5, t + 4},
        {"the window's font", [&] { g.setFont(&big, true); }, b + 5, t + 4},
        {"titles hidden", [&] { g.setGridStyle({.titlesShown = false}); }, b + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        const GridMetrics m = g.metrics();
        EXPECT_EQ(m.rowHeight, c.rowHeight);
        EXPECT_EQ(m.titleHeight, c.titleHeight);
        EXPECT_EQ(m.rowHeaderWidth, 16);
    }
}

// ---- scrolling

TEST(DataTblScrolling, ACellScrolledIntoViewMovesTheTopRowAndTheLeftColumn) {
    Env env;
    GridScene s;
    T& g = s.grid;
    ASSERT_TRUE(s.build(5, {0, 0, 200, 120}));
    const GridMetrics m = g.metrics();
    for (int c = 0; c < 5; ++c) ASSERT_EQ(g.setColumnWidth(c, 60), 0);
    ASSERT_EQ(g.setColumnState(0, {.locked = true}), 0);
    ASSERT_EQ(g.setColumnState(3, {.hidden = true}), 0);
    ASSERT_EQ(g.setPointer(0, T::AppendRow), 0);
    for (int i = 0; i < 20; ++i) g.insertRecord();
    // Integer division drops a partly visible row, so only whole rows count as in view.
    const int fit = (120 - m.titleHeight) / m.rowHeight;
    EXPECT_EQ(g.rowsInView(), fit);
    struct Case {
        // The answer is 0 when the cell can be shown, 1 when its column is hidden, and Failed when
        // the column doesn't exist. In the last two cases neither the left column nor the top row
        // moves.
        int column, row, answer;
        std::string head;  // leftmost column and top row after it
    };
    // Room after the row header and the locked column: 200 - 16 - 60 = 124, two columns of 60.
    const Case cases[] = {
        {1, 0, 0, "columns 5 left 0 top 0\n"},
        {4, 10, 0, "columns 5 left 2 top " + std::to_string(10 - fit + 1) + "\n"},
        {0, 0, 0, "columns 5 left 2 top 0\n"},  // the locked column is always in view
        {1, 19, 0, "columns 5 left 1 top " + std::to_string(20 - fit) + "\n"},
        {3, 0, 1, "columns 5 left 1 top " + std::to_string(20 - fit) + "\n"},  // hidden: impossible
        {5, 0, T::Failed, "columns 5 left 1 top " + std::to_string(20 - fit) + "\n"},
    };
    // Cases run in order on one scroll position. For column 4, row 10, hidden column 3 takes no
    // room, so columns 2 and 4 fill 120 of the 124 pixels and 2 becomes leftmost; row 10 becomes
    // the last whole row, hence top 10 - fit + 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(g.scrollIntoView(c.column, c.row), c.answer);
        EXPECT_EQ(dumpLines(g.dump(), {"columns "}), c.head);
    }
    EXPECT_EQ(g.setLeftColumn(4), 0);
    EXPECT_EQ(g.leftColumn(), 4);
    // Five columns end at index 4; a refused index leaves the left column where it was.
    EXPECT_EQ(g.setLeftColumn(5), T::Failed);
    EXPECT_EQ(g.leftColumn(), 4);
}

// ---- the window

TEST(DataTblWindow, ItsClassIsTheOneTheLocalStringNames) {
    Env env;
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    GridScene s;
    ASSERT_TRUE(s.build(1));
    std::string name;
    ASSERT_TRUE(ov::LoadString(23373, name));
    // The string, the window's actual class and the constant must all agree, so changing one of
    // them alone fails here.
    EXPECT_EQ(s.grid.className(), name);
    EXPECT_EQ(name, T::kClassName);
    EXPECT_TRUE(DataTblLoadLib());
    DataTblUnloadLib();
}

TEST(DataTblWindow, OverALinkColumnTheWindowShowsTheLinkCursor) {
    Env env;
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    GridScene s;
    ASSERT_TRUE(s.build(3));
    T& g = s.grid;
    ASSERT_EQ(answers({g.setPointer(0, T::AppendRow), g.insertRecord({"Ann", "www", "x"})}), "0 0");
    const Font link(FontSpec::fromPointTenths(kDefaultFace, 80, FW_NORMAL, false, true));
    ASSERT_EQ(g.setColumnFont(1, link), 0);
    // Columns 0 and 1 get the same pair of cursors, one for plain cells and one for links, so the
    // font alone decides which is shown. Column 2 gets none.
    for (int c = 0; c < 2; ++c)
        ASSERT_EQ(g.setColumnCursors(c, GridCursor::iBeam(), GridCursor::resource(kLinkCursorId)), 0);
    const GridMetrics m = g.metrics();
    const int y = m.titleHeight + m.rowHeight / 2;
    const int w0 = g.columnWidth(0), w1 = g.columnWidth(1);
    // Middles of columns 0 and 1, and 3 pixels into column 2. With a row header of 16 and both
    // widths 60, they would be 46, 106 and 139.
    const int x0 = m.rowHeaderWidth + w0 / 2, x1 = m.rowHeaderWidth + w0 + w1 / 2, x2 = m.rowHeaderWidth + w0 + w1 + 3;
    const CursorImage want = Resources::loadCursor(kLinkCursorId);
    // A null image on both sides could make the comparisons below agree without any cursor having
    // been loaded.
    ASSERT_FALSE(want.isNull());

    env.move(g, {x1, y});
    const CursorImage& shown = env.system.imageCursor();
    EXPECT_EQ(shown.id, kLinkCursorId);
    EXPECT_EQ(shown.hotSpot, want.hotSpot);
    EXPECT_EQ(shown.image.size(), want.image.size());
    // The id alone wouldn't prove that the picture was loaded, so its size and the pixel at the
    // hot spot are compared as well.
    EXPECT_EQ(shown.image.pixel(want.hotSpot.x, want.hotSpot.y), want.image.pixel(want.hotSpot.x, want.hotSpot.y));

    struct Case {
        const char* what;
        Point at;
        Cursor shape;
    };
    // The last two points keep the x of the link column: its font and cursors don't count in the
    // title row, nor below the single row.
    const Case cases[] = {
        {"a plain column: its cell cursor", {x0, y}, Cursor::IBeam},
        {"a column without cursors: the grid's own", {x2, y}, Cursor::Arrow},
        {"the title row", {x1, 2}, Cursor::Arrow},
        {"below the rows", {x1, y + m.rowHeight}, Cursor::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.move(g, c.at);
        // The first case follows a move over the link, so it also checks that the image cursor is
        // dropped when a plain shape takes over.
        EXPECT_TRUE(env.system.imageCursor().isNull());
        EXPECT_EQ(env.system.cursor(), c.shape);
    }
    // A link cell in a plain column: the cell's underlined font makes it one.
    ASSERT_EQ(g.setCellFont(0, 0, link), 0);
    // The same point gave the I-beam in the first case above; only the cell's font has changed
    // since, and it takes precedence over the column's.
    env.move(g, {x0, y});
    EXPECT_EQ(env.system.imageCursor().id, kLinkCursorId);
}

}  // namespace
}  // namespace grid_model
}  // namespace ovui::test
