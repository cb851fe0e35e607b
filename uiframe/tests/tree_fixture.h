// The tree applets' tests on a copy of the sample with fixtures/trees.rdef: depots with their
// bins and places inside places, read through the tree's dump without the items' values.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"
#include "uiframe/applets/frame_tree.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/testing/tree_frame.h"

namespace uiframe::test {

class TreeSession : public UiSampleSession {
protected:
    TreeSession() : UiSampleSession("trees", "Orvane Trees Test") {}
    void SetUp() override {
        LinkTreeFrame();
        COVTestRefusingTree::s_refusePost = 0;
        COVTestRefusingTree::s_acceptDrops = 0;
        UiSampleSession::SetUp();
    }
    void TearDown() override {
        COVTestRefusingTree::s_refusePost = 0;
        COVTestRefusingTree::s_acceptDrops = 0;
        UiSampleSession::TearDown();
    }

    COVFrameTree* Tree(const char* view = "Depot Tree View") {
        applet = dynamic_cast<COVFrameTree*>(Build(view));
        tree = applet ? &applet->GetTree() : nullptr;
        return applet;
    }
    // The dump's item lines without their values; "focus" lines left out.
    std::vector<std::string> Outline() const {
        std::vector<std::string> out;
        for (std::string line : ov::Split(tree->dump(), '\n')) {
            if (line.empty() || line.rfind("focus", 0) == 0) continue;
            const size_t data = line.find(" data ");
            if (data != std::string::npos) {
                const size_t end = line.find(' ', data + 6);
                line.erase(data, end == std::string::npos ? std::string::npos : end - data);
            }
            out.push_back(line);
        }
        return out;
    }
    // The first item, depth first, whose text is text.
    ovui::TreeItem Find(const std::string& text, ovui::TreeItem from = 0) const {
        for (ovui::TreeItem item = from ? from : tree->rootItem(); item; item = tree->nextSibling(item)) {
            if (tree->itemText(item) == text) return item;
            if (ovui::TreeItem child = tree->childItem(item))
                if (ovui::TreeItem found = Find(text, child)) return found;
        }
        return 0;
    }
    // The texts of the depots' group's children.
    std::vector<std::string> Depots() const {
        std::vector<std::string> out;
        for (ovui::TreeItem item = tree->childItem(Find("Depots")); item; item = tree->nextSibling(item))
            out.push_back(tree->itemText(item));
        return out;
    }
    std::string Selected() const { return tree->itemText(tree->selectedItem()); }
    COVBusComp* CurrentBusComp() const {
        COVBusComp* bc = nullptr;
        if (COVTreeNode* node = tree->GetCurrentNode()) node->GetBusComp(bc);
        return bc;
    }
    std::string Method(const char* name) {
        CStringArray args;
        std::string result;
        EXPECT_EQ(applet->InvokeMethod(name, args, result), 0) << name;
        return result;
    }
    // The names of the view's live applets, in order.
    std::vector<std::string> Frames() const {
        std::vector<std::string> out;
        for (COVFrame* frame : mgr->m_frames) out.push_back(frame ? frame->GetName() : "(none)");
        return out;
    }

    COVFrameTree* applet = nullptr;
    COVTreeCtrl* tree = nullptr;
};

}  // namespace uiframe::test
