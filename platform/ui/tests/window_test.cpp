/*
 * Exercises the window layer through its public calls: identity and lifetime, sibling order,
 * styles, coordinates and painting. Each test builds an Env before its windows, and creates a
 * parent before its children because creation takes the parent's pointer. Probe windows report
 * events by name to a shared Journal and keep the mouse events they get, while Painted and Clipped
 * count erases and paints and record clip boxes. Locals are destroyed in reverse order, so windows
 * go before the Journal and Env declared ahead of them.
 */
#include <gtest/gtest.h>

#include "platform/ui/painter.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

TEST(WindowTree, IdsAreNeverReusedAndGoneWindowsAreNotWindows) {
    Env env;
    Journal j;
    std::vector<WindowId> seen;
    for (int i = 0; i < 3; ++i) {
        // The Probe is rebuilt on each pass, usually in the same storage, so an id derived from
        // the object's address would repeat and fail the check against the earlier ids.
        Probe w(j, "w");
        ASSERT_TRUE(w.make(nullptr, {0, 0, 50, 50}));
        const WindowId id = w.id();
        EXPECT_TRUE(Window::isWindow(id));
        EXPECT_EQ(Window::fromId(id), &w);
        for (WindowId old : seen) EXPECT_NE(old, id);
        seen.push_back(id);
        w.destroy();
        EXPECT_FALSE(Window::isWindow(id));
        EXPECT_EQ(Window::fromId(id), nullptr);
        // The C++ object outlives its window: w is still usable here, but its id is back to 0.
        EXPECT_EQ(w.id(), 0u);
    }
}

TEST(WindowTree, TreeQueriesAndDefaultClassName) {
    Env env;
    Journal j;
    Probe top(j, "top"), a(j, "a"), b(j, "b"), grand(j, "g");
    ASSERT_TRUE(top.make(nullptr, {10, 10, 210, 110}));
    ASSERT_TRUE(a.make(&top, {0, 0, 50, 50}, 0, 6000));
    ASSERT_TRUE(b.make(&top, {60, 0, 110, 50}, 0, 6001));
    ASSERT_TRUE(grand.make(&a, {1, 1, 10, 10}));
    EXPECT_EQ(a.className(), "OvWnd");
    EXPECT_EQ(grand.parent(), &a);
    EXPECT_EQ(grand.topLevel(), &top);
    // isChild counts indirect descendants too: grand sits two levels below top, through a.
    EXPECT_TRUE(grand.isChild(&top));
    EXPECT_FALSE(top.isChild(&grand));
    EXPECT_EQ(top.childFromControlId(6001), &b);
    EXPECT_EQ(grand.parentFrame(), nullptr);
    EXPECT_EQ(b.controlId(), 6001u);
}

TEST(WindowTree, DestroySendsDestroyParentFirstThenNcDestroyAndAutoDeletes) {
    Env env;
    Journal j;
    Probe top(j, "top");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    auto* a = new Probe(j, "a");
    // Only the two heap objects delete themselves. top and b are locals, so auto-delete on them
    // would free stack storage.
    a->setAutoDelete(true);
    ASSERT_TRUE(a->make(&top, {0, 0, 50, 50}));
    auto* inner = new Probe(j, "inner");
    inner->setAutoDelete(true);
    ASSERT_TRUE(inner->make(a, {0, 0, 10, 10}));
    Probe b(j, "b");
    ASSERT_TRUE(b.make(&top, {50, 0, 100, 50}));
    // Drops whatever creation recorded, so that the comparison below covers destruction alone.
    j.clear();
    // One call takes down the whole tree in two passes. The destroy messages run downwards, parent
    // before child and a's branch before b. Then the ncdestroy messages run upwards, so inner
    // finishes before a, and top comes last.
    top.destroy();
    // a and inner deleted themselves (the sanitizer sees a leak or a double delete otherwise).
    EXPECT_EQ(j, (Journal{"top:destroy", "a:destroy", "inner:destroy", "b:destroy", "inner:ncdestroy",
                          "a:ncdestroy", "b:ncdestroy", "top:ncdestroy"}));
    EXPECT_FALSE(Window::isWindow(b.id()));
}

