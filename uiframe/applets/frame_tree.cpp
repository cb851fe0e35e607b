/*
 * Connects the applet framework to the tree control it holds: queries, record moves, tree methods,
 * the new-child command, bookmarks and drag feedback all end up as calls on m_tree. DeclareFrame
 * keeps the definition, InitializeFrame then creates the control and hands it that definition, and
 * ExecuteQuery draws and opens the tree when it has no current node. Record operations go through
 * the control's current node to that node's business component, so they depend on what is
 * selected. Status codes follow one convention, 0 for success, while the yes/no functions return 1
 * or 0.
 */
#include "uiframe/applets/frame_tree.h"

#include "datamgr/model/model_phys_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_tree_bookmark.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

OV_IMPLEMENT_DYNCREATE(COVFrameTree, COVFrame)

namespace {

constexpr uint16_t kMsgTreeNotCreated = 21483;
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";

ovui::Rect TreeRect(const OVRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

COVFrameTree::COVFrameTree() { m_bNoNewQuery = 1; }

COVFrameTree::~COVFrameTree() = default;

int COVFrameTree::IsTreeApplet(const COVFrame* frame) {
    return frame && frame->IsKindOf(OV_RUNTIME_CLASS(COVFrameTree)) ? 1 : 0;
}

// The definition is kept by pointer, and InitializeFrame gives the control the address of its
// m_treeRoot, so it has to outlive the control's use of it. Calling InitializeFrame before this
// would set the tree up with a null root.
int COVFrameTree::DeclareFrame(COVUdfFrame* def) {
    m_pTreeDef = def;
    const int declared = COVFrame::DeclareFrame(def);
    if (COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr)
        m_bkColor = ovui::Color{prefs->GetFrameOtherBkColor(0)};
    return declared;
}

int COVFrameTree::InitializeFrame() {
    m_bNoDelete = m_bNoInsert = m_bNoMerge = m_bNoUpdate = 1;
    ovui::Window::clearFocus();
    for (COVFieldItem* item : m_fieldItems) {
        // Once the control's window exists, further tree fields are passed over, as is the same
        // field on a repeated call, because there is only one m_tree to create.
        if (item->m_nItemType != OV_FIELD_TREE || ovui::Window::isWindow(m_tree.id())) continue;
        const uint32_t style = item->m_nStyle | ovui::WS_CHILD | ovui::WS_BORDER | ovui::TVS_HASBUTTONS |
                               ovui::TVS_HASLINES | ovui::TVS_LINESATROOT | ovui::TVS_SHOWSELALWAYS;
        // A failed creation is reported under the field's control name and ends initialization
        // with 0, before the base class has run.
        if (!m_tree.create(style, TreeRect(item->m_rect), this, item->m_nControlId)) {
            if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(kMsgTreeNotCreated, item->m_strControlName.c_str());
            return 0;
        }
        m_tree.modifyStyleEx(0, ovui::WS_EX_CLIENTEDGE);
        m_tree.Init(this, m_pFrameMgr, m_pTreeDef ? &m_pTreeDef->m_treeRoot : nullptr,
                    m_pTreeDef ? m_pTreeDef->m_treeIconCategory.c_str() : "");
    }
    return COVFrame::InitializeFrame();
}

void COVFrameTree::Populate() { m_tree.ExpandItem(m_tree.rootItem(), 1, 1, 1); }

// Re-runs the current node's component and goes to its first record; a non-zero status from either
// step is shown through the frame manager, and the focus moves to the applet only when both
// succeed.
void COVFrameTree::ExecuteQuery() {
    ovui::WaitCursor wait;
    if (COVTreeNode* node = m_tree.GetCurrentNode()) {
        COVBusComp* bc = nullptr;
        if (node->GetBusComp(bc) == 0 && bc) {
            if (bc->Execute(0, 0, 0) != 0 || bc->Home() != 0) {
                if (m_pFrameMgr) m_pFrameMgr->ProcessError(bc);
            } else {
                setFocus();
            }
        }
    }
    // The node is asked for again rather than reusing the result above, so the tree is also
    // rebuilt if the query left no current node. Types are drawn first because the root item
    // selected and expanded next comes from them.
    if (!m_tree.GetCurrentNode()) {
        m_tree.DrawTreeTypes();
        const ovui::TreeItem first = m_tree.rootItem();
        m_tree.SelectItem(first, 1);
        m_tree.ExpandItem(first, 1, 1, 1);
    }
}

template <class Move>
uint16_t COVFrameTree::MoveCurrent(Move move) {
    COVTreeNode* node = m_tree.GetCurrentNode();
    COVBusComp* bc = nullptr;
    if (!node || node->GetBusComp(bc) || !bc || !bc->IsExecuted()) return 0;
    return move(*bc);
}

uint16_t COVFrameTree::OnActionsFirstrecord() {
    return MoveCurrent([](COVBusComp& bc) { return bc.Home(); });
}
uint16_t COVFrameTree::OnActionsLastrecord() {
    return MoveCurrent([](COVBusComp& bc) { return bc.End(); });
}
uint16_t COVFrameTree::OnActionsNextrecord() {
    return MoveCurrent([](COVBusComp& bc) { return bc.NextRecord(); });
}
uint16_t COVFrameTree::OnActionsPreviousrecord() {
    return MoveCurrent([](COVBusComp& bc) { return bc.PriorRecord(); });
}

// The root is collapsed before the named query and OnPostExecNamedQuery expands it afterwards, so
// the two calls have to come as a pair.
void COVFrameTree::OnPreExecNamedQuery() {
    COVFrame::OnPreExecNamedQuery();
    m_tree.ExpandItem(m_tree.rootItem(), 0, 1, 1);
}

void COVFrameTree::OnPostExecNamedQuery() {
    COVFrame::OnPostExecNamedQuery();
    m_tree.ExpandItem(m_tree.rootItem(), 1, 1, 1);
}

// --- Methods and the new-child command ---------------------------------------------------------

uint16_t COVFrameTree::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // A null name becomes an empty string, matches none of the four tree methods and goes to the
    // base class unchanged.
    const std::string method = name ? name : "";
    const bool next = ov::EqualsNoCase(method, "NextTreeItem"), previous = ov::EqualsNoCase(method, "PreviousTreeItem");
    const bool expandIt = ov::EqualsNoCase(method, "ExpandTreeItem"), collapse = ov::EqualsNoCase(method, "CollapseTreeItem");
    if (!next && !previous && !expandIt && !collapse) return COVFrame::DoInvokeMethod(name, args, result);
    // The outcome is in the result text, not the status: with nothing selected, or no item to move
    // to, the call still returns 0 and leaves "False".
    result = kFalse;
    const ovui::TreeItem selected = m_tree.selectedItem();
    if (!selected) return 0;
    // An item counts as open only if it is expanded and also has a child, so a leaf with the
    // expanded state set is not entered.
    auto opened = [&](ovui::TreeItem item) {
        return m_tree.itemState(item, ovui::TVIS_EXPANDED) && m_tree.childItem(item);
    };
    if (expandIt || collapse) {
        m_tree.ExpandItem(selected, expandIt ? 1 : 0, 1, 1);
        result = kTrue;
        return 0;
    }
    ovui::TreeItem target = 0;
    // Moves follow the order on screen. With A open over A1 and A2, and B after A, NextTreeItem
    // goes A, A1, A2, B: into the open item, along the siblings, then to the parent's next
    // sibling. PreviousTreeItem goes back from B to A2, the last child of the open A, then A1,
    // then A.
    if (next) {
        if (opened(selected)) target = m_tree.childItem(selected);
        if (!target) target = m_tree.nextSibling(selected);
        if (!target) target = m_tree.nextSibling(m_tree.parentItem(selected));
    } else {
        target = m_tree.prevSibling(selected);
        if (target && opened(target)) {
            ovui::TreeItem last = m_tree.childItem(target);
            while (ovui::TreeItem after = m_tree.nextSibling(last)) last = after;
            target = last;
        }
        if (!target) target = m_tree.parentItem(selected);
    }
    if (target && m_tree.SelectItem(target, 1)) result = kTrue;
    return 0;
}

int COVFrameTree::CanAddChild() {
    const ovui::TreeItem selected = m_tree.selectedItem();
    COVTreeNode* node = m_tree.GetCurrentNode();
    if (!selected || !node || !m_pFrameMgr) return 0;
    COVTreeNodeDef* def = node->GetDef();
    COVFrame* applet = m_pFrameMgr->GetFrame(def->m_appletName.c_str());
    COVBusComp* bc = nullptr;
    if (!applet || node->GetBusComp(bc) || !bc) return 0;
    // A child can be added from the node's group item, or from another item of a recursive node
    // whose definition has no child nodes. The node's applet must also allow new records.
    const bool place = selected == node->GetGroupItem() || (node->IsRecursive() && def->GetChildCount() == 0);
    return place && applet->CanNewAndBOL(1, 0) ? 1 : 0;
}

void COVFrameTree::OnNewChild() {
    const ovui::TreeItem selected = m_tree.selectedItem();
    if (!selected) return;
    // The pending flag is up only while the item expands, so the control can tell this expansion
    // from an ordinary one; left set, it would mark later expansions too.
    m_tree.SetAddChildPending(1);
    m_tree.ExpandItem(selected, 1, 1, 1);
    m_tree.SetAddChildPending(0);
    // Read after the expansion, so the focus goes to the applet of whichever node is current by
    // then.
    COVTreeNode* node = m_tree.GetCurrentNode();
    if (node && m_pFrameMgr)
        if (COVFrame* applet = m_pFrameMgr->GetFrame(node->GetDef()->m_appletName.c_str()))
            m_pFrameMgr->FrameHasFocus(applet);
}

void COVFrameTree::PrepareContextMenu(ovui::Menu& menu) {
    COVFrame::PrepareContextMenu(menu);
    if (menu.getMenuItemCount() > 0) menu.appendMenu(ovui::MF_SEPARATOR, 0);
    menu.appendMenu(ovui::MF_STRING | (CanAddChild() ? ovui::MF_ENABLED : ovui::MF_GRAYED), kCmdNewChild,
                    GetLocalString(kNewChildText));
}

// The command is claimed here for every code. The enabled state uses the same CanAddChild test as
// the context menu, so the two agree; any code other than the two queries runs the command.
bool COVFrameTree::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (id != kCmdNewChild) return COVFrame::handleCmdMsg(id, code, cmdUI);
    if (code == ovui::CN_HAS_HANDLER) return true;
    if (code == ovui::CN_UPDATE_COMMAND_UI) {
        if (cmdUI) cmdUI->enable(CanAddChild() != 0);
        return true;
    }
    OnNewChild();
    return true;
}

