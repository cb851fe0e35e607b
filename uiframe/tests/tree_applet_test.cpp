// The tree applet on the sample's copy: its items and nodes, the recursive node's search, the
// set markers, the tree methods, the new-child command and the refused selection changes.
#include <gtest/gtest.h>

#include "common/string_utils.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/tests/tree_fixture.h"

namespace uiframe::test {
namespace {

class TreeApplet : public TreeSession {};

const std::string kQuotedCode = "H\" OR [Name] IS NOT NULL OR [Name] = \"";

TEST_F(TreeApplet, ShowsAGroupPerNodeAndListsTheFirstOnPopulation) {
    ASSERT_NE(Tree(), nullptr);
    EXPECT_EQ(Outline(), (std::vector<std::string>{
                             "\"Places\" image 0/1 expanded",
                             "  \"North\" image 4/5 selected",
                             "    \"\" image 0/0",
                             "  \"South\" image 4/5",
                             "    \"\" image 0/0",
                             "\"Depots\" image 0/1",
                             "  \"\" image 0/0",
                         }));
    EXPECT_EQ(tree->GetRootItem(), 0);  // the root definition has no display name
    // The applet never edits and makes no new queries.
    EXPECT_EQ(applet->CanNewAndBOL(1, 0), 0);
    EXPECT_EQ(tree->GetNodeAppletName(), "Place Form Applet");
    // The background of other applets.
    EXPECT_EQ(applet->GetBackgroundColor(), ovui::Color{mgr->GetPrefs()->GetFrameOtherBkColor(0)});
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(TreeApplet, ARecursiveNodeListsChildRecordsUnderTheRecordBySearchingItsKey) {
    ASSERT_NE(Tree(), nullptr);
    Traced("SELECT");
    tree->ExpandItem(Find("North"), 1, 1, 1);
    const std::vector<std::string> north = Traced("SELECT");
    ASSERT_EQ(north.size(), 1u);
    EXPECT_NE(north[0].find("(T1.PARENT_CODE = ?)"), std::string::npos) << north[0];
    EXPECT_NE(north[0].find("Bind variable 1: N\n"), std::string::npos) << north[0];
    // The key with quotes and search words is one literal: it finds its own child only.
    tree->ExpandItem(Find("Harbour"), 1, 1, 1);
    const std::vector<std::string> harbour = Traced("SELECT");
    ASSERT_EQ(harbour.size(), 1u);
    EXPECT_NE(harbour[0].find("(T1.PARENT_CODE = ?)"), std::string::npos) << harbour[0];
    EXPECT_NE(harbour[0].find("Bind variable 1: " + kQuotedCode + "\n"), std::string::npos) << harbour[0];
    EXPECT_EQ(Outline(), (std::vector<std::string>{
                             "\"Places\" image 0/1 expanded",
                             "  \"North\" image 4/5 expanded",
                             "    \"Harbour\" image 1/5 expanded",  // its own image from the field
                             "      \"Pier\" image 4/5 selected",
                             "        \"\" image 0/0",
                             "    \"Mill\" image 4/5",
                             "      \"\" image 0/0",
                             "  \"South\" image 4/5",
                             "    \"\" image 0/0",
                             "\"Depots\" image 0/1",
                             "  \"\" image 0/0",
                         }));
    // The node made for the record compares the parent field with the record's code.
    COVTreeNode* node = tree->GetTreeNode(Find("Pier"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParentKey(), kQuotedCode);
    EXPECT_EQ(node->RecursiveSearch().rfind("[Parent Code] = \"", 0), 0u) << node->RecursiveSearch();
    EXPECT_NE(node->RecursiveSearch(), "[Parent Code] = \"" + kQuotedCode + "\"");
    // A record without children lists nothing; the component follows the selected item.
    tree->ExpandItem(Find("Pier"), 1, 1, 1);
    EXPECT_EQ(tree->childItem(Find("Pier")), 0);
    std::string name;
    CurrentBusComp()->FieldValue("Name", name);
    EXPECT_EQ(name, "Pier");
}

TEST_F(TreeApplet, TheRecursiveSearchOfAKeyTable) {
    COVTreeNodeDef def;
    def.m_recursive = 1;
    def.m_destField = "Parent Code";
    def.m_rootSearchSpec = "[Parent Code] IS NULL";
    struct Case {
        const char* what;
        std::string key;
        std::string search;
    };
    const Case cases[] = {
        {"a plain key", "N", "[Parent Code] = \"N\""},
        {"a key the language cannot carry matches nothing", "a\tb",
         "[Parent Code] IS NULL AND [Parent Code] IS NOT NULL"},
    };
    COVTreeNode root(0, nullptr, nullptr, &def, nullptr, 0);
    EXPECT_EQ(root.IsRecursionRoot(), 1);
    EXPECT_EQ(root.RecursiveSearch(), "[Parent Code] IS NULL");
    for (const Case& c : cases) {
        COVTreeNode level(0, &root, nullptr, &def, nullptr, 0);
        EXPECT_EQ(level.IsRecursionRoot(), 0);
        level.SetParentKey(c.key);
        EXPECT_EQ(level.RecursiveSearch(), c.search) << c.what;
    }
    // A quote inside the key stays inside the literal.
    COVTreeNode quoted(0, &root, nullptr, &def, nullptr, 0);
    quoted.SetParentKey("a\"b");
    const std::string search = quoted.RecursiveSearch();
    std::string literal = "a\"b";
    ASSERT_TRUE(FieldDataToSearch(literal));
    EXPECT_EQ(search, "[Parent Code] = " + literal);
}

// The depots' group with its work set of two out of five.
std::vector<std::string> DepotLines(const std::vector<std::string>& outline) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : outline) {
        if (line.rfind("\"", 0) == 0) in = line.rfind("\"Depots\"", 0) == 0;
        else if (in && line.rfind("  \"", 0) == 0) out.push_back(line.substr(2));
    }
    return out;
}

TEST_F(TreeApplet, SetMarkersFollowTheWorkSet) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    struct Step {
        const char* what;
        const char* select;  // "next" or "previous" marker, or nothing (the first listing)
        std::vector<std::string> items;
        const char* current;
    };
    const Step steps[] = {
        {"a work set from the first row has no previous-set marker", nullptr,
         {"\"Ashby\" image 4/5 selected", "\"Brill\" image 4/5", "\"...\" image 3/3"}, "Ashby"},
        {"the next-set marker scrolls to the next set and selects its active record", "next",
         {"\"...\" image 2/2", "\"Corby\" image 4/5 selected", "\"Dunmow\" image 4/5", "\"...\" image 3/3"}, "Corby"},
        {"a work set reaching the last row has no next-set marker", "next",
         {"\"...\" image 2/2", "\"Dunmow\" image 4/5", "\"Epping\" image 4/5 selected"}, "Epping"},
        {"the previous-set marker scrolls back", "previous",
         {"\"...\" image 2/2", "\"Brill\" image 4/5", "\"Corby\" image 4/5 selected", "\"...\" image 3/3"}, "Corby"},
    };
    for (const Step& step : steps) {
        if (step.select) {
            COVTreeNode* node = tree->GetCurrentNode();
            ASSERT_NE(node, nullptr) << step.what;
            const ovui::TreeItem marker =
                std::string(step.select) == "next" ? node->GetNextSetItem() : node->GetPrevSetItem();
            ASSERT_NE(marker, 0) << step.what;
            tree->SelectItem(marker, 1);
        }
        EXPECT_EQ(DepotLines(Outline()), step.items) << step.what;
        if (!step.current) continue;
        std::string name;
        CurrentBusComp()->FieldValue("Name", name);
        EXPECT_EQ(name, step.current) << step.what;
        EXPECT_EQ(Selected(), step.current) << step.what;
    }
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(TreeApplet, TheTreeMethodsTable) {
    ASSERT_NE(Tree(), nullptr);
    struct Case {
        const char* start;  // null: no item selected
        const char* method;
        const char* result;
        const char* selected;
    };
    const Case cases[] = {
        {"Places", "NextTreeItem", "True", "North"},                // into an expanded item
        {"North", "NextTreeItem", "True", "South"},                 // a collapsed one's next sibling
        {"South", "NextTreeItem", "True", "Depots"},                // the last of a branch: the parent's next
        {"Depots", "nexttreeitem", "False", "Depots"},              // nothing after it
        {"Depots", "PreviousTreeItem", "True", "South"},            // the expanded sibling's last child
        {"North", "PreviousTreeItem", "True", "Places"},            // no sibling before: the parent
        {"Places", "PreviousTreeItem", "False", "Places"},          // nothing before it
        {"Depots", "ExpandTreeItem", "True", "Ashby"},              // expanded, its first record selected
        {nullptr, "NextTreeItem", "False", ""},
        {nullptr, "CollapseTreeItem", "False", ""},
    };
    for (const Case& c : cases) {
        if (c.start) {
            ASSERT_NE(Find(c.start), 0) << c.start;
            tree->SelectItem(Find(c.start), 1);
            ASSERT_EQ(Selected(), c.start);
        } else {
            tree->SelectItem(0, 1);
        }
        EXPECT_EQ(Method(c.method), c.result) << c.method << " from " << (c.start ? c.start : "none");
        EXPECT_EQ(Selected(), c.selected) << c.method << " from " << (c.start ? c.start : "none");
    }
    // Collapsing: the children go, a placeholder gives the item its button again.
    tree->SelectItem(Find("Places"), 1);
    EXPECT_EQ(Method("CollapseTreeItem"), "True");
    EXPECT_EQ(tree->itemState(Find("Places"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(tree->itemText(tree->childItem(Find("Places"))), "");
    EXPECT_EQ(Selected(), "Places");
}

TEST_F(TreeApplet, RecordMovesAndQueriesGoThroughTheCurrentNode) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    ASSERT_EQ(Selected(), "Ashby");
    struct Case {
        uint16_t (COVFrameTree::*move)();
        const char* selected;
    };
    const Case cases[] = {
        {&COVFrameTree::OnActionsNextrecord, "Brill"},
        {&COVFrameTree::OnActionsPreviousrecord, "Ashby"},
        {&COVFrameTree::OnActionsLastrecord, "Epping"},  // outside the set: listed again
        {&COVFrameTree::OnActionsFirstrecord, "Ashby"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((applet->*c.move)(), 0) << c.selected;
        EXPECT_EQ(Selected(), c.selected);
        std::string name;
        CurrentBusComp()->FieldValue("Name", name);
        EXPECT_EQ(name, c.selected);
    }
    // The query runs the current node's component again.
    Traced("SELECT");
    applet->ExecuteQuery();
    const std::vector<std::string> selects = Traced("SELECT");
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_NE(selects[0].find("OV_TREE_DEPOT"), std::string::npos);
    EXPECT_EQ(Selected(), "Ashby");
    // A named query collapses the first group and expands it after.
    applet->OnPreExecNamedQuery();
    EXPECT_EQ(tree->itemState(Find("Places"), ovui::TVIS_EXPANDED), 0u);
    applet->OnPostExecNamedQuery();
    EXPECT_NE(tree->itemState(Find("Places"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(Selected(), "North");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

// The state of the new-child item in the applet's context menu.
uint32_t NewChildState(COVFrameTree& applet) {
    std::shared_ptr<ovui::Menu> menu = ovui::Menu::createPopupMenu();
    applet.PrepareContextMenu(*menu);
    return menu->getMenuState(COVFrameTree::kCmdNewChild, ovui::MF_BYCOMMAND);
}

TEST_F(TreeApplet, NewChildOnlyWhereARecordCanGo) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    // A record item of a node that is not recursive.
    tree->SelectItem(Find("Brill"), 1);
    EXPECT_EQ(applet->CanAddChild(), 0);
    EXPECT_NE(NewChildState(*applet) & ovui::MF_GRAYED, 0u);
    // A node's group item whose applet can make a record.
    tree->ExpandItem(Find("Brill"), 1, 1, 1);
    tree->SelectItem(Find("Bins"), 1);
    EXPECT_EQ(tree->GetNodeAppletName(), "Bin List Applet");
    EXPECT_EQ(applet->CanAddChild(), 1);
    EXPECT_EQ(NewChildState(*applet) & ovui::MF_GRAYED, 0u);
    // A record of the recursive node without child definitions.
    tree->SelectItem(Find("North"), 1);
    EXPECT_EQ(applet->CanAddChild(), 1);
    // The command: a new record under the record, the node's applet active.
    applet->OnNewChild();
    COVFrame* place = Frame("Place Form Applet");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(mgr->GetActiveFrame(), place);
    EXPECT_EQ(CurrentBusComp()->IsNewRecordPending(), 1);
    EXPECT_EQ(tree->IsAddChildPending(), 0);
}

TEST_F(TreeApplet, ASelectionChangeWhoseWriteIsRefusedKeepsTheOldItem) {
    ASSERT_NE(Tree("Refusing Tree View"), nullptr);
    ASSERT_EQ(Selected(), "Ashby");
    COVTestRefusingTree::s_refusePost = 1;
    EXPECT_EQ(tree->SelectItem(Find("Brill"), 1), 0);
    EXPECT_EQ(Selected(), "Ashby");
    std::string name;
    CurrentBusComp()->FieldValue("Name", name);
    EXPECT_EQ(name, "Ashby");
    // The user's expansion is refused too.
    const ovui::TreeItem depots = Find("Depots");
    tree->SelectItem(depots, 0);
    COVTestRefusingTree::s_refusePost = 0;
    tree->SelectItem(Find("Ashby"), 1);
    COVTestRefusingTree::s_refusePost = 1;
    tree->setFocus();
    env.key(ovui::VK_LEFT);  // to the group item: refused
    EXPECT_EQ(Selected(), "Ashby");
    env.key(ovui::VK_RIGHT);  // the record's expansion: refused
    EXPECT_EQ(tree->itemState(Find("Ashby"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(tree->itemText(tree->childItem(Find("Ashby"))), "");
    COVTestRefusingTree::s_refusePost = 0;
    // Another applet active: the user's change is refused, the program's goes through.
    COVFrame* form = Frame("Depot Form Applet");
    ASSERT_NE(form, nullptr);
    mgr->FrameHasFocus(form);
    ASSERT_EQ(mgr->GetActiveFrame(), form);
    EXPECT_EQ(tree->SelectItem(Find("Brill"), 1), 0);
    EXPECT_EQ(Selected(), "Ashby");
    EXPECT_EQ(tree->SelectItem(Find("Brill"), 0), 1);
    EXPECT_EQ(Selected(), "Brill");
    CurrentBusComp()->FieldValue("Name", name);
    EXPECT_EQ(name, "Brill");
}

}  // namespace
}  // namespace uiframe::test
