// The tree applet as the user meets it: the keyboard's expansions, its window among the applet's,
// and the picture of the tree with a node applet beside it, read back from the file.
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/tests/tree_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class TreePicture : public TreeSession {};

TEST_F(TreePicture, TheUserExpandsAndCollapsesWithTheKeys) {
    ASSERT_NE(Tree(), nullptr);
    // The tree's window: a tree view with buttons and lines, in a client edge.
    const std::string windows = ovui::test::Env::dumpTree(*applet);
    EXPECT_NE(windows.find("TreeView"), std::string::npos) << windows;
    const uint32_t styles = ovui::TVS_HASBUTTONS | ovui::TVS_HASLINES | ovui::TVS_LINESATROOT | ovui::TVS_SHOWSELALWAYS;
    EXPECT_EQ(tree->style() & styles, styles);
    EXPECT_NE(tree->style() & ovui::WS_BORDER, 0u);
    EXPECT_NE(tree->exStyle() & ovui::WS_EX_CLIENTEDGE, 0u);
    tree->setFocus();
    tree->SelectItem(Find("Depots"), 1);
    env.key(ovui::VK_RIGHT);
    EXPECT_NE(tree->itemState(Find("Depots"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(Depots(), (std::vector<std::string>{"Ashby", "Brill", "..."}));
    EXPECT_EQ(Selected(), "Ashby");
    // A user's collapse of the group: the records go, a placeholder stays.
    tree->SelectItem(Find("Depots"), 1);
    env.key(ovui::VK_LEFT);
    EXPECT_EQ(tree->itemState(Find("Depots"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(Depots(), (std::vector<std::string>{""}));
    EXPECT_EQ(Selected(), "Depots");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(TreePicture, ADragStartsFromAnItemAndDropPointsNameTheirRecord) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    tree->setFocus();
    ASSERT_EQ(mgr->GetActiveFrame(), applet);
    auto centre = [&](const char* text) {
        ovui::Rect r;
        EXPECT_TRUE(tree->itemRect(Find(text), r, true)) << text;
        return ovui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // The drop point's record, in the applet's coordinates.
    struct Case {
        const char* item;  // null: below the items
        uint16_t status;
        const char* id;
        bool busComp;
    };
    const Case cases[] = {
        {"Brill", 0, "1-DEP2", true},
        {"Depots", COVFrameTree::kNoItem, "", true},  // a group item has no row Id
        {nullptr, COVFrameTree::kNoItem, "", false},
    };
    for (const Case& c : cases) {
        const ovui::Point inTree = c.item ? centre(c.item) : ovui::Point{20, tree->clientRect().bottom - 5};
        const ovui::Point inApplet = applet->screenToClient(tree->clientToScreen(inTree));
        COVBusComp* bc = nullptr;
        std::string id;
        EXPECT_EQ(applet->GetDropPointDetails(inApplet, bc, id), c.status) << (c.item ? c.item : "nowhere");
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(bc != nullptr, c.busComp);
    }
    // A press on Brill and a move beyond the drag distance: Brill selected, the drag asked for.
    const int before = main.dragStarts;
    env.log().clear();
    const ovui::Point from = centre("Brill");
    env.press(*tree, from);
    env.move(*tree, {from.x + 12, from.y + 12});
    env.release(*tree, {from.x + 12, from.y + 12});
    env.pump();
    EXPECT_EQ(Selected(), "Brill");
    EXPECT_EQ(main.dragStarts, before + 1);
    EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Posted, COVFrameMgr::kMsgDragDrop), 1);
    EXPECT_EQ(COVFrameTree::IsTreeApplet(applet), 1);
    EXPECT_EQ(COVFrameTree::IsTreeApplet(Frame("Depot Form Applet")), 0);
}

TEST_F(TreePicture, ADragOverTheTreeHighlightsTheItemUnderIt) {
    ASSERT_NE(Tree("Refusing Tree View"), nullptr);
    COVTestRefusingTree::s_acceptDrops = 1;
    applet->SetDropHighlight(1);
    auto at = [&](const char* text) {
        ovui::Rect r;
        EXPECT_TRUE(tree->itemRect(Find(text), r, true)) << text;
        return applet->screenToClient(tree->clientToScreen(ovui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    };
    auto drops = [&] {
        std::vector<std::string> out;
        for (const std::string& line : Outline())
            if (line.find(" drop") != std::string::npos) out.push_back(line.substr(0, line.find(' ', line.find_first_not_of(' '))));
        return out;
    };
    std::unique_ptr<ovui::DataObject> data = ovui::DataObject::fromPaths({"/tmp/ledger.txt"});
    applet->OnDragEnter(data.get(), 0, at("Ashby"));
    ASSERT_EQ(applet->IsDropAccepted(), 1);
    EXPECT_EQ(applet->OnDragOver(0, at("Ashby")), ovui::DROPEFFECT_COPY);
    EXPECT_EQ(drops(), (std::vector<std::string>{"  \"Ashby\""}));
    applet->OnDragOver(0, at("Brill"));
    EXPECT_EQ(drops(), (std::vector<std::string>{"  \"Brill\""}));
    EXPECT_EQ(applet->GetDropItem(), Find("Brill"));
    applet->OnDragLeave();
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(applet->GetDropItem(), 0);
    // Without drop highlighting nothing is marked.
    applet->SetDropHighlight(0);
    applet->OnDragOver(0, at("Brill"));
    EXPECT_TRUE(drops().empty());
}

TEST_F(TreePicture, TheTreeWithANodeAppletBesideIt) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    tree->SelectItem(Find("Brill"), 1);
    COVFrame* form = Frame("Depot Form Applet");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(mgr->GetActiveFrame(), applet);
    env.pump();
    SavePicture(ovui::test::Env::render(main), "tree-applet");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/tree-applet.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), main.clientRect().right);
    auto pixel = [&](ovui::Window& window, ovui::Point p) {
        const ovui::Point in = main.screenToClient(window.clientToScreen(p));
        return picture.pixel(in.x, in.y);
    };
    auto count = [&](ovui::Window& window, const ovui::Rect& r, const ovui::Color& c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pixel(window, {x, y}) == c ? 1 : 0;
        return n;
    };
    // The selected item's label on the highlight, a neighbour's not.
    ovui::Rect selected, other;
    ASSERT_TRUE(tree->itemRect(Find("Brill"), selected, true));
    ASSERT_TRUE(tree->itemRect(Find("Ashby"), other, true));
    const ovui::Color highlight = ovui::System::sysColor(ovui::COLOR_HIGHLIGHT);
    EXPECT_GT(count(*tree, selected, highlight), selected.width() * selected.height() / 2);
    EXPECT_EQ(count(*tree, other, highlight), 0);
    // The record's image left of its label: the strip's record picture (its dark outline).
    const ovui::Rect icon{selected.left - COVTreeCtrl::kImageWidth - 1, selected.top, selected.left - 1, selected.bottom};
    EXPECT_GT(count(*tree, icon, ovui::Color::rgb(48, 48, 48)), 10);
    // The node applet in the right column, its frame in the inactive colour; the tree's own in the
    // active one.
    COVPrfVelmor* prefs = mgr->GetPrefs();
    const ovui::Rect f = form->clientRect(), t = applet->clientRect();
    EXPECT_EQ(pixel(*form, {1, f.bottom / 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    EXPECT_EQ(pixel(*form, {f.right - 2, f.bottom / 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    EXPECT_EQ(pixel(*applet, {1, t.bottom / 2}), ovui::Color{prefs->GetFrameHighlightColor(0)});
    EXPECT_GT(main.screenToClient(form->windowRect()).left, main.screenToClient(applet->windowRect()).right);
}

}  // namespace
}  // namespace uiframe::test
