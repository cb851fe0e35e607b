/*
 * Moves the mouse over a parent and its child and checks which cursor the test system then shows.
 * The child covers the right half of the parent, so x 150 is over the child and x 50 over the
 * parent alone. A window may show its class cursor or a resource image, or the parent may decide
 * for the child.
 */
#include <gtest/gtest.h>

#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

// A window whose class cursor is given, and one that shows a resource cursor.
class Pointed : public Window {
public:
    bool make(Window* parent, Rect rect, Cursor cursor) {
        CreateParams p;
        p.parent = parent;
        p.rect = rect;
        p.style = WS_VISIBLE | (parent ? WS_CHILD : 0);
        p.cursor = cursor;
        return create(p);
    }
    CursorImage image;  // shown instead of the class cursor when set
    bool parentDecides = false;  // answers a child's WM_SETCURSOR itself

protected:
    // The parent is asked with over set to the child, and returning true ends the matter before
    // the child's class cursor is shown. What neither branch claims goes to Window, which handles
    // the class cursors.
    bool onSetCursor(Window* over, uint32_t hitTest, uint32_t message) override {
        if (over != this && parentDecides) {
            system().setCursor(Cursor::Hand);
            return true;
        }
        if (over == this && !image.isNull()) {
            system().setCursorImage(image);
            return true;
        }
        return Window::onSetCursor(over, hitTest, message);
    }
};

TEST(Cursors, AChildShowsItsClassCursorUnlessItsParentDecides) {
    Env env;
    Pointed top, child;
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}, Cursor::Arrow));
    ASSERT_TRUE(child.make(&top, {100, 0, 200, 100}, Cursor::IBeam));
    env.move(top, {150, 50});
    EXPECT_EQ(env.system.cursor(), Cursor::IBeam);
    env.move(top, {50, 50});
    EXPECT_EQ(env.system.cursor(), Cursor::Arrow);
    // The flag has no effect until the next mouse move asks for a cursor again.
    top.parentDecides = true;
    env.move(top, {150, 50});
    EXPECT_EQ(env.system.cursor(), Cursor::Hand);
}

TEST(Cursors, AWindowShowsAResourceCursorUntilAShapeIsShown) {
    Env env;
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    Pointed top, child;
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}, Cursor::Arrow));
    ASSERT_TRUE(child.make(&top, {100, 0, 200, 100}, Cursor::IBeam));
    child.image = Resources::loadCursor(11699);
    ASSERT_FALSE(child.image.isNull());
    EXPECT_EQ(child.image.id, 11699);
    env.move(top, {150, 50});
    EXPECT_EQ(env.system.imageCursor().id, 11699);
    EXPECT_EQ(env.system.imageCursor().hotSpot, child.image.hotSpot);
    env.move(top, {50, 50});
    // Showing the arrow shape also drops the image, so at most one of the two is in force.
    EXPECT_TRUE(env.system.imageCursor().isNull());
    EXPECT_EQ(env.system.cursor(), Cursor::Arrow);
}

}  // namespace
}  // namespace ovui::test
