/*
 * Checks menus first as plain data and then with windows. The MenuModel tests build, copy, change
 * and clean menus without any window, and follow who holds a submenu and when it is destroyed. The
 * Menus tests add a frame: they track pop-ups, whose modal loop is replaced by an answer
 * registered under the menu's name, and compare what the menu bar shows with the model behind it.
 */
#include <gtest/gtest.h>

#include "platform/ui/menu.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

std::shared_ptr<Menu> popupOf(std::vector<std::pair<uint32_t, std::string>> items) {
    auto m = Menu::createPopupMenu();
    // Id 0 marks a separator, so a real item needs another id.
    for (auto& [id, text] : items) m->appendMenu(id ? MF_STRING : MF_SEPARATOR, id, text);
    return m;
}

std::vector<std::string> texts(const Menu& m) {
    std::vector<std::string> out;
    for (const Menu::Item& it : m.items()) out.push_back(it.text);
    return out;
}

TEST(MenuModel, AnAppletMenuGoesBeforeTheLastTopLevelItemAndComesOutIntact) {
    auto bar = Menu::createMenu();
    bar->appendMenu(MF_POPUP, popupOf({{57600, "&New"}}), "&File");
    bar->appendMenu(MF_POPUP, popupOf({{57664, "&About"}}), "&Help");
    auto applet = popupOf({{18500, "&Query"}, {18501, "&Run"}});
    // With two items, position 2 - 1 = 1 lies just before "&Help".
    ASSERT_TRUE(bar->insertMenu(uint32_t(bar->getMenuItemCount() - 1), MF_BYPOSITION | MF_POPUP, applet, "&Applet"));
    EXPECT_EQ(texts(*bar), (std::vector<std::string>{"&File", "&Applet", "&Help"}));
    EXPECT_EQ(bar->getSubMenu(1), applet);
    // A pop-up item has no command id of its own.
    EXPECT_EQ(bar->getMenuItemID(1), kNoItem);
    // For a pop-up the byte above the flags holds the submenu's item count, here 2.
    EXPECT_EQ(bar->getMenuState(1, MF_BYPOSITION), MF_POPUP | 2u << 8);
    EXPECT_EQ(bar->getMenuString(18501, MF_BYCOMMAND), "&Run");  // found through the submenu
    // Removing only detaches the submenu: it stays a valid menu with both items, and its holder
    // count falls to 0. deleteMenu would destroy a submenu that nobody else holds.
    ASSERT_TRUE(bar->removeMenu(1, MF_BYPOSITION));
    EXPECT_EQ(bar->getMenuItemCount(), 2);
    EXPECT_TRUE(applet->isMenu());
    EXPECT_EQ(applet->getMenuItemCount(), 2);
    EXPECT_EQ(applet->holders(), 0);
}

