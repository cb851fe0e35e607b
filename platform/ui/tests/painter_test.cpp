/*
 * Draws through Painter onto small windows or surfaces and checks the resulting pixels, rectangles
 * and heights. The pixel table pairs a drawing callback with points whose colours follow from the
 * geometry; each is rendered offscreen, saved as a PNG and then sampled. The text tests compare
 * ink boxes and measured sizes, because glyph shapes depend on the font. The last test covers a
 * line shown over a window and its children. Rectangles are half-open throughout: right and bottom
 * name the first pixel outside.
 */
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/feedback_line.h"
#include "platform/ui/tests/canvas.h"
#include "platform/ui/tests/inks.h"

namespace ovui::test {
namespace {

const Color kPaintWhite = Color::rgb(255, 255, 255), kLightGrey = Color::rgb(192, 192, 192);

struct Expect {
    Point at;
    Color color;
};

struct PixelCase {
    // Also names the saved picture, with spaces turned into dashes, so two cases with the same
    // name would write the same file.
    const char* name;
    Color background;
    // Called while the canvas is rendered, so the expectations inside some callbacks are checked
    // at that time.
    std::function<void(Painter&)> draw;
    std::vector<Expect> expect;
};

// A black glyph on white, and a light grey tile with a red centre.
Bitmap glyph() {
    Bitmap b(4, 4, kPaintWhite);
    b.setPixel(1, 1, kBlack);
    b.setPixel(2, 2, kBlack);
    return b;
}

Bitmap greyTile() {
    Bitmap b(4, 4, kLightGrey);
    b.setPixel(1, 1, kRed);
    return b;
}

// The pictures are there for a person to look at and are not compared with anything, but failing
// to write one fails the test with its reason.
void savePicture(const Picture& p, const std::string& name) {
    std::string error;
    EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/painter-" + name + ".png", error)) << error;
}

TEST(PainterPicture, PixelsAtComputedPoints) {
    const std::vector<PixelCase> cases = {
        {"frame", kPaintWhite,
         [](Painter& p) {
             // The active frame: a 2-pixel mitred pen with square ends around the client area,
             // inset by 1.
             p.selectPen({kRed, 2, PenStyle::Solid, PenJoin::Miter, PenCap::Square});
             // Must match the 100 by 60 canvas that the loop below makes. A 2-pixel pen centred on
             // y = 1 covers rows 0 and 1; on x = 99 it covers columns 98 and 99, so the frame just
             // touches each edge.
             const int cx = 100, cy = 60;
             p.polyline({{1, 1}, {cx - 1, 1}, {cx - 1, cy - 1}, {1, cy - 1}, {1, 1}});
         },
         {{{0, 0}, kRed}, {{1, 1}, kRed}, {{50, 0}, kRed}, {{50, 1}, kRed}, {{50, 2}, kPaintWhite},
          {{0, 30}, kRed}, {{1, 30}, kRed}, {{2, 30}, kPaintWhite}, {{99, 30}, kRed}, {{98, 30}, kRed},
          {{97, 30}, kPaintWhite}, {{50, 59}, kRed}, {{50, 58}, kRed}, {{50, 57}, kPaintWhite}, {{99, 0}, kRed},
          {{99, 59}, kRed}, {{0, 59}, kRed}, {{50, 30}, kPaintWhite}}},
        {"triangle and dot", kBlue,
         [](Painter& p) {
             // A corner triangle with legs of 6 and a 10-pixel dot, outline and fill alike.
             p.selectPen({kGreen});
             p.selectBrush(Brush::solid(kGreen));
             // The slanted side joins (6, 0) and (0, 6), so (2, 2) lies inside and (5, 5), whose
             // coordinates add up to 10, lies well outside.
             p.polygon({{0, 0}, {6, 0}, {0, 6}});
             p.selectPen({kPaintWhite});
             p.selectBrush(Brush::solid(kPaintWhite));
             // The dot reaches column 29 but not 30, and the corners of its box, such as (20, 20),
             // keep the background.
             p.ellipse({20, 20, 30, 30});
         },
         {{{0, 0}, kGreen}, {{2, 2}, kGreen}, {{5, 0}, kGreen}, {{0, 5}, kGreen}, {{5, 5}, kBlue},
          {{8, 0}, kBlue}, {{25, 25}, kPaintWhite}, {{20, 25}, kPaintWhite}, {{25, 20}, kPaintWhite}, {{29, 25}, kPaintWhite},
          {{20, 20}, kBlue}, {{29, 29}, kBlue}, {{30, 25}, kBlue}, {{25, 30}, kBlue}}},
        {"3d rect and edges", kPaintWhite,
         [](Painter& p) {
             // The first colour takes the top and left, the second the bottom and right. The
             // second also owns the two shared corners: red stops at (28, 10) and (10, 18), while
             // (29, 10) and (10, 19) are blue.
             p.draw3dRect({10, 10, 30, 20}, kRed, kBlue);
             // Each of these edges is two pixels thick, so rows 10 and 11 belong to the top side
             // and row 12 is already interior.
             p.drawEdge({40, 10, 60, 30}, EDGE_RAISED, BF_RECT);
             p.drawEdge({70, 10, 90, 30}, EDGE_SUNKEN, BF_RECT);
             p.drawEdge({10, 40, 30, 60}, EDGE_ETCHED, BF_TOP);
         },
         {{{10, 10}, kRed}, {{28, 10}, kRed}, {{10, 18}, kRed}, {{29, 10}, kBlue}, {{29, 19}, kBlue},
          {{10, 19}, kBlue}, {{11, 11}, kPaintWhite},
          // raised: 3-D light, highlight / dark shadow, shadow
          {{45, 10}, Color::rgb(0xDF, 0xDF, 0xDF)}, {{45, 11}, kPaintWhite}, {{45, 12}, kPaintWhite},
          {{45, 29}, kBlack}, {{45, 28}, Color::rgb(0x80, 0x80, 0x80)}, {{59, 20}, kBlack},
          {{58, 20}, Color::rgb(0x80, 0x80, 0x80)},
          // sunken: shadow, dark shadow / highlight, 3-D light
          {{80, 10}, Color::rgb(0x80, 0x80, 0x80)}, {{80, 11}, kBlack}, {{80, 29}, kPaintWhite},
          {{80, 28}, Color::rgb(0xDF, 0xDF, 0xDF)}, {{70, 20}, Color::rgb(0x80, 0x80, 0x80)},
          // etched top only: shadow over highlight, no sides
          {{20, 40}, Color::rgb(0x80, 0x80, 0x80)}, {{20, 41}, kPaintWhite}, {{10, 50}, kPaintWhite}, {{29, 50}, kPaintWhite}}},
        {"focus and inverted cell", kPaintWhite,
         [](Painter& p) {
             // The outline is dotted: pixels whose x + y is even are drawn. (10, 10) and (12, 10)
             // turn black, while (11, 10) stays white.
             p.drawFocusRect({10, 10, 20, 16});
             // Drawn twice on purpose. The outline is an inversion, so the second call undoes the
             // first and leaves (40, 10) and (42, 10) white.
             p.drawFocusRect({40, 10, 50, 16});
             p.drawFocusRect({40, 10, 50, 16});
             p.invertRect({60, 10, 70, 20});
         },
         {{{10, 10}, kBlack}, {{11, 10}, kPaintWhite}, {{12, 10}, kBlack}, {{10, 12}, kBlack}, {{10, 11}, kPaintWhite},
          {{19, 15}, kBlack}, {{15, 13}, kPaintWhite}, {{40, 10}, kPaintWhite}, {{42, 10}, kPaintWhite},
          {{60, 10}, kBlack}, {{69, 19}, kBlack}, {{70, 20}, kPaintWhite}}},
        {"transparent and merge-paint", kBlue,
         [](Painter& p) {
             // The last argument is the colour left out: the tile's grey lets the blue show
             // through, and its red pixel is copied.
             p.drawTransparent(greyTile(), 10, 10, kLightGrey);
             // Merge-paint then AND: the white of the glyph leaves the background.
             const Bitmap g = glyph();
             // MERGEPAINT ORs the target with the inverted source: under white the target is
             // unchanged, under black it becomes white. The AND that follows keeps the target
             // under white and blackens it under black. In the opposite order the glyph's dots
             // would end up white.
             p.bitBlt(g, {0, 0}, {30, 10, 34, 14}, MERGEPAINT);
             p.bitBlt(g, {0, 0}, {30, 10, 34, 14}, SRCAND);
             // XOR with white flips each channel, so the background (40, 60, 200) becomes (215,
             // 195, 55); XOR with black changes nothing.
             p.bitBlt(g, {0, 0}, {40, 10, 44, 14}, SRCINVERT);
         },
         {{{10, 10}, kBlue}, {{11, 11}, kRed}, {{13, 13}, kBlue}, {{30, 10}, kBlue}, {{31, 11}, kBlack},
          {{32, 2 + 10}, kBlack}, {{33, 13}, kBlue},
          // xor with white inverts, with black keeps
          {{40, 10}, Color::rgb(255 - 40, 255 - 60, 255 - 200)}, {{41, 11}, kBlue}}},
        {"surface blit with offset", kPaintWhite,
         [](Painter& p) {
             Surface s(50, 50);
             s.painter().fillRect({10, 10, 20, 20}, kRed);
             p.bitBlt(s, {10, 10}, {30, 30, 40, 40}, SRCCOPY);
             // The new size is wider but lower, and what was drawn must survive where old and new
             // overlap. The red square ends at 20 both ways, so the 5 by 5 copy from (15, 15) is
             // still all red.
             s.resize(80, 20);
             p.bitBlt(s, {15, 15}, {60, 0, 65, 5}, SRCCOPY);
         },
         {{{30, 30}, kRed}, {{39, 39}, kRed}, {{29, 29}, kPaintWhite}, {{40, 40}, kPaintWhite},
          {{60, 0}, kRed}, {{64, 4}, kRed}, {{64, 5}, kPaintWhite}}},
        {"clip to a union", kPaintWhite,
         [](Painter& p) {
             p.selectClipRects({{0, 0, 10, 10}, {20, 20, 30, 30}});
             // The clip box is the bounding box of both rectangles, although the gap between them
             // stays unpainted, as (15, 15) shows.
             EXPECT_EQ(p.clipBox(), (Rect{0, 0, 30, 30}));
             p.fillRect({0, 0, 100, 60}, kGreen);
             // Replaces the earlier clip instead of adding to it; without this the intersection
             // with the small rectangle would be empty.
             p.selectClipRects({{0, 0, 100, 60}});
             p.intersectClip({50, 50, 60, 55});
             EXPECT_EQ(p.clipBox(), (Rect{50, 50, 60, 55}));
             p.fillRect({0, 0, 100, 60}, kRed);
         },
         {{{5, 5}, kGreen}, {{25, 25}, kGreen}, {{15, 15}, kPaintWhite}, {{5, 25}, kPaintWhite},
          {{50, 50}, kRed}, {{59, 54}, kRed}, {{60, 54}, kPaintWhite}, {{49, 50}, kPaintWhite}}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        Canvas canvas;
        canvas.draw = c.draw;
        ASSERT_TRUE(canvas.make({0, 0, 100, 60}, c.background));
        const Picture pic = Env::render(canvas);
        std::string name = c.name;
        for (char& ch : name) ch = ch == ' ' ? '-' : ch;
        savePicture(pic, name);
        for (const Expect& e : c.expect) {
            // Compared through hex so that a mismatch is reported as a readable colour value next
            // to its point.
            EXPECT_EQ(hex(pic.pixel(e.at.x, e.at.y)), hex(e.color)) << "at " << e.at.x << "," << e.at.y;
        }
    }
}

TEST(PainterPicture, TextAlignmentMeasuringAndPrefix) {
    Env env;
    Canvas canvas;
    const Font font(FontSpec::fromPointTenths(kDefaultFace, 100));
    // Three bands of the left half test alignment; two in the right half show the same string with
    // and without prefix handling. Separate bands keep the ink of one drawing out of another's
    // box.
    const Rect left{0, 0, 100, 30}, centre{0, 30, 100, 60}, right{0, 60, 100, 90}, prefix{100, 0, 200, 30},
               plain{100, 30, 200, 60};
    Rect measured{10, 10, 200, 10}, doubled{0, 0, 200, 0}, single{0, 0, 200, 0}, twoLines{0, 0, 200, 0};
    int height = 0;
    // Fills in the rectangles and height above by reference, so they hold results once the render
    // has run and must not be checked before it.
    canvas.draw = [&](Painter& p) {
        p.selectFont(font);
        p.setBkMode(TRANSPARENT);
        p.drawText("MW", left, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        p.drawText("MW", centre, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        p.drawText("MW", right, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        p.drawText("&M", prefix, DT_LEFT | DT_SINGLELINE);
        p.drawText("&M", plain, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        // DT_CALCRECT draws nothing. It keeps the left and top and moves the right and bottom to
        // fit: starting at (10, 10), a height of 15 gives a bottom of 25.
        height = p.drawText("MW", measured, DT_CALCRECT | DT_SINGLELINE);
        p.drawText("&&", doubled, DT_CALCRECT | DT_SINGLELINE);
        p.drawText("&", single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // The assignment sets the wrapping width to 60 and passes the variable itself, so the
        // measured size is written back into it.
        p.drawText("one two three four five six", twoLines = {0, 0, 60, 0}, DT_CALCRECT | DT_WORDBREAK);
    };
    ASSERT_TRUE(canvas.make({0, 0, 200, 90}));
    const Picture pic = Env::render(canvas);
    savePicture(pic, "text");

    const Size extent = font.textExtent("MW");
    EXPECT_EQ(height, 15);
    EXPECT_EQ(measured, (Rect{10, 10, 10 + extent.cx, 25}));
    EXPECT_EQ(doubled.width(), single.width());  // "&&" shows one '&'
    EXPECT_GT(twoLines.height(), 2 * 15 - 1);    // wrapped within 60 pixels
    EXPECT_LE(twoLines.width(), 60);

    // Each box encloses the pixels in its band that differ from the white background.
    const Rect l = inkBox(pic, left, kPaintWhite), c = inkBox(pic, centre, kPaintWhite), r = inkBox(pic, right, kPaintWhite);
    EXPECT_LE(l.left, 1);
    EXPECT_GE(r.right, 98);
    EXPECT_NEAR((c.left + c.right) / 2, 50, 2);
    // Vertically centred: as much space above as below, within the font's leading.
    EXPECT_NEAR(l.top - left.top, left.bottom - l.bottom, 5);
    // '&' underlines the next letter: ink below the plain letter's bottom, and no '&' drawn.
    const Rect u = inkBox(pic, prefix, kPaintWhite), n = inkBox(pic, plain.offset(0, 0), kPaintWhite);
    // Both bottoms are taken relative to their own band, since one band starts at 0 and the other
    // at 30.
    EXPECT_GT(u.bottom - prefix.top, n.bottom - plain.top);
    EXPECT_LT(u.width(), n.width());
}

// The height a drawing returns is the height its measure gives, with and without word breaks.
TEST(PainterText, DrawnHeightIsTheMeasuredHeight) {
    Env env;
    const struct Case {
        const char* text;
        uint32_t flags;
        // The rows fix what counts as a line: with DT_SINGLELINE a newline does not break, an '&'
        // before a newline does not swallow the break, and an empty text still has the height of
        // one line.
        int lines;  // 0: wrapped, at least two
    } cases[] = {
        {"MW", DT_SINGLELINE | DT_VCENTER, 1},
        {"one\ntwo", DT_SINGLELINE, 1},
        {"one\ntwo\nthree", DT_LEFT, 3},
        {"x&\ny", DT_LEFT, 2},
        {"", DT_LEFT, 1},
        {"one two three four five six", DT_WORDBREAK, 0},
        {"one\ntwo three four five six", DT_WORDBREAK | DT_NOPREFIX, 0},
    };
    Surface s(200, 100);
    Painter& p = s.painter();
    const int line = p.textMetrics().height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The width of 60 matches the rectangle drawn into below; a different one could wrap the
        // text differently and make the heights incomparable.
        Rect measured{0, 0, 60, 0};
        const int expected = p.drawText(c.text, measured, c.flags | DT_CALCRECT);
        EXPECT_EQ(p.drawText(c.text, Rect{0, 0, 60, 100}, c.flags), expected);
        if (c.lines) EXPECT_EQ(expected, c.lines * line);
        else EXPECT_GE(expected, 2 * line);
    }
}

TEST(FeedbackLine, ShownOverChildrenMovedAndGone) {
    Env env;
    Canvas top, child;
    ASSERT_TRUE(top.make({0, 0, 100, 60}));
    ASSERT_TRUE(child.make({40, 0, 100, 60}, kBlue, &top));
    FeedbackLine line(&top);
    EXPECT_FALSE(line.isShown());
    line.show({50, 0}, {50, 60}, 2, kRed);
    // The two pixels start at the given x. With a thickness of 3, further down, the line is
    // centred instead: x = 70 covers 69 to 71.
    EXPECT_EQ(line.rect(), (Rect{50, 0, 52, 60}));
    Picture p = Env::render(top);
    savePicture(p, "feedback-line");
    EXPECT_EQ(p.pixel(50, 30), kRed);
    EXPECT_EQ(p.pixel(51, 30), kRed);
    EXPECT_EQ(p.pixel(52, 30), kBlue);
    // Takes new end points and keeps the thickness and colour of the earlier show, here turning
    // the line from vertical to horizontal.
    line.move({10, 20}, {90, 20});
    EXPECT_EQ(line.rect(), (Rect{10, 20, 90, 22}));
    p = Env::render(top);
    // The place the line has left shows the child again, so moving it leaves no trail.
    EXPECT_EQ(p.pixel(50, 30), kBlue);
    // The first point lies over the parent's own area and the next over the child, so the line
    // must be drawn above both.
    EXPECT_EQ(p.pixel(20, 21), kRed);
    EXPECT_EQ(p.pixel(60, 20), kRed);
    line.hide();
    EXPECT_FALSE(line.isShown());
    EXPECT_EQ(line.rect(), Rect{});
    p = Env::render(top);
    EXPECT_EQ(p.pixel(60, 20), kBlue);
    EXPECT_EQ(p.pixel(20, 21), kPaintWhite);
    // Clicks go through the line to the window under it.
    line.show({70, 0}, {70, 60}, 3, kRed);
    EXPECT_EQ(line.rect(), (Rect{69, 0, 72, 60}));
    // The point is in the child's coordinates. The child starts at x = 40, so it is at x = 70 in
    // the parent, right under the line.
    env.click(child, {30, 30});
    EXPECT_EQ(child.presses, (std::vector<Point>{{30, 30}}));
}

}  // namespace
}  // namespace ovui::test
