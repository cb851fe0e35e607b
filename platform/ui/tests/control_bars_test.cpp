/*
 * Lays out and renders status bars and dialog bars inside a frame, and one status bar in a plain
 * window. Strings and dialog templates come from an in-memory resource table that SetUp fills
 * before each test, so pane texts, tips and bar sizes can be compared with known values. Docking a
 * bar moves both the bars already there and the workspace, which is why the tests read rectangles
 * back only after the last change. Painting is checked through single pixels of rendered pictures.
 */
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_bar.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/frame_fixture.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

constexpr uint32_t kRecords = 30201, kMode = 30202, kArrows = 30203;
constexpr uint16_t kBarTemplate = 30210, kDialogTemplate = 30211;
const Color kBarBrush = Color::rgb(40, 90, 160);

// Lets a test ask for hits and tips by point, and paints owner-drawn panes in a colour that a
// pixel check can recognise.
class TestStatusBar : public StatusBar {
public:
    std::vector<std::pair<uint32_t, Rect>> drawn;
    ToolHit hitAt(Point p) { return onToolHitTest(p); }
    std::string tipAt(Point p) {
        std::string text;
        const ToolHit hit = onToolHitTest(p);
        // An empty result can mean a miss (hit id 0), a refused text or an empty tip.
        return hit.id && onToolTipText(hit, text) ? text : std::string();
    }
    void drawItem(DrawItem& item) override {
        drawn.push_back({item.itemId, item.rc});
        item.painter.fillRect(item.rc, Color::rgb(200, 40, 40));
    }
};

class TestDialogBar : public DialogBar {
public:
    // The client area as onCreate sees it, kept because docking later stretches the bar to the
    // frame's width.
    Rect atCreate;

protected:
    bool onCreate() override {
        atCreate = clientRect();
        return true;
    }
    ColorSpec onCtlColor(Window* child, int ctlType) override {
        ColorSpec spec = DialogBar::onCtlColor(child, ctlType);
        // Only the bar's own background gets the test brush; the colours of its child controls
        // stay as DialogBar chose them.
        if (ctlType == CTLCOLOR_DLG) spec.brush = Brush(kBarBrush);
        return spec;
    }
};