TEST(WindowTree, NewChildrenGoToTheBottomAndTabStopsFollowTheZOrder) {
    Env env;
    Journal j;
    Probe top(j, "top"), a(j, "a"), b(j, "b"), c(j, "c"), d(j, "d");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(a.make(&top, {0, 0, 10, 10}, WS_TABSTOP));
    ASSERT_TRUE(b.make(&top, {0, 0, 10, 10}));
    ASSERT_TRUE(c.make(&top, {0, 0, 10, 10}, WS_TABSTOP));
    // Of the four children only a and c can be tab stops: b lacks WS_TABSTOP, and d has it but is
    // disabled.
    ASSERT_TRUE(d.make(&top, {0, 0, 10, 10}, WS_TABSTOP | WS_DISABLED));
    // The list runs from the top of the z-order to the bottom, so the first child created is in
    // front and has index 0.
    EXPECT_EQ(top.children(), (std::vector<Window*>{&a, &b, &c, &d}));
    EXPECT_EQ(a.zIndex(), 0);
    EXPECT_EQ(top.nextTabStop(&a, false), &c);
    EXPECT_EQ(top.nextTabStop(&c, false), &a);  // d is disabled, the walk wraps
    // Backwards from the first child the walk wraps to the end, passes over d and b if need be,
    // and stops at c.
    EXPECT_EQ(top.nextTabStop(&a, true), &c);
    // Bringing each to the top from last to first keeps the creation order.
    c.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(top.children().front(), &c);
    b.setWindowPos(InsertAfter::Topmost, {}, SWP_NOMOVE | SWP_NOSIZE);  // a child: as Top
    EXPECT_EQ(top.children().front(), &b);
    EXPECT_FALSE(b.exStyle() & WS_EX_TOPMOST);
    // Given a window, setWindowPos places b directly below it: b, c, a, d becomes c, a, b, d.
    b.setWindowPos(&a, {}, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(top.children(), (std::vector<Window*>{&c, &a, &b, &d}));
    b.setWindowPos(InsertAfter::Bottom, {}, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(top.children().back(), &b);
}

TEST(WindowStyles, LiveChangesAreReapplied) {
    struct Case {
        const char* what;
        uint32_t removeStyle, addStyle, removeEx, addEx;
        bool visible, enabled;
        Rect client;
    };
    // Each client size is what the frame leaves of a 100 by 60 window. A border takes 1 pixel per
    // side (98 by 58), a client edge 2 (96 by 56), and both together 3 (94 by 54). A thick frame
    // takes 4 (92 by 52), and a caption takes 2 from the width and 20 from the height (98 by 40).
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, true, true, {0, 0, 100, 60}},
        {"hidden", WS_VISIBLE, 0, 0, 0, false, true, {0, 0, 100, 60}},
        {"disabled", 0, WS_DISABLED, 0, 0, true, false, {0, 0, 100, 60}},
        {"border", 0, WS_BORDER, 0, 0, true, true, {0, 0, 98, 58}},
        {"client edge", 0, 0, 0, WS_EX_CLIENTEDGE, true, true, {0, 0, 96, 56}},
        {"border and edge", 0, WS_BORDER, 0, WS_EX_CLIENTEDGE, true, true, {0, 0, 94, 54}},
        {"thick frame", 0, WS_THICKFRAME, 0, 0, true, true, {0, 0, 92, 52}},
        {"caption", 0, WS_CAPTION, 0, 0, true, true, {0, 0, 98, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh environment and tree for each case, so that no style carries over to the next.
        Env env;
        Journal j;
        Probe top(j, "top"), w(j, "w");
        top.background = Color::rgb(192, 192, 192);
        ASSERT_TRUE(top.make(nullptr, {0, 0, 300, 200}));
        ASSERT_TRUE(w.make(&top, {10, 10, 110, 70}));
        w.modifyStyle(c.removeStyle, c.addStyle);
        w.modifyStyleEx(c.removeEx, c.addEx);
        EXPECT_EQ(w.isVisible(), c.visible);
        EXPECT_EQ(w.isEnabled(), c.enabled);
        EXPECT_EQ(w.clientRect(), c.client);
        // The pixel read below, 60, 40 in top, lies 50 and 30 pixels in from w's corner, so no
        // frame in the table reaches it.
        Picture p = Env::render(top);
        // The live widget follows: a hidden window does not show, the others fill white over the grey parent.
        EXPECT_EQ(p.pixel(60, 40) == Color::rgb(255, 255, 255), c.visible);
    }
}

TEST(WindowStyles, DisablingAParentKeepsTheChildsOwnFlag) {
    Env env;
    Journal j;
    Probe top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 100, 100}));
    ASSERT_TRUE(child.make(&top, {0, 0, 50, 50}));
    top.enable(false);
    EXPECT_FALSE(top.isEnabled());
    // isEnabled and the style bit tell only the window's own state. The parent's state matters
    // when input is delivered, which is why the click below does not arrive.
    EXPECT_TRUE(child.isEnabled());
    EXPECT_FALSE(child.style() & WS_DISABLED);
    env.click(child, {5, 5});
    EXPECT_TRUE(child.mouse.empty());
    top.enable(true);
    env.click(child, {5, 5});
    // One click is recorded as two mouse events. The earlier click, made under the disabled
    // parent, added none.
    EXPECT_EQ(child.mouse.size(), 2u);
}

