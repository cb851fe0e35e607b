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
#include "objmgr/tests/sample_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/quick_pick.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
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

// Each row of the list applet's grid, its cells of the columns of these titles joined by " | ".
std::vector<std::string> GridRows(COVFrameList& list, const std::vector<std::string>& titles) {
    std::vector<std::string> rows;
    ovui::CDataTbl* grid = list.GetGrid();
    if (!grid) {
        ADD_FAILURE() << "the list has no grid";
        return rows;
    }
    std::map<std::string, int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (std::optional<std::string> title = grid->columnTitle(c)) columns[*title] = c;
    for (const std::string& title : titles)
        if (!columns.count(title)) ADD_FAILURE() << "no column " << title;
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<std::string> texts;
        EXPECT_EQ(grid->setPointer(0, r), 0);
        EXPECT_GE(grid->readRecord(texts), 0);
        std::string row;
        for (const std::string& title : titles) {
            const auto column = columns.find(title);
            const size_t at = column == columns.end() ? texts.size() : size_t(column->second);
            row += (row.empty() ? "" : " | ") + (at < texts.size() ? texts[at] : std::string("?"));
        }
        rows.push_back(row);
    }
    return rows;
}

class MenuReach : public ClientTest {
protected:
    // The id of the command item at that path of the menu bar, 0 when there is none.
    uint32_t MenuItem(const std::string& path) const {
        std::map<uint32_t, std::string> items;
        Walk(*Main()->menu(), "", items);
        for (const auto& [id, at] : items)
            if (at == path) return id;
        return 0;
    }
};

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

// On the built sample, the Screens menu's Expenses submenu opens the expense reports: the list shows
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
    // Each row's name and status.
    const std::vector<std::string> shown = GridRows(*list, {"Name", "Status"});
    EXPECT_EQ(std::multiset<std::string>(shown.begin(), shown.end()),
              (std::multiset<std::string>{"Lisbon customer visits | In Progress", "Northern accounts tour | Submitted",
                                          "Utrecht trade fair | Paid", "Quarterly finance review travel | Submitted",
                                          "Auditor training course | Submitted"}));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// On the built sample, Screens > Forecasts opens the master forecasts above the forecasts of the
// current one; a click on the other master forecast shows its forecasts instead, and the screen's
// other item opens the periods, the months of each quarter after it.
TEST_F(MenuReach, TheSampleScreensMenuOpensTheMasterForecastsAndThePeriods) {
    ASSERT_NO_FATAL_FAILURE(UseBuiltSample());
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    const uint32_t masters = MenuItem("&Screens > &Forecasts > &Master Forecasts");
    const uint32_t periods = MenuItem("&Screens > &Forecasts > &Periods");
    ASSERT_NE(masters, 0u) << "no master forecasts in the Screens menu";
    ASSERT_NE(periods, 0u) << "no periods in the Screens menu";
    Command(masters);
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Master Forecast View");
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Master Forecast List Applet"));
    auto* forecasts = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Person Forecast List Applet"));
    ASSERT_TRUE(list && forecasts);
    EXPECT_STREQ(list->GetBusComp()->GetRuntimeClass()->className, "COVBCMasterForecast");
    EXPECT_STREQ(forecasts->GetBusComp()->GetRuntimeClass()->className, "COVBCMstrFcstChild");
    const std::vector<std::string> columns = {"Name", "Start", "End", "History Start", "History Edit"};
    EXPECT_EQ(GridRows(*list, columns),
              (std::vector<std::string>{"Spring Outlook 2025 | January 2025 | June 2025 |  | ",
                                        "Summer Outlook 2025 | April 2025 | September 2025 | January 2025 | March 2025"}));
    const std::vector<std::string> forecastColumns = {"Master Forecast", "Revision", "Submitted"};
    EXPECT_EQ(GridRows(*forecasts, forecastColumns),
              (std::vector<std::string>{"Spring Outlook 2025 | 1 | N", "Spring Outlook 2025 | 2 | N",
                                        "Spring Outlook 2025 | 3 | N"}));

    ovui::Rect cell;
    ASSERT_EQ(list->GetGrid()->cellRect(1, 1, cell), 0);
    env.click(*list->GetGrid(), {cell.left + 4, cell.top + 4});
    env.pump();
    std::string current;
    ASSERT_EQ(list->GetBusComp()->FieldValue("Name", current), 0);
    EXPECT_EQ(current, "Summer Outlook 2025");
    EXPECT_EQ(GridRows(*forecasts, forecastColumns),
              (std::vector<std::string>{"Summer Outlook 2025 | 1 | Y", "Summer Outlook 2025 | 2 | N",
                                        "Summer Outlook 2025 | 3 | N"}));
    const ovui::test::Picture shot = ovui::test::Env::render(*Main());
    std::string error;
    EXPECT_TRUE(shot.savePng(ov::test::PicturesDir() + "/client-master-forecast-view.png", error)) << error;

    Command(periods);
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Period Administration View");
    auto* periodList = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Period List Applet"));
    ASSERT_NE(periodList, nullptr);
    EXPECT_STREQ(periodList->GetBusComp()->GetRuntimeClass()->className, "COVBCPeriod");
    const std::vector<std::string> shown = GridRows(*periodList, {"Period", "Type"});
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"2025 | Year", "Q1 2025 | Quarter", "January 2025 | Month", "February 2025 | Month",
                                        "March 2025 | Month", "Q2 2025 | Quarter"}));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// In the master forecast list a click on the start period's cell and its button offers the month
