// The screen and view bars offscreen: layout by orientation and style with the scroll flags and
// the stops, categories, clicks and auto-scroll on the virtual clock, the popup of a retractable
// bar, the resize edge's clamps, hover and selection pixels, context menus and help, and the
// picture of both bars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/feedback_line.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/testing/env.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/testing/main_window.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// The values are in COLORREF order, 0x00bbggrr, so kHighlight is pure red and kTitleBk a dark
// blue. Apart from the two white text colours they all differ, so a single pixel tells which part
// of the bar was painted there.
constexpr COLORREF kTitleBk = 0x00800000, kTitleText = 0x00FFFFFF, kBarBk = 0x00C0C0C0, kCaption = 0x00000000,
                   kSelectBk = 0x00808000, kSelectText = 0x00FFFFFF, kArrows = 0x00000080, kHighlight = 0x000000FF;

Point Centre(const Rect& r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }

// Gives each test a plain host window that acts as the application's main window, and helpers that
// make bars in it or docked on a frame. Tests own their bars as locals, so a bar is gone before
// the host and the manager it points at.
class IconBarTest : public DialogsTest {
protected:
    // The host gets the focus because a bar hovers no item while the focus is outside the main
    // window.
    void SetUp() override {
        ASSERT_TRUE(host.make({0, 0, 900, 600}, Color{kBarBk}));
        ovui::Application::instance().setMainWindow(&host);
        host.activate();
        host.setFocus();
    }
    void TearDown() override { ovui::Application::instance().setMainWindow(nullptr); }

    // A bar in the host window (not docked) at rect.
    std::unique_ptr<COVIconBar> Make(IconBarOrient orient, int style3D, Rect rect, int retractable = 0,
                                     int resizeEdge = 0, IconBarStyle style = IconBarNoBitmaps) {
        // With DockSide::None no side of the frame decides the bar's size, so the layout works
        // with exactly the rectangle given here.
        auto bar = Docked(mgr, host, ovui::DockSide::None, orient, style, style3D, resizeEdge, retractable);
        bar->moveWindow(rect);
        return bar;
    }
    // A bar of the colours above docked on side of frame.
    static std::unique_ptr<COVIconBar> Docked(COVFrameMgr& frameMgr, ovui::Window& frame, ovui::DockSide side,
                                              IconBarOrient orient, IconBarStyle style, int style3D, int resizeEdge,
                                              int retractable = 0) {
        auto bar = std::make_unique<COVIconBar>(&frameMgr, orient, style, retractable, resizeEdge);
        bar->SetColors(style3D, kTitleBk, kTitleText, kBarBk, kCaption, kSelectBk, kSelectText, kArrows, kHighlight);
        // Adding the orientation to the id keeps a horizontal and a vertical bar on the same frame
        // apart.
        EXPECT_TRUE(bar->Create(&frame, side, 0xE810 + uint32_t(orient)));
        return bar;
    }
    // The host hidden and a main window with its frame manager in its place.
    void MakeMain(TestMainWindow& main, COVFrameMgr& frameMgr, Rect rect) {
        // A test that calls this has to make the host the application's main window again before
        // its own main window is destroyed.
        host.show(ovui::SW_HIDE);
        ASSERT_TRUE(main.make(frameMgr, rect));
    }
    // Item i gets the caption "View i" and opens "View i View". The numbers start at 0 in each
    // call, so a second call on the same bar repeats the names. A count of 0 adds nothing, and so
    // no category either.
    static void AddViews(COVIconBar& bar, int count, const char* category = nullptr) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "View " + std::to_string(i);
            bar.AddViewItem(name.c_str(), "", "", (name + " View").c_str(), category, 0);
        }
    }
    // The sum is a count because m_bPlaced is 0 or 1.
    static int Placed(const COVIconBar& bar) {
        int n = 0;
        for (int i = 0; i < bar.GetCount(); ++i) n += bar.GetItem(i)->m_bPlaced;
        return n;
    }
    // Pumps first, as a bar may not lay out its items until it paints.
    ovui::test::Picture Render() {
        env.pump();
        return ovui::test::Env::render(host);
    }
    // The bar's client point in the host's coordinates.
    Point InHost(const ovui::Window& w, Point p) {
        ovui::Window::mapPoints(&w, &host, &p, 1);
        return p;
    }

    // The order of these members matters: the application is constructed before the manager and
    // the host window, and destroyed after them.
    ovui::Application app;
    COVFrameMgr mgr;
    Canvas host;
};

