// An applet becoming active or inactive: the record position text and scroll bar, whether
// leaving writes the record and clears the undo list, a refused write, and the applet menu.
#include <gtest/gtest.h>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

using Move = COVFrame::ThumbMove;

// TrackRange and ThumbTarget take plain numbers, so no session is needed. A negative record number
// counts back from the end, and the range is then negative too, with -1 as its upper end.
TEST(TrackText, ScrollRangesAndThumbReleases) {
    struct Range {
        long r, n;
        int exact;
        int member, low, high;
    };
    // The third column says whether the total is exact. With 25 rows and an open total, the
    // positive range runs to 28, three past the known rows, while the negative one gains a single
    // step, down to -26. An empty set gives low 1 above high 0, a range with no position in it.
    const Range ranges[] = {
        {5, 25, 1, 25, 1, 25},
        {5, 25, 0, 25, 1, 28},  // an unknown total leaves room beyond it
        {-3, 25, 1, -25, -25, -1},
        {-3, 25, 0, -25, -26, -1},
        {0, 0, 1, 0, 1, 0},
    };
    for (const Range& c : ranges) {
        SCOPED_TRACE(std::to_string(c.r) + " of " + std::to_string(c.n) + (c.exact ? "" : "+"));
        // No row expects 99, so an output that TrackRange leaves unwritten fails the comparison.
        int member = 99, low = 99, high = 99;
        COVFrame::TrackRange(c.r, c.n, c.exact, member, low, high);
        EXPECT_EQ(member, c.member);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    struct Thumb {
        int p, range, exact;
        Move move;
    };
    // The same position can mean different moves. At 25 of 25 the thumb is at Last when the total
    // is exact, but on an ordinary row when it is open, where Last sits at 28, the end of the
    // widened range. On the negative side the open range starts at -26, which means First, and -27
    // falls below it and asks for Previous.
    const Thumb thumbs[] = {
        {1, 25, 1, Move::First},     {25, 25, 1, Move::Last},      {25, 25, 0, Move::Row},
        {28, 25, 0, Move::Last},     {26, 25, 1, Move::NextSet},   {10, 25, 0, Move::Row},
        {-1, -25, 1, Move::Last},    {-25, -25, 1, Move::First},   {-26, -25, 0, Move::First},
        {-27, -25, 0, Move::Previous}, {-10, -25, 1, Move::Row},
    };
    for (const Thumb& c : thumbs) {
        SCOPED_TRACE(std::to_string(c.p) + " in " + std::to_string(c.range));
        EXPECT_EQ(COVFrame::ThumbTarget(c.p, c.range, c.exact), c.move);
    }
}

TEST(Activation, LeavingAnAppletWritesAndClearsUndoByTheOtherApplet) {
    using Facts = COVFrame::DeactivationFacts;
    // Starts each case from another applet that has a component, so a row names just the facts
    // that differ from that.
    auto facts = [](auto set) {
        Facts f;
        f.other = true;
        f.otherHasBusComp = true;
        set(f);
        return f;
    };
    struct Case {
        const char* what;
        Facts facts;
        int commit, clear;
    };
    // Several rows show which fact wins. Kind 1 alone gives commit 0 and clear 1, but a chart or a
    // pending delete turns the commit back on, and being this component's undo component reverses
    // the pair to 1 and 0.
    const Case cases[] = {
        {"no other applet", Facts{}, 1, 1},
        {"an applet without a component", facts([](Facts& f) { f.otherHasBusComp = false; }), 1, 1},
        {"a chart", facts([](Facts& f) { f.otherIsChart = true; f.otherKind = 1; }), 1, 1},
        {"the same component", facts([](Facts& f) { f.sameBusComp = true; }), 0, 0},
        {"a pending delete", facts([](Facts& f) { f.pendingDelete = true; f.otherKind = 1; }), 1, 1},
        {"kind 0", facts([](Facts& f) { f.otherKind = 0; }), 1, 1},
        {"kind 1", facts([](Facts& f) { f.otherKind = 1; }), 0, 1},
        {"kind 2 of this component", facts([](Facts& f) { f.otherKind = 2; f.iAmOthersUndo = true; }), 0, 0},
        {"kind 3", facts([](Facts& f) { f.otherKind = 3; }), 1, 1},
        {"this component's undo component", facts([](Facts& f) { f.otherKind = 1; f.otherIsMyUndo = true; }), 1, 0},
        {"hosted by this popup, not committing", facts([](Facts& f) { f.popupHostsOtherWithoutCommit = true; }), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to -1, which no row expects, so that a result the rule does not write is noticed.
        int commit = -1, clear = -1;
        COVFrame::DeactivationRule(c.facts, commit, clear);
        EXPECT_EQ(commit, c.commit);
        EXPECT_EQ(clear, c.clear);
    }
}

class AppletActivation : public UiSampleSession {};

TEST_F(AppletActivation, TheActiveAppletShowsItsPositionAndItsScrollBarMovesTheRecord) {
    auto* frame = dynamic_cast<COVTestActionFrame*>(Build("Recording Entry View"));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(StatusText(1), "1 of 3");  // shown as the applet became active
    // The contacts of the first account: one.
    env.click(*Editor(Frame("Contact Entry Applet"), "Last Name")->GetSubEdit(), {4, 4});
    EXPECT_EQ(StatusText(1), "1 of 1");
    // Returning to the first applet must bring back its own position, since both applets write to
    // the same status pane.
    env.click(*Editor(frame, "Name")->GetSubEdit(), {4, 4});
    EXPECT_EQ(StatusText(1), "1 of 3");
    ovui::ScrollBar* bar = frame->AddScrollBar();
    ASSERT_NE(bar, nullptr);
    frame->UpdateTrackText(2);
    std::string track;
    frame->GetTrackText(track);
    EXPECT_EQ(track, "1 of 3");
    EXPECT_EQ(StatusText(1), "1 of 3");
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->getPos(), 1);
    // Mode 1 (inactive) shows no text.
    frame->UpdateTrackText(1);
    frame->GetTrackText(track);
    EXPECT_EQ(track, "");

    // Packs the scroll code and the thumb position into one parameter and names the bar by its
    // control id in the other. The position matters for the thumb codes, so the other calls pass
    // 0.
    auto scroll = [&](uint32_t code, int pos) {
        frame->sendMessage(ovui::WM_VSCROLL, ovui::makeWParam(code, static_cast<uint32_t>(pos)), static_cast<intptr_t>(bar->id()));
    };
    // Mode 2 puts the position back after the mode 1 update above emptied the text.
    frame->UpdateTrackText(2);
    scroll(ovui::SB_LINEDOWN, 0);
    scroll(ovui::SB_PAGEUP, 0);
    scroll(ovui::SB_BOTTOM, 0);
    scroll(ovui::SB_THUMBPOSITION, 1);
    scroll(ovui::SB_THUMBPOSITION, 3);
    // The bar runs from 1 to 3, so thumb releases at 1 and 3 hit its ends and are recorded as
    // First and Last rather than as moves to a row.
    EXPECT_EQ(frame->actions, (std::vector<std::string>{"Next", "PreviousSet", "Last", "First", "Last"}));
    // The thumb being dragged shows where it is; released in between, the record moves there.
    scroll(ovui::SB_THUMBTRACK, 2);
    frame->GetTrackText(track);
    EXPECT_EQ(track, "2 of 3");
    scroll(ovui::SB_THUMBPOSITION, 2);
    // Position 2 is neither end of the range, so the release selects that row, and the name field
    // proves that the record itself moved and not just the text.
    EXPECT_EQ(Editor(frame, "Name")->text(), "Harbour Supplies");
    frame->GetTrackText(track);
    EXPECT_EQ(track, "2 of 3");
    EXPECT_EQ(bar->getPos(), 2);
    EXPECT_TRUE(bar->isEnabled());

    struct Text {
        long r, n;
        int exact;
        const char* text;
    };
    // A plus sign marks a total that may still grow. Negative positions are worded by their
    // distance from the last record, which is -1 itself, so -4 reads as 3 before the end.
    const Text texts[] = {{3, 25, 1, "3 of 25"}, {3, 25, 0, "3 of 25+"}, {-1, 25, 0, "Last record"}, {-4, 25, 0, "3 before the end"}};
    for (const Text& t : texts) EXPECT_EQ(frame->PositionText(t.r, t.n, t.exact), t.text) << t.r;
    // Without a record the text says so and the bar is disabled.
    COVBusComp* bc = frame->GetBusComp();
    // The new search takes effect when the component is executed again, and no account matches it,
    // which leaves the applet without a current record.
    ASSERT_EQ(bc->SetSearchSpec("Name", "Nobody", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    frame->UpdateTrackText(2);
    frame->GetTrackText(track);
    EXPECT_EQ(track, "No record");
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(AppletActivation, LeavingForTheContactsWritesAndClearsTheUndoList) {
    auto* frame = dynamic_cast<COVTestActionFrame*>(Build("Recording Entry View"));
    ASSERT_NE(frame, nullptr);
    // Drops anything recorded while the view was built, so the list compared below holds what the
    // click alone caused.
    frame->commits.clear();
    COVFrame* contacts = Frame("Contact Entry Applet");
    env.click(*Editor(contacts, "Last Name")->GetSubEdit(), {4, 4});
    EXPECT_EQ(mgr->GetActiveFrame(), contacts);
    // One entry with the value 1 means a single deactivation that asked for the write. The flag on
    // the next line is the separate decision about the undo list.
    EXPECT_EQ(frame->commits, std::vector<int>{1});
    EXPECT_EQ(frame->GetClearUndoOnActivation(), 1);
}

TEST_F(AppletActivation, ARecordThatCannotBeWrittenKeepsTheAppletActive) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* name = Editor(frame, "Name");
    env.click(*name->GetSubEdit(), {4, 4});
    // Selecting the whole field first lets one Delete key empty it.
    name->SelectField();
    env.key(ovui::VK_DELETE);
    env.key(ovui::VK_TAB);  // the name, which is required, is now empty
    COVFrame* contacts = Frame("Contact Entry Applet");
    env.click(*Editor(contacts, "Last Name")->GetSubEdit(), {4, 4});
    // Lets queued messages run before the checks, so a late change of the active applet would be
    // seen.
    env.pump();
    EXPECT_EQ(frame->IsFrameActive(), 1);
    EXPECT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(contacts->IsFrameActive(), 0);
    EXPECT_FALSE(ShownNumbers().empty());
    // The stored row still has its name, so the refusal came before anything reached the table.
    EXPECT_EQ(Sql("SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), std::vector<std::string>{"Blue Fern Studio"});
    // Discards the edit that cannot be written, which would otherwise still be pending when the
    // session is torn down.
    frame->GetBusComp()->UndoRecord(0);
}

TEST_F(AppletActivation, TheAppletMenuStandsBeforeTheLastMenuWhileTheAppletIsActive) {
    auto bar = ovui::Menu::createMenu();
    bar->appendMenu(ovui::MF_POPUP, ovui::Menu::createPopupMenu(), "&File");
    bar->appendMenu(ovui::MF_POPUP, ovui::Menu::createPopupMenu(), "&Help");
    // The menu bar must be in place before the view is built, because the applet adds its menu as
    // it becomes active during the build.
    main.setMenu(bar);
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(ovui::test::Env::menuBar(main), (std::vector<std::string>{"&File", "Entry Menu", "&Help"}));
    // Index 1 asks for the items of the second menu, the one inserted between File and Help.
    EXPECT_EQ(ovui::test::Env::menuBar(main, 1), (std::vector<std::string>{"&Count Stalls"}));
    env.click(*Editor(Frame("Contact Entry Applet"), "Last Name")->GetSubEdit(), {4, 4});
    EXPECT_EQ(ovui::test::Env::menuBar(main), (std::vector<std::string>{"&File", "&Help"}));
    // Counting on the bar made above shows that the applet's menu was taken out of that same
    // object.
    EXPECT_EQ(bar->getMenuItemCount(), 2);
    env.click(*Editor(frame, "Name")->GetSubEdit(), {4, 4});
    EXPECT_EQ(ovui::test::Env::menuBar(main), (std::vector<std::string>{"&File", "Entry Menu", "&Help"}));
}

}  // namespace
}  // namespace uiframe::test
