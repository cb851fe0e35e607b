#include <gtest/gtest.h>

#include <functional>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/image_list.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/canvas.h"
#include "platform/ui/tests/tree_scene.h"

namespace ovui::test {
// Named, so that the file's names stay apart from other test files' in a unity batch.
namespace tree_pictures {
namespace {

const Color kWindow = System::sysColor(COLOR_WINDOW), kText = System::sysColor(COLOR_WINDOWTEXT),
            kHighlight = System::sysColor(COLOR_HIGHLIGHT), kHighlightText = System::sysColor(COLOR_HIGHLIGHTTEXT),
            kFace = System::sysColor(COLOR_BTNFACE), kLine = System::sysColor(COLOR_GRAYTEXT),
            kFrame = System::sysColor(COLOR_BTNSHADOW);
// The strip's images, one colour each.
const Color kInks[] = {Color::rgb(220, 30, 30), Color::rgb(30, 170, 60), Color::rgb(240, 160, 20),
                       Color::rgb(150, 40, 190)};
constexpr int kIndent = 19;  // the control's level indentation
constexpr int kImageWidth = 16, kImageHeight = 13;

using PixelAt = std::function<Color(int, int)>;

// The images of the tree, from a strip entered as a resource the way the applet loads its own.
struct Images {
    MemoryResources res;
    ImageList list{kImageWidth, kImageHeight, kWindow, 2, 2};

    bool load() {
        Bitmap strip(kImageWidth * 4, kImageHeight, kWindow);
        for (int i = 0; i < 4; ++i)
            for (int y = 0; y < kImageHeight; ++y)
                for (int x = 0; x < kImageWidth; ++x) strip.setPixel(i * kImageWidth + x, y, kInks[i]);
        res.addBitmap(0, "TREEMARKS", pngBytes(strip));
        return list.add(Resources::loadBitmap("treemarks")) == 0 && list.count() == 4;
    }
};

// The scene with the strip's images as its image list.
bool buildWithImages(TreeScene& s, Images& images) {
    if (!images.load() || !s.build()) return false;
    s.tree.setImageList(&images.list);
    return true;
}

// Where the parts of an item lie, from its rectangles, in client coordinates.
struct Spots {
    const TreeControl& tree;
    bool images;

