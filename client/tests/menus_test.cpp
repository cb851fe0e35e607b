// The menu bar built from resource 128 and the repository, the dynamic ranges of the main window,
// the view pop-up menu, the commands the frame manager posts, the finish of the start-up and the
// messages of other components; on the client fixture's screens (client.rdef).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "ids/command_ids.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/run_loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame.h"
#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/prf_velmor.h"

// The fixture's applet: it records the record moves and answers the edit tests.
class COVClientTestFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVClientTestFrame)

public:
    uint16_t OnActionsNextrecord() override { return moves.push_back(+1), 0; }
    uint16_t OnActionsPreviousrecord() override { return moves.push_back(-1), 0; }
    int CanCopy() override { return 1; }
    int CanSort() override { return 0; }
    int PostChangesToBC(int commit) override { return s_bRefusePost ? 0 : COVFrame::PostChangesToBC(commit); }
    std::vector<int> moves;
    static inline int s_bRefusePost = 0;
};
OV_IMPLEMENT_DYNCREATE(COVClientTestFrame, COVFrame)

// The fixture's report engine: it records its calls.
class COVClientTestReport : public COVReport {
    OV_DECLARE_DYNCREATE(COVClientTestReport)

public:
    int Initialize() override { return calls.push_back("Initialize"), 1; }
    uint16_t ExportData() override { return calls.push_back("ExportData"), 0; }
    uint16_t Preview() override { return calls.push_back("Preview"), 0; }
    static inline std::vector<std::string> calls;
};
OV_IMPLEMENT_DYNCREATE(COVClientTestReport, COVReport)

