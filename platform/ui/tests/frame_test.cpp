/*
 * Checks how a main frame passes commands along, translates accelerators, asks for help, lays out
 * its bars and updates them at idle time. The fixture puts one active child frame with a view and
 * a document inside the main frame, so that every stop on the command route has a handler that can
 * be switched on. The shared journal then shows who answered, and window rectangles show the
 * layout.
 */
#include <gtest/gtest.h>

#include "platform/ui/control_bar.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

class Frame : public ::testing::Test, public FrameFixture {
public:
    void SetUp() override {
        ASSERT_TRUE(child.make(&ws()));
        doc.handles.journal = &journal;
        child.view.setDocument(&doc);
        ws().mdiActivate(&child);
        // Activating the child wrote entries of its own; clearing them lets the tests compare the
        // journal exactly.
        journal.clear();
    }
    NoteChild child{journal, "child"};
    NoteDocument doc{journal};
};

TEST_F(Frame, ACommandGoesViewDocumentChildFrameMainFrameApplication) {
    struct Case {
        std::vector<Handles*> handlers;  // every one of them handles the command
        const char* winner;
    };
    Handles* view = &child.view.handles;
    Handles* d = &doc.handles;
    Handles* c = &child.handles;
    Handles* m = &frame.handles;
    Handles* a = &app.handles;
    const Case cases[] = {
        {{view, d, c, m, a}, "viewchild"},
        {{d, c, m, a}, "doc"},
        {{c, m, a}, "child"},
        {{m, a}, "main"},
        {{a}, "app"},
    };
    for (const Case& k : cases) {
        // Handlers left over from the case before are switched off first. Each case then lacks the
        // earliest handler of the one before, so the next stop on the route must win.
        for (Handles* h : {view, d, c, m, a}) h->command = 0;
        for (Handles* h : k.handlers) h->command = 15304;
        journal.clear();
        frame.postMessage(WM_COMMAND, makeWParam(15304, 0), 0);
        env.pump();
        // A single entry also shows that the route ends at the first handler, although the later
        // ones would accept the command too.
        EXPECT_EQ(journal, Journal{std::string(k.winner) + ":command 15304"});
    }
}

TEST_F(Frame, AcceleratorsUseTheActiveDocumentsTableBeforeTheFrames) {
    // The documents' table of the pack, copied with Alt + a letter added, as the document window does.
    std::string error;
    auto pack = ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    std::vector<AccelEntry> entries = Resources::loadAccelTable("VELDOC_ACCEL_TBL").entries();
    ASSERT_EQ(entries.size(), 3u);
    entries.push_back({FVIRTKEY | FALT, 'X', 15317});
    doc.table = AccelTable::create(entries);
    // Ctrl+Tab is in this table as 15310 and in the document's as 15315, so the number in the
    // journal tells which table translated the key.
    AccelTable own = AccelTable::create({{FVIRTKEY | FCONTROL, VK_TAB, 15310}, {FVIRTKEY, VK_F1 + 4, 15311}});
    frame.setAccelTable(&own);
    doc.handles.command = 15315;
    frame.handles.command = 15310;
    child.view.setFocus();
    env.key(VK_TAB, kCtrl);
    EXPECT_EQ(journal, Journal{"doc:command 15315"});
    // Alt + a letter arrives as a system key.
    doc.handles.command = 15317;
    journal.clear();
    env.key('X', kAlt);
    EXPECT_EQ(journal, Journal{"doc:command 15317"});
    // Shift too must match exactly: Ctrl+Shift+Tab is the other entry.
    doc.handles.command = 15316;
    journal.clear();
    env.key(VK_TAB, kCtrl | kShift);
    EXPECT_EQ(journal, Journal{"doc:command 15316"});
    // Without a document table the frame's own translates.
    doc.table = AccelTable();
    journal.clear();
    env.key(VK_TAB, kCtrl);
    EXPECT_EQ(journal, Journal{"main:command 15310"});
    EXPECT_TRUE(child.view.handles.command == 0);
}

TEST_F(Frame, HelpCommandsEnterContextHelpOrAskTheFocusChain) {
    frame.sendMessage(WM_COMMAND, makeWParam(ID_CONTEXT_HELP, 0), 0);
    EXPECT_TRUE(Application::contextHelpMode());
    // The mode belongs to the application, so it has to be left before the next command is tried.
    Application::exitContextHelpMode();
    child.view.setFocus();
    frame.sendMessage(WM_COMMAND, makeWParam(ID_HELP, 0), 0);
    // Nobody answers in this tree: the ask reached the frame and stopped.
    EXPECT_EQ(env.log().count(Log::Entry::Sent, WM_COMMANDHELP), 4);  // view, child, workspace, frame
}

