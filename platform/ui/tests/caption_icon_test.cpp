#include <gtest/gtest.h>

#include "platform/ui/colors.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

class CaptionIcon : public ::testing::Test, public FrameFixture {};

TEST_F(CaptionIcon, TheIconShowsAtTheLeftOfTheCaptionBeforeTheTitle) {
    ChildFrame popup;
    const Rect r{20, 20, 260, 160};
    ASSERT_TRUE(popup.create(&ws(), "Account", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, &r));
    ws().mdiActivate(&popup);
    // The window's own coordinates of a client point.
    const Point origin = popup.clientToScreen(Point{0, 0});
    const auto inWindow = [&](Point p) {
        return Point{p.x + origin.x - popup.windowRect().left, p.y + origin.y - popup.windowRect().top};
    };
    const Color red = Color::rgb(200, 40, 40);
    EXPECT_TRUE(popup.captionIconRect().isEmpty());  // none yet
    popup.setIcon(Bitmap(32, 32, red));
    const Rect icon = popup.captionIconRect();
    const int caption = env.system.metric(SM_CYCAPTION);
    EXPECT_EQ(icon, (Rect{2, 1 - caption, 2 + caption - 2, 1 - caption + caption - 2}));
    Picture p = Env::render(popup);
    const Point mid = inWindow({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    EXPECT_EQ(p.pixel(mid.x, mid.y), red);
    const Point before = inWindow({icon.left - 1, icon.top});
    EXPECT_EQ(p.pixel(before.x, before.y), System::sysColor(COLOR_ACTIVECAPTION));
    // The program icon of the pack fits the same square; an empty bitmap removes the icon.
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    popup.setIcon(Resources::loadIcon(128));
    EXPECT_FALSE(popup.icon().isNull());
    EXPECT_EQ(popup.captionIconRect(), icon);
    popup.setIcon(Bitmap());
    EXPECT_TRUE(popup.captionIconRect().isEmpty());
    Picture q = Env::render(popup);
    const Point corner = inWindow({icon.left + 1, icon.top});  // above where the title's letters go
    EXPECT_EQ(p.pixel(corner.x, corner.y), red);
    EXPECT_EQ(q.pixel(corner.x, corner.y), System::sysColor(COLOR_ACTIVECAPTION));
    // Without a caption there is nowhere to show it.
    ChildFrame plain;
    ASSERT_TRUE(plain.create(&ws(), "plain"));
    plain.setIcon(Bitmap(16, 16, red));
    EXPECT_TRUE(plain.captionIconRect().isEmpty());
}

}  // namespace
}  // namespace ovui::test
