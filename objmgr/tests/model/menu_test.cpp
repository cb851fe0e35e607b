// Method menus built from their definitions: the menu tree, the command ids and the methods
// they stand for.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/udf_app.h"

namespace {

// A menu item as a path of numbers: {1, 2} is entry 2 inside the popup at {1}. An item with others
// below it becomes a popup.
struct Item {
    std::vector<int> position;
    const char* text;
    const char* method;
};

// Keeps the items in the order given, so a test can hand BuildMenu an unsorted definition. {1, 2}
// is stored as m_position[0] = 1, m_position[1] = 2 and m_levels = 2.
std::unique_ptr<COVUdfMenu> MenuOf(std::initializer_list<Item> items) {
    auto menu = std::make_unique<COVUdfMenu>();
    for (const Item& item : items) {
        auto entry = std::make_unique<COVUdfMenuItem>();
        for (int number : item.position) entry->m_position[entry->m_levels++] = number;
        entry->m_text = item.text;
        entry->m_method = item.method;
        menu->m_items.push_back(std::move(entry));
    }
    return menu;
}

// "text=id" for a command, "-" for a separator, "text[...]" for a popup.
std::string Describe(const COVMenuTree& tree) {
    // Calls itself for popups, so a whole tree becomes one string to compare; a popup entry
    // without a tree shows as "text[]".
    std::ostringstream out;
    for (size_t i = 0; i < tree.m_entries.size(); ++i) {
        const COVMenuEntry& entry = tree.m_entries[i];
        if (i) out << ", ";
        switch (entry.m_kind) {
        case COVMenuEntry::Command: out << entry.m_text << "=" << entry.m_commandId; break;
        case COVMenuEntry::Separator: out << "-"; break;
        case COVMenuEntry::Popup: out << entry.m_text << "[" << (entry.m_popup ? Describe(*entry.m_popup) : "") << "]";
        }
    }
    return out.str();
}

// Ids are handed out depth first in position order, and only commands use one up: in "nested",
// Leaf gets 100, Next 101 and After 102. An empty text or "---" makes a separator, but "-a" is an
// ordinary command. With no command the last id is one below the first, 99 for 100, which is an
// empty range.
TEST(MenuTest, BuildsPopupsAndNumbersCommandsInTheOrderOfThePositions) {
    struct Case {
        const char* what;
        // Only a view of the braced items. Initialising cases directly keeps the arrays behind it
        // alive as long as cases; a Case returned from a function would not.
        std::initializer_list<Item> items;
        const char* tree;
        int last;
    };
    const Case cases[] = {
        {"sorted",
         {{{1}, "File", ""}, {{1, 1}, "Open", "OpenIt"}, {{1, 2}, "Save", "SaveIt"}, {{2}, "Quit", "QuitIt"}},
         "File[Open=100, Save=101], Quit=102", 102},
        {"unsorted",
         {{{2}, "Quit", "QuitIt"}, {{1, 2}, "Save", "SaveIt"}, {{1}, "File", ""}, {{1, 1}, "Open", "OpenIt"}},
         "File[Open=100, Save=101], Quit=102", 102},
        {"separators",
         {{{1}, "First", "A"}, {{2}, "---", ""}, {{3}, "-a", "B"}, {{4}, "", ""}},
         "First=100, -, -a=101, -", 101},
        {"nested",
         {{{1}, "Top", ""}, {{1, 1}, "Mid", ""}, {{1, 1, 1}, "Leaf", "L"}, {{1, 2}, "Next", "N"}, {{2}, "After", "X"}},
         "Top[Mid[Leaf=100], Next=101], After=102", 102},
        {"no commands", {{{1}, "---", ""}}, "-", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<COVUdfMenu> menu = MenuOf(c.items);
        std::unique_ptr<COVMenuTree> tree = menu->BuildMenu(100);
        ASSERT_TRUE(tree);
        EXPECT_EQ(Describe(*tree), c.tree);
        EXPECT_EQ(menu->m_firstCommandId, 100);
        EXPECT_EQ(menu->m_lastCommandId, c.last);
    }
}

// BuildMenu sorts m_items itself and writes the ids back into the items, which GetInvokeMethod
// needs later. The popup "File" keeps 0.
TEST(MenuTest, TheDefinitionKeepsTheSortedOrderAndPopupsHaveNoCommandId) {
    std::unique_ptr<COVUdfMenu> menu =
        MenuOf({{{2}, "Quit", "QuitIt"}, {{1, 2}, "Save", "SaveIt"}, {{1}, "File", ""}, {{1, 1}, "Open", "OpenIt"}});
    ASSERT_TRUE(menu->BuildMenu(100));
    std::vector<std::string> order;
    std::vector<int> ids;
    for (const auto& item : menu->m_items) {
        order.push_back(item->m_text);
        ids.push_back(item->m_commandId);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"File", "Open", "Save", "Quit"}));
    EXPECT_EQ(ids, (std::vector<int>{0, 100, 101, 102}));
}

TEST(MenuTest, ACommandIdGivesItsMethod) {
    std::unique_ptr<COVUdfMenu> menu = MenuOf({{{1}, "Open", "OpenIt"}, {{2}, "Note", ""}, {{3}, "Quit", "QuitIt"}});
    struct Case {
        unsigned id;
        int found;
        const char* method;
    };
    // Never built: no id stands for a method.
    for (unsigned id : {0u, 1u, 100u}) {
        // The old text must be gone even when nothing is found, so a caller cannot run a method
        // left from an earlier lookup.
        std::string method = "stale";
        EXPECT_EQ(menu->GetInvokeMethod(id, method), 0) << id;
        EXPECT_EQ(method, "");
    }
    // "Note" has no method but is still a command and takes 101, which pushes "Quit" to 102.
    ASSERT_TRUE(menu->BuildMenu(100));
    const Case cases[] = {
        {100, 1, "OpenIt"},
        {101, 0, ""},  // a command without method
        {102, 1, "QuitIt"},
        {103, 0, ""},  // beyond the range
        {99, 0, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string method = "stale";
        EXPECT_EQ(menu->GetInvokeMethod(c.id, method), c.found);
        EXPECT_EQ(method, c.method);
    }
}

// The range starts as 1 to 0, which holds no id. With no items BuildMenu returns null before it
// stores the 100.
TEST(MenuTest, AMenuWithoutItemsBuildsNothingAndKeepsItsRange) {
    COVUdfMenu menu;
    EXPECT_EQ(menu.BuildMenu(100), nullptr);
    EXPECT_EQ(menu.m_firstCommandId, 1);
    EXPECT_EQ(menu.m_lastCommandId, 0);
}

}  // namespace
