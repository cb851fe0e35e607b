/*
 * Loads menus and accelerator tables from templates kept in memory and checks that structure,
 * flags, texts and ids survive. The fixture puts the templates into a MemoryResources pack and
 * enters it, then makes a document child the active one of the frame. The cases ask Resources by
 * number or by name and compare what comes back with the template.
 */
#include <gtest/gtest.h>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

constexpr uint16_t kMenuTemplate = 30400, kAccelTemplate = 30401;

ov::MenuItemTemplate leaf(uint32_t flags, uint16_t id, const char* text) { return {flags, id, text, {}}; }

void addMenuTemplates(MemoryResources& res) {
    ov::MenuTemplate m;
    m.id = kMenuTemplate;
    m.items = {{MF_POPUP, 0, "&Record",
                {leaf(0, 15320, "&New\tCtrl+N"), leaf(MF_SEPARATOR, 0, ""), leaf(MF_GRAYED, 15321, "&Delete")}},
               {MF_POPUP, 0, "&Query", {leaf(0, 15322, "&Run"), {MF_POPUP, 0, "&Saved", {leaf(MF_CHECKED, 15323, "&Mine")}}}},
               leaf(0, 15324, "&Help")};
    res.table().menus.push_back(m);
    // A copy known by name only, cut down to its first pop-up: an item count of 1 instead of 3
    // shows that the lookup by name found this one.
    ov::MenuTemplate named = m;
    named.id = 0;
    named.name = "NOTES_MENU";
    named.items.resize(1);
    res.table().menus.push_back(named);
    res.table().accelerators.push_back({kAccelTemplate, "", {{FVIRTKEY | FCONTROL, 'N', 15320}}});
    // The templates are pushed straight into the table, so the pack is entered after them and
    // before the first load.
    res.enter();
}

class Loaded : public ::testing::Test, public FrameFixture {
public:
    void SetUp() override {
        addMenuTemplates(res);
        ASSERT_TRUE(child.make(&ws()));
        child.view.setDocument(&doc);
        ws().mdiActivate(&child);
        // Drops what the setup itself wrote, so a case starts with an empty journal.
        journal.clear();
    }
    MemoryResources res;
    NoteChild child{journal, "child"};
    NoteDocument doc{journal};
};

TEST_F(Loaded, AMenuComesFromItsTemplateWithItsPopupsAndFlags) {
    std::shared_ptr<Menu> menu = Resources::loadMenu(kMenuTemplate);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isPopup());
    // A menu loaded by number has the number's decimal digits as its name, here "30400".
    EXPECT_EQ(menu->name(), std::to_string(kMenuTemplate));
    ASSERT_EQ(menu->getMenuItemCount(), 3);
    std::shared_ptr<Menu> record = menu->getSubMenu(0);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isPopup());
    EXPECT_EQ(record->getMenuItemCount(), 3);
    EXPECT_EQ(record->getMenuItemID(0), 15320u);
    EXPECT_EQ(record->getMenuString(0, MF_BYPOSITION), "&New\tCtrl+N");
    EXPECT_EQ(record->getMenuItemID(1), 0u);  // the separator
    EXPECT_TRUE(record->getMenuState(15321, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu->getMenuState(15323, MF_BYCOMMAND) & MF_CHECKED);  // found in a nested pop-up
    EXPECT_EQ(menu->getSubMenu(1)->getSubMenu(1)->getMenuItemID(0), 15323u);
    EXPECT_EQ(menu->getMenuItemID(2), 15324u);
    // An item that opens a pop-up has no command id and answers 0xFFFFFFFF, unlike the separator's
    // 0.
    EXPECT_EQ(menu->getMenuItemID(0), 0xFFFFFFFFu);
    // By name, without case.
    std::shared_ptr<Menu> named = Resources::loadMenu("notes_menu");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getMenuItemCount(), 1);
    EXPECT_EQ(Resources::loadMenu(uint16_t(1)), nullptr);
    EXPECT_EQ(Resources::loadMenu("NO_SUCH_MENU"), nullptr);
    // Each load is a menu of its own.
    EXPECT_NE(Resources::loadMenu(kMenuTemplate)->getSubMenu(0), record);
    // Shown in the frame's menu bar.
    frame.setMenu(menu);
    EXPECT_EQ(Env::menuBar(frame), (std::vector<std::string>{"&Record", "&Query", "&Help"}));
}

TEST_F(Loaded, AnAcceleratorTableComesFromItsTemplate) {
    // By id (the pack's table by name translates in the frame's tests); none for an id no table has.
    EXPECT_EQ(Resources::loadAccelTable(kAccelTemplate).entries(),
              (std::vector<AccelEntry>{{FVIRTKEY | FCONTROL, 'N', 15320}}));
    // A table is returned by value, so a miss is an empty table where a missing menu is null.
    EXPECT_TRUE(Resources::loadAccelTable(uint16_t(2)).empty());
    EXPECT_TRUE(Resources::loadAccelTable("NO_SUCH_TABLE").empty());
}

}  // namespace
}  // namespace ovui::test
