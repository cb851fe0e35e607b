#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "uiframe/controls/dib.h"
#include "uiframe/tests/bmp_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

constexpr Color kRed = Color::rgb(255, 0, 0), kGreen = Color::rgb(0, 255, 0), kBlue = Color::rgb(0, 0, 255),
                kWhite = Color::rgb(255, 255, 255), kYellow = Color::rgb(255, 255, 0);

// 2 x 2: red green on top, blue red below.
COVDIB Quad() {
    const std::string bytes = Write(ThreeColours());
    COVDIB d;
    EXPECT_EQ(d.Load(bytes.data(), int(bytes.size())), 1);
    return d;
}

// 4 x 3, every pixel its own colour: red x * 60, green y * 100, blue 7.
COVDIB Grid() {
    Bmp b;
    b.width = 4;
    b.height = 3;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 3; ++y) {
        rows.emplace_back();
        for (int x = 0; x < 4; ++x) {
            rows.back().push_back(uint8_t(b.palette.size()));
            b.palette.push_back(uint32_t(x * 60) << 16 | uint32_t(y * 100) << 8 | 7);
        }
    }
    b.clrUsed = uint32_t(b.palette.size());
    b.pixels = Rows8(4, rows);
    const std::string bytes = Write(b);
    COVDIB d;
    EXPECT_EQ(d.Load(bytes.data(), int(bytes.size())), 1);
    return d;
}

Color GridColor(int x, int y) {
    auto mod = [](int v, int m) { return (v % m + m) % m; };
    return Color::rgb(mod(x, 4) * 60, mod(y, 3) * 100, 7);
}

TEST(DibDraw, StretchedPlainAndTransparentOnASurface) {
    ovui::test::Env env;
    COVDIB d = Quad();
    ovui::Surface s(12, 8);
    s.painter().fillRect({0, 0, 12, 8}, kYellow);
    d.Draw(s.painter(), 1, 1, 4, 4);
    d.Draw(s.painter(), 6, 1);
    d.DrawTransparent(s.painter(), 9, 1, kRed);
    const ovui::Bitmap out = s.toBitmap();
    struct Pixel {
        int x, y;
        Color c;
    };
    const Pixel pixels[] = {
        {0, 0, kYellow}, {1, 1, kRed},  {2, 2, kRed},    {3, 1, kGreen}, {4, 2, kGreen}, {1, 3, kBlue},
        {4, 4, kRed},    {5, 5, kYellow},  // stretched 2 x 2 into 4 x 4
        {6, 1, kRed},    {7, 1, kGreen}, {6, 2, kBlue},  {8, 1, kYellow},  // at its own size
        {9, 1, kYellow}, {10, 1, kGreen}, {9, 2, kBlue}, {10, 2, kYellow},  // red left out
    };
    for (const Pixel& p : pixels) EXPECT_EQ(out.pixel(p.x, p.y), p.c) << p.x << "," << p.y;

    // An empty image draws nothing.
    COVDIB empty;
    ovui::Surface t(4, 4);
    empty.Draw(t.painter(), 0, 0, 4, 4);
    empty.DrawTransparent(t.painter(), 0, 0, kRed);
    EXPECT_EQ(t.toBitmap().pixel(1, 1), kWhite);
}

// Windows at any place of the screen, also left of and above its origin, show tiles that line up
// with one grid fixed to the screen; only the rectangle is painted and the clip stays as it was.
TEST(DibDraw, TilesFollowTheScreenGridAtAnyWindowOffset) {
    ovui::test::Env env;
    const Point origins[] = {{0, 0}, {5, 3}, {-7, -2}, {13, 22}};
    for (const Point o : origins) {
        SCOPED_TRACE(testing::Message() << o.x << "," << o.y);
        COVDIB d = Grid();
        Canvas c;
        const Rect tiled{2, 1, 30, 20};
        c.draw = [&](ovui::Painter& p) {
            d.Tile(&c, p, tiled);
            p.fillRect({0, 22, 40, 24}, kBlue);  // outside the tiles: still painted
        };
        ASSERT_TRUE(c.make({o.x, o.y, o.x + 40, o.y + 24}));
        const ovui::test::Picture pic = ovui::test::Env::render(c);
        for (int y = 0; y < 22; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Point screen = c.clientToScreen(Point{x, y});
                const Color want = tiled.contains({x, y}) ? GridColor(screen.x, screen.y) : kWhite;
                ASSERT_EQ(pic.pixel(x, y), want) << x << "," << y;
            }
        }
        EXPECT_EQ(pic.pixel(0, 23), kBlue);
    }
}

