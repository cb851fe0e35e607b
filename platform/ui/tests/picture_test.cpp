#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/inks.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

const Color kGrey = Color::rgb(192, 192, 192), kYellow = Color::rgb(230, 210, 40);

// A 320 x 200 window with three overlapping bordered children (the first created on top) and a
// hidden fourth.
struct Scene {
    Journal j;
    Probe top{j, "top"}, first{j, "first"}, second{j, "second"}, third{j, "third"}, hidden{j, "hidden"};
    bool build() {
        top.background = kGrey;
        first.background = kRed;
        second.background = kGreen;
        third.background = kBlue;
        hidden.background = kYellow;
        bool ok = top.make(nullptr, {0, 0, 320, 200});
        ok = ok && first.make(&top, {20, 20, 140, 120}, WS_BORDER, 6000);
        ok = ok && second.make(&top, {100, 60, 220, 160}, WS_BORDER, 6001);
        ok = ok && third.make(&top, {180, 40, 300, 140}, WS_BORDER, 6002);
        ok = ok && hidden.make(&top, {10, 150, 310, 195}, WS_BORDER, 6003);
        if (ok) hidden.show(SW_HIDE);
        return ok;
    }
};

TEST(WindowPicture, TreeOfOverlappingChildren) {
    Env env;
    Scene s;
    ASSERT_TRUE(s.build());
    Picture p = Env::render(s.top);
    ASSERT_EQ(p.size(), (Size{320, 200}));
    std::string error;
    const std::string path = ov::test::PicturesDir() + "/window-tree.png";
    ASSERT_TRUE(p.savePng(path, error)) << error;

    // Each child's client area starts inside its one-pixel border; the points are where no
    // sibling covers it.
    struct Edge {
        Probe* child;
        Point border, inside;
    };
    const Edge edges[] = {
        {&s.first, {20, 70}, {21, 21}},
        {&s.second, {150, 159}, {150, 158}},
        {&s.third, {299, 90}, {298, 90}},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.child->name());
        EXPECT_EQ(e.child->clientRect(), (Rect{0, 0, 118, 98}));
        EXPECT_EQ(p.pixel(e.border.x, e.border.y), kBlack);
        EXPECT_EQ(p.pixel(e.inside.x, e.inside.y), e.child->background);
    }
    EXPECT_EQ(p.pixel(5, 5), kGrey);
    // Where the first and second overlap the first shows; where the second and third overlap
    // the second does.
    EXPECT_EQ(p.pixel(120, 100), kRed);
    EXPECT_EQ(p.pixel(200, 100), kGreen);
    EXPECT_EQ(p.pixel(250, 50), kBlue);
    // The hidden one does not show.
    EXPECT_EQ(p.pixel(15, 175), kGrey);
    EXPECT_EQ(p.pixel(10, 150), kGrey);

    auto golden = ov::ReadFileBytes(ov::test::SourceDir() + "/platform/ui/tests/window-tree.txt", error);
    ASSERT_TRUE(golden) << error;
    EXPECT_EQ(Env::dumpTree(s.top), *golden);
}

TEST(WindowPicture, SavingRefusesPathsOutsideTheBuildAndWorkingFolders) {
    Env env;
    Scene s;
    ASSERT_TRUE(s.build());
    Picture p = Env::render(s.top);
    std::string error;
    EXPECT_FALSE(p.savePng("/tmp/../etc/window-tree.png", error));
    EXPECT_NE(error.find("refused"), std::string::npos);
    EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/more/../window-tree-copy.png", error)) << error;
}

}  // namespace
}  // namespace ovui::test