void addResources(MemoryResources& res) {
    // The text before the line break is shown in the pane and the text after it is the tip, so one
    // string serves both.
    res.addString(kRecords, "Record 000 of 000\nRecords in the list");
    res.addString(kMode, "EDIT\nThe editing mode");
    res.addString(kArrows, "<>");
    ov::DialogTemplate bar;
    bar.id = kBarTemplate;
    bar.cx = 400;
    bar.cy = 32;
    bar.style = WS_CHILD;
    bar.items = {{1, "Button", "New", {4, 4, 64, 28}, WS_CHILD | WS_VISIBLE, 0},
                 {2, "Button", "Query", {68, 4, 128, 28}, WS_CHILD | WS_VISIBLE, 0}};
    res.table().dialogs.push_back(bar);
    ov::DialogTemplate dlg;
    dlg.id = kDialogTemplate;
    dlg.cx = 240;
    dlg.cy = 90;
    dlg.style = WS_CHILD | WS_VISIBLE;
    dlg.fontFace = "MS Sans Serif";
    dlg.fontPointTenths = 80;
    dlg.items = {{10, "Static", "Account name:", {8, 12, 100, 28}, WS_CHILD | WS_VISIBLE, 0},
                 {11, "Edit", "Harbour Lights", {104, 8, 232, 30}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE},
                 {1, "Button", "OK", {80, 56, 156, 82}, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
                 {2, "Button", "Cancel", {160, 56, 232, 82}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}};
    res.table().dialogs.push_back(dlg);
    res.enter();
}

// FrameFixture supplies the frame, the workspace behind ws() and the journal; res is a member so
// that the resources last as long as the test body.
class Bars : public ::testing::Test, public FrameFixture {
public:
    void SetUp() override { addResources(res); }
    MemoryResources res;
};

TEST_F(Bars, StatusBarPanesComeFromTheirStringsAndTheStretchPaneTakesTheRest) {
    TestStatusBar bar;
    ASSERT_TRUE(bar.create(&frame));
    // ID_SEPARATOR brings no string, so pane 0 starts empty; the other panes take both their id
    // and their text from the resource strings.
    bar.setIndicators({ID_SEPARATOR, kRecords, kMode});
    frame.dockControlBar(&bar, DockSide::Bottom);
    ASSERT_EQ(bar.paneCount(), 3);
    EXPECT_EQ(bar.getPaneText(0), "");
    EXPECT_EQ(bar.getPaneText(1), "Record 000 of 000");  // the rest is the tip
    EXPECT_EQ(bar.commandToIndex(kMode), 2);
    EXPECT_EQ(bar.commandToIndex(12345), -1);
    uint32_t id = 0, style = 0;
    int width = 0;
    ASSERT_TRUE(bar.getPaneInfo(0, id, style, width));
    // The leading separator becomes the pane without borders that takes up the spare width.
    EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH);
    ASSERT_TRUE(bar.getPaneInfo(2, id, style, width));
    EXPECT_EQ(id, kMode);
    EXPECT_EQ(bar.getPaneText(2), "EDIT");
    // The width kept for a pane is that of its text alone. Edges and margins are added in the
    // layout, as the check on r1 shows: a width of 100 gives a rectangle of 100 + 2 * (kPaneEdge +
    // kTextMargin).
    EXPECT_EQ(width, System::defaultFont().textExtent("EDIT").cx);
    // With three panes the valid indexes are 0 to 2; index 3 makes getPaneInfo fail and
    // getItemRect return an empty rectangle.
    EXPECT_FALSE(bar.getPaneInfo(3, id, style, width));
    // The bar's height is the font's with its borders; it spans the frame's bottom.
    const int cy = System::defaultFont().metrics().height + StatusBar::kTopBorder + 2 * StatusBar::kPaneEdge;
    EXPECT_EQ(bar.calcFixedLayout(true, true).cy, cy);
    const Rect client = frame.clientRect();
    EXPECT_EQ(bar.windowRect(), frame.clientToScreen(Rect{0, client.bottom - cy, client.right, client.bottom}));
    // Fixed panes at the right, the stretch pane before them.
    ASSERT_TRUE(bar.setPaneInfo(1, kRecords, SBPS_POPOUT, 100));
    // These are read after setPaneInfo because the new width of pane 1 moves its own left edge and
    // with it the right edge of the stretch pane.
    const Rect r0 = bar.getItemRect(0), r1 = bar.getItemRect(1), r2 = bar.getItemRect(2);
    EXPECT_EQ(r2.right, client.right);
    EXPECT_EQ(r1.width(), 100 + 2 * (StatusBar::kPaneEdge + StatusBar::kTextMargin));
    EXPECT_EQ(r1.left, r0.right + StatusBar::kPaneGap);
    EXPECT_EQ(r0.left, 0);
    EXPECT_EQ(r0.top, StatusBar::kTopBorder);
    EXPECT_EQ(bar.getItemRect(3), Rect{});
    // Tips over the panes: the text after the string's line break.
    EXPECT_EQ(bar.tipAt({r1.left + 3, r1.top + 3}), "Records in the list");
    EXPECT_EQ(bar.tipAt({r2.left + 3, r2.top + 3}), "The editing mode");
    // The hit carries the whole pane's rectangle and not just the point.
    EXPECT_EQ(bar.hitAt({r2.left + 3, r2.top + 3}).rect, r2);
    EXPECT_EQ(bar.tipAt({r0.left + 3, r0.top + 3}), "");
}

