/*
 * Checks which child of the workspace is active, what the children and their views are told when
 * that changes, and how child frames size and close. SetUp makes A and B and leaves A active with
 * an empty journal. Children and views write to that one journal, so comparing it checks the order
 * of the calls as well as the calls. Several tests clear it again right before the step they
 * measure.
 */
#include <gtest/gtest.h>

#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

class Mdi : public ::testing::Test, public FrameFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.make(&ws()));
        ASSERT_TRUE(b.make(&ws()));
        ws().mdiActivate(&a);
        journal.clear();
    }

public:
    // Public because the case lambdas reach them through an Mdi&; a test class derived from Mdi
    // could not use protected members that way.
    NoteChild a{journal, "A"}, b{journal, "B"};
};

// The old child is told before its view, then the new child before its view, and focus moves last.
const Journal kAToB = {"A:deactivate", "viewA:deactivateview", "B:activate", "viewB:activateview",
                       "viewB:setfocus"};

TEST_F(Mdi, ActivationGivesOldDeactivateNewActivateViewsThenFocus) {
    struct Case {
        const char* how;
        std::function<void(Mdi&)> act;
    };
    const Case cases[] = {
        {"programmatic", [](Mdi& t) { t.ws().mdiActivate(&t.b); }},
        {"message", [](Mdi& t) { t.ws().sendMessage(WM_MDIACTIVATE, t.b.id(), 0); }},
        {"click",
         [](Mdi& t) {
             // Both children fill the workspace, so B must be raised or the click would land on A.
             // SWP_NOACTIVATE leaves the activation to the click.
             t.b.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
             t.env.click(t.b.view, {5, 5});
         }},
        {"focus", [](Mdi& t) { t.b.view.setFocus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case leaves B active, so A is made active and focused again before the journal is
        // cleared.
        ws().mdiActivate(&a);
        a.view.setFocus();
        journal.clear();
        c.act(*this);
        EXPECT_EQ(journal, kAToB);
        EXPECT_EQ(ws().activeChild(), &b);
        EXPECT_EQ(Window::focus(), &b.view);
    }
}

TEST_F(Mdi, ActivatingTheActiveChildOrShowingOneDoesNothing) {
    ws().mdiActivate(&a);
    EXPECT_TRUE(journal.empty());
    NoteChild c(journal, "C");
    // Made without WS_VISIBLE, so that the next two calls are what show and raise it.
    ASSERT_TRUE(c.make(&ws(), WS_CHILD));
    c.show(SW_SHOW);
    c.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(ws().activeChild(), &a);
}

TEST_F(Mdi, AHiddenChildCanBeActiveAndHidingTheActiveOneHandsOver) {
    NoteChild host(journal, "host");
    ASSERT_TRUE(host.make(&ws(), WS_CHILD));
    ws().mdiActivate(&host);
    EXPECT_EQ(ws().activeChild(), &host);
    EXPECT_FALSE(host.isVisible());
    ws().mdiActivate(&b);
    journal.clear();
    b.show(SW_HIDE);
    // The next visible child in z-order, not the hidden host.
    EXPECT_EQ(ws().activeChild(), &a);
    EXPECT_EQ(journal.front(), "B:deactivate");
}

TEST_F(Mdi, DestroyingTheActivePopupActivatesTheNextVisibleChild) {
    auto popup = std::make_unique<NoteChild>(journal, "P");
    ASSERT_TRUE(popup->make(&ws(), WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    ws().mdiActivate(popup.get());
    // Raising B and then the popup gives the z-order P, B, A, which makes B the next in line.
    b.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE);
    popup->setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE);
    journal.clear();
    popup->destroy();
    EXPECT_EQ(ws().activeChild(), &b);
    EXPECT_EQ(journal, (Journal{"P:deactivate", "viewP:deactivateview", "B:activate", "viewB:activateview",
                                "viewB:setfocus"}));
    a.destroy();
    b.destroy();
    EXPECT_EQ(ws().activeChild(), nullptr);
}

TEST_F(Mdi, ACaptionedChildKeepsItsMinimumAndItsCloseBoxReachesOnClose) {
    NoteChild c(journal, "C");
    // Smaller than the minimum in both directions.
    const Rect small{0, 0, 50, 10};
    ASSERT_TRUE(c.make(&ws(), WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, &small));
    EXPECT_EQ(c.windowRect().width(), env.system.metric(SM_CXMIN));
    EXPECT_EQ(c.windowRect().height(), env.system.metric(SM_CYMIN));
    // Width and height are limited separately: 40 grows to 112, while 200 is large enough and
    // stays.
    c.moveWindow({0, 0, 40, 200});
    EXPECT_EQ(c.windowRect().width(), 112);
    EXPECT_EQ(c.windowRect().height(), 200);
    // Without a caption there is no minimum.
    a.moveWindow({0, 0, 40, 20});
    EXPECT_EQ(a.windowRect().width(), 40);
    // A and B would otherwise be able to cover the close box and take the click.
    c.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE);
    const Rect box = c.closeBoxRect();
    ASSERT_FALSE(box.isEmpty());
    env.click(c, {box.left + 2, box.top + 2});
    EXPECT_EQ(c.closes, 1);
    EXPECT_EQ(ws().activeChild(), &c);  // the press activated it first
}

TEST_F(Mdi, ASizingFrameFollowsTheDragAndTheClientFollows) {
    NoteChild c(journal, "C");
    const Rect r{100, 100, 300, 250};
    ASSERT_TRUE(c.make(&ws(), WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, &r));
    c.setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE);
    const Rect client = c.clientRect();
    const int frame = env.system.metric(SM_CXFRAME);
    // Half a frame width beyond the client area, so the press meets the sizing border and not the
    // client.
    const Point edge{client.right + frame / 2, client.bottom / 2};  // the right edge, in client coordinates
    env.press(c, edge);
    env.move(c, {edge.x + 30, edge.y});
    env.release(c, {edge.x + 30, edge.y});
    // The frame started 300 - 100 = 200 wide and was dragged by 30.
    EXPECT_EQ(c.windowRect().width(), 230);
    EXPECT_EQ(c.clientRect().right, client.right + 30);
}

TEST_F(Mdi, TheDefaultRectangleIsTheWorkspacesClientArea) {
    NoteChild c(journal, "C");
    // No rectangle is passed, which asks for the default one.
    ASSERT_TRUE(c.make(&ws()));
    EXPECT_EQ(c.windowRect(), ws().windowRect());
}

}  // namespace
}  // namespace ovui::test