namespace client::test {
namespace {

// A menu's items: text, "|" for a separator, "[break]" before an item that starts a column, and
// the items of a pop-up in brackets.
std::string Describe(const ovui::Menu& menu) {
    std::string out;
    for (const ovui::Menu::Item& item : menu.items()) {
        if (!out.empty()) out += ", ";
        if (item.flags & ovui::MF_MENUBARBREAK) out += "[break]";
        if (item.flags & ovui::MF_SEPARATOR) out += "|";
        else if (item.submenu) out += item.text + " (" + Describe(*item.submenu) + ")";
        else out += item.text;
    }
    return out;
}

std::vector<std::string> Titles(const ovui::Menu& bar) {
    std::vector<std::string> titles;
    for (const ovui::Menu::Item& item : bar.items()) titles.push_back(item.text);
    return titles;
}

bool Holds(const ovui::Menu& menu, uint32_t id) {
    for (const ovui::Menu::Item& item : menu.items())
        if (item.id == id || (item.submenu && Holds(*item.submenu, id))) return true;
    return false;
}

class Menus : public ClientTest {
protected:
    ovui::Menu& Screens() const { return *Main()->menu()->getSubMenu(3); }
};

TEST_F(Menus, TheScreensMenuHoldsTheViewsTheUserMayOpenByScreenAndCategory) {
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Titles(*Main()->menu()), (std::vector<std::string>{"&File", "&Edit", "&View", "&Screens", "&Go",
                                                                 "&Query", "&Reports", "&Tools", "&Help"}));
    // One accessible view: a plain item with the view's text; several: the screen's pop-up with
    // the categories after the plain items, "Admin" and "ADMIN" in one; a view kept out of the
    // menu and a screen without accessible views are not there.
    EXPECT_EQ(Describe(Screens()), "&Accounts (All &Accounts, Account &Detail), All &Contacts, "
                                   "&Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), Solo Items");
    EXPECT_EQ(Mgr()->m_pModel->m_viewMenuList,
              (CStringArray{"Account List View", "Account Detail View", "Contact List View", "Desk One View",
                            "Desk Five View", "Desk Two View", "Desk Three View", "Solo View"}));
    EXPECT_EQ(Screens().getSubMenu(0)->getMenuItemID(0), COVMainWindow::kFirstViewCommand);
    EXPECT_EQ(Screens().getMenuItemID(1), COVMainWindow::kFirstViewCommand + 2);
    EXPECT_EQ(Screens().getMenuItemID(3), COVMainWindow::kFirstViewCommand + 7);
    // Without telephony its menu and its bar's item are gone; the diagnostics need /H or /X.
    ovui::Menu& bar = *Main()->menu();
    for (uint32_t gone : {15377u, 15373u, 15405u}) EXPECT_FALSE(Holds(bar, gone)) << gone;
    EXPECT_EQ(Describe(*bar.getSubMenu(6)), "");  // the reports' place, filled per view
    EXPECT_EQ(Describe(*bar.getSubMenu(7)), "&Greet");
    // A rebuild appends to the list; the model forgets the list with its session, so the next
    // building numbers from 16300 again.
    Main()->BuildMenus();
    EXPECT_EQ(Mgr()->m_pModel->m_viewMenuList.size(), 16u);
    EXPECT_EQ(Screens().getMenuItemID(1), COVMainWindow::kFirstViewCommand + 10);
    Mgr()->m_pModel->DisConnect();
    EXPECT_TRUE(Mgr()->m_pModel->m_viewMenuList.empty());
}

TEST_F(Menus, SwitchedOffFeaturesTakeTheirItemsOut) {
    struct Case {
        const char* key;
        std::vector<uint32_t> gone;
    };
    const Case cases[] = {
        {"EnableReconnect", {15380}},
        {"EnableInsertRecord", {cmd::kCreateRecord}},
        {"EnableShowTotals", {15347}},
        {"EnableChangePosition", {15362}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        for (const Case& other : cases) ASSERT_TRUE(profile->Set("Orvane", other.key, other.key == c.key ? "FALSE" : "TRUE"));
        ASSERT_TRUE(profile->Save(error)) << error;
        ASSERT_EQ(StartLoggedOn(), 1);
        for (const Case& other : cases)
            for (uint32_t id : other.gone) EXPECT_EQ(Holds(*Main()->menu(), id), other.key != c.key) << id;
        // The re-logon's separator goes with it.
        if (c.gone[0] == 15380) {
            EXPECT_EQ(Describe(*Main()->menu()->getSubMenu(0)),
                      "&Import..., &Export List..., |, Send &Mail..., Send &Fax..., Send Pa&ge..., |, "
                      "New &Correspondence, Ne&w Expense, New Ca&mpaign, |, &Synchronize Database, "
                      "Synchronize Ca&lendars, File &Transfer..., |, &Print...\tCtrl+P, |, E&xit");
        }
        Stop();
    }
    for (const char* option : {"/X", "/H"}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(StartLoggedOn({option}), 1);
        EXPECT_TRUE(Holds(*Main()->menu(), 15373));
        EXPECT_TRUE(Holds(*Main()->menu(), 15405));
        Stop();
        COVVelmorApp::s_bDiagnosticItems = 0;
    }
    // Merging goes under the database style without it (4).
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_TRUE(Holds(*Main()->menu(), 15361));
    Stop();
    ASSERT_EQ(omtest::SqlRows(ov::JoinPath(m_root, "orvane.db"),
                              "INSERT INTO OV_SYSTEM_PREF (ROW_ID, NAME, VAL) VALUES ('0-PRFX', 'Server:SQL Style', "
                              "'OuterTable')"),
              std::vector<std::string>{});
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_FALSE(Holds(*Main()->menu(), 15361));
}

TEST_F(Menus, ColumnsBreakByTheScreensHeightInMenuLines) {
    struct Case {
        int screen, menu;
        const char* screens;
    };
    const Case cases[] = {
        {768, 19, "&Accounts (All &Accounts, Account &Detail), All &Contacts, &Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), Solo Items"},
        {76, 19, "&Accounts (All &Accounts, Account &Detail), All &Contacts, [break]&Desk (Desk One, Desk Five, [break]Admin (Desk Two, Desk Three)), "
                 "Solo Items"},
        {38, 19, "&Accounts (All &Accounts, Account &Detail), All &Contacts, &Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), Solo Items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        env.system.setScreenSize({1280, c.screen});
        env.system.setMetric(ovui::SM_CYMENU, c.menu);
        ASSERT_EQ(StartLoggedOn(), 1);
        EXPECT_EQ(Describe(Screens()), c.screens);
        Stop();
    }
}

TEST_F(Menus, TheRangesRouteTheWholeCommandWord) {
    ASSERT_EQ(StartLoggedOn(), 1);
    const uint32_t one = ViewId("Desk One View"), two = ViewId("Desk Two View");
    const size_t listed = Mgr()->m_pModel->m_viewMenuList.size();
    // Without an active applet the applets' methods are not the window's.
    EXPECT_EQ(Main()->RouteDynamicCommand(18500), 0);
    struct Case {
        const char* what;
        uintptr_t word;
        int taken;
        const char* view;       // the current view afterwards
        int beeps;              // warning beeps
        const char* reports;    // the report engine's calls
    };
    const Case cases[] = {
        {"a view of the list", one, 1, "Desk One View", 0, ""},
        {"beyond the list", COVMainWindow::kFirstViewCommand + uint32_t(listed), 1, "Desk One View", 0, ""},
        {"with a notification code", ovui::makeWParam(two, 1), 0, "Desk One View", 0, ""},
        {"the view's report", 17000, 1, "Desk One View", 0, "Initialize ExportData Preview "},
        {"a report the view lacks", 17001, 1, "Desk One View", 0, ""},
        {"a method menu id without a method", COVMainWindow::kFirstAppMethodCommand + 7, 1, "Desk One View", 1, ""},
        {"an applet's method id without a method", 18500, 1, "Desk One View", 1, ""},
        {"a view again", two, 1, "Desk Two View", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.prompt.beeps.clear();
        COVClientTestReport::calls.clear();
        errors.clear();
        EXPECT_EQ(Main()->RouteDynamicCommand(c.word), c.taken);
        EXPECT_EQ(Mgr()->m_strViewName, c.view);
        EXPECT_EQ(int(env.prompt.beeps.size()), c.beeps);
        std::string reports;
        for (const std::string& call : COVClientTestReport::calls) reports += call + " ";
        EXPECT_EQ(reports, c.reports);
    }
    // Pending changes that are refused run no report.
    Command(one);
    COVClientTestFrame::s_bRefusePost = 1;
    COVClientTestReport::calls.clear();
    Command(17000);
    COVClientTestFrame::s_bRefusePost = 0;
    EXPECT_TRUE(COVClientTestReport::calls.empty());
    // The updates: the current view checked, beyond the list and the last ids disabled.
    struct UpdateCase {
        uint32_t id;
        bool enabled;
        int checked;
    };
    const UpdateCase updates[] = {
        {one, true, 1}, {two, true, 0}, {COVMainWindow::kFirstViewCommand + uint32_t(listed), false, 0},
        {16999, false, 0}, {17000, true, 0}, {17499, false, 0}, {18000, true, 0}, {18999, true, 0},
    };
    for (const UpdateCase& u : updates) {
        SCOPED_TRACE(u.id);
        const OVCmdUIState ui = Update(u.id);
        EXPECT_EQ(ui.enabled, u.enabled);
        EXPECT_EQ(ui.checked, u.checked);
    }
    // Not while a pop-up is open on the active applet.
    COVFrame* applet = Mgr()->GetActiveFrame();
    ASSERT_NE(applet, nullptr);
    applet->SetPopup(reinterpret_cast<COVPopup*>(applet));  // only its presence is asked
    EXPECT_FALSE(Update(17000).enabled);
    applet->SetPopup(nullptr);
    EXPECT_TRUE(Update(17000).enabled);
    // The application method of 18000 is invoked on the model, which has no such method.
    errors.clear();
    Command(COVMainWindow::kFirstAppMethodCommand);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GreetOne"), std::string::npos) << errors[0];
}

TEST_F(Menus, TheViewPopUpOffersTheScreensViewsOfTheSameBusinessObjectAndBuildsThemInMode6) {
    ASSERT_EQ(StartLoggedOn(), 1);
    Command(ViewId("Desk One View"));
    std::string offered;
    env.modal.answer(ovui::ModalKind::PopupMenu, "view menu", [&](ovui::ModalRequest&) -> intptr_t {
        offered = Describe(*ovui::MenuService::trackedMenu());
        return 0;
    });
    Command(COVFrameMgr::kCmdShowViewMenu);
    // Desk Five is of another business object, the screen allows no switching to it.
    EXPECT_EQ(offered, "Desk One, Admin (Desk Two, Desk Three)");
    EXPECT_EQ(Main()->m_viewMenuMap, (std::vector<uint32_t>{ViewId("Desk One View"), ViewId("Desk Two View"),
                                                             ViewId("Desk Three View")}));
    // A view that a field value hides now is left out.
    COVBusComp* accounts = Mgr()->GetActiveFrame()->GetBusComp();
    ASSERT_NE(accounts, nullptr);
    std::string name;
    ASSERT_EQ(accounts->FieldValue("Name", name), 0);
    Mgr()->SetHiddenViews({{"Desk Three View", {"Desk Three View", "Name", name, accounts}}});
    Command(COVFrameMgr::kCmdShowViewMenu);
    EXPECT_EQ(offered, "Desk One, Admin (Desk Two)");
    Mgr()->SetHiddenViews({});
    Command(COVFrameMgr::kCmdShowViewMenu);
    EXPECT_EQ(Update(COVMainWindow::kFirstViewPopupCommand + 1).checked, 0);
    // Right to left: the menu bar and the pop-up are made so.
    uint32_t popupFlags = 0;
    env.modal.answer(ovui::ModalKind::PopupMenu, "view menu", [&](ovui::ModalRequest&) -> intptr_t {
        popupFlags = ovui::MenuService::trackedMenu()->items().front().flags;
        return 0;
    });
    Mgr()->m_bRightToLeft = 1;
    Command(COVFrameMgr::kCmdShowViewMenu);
    Mgr()->m_bRightToLeft = 0;
    EXPECT_NE(popupFlags & ovui::MFT_RIGHTORDER, 0u);
    EXPECT_NE(Main()->menu()->items().front().flags & ovui::MFT_RIGHTORDER, 0u);
    env.log().clear();
    Command(COVMainWindow::kFirstViewPopupCommand + 1);
    EXPECT_EQ(Main()->m_bViewSwitch, 1);
    EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Posted, ovui::WM_COMMAND), 1);
    env.pump();
    EXPECT_EQ(Mgr()->m_strViewName, "Desk Two View");
    EXPECT_EQ(Main()->m_bViewSwitch, 0);  // built: the next view command navigates again
}

TEST_F(Menus, ThePostedCommandsAndTheFinishOfTheStartUp) {
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetStartupView("Solo View"); });
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_TRUE(Mgr()->m_strViewName.empty());
    env.idle();
    const std::string title = Main()->text();
    EXPECT_EQ(title.find(" - Solo"), std::string::npos) << title;
    env.pump();  // the finish-start command
    EXPECT_EQ(Mgr()->m_strViewName, "Solo View");
    env.idle();  // the title names the view
    EXPECT_EQ(Main()->text(), title + " - Solo");
    EXPECT_EQ(Main()->m_bInitFinished, 1);
    EXPECT_FALSE(Mgr()->GetAlarmDate().empty());  // today's
    // A view build posted by the frame manager.
    Mgr()->BuildViewAsync("Desk One View", BUILDSCREEN_NAVIGATE, nullptr, nullptr);
    env.pump();
    EXPECT_EQ(Mgr()->m_strViewName, "Desk One View");
    EXPECT_TRUE(Mgr()->m_strAsyncView.empty());
    env.idle();
    EXPECT_EQ(Main()->text(), title + " - Desk One");
}