TEST_F(Bars, StatusBarTextUpdatesAndOwnerDrawnPanesReachTheBarsDrawItem) {
    TestStatusBar bar;
    ASSERT_TRUE(bar.create(&frame));
    bar.setIndicators({ID_SEPARATOR, kArrows});
    frame.dockControlBar(&bar, DockSide::Bottom);
    bar.setPaneStyle(1, SBPS_OWNERDRAW);
    // Painting now clears the invalid area left by creation and docking, so the checks below see
    // only what setPaneText does.
    bar.updateWindow();
    EXPECT_FALSE(bar.hasInvalidArea());
    bar.setPaneText(0, "Ready", false);
    // With false as the last argument the text is stored without asking for a repaint.
    EXPECT_FALSE(bar.hasInvalidArea());
    bar.setPaneText(0, "Querying", true);
    EXPECT_TRUE(bar.hasInvalidArea());
    EXPECT_EQ(bar.getPaneText(0), "Querying");
    // Drops what earlier painting recorded, so that exactly one entry from the render below is
    // expected.
    bar.drawn.clear();
    Picture p = Env::render(bar);
    ASSERT_EQ(bar.drawn.size(), 1u);
    // The item id is the pane's index, 1, and not its command id kArrows.
    EXPECT_EQ(bar.drawn[0].first, 1u);
    const Rect r1 = bar.getItemRect(1);
    // The owner gets the pane without its edge on all four sides, so filling the whole item leaves
    // the border intact.
    EXPECT_EQ(bar.drawn[0].second, (Rect{r1.left + StatusBar::kPaneEdge, r1.top + StatusBar::kPaneEdge,
                                          r1.right - StatusBar::kPaneEdge, r1.bottom - StatusBar::kPaneEdge}));
    EXPECT_EQ(p.pixel(r1.left + 4, r1.top + 4), Color::rgb(200, 40, 40));
    // The bottom left corner lies outside the rectangle given to drawItem, so this pixel comes
    // from the bar's own edge drawing.
    EXPECT_EQ(p.pixel(r1.left, r1.bottom - 1), System::sysColor(COLOR_BTNHIGHLIGHT));  // sunken edge
}

TEST_F(Bars, StatusBarIsBottomMostAndWorksInAPlainWindow) {
    ThickBar message(journal, "message", 18);
    ASSERT_TRUE(message.make(frame));
    frame.dockControlBar(&message, DockSide::Bottom);
    StatusBar status;
    ASSERT_TRUE(status.create(&frame));
    status.setIndicators({ID_SEPARATOR});
    // Docked after the message bar and still placed below it: from the bottom up come the status
    // bar with height cy, the message bar with 18, and then the workspace.
    frame.dockControlBar(&status, DockSide::Bottom);
    const int cy = status.calcFixedLayout(true, true).cy;
    const Rect client = frame.clientRect();
    EXPECT_EQ(status.windowRect().bottom, frame.clientToScreen(Point{0, client.bottom}).y);
    EXPECT_EQ(message.windowRect().bottom, frame.clientToScreen(Point{0, client.bottom - cy}).y);
    EXPECT_EQ(ws().windowRect().bottom, frame.clientToScreen(Point{0, client.bottom - cy - 18}).y);
    // A preview window places its own status bar.
    Probe plain(journal, "plain");
    ASSERT_TRUE(plain.make(nullptr, {0, 0, 600, 200}));
    StatusBar own;
    ASSERT_TRUE(own.create(&plain));
    own.setIndicators({ID_SEPARATOR, kMode});
    // No frame lays this bar out, so the test gives it the bottom cy rows of the 200 high window
    // itself.
    own.moveWindow({0, 200 - cy, 600, 200});
    EXPECT_EQ(own.getItemRect(1).right, 600);
    // Narrower than the panes: the stretch pane keeps its own width.
    own.moveWindow({0, 200 - cy, 200, 200});
    // The stretch pane does not shrink below 1280 / 4 = 320 plus its edges and margins, so here it
    // is wider than the 200 wide bar and runs past its right end.
    EXPECT_EQ(own.getItemRect(0).width(), 1280 / 4 + 2 * (StatusBar::kPaneEdge + StatusBar::kTextMargin));
    EXPECT_EQ(own.parent(), &plain);
}