    Rect label(TreeItem item) const {
        Rect r;
        return tree.itemRect(item, r, true) ? r : Rect{};
    }
    int middle(TreeItem item) const {
        const Rect r = label(item);
        return r.top + r.height() / 2;
    }
    int cellLeft(TreeItem item) const { return label(item).left - (images ? kImageWidth + 1 : 0); }
    // The image's top-left corner.
    Point icon(TreeItem item) const {
        const Rect r = label(item);
        return {cellLeft(item), r.top + (r.height() - kImageHeight) / 2};
    }
    // The centre of the item's button, in its own column.
    Point button(TreeItem item) const { return {cellLeft(item) - kIndent + kIndent / 2, middle(item)}; }
    // Inside the label, away from the text.
    Point labelEdge(TreeItem item) const { return {label(item).left + 1, middle(item)}; }
};

int countOf(const PixelAt& pixel, Rect r, Color c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += pixel(x, y) == c;
    return n;
}

// The picture's pixels in client coordinates.
PixelAt clientPixels(const TreeControl& tree, const PixelAt& picture) {
    const Point o = clientOrigin(tree);
    return [=](int x, int y) { return picture(x + o.x, y + o.y); };
}

PixelAt rendered(const Picture& p) {
    return [&p](int x, int y) { return p.pixel(x, y); };
}

TEST(TreeControlPicture, TheImageOfTheRightIndexAtTheIconAndTheSelectedOneWhenSelected) {
    Env env;
    Images images;
    TreeScene s;
    ASSERT_TRUE(buildWithImages(s, images));
    ASSERT_TRUE(s.tree.setItemImage(s.oslo, 1, 2));
    ASSERT_TRUE(s.tree.setItemImage(s.north, 0, 3));
    ASSERT_TRUE(s.tree.setItemImage(s.bergen, 7, 9));  // outside the list
    ASSERT_TRUE(s.tree.setItemImage(s.teams, -1, -1));
    EXPECT_EQ(s.tree.itemHeight(), std::max(kImageHeight, Font().metrics().height) + 2);
    const Spots at{s.tree, true};
    struct Expect {
        const char* what;
        TreeItem item;
        Color ink;
    };
    const auto check = [&](const std::vector<Expect>& table) {
        const Picture p = Env::render(s.tree);
        const PixelAt pixel = clientPixels(s.tree, rendered(p));
        for (const Expect& e : table) {
            SCOPED_TRACE(e.what);
            const Point c = at.icon(e.item);
            EXPECT_EQ(hex(pixel(c.x + 8, c.y + 6)), hex(e.ink));
            EXPECT_EQ(hex(pixel(c.x, c.y)), hex(e.ink)) << "top-left";
            EXPECT_EQ(hex(pixel(c.x + kImageWidth - 1, c.y + kImageHeight - 1)), hex(e.ink)) << "bottom-right";
            EXPECT_EQ(hex(pixel(c.x + kImageWidth, c.y + 6)), hex(kWindow)) << "right of the image";
            EXPECT_EQ(hex(pixel(c.x + 8, c.y - 1)), hex(kWindow)) << "above the image";
        }
    };
    check({{"Oslo's image", s.oslo, kInks[1]},
           {"North's image", s.north, kInks[0]},
           {"an index outside the list draws none", s.bergen, kWindow},
           {"nor does -1", s.teams, kWindow}});
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    ASSERT_TRUE(s.tree.selectItem(s.north));
    check({{"Oslo unselected again", s.oslo, kInks[1]}, {"North's selected image", s.north, kInks[3]}});
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    check({{"Oslo's selected image", s.oslo, kInks[2]}, {"North's image again", s.north, kInks[0]}});
}

TEST(TreeControlPicture, TheDropTargetAndTheSelectionInTheirColours) {
    Env env;
    struct Case {
        const char* what;
        uint32_t style;
        bool focused;
        Color selectedBack, selectedText;
    };
    const Case cases[] = {
        {"focused", kTreeStyle, true, kHighlight, kHighlightText},
        {"shown always", kTreeStyle, false, kFace, kText},
        {"not shown without the focus", kTreeStyle & ~TVS_SHOWSELALWAYS, false, kWindow, kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeScene s;
        ASSERT_TRUE(s.build(c.style));
        ASSERT_TRUE(s.tree.selectItem(s.oslo));
        ASSERT_TRUE(s.tree.setItemState(s.bergen, TVIS_DROPHILITED, TVIS_DROPHILITED));
        if (c.focused) s.tree.setFocus();
        const Spots at{s.tree, false};
        Picture p = Env::render(s.tree);
        PixelAt pixel = clientPixels(s.tree, rendered(p));
        // The drop target: the highlight behind highlight-coloured text, nothing else.
        const Rect drop = at.label(s.bergen);
        EXPECT_EQ(hex(pixel(at.labelEdge(s.bergen).x, at.labelEdge(s.bergen).y)), hex(kHighlight));
        EXPECT_GT(countOf(pixel, drop, kHighlightText), 0);
        EXPECT_EQ(countOf(pixel, drop, kHighlight) + countOf(pixel, drop, kHighlightText), drop.width() * drop.height());
        const Rect sel = at.label(s.oslo);
        EXPECT_EQ(hex(pixel(at.labelEdge(s.oslo).x, at.labelEdge(s.oslo).y)), hex(c.selectedBack));
        EXPECT_GT(countOf(pixel, sel, c.selectedText), 0);
        // Right of the labels the row is the window's.
        EXPECT_EQ(hex(pixel(drop.right + 3, at.middle(s.bergen))), hex(kWindow));
        // No longer the drop target: plain again.
        ASSERT_TRUE(s.tree.setItemState(s.bergen, 0, TVIS_DROPHILITED));
        p = Env::render(s.tree);
        pixel = clientPixels(s.tree, rendered(p));
        EXPECT_EQ(hex(pixel(at.labelEdge(s.bergen).x, at.labelEdge(s.bergen).y)), hex(kWindow));
        EXPECT_GT(countOf(pixel, drop, kText), 0);
        EXPECT_EQ(countOf(pixel, drop, kHighlight), 0);
    }
}

TEST(TreeControlPicture, ItemTextsArePlainText) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    const std::string markup = "<b>Acme</b> &amp; &Co";
    ASSERT_TRUE(s.tree.setItemText(s.teams, markup));
    EXPECT_NE(s.tree.dump().find("\"" + markup + "\""), std::string::npos);
    const Spots at{s.tree, false};
    const Rect label = at.label(s.teams);
    EXPECT_EQ(label.width(), Font().textExtent(markup).cx + 4);
    const Picture p = Env::render(s.tree);
    // The literal text, every character drawn, fills its label from end to end.
    const Point o = clientOrigin(s.tree);
    const Rect ink = inkBox(p, label.offset(o.x, o.y), kWindow).offset(-o.x, -o.y);
    EXPECT_LE(ink.left, label.left + 2 + 2);  // the label's room, and a glyph's side bearing
    EXPECT_GE(ink.right, label.right - 2 - 2);
}

// Every point of the picture: the selected and the drop-highlighted labels, the images, the
// buttons with their signs (a placeholder child shows one), the lines, the client edge.
struct Point3 {
    const char* what;
    Point at;
    Color color;
};

std::vector<Point3> picturePoints(const TreeScene& s, const Spots& at) {
    const Point north = at.button(s.north), south = at.button(s.south), teams = at.button(s.teams),
                regions = at.button(s.regions);
    return {
        {"the selected label, not focused", at.labelEdge(s.oslo), kFace},
        {"the drop target", at.labelEdge(s.bergen), kHighlight},
        {"a plain label", at.labelEdge(s.south), kWindow},
        {"Regions' image", {at.icon(s.regions).x + 8, at.icon(s.regions).y + 6}, kInks[0]},
        {"North's image", {at.icon(s.north).x + 8, at.icon(s.north).y + 6}, kInks[0]},
        {"Oslo's selected image", {at.icon(s.oslo).x + 8, at.icon(s.oslo).y + 6}, kInks[3]},
        {"Bergen's image", {at.icon(s.bergen).x + 8, at.icon(s.bergen).y + 6}, kInks[2]},
        {"North's button frame, left", {north.x - 4, north.y}, kFrame},
        {"North's button frame, top", {north.x, north.y - 4}, kFrame},
        {"North's button frame, bottom right", {north.x + 4, north.y + 4}, kFrame},
        {"inside North's button", {north.x - 3, north.y - 3}, kWindow},
        {"North's minus", {north.x - 2, north.y}, kText},
        {"North's minus has no upright", {north.x, north.y - 2}, kWindow},
        {"South's button (a placeholder child)", {south.x - 4, south.y}, kFrame},
        {"South's plus, upright", {south.x, south.y - 2}, kText},
        {"South's plus, across", {south.x + 2, south.y}, kText},
        {"Regions' button at the root", {regions.x + 4, regions.y}, kFrame},
        {"Teams has no button", {teams.x - 4, teams.y}, kWindow},
    };
}

// The line pixels: the dotted lines of each level, counted along them.
void checkLines(const PixelAt& pixel, const TreeScene& s, const Spots& at) {
    const Rect north = at.label(s.north), teams = at.label(s.teams);
    const Point rb = at.button(s.regions), nb = at.button(s.north), tb = at.button(s.teams);
    // Regions' line runs down its column past its children's rows to Teams, and stops there.
    EXPECT_GT(countOf(pixel, {rb.x, north.top, rb.x + 1, north.bottom}, kLine), 4) << "through North's row";
    EXPECT_GT(countOf(pixel, {rb.x, teams.top, rb.x + 1, tb.y}, kLine), 2) << "into Teams' row";
    EXPECT_EQ(countOf(pixel, {rb.x, tb.y + 1, rb.x + 1, teams.bottom + 20}, kLine), 0) << "not below Teams";
    EXPECT_EQ(countOf(pixel, {rb.x, 0, rb.x + 1, rb.y - 4}, kLine), 0) << "not above the first item";
    // Across to the item from its column, dotted: every other pixel.
    const int across = countOf(pixel, {tb.x, tb.y, tb.x + kIndent / 2, tb.y + 1}, kLine);
    EXPECT_GE(across, 4);
    EXPECT_LE(across, 5);
    // North's line goes on to South, its next sibling, through Oslo's and Bergen's rows.
    const Rect bergen = at.label(s.bergen);
    EXPECT_GT(countOf(pixel, {nb.x, bergen.top, nb.x + 1, bergen.bottom}, kLine), 4);
}

TEST(TreeControlPicture, ThreeLevelsWithLinesButtonsImagesASelectionAndADropTarget) {
    Env env;
    Images images;
    TreeScene s;
    ASSERT_TRUE(buildWithImages(s, images));
    s.tree.setItemImage(s.oslo, 2, 3);
    s.tree.setItemImage(s.bergen, 2, 3);
    s.tree.setItemImage(s.teams, 1, 1);
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    ASSERT_TRUE(s.tree.setItemState(s.bergen, TVIS_DROPHILITED, TVIS_DROPHILITED));
    const Picture picture = Env::render(s.tree);
    std::string error;
    const std::string path = ov::test::PicturesDir() + "/tree-control.png";
    ASSERT_TRUE(picture.savePng(path, error)) << error;
    const Bitmap file = Bitmap::fromFile(path);
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), picture.size());
    const Rect window = s.tree.windowRect();
    EXPECT_EQ(picture.size(), (Size{window.width(), window.height()}));
    const Spots at{s.tree, true};
    const PixelAt inPicture = rendered(picture);
    const PixelAt inFile = [&](int x, int y) { return file.pixel(x, y); };
    for (const PixelAt& whole : {inPicture, inFile}) {
        const PixelAt pixel = clientPixels(s.tree, whole);
        for (const Point3& e : picturePoints(s, at)) {
            SCOPED_TRACE(e.what);
            EXPECT_EQ(hex(pixel(e.at.x, e.at.y)), hex(e.color)) << "at " << e.at.x << "," << e.at.y;
        }
        checkLines(pixel, s, at);
        // The border and the client edge: the window's outer pixel, then the sunken edge.
        EXPECT_EQ(hex(whole(0, window.height() / 2)), hex(System::sysColor(COLOR_WINDOWFRAME)));
        EXPECT_EQ(hex(whole(1, window.height() / 2)), hex(kFrame));
    }
}

}  // namespace
}  // namespace tree_pictures
}  // namespace ovui::test
