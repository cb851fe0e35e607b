// The tree applet's node applets in column 1 of the view: their sector, their toggles, their
// replacement, a view without room for them, and the notifications of their component.
#include <gtest/gtest.h>

#include "uiframe/applets/frame_list.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/tests/tree_fixture.h"

namespace uiframe::test {
namespace {

class TreeNodeApplets : public TreeSession {};

std::string SectorText(const OVRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(TreeNodeApplets, AppearInColumnOneWithTheirTogglesHiddenAndReplaceEachOther) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Depot Form Applet"}));
    COVFrame* form = Frame("Depot Form Applet");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(SectorText(form->m_rectSector), "1,0-1,3");
    EXPECT_EQ(form->IsVisible(), 1);
    EXPECT_TRUE(form->GetChildFrame()->isVisible());
    // Its toggle is built hidden in the same sector, in the parallel group list.
    ASSERT_EQ(mgr->m_toggleGroups.size(), mgr->m_frames.size());
    ASSERT_NE(mgr->m_toggleGroups[1], nullptr);
    ASSERT_EQ(mgr->m_toggleGroups[1]->size(), 2u);
    COVFrame* notes = (*mgr->m_toggleGroups[1])[1];
    EXPECT_EQ(notes->GetName(), "Depot Notes Applet");
    EXPECT_EQ(notes->IsVisible(), 0);
    EXPECT_FALSE(notes->GetChildFrame()->isVisible());
    EXPECT_EQ(SectorText(notes->m_rectSector), "1,0-1,3");
    // Placed in the right half of the workspace.
    const ovui::Rect left = applet->GetChildFrame()->windowRect(), right = form->GetChildFrame()->windowRect();
    EXPECT_GT(right.left, left.right);
    // The form shows the selected record.
    std::string name;
    form->GetBusComp()->FieldValue("Name", name);
    EXPECT_EQ(name, "Ashby");
    // The user toggles to the notes; another node's applet then replaces the pair: both gone.
    ASSERT_EQ(mgr->ToggleFrame(form, 0, nullptr, 0), 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Depot Notes Applet"}));
    const uint64_t formId = form->id(), notesId = notes->id();
    tree->ExpandItem(Find("Brill"), 1, 1, 1);
    tree->SelectItem(Find("Bins"), 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Bin List Applet"}));
    EXPECT_EQ(mgr->m_toggleGroups.size(), 2u);
    EXPECT_EQ(mgr->m_toggleGroups[1], nullptr);
    EXPECT_FALSE(ovui::Window::isWindow(formId));
    EXPECT_FALSE(ovui::Window::isWindow(notesId));
    EXPECT_EQ(Frame("Depot Form Applet"), nullptr);
    EXPECT_EQ(Frame("Depot Notes Applet"), nullptr);
    EXPECT_EQ(SectorText(Frame("Bin List Applet")->m_rectSector), "1,0-1,3");
    // The tree keeps the focus and stays the active applet.
    EXPECT_EQ(mgr->GetActiveFrame(), applet);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(TreeNodeApplets, TheSectorTable) {
    struct Case {
        const char* view;
        int noSector;
        std::vector<std::string> frames;
        const char* sector;
    };
    const Case cases[] = {
        {"Blocked Tree View", 1, {"Depot Tree Applet", "Depot Notes Applet"}, nullptr},
        {"Lower Tree View", 0, {"Depot Tree Applet", "Depot Notes Applet", "Place Form Applet"}, "1,0-1,2"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Tree(c.view), nullptr) << c.view;
        EXPECT_EQ(tree->HasNoSector(), c.noSector) << c.view;
        // The tree still works without its node applets.
        tree->ExpandItem(Find("Depots"), 1, 1, 1);
        EXPECT_EQ(Selected(), "Ashby") << c.view;
        std::vector<std::string> frames = c.frames;
        if (c.sector) frames.back() = "Depot Form Applet";
        EXPECT_EQ(Frames(), frames) << c.view;
        if (c.sector) {
            EXPECT_EQ(SectorText(tree->GetNodeSector()), c.sector) << c.view;
        }
    }
}

TEST_F(TreeNodeApplets, AnAppletThatCannotBeBuiltKeepsTheOneShownAndTheRootItemRemovesIt) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    ASSERT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Depot Form Applet"}));
    // The bins' applet is missing from the repository.
    tree->ExpandItem(Find("Brill"), 1, 1, 1);
    COVTreeNode* bins = tree->GetTreeNode(Find("Bins"));
    ASSERT_NE(bins, nullptr);
    bins->GetDef()->m_appletName = "Missing Bin Applet";
    tree->SelectItem(Find("Bins"), 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Depot Form Applet"}));
    EXPECT_EQ(mgr->m_toggleGroups.size(), 2u);
    EXPECT_EQ(tree->GetNodeAppletName(), "Depot Form Applet");
    EXPECT_FALSE(mgr->GetShownErrors().empty());
    bins->GetDef()->m_appletName = "Bin List Applet";
    // A root item: selecting it takes the node applet and its toggles away.
    COVUdfFrame* def = nullptr;
    ASSERT_EQ(mgr->m_pModel->GetFrameDef("Depot Tree Applet", def), 0);
    def->m_treeRoot.m_displayName = "Everything";
    tree->DrawTreeTypes();
    ASSERT_NE(tree->GetRootItem(), 0);
    EXPECT_EQ(tree->itemText(tree->rootItem()), "Everything");
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet", "Depot Form Applet"}));
    tree->SelectItem(tree->GetRootItem(), 1);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet"}));
    EXPECT_EQ(mgr->m_toggleGroups.size(), 1u);
    EXPECT_EQ(tree->GetCurrentNode(), nullptr);
    EXPECT_EQ(tree->GetNodeAppletName(), "");
    // A query without a current node draws the types again under the root item.
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    tree->SelectItem(tree->GetRootItem(), 1);
    applet->ExecuteQuery();
    EXPECT_EQ(Outline(), (std::vector<std::string>{
                             "\"Everything\" image 0/1 expanded selected",
                             "  \"Places\" image 0/1",
                             "    \"\" image 0/0",
                             "  \"Depots\" image 0/1",
                             "    \"\" image 0/0",
                         }));
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Depot Tree Applet"}));
    def->m_treeRoot.m_displayName.clear();
}

TEST_F(TreeNodeApplets, ADeletedRecordLeavesTheTreeAndANewLabelShows) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    tree->ExpandItem(Find("Brill"), 1, 1, 1);
    tree->ExpandItem(Find("Bins"), 1, 1, 1);
    ASSERT_EQ(Selected(), "Bin B1");
    tree->SelectItem(Find("Bin B2"), 1);
    auto* bins = dynamic_cast<COVFrameList*>(Frame("Bin List Applet"));
    ASSERT_NE(bins, nullptr);
    COVBusComp* bc = bins->GetBusComp();
    ASSERT_EQ(bc, CurrentBusComp());
    std::string name;
    bc->FieldValue("Name", name);
    ASSERT_EQ(name, "Bin B2");
    // The node applet deletes the record: its item goes, the current record's is selected.
    ASSERT_EQ(bc->DeleteRecord(0), 0);
    EXPECT_EQ(Find("Bin B2"), 0);
    bc->FieldValue("Name", name);
    EXPECT_EQ(Selected(), name);
    EXPECT_NE(name, "Bin B2");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_TREE_BIN WHERE NAME = 'Bin B2'"), (std::vector<std::string>{"0"}));
    // A new label reaches the item's text.
    ASSERT_EQ(bc->SetFieldValue("Name", "Bin B9", 0, 0), 0);
    EXPECT_EQ(Selected(), "Bin B9");
    EXPECT_EQ(bc->WriteRecord(), 0);
    EXPECT_EQ(Selected(), "Bin B9");
    // A new query of the node's component disables the tree until it runs (as an observer
    // registered after the tree's sees it); then the tree lists again.
    struct Probe : COVBusCompNotify {
        COVTreeCtrl* tree = nullptr;
        std::vector<bool> enabled;
        void NotifyBeginQuery() override { enabled.push_back(tree->isEnabled()); }
        void NotifyEndQuery() override { enabled.push_back(tree->isEnabled()); }
    } probe;
    probe.tree = tree;
    uint16_t reg = 0;
    ASSERT_EQ(bc->RegNotifyObj(&probe, reg), 0);
    ASSERT_GT(reg, tree->GetRegistration());
    EXPECT_EQ(bc->BeginQuery(), 0);
    EXPECT_FALSE(tree->isEnabled());
    EXPECT_EQ(bc->Execute(0, 0, 0), 0);
    EXPECT_EQ(bc->Home(), 0);
    bc->UnRegNotifyObj(reg);
    EXPECT_EQ(probe.enabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_EQ(Selected(), "Bin B1");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

}  // namespace
}  // namespace uiframe::test
