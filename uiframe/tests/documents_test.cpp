/*
 * Exercises the keyboard and menu side of the applet frames: accelerator tables, switching between
 * applets, menu cleanup and copying, and the menus built for the main window. The session tests
 * build a named view and then reach documents through the manager's frame list, so the view must
 * be built before a frame is used. Commands are sent both as real key input and straight to a
 * document's command handler. The menu-only tests need no session and work on menu objects they
 * fill themselves.
 */
#include <gtest/gtest.h>

#include "platform/ui/accel.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/documents.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

class Documents : public UiSession {
protected:
    // The fatal assertion returns from this helper only, not from the calling test. The errors the
    // manager has shown are printed with a failure.
    void Build(const char* view) {
        ASSERT_EQ(mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1)
            << testing::PrintToString(mgr->GetShownErrors());
    }
};

TEST_F(Documents, AltAndALetterIsAddedToANewTableUntilItIsFull) {
    Build("Bakery Home View");
    COVVelmorDoc* doc = mgr->m_frames[0]->GetDocument();
    ASSERT_NE(doc, nullptr);
    // Taken by value, so it still holds the original entries after the document changes its table.
    const std::vector<ovui::AccelEntry> loaded = doc->GetDefaultAccel()->entries();
    ASSERT_EQ(loaded.size(), 3u);  // the resources' table
    EXPECT_EQ(doc->IsOwnTable(), 0);
    ASSERT_EQ(doc->AddAltAccelerator('x', COVVelmorDoc::kCtrlTab), 1);
    EXPECT_EQ(doc->IsOwnTable(), 1);
    // The loaded entries keep their order and the new one goes last. The lower-case 'x' is stored
    // as 'X', because virtual key codes for letters are the upper-case values.
    std::vector<ovui::AccelEntry> expected = loaded;
    expected.push_back({ovui::FVIRTKEY | ovui::FALT, 'X', COVVelmorDoc::kCtrlTab});
    EXPECT_EQ(doc->defaultAccelerator()->entries(), expected);
    // Alt+X now runs the command through the active applet's document: the next applet.
    ASSERT_EQ(mgr->GetActiveFrame(), mgr->m_frames[0]);
    mgr->m_frames[0]->setFocus();
    env.key('X', ovui::test::kAlt);
    EXPECT_EQ(mgr->GetActiveFrame(), mgr->m_frames[1]);
    // A full table takes no more.
    while (doc->defaultAccelerator()->entries().size() < COVVelmorDoc::kMaxAccelEntries)
        ASSERT_EQ(doc->AddAltAccelerator('A', 11369), 1);
    // The filling loop relies on repeats being accepted: the same Alt+A entry is added again and
    // again, and each one takes a place.
    const std::vector<ovui::AccelEntry> full = doc->defaultAccelerator()->entries();
    EXPECT_EQ(doc->AddAltAccelerator('b', 11370), 0);
    EXPECT_EQ(doc->defaultAccelerator()->entries(), full);
}

TEST_F(Documents, CtrlTabCyclesTheAppletsAndKeepsASingleOne) {
    struct Case {
        const char* view;
        uint32_t command;
        size_t from, to;
    };
    // from and to are positions in m_frames. The Home View cases run over positions 0 to 2, while
    // in the single view both directions end at 0 again.
    const Case cases[] = {
        {"Bakery Single View", COVVelmorDoc::kCtrlTab, 0, 0},
        {"Bakery Single View", COVVelmorDoc::kCtrlShiftTab, 0, 0},
        {"Bakery Home View", COVVelmorDoc::kCtrlTab, 2, 0},  // wraps around
        {"Bakery Home View", COVVelmorDoc::kCtrlShiftTab, 0, 2},
        {"Bakery Home View", COVVelmorDoc::kCtrlTab, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.command << " from " << c.from);
        // Each case builds its view again, so the frame and document are looked up afterwards
        // rather than kept between cases.
        Build(c.view);
        mgr->FrameHasFocus(mgr->m_frames[c.from]);
        ASSERT_EQ(mgr->GetActiveFrame(), mgr->m_frames[c.from]);
        COVVelmorDoc* doc = mgr->m_frames[c.from]->GetDocument();
        // The query must not switch applets itself: from 0 with Ctrl+Tab, a second move would end
        // at 2 instead of 1.
        EXPECT_TRUE(doc->onCmdMsg(c.command, ovui::CN_HAS_HANDLER, nullptr));
        EXPECT_TRUE(doc->onCmdMsg(c.command, ovui::CN_COMMAND, nullptr));
        EXPECT_EQ(mgr->GetActiveFrame(), mgr->m_frames[c.to]);
    }
    // Ctrl+F4 is swallowed.
    COVFrame* active = mgr->GetActiveFrame();
    EXPECT_TRUE(active->GetDocument()->onCmdMsg(COVVelmorDoc::kCtrlF4, ovui::CN_COMMAND, nullptr));
    EXPECT_EQ(mgr->GetActiveFrame(), active);
    // An unchanged active pointer alone would not show that the window survived, so its id is
    // checked too.
    EXPECT_TRUE(ovui::Window::isWindow(active->id()));
}