TEST(WindowGeometry, RectanglesAndMapping) {
    Env env;
    Journal j;
    Probe top(j, "top"), child(j, "child");
    ASSERT_TRUE(top.make(nullptr, {100, 50, 400, 250}, WS_BORDER));
    ASSERT_TRUE(child.make(&top, {10, 20, 60, 50}, WS_BORDER));
    EXPECT_EQ(top.windowRect(), (Rect{100, 50, 400, 250}));
    EXPECT_EQ(top.clientRect(), (Rect{0, 0, 298, 198}));
    // A child's rectangle counts from its parent's client origin, which lies inside the parent's
    // border: 100 + 1 + 10 = 111 across and 50 + 1 + 20 = 71 down. The child's own border adds 1
    // more for its client origin, 112, 72.
    EXPECT_EQ(child.windowRect(), (Rect{111, 71, 161, 101}));
    EXPECT_EQ(child.clientToScreen(Point{0, 0}), (Point{112, 72}));
    EXPECT_EQ(child.screenToClient(Point{112, 72}), (Point{0, 0}));
    Point pts[] = {{0, 0}, {5, 5}};
    // The points are converted in place. The child's offset of 10, 20 plus its 1-pixel border
    // gives 11, 21; top's border plays no part, as both ends are client coordinates.
    Window::mapPoints(&child, &top, pts, 2);
    EXPECT_EQ(pts[0], (Point{11, 21}));
    EXPECT_EQ(top.childWindowFromPoint({15, 25}), &child);
    EXPECT_EQ(top.childWindowFromPoint({5, 5}), &top);
    child.moveWindow({30, 30, 40, 40});
    EXPECT_EQ(child.clientRect(), (Rect{0, 0, 8, 8}));
    child.show(SW_HIDE);
    EXPECT_FALSE(child.isVisible());
    // The point lies inside the child's new rectangle, 30 to 40 both ways, but a hidden child is
    // passed over and the parent itself is the answer.
    EXPECT_EQ(top.childWindowFromPoint({35, 35}), &top);
    child.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_TRUE(child.isVisible());
    top.show(SW_HIDE);
    // The child was shown just above and only its parent is hidden, so isVisible depends on the
    // ancestors as well, unlike isEnabled.
    EXPECT_FALSE(child.isVisible());
}

// Counts erases and paints apart. The erase still goes on to the base class, so the background is
// drawn as usual, while onPaint draws nothing.
class Painted : public Window {
public:
    int erases = 0, paints = 0;

protected:
    bool onEraseBkgnd(Painter& p) override {
        ++erases;
        return Window::onEraseBkgnd(p);
    }
    void onPaint(Painter&) override { ++paints; }
};

TEST(WindowPaint, InvalidateUpdateAndValidate) {
    Env env;
    Painted w;
    CreateParams p;
    p.style = WS_VISIBLE;
    p.rect = {0, 0, 100, 100};
    ASSERT_TRUE(w.create(p));
    // Gets the first paint out of the way before the counters are cleared, so they count only what
    // the test asks for.
    Env::render(w);
    w.erases = w.paints = 0;
    Rect r{0, 0, 10, 10};
    w.invalidate(&r, false);
    EXPECT_TRUE(w.hasInvalidArea());
    w.updateWindow();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.erases, 0);  // not marked for erasing
    EXPECT_FALSE(w.hasInvalidArea());
    w.invalidate(&r, true);
    w.updateWindow();
    EXPECT_EQ(w.erases, 1);
    EXPECT_EQ(w.paints, 2);
    // Validating the same rectangle takes back the whole request, so updateWindow finds no area
    // and both counts stay put.
    w.invalidate(&r, true);
    w.validate(&r);
    w.updateWindow();
    EXPECT_EQ(w.paints, 2);  // nothing left to paint
}

// A window whose erase records where it may paint; covering: it paints its whole area.
class Clipped : public Painted {
public:
    explicit Clipped(bool covering) : m_covering(covering) {}
    bool paintsWholeArea() const override { return m_covering; }
    std::vector<Rect> boxes;

protected:
    bool onEraseBkgnd(Painter& p) override {
        // One box is added per erase, so the length of the list also tells how often the window
        // was erased.
        boxes.push_back(p.clipBox());
        return Painted::onEraseBkgnd(p);
    }

private:
    bool m_covering;
};