TEST_F(Menus, OtherComponentsMessagesAndTheWheel) {
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Main()->sendMessage(1025, 7), 20965);  // no developer-message handler
    static std::vector<std::string> seen;
    seen.clear();
    Mgr()->SetDevMsgHandler([](unsigned number, void* data, unsigned size) -> long {
        seen.push_back(std::to_string(number) + ":" + (data ? std::string(static_cast<char*>(data), size) : "-"));
        return 33;
    });
    EXPECT_EQ(Main()->sendMessage(1025, 7), 33);
    EXPECT_EQ(Main()->CopyData(9, "parcel"), 33);
    EXPECT_EQ(Main()->CopyData(9, ""), 20965);  // no data
    // A message's lParam is never taken for the sender's memory.
    const char claimed[] = "claimed";
    EXPECT_EQ(Main()->sendMessage(0x004A, 9, reinterpret_cast<intptr_t>(claimed)), 20965);
    EXPECT_EQ(seen, (std::vector<std::string>{"7:-", "9:parcel"}));
    Mgr()->SetDevMsgHandler(nullptr);
    // Help: without an active applet the general help.
    struct RecordingHelp : ovui::Help {
        void showContext(uint32_t context) override { contexts.push_back(context); }
        std::vector<uint32_t> contexts;
    } help;
    ovui::Help::install(&help);
    EXPECT_EQ(Main()->sendMessage(ovui::WM_HELPHITTEST), 0x20000);
    EXPECT_EQ(Main()->sendMessage(ovui::WM_COMMANDHELP), 1);
    EXPECT_EQ(help.contexts, (std::vector<uint32_t>{0x20000}));
    // The wheel towards the user moves to the next record, away from him to the previous one.
    Command(ViewId("Desk One View"));
    EXPECT_EQ(Main()->sendMessage(ovui::WM_HELPHITTEST), 0);
    ovui::Help::install(nullptr);
    auto* applet = dynamic_cast<COVClientTestFrame*>(Mgr()->GetActiveFrame());
    ASSERT_NE(applet, nullptr);
    EXPECT_EQ(Main()->sendMessage(0x020A, ovui::makeWParam(0, uint32_t(uint16_t(-120)))), 1);
    EXPECT_EQ(Main()->sendMessage(0x020A, ovui::makeWParam(0, 120)), 1);
    EXPECT_EQ(applet->moves, (std::vector<int>{+1, -1}));
    // The edit commands ask the active applet.
    EXPECT_TRUE(Update(57634).enabled);
    EXPECT_FALSE(Update(57635).enabled);
    EXPECT_FALSE(Update(15319).enabled);
    // Without an expense view to open the new expense is refused.
    AnswerBoxes(1);
    Command(15411);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21628, {}, 8)}));
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

