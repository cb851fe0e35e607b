// The frame manager's idle pass, timers, posted commands, error display and player start.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/message.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

// A child window of the main window that answers the idle message with its own answer.
class IdleWindow : public ovui::Window {
public:
    bool make(ovui::Window& parent) { return MakeChild(*this, parent, {0, 0, 10, 10}); }
    intptr_t answer = 0;
    std::vector<uintptr_t> counts;

protected:
    intptr_t onMessage(const ovui::Message& msg) override {
        if (msg.message != COVFrameMgr::kMsgIdle) return ovui::Window::onMessage(msg);
        EXPECT_EQ(static_cast<uintptr_t>(msg.lParam), msg.wParam);
        counts.push_back(msg.wParam);
        return answer;
    }
};

class FrameMgrIdle : public UiSession {
protected:
    int Build(const char* view) { return mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr); }
    // The posted WM_COMMAND ids of the log.
    std::vector<uintptr_t> PostedCommands() {
        std::vector<uintptr_t> out;
        for (const auto& e : env.log().entries())
            if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND) out.push_back(e.wParam);
        return out;
    }
};

TEST_F(FrameMgrIdle, SevenTimersAtMostWithIdsByTheTableRule) {
    std::vector<std::unique_ptr<IdleWindow>> windows;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(std::make_unique<IdleWindow>());
        ASSERT_TRUE(windows.back()->make(main));
    }
    // The id: 1 for an empty table or a first entry that is not 1 or 2; the entry count while
    // every id is 1 or 2; else 2.
    const uintptr_t ids[] = {1, 1, 2, 3, 2, 2, 2};
    for (size_t i = 0; i < std::size(ids); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mgr->SetTimer(windows[i].get(), 100 + static_cast<uint32_t>(i)), ids[i]);
        EXPECT_EQ(mgr->GetTimerInterval(windows[i].get()), 100 + i);
    }
    // A full table: 0, also for a window that has a timer, whose interval stays.
    EXPECT_EQ(mgr->SetTimer(windows[7].get(), 50), 0u);
    EXPECT_EQ(mgr->SetTimer(windows[2].get(), 50), 0u);
    EXPECT_EQ(mgr->GetTimerInterval(windows[2].get()), 102u);
    EXPECT_EQ(mgr->GetTimerInterval(windows[7].get()), 0u);
    // Killing gives the entry's id; a window without a timer gives 0.
    EXPECT_EQ(mgr->KillTimer(windows[0].get()), 1u);
    EXPECT_EQ(mgr->KillTimer(windows[0].get()), 0u);
    EXPECT_EQ(mgr->GetTimerInterval(windows[0].get()), 0u);
    // The first entry now has id 1, and not all are 1 or 2: 2.
    EXPECT_EQ(mgr->SetTimer(windows[7].get(), 70), 2u);
    // A window with a timer is restarted with its id and the new interval; 0 ms starts nothing.
    EXPECT_EQ(mgr->KillTimer(windows[3].get()), 3u);
    EXPECT_EQ(mgr->SetTimer(windows[1].get(), 300), 1u);
    EXPECT_EQ(mgr->GetTimerInterval(windows[1].get()), 300u);
    EXPECT_EQ(mgr->SetTimer(windows[3].get(), 0), 0u);
}

TEST_F(FrameMgrIdle, TheIdlePassCountsBusyWindowsAndDropsDeadOnes) {
    IdleWindow busy, quiet;
    auto dying = std::make_unique<IdleWindow>();
    ASSERT_TRUE(busy.make(main));
    ASSERT_TRUE(quiet.make(main));
    ASSERT_TRUE(dying->make(main));
    busy.answer = 1;
    dying->answer = 1;
    EXPECT_EQ(mgr->RegisterForIdle(nullptr), 0);
    EXPECT_EQ(mgr->RegisterForIdle(&busy), 1);
    EXPECT_EQ(mgr->RegisterForIdle(&busy), 1);  // once only
    EXPECT_EQ(mgr->RegisterForIdle(&quiet), 1);
    EXPECT_EQ(mgr->RegisterForIdle(dying.get()), 1);
    EXPECT_EQ(mgr->DispatchIdle(3), 2);
    EXPECT_EQ(busy.counts, (std::vector<uintptr_t>{3}));
    EXPECT_EQ(quiet.counts, (std::vector<uintptr_t>{3}));
    // Destroyed without unregistering: dropped at the next pass.
    dying->destroy();
    dying.reset();
    EXPECT_EQ(mgr->DispatchIdle(4), 1);
    mgr->UnregisterForIdle(&busy);
    EXPECT_EQ(mgr->DispatchIdle(5), 0);
    EXPECT_EQ(busy.counts.size(), 2u);
    EXPECT_EQ(quiet.counts, (std::vector<uintptr_t>{3, 4, 5}));
}

