// Every fixed command the main window's handlers answer is reachable in the running program: from
// the menu bar's tree (walked offscreen), else from where the table below says, and its update
// rule answers there.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/shell/frame_mgr.h"

namespace client::test {
namespace {

// Every command item under the menu with the path of titles to it.
void Walk(const ovui::Menu& menu, const std::string& path, std::map<uint32_t, std::string>& items) {
    for (int i = 0; i < menu.getMenuItemCount(); ++i) {
        const std::string text = menu.getMenuString(uint32_t(i), ovui::MF_BYPOSITION);
        if (std::shared_ptr<ovui::Menu> sub = menu.getSubMenu(i)) {
            Walk(*sub, path + text + " > ", items);
            continue;
        }
        const uint32_t id = menu.getMenuItemID(i);
        if (id != 0 && id != uint32_t(-1)) items.emplace(id, path + text);
    }
}

class MenuReach : public ClientTest {};

TEST_F(MenuReach, EveryFixedCommandIsInTheMenusAndItsUpdateRuleAnswers) {
    // Where the commands that are no menu item come from.
    enum Source { Posted, StatusPane, TelephonyOnly, NoCommand };
    const std::map<uint32_t, Source> elsewhere = {
        {COVFrameMgr::kCmdProcessError, Posted},  // the frame manager's own commands
        {COVFrameMgr::kCmdActivateFrame, Posted},
        {COVFrameMgr::kCmdShowViewMenu, Posted},  // the history bar's view button
        {COVFrameMgr::kCmdBuildView, Posted},
        {COVMainWindow::kCmdFinishInit, Posted},  // the start's end
        {15359, StatusPane},
        {15381, StatusPane},
        {15377, TelephonyOnly},  // View's telephony bar, taken out without telephony
        {15333, NoCommand},
    };
    // The rows without an update rule or with one that leaves the item as the menu has it.
    const std::set<uint32_t> noUpdate = {15318, 15364, 15379, 15378, 15393, 15335};
    ASSERT_EQ(StartLoggedOn({"/X"}), 1);
    env.pump();
    Command(ViewId("Account List View"));
    ASSERT_EQ(Mgr()->m_strViewName, "Account List View");
    std::map<uint32_t, std::string> items;
    Walk(*Main()->menu(), "", items);
    std::map<uint32_t, std::string> template128;
    std::shared_ptr<ovui::Menu> resource = ovui::Resources::loadMenu(128);
    ASSERT_NE(resource, nullptr);
    Walk(*resource, "", template128);
    const std::vector<uint32_t> panes = COVMainWindow::StatusPanes();
    const std::vector<uint32_t> ids = COVMainWindow::FixedCommandIds();
    EXPECT_GT(ids.size(), 70u);
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        OVCmdUIState ui(id);
        const bool answered = Main()->onCmdMsg(id, ovui::CN_UPDATE_COMMAND_UI, &ui);
        const auto other = elsewhere.find(id);
        if (other == elsewhere.end()) {
            EXPECT_TRUE(items.count(id)) << "in no menu";
            EXPECT_EQ(answered && ui.enableChanged, !noUpdate.count(id)) << items[id];
            continue;
        }
        EXPECT_FALSE(items.count(id)) << items[id];
        switch (other->second) {
        case Posted: EXPECT_FALSE(answered); break;
        case StatusPane: EXPECT_NE(std::find(panes.begin(), panes.end(), id), panes.end()); break;
        case TelephonyOnly: EXPECT_EQ(template128[id], "&View > Te&lephony Bar"); break;
        case NoCommand: EXPECT_FALSE(ui.enableChanged); break;
        }
    }
    // A few rules on the account list, its list applet active.
    struct Case {
        uint32_t id;
        bool enabled;
    };
    const Case states[] = {
        {cmd::kNewRecord, true},   // a new record
        {15342, true},   // the name's drill-down
        {15406, true},   // the list's export
        {11356, true},   // the list's columns
        {15301, false},  // no association list
        {15311, false},  // no pick list
        {15388, false},  // nothing seen before
        {15366, true},   // the accounts' import object
    };
    for (const Case& c : states) EXPECT_EQ(Update(c.id).enabled, c.enabled) << c.id;
    Command(ViewId("Contact List View"));
    env.pump();
    EXPECT_TRUE(Update(15388).enabled);
}

// On the built sample, the Screens menu's Expenses item opens the expense reports: the list shows
// each report with its status, and the expense component's library was loaded for it.
TEST_F(MenuReach, TheSampleScreensMenuOpensTheExpenseReportsWithTheirStatus) {
    ASSERT_NO_FATAL_FAILURE(UseBuiltSample());
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    std::map<uint32_t, std::string> items;
    Walk(*Main()->menu(), "", items);
    uint32_t expenses = 0;
    for (const auto& [id, path] : items)
        if (path == "&Screens > &Expenses > All &Expense Reports") expenses = id;
    ASSERT_NE(expenses, 0u) << "no expense reports in the Screens menu";
    Command(expenses);
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Expense List View");
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetActiveFrame());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetBusComp()->GetRuntimeClass()->className, "COVBCExprpt");
    ovui::CDataTbl* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    // The columns by their titles, then each row's name and status.
    std::map<std::string, int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (std::optional<std::string> title = grid->columnTitle(c)) columns[*title] = c;
    ASSERT_TRUE(columns.count("Name") && columns.count("Status"));
    std::multiset<std::string> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<std::string> texts;
        ASSERT_EQ(grid->setPointer(0, r), 0);
        ASSERT_GE(grid->readRecord(texts), 0);
        rows.insert(texts.at(size_t(columns["Name"])) + ": " + texts.at(size_t(columns["Status"])));
    }
    EXPECT_EQ(rows, (std::multiset<std::string>{"Lisbon customer visits: In Progress", "Northern accounts tour: Submitted",
                                                "Utrecht trade fair: Paid", "Quarterly finance review travel: Submitted",
                                                "Auditor training course: Submitted"}));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

}  // namespace
}  // namespace client::test