// periods; the one clicked shows in the cell at once, with the end moved by the same span, and is
// what the database holds after the write.
TEST_F(MenuReach, AStartPeriodPickedInTheMasterForecastListShowsItsName) {
    ASSERT_NO_FATAL_FAILURE(UseBuiltSample());
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    const uint32_t masters = MenuItem("&Screens > &Forecasts > &Master Forecasts");
    ASSERT_NE(masters, 0u);
    Command(masters);
    env.pump();
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Master Forecast List Applet"));
    ASSERT_NE(list, nullptr);
    ovui::CDataTbl* grid = list->GetGrid();
    int start = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnTitle(c) == std::optional<std::string>("Start")) start = c;
    ASSERT_GE(start, 0);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(start, 0, cell), 0);
    env.click(*grid, {cell.left + 4, (cell.top + cell.bottom) / 2});
    env.pump();
    COVUIField* editor = list->GetFloatingEditor();
    ASSERT_NE(editor, nullptr) << "no editor on the start period";
    ASSERT_NE(editor->GetGlyph(), nullptr) << "the start period has no pick button";
    env.click(*editor->GetGlyph(), {4, 4});
    env.pump();
    auto* quick = dynamic_cast<COVPopupQuickPick*>(list->GetPopup());
    ASSERT_NE(quick, nullptr) << ::testing::PrintToString(errors) << ::testing::PrintToString(Mgr()->GetShownErrors());
    ovui::ListBox* box = quick->GetListBox();
    ASSERT_EQ(box->getCount(), 36);
    EXPECT_EQ(box->getText(box->getCurSel()), "January 2025");
    const int march = box->findStringExact(-1, "March 2025");
    ASSERT_EQ(march, 2);
    const ovui::Rect item = box->getItemRect(march);
    env.click(*box, {item.left + 4, item.top + item.height() / 2});
    env.pump();
    EXPECT_TRUE(Mgr()->GetShownErrors().empty()) << ::testing::PrintToString(Mgr()->GetShownErrors());
    COVBusComp* bc = list->GetBusComp();
    std::string name, end;
    ASSERT_EQ(bc->FieldValue("Start Period", name), 0);
    ASSERT_EQ(bc->FieldValue("End Period", end), 0);
    EXPECT_EQ(name + " - " + end, "March 2025 - August 2025");
    EXPECT_EQ(GridRows(*list, {"Name", "Start", "End"}).at(0), "Spring Outlook 2025 | March 2025 | August 2025");
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(omtest::SqlRows(ov::JoinPath(m_root, "orvane.db"),
                              "SELECT START_PER_ID || '|' || END_PER_ID FROM OV_MSTR_FCST WHERE ROW_ID = '0-MF1'"),
              std::vector<std::string>{"0-PM2503|0-PM2508"});
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

// The rows of a list applet's grid by the titles of two columns, "first: second" each.
std::vector<std::string> GridRows(COVFrameList* list, const std::string& first, const std::string& second) {
    std::vector<std::string> rows;
    ovui::CDataTbl* grid = list ? list->GetGrid() : nullptr;
    if (!grid) return {"<no grid>"};
    std::map<std::string, int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (std::optional<std::string> title = grid->columnTitle(c)) columns[*title] = c;
    if (!columns.count(first) || !columns.count(second)) return {"<no columns " + first + ", " + second + ">"};
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<std::string> texts;
        if (grid->setPointer(0, r) != 0 || grid->readRecord(texts) < 0) return {"<unreadable row>"};
        rows.push_back(texts.at(size_t(columns[first])) + ": " + texts.at(size_t(columns[second])));
    }
    return rows;
}

class ProposalMenuReach : public ClientTest {};

// On the built sample, the Screens menu's Proposal Templates item opens the templates: the list
// shows the default template, made by the proposal library's class, above its five sections.
TEST_F(ProposalMenuReach, TheSampleScreensMenuOpensTheTemplatesWithTheirSections) {
    ASSERT_NO_FATAL_FAILURE(UseBuiltSample());
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    std::map<uint32_t, std::string> items;
    Walk(*Main()->menu(), "", items);
    uint32_t templates = 0;
    for (const auto& [id, path] : items)
        if (path == "&Screens > &Proposal Templates") templates = id;
    ASSERT_NE(templates, 0u) << "no proposal templates in the Screens menu";
    Command(templates);
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Proposal Template View");
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Proposal Template List Applet"));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetBusComp()->GetRuntimeClass()->className, "COVBCProposal");
    EXPECT_EQ(GridRows(list, "Name", "Application"), std::vector<std::string>{"Standard Offer: MSWord"});
    auto* sections = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Proposal Template Section List Applet"));
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(GridRows(sections, "Name", "Section Type"),
              (std::vector<std::string>{"Cover Letter: Insert File", "Price Table: Fill Table", "Order Volume: Draw Chart",
                                        "Delivery Address: Find Locator", "Discount Terms: Insert File"}));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

}  // namespace
}  // namespace client::test