TEST(MenuModel, ACopySharesSubmenusAndDeletingDestroysOnlyUnheldOnes) {
    auto original = Menu::createMenu();
    auto shared = popupOf({{15300, "Close"}});
    original->appendMenu(MF_POPUP, shared, "&Window");
    original->appendMenu(MF_STRING, 15301, "&Next");
    // The copy a document makes: the same submenus, new items.
    auto copy = Menu::createMenu();
    for (int i = 0; i < original->getMenuItemCount(); ++i) {
        const uint32_t state = original->getMenuState(uint32_t(i), MF_BYPOSITION);
        const std::string text = original->getMenuString(uint32_t(i), MF_BYPOSITION);
        // The state of a pop-up carries its item count above the low byte. The mask cuts that off,
        // as appendMenu would take the count for flags.
        if (auto sub = original->getSubMenu(i)) copy->appendMenu(MF_POPUP | (state & 0xFF & ~MF_POPUP), sub, text);
        else copy->appendMenu(state, original->getMenuItemID(i), text);
    }
    EXPECT_EQ(copy->getSubMenu(0), shared);
    EXPECT_EQ(shared->holders(), 2);
    copy->enableMenuItem(15300, MF_BYCOMMAND | MF_GRAYED);  // shared: the original sees it
    EXPECT_EQ(original->getMenuState(15300, MF_BYCOMMAND), MF_GRAYED);
    ASSERT_TRUE(copy->deleteMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(shared->isMenu());  // the original still holds it
    // This was the last holder, so the submenu is now destroyed, although the test still has a
    // shared_ptr to the object.
    ASSERT_TRUE(original->deleteMenu(0, MF_BYPOSITION));
    EXPECT_FALSE(shared->isMenu());
}

// Removes leading, trailing and doubled separators and empty pop-ups, as a document cleans its menu.
void cleanup(Menu& m) {
    // Starting with true makes a leading separator count as a doubled one.
    bool lastSeparator = true;
    // No step in the loop header: after a deletion the next item has moved to index i and must be
    // looked at too.
    for (int i = 0; i < m.getMenuItemCount();) {
        const uint32_t state = m.getMenuState(uint32_t(i), MF_BYPOSITION);
        const bool separator = state & MF_SEPARATOR;
        auto sub = m.getSubMenu(i);
        // Submenus are cleaned first, so that one left empty by the cleaning is deleted below as
        // well.
        if (sub) cleanup(*sub);
        if ((separator && lastSeparator) || (sub && sub->getMenuItemCount() == 0)) {
            m.deleteMenu(uint32_t(i), MF_BYPOSITION);
            continue;
        }
        lastSeparator = separator;
        ++i;
    }
    const int n = m.getMenuItemCount();
    // A separator at the end has nothing after it to give it away in the loop, so it is taken out
    // here.
    if (n > 0 && (m.getMenuState(uint32_t(n - 1), MF_BYPOSITION) & MF_SEPARATOR)) m.deleteMenu(uint32_t(n - 1), MF_BYPOSITION);
}

TEST(MenuModel, CleaningUpLeavesTheOneItem) {
    auto m = Menu::createPopupMenu();
    m->appendMenu(MF_SEPARATOR, 0);
    m->appendMenu(MF_STRING, 22170, "Copy Record");
    m->appendMenu(MF_SEPARATOR, 0);
    m->appendMenu(MF_SEPARATOR, 0);
    auto empty = Menu::createPopupMenu();
    m->appendMenu(MF_POPUP, empty, "Empty");
    m->appendMenu(MF_SEPARATOR, 0);
    // The first separator goes, the item and the separator after it stay. The second separator,
    // the empty pop-up and the last separator go, because deleting the pop-up leaves lastSeparator
    // true. The one separator still at the end is removed after the loop.
    cleanup(*m);
    EXPECT_EQ(texts(*m), std::vector<std::string>{"Copy Record"});
    EXPECT_FALSE(empty->isMenu());
}

TEST(MenuModel, ReportItemsBreakIntoColumnsAfterAScreenfulAndRightToLeftIsOnTheFirstItem) {
    auto m = Menu::createPopupMenu();
    const int perColumn = 20;
    // Only item 20 starts a column: 0 is a multiple of 20 too, but the first item needs no break
    // before it.
    for (int i = 0; i < 25; ++i)
        m->appendMenu(MF_STRING | (i > 0 && i % perColumn == 0 ? MF_MENUBARBREAK : 0), uint32_t(17000 + i),
                      "Report " + std::to_string(i));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(bool(m->getMenuState(uint32_t(i), MF_BYPOSITION) & MF_MENUBARBREAK), i == 20) << i;
    // The new flags replace the old ones. MF_STRING is zero, so the state read back holds just the
    // two right-to-left flags.
    m->modifyMenu(0, MF_BYPOSITION | MF_STRING | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY, 17000, "Report 0");
    EXPECT_EQ(m->getMenuState(0, MF_BYPOSITION), MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
    EXPECT_EQ(m->getMenuItemID(0), 17000u);
}

class Menus : public ::testing::Test, public FrameFixture {};

TEST_F(Menus, TrackingReturnsTheChoiceOrPostsItToTheOwner) {
    auto popup = popupOf({{57632, "Cu&t"}, {57634, "&Copy"}, {0, ""}, {57637, "&Paste"}});
    popup->setName("edit");
    // Found through the name set above, this answer stands in for the user's choice in both track
    // calls below.
    env.modal.answer(ModalKind::PopupMenu, "edit", [](ModalRequest&) { return intptr_t(57634); });
    Journal j;
    NoteChild owner(j, "owner");
    ASSERT_TRUE(owner.make(&ws()));
    owner.handles.command = 57634;
    // TPM_RETURNCMD hands the choice to the caller, and the owner hears nothing even after the
    // queue is pumped.
    EXPECT_EQ(MenuService::track(popup, {10, 10}, &owner.view, TPM_RETURNCMD | TPM_RIGHTBUTTON), 57634u);
    env.pump();
    EXPECT_TRUE(j.empty());
    // Without TPM_RETURNCMD the result is 0, and the command reaches the owner only when the queue
    // is pumped.
    EXPECT_EQ(MenuService::track(popup, {10, 10}, &owner, TPM_LEFTALIGN), 0u);
    EXPECT_TRUE(j.empty());  // posted, not sent
    env.pump();
    EXPECT_EQ(j, Journal{"owner:command 57634"});
}

TEST_F(Menus, OnlyFrameOwnedPopupsGreyItemsWithoutHandlers) {
    // The frame handles Copy but not Cut, so an update from the frame has one item to grey and one
    // to leave.
    frame.handles.command = 57634;
    Journal j;
    NoteView plain(j, "plain");
    ASSERT_TRUE(plain.make(&frame));
    std::vector<uint32_t> offered;
    env.modal.answer(ModalKind::PopupMenu, "edit", [&offered](ModalRequest&) {
        // The flags are read while the menu counts as open, when any update for its owner has
        // already been made.
        for (const Menu::Item& it : MenuService::trackedMenu()->items()) offered.push_back(it.flags);
        return intptr_t(0);
    });
    auto popup = popupOf({{57632, "Cu&t"}, {57634, "&Copy"}});
    popup->setName("edit");
    // The view lies inside the frame, but the owner passed here is the view, so both items keep
    // their flags.
    MenuService::track(popup, {0, 0}, &plain, TPM_RETURNCMD);
    EXPECT_EQ(offered, (std::vector<uint32_t>{MF_STRING, MF_STRING}));
    // The same answer runs again and appends, so the first round must be cleared away.
    offered.clear();
    MenuService::track(popup, {0, 0}, &frame, TPM_RETURNCMD);
    EXPECT_EQ(offered, (std::vector<uint32_t>{MF_GRAYED, MF_STRING}));
}

TEST_F(Menus, TheMenuBarShowsTheModelAndItsPopupsUpdateOnOpening) {
    auto bar = Menu::createMenu();
    auto file = popupOf({{57600, "&New\tCtrl+N"}, {0, ""}, {57601, "&Open"}});
    bar->appendMenu(MF_POPUP, file, "&File");
    bar->appendMenu(MF_STRING, 15304, "&Go");
    frame.setMenu(bar);
    EXPECT_EQ(Env::menuBar(frame), (std::vector<std::string>{"&File", "&Go"}));
    const Rect before = ws().windowRect();
    EXPECT_GT(before.top, frame.windowRect().top);  // the bar is non-client room
    // Changes the model alone; the shown bar follows when drawMenuBar() is called.
    bar->insertMenu(1, MF_BYPOSITION | MF_POPUP, popupOf({{18500, "&Query"}}), "&Applet");
    EXPECT_EQ(Env::menuBar(frame).size(), 2u);  // not drawn yet
    frame.drawMenuBar();
    EXPECT_EQ(Env::menuBar(frame), (std::vector<std::string>{"&File", "&Applet", "&Go"}));
    // Opening the File pop-up updates its items against the frame's handlers: with only 57601
    // handled, "&New" comes out disabled.
    frame.handles.command = 57601;
    EXPECT_EQ(Env::menuBar(frame, 0), (std::vector<std::string>{"&New\tCtrl+N (disabled)", "-", "&Open"}));
    frame.setMenu(nullptr);
    EXPECT_TRUE(Env::menuBar(frame).empty());
    // Without a menu the workspace gets the room of the bar back and starts at the frame's top
    // edge.
    EXPECT_EQ(ws().windowRect().top, frame.windowRect().top);
}

}  // namespace
}  // namespace ovui::test
