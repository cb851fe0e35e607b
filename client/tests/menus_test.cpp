// The menu bar built from resource 128 and the repository, the dynamic ranges of the main window,
// the view pop-up menu, the commands the frame manager posts, the finish of the start-up and the
// messages of other components; on the client fixture's screens (client.rdef).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "platform/core/run_loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/prf_velmor.h"

// The fixture's applet: it records the record moves and answers the edit tests.
class COVClientTestFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVClientTestFrame)

public:
    uint16_t OnActionsNextrecord() override { return moves.push_back(+1), 0; }
    uint16_t OnActionsPreviousrecord() override { return moves.push_back(-1), 0; }
    int CanCopy() override { return 1; }
    int CanSort() override { return 0; }
    std::vector<int> moves;
};
OV_IMPLEMENT_DYNCREATE(COVClientTestFrame, COVFrame)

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
    uint32_t ViewId(const std::string& view) const {
        const CStringArray& list = Mgr()->m_pModel->m_viewMenuList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == view) return COVMainWindow::kFirstViewCommand + uint32_t(i);
        return 0;
    }
    OVCmdUIState Update(uint32_t id) {
        OVCmdUIState ui(id);
        Main()->onCmdMsg(id, ovui::CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }
    void Command(uint32_t id, uint32_t code = 0) { Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, code)); }
};

TEST_F(Menus, TheScreensMenuHoldsTheViewsTheUserMayOpenByScreenAndCategory) {
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Titles(*Main()->menu()), (std::vector<std::string>{"&File", "&Edit", "&View", "&Screens", "&Go",
                                                                 "&Query", "&Reports", "&Tools", "&Help"}));
    // One accessible view: a plain item with the view's text; several: the screen's pop-up with
    // the categories after the plain items, "Admin" and "ADMIN" in one; a view kept out of the
    // menu and a screen without accessible views are not there.
    EXPECT_EQ(Describe(Screens()), "All Accounts, All Contacts, &Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), "
                                   "Solo Items");
    EXPECT_EQ(Mgr()->m_pModel->m_viewMenuList,
              (CStringArray{"Account List View", "Contact List View", "Desk One View", "Desk Five View", "Desk Two View",
                            "Desk Three View", "Solo View"}));
    EXPECT_EQ(Screens().getMenuItemID(0), COVMainWindow::kFirstViewCommand);
    EXPECT_EQ(Screens().getMenuItemID(3), COVMainWindow::kFirstViewCommand + 6);
    // Without telephony its menu and its bar's item are gone; the diagnostics need /H or /X.
    ovui::Menu& bar = *Main()->menu();
    for (uint32_t gone : {15377u, 15373u, 15405u}) EXPECT_FALSE(Holds(bar, gone)) << gone;
    EXPECT_EQ(Describe(*bar.getSubMenu(6)), "");  // the reports' place, filled per view
    EXPECT_EQ(Describe(*bar.getSubMenu(7)), "&Greet");
    // The model forgets the list with its session, so the next menus number from 16300 again.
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
        {"EnableInsertRecord", {15304}},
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
            EXPECT_EQ(Describe(*Main()->menu()->getSubMenu(0)), "&Print...\tCtrl+P, |, E&xit");
        }
        Stop();
    }
    ASSERT_EQ(StartLoggedOn({"/X"}), 1);
    EXPECT_TRUE(Holds(*Main()->menu(), 15373));
    EXPECT_TRUE(Holds(*Main()->menu(), 15405));
}

TEST_F(Menus, ColumnsBreakByTheScreensHeightInMenuLines) {
    struct Case {
        int screen, menu;
        const char* screens;
    };
    const Case cases[] = {
        {768, 19, "All Accounts, All Contacts, &Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), Solo Items"},
        {76, 19, "All Accounts, All Contacts, [break]&Desk (Desk One, Desk Five, [break]Admin (Desk Two, Desk Three)), "
                 "Solo Items"},
        {38, 19, "All Accounts, All Contacts, &Desk (Desk One, Desk Five, Admin (Desk Two, Desk Three)), Solo Items"},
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

TEST_F(Menus, TheRangesBuildViewsRunMethodsAndRefuseWhatIsNotTheirs) {
    ASSERT_EQ(StartLoggedOn(), 1);
    const uint32_t one = ViewId("Desk One View"), two = ViewId("Desk Two View");
    Command(one);
    EXPECT_EQ(Mgr()->m_strViewName, "Desk One View");
    OVCmdUIState current = Update(one), other = Update(two), beyond = Update(COVMainWindow::kFirstViewCommand + 100),
           last = Update(16999);
    EXPECT_TRUE(current.enabled && current.checked);
    EXPECT_TRUE(other.enabled && !other.checked);
    EXPECT_FALSE(beyond.enabled);
    EXPECT_FALSE(last.enabled);
    Command(COVMainWindow::kFirstViewCommand + 100);  // beyond the list: nothing
    EXPECT_EQ(Mgr()->m_strViewName, "Desk One View");
    // A notification code matches no range.
    EXPECT_EQ(Main()->RouteDynamicCommand(ovui::makeWParam(two, 1)), 0);
    EXPECT_EQ(Main()->RouteDynamicCommand(18500), 0);  // the applets' methods are theirs
    EXPECT_FALSE(Update(17499).enabled);
    // The application method of 18000 is invoked on the model, which has no such method.
    Command(COVMainWindow::kFirstAppMethodCommand);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GreetOne"), std::string::npos) << errors[0];
    // An id of the method menu without a method: a warning beep.
    env.prompt.beeps.clear();
    Command(COVMainWindow::kFirstAppMethodCommand + 7);
    EXPECT_EQ(env.prompt.beeps, (std::vector<uint32_t>{ovui::MB_ICONWARNING}));
    EXPECT_TRUE(Update(COVMainWindow::kFirstAppMethodCommand + 7).enabled);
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
    EXPECT_EQ(Update(COVMainWindow::kFirstViewPopupCommand + 1).checked, 0);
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
    OVCopyData copied{9, "parcel", 6};
    EXPECT_EQ(Main()->sendMessage(0x004A, 0, reinterpret_cast<intptr_t>(&copied)), 33);
    EXPECT_EQ(Main()->sendMessage(0x004A, 0, 0), 20965);  // no data
    EXPECT_EQ(seen, (std::vector<std::string>{"7:-", "9:parcel"}));
    Mgr()->SetDevMsgHandler(nullptr);
    // The wheel towards the user moves to the next record, away from him to the previous one.
    Command(ViewId("Desk One View"));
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
