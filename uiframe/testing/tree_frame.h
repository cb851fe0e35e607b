// COVTestRefusingTree, a tree applet whose pending changes cannot be written while s_refusePost
// is set, for the tree's refused selection changes; it accepts dragged objects while
// s_acceptDrops is set.
#pragma once
#include "uiframe/applets/frame_tree.h"

class COVTestRefusingTree : public COVFrameTree {
    OV_DECLARE_DYNCREATE(COVTestRefusingTree)

public:
    static inline int s_refusePost = 0;
    static inline int s_acceptDrops = 0;
    int PostChangesToBC(int commit) override { return s_refusePost ? 0 : COVFrameTree::PostChangesToBC(commit); }
    int AcceptDragObject(const char*, int, ovui::DataObject*, ovui::Point) override { return s_acceptDrops; }
};

namespace uiframe::test {
// Makes sure the class is part of the program.
void LinkTreeFrame();
}  // namespace uiframe::test
