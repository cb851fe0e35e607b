// Applet methods, the queued methods of a view build, and the drill-downs: which are kept, their
// menu items and commands, their checks and where a chain of dynamic drill-downs ends.
#include <gtest/gtest.h>

#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/command.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

// One item of a menu: its command, text and whether it is greyed.
struct Entry {
    uint32_t id;
    std::string text;
    bool grey;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The enabled state an update handler gave.
class EnableRecorder : public ovui::CmdUI {
public:
    using ovui::CmdUI::CmdUI;
    void enable(bool on) override { enabled = on; }
    bool enabled = false;
};

class AppletMethods : public UiSampleSession {
protected:
    COVDrillDownField* DrillDown(COVFrame* frame, const char* name) {
        COVDrillDownField* field = nullptr;
        frame->GetDrillDown(name, field);
        return field;
    }
    // The posted build's view (empty when none is pending), cleared for the next case.
    std::string PendingView() {
        const std::string view = mgr->m_strAsyncView;
        mgr->m_strAsyncView.clear();
        mgr->m_pAsyncDrilldown = nullptr;
        return view;
    }
};

TEST_F(AppletMethods, DrillDownsAreKeptByAccessAndBoundToTheirHotSpots) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> kept;
    COVDrillDownField* field = nullptr;
    for (int more = frame->EnumDrillDowns(1, field); more; more = frame->EnumDrillDowns(0, field)) kept.push_back(field->m_pDef->m_name);
    // The secret view's drill-down is dropped; the one to a granted view without a definition is kept.
    EXPECT_EQ(kept, (std::vector<std::string>{"Same Record", "By Region", "Stalls", "Vanished", "Cycle A", "Cycle B"}));
    COVDrillDownField* same = DrillDown(frame, "Same Record");
    COVDrillDownField* region = DrillDown(frame, "By Region");
    EXPECT_EQ(same->m_bKeepsRecord, 1);
    EXPECT_EQ(same->m_pHotItem, nullptr);
    EXPECT_EQ(same->m_strMenuText, "");
    EXPECT_EQ(region->m_bKeepsRecord, 0);
    EXPECT_EQ(region->m_strSourceField, "Region");
    EXPECT_EQ(region->m_pHotItem, Item(frame, "Region"));
    EXPECT_EQ(Item(frame, "Region")->m_bDrillDown, 1);
    EXPECT_EQ(Item(frame, "Name")->m_bDrillDown, 0);
    EXPECT_EQ(region->m_strMenuText, "Go to Region");
    COVDrillDownField* first = nullptr;
    EXPECT_EQ(frame->GetDefaultDrillDown(first), 1);
    EXPECT_EQ(first, same);
    EXPECT_EQ(frame->GetDrillDownBySequence(6, first), 0);
    EXPECT_EQ(first, nullptr);
}

TEST_F(AppletMethods, DrillDownMenuItemsFollowListPositionsAndGreyAnEmptyHotSpot) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    auto menuOf = [&] {
        auto menu = ovui::Menu::createPopupMenu();
        frame->PrepareDrillDownMenu(*menu);
        std::vector<Entry> out;
        for (const ovui::Menu::Item& item : menu->items()) out.push_back({item.id, item.text, (item.flags & ovui::MF_GRAYED) != 0});
        return out;
    };
    // The first drill-down has no text, so the items start at 11101; Blue Fern Studio has no region.
    EXPECT_EQ(menuOf(), (std::vector<Entry>{{11101, "Go to Region", true}, {11102, "Market stalls", false},
                                             {11103, "Gone", false}, {11104, "Cycle A", false}, {11105, "Cycle B", false}}));
    ASSERT_EQ(frame->GetBusComp()->NextRecord(), 0);  // Harbour Supplies, in the south
    EXPECT_EQ(menuOf().front(), (Entry{11101, "Go to Region", false}));
    // The commands' update handlers follow, and ids beyond the list are disabled.
    struct Case {
        uint32_t id;
        bool enabled;
    };
    for (const Case& c : {Case{11100, true}, Case{11101, true}, Case{11105, true}, Case{11106, false}, Case{11149, false}}) {
        EnableRecorder ui(c.id);
        EXPECT_TRUE(frame->onCmdMsg(c.id, ovui::CN_UPDATE_COMMAND_UI, &ui)) << c.id;
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    }
    // A command navigates the drill-down at its position, posted.
    EXPECT_TRUE(frame->onCmdMsg(11102, ovui::CN_COMMAND, nullptr));
    EXPECT_EQ(mgr->m_pAsyncDrilldown, DrillDown(frame, "Stalls")->m_pDef);
    EXPECT_EQ(mgr->m_nAsyncMode, BUILDSCREEN_DRILLDOWN_KEEP);
    EXPECT_EQ(PendingView(), "Stall Entry View");
}

