/*
 * Renders data grids off to a picture and checks single pixels and colour counts against the
 * colours each test gave the grid's parts. Sheet builds the grid that several tests share and
 * works out where its edges lie. Lists of Expect pair a position with the colour due there, and
 * checkPoints, countOf and checkInk read pixels through a PixelAt, so the same checks run on a
 * fresh picture and on a PNG read back from disk. Positions are written left to right and mirrored
 * only when a pixel is read. Each test creates its Env before its grid, so the Env is destroyed
 * after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/grid_scene.h"

namespace ovui::test {
// Named, so that the file's names stay apart from other test files' in a unity batch.
namespace grid_pictures {
namespace {

using T = CDataTbl;

// The colours in this group of constants all differ, because the checks compare exactly: a
// matching pixel then points to one part of the grid. Keep a new colour distinct from the others,
// even where two look alike, as kSelInk and kLight do.
const Color kPaper = Color::rgb(250, 250, 235), kInk = Color::rgb(20, 20, 20), kSelBg = Color::rgb(30, 70, 150),
            kSelInk = Color::rgb(250, 250, 250), kAlt = Color::rgb(225, 238, 250);
const Color kLockBg = Color::rgb(255, 228, 196), kLockAlt = Color::rgb(245, 215, 180),
            kLockSel = Color::rgb(120, 60, 20);
const Color kTitleBg = Color::rgb(70, 90, 130), kTitleInk = Color::rgb(255, 255, 200);
const Color kHeadBg = Color::rgb(210, 210, 220), kHeadCurrent = Color::rgb(170, 180, 210),
            kChevron = Color::rgb(200, 30, 30);
const Color kLine = Color::rgb(192, 192, 192), kShadow = Color::rgb(128, 128, 128), kLight = Color::rgb(255, 255, 255);

// Three columns of 100, 80 and 90 pixels, the first locked with its own colours; six rows,
// alternating, the third marked, the cursor on the second.
struct Sheet {
    GridScene s;
    // Taken once, at the end of build(). A test that changes fonts or spacing afterwards must ask
    // the grid again, since this copy does not follow.
    GridMetrics m;
    // Four edges bound three columns: left[0] is the row header's width, and left[c + 1] is both
    // the end of column c and the start of the next.
    int left[4] = {};  // column edges, left to right
    // Used for the grid's own width and for mirroring positions, so the two cannot drift apart.
    int width = 360;

    // Fails only when the scene cannot be built; the results of the later setup calls are not
    // looked at. Call it before any of the position helpers, which read m and left.
    bool build() {
        if (!s.build(3, {0, 0, width, 200})) return false;
        T& g = s.grid;
        const int widths[] = {100, 80, 90};
        for (int c = 0; c < 3; ++c) g.setColumnWidth(c, widths[c]);
        // The order in a colour set is background, text, marked background, marked text, alternate
        // background.
        g.setGridColors({kPaper, kInk, kSelBg, kSelInk, kAlt});
        g.setTitleColors({kTitleBg, kTitleInk, kTitleBg, kTitleInk, kTitleBg});
        // For the row header the marked pair serves the cursor's row: the third colour is that
        // row's header background and the fourth the marker's.
        g.setColumnColors(T::RowHeader, {kHeadBg, kInk, kHeadCurrent, kChevron, kHeadBg});
        g.setColumnColors(0, {kLockBg, kInk, kLockSel, kSelInk, kLockAlt});
        g.setColumnState(0, {.locked = true});
        g.setAlternatingRows(true);
        // The pointer decides what the record calls act on: on TitleRow the replaced record is the
        // titles, and on AppendRow each insert adds a row at the end. The pointer has to move
        // before the rows go in.
        g.setPointer(0, T::TitleRow);
        g.replaceRecord({"Name", "City", "Code"});
        g.setPointer(0, T::AppendRow);
        // Row 3 pairs a text far wider than its 80 pixels with an empty Code cell, so ink found in
        // that neighbour can only have spilled over.
        const char* const cities[] = {"Oslo", "Rome", "Lima", "WWWWWWWWWWWWWWWWWWWWWW", "Kyiv", "Baku"};
        for (int r = 0; r < 6; ++r)
            g.insertRecord({"N" + std::to_string(r), cities[r], r == 3 ? "" : std::to_string(r)});
        // The marked row and the cursor's row are kept apart, so the marked colours and the
        // current header colour are each seen alone. Row 2 is also not an alternate row.
        g.markRow(2, true);
        g.moveCursor(1, 1);
        // Read after all the setup, so that the positions match what will be drawn.
        m = g.metrics();
        left[0] = m.rowHeaderWidth;
        // A running sum of the widths: a row header of 16 gives the edges 16, 116, 196 and 286.
        for (int c = 0; c < 3; ++c) left[c + 1] = left[c] + widths[c];
        return true;
    }
    // Rows count from 0 below the title. top(6) is valid too: it is the first line under the
    // sheet's six rows.
    int top(int row) const { return m.titleHeight + row * m.rowHeight; }
    int middle(int row) const { return top(row) + m.rowHeight / 2; }
    // A cell's rectangle, left to right.
    Rect cell(int column, int row) const { return {left[column], top(row), left[column + 1], top(row + 1)}; }
};

// One pixel to check: a label for the failure message, the place and the exact colour.
struct Expect {
    const char* what;
    Point at;  // left to right
    Color color;
};

using PixelAt = std::function<Color(int, int)>;

// Checks each point, mirrored across width under right-to-left.
void checkPoints(const std::vector<Expect>& points, const PixelAt& pixel, int width, bool rtl) {
    for (const Expect& e : points) {
        SCOPED_TRACE(e.what);
        // The last pixel is width - 1, hence the extra 1: in a width of 360, x 0 becomes 359 and x
        // 16 becomes 343.
        const int x = rtl ? width - 1 - e.at.x : e.at.x;
        // EXPECT, not ASSERT, so one wrong point does not hide those after it. The message gives
        // the mirrored x, the place to look at in the picture.
        EXPECT_EQ(hex(pixel(x, e.at.y)), hex(e.color)) << "at " << x << "," << e.at.y;
    }
}

// How many pixels of colour c lie in the left-to-right rectangle r.
int countOf(const PixelAt& pixel, Rect r, Color c, int width, bool rtl) {
    // The right side is exclusive, so no 1 is subtracted here as it is for a point, and the sides
    // change places: 16 to 116 in a width of 360 becomes 244 to 344.
    if (rtl) r = {width - r.right, r.top, width - r.left, r.bottom};
    int n = 0;
    // Only exact matches add to the count; a pixel blended from c and another colour adds nothing.
    // An empty rectangle gives 0.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += pixel(x, y) == c;
    return n;
}

// The sheet's points that do not depend on the look: away from the texts, at the cells' right.
std::vector<Expect> sheetPoints(const Sheet& k) {
    // Six pixels in from the right edge also stays clear of the vertical grid line, which is the
    // last pixel of the cell. With edges at 116 and 286 the points fall at 110 and 280.
    const int x0 = k.left[1] - 6, x2 = k.left[3] - 6;
    return {
        {"row 0 background", {x2, k.middle(0)}, kPaper},
        {"row 1 alternate", {x2, k.middle(1)}, kAlt},
        {"row 3 alternate", {x2, k.middle(3)}, kAlt},
        {"row 4 background", {x2, k.middle(4)}, kPaper},
        {"row 5 alternate", {x2, k.middle(5)}, kAlt},
        {"marked row", {x2, k.middle(2)}, kSelBg},
        {"locked column's own background", {x0, k.middle(0)}, kLockBg},
        {"locked column's own alternate", {x0, k.middle(1)}, kLockAlt},
        {"locked column marked", {x0, k.middle(2)}, kLockSel},
        {"vertical grid line", {k.left[2] - 1, k.middle(0)}, kLine},
        {"horizontal grid line", {x2, k.top(1) - 1}, kLine},
        {"title background", {x2, k.m.titleHeight / 2}, kTitleBg},
        {"row header", {3, k.top(0) + 2}, kHeadBg},
        {"the cursor row's header", {3, k.top(1) + 2}, kHeadCurrent},
        {"right of the columns: the grid's background", {k.left[3] + 20, k.middle(0)}, kPaper},
        {"below the rows: the grid's background", {k.left[1] + 20, k.top(6) + 3}, kPaper},
    };
}

// The flat look's frame pixels: title and row-header cells between lines of the shadow colour.
std::vector<Expect> flatPoints(const Sheet& k) {
    // The title's first pixel is what tells this look from the raised one: here it has the title's
    // background, there a highlight. The lines lie on the last pixel at the right and at the
    // bottom of a cell.
    return {
        {"flat title top-left", {k.left[2], 0}, kTitleBg},
        {"flat title right line", {k.left[3] - 1, k.m.titleHeight / 2}, kShadow},
        {"flat title bottom line", {k.left[3] - 6, k.m.titleHeight - 1}, kShadow},
        {"flat header left", {0, k.middle(0)}, kHeadBg},
        {"flat header right line", {k.m.rowHeaderWidth - 1, k.middle(0)}, kShadow},
    };
}

// What the sheet's texts and marker show, under either direction.
void checkInk(const PixelAt& pixel, const Sheet& k, bool rtl) {
    const int w = k.width;
    // This check and the next belong together: marked text must appear, and none of it may keep
    // the plain colour. Column 1 is used because it takes the grid's colours, not a set of its
    // own.
    EXPECT_GT(countOf(pixel, k.cell(1, 2), kSelInk, w, rtl), 0) << "marked text";
    EXPECT_EQ(countOf(pixel, k.cell(1, 2), kInk, w, rtl), 0) << "no plain text in the marked row";
    EXPECT_GT(countOf(pixel, k.cell(1, 0), kInk, w, rtl), 0) << "plain text";
    EXPECT_GT(countOf(pixel, {k.left[2], 0, k.left[3], k.m.titleHeight}, kTitleInk, w, rtl), 0) << "title text";
    // The sheet's cursor is on row 1, so row 0 stands for the rows without a marker.
    const Rect header1{0, k.top(1), k.m.rowHeaderWidth, k.top(2)}, header0{0, k.top(0), k.m.rowHeaderWidth, k.top(1)};
    EXPECT_GT(countOf(pixel, header1, kChevron, w, rtl), 0) << "the marker on the cursor row";
    EXPECT_EQ(countOf(pixel, header0, kChevron, w, rtl), 0) << "no marker elsewhere";
    // The long text stops inside its cell: the next cell (empty) holds no ink.
    EXPECT_GT(countOf(pixel, k.cell(1, 3), kInk, w, rtl), 0);
    EXPECT_EQ(countOf(pixel, k.cell(2, 3), kInk, w, rtl), 0) << "no text past its cell";
}

// Right-to-left for one test.
struct RightToLeft {
    // The call names no grid, so the setting outlasts any one of them. The destructor puts it back
    // to 0 even when an ASSERT leaves the test early. It does not remember an earlier value, so
    // two of these must not be nested.
    RightToLeft() { SetupDataTblRTL(1); }
    ~RightToLeft() { SetupDataTblRTL(0); }
};

// Renders the sheet into picture, saves it under name, reads the file back and checks the
// sheet's points, the extra ones and the ink, in the picture and in the file.
void checkSheetPicture(Sheet& k, const std::string& name, bool rtl, const std::vector<Expect>& extra,
                       Picture& picture) {
    // Filled before the first ASSERT. A failing ASSERT returns from this function only, and the
    // caller, which goes on, still has a picture to look at.
    picture = Env::render(k.s.grid);
    std::string error;
    const std::string path = ov::test::PicturesDir() + "/" + name;
    ASSERT_TRUE(picture.savePng(path, error)) << error;
    // Reading the file back puts the saving and loading of the PNG under the same checks as the
    // drawing.
    const Bitmap file = Bitmap::fromFile(path);
    ASSERT_FALSE(file.isNull());
    // The sizes must agree before the same coordinates are read from both.
    ASSERT_EQ(file.size(), picture.size());
    std::vector<Expect> points = sheetPoints(k);
    // These points hold for the flat look only, so a sheet switched to the 3-D look cannot be
    // passed to this function.
    for (const Expect& e : flatPoints(k)) points.push_back(e);
    points.insert(points.end(), extra.begin(), extra.end());
    // Declared as PixelAt and not auto: two lambdas have different types and could not share the
    // braced list in the loop below. Both hold references and are used only while picture and file
    // exist.
    const PixelAt inPicture = [&](int x, int y) { return picture.pixel(x, y); };
    const PixelAt inFile = [&](int x, int y) { return file.pixel(x, y); };
    for (const PixelAt& pixel : {inPicture, inFile}) {
        checkPoints(points, pixel, k.width, rtl);
        checkInk(pixel, k, rtl);
    }
}

TEST(DataTblPicture, TitlesMarkedRowLockedColumnAndAlternatingRows) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    Picture p;
    checkSheetPicture(k, "grid.png", false, {}, p);
}

TEST(DataTblPicture, ARightToLeftGridMirrorsItsColumns) {
    Env env;
    // Set before the sheet is built and, being declared earlier, reset only after the sheet is
    // gone.
    RightToLeft rtl;
    Sheet k;
    ASSERT_TRUE(k.build());
    Picture p;
    // Each column's edges, mirrored: the locked column starts at the right, after the header.
    checkSheetPicture(k, "grid-rtl.png", true,
                      {{"first pixel of the locked column", {k.left[0], k.middle(0)}, kLockBg},
                       {"last pixel of the header", {k.left[0] - 1, k.middle(0)}, kShadow}},
                      p);
    // Left-justified text reads right to left, drawn against the cell's right edge.
    const Rect cell = k.cell(1, 0);
    // With a row header of 16 the cell spans 116 to 196, and mirrored 164 to 244.
    const Rect mirrored{k.width - cell.right, cell.top, k.width - cell.left, cell.bottom};
    // Inside the grid lines, which stand at the cell's left and bottom now.
    const Rect ink = inkBox(p, {mirrored.left + 1, mirrored.top, mirrored.right, mirrored.bottom - 1}, kPaper);
    EXPECT_GE(ink.right, mirrored.right - 2 - 3);  // the inset, and a glyph's side bearing
    // The text has to leave more than 20 pixels free at the left, which rules out a text still
    // drawn from the left edge.
    EXPECT_GT(ink.left, mirrored.left + 20);
}

TEST(DataTblPicture, TitleAndRowHeaderCellsRaisedIn3dFlatOtherwise) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    // k.m and k.left still come from the flat look, so the points below also require that the
    // raised look moves no edge. The style's other fields take their defaults, and the last point
    // checks that the data cells' vertical line is among them.
    k.s.grid.setGridStyle({.look3d = true});
    const Picture p = Env::render(k.s.grid);
    const int th = k.m.titleHeight;
    // A raised cell has its highlight along the top and left and its shadow along the right and
    // bottom. The points at half the title's height, or six pixels from the side, keep off the
    // corners where two edges meet.
    checkPoints({{"3-D title top-left: highlight", {k.left[2], 0}, kLight},
                 {"3-D title left edge: highlight", {k.left[2], th / 2}, kLight},
                 {"3-D title right edge: shadow", {k.left[3] - 1, th / 2}, kShadow},
                 {"3-D title bottom edge: shadow", {k.left[3] - 6, th - 1}, kShadow},
                 {"3-D title inside", {k.left[3] - 6, th / 2}, kTitleBg},
                 {"3-D corner", {0, 0}, kLight},
                 {"3-D header left edge: highlight", {0, k.middle(0)}, kLight},
                 {"3-D header right edge: shadow", {k.m.rowHeaderWidth - 1, k.middle(0)}, kShadow},
                 {"3-D header inside", {3, k.top(0) + 2}, kHeadBg},
                 {"data cells keep their lines", {k.left[2] - 1, k.middle(0)}, kLine}},
                [&](int x, int y) { return p.pixel(x, y); }, k.width, false);
}

TEST(DataTblPicture, GridLinesOnAndOff) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    const int x2 = k.left[3] - 6;
    struct Case {
        GridStyle style;
        Color vertical, horizontal;
    };
    // Without its line, a pixel shows the cell's own background, which is kPaper because both
    // points lie in row 0.
    const Case cases[] = {
        {{.horizontalLines = true, .verticalLines = true}, kLine, kLine},
        {{.horizontalLines = false, .verticalLines = true}, kLine, kPaper},
        {{.horizontalLines = true, .verticalLines = false}, kPaper, kLine},
        {{.horizontalLines = false, .verticalLines = false}, kPaper, kPaper},
    };
    for (const Case& c : cases) {
        // Prints the horizontal flag, then the vertical one: "10" is horizontal lines only.
        SCOPED_TRACE(std::to_string(c.style.horizontalLines) + std::to_string(c.style.verticalLines));
        k.s.grid.setGridStyle(c.style);
        const Picture p = Env::render(k.s.grid);
        // Taken at half the row's height, and the next one six pixels from the column's edge, so
        // neither point falls where the two lines cross.
        EXPECT_EQ(hex(p.pixel(k.left[3] - 1, k.middle(0))), hex(c.vertical));
        EXPECT_EQ(hex(p.pixel(x2, k.top(1) - 1)), hex(c.horizontal));
    }
}

TEST(DataTblPicture, AHiddenColumnTakesNoRoom) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.s.grid;
    // Serves as plain and alternate background alike, and no other column has it, so it identifies
    // column 2 wherever it is drawn.
    const Color c2 = Color::rgb(90, 200, 120);
    ASSERT_EQ(g.setColumnColors(2, {c2, kInk, kSelBg, kSelInk, c2}), 0);
    // k.left is not worked out again and still counts the hidden column's 80 pixels, so the checks
    // measure from left[1], where column 1 began.
    ASSERT_EQ(g.setColumnState(1, {.hidden = true}), 0);
    const Picture p = Env::render(g);
    // Column 2 starts where column 1 would have.
    EXPECT_EQ(hex(p.pixel(k.left[1], k.middle(0))), hex(c2));
    // The locked column's line, followed by column 2's own at its 90th pixel. With left[1] at 116,
    // column 2 covers 116 to 205, its line is at 205, and 206 is already the empty background.
    EXPECT_EQ(hex(p.pixel(k.left[1] - 1, k.middle(0))), hex(kLine));
    EXPECT_EQ(hex(p.pixel(k.left[1] + 90 - 1, k.middle(0))), hex(kLine));
    EXPECT_EQ(hex(p.pixel(k.left[1] + 90, k.middle(0))), hex(kPaper));
    EXPECT_EQ(hex(p.pixel(k.left[1] + 90 - 6, k.m.titleHeight / 2)), hex(kTitleBg));
}

TEST(DataTblPicture, CellsStartAtTheTitleHeightAndTheRowHeaderWidth) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.s.grid;
    const Font title(FontSpec::fromPointTenths(kDefaultFace, 140, FW_BOLD));
    const Font data(FontSpec::fromPointTenths(kDefaultFace, 120));
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    // The cases build on each other, since nothing is undone between them: the last one runs with
    // the title font and the wider spacing still in force.
    const Case cases[] = {
        {"defaults", [] {}},
        {"a title font", [&] { g.setTitleFont(title); }},
        {"wider spacing", [&] { g.setRowSpacing(9, 2, 10); }},
        {"a data font", [&] { g.setColumnFont(2, data); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        // Asked for anew after each change; the sheet's stored metrics would describe the grid
        // before it.
        const GridMetrics m = g.metrics();
        const int x = m.rowHeaderWidth, y = m.titleHeight;
        const Picture p = Env::render(g);
        // A cell's lines lie at its right and bottom, so its first pixel is plain background,
        // while the pixels just left of it and above it belong to the header's and the title's
        // lines.
        EXPECT_EQ(hex(p.pixel(x, y)), hex(kLockBg)) << "the first cell's first pixel";
        EXPECT_EQ(hex(p.pixel(x - 1, y)), hex(kShadow)) << "the row header's line";
        EXPECT_EQ(hex(p.pixel(x, y - 1)), hex(kShadow)) << "the title's line";
        // Row 1 (the alternate) starts one row height lower.
        EXPECT_EQ(hex(p.pixel(x + 2, y + m.rowHeight - 1)), hex(kLine));
        EXPECT_EQ(hex(p.pixel(x + 2, y + m.rowHeight)), hex(kLockAlt));
    }
}

TEST(DataTblPicture, TextsByJustificationClippedToTheirCells) {
    Env env;
    GridScene s;
    // 316 is a row header of 16 and three columns of 100. The positions below rely on that 16.
    ASSERT_TRUE(s.build(3, {0, 0, 316, 100}));
    T& g = s.grid;
    for (int c = 0; c < 3; ++c) g.setColumnWidth(c, 100);
    g.setGridColors({kPaper, kInk, kSelBg, kSelInk, kPaper});
    g.setColumnFormat(1, {Justify::Center, ""});
    g.setColumnFormat(2, {Justify::Right, ""});
    g.setPointer(0, T::AppendRow);
    g.insertRecord({"MW", "MW", "MW"});
    const GridMetrics m = g.metrics();
    const Picture p = Env::render(g);
    const int top = m.titleHeight, bottom = top + m.rowHeight;
    const Rect l = inkBox(p, {16, top, 116, bottom}, kPaper), c = inkBox(p, {116, top, 216, bottom}, kPaper),
               r = inkBox(p, {216, top, 316, bottom}, kPaper);
    // Ink up to the grid lines: left text near the left, right text near the line at 315.
    EXPECT_LE(l.left, 16 + 2 + 2);
    EXPECT_NEAR((c.left + c.right - 1) / 2, 116 + 49, 3);
    EXPECT_EQ(r.right, 316);  // the line
    // Leaves out the vertical line at 315 and the line along the bottom, so only the text can
    // count as ink.
    const Rect rText = inkBox(p, {216, top, 315, bottom - 1}, kPaper);
    // Together with the next check, the end of the text must fall between 311 and 313, where right
    // is one past the last inked pixel.
    EXPECT_GE(rText.right, 315 - 2 - 2);
    EXPECT_LE(rText.right, 315 - 2);
}

// A cell an owner's editor covers keeps its background and lines but shows no text, so that none
// shows beside the editor; its neighbours keep theirs, and uncovered it shows its text again.
TEST(DataTblPicture, ACoveredCellShowsNoText) {
    Env env;
    GridScene s;
    ASSERT_TRUE(s.build(2, {0, 0, 216, 100}));
    T& g = s.grid;
    for (int c = 0; c < 2; ++c) g.setColumnWidth(c, 100);
    g.setGridColors({kPaper, kInk, kSelBg, kSelInk, kPaper});
    g.setPointer(0, T::AppendRow);
    g.insertRecord({"Lisbon", "Leeds"});
    g.insertRecord({"Utrecht", "Porto"});
    const GridMetrics m = g.metrics();
    const int top = m.titleHeight;
    // Named by column, then row. The columns span 16 to 116 and 116 to 216; the rectangles stay
    // inside the grid lines, which would otherwise count as ink in a cell without text.
    const Rect cell00{17, top, 114, top + m.rowHeight - 2}, cell10{117, top, 214, top + m.rowHeight - 2},
        cell01{17, top + m.rowHeight, 114, top + 2 * m.rowHeight - 2};
    // Works for both rows because the alternate background is set to kPaper as well.
    auto inked = [&](const Picture& p, const Rect& r) { return !inkBox(p, r, kPaper).isEmpty(); };
    // The grid has two columns, so column 5 is refused.
    EXPECT_EQ(g.coverCell(5, 0), T::Failed);
    ASSERT_EQ(g.coverCell(0, 0), 0);
    Picture p = Env::render(g);
    EXPECT_FALSE(inked(p, cell00)) << "the covered cell";
    EXPECT_TRUE(inked(p, cell10));
    EXPECT_TRUE(inked(p, cell01));
    // Covering a second cell releases the first: there is one covered cell at most, and no call is
    // needed to uncover the old one.
    ASSERT_EQ(g.coverCell(0, 1), 0);
    p = Env::render(g);
    EXPECT_TRUE(inked(p, cell00)) << "the cell left";
    EXPECT_FALSE(inked(p, cell01)) << "the cell taken";
    // The NoCursor pair covers nothing and so ends the covering.
    ASSERT_EQ(g.coverCell(T::NoCursor, T::NoCursor), 0);
    p = Env::render(g);
    EXPECT_TRUE(inked(p, cell00));
    EXPECT_TRUE(inked(p, cell01));
}

TEST(DataTblPicture, ColourSetsFallFromTheCellToTheColumnToTheGrid) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.s.grid;
    const ColorSet grid{kPaper, kInk, kSelBg, kSelInk, kAlt};
    // The three backgrounds differ from each other and from those of the grid and the locked
    // column, so the pixel tells both which set was used and which colour within it.
    const ColorSet own{Color::rgb(90, 200, 120), kInk, Color::rgb(10, 90, 40), kSelInk, Color::rgb(80, 180, 100)};
    // One cell in each state a row can give it: row 4 is plain, row 5 alternate and row 2 marked.
    ASSERT_EQ(g.setCellColors(2, 4, own), 0);
    ASSERT_EQ(g.setCellColors(2, 5, own), 0);
    ASSERT_EQ(g.setCellColors(2, 2, own), 0);
    EXPECT_EQ(g.setCellColors(3, 0, own), T::Failed);
    struct Case {
        int column, row;
        ColorSet set;
        Color shown;
    };
    const Case cases[] = {
        {2, 4, own, own.background},           // the cell's own
        {2, 5, own, own.alternateBackground},  // its own alternate
        {2, 2, own, own.markedBackground},     // marked
        {2, 0, grid, kPaper},                  // the column has none: the grid's
        {0, 0, *g.columnColors(0), kLockBg},   // the column's
    };
    const Picture p = Env::render(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        // The set found for a cell does not depend on its row's state; the pixel check after it
        // shows which of the set's backgrounds that state picks.
        EXPECT_EQ(*g.cellColors(c.column, c.row), c.set);
        EXPECT_EQ(hex(p.pixel(k.left[c.column + 1] - 6, k.middle(c.row))), hex(c.shown));
    }
    // Colours given to single cells leave their column's answer alone, and a column without a set
    // of its own answers with the grid's. A column that does not exist gives no set at all.
    EXPECT_EQ(*g.columnColors(2), grid);
    EXPECT_EQ(g.columnColors(3), std::nullopt);
}

TEST(DataTblPicture, OneColumnAtMostIsMarkedAndShowsItsMarkedColours) {
    Env env;
    Sheet k;
    ASSERT_TRUE(k.build());
    T& g = k.s.grid;
    ASSERT_EQ(g.markColumn(1, true), 0);
    // Marking column 2 takes the mark from column 1, as the next two checks show. The answer has
    // three values: 1, 0, or Failed for a column that does not exist.
    ASSERT_EQ(g.markColumn(2, true), 0);
    EXPECT_EQ(g.isColumnMarked(1), 0);
    EXPECT_EQ(g.isColumnMarked(2), 1);
    EXPECT_EQ(g.isColumnMarked(3), T::Failed);
    EXPECT_NE(g.dump().find("\"Code\""), std::string::npos);
    EXPECT_NE(dumpLines(g.dump(), {"column 2 "}).find(" marked"), std::string::npos);
    const Picture p = Env::render(g);
    // Row 2 is left out because it is marked as a row, and would show kSelBg in both columns
    // whichever column is marked.
    for (int row : {0, 1, 4}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(hex(p.pixel(k.left[3] - 6, k.middle(row))), hex(kSelBg));
        EXPECT_NE(hex(p.pixel(k.left[2] - 6, k.middle(row))), hex(kSelBg));
    }
    ASSERT_EQ(g.markColumn(2, false), 0);
    EXPECT_EQ(g.isColumnMarked(2), 0);
}

// The marker shows on the cursor row once the owner repaints the two row-header cells.
TEST(DataTblPicture, TheMarkerFollowsARepaintOfTwoRowHeaderCells) {
    Env env;
    Canvas top;
    PaintLogGrid g;
    ASSERT_TRUE(g.build(top, 2));
    g.setColumnColors(T::RowHeader, {kHeadBg, kInk, kHeadCurrent, kChevron, kHeadBg});
    g.setPointer(0, T::AppendRow);
    for (int i = 0; i < 5; ++i) g.insertRecord({"r" + std::to_string(i)});
    ASSERT_EQ(g.moveCursor(0, 1), 0);
    const GridMetrics m = g.metrics();
    auto header = [&](int row) {
        return Rect{0, m.titleHeight + row * m.rowHeight, m.rowHeaderWidth, m.titleHeight + (row + 1) * m.rowHeight};
    };
    auto markerIn = [&](const Picture& p, int row) {
        // countOf uses the width only to mirror, so the 300 has no effect here.
        return countOf([&](int x, int y) { return p.pixel(x, y); }, header(row), kChevron, 300, false);
    };
    Picture p = Env::render(g);
    EXPECT_GT(markerIn(p, 1), 0);
    env.pump();  // the paints still due
    // Emptied only after the waiting paints have run, so that the log holds just what the repaints
    // below cause.
    g.painted.clear();

    ASSERT_EQ(g.moveCursor(0, 3), 0);
    EXPECT_FALSE(g.hasInvalidArea());  // the owner repaints the markers
    ASSERT_EQ(g.repaintCell(T::RowHeader, 1), 0);
    ASSERT_EQ(g.repaintCell(T::RowHeader, 3), 0);
    g.updateWindow();
    ASSERT_EQ(g.painted.size(), 1u);
    // The two cells are painted in one go, and the rectangle is the one enclosing both, so it
    // takes in row 2's header between them.
    const Rect both{0, header(1).top, m.rowHeaderWidth, header(3).bottom};
    EXPECT_EQ(g.painted[0], both);
    p = Env::render(g);
    EXPECT_EQ(markerIn(p, 1), 0);
    EXPECT_GT(markerIn(p, 3), 0);
    EXPECT_EQ(g.repaintCell(T::RowHeader, 9), T::Failed);
}

// Six columns after the row header: the first locked, 70 wide; five of 60, the fourth a check
// box its owner paints. Scrolled by two arrow steps, with the pointer over a cell.
TEST(DataTblPicture, ScrolledWithALockedColumnAHoveredCellAndAnOwnerPaintedOne) {
    Env env;
    GridOwner o;
    const int width = 300, height = 160;
    ASSERT_TRUE(o.build(6, {0, 0, width, height}));
    T& g = o.grid;
    const Color kCol3 = Color::rgb(90, 200, 120), kOwn = Color::rgb(200, 0, 200);
    g.setGridColors({kPaper, kInk, kSelBg, kSelInk, kAlt});
    g.setColumnWidth(0, 70);
    // The columns and the row header together are wider than the 300 pixel window, which leaves
    // something to scroll.
    for (int c = 1; c < 6; ++c) g.setColumnWidth(c, 60);
    g.setColumnState(0, {.locked = true});
    g.setColumnColors(0, {kLockBg, kInk, kLockSel, kSelInk, kLockAlt});
    g.setColumnColors(3, {kCol3, kInk, kSelBg, kSelInk, kCol3});
    g.setColumnState(4, {.checkBox = true});
    g.setGridStyle({.activeCellTracking = true});
    g.enableScrollArrows(true);
    g.setTitleColors({kTitleBg, kTitleInk, kTitleBg, kTitleInk, kTitleBg});
    g.setPointer(0, T::TitleRow);
    g.replaceRecord({"Name", "A", "B", "C", "Ok", "E"});
    g.setPointer(0, T::AppendRow);
    for (int r = 0; r < 6; ++r) g.insertRecord({"N" + std::to_string(r), "a", "b", "c", "Y", "e"});
    o.answers[DTN_PAINTCELL] = 1;
    // Fills whatever cell it is asked for without looking at the column, so the points in columns
    // 0, 3 and 5 also show that those cells are not left to the owner.
    o.actions[DTN_PAINTCELL] = [&] {
        if (const GridPaintContext* c = g.paintContext()) c->painter.fillRect(c->rect, kOwn);
    };
    const GridMetrics m = g.metrics();
    const int strip = system().metric(SM_CYHSCROLL);
    // Near the right end of the strip along the bottom and halfway up it, where the arrow that
    // scrolls right is.
    const Point right{width - 3, height - strip / 2};
    for (int step = 0; step < 2; ++step) {
        env.advance(1000);
        env.click(g, right);
    }
    // Column 0 is locked, so scrolling begins at column 1, and two steps of one column lead to 3.
    ASSERT_EQ(g.leftColumn(), 3);
    // After the header and the locked column: columns 3, 4 and 5.
    const int x3 = m.rowHeaderWidth + 70, x4 = x3 + 60, x5 = x4 + 60;
    auto middle = [&](int row) { return m.titleHeight + row * m.rowHeight + m.rowHeight / 2; };
    // The pointer has to be over the cell before the picture is made, or there is no frame to
    // find. The two checks that follow confirm that the grid noticed it.
    env.move(g, {x5 + 30, middle(2)});
    ASSERT_EQ(g.hoverColumn(), 5);
    ASSERT_EQ(g.hoverRow(), 2);

    const Picture picture = Env::render(g);
    std::string error;
    const std::string path = ov::test::PicturesDir() + "/grid-scrolled.png";
    ASSERT_TRUE(picture.savePng(path, error)) << error;
    const Bitmap file = Bitmap::fromFile(path);
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), picture.size());
    const std::vector<Expect> points = {
        {"the locked column stays after the header", {x3 - 6, middle(0)}, kLockBg},
        {"the locked column's first pixel", {m.rowHeaderWidth, middle(3)}, kLockBg},
        {"then the leftmost scrolled column", {x3 + 1, middle(0)}, kCol3},
        {"its line", {x4 - 1, middle(0)}, kLine},
        {"the owner's check-box cell", {x4 + 30, middle(1)}, kOwn},
        {"the owner's cell on the alternate row too", {x4 + 30, middle(3)}, kOwn},
        {"the hovered cell's frame", {x5, middle(2)}, kInk},
        {"inside the frame", {x5 + 2, middle(2)}, kPaper},
        {"a cell not hovered", {x5, middle(1)}, kPaper},
        {"the arrows' strip", {width / 2, height - strip / 2}, System::sysColor(COLOR_BTNFACE)},
        {"the scrolled column's title", {x4 - 6, m.titleHeight / 2}, kTitleBg},
    };
    checkPoints(points, [&](int x, int y) { return picture.pixel(x, y); }, width, false);
    checkPoints(points, [&](int x, int y) { return file.pixel(x, y); }, width, false);
}

}  // namespace
}  // namespace grid_pictures
}  // namespace ovui::test
