/*
 * Drives a data grid with simulated mouse and key input and checks which notification codes its
 * owner receives, in what order, and where the cursor ends. GridOwner records what it can read
 * from the grid during each notice, and the environment's log gives the codes in the order the
 * sends returned, so the two views check each other. Sheet and Wide build the two standard grids
 * and compute points from live metrics. Further tests cover scrolling, hit queries, mirroring,
 * hover repaints, painting by the owner, and focus in a dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/ui/dialog_nav.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/canvas.h"
#include "platform/ui/tests/grid_scene.h"

namespace ovui::test {
// Named, so that the file's names stay apart from other test files' in a unity batch.
namespace grid_input {
namespace {

using T = CDataTbl;

// The codes the grid sent its owner, in the order the sends returned (a nested one would come
// before the one it was nested in), from the layer's message log.
std::string loggedCodes(Env& env, const Window& owner, const CDataTbl& grid) {
    std::string out;
    for (const Log::Entry& e : env.log().entries()) {
        // A notice is a sent WM_COMMAND to the owner with the grid's window id in lParam. The low
        // word of wParam is the control id and the high word the code, so a click followed by a
        // row change reads "18 15".
        if (e.kind != Log::Entry::Sent || e.message != WM_COMMAND || e.hwnd != owner.id() ||
            e.lParam != intptr_t(grid.id()) || loWord(e.wParam) != grid.controlId())
            continue;
        out += (out.empty() ? "" : " ") + std::to_string(hiWord(e.wParam));
    }
    return out;
}

// Counts messages sent to one window; posted ones are left out.
int countSent(Env& env, WindowId to, uint32_t message) {
    int n = 0;
    for (const Log::Entry& e : env.log().entries())
        n += e.kind == Log::Entry::Sent && e.hwnd == to && e.message == message;
    return n;
}

const std::vector<int> kWidths = {80, 90, 100};

// Three columns of 80, 90 and 100 pixels, the second a link column; eight rows, the cursor at
// (0, 0). Points are computed from the metrics, left to right.
struct Sheet {
    GridOwner o;
    // Read at the end of build, once the columns and rows stand. The point helpers need it, so
    // none of them is usable before build has succeeded.
    GridMetrics m;
    // An underlined font, kept as a member because linkText measures with the same font that the
    // grid paints column 1 with.
    Font link{FontSpec::fromPointTenths(kDefaultFace, 80, FW_NORMAL, false, true)};

    bool build(Rect rect = {0, 0, 360, 200}, int rows = 8, uint32_t style = 0) {
        if (!o.build(3, rect, style)) return false;
        T& g = o.grid;
        for (int c = 0; c < 3; ++c) g.setColumnWidth(c, kWidths[size_t(c)]);
        g.setColumnFont(1, link);
        // The record pointer selects what is written: on the title row replaceRecord sets the
        // headings, and on the append row each insertRecord adds a row at the end.
        g.setPointer(0, T::TitleRow);
        g.replaceRecord({"Name", "Site", "Code"});
        g.setPointer(0, T::AppendRow);
        for (int r = 0; r < rows; ++r) g.insertRecord({"N" + std::to_string(r), "www.site", std::to_string(r)});
        m = g.metrics();
        return g.moveCursor(0, 0) == 0;
    }
    // Sums the built widths, not the grid's current ones: left(2) is the header plus 80 + 90.
    // After a test resizes a column, it must correct the result by hand or restore the widths.
    int left(int column) const {
        int x = m.rowHeaderWidth;
        for (int c = 0; c < column; ++c) x += kWidths[size_t(c)];
        return x;
    }
    int top(int row) const { return m.titleHeight + row * m.rowHeight; }
    int middle(int row) const { return top(row) + m.rowHeight / 2; }
    // The centre of a cell, well away from the edges and grid lines, so small changes of the
    // metrics do not move a click into a neighbour.
    Point cell(int column, int row) const { return {left(column) + kWidths[size_t(column)] / 2, middle(row)}; }
    Point header(int row) const { return {m.rowHeaderWidth / 2, middle(row)}; }
    Point title(int column) const { return {left(column) + kWidths[size_t(column)] / 2, m.titleHeight / 2}; }
    // The middle of the painted link text in column 1, and a point of that cell past the text.
    Point linkText(int row) const { return {left(1) + 2 + link.textExtent("www.site").cx / 2, middle(row)}; }
    // Six pixels before column 2 begins, which is still inside column 1 but behind its short text.
    Point pastLink(int row) const { return {left(2) - 6, middle(row)}; }
    std::string cursor() const { return GridOwner::cell(o.grid.cursorColumn(), o.grid.cursorRow()); }
};

// One row of a table of input tests. The codes come from the log in return order, while seen comes
// from the owner in arrival order; they differ when one notice is sent inside another.
struct Script {
    const char* what;
    std::function<void(Sheet&)> setup;  // answers and actions
    std::function<void(Env&, Sheet&)> input;
    const char* codes;   // from the log
    const char* seen;    // what the owner read during each notification
    const char* cursor;  // after the script
};

void runScripts(const std::vector<Script>& scripts) {
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        // Every script gets a fresh environment and grid, so no cursor, click time or answer
        // carries over to the next one.
        Env env;
        Sheet k;
        ASSERT_TRUE(k.build());
        if (s.setup) s.setup(k);
        k.o.grid.setFocus();
        // Building, setup and focusing may have sent messages; the log is emptied so that only the
        // input under test counts. The owner's own record is not emptied, so a setup that caused a
        // notice would show up in seen.
        env.log().clear();
        s.input(env, k);
        EXPECT_EQ(loggedCodes(env, k.o, k.o.grid), s.codes);
        EXPECT_EQ(k.o.seenText(), s.seen);
        EXPECT_EQ(k.cursor(), s.cursor);
        // The owner sets this flag itself; no script may make the grid send a row change inside
        // another notice.
        EXPECT_FALSE(k.o.nested);
    }
}

TEST(DataTblInput, PressesReleasesAndTheirAreas) {
    // In the expected texts 18 is the click, 15 the change of the cursor row, 11 the double click,
    // 26 the right click and 27 its double. The click reports the old cursor because it is sent
    // before the cursor moves. The row-header column reads as 65531, which is -5 in 16 bits, while
    // a point on no cell gives a plain -5.
    runScripts({
        {"a cell of another row: the click, then the cursor row changed", nullptr,
         [](Env& env, Sheet& k) { env.click(k.o.grid, k.cell(2, 2)); }, "18 15",
         "18 at 2,2 area 4 cursor 0,0; 15 cursor 2,2", "2,2"},
        {"the cursor row: the click alone", nullptr, [](Env& env, Sheet& k) { env.click(k.o.grid, k.cell(2, 0)); },
         "18", "18 at 2,0 area 4 cursor 0,0", "2,0"},
        {"the press alone sends nothing and is recorded at once", nullptr,
         [](Env& env, Sheet& k) {
             // The press stores its cell and area right away, but the click notice waits for the
             // release, which this script never sends.
             env.press(k.o.grid, k.cell(2, 5));
             EXPECT_EQ(GridOwner::cell(k.o.grid.clickColumn(), k.o.grid.clickRow()), "2,5");
             EXPECT_EQ(k.o.grid.clickArea(), T::AreaCell);
         },
         "", "", "0,0"},
        {"the click answered 1: no cursor move and no row change",
         [](Sheet& k) { k.o.answers[DTN_CLICK] = 1; }, [](Env& env, Sheet& k) { env.click(k.o.grid, k.cell(2, 3)); },
         "18", "18 at 2,3 area 4 cursor 0,0", "0,0"},
        {"the owner moves the cursor inside the click: the row change follows once, after it",
         [](Sheet& k) {
             // The answer 1 keeps the grid from moving the cursor to the clicked cell 2,3. The
             // owner's own move to row 4 still counts, so one row change follows when the click's
             // notice has returned.
             k.o.answers[DTN_CLICK] = 1;
             k.o.actions[DTN_CLICK] = [&k] { k.o.grid.moveCursor(1, 4); };
         },
         [](Env& env, Sheet& k) { env.click(k.o.grid, k.cell(2, 3)); }, "18 15",
         "18 at 2,3 area 4 cursor 0,0; 15 cursor 1,4", "1,4"},
        {"the owner's move inside the row change sends no other",
         [](Sheet& k) { k.o.actions[DTN_POSCHANGED] = [&k] { k.o.grid.moveCursor(0, 6); }; },
         [](Env& env, Sheet& k) { env.click(k.o.grid, k.cell(2, 2)); }, "18 15",
         "18 at 2,2 area 4 cursor 0,0; 15 cursor 2,2", "0,6"},
        {"the row selector: area 5 in the row-header column; the cursor keeps its column",
         [](Sheet& k) { k.o.grid.moveCursor(2, 0); }, [](Env& env, Sheet& k) { env.click(k.o.grid, k.header(5)); },
         "18 15", "18 at 65531,5 area 5 cursor 2,0; 15 cursor 2,5", "2,5"},
        {"the link's text: area 3", nullptr, [](Env& env, Sheet& k) { env.click(k.o.grid, k.linkText(0)); }, "18",
         "18 at 1,0 area 3 cursor 0,0", "1,0"},
        {"the rest of a link cell: area 4", nullptr, [](Env& env, Sheet& k) { env.click(k.o.grid, k.pastLink(0)); },
         "18", "18 at 1,0 area 4 cursor 0,0", "1,0"},
        {"a title: area 1 on row -4; the grid does nothing of its own", nullptr,
         [](Env& env, Sheet& k) { env.click(k.o.grid, k.title(2)); }, "18", "18 at 2,-4 area 1 cursor 0,0", "0,0"},
        {"the corner: area 1 in the row-header column", nullptr,
         [](Env& env, Sheet& k) { env.click(k.o.grid, {2, 2}); }, "18", "18 at 65531,-4 area 1 cursor 0,0", "0,0"},
        {"below the rows: no cell", nullptr,
         [](Env& env, Sheet& k) { env.click(k.o.grid, {k.left(1) + 5, k.top(8) + 5}); }, "18",
         "18 at -5,-5 area 0 cursor 0,0", "0,0"},
        {"a double press on the cursor row: the click, then the double click", nullptr,
         [](Env& env, Sheet& k) { env.dblClick(k.o.grid, k.cell(2, 0)); }, "18 11",
         "18 at 2,0 area 4 cursor 0,0; 11 at 2,0 area 4 cursor 2,0", "2,0"},
        {"a double press on another row: the row change comes with the first click", nullptr,
         [](Env& env, Sheet& k) { env.dblClick(k.o.grid, k.cell(0, 3)); }, "18 15 11",
         "18 at 0,3 area 4 cursor 0,0; 15 cursor 0,3; 11 at 0,3 area 4 cursor 0,3", "0,3"},
        {"two clicks further apart than the double-click time: two clicks", nullptr,
         [](Env& env, Sheet& k) {
             env.click(k.o.grid, k.cell(2, 0));
             // One step past the system's double-click time. Without it the second press on the
             // same spot would be reported as a double click, code 11.
             env.advance(env.system.doubleClickTime() + 1);
             env.click(k.o.grid, k.cell(2, 0));
         },
         "18 18", "18 at 2,0 area 4 cursor 0,0; 18 at 2,0 area 4 cursor 2,0", "2,0"},
        {"two clicks beyond the double-click rectangle: two clicks", nullptr,
         [](Env& env, Sheet& k) {
             env.click(k.o.grid, k.cell(2, 0));
             // Time is no obstacle here; the horizontal distance alone makes the second press a
             // new click. It still falls into the same cell, so the cursor stays in 2,0.
             env.click(k.o.grid, {k.cell(2, 0).x + env.system.metric(SM_CXDOUBLECLK), k.cell(2, 0).y});
         },
         "18 18", "18 at 2,0 area 4 cursor 0,0; 18 at 2,0 area 4 cursor 2,0", "2,0"},
        {"a right press: the right click, no cursor move", nullptr,
         [](Env& env, Sheet& k) { env.rightClick(k.o.grid, k.cell(2, 2)); }, "26", "26 at 2,2 area 4 cursor 0,0",
         "0,0"},
        {"a double right press", nullptr,
         [](Env& env, Sheet& k) {
             env.rightClick(k.o.grid, k.pastLink(2));
             // No time passes between the two presses, so the second is reported as 27. Neither
             // moves the cursor, which both notices show at 0,0.
             env.rightClick(k.o.grid, k.pastLink(2));
         },
         "26 27", "26 at 1,2 area 4 cursor 0,0; 27 at 1,2 area 4 cursor 0,0", "0,0"},
    });
}

TEST(DataTblInput, KeysAndMovesOutsideNotifications) {
    // The number 35 appears in two roles: first it is the code of the key notice, and after the
    // word key it is the virtual key End. Flags 8 stands for Ctrl. A row change follows only when
    // the row differs, so Right, Home and End send none.
    runScripts({
        {"the key answered 1 leaves the cursor", [](Sheet& k) { k.o.answers[DTN_KEYDOWN] = 1; },
         [](Env& env, Sheet&) { env.key(VK_DOWN); }, "35", "35 key 40 flags 0", "0,0"},
        {"answered 0, Down moves the cursor: the row change follows", nullptr,
         [](Env& env, Sheet&) { env.key(VK_DOWN); }, "35 15", "35 key 40 flags 0; 15 cursor 0,1", "0,1"},
        {"Right moves within the row: no row change", nullptr, [](Env& env, Sheet&) { env.key(VK_RIGHT); }, "35",
         "35 key 39 flags 0", "1,0"},
        {"End goes to the last column, Home back to the first", nullptr,
         [](Env& env, Sheet& k) {
             env.key(VK_END);
             // Checked between the two keys, because the script's final cursor would look the same
             // if neither key had done anything.
             EXPECT_EQ(k.cursor(), "2,0");
             env.key(VK_HOME);
         },
         "35 35", "35 key 35 flags 0; 35 key 36 flags 0", "0,0"},
        {"Ctrl+End goes to the last row; the Ctrl key itself is a key too", nullptr,
         [](Env& env, Sheet&) { env.key(VK_END, kCtrl); }, "35 35 15",
         "35 key 17 flags 8; 35 key 35 flags 8; 15 cursor 0,7", "0,7"},
        {"Page Down moves by the rows in view", nullptr, [](Env& env, Sheet&) { env.key(VK_NEXT); }, "35 15",
         "35 key 34 flags 0; 15 cursor 0,7", "0,7"},
        {"Up at the first row stays", nullptr, [](Env& env, Sheet&) { env.key(VK_UP); }, "35", "35 key 38 flags 0",
         "0,0"},
        {"a cursor move outside a notification sends nothing", nullptr,
         [](Env&, Sheet& k) { EXPECT_EQ(k.o.grid.moveCursor(2, 5), 0); }, "", "", "2,5"},
        {"the owner's key answer 1 after moving the cursor itself: one row change",
         [](Sheet& k) {
             // The same rule as for clicks: the answer stops the grid's own page move, but the
             // owner's move from row 0 to 3 is announced once afterwards.
             k.o.answers[DTN_KEYDOWN] = 1;
             k.o.actions[DTN_KEYDOWN] = [&k] { k.o.grid.moveCursor(0, 3); };
         },
         [](Env& env, Sheet&) { env.key(VK_NEXT); }, "35 15", "35 key 34 flags 0; 15 cursor 0,3", "0,3"},
    });
}

TEST(DataTblInput, InputHandledInsideANotificationSendsNoNestedRowChange) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    g.setFocus();
    // The owner's handler lets a key through to the grid meanwhile, as a modal loop would.
    bool once = false;
    std::vector<std::string> changesDuringClick;
    k.o.actions[DTN_CLICK] = [&] {
        // Makes the handler run its body a single time, should the click notice come again while
        // the key is handled.
        if (std::exchange(once, true)) return;
        env.key(VK_DOWN);
        // A copy of the record while the click is still open. It holds the click and the key but
        // no row change, although the key has already moved the cursor.
        changesDuringClick = k.o.seen;
    };
    k.o.answers[DTN_CLICK] = 1;
    env.log().clear();
    env.click(g, k.cell(2, 3));
    EXPECT_EQ(changesDuringClick, (std::vector<std::string>{"18 at 2,3 area 4 cursor 0,0", "35 key 40 flags 0"}));
    // The log lists sends as they return: the key's notice is finished inside the click's, so 35
    // stands before 18. The row change waits until the outermost notice is done.
    EXPECT_EQ(loggedCodes(env, k.o, g), "35 18 15") << "the key's notice returned inside the click's";
    // The cursor comes from the Down key, 0,0 to 0,1. The clicked cell 2,3 plays no part because
    // the click was answered 1.
    EXPECT_EQ(k.o.seen.back(), "15 cursor 0,1");
}

TEST(DataTblInput, DragStartsBeyondTheSystemDistance) {
    runScripts({
        {"a move within the distance: still a click",
         nullptr,
         [](Env& env, Sheet& k) {
             // Fixed distances make the limits exact: a move of 6 across and 5 down is still a
             // click, and 7 across or 6 down starts a drag.
             env.system.setMetric(SM_CXDRAG, 6);
             env.system.setMetric(SM_CYDRAG, 5);
             const Point p = k.cell(2, 3);
             dragThrough(env, k.o.grid, p, {{p.x + 6, p.y + 5}});
         },
         "18 15", "18 at 2,3 area 4 cursor 0,0; 15 cursor 2,3", "2,3"},
        {"beyond it across: the pressed row becomes current, then the drag begins; no click follows", nullptr,
         [](Env& env, Sheet& k) {
             env.system.setMetric(SM_CXDRAG, 6);
             const Point p = k.cell(2, 3);
             // The second point lies further along the same drag and must not announce it again:
             // one 89 for one gesture.
             dragThrough(env, k.o.grid, p, {{p.x + 7, p.y}, {p.x + 30, p.y}});
         },
         "15 89", "15 cursor 2,3; 89 at 2,3 area 4 cursor 2,3", "2,3"},
        {"beyond it down", nullptr,
         [](Env& env, Sheet& k) {
             env.system.setMetric(SM_CYDRAG, 5);
             const Point p = k.cell(0, 1);
             dragThrough(env, k.o.grid, p, {{p.x, p.y + 6}});
         },
         "15 89", "15 cursor 0,1; 89 at 0,1 area 4 cursor 0,1", "0,1"},
        {"from the cursor's row: the drag alone, the cursor stays in its cell", nullptr,
         [](Env& env, Sheet& k) {
             const Point p = k.cell(2, 0);
             // The pressed row is current already, so no row change comes first. The cursor also
             // keeps its column 0, whereas a drag from another row takes the cursor to the pressed
             // cell.
             dragThrough(env, k.o.grid, p, {{p.x, p.y + 30}});
         },
         "89", "89 at 2,0 area 4 cursor 0,0", "0,0"},
        {"from a row selector: the row becomes current in the cursor's column",
         [](Sheet& k) { k.o.grid.moveCursor(1, 0); },
         [](Env& env, Sheet& k) {
             const Point p = k.header(4);
             // The drag starts on the row header, which has no cursor column, so the cursor goes
             // to row 4 and keeps column 1.
             dragThrough(env, k.o.grid, p, {{p.x + 40, p.y}});
         },
         "15 89", "15 cursor 1,4; 89 at 65531,4 area 5 cursor 1,4", "1,4"},
        {"the owner puts the cursor back (a refused write): nothing is dragged",
         [](Sheet& k) { k.o.actions[DTN_POSCHANGED] = [&k] { k.o.grid.moveCursor(0, 0); }; },
         [](Env& env, Sheet& k) {
             const Point p = k.cell(1, 5);
             // The owner undoes the row change while it is being told. The pressed row is then no
             // longer current, so the drag is dropped, and moving on to 60 pixels does not revive
             // it.
             dragThrough(env, k.o.grid, p, {{p.x, p.y + 30}, {p.x, p.y + 60}});
         },
         "15", "15 cursor 1,5", "0,0"},
        {"a title without column dragging drags as a press does", nullptr,
         [](Env& env, Sheet& k) {
             const Point p = k.title(2);
             // Column dragging is off by default, so a title behaves like any pressed place and
             // produces the general drag notice.
             dragThrough(env, k.o.grid, p, {{p.x - 40, p.y}});
         },
         "89", "89 at 2,-4 area 1 cursor 0,0", "0,0"},
    });
}

TEST(DataTblInput, ColumnGestures) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    env.log().clear();
    // A title edge: the resize cursor, then a drag with capture; the width at the release.
    const Point edge{k.left(1) - 1, k.m.titleHeight / 2};
    // The point is the last pixel of column 0, one to the left of column 1; it acts as the handle
    // for column 0's width.
    env.move(g, edge);
    EXPECT_EQ(env.system.cursor(), Cursor::SizeWE);
    env.press(g, edge);
    EXPECT_EQ(Window::capture(), &g);
    env.move(g, {edge.x + 10, edge.y});
    EXPECT_EQ(loggedCodes(env, k.o, g), "") << "nothing while dragging";
    // The pointer leaves the title row by 40 pixels, but the capture keeps the gesture going. Only
    // the 25 pixels across count: 80 + 25 = 105.
    env.move(g, {edge.x + 25, edge.y + 40});
    env.release(g, {edge.x + 25, edge.y + 40});
    EXPECT_EQ(Window::capture(), nullptr);
    EXPECT_EQ(loggedCodes(env, k.o, g), "6");
    EXPECT_EQ(k.o.seenText(), "6 column 0 width 105");
    EXPECT_EQ(g.columnWidth(0), 105);
    // Narrower than a pixel it does not go.
    k.o.seen.clear();
    const Point edge2{k.left(2) - 1 + 25, k.m.titleHeight / 2};  // column 1's edge, moved with column 0's
    // Moving 500 pixels left would make the width negative; it stops at 1, so the column can still
    // be found.
    dragThrough(env, g, edge2, {{edge2.x - 500, edge2.y}});
    EXPECT_EQ(k.o.seenText(), "6 column 1 width 1");
    // An edge pressed and let go where it was: no resize, no click.
    k.o.seen.clear();
    // Column 0 is 105 wide at this point, so its edge lies 25 pixels right of where left() puts
    // it.
    env.click(g, {k.left(1) + 25 - 1, k.m.titleHeight / 2});
    EXPECT_EQ(k.o.seenText(), "");

    // Column dragging: a title dropped on the leading half of column 0 goes before it.
    ASSERT_EQ(g.setColumnWidth(0, 80), 0);
    // With both columns back at their built widths, the point helpers match the grid again.
    ASSERT_EQ(g.setColumnWidth(1, 90), 0);
    g.setGridStyle({.columnDragging = true});
    // A snapshot of the column lines. The grid only reports a drop, and the owner decides about
    // it, so the dump must stay the same after each case.
    const std::string before = dumpLines(g.dump(), {"column "});
    struct Case {
        const char* what;
        Point from, to;
        const char* seen;
    };
    // The target is the place to insert before, counted in the present order. The trailing half of
    // column 1 therefore means 2, and a drop behind the last column means 3, the number of
    // columns.
    const Case cases[] = {
        {"column 2 onto column 0", k.title(2), {k.left(0) + 10, k.m.titleHeight / 2}, "100 column 2 to 0"},
        {"column 0 onto the trailing half of column 1", k.title(0), {k.left(2) - 10, k.m.titleHeight / 2},
         "100 column 0 to 2"},
        {"past the last column", k.title(0), {k.left(3) + 30, k.m.titleHeight / 2}, "100 column 0 to 3"},
        {"within the drag distance: a click on the title", k.title(1), {k.title(1).x + 2, k.title(1).y},
         "18 at 1,-4 area 1 cursor 0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k.o.seen.clear();
        env.advance(env.system.doubleClickTime() + 1);  // no double click of the one before
        // From each starting title the pointer goes to the target in a single step, which is
        // enough to pass the drag distance in the first three cases.
        dragThrough(env, g, c.from, {c.to});
        EXPECT_EQ(k.o.seenText(), c.seen);
        EXPECT_EQ(dumpLines(g.dump(), {"column "}), before) << "the grid moves no column";
    }
    EXPECT_FALSE(k.o.nested);
}

TEST(DataTblInput, ACaptureTakenAwayEndsTheGestureSilently) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    const Point edge{k.left(1) - 1, k.m.titleHeight / 2};
    env.press(g, edge);
    env.move(g, {edge.x + 30, edge.y});
    // The column follows the pointer while it is dragged, 80 + 30, even though the owner has not
    // been told yet.
    EXPECT_EQ(g.columnWidth(0), 110);
    k.o.setCapture();  // as a modal loop's owner would
    env.release(g, {edge.x + 30, edge.y});
    // Losing the capture cancels the resize: the old width returns, and the later release finds no
    // gesture to finish.
    EXPECT_EQ(g.columnWidth(0), 80);
    EXPECT_EQ(k.o.seenText(), "");
    // The owner still holds the capture it took above, so the test gives it back.
    Window::releaseCapture();
}

TEST(DataTblInput, ARightPressAnsweredByTheOwnerAsksForNoContextMenu) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        Env env;
        Sheet k;
        ASSERT_TRUE(k.build());
        k.o.answers[DTN_RCLICK] = answer;
        env.log().clear();
        env.rightClick(k.o.grid, k.cell(0, 1));
        EXPECT_EQ(loggedCodes(env, k.o, k.o.grid), "26");
        // The answer 0 lets the ordinary handling go on, which sends the owner one WM_CONTEXTMENU;
        // the answer 1 means the owner dealt with the press, and none is sent.
        EXPECT_EQ(countSent(env, k.o.id(), WM_CONTEXTMENU), answer ? 0 : 1);
    }
}

// ---- scrolling

// Five columns of 80 pixels in a grid 260 wide, the first locked; twelve rows.
struct Wide {
    GridOwner o;
    GridMetrics m;
    bool build(uint32_t style = 0, Rect rect = {0, 0, 260, 150}) {
        if (!o.build(5, rect, style)) return false;
        T& g = o.grid;
        for (int c = 0; c < 5; ++c) g.setColumnWidth(c, 80);
        // A locked column takes no part in horizontal scrolling, so column 1 is the first that can
        // scroll.
        g.setColumnState(0, {.locked = true});
        // A colour of its own lets a test see by a single pixel whether the locked column is still
        // in its place.
        g.setColumnColors(0, {kLocked, Color::rgb(0, 0, 0), kLocked, Color::rgb(0, 0, 0), kLocked});
        g.setPointer(0, T::AppendRow);
        for (int r = 0; r < 12; ++r) g.insertRecord();
        // Adds the strip along the bottom that holds the left and right arrows, so a point there
        // is no cell.
        g.enableScrollArrows(true);
        m = g.metrics();
        return true;
    }
    static constexpr Color kLocked = Color::rgb(255, 220, 160);
    Size client() const { return o.grid.clientRect().size(); }
    int strip() const { return system().metric(SM_CYHSCROLL); }
    // Three pixels from the side and halfway up the strip, which lies on the arrow whatever its
    // width.
    Point leftArrow() const { return {3, client().cy - strip() / 2}; }
    Point rightArrow() const { return {client().cx - 3, client().cy - strip() / 2}; }
};

TEST(DataTblScrollInput, TheArrowsNoticeThenScrollAndTheLockedColumnStays) {
    Env env;
    Wide w;
    ASSERT_TRUE(w.build());
    T& g = w.o.grid;
    // The middle of column 0 in the first row, computed for the unscrolled position and reused
    // after every scroll.
    const Point locked{w.m.rowHeaderWidth + 40, w.m.titleHeight + w.m.rowHeight / 2};
    auto lockedShown = [&] { return Env::render(g).pixel(locked.x, locked.y) == Wide::kLocked; };
    ASSERT_TRUE(lockedShown());
    w.o.answers[DTN_PREHSCROLL] = 1;  // the list's answer: the scroll goes on
    struct Case {
        const char* what;
        Point at;
        const char* codes;
        const char* seen;
        int left;
    };
    // Room for two scrolled columns after the locked one: 260 - 16 - 80 = 164.
    const Case cases[] = {
        {"right", w.rightArrow(), "91 7", "91 left 0 top 0; 7 left 2 top 0", 2},
        {"right again", w.rightArrow(), "91 7", "91 left 2 top 0; 7 left 3 top 0", 3},
        {"right at the end: nothing", w.rightArrow(), "", "", 3},
        {"left", w.leftArrow(), "91 7", "91 left 3 top 0; 7 left 2 top 0", 2},
        {"left", w.leftArrow(), "91 7", "91 left 2 top 0; 7 left 1 top 0", 1},
        {"left at the start: nothing", w.leftArrow(), "", "", 1},
    };
    // Code 91 asks before the scroll and still shows the old left column; 7 follows with the new
    // one. The first step goes from 0 to 2, because column 0 is locked and column 1 was the first
    // scrolled one. At 3 the last two columns fill the room, so a further click sends nothing, and
    // going back ends at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.log().clear();
        w.o.seen.clear();
        env.click(g, c.at);
        EXPECT_EQ(loggedCodes(env, w.o, g), c.codes);
        EXPECT_EQ(w.o.seenText(), c.seen);
        EXPECT_EQ(g.leftColumn(), c.left);
        EXPECT_TRUE(lockedShown()) << "the locked column stays at the left edge";
    }
    // The owner's own scrolling sends nothing.
    env.log().clear();
    // Scrolling from code reaches the same positions without any notice, so an owner may call
    // these from its own handlers without being called back.
    ASSERT_EQ(g.setLeftColumn(3), 0);
    ASSERT_EQ(g.scrollIntoView(1, 11), 0);
    EXPECT_EQ(loggedCodes(env, w.o, g), "");
}

TEST(DataTblScrollInput, KeysAndClicksThatScrollTellTheOwnerWithNoCellBeingPainted) {
    Env env;
    Wide w;
    ASSERT_TRUE(w.build());
    T& g = w.o.grid;
    const int fit = g.rowsInView();
    // The test needs a row just below the visible ones: more than 2 and fewer than 12 rows must
    // fit.
    ASSERT_GT(fit, 2);
    ASSERT_LT(fit, 12);
    // Puts the cursor on the last row that fits, so that one Down has to scroll.
    ASSERT_EQ(g.moveCursor(1, fit - 1), 0);
    g.setFocus();
    env.log().clear();
    env.key(VK_DOWN);
    // The scroll notice comes before the row change. The owner is thus told of the new top row
    // first and then of the cursor in it.
    EXPECT_EQ(loggedCodes(env, w.o, g), "35 7 15");
    EXPECT_EQ(w.o.seenText(), "35 key 40 flags 0; 7 left 0 top 1; 15 cursor 1," + std::to_string(fit));
    // A click on the cut-off column scrolls it into view: its first pixels show at 256.
    w.o.seen.clear();
    // The header's 16 pixels, the locked 80 and two columns of 80 make 256, so 258 hits the four
    // visible pixels of column 3. With the top row now 1, the first line on screen is row 1.
    const Point cut{258, w.m.titleHeight + w.m.rowHeight / 2};
    env.click(g, cut);
    // The click still reports the old cursor. Showing column 3 in full moves the left column to 2,
    // so that columns 2 and 3 fill the 160 pixels beside the locked one.
    EXPECT_EQ(w.o.seenText(), "18 at 3,1 area 4 cursor 1," + std::to_string(fit) + "; 7 left 2 top 1; 15 cursor 3,1");
}

TEST(DataTblScrollInput, TheVerticalBarComesOnlyWithItsStyle) {
    Env env;
    Wide w;
    ASSERT_TRUE(w.build(WS_VSCROLL));
    T& g = w.o.grid;
    const int bar = system().metric(SM_CXVSCROLL);
    const Size client = w.client();
    // The down arrow sits above the horizontal strip, hence the strip's height is taken off as
    // well.
    const Point up{client.cx - bar / 2, 3}, down{client.cx - bar / 2, client.cy - w.strip() - 3};
    struct Case {
        Point at;
        const char* seen;
    };
    // The first click is at the top already and sends nothing. The vertical arrows send just the
    // 7, without the question 91 that goes before a horizontal scroll.
    const Case cases[] = {
        {up, ""}, {down, "7 left 0 top 1"}, {down, "7 left 0 top 2"}, {up, "7 left 0 top 1"},
    };
    for (const Case& c : cases) {
        w.o.seen.clear();
        env.click(g, c.at);
        EXPECT_EQ(w.o.seenText(), c.seen);
    }
    // The columns stop at the bar; without the style the bar's place shows cells.
    const Point onBar{client.cx - bar / 2, w.m.titleHeight + w.m.rowHeight / 2};
    const Color face = System::sysColor(COLOR_BTNFACE);
    EXPECT_EQ(hex(Env::render(g).pixel(onBar.x, onBar.y)), hex(face));
    w.o.show(SW_HIDE);
    // The same grid without the vertical bar serves as the counter-check at the same points.
    Wide plain;
    ASSERT_TRUE(plain.build());
    EXPECT_EQ(hex(Env::render(plain.o.grid).pixel(onBar.x, onBar.y)), hex(g.gridColors().background));
    plain.o.seen.clear();
    env.click(plain.o.grid, {client.cx - bar / 2, 3});
    // Without the bar the point belongs to column 2, which reaches from 176 to 256, and so the
    // click lands on that column's title.
    EXPECT_EQ(plain.o.seenText(), "18 at 2,-4 area 1 cursor 0,0");
}

// ---- hit queries

TEST(DataTblQueries, RowsAtPointsCellRectanglesAndKeyFlags) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    struct RowCase {
        Point at;
        int row;
    };
    // A row owns its top pixel but not the one where the next begins: top(8) - 1 is still row 7,
    // and top(8) lies below the last row. The title is not counted as a row.
    const RowCase rows[] = {
        {{5, k.m.titleHeight / 2}, T::NoRowAt}, {{5, k.top(0)}, 0},          {{300, k.middle(3)}, 3},
        {{5, k.top(8) - 1}, 7},                 {{5, k.top(8)}, T::NoRowAt},
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.at.y);
        EXPECT_EQ(g.rowAt(c.at), c.row);
    }
    struct RectCase {
        int column, row, answer;
        Rect rect;
    };
    // Special column and row values work here too: the last column and row resolve to 2 and 7.
    // Column 3 and row 8 do not exist, so the call fails and the fresh rectangle stays empty.
    const RectCase rects[] = {
        {1, 2, 0, {k.left(1), k.top(2), k.left(2), k.top(3)}},
        {2, T::TitleRow, 0, {k.left(2), 0, k.left(3), k.m.titleHeight}},
        {T::RowHeader, 4, 0, {0, k.top(4), k.m.rowHeaderWidth, k.top(5)}},
        {T::LastColumn, T::LastRow, 0, {k.left(2), k.top(7), k.left(3), k.top(8)}},
        {3, 0, T::Failed, {}},
        {0, 8, T::Failed, {}},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        Rect r;
        EXPECT_EQ(g.cellRect(c.column, c.row, r), c.answer);
        EXPECT_EQ(r, c.rect);
    }
    struct FlagCase {
        uint32_t mods, flags;
    };
    // Ctrl counts 8 and Shift 4, so both together give 12.
    const FlagCase flags[] = {{kNoMods, 0}, {kCtrl, T::KeyCtrl}, {kShift, T::KeyShift}, {kCtrl | kShift, 12}};
    for (const FlagCase& c : flags) {
        SCOPED_TRACE(c.mods);
        // No key combination here gives 99, so the value would expose a click whose notice never
        // came.
        uint32_t during = 99;
        // Set anew in each round, because the handler refers to a variable that ends with the
        // round.
        k.o.actions[DTN_CLICK] = [&] { during = g.keyFlags(); };
        env.advance(env.system.doubleClickTime() + 1);
        env.click(g, k.cell(2, 1), c.mods);
        EXPECT_EQ(during, c.flags);
        env.key(VK_RIGHT, c.mods);
        // Pressing Ctrl or Shift is a key of its own that comes first; what remains stored is the
        // last key, with the modifiers held at that time.
        EXPECT_EQ(g.lastKey(), uint32_t(VK_RIGHT));
        EXPECT_EQ(g.keyFlags(), c.flags);
    }
}

// Right-to-left for one test.
struct RtlScope {
    // The setting is global, so the destructor switches it back even when an assertion leaves the
    // test early. The scope must be declared before the grid that is built under it.
    RtlScope() { SetupDataTblRTL(1); }
    ~RtlScope() { SetupDataTblRTL(0); }
};

TEST(DataTblQueries, HitsMirrorUnderRightToLeft) {
    Env env;
    RtlScope rtl;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    const int width = g.clientRect().width();
    // Pixels are counted from 0, so the first one, 0, faces width - 1; without the -1 every point
    // would be off by one.
    auto mirrored = [&](Point p) { return Point{width - 1 - p.x, p.y}; };
    struct Case {
        Point at;
        const char* seen;
    };
    // The cursor shown in each line is the result of the click before: the row header moved it to
    // row 2 and kept column 0, and the cell then moved it to 2,1.
    const Case cases[] = {
        {mirrored(k.header(2)), "18 at 65531,2 area 5 cursor 0,0"},
        {mirrored(k.cell(2, 1)), "18 at 2,1 area 4 cursor 0,2"},
        {mirrored(k.title(1)), "18 at 1,-4 area 1 cursor 2,1"},
    };
    for (const Case& c : cases) {
        k.o.seen.clear();
        env.click(g, c.at);
        // Only the first notice is compared, since a row change may follow the click.
        EXPECT_EQ(k.o.seen.empty() ? "" : k.o.seen.front(), c.seen);
    }
    // Right is towards the first column now, Left towards the last.
    env.key(VK_RIGHT);
    // The cursor stood in column 2 after the clicks, so a step to the right on screen leads to 1.
    EXPECT_EQ(g.cursorColumn(), 1);
    env.key(VK_LEFT);
    EXPECT_EQ(g.cursorColumn(), 2);
}

// ---- hover

TEST(DataTblHover, TheCellUnderThePointerRepaintsOnEnterAndLeave) {
    Env env;
    Canvas top;
    PaintLogGrid g;
    ASSERT_TRUE(g.build(top, 3));
    for (int c = 0; c < 3; ++c) g.setColumnWidth(c, 80);
    g.setPointer(0, T::AppendRow);
    for (int r = 0; r < 5; ++r) g.insertRecord();
    const GridMetrics m = g.metrics();
    auto cell = [&](int c, int r) {
        const int x = m.rowHeaderWidth + 80 * c, y = m.titleHeight + m.rowHeight * r;
        return Rect{x, y, x + 80, y + m.rowHeight};
    };
    auto middle = [&](int c, int r) {
        const Rect rect = cell(c, r);
        return Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    };
    // The smallest rectangle around two cells, which is what one repaint covers when the hover
    // passes from a cell to its neighbour.
    auto both = [](Rect a, Rect b) {
        return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    };
    // Without tracking nothing is followed.
    env.pump();
    env.move(g, middle(2, 1));
    // Tracking is off by default: the move must leave neither a hovered cell nor anything to
    // repaint.
    EXPECT_EQ(g.hoverColumn(), T::NoCell);
    EXPECT_FALSE(g.hasInvalidArea());

    g.setGridStyle({.activeCellTracking = true});
    // Changing the style may ask for a repaint; it is finished here so that the steps record only
    // their own.
    env.pump();
    struct Step {
        const char* what;
        std::function<void()> run;
        int column, row;
        std::vector<Rect> painted;  // the repaint that follows
    };
    const Step steps[] = {
        {"enter a cell", [&] { env.move(g, middle(2, 1)); }, 2, 1, {cell(2, 1)}},
        {"within it: nothing", [&] { env.move(g, {middle(2, 1).x + 3, middle(2, 1).y}); }, 2, 1, {}},
        {"to the next row: both", [&] { env.move(g, middle(2, 2)); }, 2, 2, {both(cell(2, 1), cell(2, 2))}},
        {"onto the title: it leaves", [&] { env.move(g, {middle(2, 0).x, 2}); }, T::NoCell, T::NoCell, {cell(2, 2)}},
        {"back in", [&] { env.move(g, middle(0, 3)); }, 0, 3, {cell(0, 3)}},
        {"the hover ends", [&] { g.endHover(); }, T::NoCell, T::NoCell, {cell(0, 3)}},
    };
    const Color ink = g.gridColors().text, paper = g.gridColors().background;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        g.painted.clear();
        s.run();
        EXPECT_EQ(g.hoverColumn(), s.column);
        EXPECT_EQ(g.hoverRow(), s.row);
        // Paints at once what the step made invalid, so the list holds exactly that repaint and
        // stays empty if nothing changed.
        g.updateWindow();
        EXPECT_EQ(g.painted, s.painted);
        // The hovered cell is framed in its text colour, just inside its lines.
        const Picture p = Env::render(g);
        for (int r = 0; r < 4; ++r) {
            const Rect c = cell(0, r);
            // Looks at the left edge of column 0 in four rows, halfway down. Only the hovered cell
            // may show the text colour there, so a frame left behind in another row would be
            // found.
            EXPECT_EQ(hex(p.pixel(c.left, middle(0, r).y)), hex(s.column == 0 && s.row == r ? ink : paper)) << r;
        }
    }
}

// ---- owner paint

TEST(DataTblOwnerPaint, CheckBoxCellsAndMarkedRowsAskTheOwnerFirst) {
    const Color own = Color::rgb(200, 0, 200);
    // The answer 1 says that the owner has painted the cell; 0 leaves the painting to the grid.
    // The questions asked must be the same in both rounds.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        Env env;
        Sheet k;
        ASSERT_TRUE(k.build());
        T& g = k.o.grid;
        ASSERT_EQ(g.setColumnState(2, {.checkBox = true}), 0);
        // Marks row 5 for owner painting. Its cell in column 1 is then asked about as well, but
        // column 0 is not.
        ASSERT_EQ(g.setRowStyle(5, 0x800), 0);
        // Leaves 0,1 as the last press. The late notices lend the same click fields to the titles,
        // and the test later checks that this value is back.
        env.click(g, k.cell(0, 1));
        // Finishes the pending repaint before the handlers are installed, so that saw holds a
        // single paint.
        env.pump();
        std::vector<std::string> saw;
        k.o.answers[DTN_PAINTCELL] = answer;
        k.o.actions[DTN_PAINTCELL] = [&] {
            const GridPaintContext* c = g.paintContext();
            if (!c) return saw.push_back("no cell");
            Rect want;
            g.cellRect(c->column, c->row, want);
            // Compares the rectangle handed to the owner with the grid's own answer; a difference
            // would add "elsewhere" and fail the comparison.
            saw.push_back("30 " + GridOwner::cell(c->column, c->row) + (c->rect == want ? "" : " elsewhere"));
            // Beyond the cell on every side: the grid clips the owner to it.
            if (answer) c->painter.fillRect({want.left - 9, want.top - 9, want.right + 9, want.bottom + 9}, own);
        };
        k.o.actions[DTN_PAINTLATE] = [&] {
            const GridPaintContext* c = g.paintContext();
            saw.push_back("90 " + (c ? GridOwner::cell(c->column, c->row) : std::string("none")) + " click " +
                          GridOwner::cell(g.clickColumn(), g.clickRow()) + " area " + std::to_string(g.clickArea()));
        };
        const Picture p = Env::render(g);
        // Cells come row by row from the top, with 1,5 just before 2,5, and the three titles
        // follow when all cells are done: 8 + 1 + 3 entries.
        std::vector<std::string> want;
        for (int r = 0; r < 8; ++r) {
            if (r == 5) want.push_back("30 1,5");
            want.push_back("30 2," + std::to_string(r));
        }
        for (int c = 0; c < 3; ++c)
            want.push_back("90 " + std::to_string(c) + ",-4 click " + std::to_string(c) + ",-4 area 1");
        EXPECT_EQ(saw, want);
        // Meanwhile only: the click reads the last press again.
        EXPECT_EQ(GridOwner::cell(g.clickColumn(), g.clickRow()), "0,1");
        // The paint context exists only while a paint notice is running, so a handler must not
        // keep the pointer.
        EXPECT_EQ(g.paintContext(), nullptr);
        EXPECT_FALSE(k.o.nested);

        const Color paper = g.gridColors().background, ink = g.gridColors().text;
        for (int r : {0, 3, 5}) {
            SCOPED_TRACE(r);
            const Rect cell{k.left(2), k.top(r), k.left(3), k.top(r + 1)};
            const Point centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
            // Counts pixels in the text colour. The last pixel column and row are left out because
            // the grid's lines run there.
            int inkPixels = 0;
            for (int y = cell.top; y < cell.bottom - 1; ++y)
                for (int x = cell.left; x < cell.right - 1; ++x) inkPixels += p.pixel(x, y) == ink;
            if (answer) {
                EXPECT_EQ(hex(p.pixel(centre.x, centre.y)), hex(own)) << "the owner's paint stays";
                EXPECT_EQ(inkPixels, 0) << "no text of the grid's own";
            } else {
                EXPECT_NE(hex(p.pixel(centre.x, centre.y)), hex(own));
                EXPECT_GT(inkPixels, 0) << "the grid paints the text";
            }
            // The grid's lines stand, and the owner's paint ends at the cell.
            EXPECT_EQ(hex(p.pixel(cell.right - 1, centre.y)), hex(System::sysColor(COLOR_BTNFACE)));
            EXPECT_EQ(hex(p.pixel(cell.right + 3, centre.y)), hex(paper));
        }
        // The marked row's cells outside column 0.
        EXPECT_EQ(hex(p.pixel(k.left(2) - 6, k.middle(5))), hex(answer ? own : paper));
        // Column 0 of the marked row keeps the plain background whatever the owner answers, and so
        // does column 1 in the unmarked row 4.
        EXPECT_EQ(hex(p.pixel(k.left(1) - 6, k.middle(5))), hex(paper));
        EXPECT_EQ(hex(p.pixel(k.left(2) - 6, k.middle(4))), hex(paper));
    }
}

TEST(DataTblOwnerPaint, AnOwnerThatDeletesRowsWhilePaintingStopsThePaint) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    ASSERT_EQ(g.setColumnState(2, {.checkBox = true}), 0);
    // Uses up the repaint from building, so that an invalid area found later must come from the
    // deletions.
    env.pump();
    int asked = 0;
    k.o.actions[DTN_PAINTCELL] = [&] {
        ++asked;
        g.setPointer(0, T::LastRow);
        // Deletes from the last row until the call reports that nothing is left, while the grid is
        // in the middle of painting these very rows.
        while (g.deleteRecord() == 0) {
        }
    };
    Env::render(g);
    // Eight rows would have asked eight times. One question shows that the grid notices the change
    // after the first and does not go on to rows that are gone.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.rowCount(), 0);
    // The broken-off paint leaves the area invalid, so that a later paint can show the emptied
    // grid.
    EXPECT_TRUE(g.hasInvalidArea());
    // The handlers go before the second paint, which has to show the background where the first
    // row was.
    k.o.actions.clear();
    const Picture p = Env::render(g);
    EXPECT_EQ(hex(p.pixel(k.left(1) + 5, k.middle(0))), hex(g.gridColors().background));
}

// ---- focus and dialogs

TEST(DataTblFocus, AClickFocusesTheGridAndArrowsReachItInADialog) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.o.grid;
    EXPECT_NE(Window::focus(), &g);
    // A title moves no cursor, which shows that taking the focus does not depend on a cell being
    // hit.
    env.click(g, k.title(0));
    EXPECT_EQ(Window::focus(), &g);
    // Through this message the dialog navigation learns that the arrows belong to the grid and
    // must not move the focus.
    EXPECT_EQ(g.sendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS, DLGC_WANTARROWS);

    // The owner navigates as a dialog does: the grid wants the arrows, so they reach it.
    setInputHook([&](Message& m) { return isDialogMessage(&k.o, m, 0); });
    env.log().clear();
    k.o.seen.clear();
    env.key(VK_DOWN);
    // The arrow passes the dialog handling and acts as usual: a key notice, then the row change.
    EXPECT_EQ(k.o.seenText(), "35 key 40 flags 0; 15 cursor 0,1");
    // Tab is the dialog's.
    k.o.seen.clear();
    env.key(VK_TAB);
    EXPECT_EQ(k.o.seenText(), "");
    // The hook refers to the local grid, so it has to be removed before that grid is destroyed.
    setInputHook(nullptr);
}

}  // namespace
}  // namespace grid_input
}  // namespace ovui::test