TEST_F(FrameMgrIdle, EachCommandIsPostedOnceAndTheTestMainWindowAnswersIt) {
    ASSERT_EQ(Build("Recording Toggle View"), 1);
    COVFrame* base = mgr->m_frames[0];
    COVFrame* batch = mgr->m_frames[1];
    struct Case {
        const char* what;
        void (*post)(COVFrameMgr&, COVFrame*);
        uint32_t id;
    };
    // The error is shown before the new records run, which show their own.
    const Case cases[] = {
        {"show the error", [](COVFrameMgr& m, COVFrame* f) { m.ProcessErrorAsync(f); }, cmd::kProcessError},
        {"activate", [](COVFrameMgr& m, COVFrame* f) { m.ActivateFrameAsync(f); }, cmd::kActivateFrame},
        {"create record", [](COVFrameMgr& m, COVFrame*) { m.CreateRecordAsync(); }, cmd::kCreateRecord},
        {"new record", [](COVFrameMgr& m, COVFrame*) { m.NewRecordAsync(); }, cmd::kNewRecord},
        {"view menu", [](COVFrameMgr& m, COVFrame*) { m.ShowViewMenuAsync(); }, cmd::kShowViewMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.log().clear();
        c.post(*mgr, batch);
        EXPECT_EQ(PostedCommands(), (std::vector<uintptr_t>{c.id}));
        EXPECT_TRUE(main.onCmdMsg(c.id, ovui::CN_HAS_HANDLER, nullptr));
    }
    EXPECT_EQ(mgr->m_pAsyncErrorFrame, batch);
    EXPECT_EQ(mgr->m_pAsyncActivateFrame, batch);
    // The applet shows the error pending on the frame manager, where a failed store copies it.
    mgr->SetErrorMsg(27201);
    env.pump();
    EXPECT_EQ(main.newRecords, (std::vector<uint32_t>{cmd::kCreateRecord, cmd::kNewRecord}));
    EXPECT_EQ(main.viewMenus, 1);
    EXPECT_EQ(mgr->m_pAsyncErrorFrame, nullptr);
    EXPECT_EQ(mgr->m_pAsyncActivateFrame, nullptr);
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{27201}));  // the applet's ProcessError
    EXPECT_EQ(main.clientArea()->activeChild(), batch->GetChildFrame());
    EXPECT_EQ(mgr->GetActiveFrame(), batch);
    // The posted build-view command builds the stored view and clears the members.
    env.log().clear();
    mgr->BuildViewAsync("Bakery Single View", BUILDSCREEN_NAVIGATE, nullptr, nullptr);
    EXPECT_EQ(PostedCommands(), (std::vector<uintptr_t>{cmd::kBuildView}));
    EXPECT_EQ(mgr->m_strAsyncView, "Bakery Single View");
    EXPECT_EQ(mgr->m_strViewName, "Recording Toggle View");
    env.pump();
    EXPECT_EQ(mgr->m_strViewName, "Bakery Single View");
    EXPECT_EQ(mgr->m_strAsyncView, "");
    EXPECT_EQ(mgr->m_pAsyncBusObj, nullptr);
    EXPECT_EQ(mgr->m_pAsyncDrilldown, nullptr);
    (void)base;
}

TEST_F(FrameMgrIdle, TheMainWindowAnswersDragReconnectAndPrinterMessages) {
    IdleWindow focus;
    ASSERT_TRUE(focus.make(main));
    focus.setFocus();
    ASSERT_EQ(ovui::Window::focus(), &focus);
    // NotifyDragDrop posts the focus window and the time of the message being handled.
    env.log().clear();
    mgr->NotifyDragDrop();
    const auto entries = env.log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, COVFrameMgr::kMsgDragDrop);
    EXPECT_EQ(entries[0].wParam, static_cast<uintptr_t>(focus.id()));
    EXPECT_EQ(entries[0].lParam, static_cast<intptr_t>(env.system.messageTime()));
    env.pump();
    // A gesture of 256 ms ago with the focus unchanged starts the drag; an older one or another
    // focus window does not.
    struct Case {
        ovui::Window* window;
        uint32_t age;
        int starts;
    };
    env.advance(1000);
    const Case cases[] = {{&focus, 256, 1}, {&focus, 257, 0}, {&main, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        const int before = main.dragStarts;
        main.postMessage(COVFrameMgr::kMsgDragDrop, static_cast<uintptr_t>(c.window->id()),
                         static_cast<intptr_t>(env.system.tickCount() - c.age));
        env.pump();
        EXPECT_EQ(main.dragStarts - before, c.starts);
    }
    mgr->m_strReconnectSource = "Rec";
    mgr->m_strReconnectUser = "BAKER";
    main.sendMessage(COVFrameMgr::kMsgReconnect);
    EXPECT_EQ(main.reconnects, (std::vector<std::string>{"Rec/BAKER"}));
    main.sendMessage(COVFrameMgr::kMsgPrinterOrientation, 2);
    EXPECT_EQ(main.orientations, (std::vector<int>{2}));
}