// --- Bookmarks ----------------------------------------------------------------------------------

void COVFrameTree::CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark) {
    // The tree type is made before the base class fills the bookmark, so there is room for the
    // tree's part. A bookmark passed in with another type gets the base part only.
    if (!bookmark) bookmark = std::make_unique<COVFrameTreeBookmark>();
    COVFrame::CreateBookmark(bookmark);
    auto* tree = dynamic_cast<COVFrameTreeBookmark*>(bookmark.get());
    if (tree) m_tree.CreateBookmark(tree);
}

void COVFrameTree::GotoBookmark(COVFrameBookmark* bookmark) {
    // The class check makes the static_cast below valid; null and other kinds of bookmark are
    // ignored.
    if (!bookmark || !bookmark->IsKindOf(OV_RUNTIME_CLASS(COVFrameTreeBookmark))) return;
    m_tree.GotoBookmark(static_cast<COVFrameTreeBookmark*>(bookmark));
}

// --- Drag and drop ------------------------------------------------------------------------------

uint16_t COVFrameTree::GetDropPointDetails(ovui::Point point, COVBusComp*& busComp, std::string& id) {
    busComp = nullptr;
    id.clear();
    // The point arrives in applet coordinates and the hit test wants the tree's, so it is
    // converted by way of the screen.
    const ovui::Point at = m_tree.screenToClient(clientToScreen(point));
    const ovui::TreeHit hit = m_tree.hitTest(at);
    COVTreeNode* node = m_tree.GetTreeNode(hit.item);
    if (!hit.item || !node) return kNoItem;
    node->GetBusComp(busComp);
    node->GetRowId(hit.item, id);
    // busComp can already be set when the row id is empty and kNoItem comes back, so callers have
    // to go by the status.
    return busComp && !id.empty() ? 0 : kNoItem;
}

uint32_t COVFrameTree::OnDragOver(uint32_t keyState, ovui::Point point) {
    if (IsDropAccepted() && m_bDropHighlight) {
        const ovui::TreeItem item = m_tree.hitTest(m_tree.screenToClient(clientToScreen(point))).item;
        // The highlight is touched only when the item changes. Off the items the hit is 0: the old
        // item loses its highlight and m_hDropItem becomes 0, leaving OnDragLeave nothing to
        // clear.
        if (item != m_hDropItem) {
            if (m_hDropItem) m_tree.setItemState(m_hDropItem, 0, ovui::TVIS_DROPHILITED);
            if (item) m_tree.setItemState(item, ovui::TVIS_DROPHILITED, ovui::TVIS_DROPHILITED);
            m_hDropItem = item;
        }
    }
    return COVFrame::OnDragOver(keyState, point);
}

void COVFrameTree::OnDragLeave() {
    if (m_hDropItem) m_tree.setItemState(m_hDropItem, 0, ovui::TVIS_DROPHILITED);
    m_hDropItem = 0;
    COVFrame::OnDragLeave();
}