TEST_F(Bars, DialogBarIsSizedFromItsTemplateAndErasesWithDialogColouring) {
    TestDialogBar bar;
    ASSERT_TRUE(bar.create(&frame, kBarTemplate, DockSide::Top, 0xE805));
    EXPECT_EQ(bar.atCreate, (Rect{0, 0, 400, 32}));
    EXPECT_EQ(bar.templateSize(), (Size{400, 32}));
    EXPECT_EQ(bar.calcFixedLayout(false, true), (Size{400, 32}));
    // The first argument asks for stretching and the second for a horizontal bar: the stretched
    // direction becomes 32767 and the other keeps the template's size. Unstretched, the result is
    // the plain 400 by 32.
    EXPECT_EQ(bar.calcFixedLayout(true, true), (Size{32767, 32}));
    EXPECT_EQ(bar.calcFixedLayout(true, false), (Size{400, 32767}));
    EXPECT_EQ(bar.dockSide(), DockSide::Top);
    // Creation alone sets the side and the control id, and it also docks the bar: no
    // dockControlBar call is made before the window rectangles are checked.
    EXPECT_EQ(bar.controlId(), 0xE805u);
    ASSERT_NE(bar.childFromControlId(2), nullptr);
    EXPECT_EQ(bar.childFromControlId(2)->text(), "Query");
    // Docked in its frame: the workspace starts below it.
    EXPECT_EQ(bar.windowRect(), frame.clientToScreen(Rect{0, 0, frame.clientRect().right, 32}));
    EXPECT_EQ(ws().windowRect().top, frame.clientToScreen(Point{0, 32}).y);
    Picture p = Env::render(bar);
    // The template's buttons end at x 128, so x 200 shows bare background and with it the brush
    // from onCtlColor.
    EXPECT_EQ(p.pixel(200, 16), kBarBrush);
    // An unknown template makes nothing.
    DialogBar none;
    EXPECT_FALSE(none.create(&frame, 1, DockSide::Top, 0xE806));
}

TEST_F(Bars, PictureOfAFrameWithAStatusBarAndADialog) {
    StatusBar status;
    ASSERT_TRUE(status.create(&frame));
    status.setIndicators({ID_SEPARATOR, kRecords, kMode});
    // Replaces the texts taken from the strings; kMode keeps its "EDIT".
    status.setPaneText(0, "Ready");
    status.setPaneText(1, "Record 3 of 12");
    frame.dockControlBar(&status, DockSide::Bottom);
    TestDialogBar bar;
    ASSERT_TRUE(bar.create(&frame, kBarTemplate, DockSide::Top, 0xE805));
    ChildFrame popup;
    const Rect r{40, 30, 300, 166};
    ASSERT_TRUE(popup.create(&ws(), "Account", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_BORDER, &r));
    ws().mdiActivate(&popup);
    std::string error;
    // The icon loaded below is not among the resources of addResources, so a pack is loaded first
    // and held until the test ends.
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    popup.setIcon(Resources::loadIcon(128));
    Dialog dlg(kDialogTemplate);
    ASSERT_TRUE(dlg.createModeless(&popup));
    Picture p = Env::render(frame);
    // The status text sits in the bottom row, the dialog's face inside the popup.
    const Point dlgAt = frame.screenToClient(dlg.clientToScreen(Point{4, 40}));
    // The point at x 4 is left of the template's items, which start at x 8, so it shows the
    // dialog's face and no control.
    EXPECT_EQ(p.pixel(dlgAt.x, dlgAt.y), System::sysColor(COLOR_BTNFACE));
    const Point statusAt = frame.screenToClient(status.clientToScreen(Point{status.clientRect().right - 1, 0}));
    EXPECT_EQ(p.pixel(statusAt.x, statusAt.y), System::sysColor(COLOR_BTNFACE));
    EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/frame-status-dialog.png", error)) << error;
}

}  // namespace
}  // namespace ovui::test