TEST(DibDraw, DeviceBitmapTilesAreCutAtZeroAndAtTheEdges) {
    ovui::test::Env env;
    COVDIB d = Grid();
    std::unique_ptr<COVBitmap> bitmap;
    ASSERT_EQ(d.CreateBitmap(bitmap), 1);
    ASSERT_NE(bitmap, nullptr);
    struct Case {
        const char* name;
        Point origin;
        Rect rect;
        Rect painted;  // what the copies cover
    };
    const Case cases[] = {
        // The grid starts at (-1, -1): the first copies are cut at 0, their source moved by one.
        {"grid left of and above the window", {5, 4}, {1, 1, 15, 10}, {0, 0, 15, 10}},
        // The grid starts at (0, 0), left of and above the rectangle: those copies are whole.
        {"grid inside the window", {4, 3}, {2, 1, 9, 5}, {0, 0, 9, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        c.draw = [&](ovui::Painter& p) { bitmap->Tile(&c, p, k.rect); };
        ASSERT_TRUE(c.make({k.origin.x, k.origin.y, k.origin.x + 20, k.origin.y + 14}));
        const ovui::test::Picture pic = ovui::test::Env::render(c);
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 20; ++x) {
                const Point screen = c.clientToScreen(Point{x, y});
                const Color want = k.painted.contains({x, y}) ? GridColor(screen.x, screen.y) : kWhite;
                ASSERT_EQ(pic.pixel(x, y), want) << x << "," << y;
            }
        }
    }
    // Plain and transparent draws at the bitmap's own size.
    ovui::Surface s(6, 4);
    bitmap->Draw(s.painter(), 0, 0);
    bitmap->DrawTransparent(s.painter(), 2, 1, GridColor(0, 0));
    const ovui::Bitmap out = s.toBitmap();
    EXPECT_EQ(out.pixel(1, 0), GridColor(1, 0));
    EXPECT_EQ(out.pixel(2, 1), GridColor(2, 1));  // the key colour left the first draw's pixel
    EXPECT_EQ(out.pixel(3, 1), GridColor(1, 0));
    EXPECT_EQ(out.pixel(5, 3), GridColor(3, 2));
}

TEST(DibDraw, PictureOfDrawsAndTiles) {
    ovui::test::Env env;
    std::string error;
    auto pack = ovui::ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    COVDIB quad = Quad(), grid = Grid();
    COVDIB zoomed;
    ASSERT_EQ(zoomed.Load(11405u), 1);  // the checked box
    ASSERT_EQ(zoomed.ZoomBitmap(2), 1);
    COVDIB grey = zoomed;
    ASSERT_EQ(grey.ConvertToGray(Color::rgb(192, 192, 192)), 1);
    COVDIB bnw = zoomed;
    ASSERT_EQ(bnw.ConvertToBnW(Color::rgb(192, 192, 192)), 1);
    Canvas c;
    c.draw = [&](ovui::Painter& p) {
        quad.Draw(p, 8, 8, 32, 32);
        zoomed.Draw(p, 46, 8);
        grey.Draw(p, 74, 8);
        bnw.Draw(p, 102, 8);
        p.fillRect({8, 48, 56, 72}, kYellow);
        quad.DrawTransparent(p, 12, 52, kRed);
        grid.Tile(&c, p, 64, 48, 56, 24);
    };
    ASSERT_TRUE(c.make({30, 40, 158, 120}, Color::rgb(192, 192, 192)));
    const ovui::test::Picture pic = ovui::test::Env::render(c);
    EXPECT_EQ(pic.pixel(9, 9), kRed);
    EXPECT_EQ(pic.pixel(12, 52), kYellow);
    SavePicture(pic, "dib-drawing");
}

}  // namespace
}  // namespace uiframe::test
