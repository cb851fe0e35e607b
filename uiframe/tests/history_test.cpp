// The navigation history on the sample's accounts: view builds by mode, Back and Forward, the
// step buttons and the list, through the test main window's commands and a recording bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/trail_fixture.h"

namespace uiframe::test {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kAccounts = "Account Trail View";
constexpr const char* kContacts = "Contact Trail View";
// A view without a thread title adds no step of its own: a plain build of it ends the thread in
// progress, and a continuing build leaves that thread as it was.
constexpr const char* kUntitled = "Untitled Trail View";
constexpr const char* kRegions = "Region Trail View";
constexpr const char* kUngranted = "Ungranted Trail View";

// A thread as its steps' titles and values: "Account: Harbour Supplies > Contact:".
std::string TrailText(const COVThread* thread) {
    // The same "-" stands for an empty list of saved threads in Now, so the expected outcomes need
    // one mark for both.
    if (!thread) return "-";
    std::string text;
    for (const auto& step : thread->m_steps) {
        if (!text.empty()) text += " > ";
        // A step without a value adds its bare title, as the newest step does right after a build:
        // "Account: Harbour Supplies > Contact:".
        text += step->m_strTitle + (step->m_strFieldValue.empty() ? "" : " " + step->m_strFieldValue);
    }
    return text;
}

// One thing the user does.
struct Act {
    // Go and Drill call BuildView directly, Back, Forward, Button and StepUp go through the main
    // window's commands, and Select calls the thread array. Refuse does nothing by itself: it sets
    // a flag that makes the applet turn down a later act.
    enum Kind { Go, Drill, Back, Forward, Button, StepUp, Select, Refuse } kind;
    const char* view = "";
    BUILDSCREEN mode = BUILDSCREEN_NAVIGATE;
    // The record the thread applet moves to after the build (its thread field's value).
    const char* record = "";
    // For Button the step counted from 0 at the first of the thread, for Select the entry of the
    // list counted from 0 at the newest. The other kinds ignore it.
    int index = 0;
};
Act Go(const char* view, BUILDSCREEN mode, const char* record = "") { return {Act::Go, view, mode, record}; }
// A drill-down from the account applet keeping its record.
Act Drill(const char* view) { return {Act::Drill, view, BUILDSCREEN_DRILLDOWN_KEEP}; }
Act Do(Act::Kind kind, int index = 0) { return {kind, "", BUILDSCREEN_NAVIGATE, "", index}; }

// What the history and the view are afterwards.
struct Outcome {
    // The index of the shown thread among the saved ones, 0 being the newest, or -1 while the
    // history is not being walked. After two plain visits Back gives 1: it first saves the thread
    // in progress, which becomes 0, and then shows the one before it.
    int position;
    size_t saved;
    std::string newest, oldest;  // of the saved threads
    std::string live;            // the thread in progress
    // Both as the recording bar last received them. A list entry starts with a tab when its view
    // was reached by continuing a thread, as in "\tContact Trail: de Vries", but a thread reopened
    // from the list is saved again without the tab.
    Texts buttons, entries;
    std::string view, record;    // the view shown and its thread field's value
    int viewMenus;
};

// Plays a list of acts against the frame manager and reads the result back as an Outcome. The base
// fixture brings the manager, the main window and the recording bar. A failed ASSERT in Run
// returns from Run alone, so a caller that goes on to compare results has to look at
// HasFatalFailure first.
class History : public TrailSession {
protected:
    void Run(const std::vector<Act>& acts) {
        for (const Act& act : acts) {
            switch (act.kind) {
            case Act::Go:
                ASSERT_EQ(mgr->BuildView(act.view, act.mode, nullptr, 1, nullptr, nullptr), 1)
                    << act.view << testing::PrintToString(mgr->GetShownErrors());
                // The record moves after the build, so the new step has no value yet: the live
                // thread reads "Region:" while the record shown is Lisbon. The value appears once
                // a later act saves the thread, as "Region: Lisbon".
                if (*act.record) {
                    ASSERT_TRUE(MoveTo(mgr->m_pThreadFrame, mgr->m_strThreadField.c_str(), act.record));
                }
                break;
            case Act::Drill: {
                COVDrilldownDef drilldown;
                drilldown.m_viewName = act.view;
                // The applet is looked up by name, so the view a case drills from must contain the
                // Account Trail Applet. Both the accounts view and the untitled one are used this
                // way.
                mgr->FrameHasFocus(mgr->GetFrame("Account Trail Applet"));
                ASSERT_EQ(mgr->BuildView(act.view, act.mode, nullptr, 1, nullptr, &drilldown), 1)
                    << testing::PrintToString(mgr->GetShownErrors());
                break;
            }
            case Act::Back: Command(TestMainWindow::kCmdGoBack); break;
            case Act::Forward: Command(TestMainWindow::kCmdGoForward); break;
            // The step buttons have consecutive command ids, so the index is simply added to the
            // first.
            case Act::Button: Command(TestMainWindow::kCmdFirstStep + static_cast<uint32_t>(act.index)); break;
            case Act::StepUp: Command(TestMainWindow::kCmdStepUp); break;
            case Act::Select: ThreadArray().SelectThread(act.index); break;
            case Act::Refuse: COVTestTrailFrame::s_refusePost = 1; break;
            }
        }
        // The queue is emptied once, after the last act, so that whatever the acts posted is
        // handled before Now reads the state. The acts of one list follow each other without a
        // pump in between.
        env.pump();
    }
    Outcome Now() {
        Outcome o;
        o.position = ThreadArray().GetPosition();
        const auto& saved = ThreadArray().GetSavedThreads();
        o.saved = saved.size();
        // Saved threads are kept newest first, so front and back are the two ends of the history.
        // With a single saved thread both texts are the same.
        o.newest = saved.empty() ? "-" : TrailText(saved.front().get());
        o.oldest = saved.empty() ? "-" : TrailText(saved.back().get());
        o.live = TrailText(ThreadArray().GetThreadInProgress());
        o.buttons = bar.buttons;
        o.entries = bar.entries;
        o.view = mgr->m_strViewName;
        // The record stays empty when there is no thread applet or no component behind it. The
        // cases that end on the untitled view expect an empty record as well.
        if (mgr->m_pThreadFrame && mgr->m_pThreadFrame->GetBusComp())
            mgr->m_pThreadFrame->GetBusComp()->FieldValue(mgr->m_strThreadField, o.record);
        o.viewMenus = main.viewMenus;
        return o;
    }
};

TEST_F(History, SequencesByModeBackForwardAndSteps) {
    const BUILDSCREEN plain = BUILDSCREEN_NAVIGATE, cont = BUILDSCREEN_CONTINUE_THREAD,
                      same = BUILDSCREEN_SAME_SCREEN;
    const Act harbour = Go(kAccounts, plain, "Harbour Supplies");
    // 27 plain visits, alternately two views: 26 snapshots.
    std::vector<Act> many;
    for (int i = 0; i < 27; ++i) many.push_back(i % 2 ? Go(kRegions, plain, "Leeds") : Go(kAccounts, plain, "Harbour Supplies"));
    // Four visits save three threads, one more than the two that a limit of 0 or 1 keeps. Visit 0
    // is dropped, leaving visit 2, an account, as the newest and visit 1, a region, as the oldest.
    std::vector<Act> fewer(many.begin(), many.begin() + 4);
    Texts manyEntries;
    // The saved visits are 0 to 25, as the last one is still in progress. A limit of 25 drops
    // visit 0, so the list runs from 25 down to 1. Both ends are odd and so regions, which is why
    // that case expects the same newest and oldest text.
    for (int i = 25; i > 0; --i) manyEntries.push_back(i % 2 ? "Region Trail: Leeds" : "Account Trail: Harbour Supplies");
    struct Case {
        const char* what;
        int maxThreads;
        std::vector<Act> acts;
        Outcome expected;
    };
    // Leaving a titled view saves a snapshot even if the thread goes on, so modes 4 and 6 and a
    // drill-down expect one saved thread just as plain navigation does. Button 0 of three steps
    // expects three: one from each of the two continuing builds and one from the click. In the
    // case of the view the user may not open, Back still moves the position to 1 and makes that
    // thread the live one, while the view shown stays.
    const Case cases[] = {
        {"plain navigation ends the thread and starts one", 25, {harbour, Go(kRegions, plain, "Lisbon")},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Region:", {"Region:"},
          {"Account Trail: Harbour Supplies"}, kRegions, "Lisbon", 0}},
        {"MaxThreads 0 keeps 2", 0, fewer,
         {-1, 2, "Account: Harbour Supplies", "Region: Leeds", "Region:", {"Region:"},
          {"Account Trail: Harbour Supplies", "Region Trail: Leeds"}, kRegions, "Leeds", 0}},
        {"MaxThreads 1 keeps 2", 1, fewer,
         {-1, 2, "Account: Harbour Supplies", "Region: Leeds", "Region:", {"Region:"},
          {"Account Trail: Harbour Supplies", "Region Trail: Leeds"}, kRegions, "Leeds", 0}},
        {"with 25 the 26th save drops the oldest", 25, many,
         {-1, 25, "Region: Leeds", "Region: Leeds", "Account:", {"Account:"}, manyEntries, kAccounts, "Harbour Supplies",
          0}},
        {"mode 4 continues the thread", 25, {harbour, Go(kContacts, cont, "de Vries")},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Account: Harbour Supplies > Contact:",
          {"Account: Harbour Supplies", "Contact:"}, {"Account Trail: Harbour Supplies"}, kContacts, "de Vries", 0}},
        {"mode 6 replaces the last step", 25, {harbour, Go(kContacts, same, "Teixeira")},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Contact:", {"Contact:"},
          {"Account Trail: Harbour Supplies"}, kContacts, "Teixeira", 0}},
        {"a drill-down continues the thread in progress", 25, {harbour, Drill(kRegions)},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Account: Harbour Supplies > Region:",
          {"Account: Harbour Supplies", "Region:"}, {"Account Trail: Harbour Supplies"}, kRegions, "Lisbon", 0}},
        {"a drill-down without a thread in progress records nothing", 25,
         {Go(kUntitled, plain, ""), Drill(kRegions)}, {-1, 0, "-", "-", "-", {}, {}, kRegions, "Utrecht", 0}},
        // Built here without the check a user's navigation makes, as a stored step may name it.
        {"a step of a view the user may not open is not rebuilt", 25,
         {Go(kUngranted, plain, "Harbour Supplies"), Go(kAccounts, plain, "Kettleby Mills"), Do(Act::Back)},
         {1, 2, "Account: Kettleby Mills", "Ungranted: Harbour Supplies", "Ungranted: Harbour Supplies",
          {"Ungranted:"}, {"Account Trail: Kettleby Mills", "Ungranted Trail: Harbour Supplies"}, kAccounts,
          "Kettleby Mills", 0}},
        {"mode 4 to a view without thread title keeps the thread", 25, {harbour, Go(kUntitled, cont)},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Account: Harbour Supplies",
          {"Account: Harbour Supplies"}, {"Account Trail: Harbour Supplies"}, kUntitled, "", 0}},
        {"mode 1 to a view without thread title ends it", 25, {harbour, Go(kUntitled, plain)},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "-", {},
          {"Account Trail: Harbour Supplies"}, kUntitled, "", 0}},
        {"Back with a thread in progress saves it and shows the one before", 25,
         {harbour, Go(kRegions, plain, "Lisbon"), Do(Act::Back)},
         {1, 2, "Region: Lisbon", "Account: Harbour Supplies", "Account: Harbour Supplies", {"Account:"},
          {"Region Trail: Lisbon", "Account Trail: Harbour Supplies"}, kAccounts, "Harbour Supplies", 0}},
        {"Forward after it shows the newest", 25,
         {harbour, Go(kRegions, plain, "Lisbon"), Do(Act::Back), Do(Act::Forward)},
         {0, 2, "Region: Lisbon", "Account: Harbour Supplies", "Region: Lisbon", {"Region:"},
          {"Region Trail: Lisbon", "Account Trail: Harbour Supplies"}, kRegions, "Lisbon", 0}},
        {"Back without a thread in progress shows the newest", 25, {harbour, Go(kUntitled, plain), Do(Act::Back)},
         {0, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Account: Harbour Supplies", {"Account:"},
          {"Account Trail: Harbour Supplies"}, kAccounts, "Harbour Supplies", 0}},
        {"Back refused by the active applet changes nothing", 25,
         {harbour, Go(kRegions, plain, "Lisbon"), Do(Act::Refuse), Do(Act::Back)},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Region:", {"Region:"},
          {"Account Trail: Harbour Supplies"}, kRegions, "Lisbon", 0}},
        {"the last step button shows the view menu", 25, {harbour, Go(kContacts, cont, "de Vries"), Do(Act::Button, 1)},
         {-1, 1, "Account: Harbour Supplies", "Account: Harbour Supplies", "Account: Harbour Supplies > Contact:",
          {"Account: Harbour Supplies", "Contact:"}, {"Account Trail: Harbour Supplies"}, kContacts, "de Vries", 1}},
        {"button 0 of three steps saves the trail and rebuilds the first view", 25,
         {harbour, Go(kContacts, cont, "de Vries"), Go(kRegions, cont, "Leeds"), Do(Act::Button, 0)},
         {-1, 3, "Account: Harbour Supplies > Contact: de Vries > Region: Leeds", "Account: Harbour Supplies",
          "Account: Harbour Supplies", {"Account:"},
          {"\tRegion Trail: Leeds", "\tContact Trail: de Vries", "Account Trail: Harbour Supplies"}, kAccounts,
          "Harbour Supplies", 0}},
        {"one step up takes the step before the last", 25,
         {harbour, Go(kContacts, cont, "de Vries"), Do(Act::StepUp)},
         {-1, 2, "Account: Harbour Supplies > Contact: de Vries", "Account: Harbour Supplies",
          "Account: Harbour Supplies", {"Account:"}, {"\tContact Trail: de Vries", "Account Trail: Harbour Supplies"},
          kAccounts, "Harbour Supplies", 0}},
        {"a thread re-opened from the list is saved again without the tab", 25,
         {harbour, Go(kContacts, cont, "de Vries"), Go(kUntitled, plain), Do(Act::Select, 0), Go(kUntitled, plain)},
         {-1, 3, "Account: Harbour Supplies > Contact: de Vries", "Account: Harbour Supplies", "-", {},
          {"Contact Trail: de Vries", "\tContact Trail: de Vries", "Account Trail: Harbour Supplies"}, kUntitled, "",
          0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager starts each case with an empty history. The menu count sits in the main
        // window and the refusal flag is static, so both outlive the manager and are reset by
        // hand.
        MakeFrameMgr();
        main.viewMenus = 0;
        COVTestTrailFrame::s_refusePost = 0;
        // Set before the acts, so that the limit holds for each save they make.
        mgr->GetPrefs()->SetMaxThreads(c.maxThreads);
        Run(c.acts);
        // Without this a failed act would be followed by comparisons on a half-played sequence,
        // hiding the real cause among further failures.
        if (HasFatalFailure()) return;
        const Outcome o = Now();
        const Outcome& e = c.expected;
        EXPECT_EQ(o.position, e.position);
        EXPECT_EQ(o.saved, e.saved);
        EXPECT_EQ(o.newest, e.newest);
        EXPECT_EQ(o.oldest, e.oldest);
        EXPECT_EQ(o.live, e.live);
        EXPECT_EQ(o.buttons, e.buttons);
        EXPECT_EQ(o.entries, e.entries);
        EXPECT_EQ(o.view, e.view);
        EXPECT_EQ(o.record, e.record);
        EXPECT_EQ(o.viewMenus, e.viewMenus);
        // No case may report an error to the user, not even the refused Back or the step whose
        // view is not rebuilt.
        EXPECT_EQ(mgr->GetShownErrors(), Texts{});
    }
}

