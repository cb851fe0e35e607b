// The tree control's side of the tree applet's bookmark: the path from the selected item up,
// and its restoring from the outermost level down.
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bookmark.h"
#include "uiframe/applets/frame_tree.h"
#include "uiframe/applets/frame_tree_bookmark.h"

// Walks from the selected item to the outermost one and stores one entry per level, so index 0 is
// the innermost and the last index the outermost. Restoring reads that list backwards, finds each
// level by node name among siblings, positions its component, then descends through the record's
// children. It stops at the first level it cannot match, leaving the selection reached so far.
void COVTreeCtrl::CreateBookmark(COVFrameTreeBookmark*& bookmark) {
    if (!bookmark) return;
    bookmark->m_nTreeMode = m_nTreeMode;
    bookmark->m_nodeBookmarks.clear();
    for (ovui::TreeItem item = selectedItem(); item;) {
        COVTreeNode* node = GetTreeNode(item);
        if (!node) break;
        auto level = std::make_unique<COVTreeNodeBookmark>();
        level->m_strNodeName = node->GetDef()->m_name;
        node->GetRowId(item, level->m_strRowId);
        // Levels below a recursion root share the root's component, so only the root or a
        // non-recursive node saves a component bookmark.
        if (node->IsRecursionRoot() || !node->IsRecursive()) {
            COVBusComp* bc = nullptr;
            if (node->GetBusComp(bc) == 0 && bc) {
                COVBCBookmark* made = nullptr;
                if (bc->CreateBookmark(made, 0) == 0) level->m_pBCBookmark.reset(made);
                else delete made;
                bc->ClearErrorMsg();
            }
        }
        // Only a level shown open is opened again: a collapsed record item stays closed.
        level->m_bExpanded = itemState(item, ovui::TVIS_EXPANDED) && childItem(item) ? 1 : 0;
        bookmark->m_nodeBookmarks.push_back(std::move(level));
        ovui::TreeItem parent = parentItem(item);
        // A record item hangs under its node's group item, which maps to the same node. Skipping
        // it keeps one entry per level.
        if (parent && GetTreeNode(parent) == node) parent = parentItem(parent);
        item = parent;
    }
}

void COVTreeCtrl::GotoBookmark(COVFrameTreeBookmark* bookmark) {
    if (!bookmark) return;
    ovui::TreeItem start = rootItem();
    auto& levels = bookmark->m_nodeBookmarks;
    // With three entries i runs 2, 1, 0, outermost first. A record without children leaves start
    // null and ends the loop.
    for (size_t i = levels.size(); i-- > 0 && start;) {
        COVTreeNodeBookmark& level = *levels[i];
        ovui::TreeItem found = 0;
        for (ovui::TreeItem item = start; item; item = nextSibling(item)) {
            COVTreeNode* node = GetTreeNode(item);
            if (!node) return;
            if (node->GetDef()->m_name == level.m_strNodeName) {
                found = item;
                break;
            }
        }
        if (!found) return;
        SelectItem(found, 0);
        COVTreeNode* node = GetTreeNode(found);
        if (!node) return;
        if (node->IsRecursive() && node->GetDef()->GetChildCount() > 0 && level.m_bExpanded) ExpandItem(found, 1, 1, 0);
        COVBusComp* bc = nullptr;
        node->GetBusComp(bc);
        if (bc && level.m_pBCBookmark) {
            if (bc->GotoBookmark(level.m_pBCBookmark.get(), 0, 0) != 0) {
                bc->ClearErrorMsg();
                // The record may be gone under its Id: the tree's own row Id is tried once.
                if (level.m_pBCBookmark->m_strId.empty()) return;
                // This overwrites the Id in the caller's bookmark, so a later restore from it
                // starts with the row Id.
                level.m_pBCBookmark->m_strId = level.m_strRowId;
                if (bc->GotoBookmark(level.m_pBCBookmark.get(), 0, 0) != 0) {
                    bc->ClearErrorMsg();
                    return;
                }
            }
        }
        ovui::TreeItem record = 0;
        // No live item for the row Id means the level ends at its group item, so only the open
        // state is restored.
        if (!node->GetTreeItem(level.m_strRowId, record)) {
            const bool open = itemState(found, ovui::TVIS_EXPANDED) && childItem(found);
            if (level.m_bExpanded && !open) ExpandItem(found, 1, 1, 0);
            return;
        }
        // Deeper levels need this record's children in the tree. At i 0 nothing lies below, so the
        // record is just selected.
        if (i > 0) ExpandItem(record, 1, 1, 0);
        SelectItem(record, 0);
        start = childItem(record);
    }
}