struct HandlerLog {
    int calls = 0;
    COVObjectBase* nested = nullptr;
};

void CollectError(COVObjectBase* frameMgr, void* data) {
    auto* log = static_cast<HandlerLog*>(data);
    ++log->calls;
    // An error raised while one is being shown is not shown.
    if (log->nested) static_cast<COVFrameMgr*>(frameMgr)->ProcessError(log->nested);
}

TEST_F(FrameMgrIdle, ErrorsGoToTheHandlerOrTheDialogAndAreNeverNested) {
    COVObjectBase source;
    // 27052 is never shown: both stacks stay.
    source.SetErrorMsg(27052);
    mgr->ProcessError(&source);
    EXPECT_TRUE(source.HasErrorMsg());
    EXPECT_FALSE(mgr->HasErrorMsg());
    EXPECT_TRUE(env.modal.requests.empty());
    // A handler: no dialog, the manager's stack stays; ProcessError() clears it.
    HandlerLog log;
    COVObjectBase nested;
    nested.SetErrorMsg(27201);
    log.nested = &nested;
    mgr->SetErrorHandler(&CollectError, &log);
    COVFrameMgr::ErrorHandler handler = nullptr;
    void* data = nullptr;
    EXPECT_EQ(mgr->GetErrorHandler(handler, data), 1);
    EXPECT_EQ(handler, &CollectError);
    source.ClearErrorMsg();
    source.SetErrorMsg(21450, "Bakery Single View");
    mgr->ProcessError(&source);
    EXPECT_EQ(log.calls, 1);  // the nested call did not reach the handler again
    EXPECT_TRUE(env.modal.requests.empty());
    EXPECT_EQ(mgr->GetErrorCode(), 21450);
    EXPECT_TRUE(source.HasErrorMsg());  // the source keeps its own
    mgr->ProcessError();
    EXPECT_EQ(log.calls, 2);
    EXPECT_FALSE(mgr->HasErrorMsg());
    // No handler: the error dialog without a parent, then the stack is cleared.
    mgr->SetErrorHandler(nullptr, nullptr);
    mgr->ClearShownErrors();
    mgr->ProcessError(&source);
    ASSERT_EQ(env.modal.requests.size(), 1u);
    EXPECT_EQ(env.modal.requests[0].key, "11448");
    EXPECT_FALSE(mgr->HasErrorMsg());
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{21450}));
    // Nothing for null or an empty stack.
    mgr->ProcessError(nullptr);
    source.ClearErrorMsg();
    mgr->ProcessError(&source);
    EXPECT_EQ(env.modal.requests.size(), 1u);
}

TEST_F(FrameMgrIdle, ThePlayerStartQueuesItsMethodsWithHandlesThatGoStale) {
    ASSERT_EQ(Build("Bakery Home View"), 1);
    COVBusObj* bo = mgr->m_pBusObj;
    COVBusComp* bc = mgr->m_frames[0]->GetBusComp();
    env.log().clear();
    ASSERT_EQ(mgr->StartQuorix({{"ViewName", ""}, {"Mode", "Fast"}}, {{"Line", "7"}}, bo, {bc}), 1);
    EXPECT_EQ(mgr->m_strPlayerView, "Quorix Player View");
    EXPECT_EQ(mgr->m_strAsyncView, "Quorix Player View");
    EXPECT_EQ(PostedCommands(), (std::vector<uintptr_t>{cmd::kBuildView}));
    const auto& queue = mgr->GetQueuedMethods();
    ASSERT_EQ(queue.size(), 5u);
    EXPECT_EQ(queue[0].method, "SetPlayMode");
    EXPECT_EQ(queue[0].arguments, (CStringArray{"start"}));
    EXPECT_EQ(queue[1].arguments, (CStringArray{"Mode=Fast", "ViewName="}));
    EXPECT_EQ(queue[2].arguments, (CStringArray{"Line=7"}));
    for (const auto& q : queue) EXPECT_EQ(q.applet, "Quorix Player Applet");
    ASSERT_EQ(queue[3].method, "SetBusObj");
    ASSERT_EQ(queue[4].method, "SetBusComps");
    const std::string boHandle = queue[3].arguments.at(0), bcHandle = queue[4].arguments.at(0);
    // Handles, not addresses: the same prefixes, resolved only through the table.
    EXPECT_EQ(boHandle.rfind("(COVBusObj*)", 0), 0u);
    EXPECT_EQ(bcHandle.rfind("(COVBusComp*)", 0), 0u);
    EXPECT_EQ(boHandle.find("0x"), std::string::npos);
    EXPECT_EQ(mgr->ResolveBusObjHandle(boHandle), bo);
    EXPECT_EQ(mgr->ResolveBusCompHandle(bcHandle), bc);
    EXPECT_EQ(mgr->ResolveBusCompHandle(boHandle), nullptr);  // the wrong kind
    EXPECT_EQ(mgr->ResolveBusObjHandle("(COVBusObj*)999"), nullptr);
    EXPECT_EQ(mgr->ResolveBusObjHandle("(COVBusObj*)"), nullptr);
    // A later start lets the earlier objects go: their handles resolve to nothing.
    ASSERT_EQ(mgr->StartQuorix("Greeting", "", "ENU", "", "Bakery Single View"), 1);
    EXPECT_EQ(mgr->ResolveBusObjHandle(boHandle), nullptr);
    EXPECT_EQ(mgr->ResolveBusCompHandle(bcHandle), nullptr);
    EXPECT_EQ(mgr->m_strAsyncView, "Bakery Single View");
    ASSERT_EQ(queue.size(), 8u);
    EXPECT_EQ(queue[6].method, "SetScriptName");
    EXPECT_EQ(queue[7].method, "SetLanguageCode");
    ASSERT_EQ(mgr->ResumeQuorix(), 1);
    EXPECT_EQ(queue.back().arguments, (CStringArray{"resume"}));
    EXPECT_EQ(mgr->m_strAsyncView, "Bakery Single View");
    mgr->m_strAsyncView.clear();
}