// The menu item or button of a command, as its update asks the main window.
class NavigationCmdUI : public ovui::CmdUI {
public:
    using ovui::CmdUI::CmdUI;
    // Keeps the answer instead of changing a menu item, so the update can be asked for without any
    // menu.
    void enable(bool on) override { enabled = on; }
    // Starts as false, so a handler that never calls enable reads as disabled.
    bool enabled = false;
};

TEST_F(History, BackAndForwardAreEnabledAsTheHistoryAllows) {
    auto enabled = [&](uint32_t id) {
        NavigationCmdUI cmdUI(id);
        EXPECT_TRUE(main.onCmdMsg(id, ovui::CN_UPDATE_COMMAND_UI, &cmdUI));
        return cmdUI.enabled;
    };
    using W = TestMainWindow;
    EXPECT_FALSE(enabled(W::kCmdGoBack));
    // The two visits leave one thread saved and one in progress: there is something to go back to
    // and nothing ahead. Back then saves the second thread and shows the older of the two, which
    // turns both answers round.
    Run({Go(kAccounts, BUILDSCREEN_NAVIGATE, "Harbour Supplies"), Go(kRegions, BUILDSCREEN_NAVIGATE, "Lisbon")});
    EXPECT_TRUE(enabled(W::kCmdGoBack));
    EXPECT_FALSE(enabled(W::kCmdGoForward));
    Run({Do(Act::Back)});
    EXPECT_FALSE(enabled(W::kCmdGoBack));  // the oldest snapshot is shown
    EXPECT_TRUE(enabled(W::kCmdGoForward));
    // The updates must still be handled without a history, and switch both commands off. The array
    // is gone from here on, so checks that need it have to come earlier.
    mgr->m_pThreadArray.reset();
    EXPECT_FALSE(enabled(W::kCmdGoBack));
    EXPECT_FALSE(enabled(W::kCmdGoForward));
}

}  // namespace
}  // namespace uiframe::test
