/*
 * Checks how an image list cuts, stores and draws its images, and how a bitmap button loads and
 * shows one. Both tests paint into a canvas, render it through Env and read single pixels of the
 * picture, with distinct colours telling image, mask and background apart.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/image_list.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {
namespace {

const Color kWhite = Color::rgb(255, 255, 255), kBlue = Color::rgb(40, 60, 200), kRed = Color::rgb(200, 0, 0),
            kGreen = Color::rgb(0, 160, 0);

TEST(ImageList, CutsAStripAndDrawsWithoutTheMaskColour) {
    Env env;
    ImageList list(16, 13, kWhite, 2, 2);
    Bitmap strip(40, 13, kWhite);  // two whole images and a partial one
    strip.setPixel(3, 3, kRed);
    // Column 5 of the second 16-pixel cell: drawn at x 20, it has to turn up at 25.
    strip.setPixel(16 + 5, 5, kGreen);
    EXPECT_EQ(list.add(strip), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.add(Bitmap(8, 13)), -1);
    Canvas canvas;
    canvas.draw = [&](Painter& p) {
        list.draw(0, p, 0, 0);
        list.draw(1, p, 20, 0);
        list.draw(5, p, 40, 0);  // none
    };
    ASSERT_TRUE(canvas.make({0, 0, 60, 20}, kBlue));
    const Picture pic = Env::render(canvas);
    EXPECT_EQ(pic.pixel(3, 3), kRed);
    EXPECT_EQ(pic.pixel(25, 5), kGreen);
    EXPECT_EQ(pic.pixel(0, 0), kBlue);
    // Column 4 of the same cell has the mask colour, so the canvas blue shows through.
    EXPECT_EQ(pic.pixel(24, 5), kBlue);
}

TEST(BitmapButton, ShowsItsUpImageSizedToIt) {
    Env env;
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    Canvas form;
    ASSERT_TRUE(form.make({0, 0, 100, 60}, kWhite));
    BitmapButton up;
    ASSERT_TRUE(up.create("", WS_VISIBLE, {10, 10, 20, 20}, &form, 11616));
    ASSERT_TRUE(up.loadBitmaps("ARROWUP"));
    // A failed load must leave the button able to load again.
    EXPECT_FALSE(up.loadBitmaps("NOSUCHIMAGE"));
    ASSERT_TRUE(up.loadBitmaps("ARROWUP"));
    // The button was made 20 by 20; the image makes it 24 by 24.
    up.sizeToContent();
    EXPECT_EQ(up.clientRect(), (Rect{0, 0, 24, 24}));
    const Picture pic = Env::render(form);
    EXPECT_EQ(pic.pixel(10 + 12, 10 + 12), Color::rgb(0, 0, 0));
    EXPECT_EQ(pic.pixel(10 + 1, 10 + 1), Color::rgb(192, 192, 192));
}

}  // namespace
}  // namespace ovui::test