// The applet's "HideView" properties become the frame manager's rules; a view is hidden while its
// rule's field has the value, never the current view; the idle pass checks at most every 500 ms.
TEST_F(FrameMgrIdle, HiddenViewsFollowTheFieldsAndAreCheckedAtMostEvery500Ms) {
    ASSERT_EQ(Build("Keys And Tips View"), 1);
    COVFrame* hiding = mgr->m_frames[1];
    COVBusComp* bc = hiding->GetBusComp();
    const auto& rules = mgr->GetHideViewRules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].view, "Bakery Admin View");
    EXPECT_EQ(rules[0].field, "Name");
    EXPECT_EQ(rules[0].value, "Closed");
    EXPECT_EQ(rules[1].view, "Bakery Single View");
    EXPECT_EQ(rules[1].field, "Kind");
    EXPECT_EQ(rules[1].value, "Outlet");
    EXPECT_EQ(rules[0].busComp, bc);
    ScriptRows(bc, {{{"Id", "1-1"}, {"Kind", "Outlet"}, {"Name", "Closed"}},
                    {{"Id", "1-2"}, {"Kind", "Bakery"}, {"Name", "Open"}},
                    {{"Id", "1-3"}, {"Kind", "Outlet"}, {"Name", "closed"}}});
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->Home(), 0);
    using Views = std::map<std::string, std::string>;
    const Views both{{"Bakery Admin View", ""}, {"Bakery Single View", ""}}, single{{"Bakery Single View", ""}};
    // The steps: the record moved to, the time then spent, the views the last check found and
    // whether this pass checked.
    struct Step {
        const char* what;
        int next;
        uint32_t ms;
        Views hidden;
        bool checked;
    };
    const Step steps[] = {
        {"the first pass checks", 0, 0, both, true},
        {"499 ms later the old answer stays", 1, 499, both, false},
        {"500 ms after the check", 0, 1, {}, true},
        {"an exact value only", 1, 300, {}, false},
        {"again 500 ms after", 0, 200, single, true},
    };
    uint32_t lastCheck = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.next) {
            ASSERT_EQ(bc->NextRecord(), 0);
        }
        env.advance(s.ms);
        mgr->DispatchIdle(1);
        EXPECT_EQ(mgr->GetLastHiddenViews(), s.hidden);
        if (s.checked) lastCheck = env.system.tickCount();
        EXPECT_EQ(mgr->GetLastHideViewCheck(), lastCheck);
    }
    // The current view is never hidden.
    ASSERT_EQ(bc->Home(), 0);
    Views hidden;
    mgr->GetHiddenViews(hidden);
    EXPECT_EQ(hidden, both);
    mgr->m_strViewName = "Bakery Single View";
    hidden.clear();
    mgr->GetHiddenViews(hidden);
    EXPECT_EQ(hidden, (Views{{"Bakery Admin View", ""}}));
    mgr->m_strViewName = "Keys And Tips View";
    // The next view has no rules; its idle pass checks nothing.
    ASSERT_EQ(Build("Bakery Single View"), 1);
    EXPECT_TRUE(mgr->GetHideViewRules().empty());
    EXPECT_TRUE(mgr->GetLastHiddenViews().empty());
    env.advance(1000);
    mgr->DispatchIdle(1);
    EXPECT_EQ(mgr->GetLastHideViewCheck(), lastCheck);
}

}  // namespace
}  // namespace uiframe::test