// Creates w in place, as a top-level window when parent is null. The caller keeps ownership, and a
// null result means that creation failed.
Window* makeChild(Window& w, Window* parent, const Rect& rect, Color background) {
    CreateParams p;
    p.style = WS_VISIBLE | (parent ? WS_CHILD : 0);
    p.rect = rect;
    p.parent = parent;
    p.background = background;
    return w.create(p) ? &w : nullptr;
}

// The parent's paint leaves out a child that paints its whole area; the picture is the same.
TEST(WindowPaint, AChildThatPaintsItsWholeAreaIsLeftOutOfItsParentsPaint) {
    const Color grey = Color::rgb(192, 192, 192), blue = Color::rgb(0, 0, 255);
    const struct Case {
        const char* what;
        bool covering;
        Rect parentBox;
    } cases[] = {
        {"a child that paints all of itself", true, {50, 0, 100, 100}},
        {"a child that may leave pixels to its parent", false, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        Clipped top(false), child(c.covering);
        ASSERT_TRUE(makeChild(top, nullptr, {0, 0, 100, 100}, grey));
        // The child fills the left half over the full height, so what remains for the parent is
        // one rectangle, 50 to 100 across, and its clip box describes it exactly.
        ASSERT_TRUE(makeChild(child, &top, {0, 0, 50, 100}, blue));
        top.boxes.clear();
        const Picture p = Env::render(top);
        ASSERT_EQ(top.boxes.size(), 1u);
        EXPECT_EQ(top.boxes[0], c.parentBox);
        EXPECT_EQ(p.pixel(10, 50), blue);
        EXPECT_EQ(p.pixel(90, 50), grey);
    }
}

// A window is painted once for being shown: a paint that comes first (updateWindow) leaves the
// pump nothing to paint again, and a window nothing painted yet is painted by the pump.
TEST(WindowPaint, AShownWindowIsPaintedOnceForItsShow) {
    const struct Case {
        const char* what;
        bool paintAtOnce;
    } cases[] = {
        {"painted at once", true},
        {"painted by the pump", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        Painted top, child;
        ASSERT_TRUE(makeChild(top, nullptr, {0, 0, 100, 100}, Color::rgb(192, 192, 192)));
        CreateParams p;
        p.style = WS_CHILD;
        p.rect = {10, 10, 60, 60};
        p.parent = &top;
        ASSERT_TRUE(child.create(p));
        // Works off the paints left from creation. The child has no WS_VISIBLE yet, so its first
        // show is the one below.
        env.pump();
        child.paints = 0;
        child.show(SW_SHOW);
        if (c.paintAtOnce) {
            child.invalidate();
            child.updateWindow();
            EXPECT_EQ(child.paints, 1);
        }
        env.pump();
        // Both cases must end at 1: either updateWindow has already made the count 1 and the pump
        // adds nothing, or the pump itself brings it from 0 to 1.
        EXPECT_EQ(child.paints, 1);
        EXPECT_FALSE(child.hasInvalidArea());
    }
}

// While a paint is held on a top-level, updateWindow of a window under it leaves the invalid area
// to the pump, which paints it once; another top-level still paints at once.
TEST(WindowPaint, AHeldPaintLeavesTheWindowsUnderItsTopLevelToThePump) {
    Env env;
    Painted top, child, other;
    ASSERT_TRUE(makeChild(top, nullptr, {0, 0, 100, 100}, Color::rgb(192, 192, 192)));
    ASSERT_TRUE(makeChild(other, nullptr, {200, 0, 300, 100}, Color::rgb(192, 192, 192)));
    CreateParams p;
    p.style = WS_CHILD | WS_VISIBLE;
    p.rect = {10, 10, 60, 60};
    p.parent = &top;
    ASSERT_TRUE(child.create(p));
    env.pump();
    child.paints = other.paints = 0;
    {
        // The hold is named through the child but covers its top-level window, and it ends with
        // this block.
        const Window::HeldPaint held(&child);
        child.invalidate();
        child.updateWindow();
        EXPECT_EQ(child.paints, 0);
        // The held update must keep the area invalid, or the pump would have nothing to paint
        // after the block.
        EXPECT_TRUE(child.hasInvalidArea());
        other.invalidate();
        other.updateWindow();
        EXPECT_EQ(other.paints, 1);
    }
    env.pump();
    EXPECT_EQ(child.paints, 1);
    EXPECT_FALSE(child.hasInvalidArea());
    child.invalidate();
    child.updateWindow();
    EXPECT_EQ(child.paints, 2);  // the scope gone, a paint at once again
}

}  // namespace
}  // namespace ovui::test