TEST_F(Frame, BarsDockInRowsAndTheWorkspaceGetsTheRest) {
    ThickBar top1(journal, "top1", 24), top2(journal, "top2", 30), status(journal, "status", 20),
        message(journal, "message", 18), left(journal, "left", 80);
    // Every bar must be a child of the frame before it is docked.
    for (ThickBar* b : {&top1, &top2, &status, &message, &left}) ASSERT_TRUE(b->make(frame));
    frame.dockControlBar(&top1, DockSide::Top);
    frame.dockControlBar(&top2, DockSide::Top);
    frame.dockControlBar(&status, DockSide::Bottom);
    frame.dockControlBar(&message, DockSide::Bottom);
    frame.dockControlBar(&left, DockSide::Left);
    const Rect client = frame.clientRect();
    EXPECT_EQ(top1.windowRect(), frame.clientToScreen(Rect{0, 0, client.right, 24}));
    EXPECT_EQ(top2.windowRect(), frame.clientToScreen(Rect{0, 24, client.right, 54}));
    // Bars at the bottom stack upwards: status takes the lowest 20 pixels, and message lies above
    // it from 38 to 20 pixels above the edge, as 20 + 18 = 38.
    EXPECT_EQ(status.windowRect(), frame.clientToScreen(Rect{0, client.bottom - 20, client.right, client.bottom}));
    EXPECT_EQ(message.windowRect(),
              frame.clientToScreen(Rect{0, client.bottom - 38, client.right, client.bottom - 20}));
    // The left bar gets only the height that the rows leave: from 24 + 30 = 54 down to 38 above
    // the bottom.
    EXPECT_EQ(left.windowRect(), frame.clientToScreen(Rect{0, 54, 80, client.bottom - 38}));
    EXPECT_EQ(ws().windowRect(), frame.clientToScreen(Rect{80, 54, client.right, client.bottom - 38}));
    // A bar's thickness changes: the layout follows when recalculated.
    left.thickness = 100;
    // Setting the field alone moves nothing; the frame asks the bars for their sizes again here.
    frame.recalcLayout();
    EXPECT_EQ(ws().windowRect().left, frame.clientToScreen(Point{100, 0}).x);
    // Hidden at once without delay; with delay at the next idle.
    frame.showControlBar(&top2, false, false);
    EXPECT_FALSE(top2.isVisible());
    EXPECT_EQ(ws().windowRect().top, frame.clientToScreen(Point{0, 24}).y);
    frame.showControlBar(&top2, true, true);
    // The delayed request has only been recorded so far, and the layout changes with it in the
    // idle pass.
    EXPECT_FALSE(top2.isVisible());
    env.idle();
    EXPECT_TRUE(top2.isVisible());
    EXPECT_EQ(ws().windowRect().top, frame.clientToScreen(Point{0, 54}).y);
}

TEST_F(Frame, BarsUpdateTheirCommandsAtIdleCountZeroAndWhenTheFrameIsFirstShown) {
    // A separate journal keeps the second frame's entries apart from the fixture's.
    Journal j;
    NoteFrame hidden(j);
    ASSERT_TRUE(hidden.create("second", {0, 0, 400, 300}));
    ThickBar bar(j, "bar", 20);
    ASSERT_TRUE(bar.make(hidden));
    hidden.dockControlBar(&bar, DockSide::Top);
    hidden.handles.command = 15312;  // a command handler but no update handler
    // The first showing updates the bar without waiting for idle time. The command has a handler
    // that refuses updates, and the note reads "disabled auto" because the frame passed disable as
    // true.
    hidden.show(SW_SHOW);
    EXPECT_EQ(j, Journal{"bar:update disabled auto"});
    hidden.show(SW_HIDE);
    hidden.show(SW_SHOW);
    EXPECT_EQ(j.size(), 1u);
    frame.setAccelTable(nullptr);
    // Idle updates go to the application's main window, so the second frame has to take that place
    // for a moment.
    Application::instance().setMainWindow(&hidden);
    env.idle();
    EXPECT_EQ(j.size(), 2u);  // count 0 only
    // The second frame is a local about to be destroyed; the fixture's frame must be the main
    // window again before that.
    Application::instance().setMainWindow(&frame);
}

}  // namespace
}  // namespace ovui::test
