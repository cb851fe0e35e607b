// The frame manager's reports, menus, named queries and page tabs on the sample: the report
// pop-up rebuilt for each view in columns that fit the screen, its items enabled through the main
// window's handlers; report engines made by class name; the toolbar's query box filled from the
// view's saved queries with the preferred one selected, and a saved query run over the view with
// every applet told before and after; the calendar's default view from the preference; menus
// mirrored right to left; the screens' view list; the printer orientation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/script_session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

class FrameMgrReports : public ScriptSession {
protected:
    // A menu bar of four pop-ups, the reports' at the frame manager's position (3).
    std::shared_ptr<ovui::Menu> MakeMenuBar(int fixedItems) {
        auto bar = ovui::Menu::createMenu();
        for (const char* title : {"&File", "&Edit", "&View", "&Reports"}) {
            auto popup = ovui::Menu::createPopupMenu();
            popup->appendMenu(ovui::MF_STRING, 15000, std::string(title) + " item");
            bar->appendMenu(ovui::MF_POPUP, popup, title);
        }
        mgr->m_nFixedReportItems = fixedItems;
        main.setMenu(bar);
        return bar->getSubMenu(mgr->m_nReportMenuPos);
    }
    // Each item: its text (or "-"), "|" before an item that starts a column, its id.
    static Lines Items(const ovui::Menu& menu) {
        Lines out;
        for (const ovui::Menu::Item& item : menu.items()) {
            std::string line = (item.flags & ovui::MF_MENUBARBREAK) ? "|" : "";
            line += (item.flags & ovui::MF_SEPARATOR) ? "-" : item.text + " " + std::to_string(item.id);
            out.push_back(line);
        }
        return out;
    }
    static Lines Shelf(int first, int last) {
        Lines out;
        for (int i = first; i <= last; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Shelf %02d %d", i, 16999 + i);
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(FrameMgrReports, TheReportMenuFollowsTheViewInColumnsThatFitTheScreen) {
    // 1024 / 46 - 2: twenty items a column.
    env.system.setMetric(ovui::SM_CYMENU, 46);
    struct Case {
        const char* what;
        int fixed;
        Lines head;  // before the reports
    };
    for (const Case& c : {Case{"no fixed items: no separator", 0, {}},
                          Case{"a fixed item stays above a separator", 1, {"&Reports item 15000", "-"}}}) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ovui::Menu> reports = MakeMenuBar(c.fixed);
        ASSERT_TRUE(reports);
        ASSERT_NE(Build("Report Shelf View", "Script Contact Applet"), nullptr);
        Lines expected = c.head;
        for (const std::string& line : Shelf(1, 20)) expected.push_back(line);
        Lines second = Shelf(21, 25);
        second[0] = "|" + second[0];
        for (const std::string& line : second) expected.push_back(line);
        EXPECT_EQ(Items(*reports), expected);
        // The main window's handlers answer the reports' ids: the items show enabled.
        Lines shownReports;
        for (const std::string& line : ovui::test::Env::menuBar(main, mgr->m_nReportMenuPos))
            if (line.rfind("Shelf", 0) == 0) shownReports.push_back(line);
        ASSERT_EQ(shownReports.size(), 25u);
        EXPECT_EQ(shownReports[0], "Shelf 01");
        for (const std::string& line : shownReports) EXPECT_EQ(line.find("(disabled)"), std::string::npos) << line;
        // A view without reports keeps only the fixed items.
        ASSERT_NE(Build("Script Account View", "Script Account Applet"), nullptr);
        Lines fixed = c.head;
        if (!fixed.empty()) fixed.pop_back();
        EXPECT_EQ(Items(*reports), fixed);
    }
}

TEST_F(FrameMgrReports, AReportEngineIsMadeByItsDefinitionsClassName) {
    ASSERT_NE(Build("Report Shelf View", "Script Contact Applet"), nullptr);
    // By position in the view's reports, and by name: each replaces the last one.
    COVReport* third = mgr->BuildReport(2);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(dynamic_cast<COVTestRecordingReport*>(third), nullptr);
    EXPECT_EQ(mgr->m_pReport.get(), third);
    COVReport* named = mgr->BuildReport("Recorded Report");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(mgr->m_pReport.get(), named);
    EXPECT_TRUE(TakeShown().empty());
    struct Case {
        const char* what;
        const char* report;
        int position;  // used when report is null
        std::vector<int> shown;
    };
    for (const Case& c : {Case{"a class its library does not define", "Classless Report", 0, {21763}},
                          Case{"a report the repository lacks", "Nowhere Report", 0, {26973}},
                          Case{"a position past the view's reports", nullptr, 25, {}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.report ? mgr->BuildReport(c.report) : mgr->BuildReport(c.position), nullptr);
        EXPECT_EQ(TakeShown(), c.shown);
        EXPECT_EQ(mgr->m_pReport.get(), named);  // a failure keeps the last report
    }
}

TEST_F(FrameMgrReports, TheQueryBoxListsTheViewsSavedQueriesAndOneRunsOverTheWholeView) {
    Form toolbar;
    ASSERT_TRUE(toolbar.make({0, 0, 300, 40}));
    ovui::ComboBox queries;
    ASSERT_TRUE(queries.create(ovui::CBS_DROPDOWNLIST | ovui::WS_VSCROLL, {4, 4, 204, 204}, &toolbar, 59400));
    mgr->m_pQueryCombo = &queries;
    auto box = [&] {
        Lines out;
        for (int i = 0; i < queries.getCount(); ++i)
            out.push_back((i == queries.getCurSel() ? "> " : "") + queries.getLBText(i));
        return out;
    };
    struct Case {
        const char* what;
        std::string preferred;
        Lines listed;
    };
    for (const Case& c : {Case{"none preferred: the first applied", "", {"> In Leeds", "In Lisbon"}},
                          Case{"the view's preferred query", "In Lisbon", {"In Leeds", "> In Lisbon"}}}) {
        SCOPED_TRACE(c.what);
        mgr->GetPrefs()->SetDefaultQuery("Script Account View", c.preferred);
        ASSERT_NE(Build("Script Account View", "Script Account Applet"), nullptr);
        EXPECT_EQ(box(), c.listed);
        EXPECT_TRUE(queries.isVisible());
    }
    // A saved query over the whole view: every applet told before and after, the view's records
    // those of the query.
    ScriptJournal().clear();
    ASSERT_EQ(mgr->ExecNamedQuery("In Leeds"), 1);
    EXPECT_EQ(ScriptJournal(), (Lines{"Script Account Applet pre", "Script Contact Applet pre", "Script Account Applet post",
                                      "Script Contact Applet post"}));
    COVBusComp* accounts = mgr->GetFrame("Script Account Applet")->GetBusComp();
    Lines names;
    for (uint16_t at = accounts->Home(); at == 0; at = accounts->NextRecord()) {
        std::string name;
        accounts->FieldValue("Name", name);
        names.push_back(name);
    }
    EXPECT_EQ(names, Lines{"Kettleby Mills"});
    // One that is not there is shown; the applets heard only of its start.
    ScriptJournal().clear();
    EXPECT_EQ(mgr->ExecNamedQuery("Nowhere"), 0);
    EXPECT_EQ(TakeShown(), std::vector<int>{27234});
    EXPECT_EQ(ScriptJournal(), (Lines{"Script Account Applet pre", "Script Contact Applet pre"}));
    // The preferences' pages list a view's queries from a business object of their own.
    CStringArray listed;
    mgr->GetQueryListByView("Script Account View", listed);
    EXPECT_EQ(listed, (CStringArray{"In Leeds", "In Lisbon"}));
    mgr->m_pQueryCombo = nullptr;
}

TEST_F(FrameMgrReports, TheCalendarTabOpensTheViewThePreferenceNames) {
    struct Case {
        const char* preference;
        const char* view;
    };
    const Case cases[] = {
        {"", "Week"},          // the screen's default view
        {"Daily", "Day"},
        {"Weekly", "Week"},
        {"Monthly", "Day"},    // the month's view may not be opened: the first that may
        {"Hourly", "Week"},    // an unknown choice keeps the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preference);
        mgr->GetPrefs()->SetCalendarDefView(c.preference);
        ASSERT_EQ(mgr->GotoPageTab("Calendar"), 1);
        EXPECT_EQ(mgr->m_strViewName, c.view);
    }
    EXPECT_EQ(mgr->GotoPageTab("No Such Tab"), 0);
    EXPECT_EQ(mgr->m_strViewName, "Week");
}

TEST_F(FrameMgrReports, MenusListsAndThePrinter) {
    // The first item of a menu is ordered and justified right to left, a pop-up keeping its menu.
    auto popupFirst = ovui::Menu::createMenu();
    auto sub = ovui::Menu::createPopupMenu();
    sub->appendMenu(ovui::MF_STRING, 1, "inner");
    popupFirst->appendMenu(ovui::MF_POPUP, sub, "&File");
    popupFirst->appendMenu(ovui::MF_STRING, 2, "second");
    auto plainFirst = ovui::Menu::createPopupMenu();
    plainFirst->appendMenu(ovui::MF_STRING | ovui::MF_GRAYED, 7, "Copy");
    const uint32_t rtl = ovui::MFT_RIGHTORDER | ovui::MFT_RIGHTJUSTIFY;
    COVFrameMgr::MakeMenuRTL(*popupFirst);
    COVFrameMgr::MakeMenuRTL(*plainFirst);
    EXPECT_EQ(popupFirst->items()[0].flags, ovui::MF_POPUP | rtl);
    EXPECT_EQ(popupFirst->getSubMenu(0), sub);
    EXPECT_EQ(popupFirst->items()[0].text, "&File");
    EXPECT_EQ(popupFirst->items()[1].flags, ovui::MF_STRING);
    EXPECT_EQ(plainFirst->items()[0].flags, ovui::MF_GRAYED | rtl);
    EXPECT_EQ(plainFirst->items()[0].id, 7u);
    // The screens' views the user may open, by caption.
    CStringArray captions, views;
    mgr->GetScreenAndMenuStringList(captions, views);
    EXPECT_EQ(captions, (CStringArray{"Accounts - Scripted Accounts", "Accounts - Contacts", "Accounts - Broken Class",
                                      "Accounts - Refused Observer", "Accounts - Report Shelf", "Calendar - Day",
                                      "Calendar - Week"}));
    EXPECT_EQ(views, (CStringArray{"Script Account View", "Script Contact View", "Broken Class View",
                                   "Refused Observer View", "Report Shelf View", "Day", "Week"}));
    // The application has no method menu.
    std::string method = "stale";
    EXPECT_EQ(mgr->LookupMenuMethod(18000, method), 0);
    EXPECT_EQ(method, "");
    // The printer orientation goes to the main window.
    EXPECT_EQ(mgr->SetPrinterOrientation(2), 1);
    EXPECT_EQ(main.orientations, std::vector<int>{2});
}

}  // namespace
}  // namespace uiframe::test