// --- Layout ----------------------------------------------------------------------------------------

TEST_F(IconBarTest, LayoutPlacesItemsByOrientationAndStyleWithTheScrollFlags) {
    // The side of a square scroll arrow. The expected rectangles are built from it, so they follow
    // the metric of the test system.
    const int t = env.system.metric(ovui::SM_CXHTHUMB);
    struct Case {
        const char* what;
        IconBarOrient orient;
        int style3D;
        int length;     // along the bar
        int items;      // without a category
        int collapsed;  // children of one collapsed category after them
        int first;      // asked
        int wantFirst, wantBack, wantMore;
    };
    // The vertical row with 2 views and 3 collapsed children is clamped in the same way as the
    // horizontal one: the views are 0 and 1, the category is 2 and its children are 3 to 5, so a
    // first item of 5 becomes 2. In all rows wantBack is 1 exactly when wantFirst is above 0.
    const Case cases[] = {
        {"horizontal 3-D, all fit", IconBarHorizontal, 1, 800, 3, 0, 0, 0, 0, 0},
        {"horizontal 3-D, too many", IconBarHorizontal, 1, 200, 8, 0, 0, 0, 0, 1},
        {"horizontal flat, scrolled", IconBarHorizontal, 0, 800, 3, 0, 1, 1, 1, 0},
        // Six items of which four are exposed: a first item of 5 becomes 3, the category.
        {"horizontal, first past the exposed", IconBarHorizontal, 1, 800, 3, 2, 5, 3, 1, 0},
        {"vertical 3-D, all fit", IconBarVertical, 1, 500, 3, 0, 0, 0, 0, 0},
        {"vertical flat, too many", IconBarVertical, 0, 120, 8, 0, 0, 0, 0, 1},
        {"vertical 3-D, first past the exposed", IconBarVertical, 1, 500, 2, 3, 5, 2, 1, 0},
        {"vertical flat, scrolled", IconBarVertical, 0, 500, 4, 0, 2, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool across = c.orient == IconBarHorizontal;
        auto bar = Make(c.orient, c.style3D, across ? Rect{0, 0, c.length, 30} : Rect{0, 0, 120, c.length});
        AddViews(*bar, c.items);
        AddViews(*bar, c.collapsed, "More");
        bar->Rebuild();
        bar->SetFirstItem(c.first);
        EXPECT_EQ(bar->GetFirstItem(), c.wantFirst);
        EXPECT_EQ(bar->CanScrollBack(), c.wantBack);
        EXPECT_EQ(bar->HasMoreItems(), c.wantMore);
        const Rect items = bar->GetItemsRect();
        const COVIconBarItem* first = bar->GetItem(bar->GetFirstItem());
        ASSERT_TRUE(first->m_bPlaced);
        if (across) {
            // Flat arrows take the end of the items area once they are in use.
            const bool cut = !c.style3D && (c.wantBack || c.wantMore);
            // Once the arrows of a flat bar are in use, an 800 pixel bar has its items end at 800
            // - 2t - 2: two arrows side by side and 2 pixels more. The vertical bar further down
            // gives up a single t, because only the arrows' height counts along its length.
            EXPECT_EQ(items, (Rect{0, 0, cut ? c.length - 2 * t - 2 : c.length, 30}));
            // A 3-D bar keeps the full items area even when it scrolls, so it is the first item
            // that moves, to the right of the back arrow.
            const int start = c.style3D && c.wantBack ? bar->GetBackRect().right : items.left;
            EXPECT_EQ(first->m_rectItem.left, start + 3);
            EXPECT_EQ(first->m_rectItem.top, items.top + 2);
            EXPECT_EQ(first->m_rectItem.bottom, items.bottom - 2);
            if (c.style3D) {
                EXPECT_EQ(bar->GetBackRect(), (Rect{2, 28 - t, 2 + t, 28}));
            }
        } else {
            const bool cut = !c.style3D && (c.wantBack || c.wantMore);
            EXPECT_EQ(items, (Rect{1, 1, 119, cut ? c.length - 1 - t - 2 : c.length - 1}));
            EXPECT_EQ(first->m_rectItem.top, items.top + 5);
            EXPECT_EQ(first->m_rectItem.left, items.left + 2);
            EXPECT_EQ(first->m_rectItem.right, items.right - 2);
            if (c.style3D) {
                EXPECT_EQ(bar->GetForwardRect(), (Rect{117 - t, c.length - 3 - t, 117, c.length - 3}));
            }
        }
        // The placed items are the exposed ones from the first on, in order, each after the last.
        int placed = 0, end = across ? items.left : items.top;
        for (int i = 0; i < bar->GetCount(); ++i) {
            const COVIconBarItem* item = bar->GetItem(i);
            if (!item->m_bPlaced) continue;
            ++placed;
            EXPECT_GE(i, bar->GetFirstItem());
            EXPECT_TRUE(item->IsExposed());
            EXPECT_GE(across ? item->m_rectItem.left : item->m_rectItem.top, end);
            end = across ? item->m_rectItem.right : item->m_rectItem.bottom;
        }
        // When nothing is left beyond the end, the number of placed items is known: the views, one
        // for the collapsed category, less those scrolled off. For 3 views, a category and a first
        // item of 3 that is 3 + 1 - 3 = 1.
        if (!c.wantMore) {
            EXPECT_EQ(placed, c.items + (c.collapsed ? 1 : 0) - bar->GetFirstItem());
        }
    }
}

TEST_F(IconBarTest, AnItemNeedsEightPixelsAcrossAndSevenDown) {
    // Two items: the second starts where the first ends; the bar is made just too short, then
    // just long enough, for it.
    for (IconBarOrient orient : {IconBarHorizontal, IconBarVertical}) {
        const bool across = orient == IconBarHorizontal;
        SCOPED_TRACE(across ? "horizontal" : "vertical");
        auto bar = Make(orient, 1, across ? Rect{0, 0, 800, 30} : Rect{0, 0, 120, 500});
        AddViews(*bar, 2);
        bar->Rebuild();
        const Rect end = bar->GetItem(0)->m_rectItem;
        // The items area of a vertical bar ends 1 pixel before the window does, and g makes up for
        // it. If item 0 ends at 60, the vertical lengths tried are 68 and 69, so that the area
        // ends at 67 and then at 68, the first end that leaves the second item enough room.
        const int need = across ? 8 : 7, g = across ? 0 : 1;
        for (int extra : {0, 1}) {
            // items.right = p + 8 (not placed), then p + 9 (placed); the same with 7 downwards.
            const int length = (across ? end.right : end.bottom) + need + extra + g;
            bar->moveWindow(across ? Rect{0, 0, length, 30} : Rect{0, 0, 120, length});
            EXPECT_EQ(bar->GetItem(1)->m_bPlaced, extra) << "extra " << extra;
            // Being placed is not the same as being fully visible: with the extra pixel the second
            // item has a place but is still cut off, so there remains something to scroll to.
            EXPECT_EQ(bar->HasMoreItems(), 1) << "extra " << extra;
        }
    }
}

TEST_F(IconBarTest, ItemsAddedWhileTheFrameIsHiddenArePlacedWhenTheBarFirstPaints) {
    // The main window fills its screen bar before it first shows; the bar's size does not change
    // when it does, so the first paint lays the items out.
    host.show(ovui::SW_HIDE);
    auto bar = Make(IconBarHorizontal, 0, {0, 0, 800, 30});
    AddViews(*bar, 3);
    bar->Rebuild();
    // Rebuild alone places nothing while the host is hidden.
    EXPECT_EQ(Placed(*bar), 0);
    host.show(ovui::SW_SHOW);
    const ovui::test::Picture picture = Render();
    EXPECT_EQ(Placed(*bar), 3);
    // The first caption's ink is on the screen.
    const Rect caption = bar->GetItem(0)->m_rectCaption;
    int ink = 0;
    for (int y = caption.top; y < caption.bottom; ++y)
        for (int x = caption.left; x < caption.right; ++x) {
            const Point at = InHost(*bar, {x, y});
            // Only pixels of the exact caption colour count. The test asks for more than none
            // rather than a number, since that depends on the font.
            ink += picture.pixel(at.x, at.y) == Color{kCaption};
        }
    EXPECT_GT(ink, 0);
}

// --- Categories ----------------------------------------------------------------------------------

TEST_F(IconBarTest, CategoriesGroupWithoutRegardToCaseAndOneIsExpandedAtATime) {
    auto bar = Make(IconBarVertical, 0, {0, 0, 140, 500});
    bar->AddViewItem("Leads", "", "", "Lead View", "Sales", 0);
    bar->AddViewItem("Home", "", "", "Home View", "", 0);
    bar->AddViewItem("Cases", "", "", "Case View", "Service", 0);
    bar->AddViewItem("Quotes", "", "", "Quote View", "sales", 0);
    bar->Rebuild();
    std::vector<std::string> order;
    for (int i = 0; i < bar->GetCount(); ++i) order.push_back(bar->GetItem(i)->m_strCaption);
    // Items without a category come first, although Home was added second. The categories follow
    // in the order of their first appearance, each with its children behind it. Quotes joins
    // through "sales", and the header keeps the spelling that came first.
    EXPECT_EQ(order, (std::vector<std::string>{"Home", "Sales", "Leads", "Quotes", "Service", "Cases"}));
    EXPECT_EQ(bar->GetItem(1)->m_nType, COVIconBarItem::Category);
    EXPECT_EQ(bar->GetItem(3)->m_pParent, bar->GetItem(1));
    // Collapsed children are not placed.
    EXPECT_EQ(Placed(*bar), 3);
    // A click on a category expands it; one on the other category collapses the first.
    env.click(*bar, Centre(bar->GetItem(1)->m_rectItem));
    EXPECT_TRUE(bar->GetItem(1)->m_bExpanded);
    // Home and the two headers were the three placed before; Leads and Quotes make it five.
    EXPECT_EQ(Placed(*bar), 5);
    // The rectangle is read only now because the opened first category has moved this header down.
    env.click(*bar, Centre(bar->GetItem(4)->m_rectItem));
    EXPECT_FALSE(bar->GetItem(1)->m_bExpanded);
    EXPECT_TRUE(bar->GetItem(4)->m_bExpanded);
    EXPECT_FALSE(bar->GetItem(2)->m_bPlaced);
    EXPECT_TRUE(bar->GetItem(5)->m_bPlaced);
    // A category click builds nothing.
    EXPECT_EQ(mgr.m_strAsyncView, "");
}

TEST_F(IconBarTest, ActivatingAViewInACollapsedCategoryExpandsItAndScrollsItIntoView) {
    // Room for a few items only: the category's children lie below the end at first.
    auto bar = Make(IconBarVertical, 1, {0, 0, 140, 150});
    AddViews(*bar, 6);
    for (int i = 0; i < 3; ++i)
        bar->AddViewItem(("Report " + std::to_string(i)).c_str(), "", "", ("Report View " + std::to_string(i)).c_str(),
                         "Reports", 0);
    bar->Rebuild();
    // The six views take 0 to 5, so the header is item 6 and its children are 7, 8 and 9. "Report
    // View 1" is therefore item 8.
    const int category = 6;
    ASSERT_EQ(bar->GetItem(category)->m_nType, COVIconBarItem::Category);
    bar->SetActiveItemObject("Report View 1");
    EXPECT_EQ(bar->GetActiveItem(), 8);
    const COVIconBarItem* cat = bar->GetItem(category);
    const COVIconBarItem* lastChild = bar->GetItem(9);
    EXPECT_TRUE(cat->m_bExpanded);
    EXPECT_TRUE(cat->m_bPlaced);
    // The whole category is brought into view and not just the active item: the last child has to
    // fit above the end, and the first item may be the header at most, so that the header stays
    // visible too.
    EXPECT_TRUE(lastChild->m_bPlaced);
    EXPECT_LE(lastChild->m_rectCaption.bottom, bar->GetItemsRect().bottom);
    EXPECT_GT(bar->GetFirstItem(), 0);
    EXPECT_LE(bar->GetFirstItem(), category);
    // Another view outside any category collapses it again.
    bar->SetActiveItemObject("View 0 View");
    EXPECT_FALSE(cat->m_bExpanded);
    // The newly active view is item 0, so the bar has to scroll all the way back.
    EXPECT_EQ(bar->GetFirstItem(), 0);
}

// --- Clicks and auto-scroll ----------------------------------------------------------------------

TEST_F(IconBarTest, AViewClickPostsTheSameScreenBuildAndTheArrowRepeatsAt300Then25Milliseconds) {
    auto bar = Make(IconBarHorizontal, 0, {0, 0, 300, 30});
    AddViews(*bar, 12);
    bar->Rebuild();
    // Cleared so that the command found below must come from this click and not from making the
    // bar.
    env.log().clear();
    env.click(*bar, Centre(bar->GetItem(1)->m_rectItem));
    EXPECT_EQ(mgr.m_strAsyncView, "View 1 View");
    EXPECT_EQ(mgr.m_nAsyncMode, BUILDSCREEN_SAME_SCREEN);
    bool posted = false;
    for (const auto& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND &&
            ovui::loWord(e.wParam) == COVFrameMgr::kCmdBuildView)
            posted = true;
    EXPECT_TRUE(posted);

    ASSERT_TRUE(bar->HasMoreItems());
    const Point forward = Centre(bar->GetForwardRect());
    env.press(*bar, forward);
    std::vector<int> firsts{bar->GetFirstItem()};
    // The steps add up to 299, 300, 324, 325 and 350 ms, so the first two repeats are each checked
    // one millisecond before they are due and again on time.
    for (uint32_t step : {299u, 1u, 24u, 1u, 25u}) {
        env.advance(step);
        firsts.push_back(bar->GetFirstItem());
    }
    // One step at the press, then at 300, 325 and 350 ms.
    EXPECT_EQ(firsts, (std::vector<int>{1, 1, 2, 2, 3, 4}));
    env.release(*bar, forward);
    // Would be enough for four more repeats if letting go of the arrow did not end them.
    env.advance(100);
    EXPECT_EQ(bar->GetFirstItem(), 4);
    // The back arrow steps back; a double click beside the arrows and items beeps.
    ASSERT_TRUE(bar->CanScrollBack());
    env.click(*bar, Centre(bar->GetBackRect()));
    EXPECT_EQ(bar->GetFirstItem(), 3);
    auto empty = Make(IconBarHorizontal, 1, {0, 40, 300, 70});
    env.dblClick(*empty, {150, 10});
    EXPECT_EQ(env.prompt.beeps, (std::vector<uint32_t>{ovui::MB_ICONEXCLAMATION}));
}

TEST_F(IconBarTest, AScreenClickOpensThePageTabThroughTheFrameManager) {
    // Without a model the page tab has no view: GotoPageTab answers 0, and so does the click.
    auto bar = Make(IconBarHorizontal, 1, {0, 0, 400, 30});
    bar->AddScreenItem("Accounts", "", "", "Accounts Screen", 0);
    // Its empty caption keeps this item out of the bar, so the count stays at 1.
    bar->AddScreenItem("", "", "", "Nothing", 0);
    EXPECT_EQ(bar->GetCount(), 1);
    bar->Rebuild();
    EXPECT_EQ(bar->ActivateItem(0), 0);
    EXPECT_EQ(mgr.m_strAsyncView, "");
}

// --- Retracting -------------------------------------------------------------------------------------

TEST_F(IconBarTest, APoppedUpBarRetractsOnAnOutsideClickItsStripAnItemAndCaptureLossButNotOnACategory) {
    // Four of the gestures must take the popup away. A click on a category only opens it, so the
    // popup has to stay for the choice of a view.
    enum Gesture { Outside, Strip, Item, CaptureLoss, Category };
    struct Case {
        const char* what;
        Gesture gesture;
        bool retracts;
    };
    const Case cases[] = {{"outside", Outside, true},
                          {"strip", Strip, true},
                          {"view item", Item, true},
                          {"capture taken", CaptureLoss, true},
                          {"category", Category, false}};
    const int strip = env.system.metric(ovui::SM_CXVSCROLL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = Make(IconBarVertical, 1, {0, 0, 120, 400}, 1);
        bar->AddViewItem("Home", "", "", "Home View", "", 0);
        bar->AddViewItem("Leads", "", "", "Lead View", "Sales", 0);
        bar->Rebuild();
        // Docked, the retracted bar is only its strip.
        EXPECT_EQ(bar->calcFixedLayout(true, false).cx, strip);
        // Since this bar is not docked, no frame gives it the width of its strip and the test does
        // so by hand. The 100 set next is the width it will have for its items when popped up.
        bar->moveWindow({0, 0, strip, 400});
        bar->SetWidth(100);
        EXPECT_TRUE(bar->IsRetracted());
        env.click(*bar, {strip / 2, 50});
        ASSERT_TRUE(bar->IsPoppedUp());
        // The capture is what brings a click outside the popup to the bar at all, so the outside
        // gesture depends on it.
        EXPECT_EQ(ovui::Window::capture(), bar.get());
        ovui::Window* popup = bar->GetPopup();
        // The popup holds the items at their set width together with the strip, and is 1 pixel
        // wider than the two.
        EXPECT_EQ(popup->windowRect().width(), 100 + strip + 1);
        EXPECT_EQ(popup->zIndex(), 0);
        // Home is item 0, the category item 1. Not a double click.
        env.advance(1000);
        switch (c.gesture) {
        case Outside: env.click(host, {600, 300}); break;
        case Strip: env.click(*popup, {strip / 2, 50}); break;
        case Item: env.click(*popup, Centre(bar->GetItem(0)->m_rectItem)); break;
        case CaptureLoss: {
            Canvas other;
            ASSERT_TRUE(MakeChild(other, host, {700, 0, 800, 100}));
            // Another window taking the capture is enough to retract the bar. Releasing it
            // afterwards leaves no window holding it for the next case.
            other.setCapture();
            ovui::Window::releaseCapture();
            break;
        }
        case Category: env.click(*popup, Centre(bar->GetItem(1)->m_rectItem)); break;
        }
        EXPECT_EQ(bar->IsRetracted() != 0, c.retracts);
        EXPECT_EQ(bar->IsPoppedUp() != 0, !c.retracts);
        if (c.gesture == Item) {
            EXPECT_EQ(mgr.m_strAsyncView, "Home View");
        }
        // The manager is shared by the cases, so a view name left by the item gesture would still
        // be there in the next ones. The category case also leaves its popup open, which is why
        // the bar is retracted before it is destroyed.
        mgr.m_strAsyncView.clear();
        bar->SetRetracted(1);
    }
}

// --- The resize edge ----------------------------------------------------------------------------------

TEST_F(IconBarTest, TheViewBarEdgeStopsAtAQuarterOfTheWindowAndAtTheMinimum) {
    TestMainWindow main;
    COVFrameMgr frameMgr;
    MakeMain(main, frameMgr, {0, 0, 1000, 700});
    {
        auto made = Docked(frameMgr, main, ovui::DockSide::Left, IconBarVertical, IconBarNoBitmaps, 1, 1);
        COVIconBar& bar = *made;
        bar.SetWidth(128);
        env.pump();
        ASSERT_EQ(bar.windowRect().width(), 128);
        const int clientWidth = main.clientRect().width();
        struct Case {
            const char* what;
            int dragTo;  // bar client x of the release
            int want;
        };
        // The upper limit is worked out in whole pixels: a client width of 990 would give 990 * 25
        // / 100 = 247. A release at 900 is held there, one at 5 is raised to the minimum, and 180
        // lies between the two and is taken as it is.
        const Case cases[] = {{"past a quarter", 900, clientWidth * 25 / 100},
                              {"below the minimum", 5, bar.GetMinWidth()},
                              {"in between", 180, 180}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each drag changes the width the next one starts from, so the edge is read again for
            // every case. The press goes 2 pixels inside it, within the band that can be dragged.
            const int edge = bar.windowRect().width() - 2;
            env.move(bar, {edge, 200});
            env.press(bar, {edge, 200});
            ASSERT_NE(bar.GetResizeLine(), nullptr);
            EXPECT_TRUE(bar.GetResizeLine()->isShown());
            env.move(bar, {c.dragTo, 200});
            const Rect line = bar.GetResizeLine()->rect();
            const int barLeft = main.screenToClient(bar.windowRect()).left;
            // While the button is still down the line already stands at the clamped place and not
            // under the pointer, so the user sees where the edge will end up. Its rectangle is in
            // the main window's client coordinates, hence the addition of the bar's left side.
            EXPECT_EQ(line.left + 1, barLeft + c.want) << "the line's centre";
            EXPECT_EQ(line.width(), COVIconBar::kResizeBand);
            env.release(bar, {c.dragTo, 200});
            EXPECT_EQ(bar.GetResizeLine(), nullptr);
            // The clamped width is both remembered as the user's choice and applied to the window.
            EXPECT_EQ(bar.GetUserThickness(), c.want);
            EXPECT_EQ(bar.windowRect().width(), c.want);
        }
    }
    // The local main window is about to go, and the application must not be left pointing at it.
    // The block above has already destroyed the bar.
    ovui::Application::instance().setMainWindow(&host);
}

// --- Hover, selection, menus and help ----------------------------------------------------------------

TEST_F(IconBarTest, TheHoverFrameShowsOnlyWhileThePointerRestsAndTheActiveItemIsSelected) {
    auto bar = Make(IconBarVertical, 0, {10, 10, 150, 300});
    AddViews(*bar, 3);
    bar->Rebuild();
    bar->SetActiveItem(0);
    const Rect active = bar->GetItem(0)->m_rectItem;
    const Rect hovered = bar->GetItem(2)->m_rectItem;
    ovui::test::Picture p = Render();
    // The active item is filled with the selection colour, the others with the bar's.
    const Point inside = InHost(*bar, {active.left + 3, active.top + 1});
    EXPECT_EQ(p.pixel(inside.x, inside.y), Color{kSelectBk});
    // One pixel on the left edge of item 2 is followed through the test: the bar's colour at
    // first, the highlight while the item is hovered, and the bar's colour again afterwards.
    const Point frame = InHost(*bar, {hovered.left, hovered.top + hovered.height() / 2});
    EXPECT_EQ(p.pixel(frame.x, frame.y), Color{kBarBk});
    env.move(*bar, Centre(hovered));
    EXPECT_EQ(bar->GetHoverItem(), 2);
    p = Render();
    EXPECT_EQ(p.pixel(frame.x, frame.y), Color{kHighlight});
    // The pointer moves away without a message to the bar: the idle pass takes the frame away.
    env.setCursorPos(host.clientToScreen(Point{600, 500}));
    EXPECT_EQ(mgr.DispatchIdle(0), 0);
    EXPECT_EQ(bar->GetHoverItem(), -1);
    p = Render();
    EXPECT_EQ(p.pixel(frame.x, frame.y), Color{kBarBk});
    // Without the focus in the main window no item is hovered.
    ovui::Window::clearFocus();
    // The bar does receive this mouse move, so it is the missing focus alone that keeps item 2
    // from being hovered.
    env.move(*bar, Centre(hovered));
    EXPECT_EQ(bar->GetHoverItem(), -1);
}

TEST_F(IconBarTest, AnItemsMenuGoesToTheMainWindowAndHelpNamesTheItem) {
    auto bar = Make(IconBarHorizontal, 1, {0, 0, 500, 30});
    bar->AddScreenItem("Accounts", "", "", "Accounts Screen", 4711);
    bar->AddScreenItem("Contacts", "", "", "Contacts Screen", 0);
    // The answer is the new entry's position in that item's menu, so 0 and then 1, or -1 for an
    // item the bar does not have. Here only items 0 and 1 exist.
    EXPECT_EQ(bar->AddViewMenu(0, "Open", 19001, "", ""), 0);
    EXPECT_EQ(bar->AddViewMenu(0, "Print", 19002, "", ""), 1);
    EXPECT_EQ(bar->AddViewMenu(5, "Nowhere", 19003, "", ""), -1);
    bar->Rebuild();
    std::vector<std::string> shown;
    // A popup menu is modal, so the answer has to be in place before the click. The handler reads
    // the entries while the menu is open and chooses Print by returning its command.
    env.modal.answer(ovui::ModalKind::PopupMenu, "menu", [&](ovui::ModalRequest&) -> intptr_t {
        for (const auto& item : ovui::MenuService::trackedMenu()->items()) shown.push_back(item.text);
        return 19002;
    });
    env.log().clear();
    env.rightClick(*bar, Centre(bar->GetItem(0)->m_rectItem));
    env.pump();
    EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Print"}));
    int toMain = 0;
    // The command has to be posted to the main window and not to the bar. Counting the posts
    // instead of looking for one also catches a command that is sent twice.
    for (const auto& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND && e.hwnd == host.id() &&
            ovui::loWord(e.wParam) == 19002)
            ++toMain;
    EXPECT_EQ(toMain, 1);
    // An item without entries shows no menu.
    env.rightClick(*bar, Centre(bar->GetItem(1)->m_rectItem));
    // The one request is that of the first right click; the second has added none.
    EXPECT_EQ(env.modal.requests.size(), 1u);
    const auto help = [&](Point p) { return uint32_t(bar->sendMessage(ovui::WM_HELPHITTEST, 0, ovui::makeLParam(p.x, p.y))); };
    EXPECT_EQ(help(Centre(bar->GetItem(0)->m_rectItem)), 4711u);
    // An item with help id 0 gives the same answer as a point beside the items, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(help(Centre(bar->GetItem(1)->m_rectItem)), COVIconBar::kNoItemHelp);
    EXPECT_EQ(help({495, 15}), COVIconBar::kNoItemHelp);
}

// --- The picture -------------------------------------------------------------------------------

TEST_F(IconBarTest, BothBarsWithCategoriesInThePicture) {
    TestMainWindow main;
    COVFrameMgr frameMgr;
    MakeMain(main, frameMgr, {0, 0, 800, 500});
    {
        auto madeScreens = Docked(frameMgr, main, ovui::DockSide::Top, IconBarHorizontal, IconBarBitmaps, 1, 0);
        COVIconBar& screens = *madeScreens;
        for (const char* caption : {"Accounts", "Contacts", "Orders"})
            screens.AddScreenItem(caption, "", "", (std::string(caption) + " Screen").c_str(), 0);
        screens.Rebuild();
        screens.SetWidth(28);
        auto madeViews = Docked(frameMgr, main, ovui::DockSide::Left, IconBarVertical, IconBarNoBitmaps, 0, 1);
        COVIconBar& views = *madeViews;
        // The spaces at both ends are dropped, while the text is otherwise kept as given.
        views.SetTitleText("  Contacts  ");
        EXPECT_EQ(views.GetTitleText(), "Contacts");
        views.AddViewItem("Home", "", "", "Home View", "", 0);
        views.AddViewItem("All Contacts", "", "", "All Contacts View", "Lists", 0);
        views.AddViewItem("My Contacts", "", "", "My Contacts View", "Lists", 0);
        views.AddViewItem("Addresses", "", "", "Address View", "Details", 0);
        views.Rebuild();
        views.SetWidth(150);
        screens.SetActiveItemCaption("Contacts");
        // Choosing the view by its name also opens the Lists category it sits in, which the
        // picture shows further down.
        views.SetActiveItemObject("My Contacts View");
        env.pump();
        const ovui::test::Picture p = ovui::test::Env::render(main);
        // Reads the picture at a point given in a bar's client coordinates. The point is taken by
        // value because mapPoints changes it in place.
        const auto at = [&](const COVIconBar& bar, Point point) {
            ovui::Window::mapPoints(&bar, &main, &point, 1);
            return p.pixel(point.x, point.y);
        };
        // The active screen item is selected; its picture's grey is the bar's colour, left out.
        const COVIconBarItem* contacts = screens.GetItem(1);
        ASSERT_TRUE(contacts->m_bPlaced);
        EXPECT_EQ(at(screens, {contacts->m_rectItem.left + 1, contacts->m_rectItem.top + 1}), Color{kSelectBk});
        // Three points in the 16 pixel picture tell whether it was drawn correctly: its corner
        // lets the selection colour through, its centre is white and the point 2 pixels in is dark
        // blue. They are offsets into the picture, so its width is asserted before they are read.
        const Rect icon = contacts->m_rectIcon;
        ASSERT_EQ(icon.width(), 16);
        EXPECT_EQ(at(screens, {icon.left, icon.top}), Color{kSelectBk});
        EXPECT_EQ(at(screens, {icon.left + 8, icon.top + 8}), Color::rgb(255, 255, 255));
        EXPECT_EQ(at(screens, {icon.left + 2, icon.top + 2}), Color::rgb(0, 0, 128));
        const COVIconBarItem* accounts = screens.GetItem(0);
        EXPECT_EQ(at(screens, {accounts->m_rectItem.left + 1, accounts->m_rectItem.top + 1}), Color{kBarBk});
        // The view bar: its title, the expanded category and its children's band, the other
        // category collapsed.
        EXPECT_EQ(at(views, {views.GetTitleRect().left + 2, views.GetTitleRect().top + 1}), Color{kTitleBk});
        // Home is item 0, Lists 1 with its children 2 and 3, and Details 4 with Addresses
        // collapsed behind it.
        const COVIconBarItem* lists = views.GetItem(1);
        const COVIconBarItem* mine = views.GetItem(3);
        const COVIconBarItem* details = views.GetItem(4);
        ASSERT_EQ(lists->m_strCaption, "Lists");
        EXPECT_TRUE(lists->m_bExpanded);
        EXPECT_EQ(at(views, {lists->m_rectItem.left + 1, lists->m_rectItem.top + 1}), Color{kSelectBk});
        EXPECT_EQ(at(views, {views.GetItemsRect().left + 4, mine->m_rectItem.top + 2}), Color{kSelectBk});
        EXPECT_EQ(at(views, {mine->m_rectItem.left + 1, mine->m_rectItem.top + 1}), Color{kSelectBk});
        EXPECT_FALSE(details->m_bExpanded);
        EXPECT_EQ(at(views, {details->m_rectItem.left + 1, details->m_rectItem.top + 1}), Color{kBarBk});
        SaveAndReadBack(p, "icon-bars");
    }
    ovui::Application::instance().setMainWindow(&host);
}

}  // namespace
}  // namespace uiframe::test