TEST(Menus, CleanupLeavesOnlyTheItemOfTheExample) {
    COVMenu menu;
    ovui::Menu& m = menu.Get();
    m.appendMenu(ovui::MF_SEPARATOR, 0);
    m.appendMenu(ovui::MF_STRING, 100, "Item");
    m.appendMenu(ovui::MF_SEPARATOR, 0);
    m.appendMenu(ovui::MF_SEPARATOR, 0);
    m.appendMenu(ovui::MF_POPUP, ovui::Menu::createPopupMenu(), "Empty");
    m.appendMenu(ovui::MF_SEPARATOR, 0);
    // Six items become one. The empty pop-up sits between separators, so once it goes, all the
    // separators after "Item" are trailing ones and go as well.
    menu.CleanupMenu();
    ASSERT_EQ(m.getMenuItemCount(), 1);
    EXPECT_EQ(m.getMenuItemID(0), 100u);
    // Inside pop-ups too; a separator between items stays.
    COVMenu nested;
    auto sub = ovui::Menu::createPopupMenu();
    sub->appendMenu(ovui::MF_STRING, 1, "One");
    sub->appendMenu(ovui::MF_SEPARATOR, 0);
    sub->appendMenu(ovui::MF_SEPARATOR, 0);
    sub->appendMenu(ovui::MF_STRING, 2, "Two");
    sub->appendMenu(ovui::MF_SEPARATOR, 0);
    nested.Get().appendMenu(ovui::MF_POPUP, sub, "Sub");
    nested.CleanupMenu();
    // The cleanup edits the submenu in place, so the handle kept here sees it: of five items,
    // "One", one separator and "Two" remain.
    ASSERT_EQ(sub->getMenuItemCount(), 3);
    // A separator reports id 0, which is how it is recognised here.
    EXPECT_EQ(sub->getMenuItemID(1), 0u);
    EXPECT_EQ(sub->getMenuItemID(2), 2u);
}

TEST(Menus, ACopySharesTheSubmenusAndKeepsStatesAndTexts) {
    auto source = ovui::Menu::createPopupMenu();
    auto sub = ovui::Menu::createPopupMenu();
    sub->appendMenu(ovui::MF_STRING, 7, "Inner");
    source->appendMenu(ovui::MF_STRING | ovui::MF_GRAYED, 5, "First");
    source->appendMenu(ovui::MF_POPUP, sub, "More");
    source->appendMenu(ovui::MF_STRING, 6, std::string(300, 'w'));
    // The count covers the menus that hold the submenu, not the local handle: one for the source,
    // then two once the copy holds it as well.
    EXPECT_EQ(sub->holders(), 1);
    COVMenu copy;
    copy.CopyMenu(*source);
    const ovui::Menu& m = *copy.GetMenu();
    ASSERT_EQ(m.getMenuItemCount(), 3);
    EXPECT_EQ(m.getMenuItemID(0), 5u);
    EXPECT_EQ(m.getMenuState(0, ovui::MF_BYPOSITION) & ovui::MF_GRAYED, ovui::MF_GRAYED);
    EXPECT_EQ(m.getSubMenu(1), sub);  // the same submenu, not a copy
    EXPECT_EQ(sub->holders(), 2);
    // A copied text is cut at 255 characters, so the 300 given above come back shortened.
    EXPECT_EQ(m.getMenuString(2, ovui::MF_BYPOSITION).size(), 255u);
    // Copies of the holder share the menu as handles do.
    COVMenu shared = copy;
    EXPECT_EQ(shared.GetMenu(), copy.GetMenu());
}

TEST_F(Documents, MethodAndAppletMenusAreBuiltAndShowTheirItemsEnabled) {
    mgr->Init();
    // Available after Init alone, before a view is built; the applet menu below is read from a
    // frame and needs the view.
    ASSERT_NE(mgr->m_pMethodMenu, nullptr);
    EXPECT_EQ(mgr->m_strMethodMenuTitle, "Bakery Tools");
    EXPECT_EQ(mgr->m_pMethodMenu->getMenuItemID(0), 18000u);
    Build("Bakery Home View");
    COVFrame* frame = mgr->m_frames[0];
    ASSERT_NE(frame->GetAppletMenu(), nullptr);
    EXPECT_EQ(frame->GetAppletMenuTitle(), "Bakery Menu");
    EXPECT_EQ(frame->GetAppletMenu()->getMenuItemID(0), 18500u);
    EXPECT_EQ(mgr->m_frames[1]->GetAppletMenu(), nullptr);  // no menu in its definition
    auto bar = ovui::Menu::createMenu();
    bar->appendMenu(ovui::MF_POPUP, mgr->m_pMethodMenu, mgr->m_strMethodMenuTitle);
    bar->appendMenu(ovui::MF_POPUP, frame->GetAppletMenu(), frame->GetAppletMenuTitle());
    main.setMenu(bar);
    // The enabled states checked next depend on which applet is active, since its frame takes part
    // in answering the commands.
    ASSERT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(ovui::test::Env::menuBar(main), (std::vector<std::string>{"Bakery Tools", "Bakery Menu"}));
    EXPECT_EQ(ovui::test::Env::menuBar(main, 0), (std::vector<std::string>{"&Recount", "-", "&Close Day"}));
    // A command nobody answers is greyed beside them.
    frame->GetAppletMenu()->appendMenu(ovui::MF_STRING, 19999, "Nobody");
    EXPECT_EQ(ovui::test::Env::menuBar(main, 1), (std::vector<std::string>{"&Bake", "&Sell", "Nobody (disabled)"}));
    // The applet's command ranges answer whether they have a handler.
    struct Case {
        uint32_t id;
        bool handled;
    };
    // Several ids sit on the edges of a range: 11351 and 11354 are answered while their neighbours
    // 11350 and 11355 are not, and 18500 is the applet menu's first item with 18499 just below it.
    const Case cases[] = {{11100, true}, {11149, true}, {11150, true}, {11350, false}, {11351, true},
                          {11354, true}, {11355, false}, {11369, true}, {11395, true}, {18500, true},
                          {18499, false}};
    for (const Case& c : cases) EXPECT_EQ(frame->onCmdMsg(c.id, ovui::CN_HAS_HANDLER, nullptr), c.handled) << c.id;
}

}  // namespace
}  // namespace uiframe::test