TEST_F(AppletMethods, NavigationChecksItsViewAndEndsAChainWhereItClosesOnItself) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    // A view the repository does not have.
    EXPECT_EQ(frame->Navigate(DrillDown(frame, "Vanished"), 1), 0);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21756});
    EXPECT_NE(mgr->GetShownErrors().front().find("Vanished Entry View"), std::string::npos);
    EXPECT_EQ(PendingView(), "");
    struct Case {
        const char* account;  // the current record, by its row number
        long row;
        const char* start;
        const char* ends;
    };
    const Case cases[] = {
        {"Blue Fern Studio (Customer)", 1, "Cycle A", "Cycle A"},  // A to B to A: A
        {"Blue Fern Studio (Customer)", 1, "Cycle B", "Cycle B"},  // B to A to B: B
        {"Kettleby Mills (Partner)", 3, "Cycle A", "Cycle A"},     // names itself: ignored
        {"Kettleby Mills (Partner)", 3, "Cycle B", "Cycle B"},     // no condition holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on " + c.account);
        ASSERT_EQ(frame->GetBusComp()->PositionByRowNum(c.row), 0);
        COVDrillDownField* end = DrillDown(frame, c.ends);
        EXPECT_EQ(frame->Navigate(DrillDown(frame, c.start), 1), 1);
        EXPECT_EQ(mgr->m_pAsyncDrilldown, end->m_pDef);
        EXPECT_EQ(PendingView(), end->m_strTargetView);
    }
    EXPECT_EQ(frame->Navigate(nullptr, 1), 0);
}

TEST_F(AppletMethods, DrilldownByNameAndFailingMethodsLeaveTheirStatus) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    CStringArray none;
    std::string result;
    EXPECT_EQ(frame->InvokeMethod("Drilldown", none, result), 0);
    EXPECT_EQ(PendingView(), "");
    CStringArray unknown{"No Such Drill-down"};
    EXPECT_EQ(frame->InvokeMethod("Drilldown", unknown, result), 0);
    EXPECT_EQ(PendingView(), "");
    CStringArray stalls{"stalls"};
    EXPECT_EQ(frame->InvokeMethod("drilldown", stalls, result), 0);
    EXPECT_EQ(PendingView(), "Stall Entry View");

    // A method the applet and its component do not have fails with the component's status.
    mgr->ClearErrorMsg();
    const uint16_t status = frame->InvokeMethod("CountStalls");
    EXPECT_NE(status, 0);
    EXPECT_EQ(mgr->GetErrorCode(), status);
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    EXPECT_EQ(frame->CanInvokeMethod("CountStalls"), 0);
    EXPECT_EQ(frame->CanInvokeMethod(""), 0);
    EXPECT_EQ(frame->CanInvokeMethod("RunCallScript"), 1);
    // Its push button shows the error at once; so does its applet menu command.
    mgr->ClearErrorMsg();
    ovui::Window* count = frame->GetFieldItemWnd("Count");
    env.click(*count, {4, 4});
    EXPECT_EQ(ShownNumbers(), std::vector<int>{static_cast<int>(status)});
    std::string method;
    EXPECT_EQ(frame->LookupMenuMethod(18500, method), 1);
    EXPECT_EQ(method, "CountStalls");
    EXPECT_TRUE(frame->onCmdMsg(18500, ovui::CN_COMMAND, nullptr));
    EXPECT_EQ(ShownNumbers().size(), 2u);
}

TEST_F(AppletMethods, AcceleratorsRunTheirButtonsMethodAndTheCallScriptHasNoPopupYet) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    // "&Count" registers C: 11304 + 'C'. Its failure stays on the stack, unshown.
    EXPECT_EQ(Item(frame, "Count")->m_nAccelCommand, 11304u + 'C');
    mgr->ClearErrorMsg();
    EXPECT_TRUE(frame->onCmdMsg(11304 + 'C', ovui::CN_COMMAND, nullptr));
    EXPECT_TRUE(mgr->HasErrorMsg());
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    EXPECT_TRUE(env.prompt.beeps.empty());
    // A letter no button has beeps.
    EXPECT_TRUE(frame->onCmdMsg(11304 + 'Q', ovui::CN_COMMAND, nullptr));
    EXPECT_EQ(env.prompt.beeps.size(), 1u);
    mgr->ClearErrorMsg();
    CStringArray args{"Greeting", "1-42"};
    std::string result;
    EXPECT_EQ(frame->InvokeMethod("runcallscript", args, result), 0);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21468});
}

TEST_F(AppletMethods, QueuedMethodsRunAfterTheBuildAndTheFirstLiveOneTakesTheFocus) {
    mgr->QueueMethod("Absent Applet", "GotoNext", {});
    mgr->QueueMethod("Contact Entry Applet", "", {});
    mgr->QueueMethod("Recording Entry Applet", "GotoNext", {});
    mgr->QueueMethod("Recording Entry Applet", "GotoLast", {});
    auto* frame = dynamic_cast<COVTestActionFrame*>(Build("Recording Entry View"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->actions, (std::vector<std::string>{"Next", "Last"}));
    EXPECT_TRUE(mgr->GetQueuedMethods().empty());
    EXPECT_EQ(mgr->GetActiveFrame(), Frame("Contact Entry Applet"));
    // The next build has none left.
    frame->actions.clear();
    frame = dynamic_cast<COVTestActionFrame*>(Build("Recording Entry View"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->actions.empty());
    EXPECT_EQ(mgr->GetActiveFrame(), frame);
}

TEST_F(AppletMethods, TheContextMenuOffersTheRecordCommandsAndTheDrillDowns) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    std::vector<uint32_t> ids;
    env.modal.answer(ovui::ModalKind::PopupMenu, "AppletContextMenu", [&](ovui::ModalRequest&) -> intptr_t {
        for (const ovui::Menu::Item& item : ovui::MenuService::trackedMenu()->items()) ids.push_back(item.id);
        return 11103;
    });
    env.rightClick(*frame, {440, 140});
    EXPECT_EQ(ids, (std::vector<uint32_t>{11351, 11353, 11352, 11354, 0, 11101, 11102, 11103, 11104, 11105}));
    env.pump();
    // The chosen drill-down to a view without a definition tells so.
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21756});
}

}  // namespace
}  // namespace uiframe::test