// The width and height in a PNG's header; 0 x 0 for anything else.
std::pair<uint32_t, uint32_t> PngSize(const std::string& file) {
    std::string error;
    const auto bytes = ov::ReadFileBytes(file, error);
    if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t((*bytes)[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

TEST_F(Menus, TheScreenshotIsTheMainWindowOnceTheStartUpViewIsBuiltThenTheProgramEnds) {
    struct Case {
        const char* what;
        std::string file;
        int exitCode;
    };
    const Case cases[] = {
        {"written", ov::JoinPath(m_dir, "main.png"), 0},
        {"a folder that is not there", ov::JoinPath(m_dir, "none/main.png"), 1},
    };
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetStartupView("Solo View"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(StartLoggedOn({"--screenshot", c.file}), 1);
        const ovui::Rect frame = Main()->windowRect();
        env.pump();  // the finish-start builds the view and posts the picture
        EXPECT_EQ(Mgr()->m_strViewName, "Solo View");
        EXPECT_FALSE(ov::PathExists(c.file));  // not before the view is drawn
        ov::RunPostedCalls();
        env.pump();
        EXPECT_EQ(OVGetMainWindow(), nullptr);  // closed
        const auto [width, height] = PngSize(c.file);
        EXPECT_EQ(width, c.exitCode ? 0u : uint32_t(frame.width()));
        EXPECT_EQ(height, c.exitCode ? 0u : uint32_t(frame.height()));
        EXPECT_EQ(Stop(), c.exitCode);
    }
    // Without its file the option ends the start.
    EXPECT_EQ(StartLoggedOn({"--screenshot"}), 0);
}

}  // namespace
}  // namespace client::test
