// COVTreeNode, one node of the tree applet's tree, and COVTreeNotify, the observer the tree
// registers with its current node's component.
#include <algorithm>

#include "common/string_utils.h"
#include "datamgr/model/model_phys_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "uiframe/applets/frame_tree.h"
#include "uiframe/shell/frame_mgr.h"

// Ties tree items to record Ids and keeps a node's business component on the record its item
// stands for. Component access is lazy: the first GetBusComp obtains or shares the component and
// activates the needed fields. PositionOnItem then works from the outer nodes inward, because a
// recursive level's search and link values depend on its parent. Recursive levels share one
// component, so moving between them swaps a named search and runs the query again. The observer
// methods at the end pass component events back to the tree control.
COVTreeNode::COVTreeNode(ovui::TreeItem groupItem, COVTreeNode* parent, COVTreeCtrl* tree, COVTreeNodeDef* def,
                         COVBusObj* busObj, int ownsBusObj)
    : m_bOwnsBusObj(ownsBusObj), m_pTree(tree), m_hGroupItem(groupItem), m_pBusObj(busObj), m_pParent(parent),
      m_pDef(def) {
    if (def) {
        m_bRecursive = def->m_recursive;
        m_strRootSearchSpec = def->m_rootSearchSpec;
    }
    m_bRecursionRoot = m_bRecursive && (!parent || parent->m_pDef != def) ? 1 : 0;
}

COVTreeNode::~COVTreeNode() {
    // The tree is told first, while the node's component and business object are still held.
    if (m_pTree) m_pTree->NodeGone(this);
    if (m_pBusComp) m_pBusComp->Release();
    if (m_bOwnsBusObj && m_pBusObj) m_pBusObj->Release();
}

void COVTreeNode::Release() {
    // The node may delete itself here, so a caller must not use it after giving up its reference.
    if (--m_nRefCount <= 0) delete this;
}

void COVTreeNode::AddRowId(ovui::TreeItem item, const std::string& id, const std::string& auxId) {
    m_rowIds[Key(item)] = id;
    m_auxIds[Key(item)] = auxId;
    // If an Id is added for two items, the later one wins this reverse lookup, while both items
    // still map to the Id.
    m_itemsById[id] = item;
}

int COVTreeNode::GetRowId(ovui::TreeItem item, std::string& id) const {
    auto it = m_rowIds.find(Key(item));
    id = it == m_rowIds.end() ? std::string() : it->second;
    return it != m_rowIds.end() ? 1 : 0;
}

int COVTreeNode::GetAuxId(ovui::TreeItem item, std::string& auxId) const {
    auto it = m_auxIds.find(Key(item));
    auxId = it == m_auxIds.end() ? std::string() : it->second;
    return it != m_auxIds.end() ? 1 : 0;
}

int COVTreeNode::GetTreeItem(const std::string& id, ovui::TreeItem& item) const {
    auto it = m_itemsById.find(id);
    item = it == m_itemsById.end() ? 0 : it->second;
    // The stored handle can outlive its tree item, so it is checked against the control. The out
    // parameter may hold a stale handle when the result is 0; go by the return value.
    return item != 0 && m_pTree && m_pTree->isItem(item) ? 1 : 0;
}

void COVTreeNode::ClearRowIdMap() {
    // The three maps describe the same items and are emptied together, or an Id could still lead
    // to a dropped item.
    m_rowIds.clear();
    m_auxIds.clear();
    m_itemsById.clear();
}

// Returns 0 with a component, or a nonzero status with busComp null.
uint16_t COVTreeNode::GetBusComp(COVBusComp*& busComp) {
    busComp = nullptr;
    if (!m_pDef) return 1;
    if (!m_pBusComp) {
        if (m_bRecursive && !m_bRecursionRoot) {
            // The levels below the recursion root share its component.
            COVTreeNode* root = m_pParent;
            while (root && !root->m_bRecursionRoot) root = root->m_pParent;
            COVBusComp* shared = nullptr;
            if (root) root->GetBusComp(shared);
            if (!shared) return 1;
            // Each node's destructor releases its component, so a sharing node needs a reference
            // of its own.
            shared->AddRef();
            m_pBusComp = shared;
            // The root's own GetBusComp call has already done the field setup on the shared
            // component.
            m_bNeedsSetup = 0;
        } else {
            if (!m_pBusObj) return 1;
            COVBusComp* bc = nullptr;
            if (uint16_t status = m_pBusObj->GetBusComp(m_pDef->m_busCompName.c_str(), bc); status || !bc)
                return status ? status : 1;
            m_pBusComp = bc;
        }
    }
    if (m_bNeedsSetup) {
        // The flag is cleared up front, so setup runs once until something raises it again.
        m_bNeedsSetup = 0;
        COVBusComp* bc = m_pBusComp;
        bc->SetExecuted(0);
        // Fields are switched off first, so what stays active is the set chosen below: display,
        // applet, source and image fields.
        bc->DeactivateFields();
        bc->ActivateField(m_pDef->m_displayField, "", "");
        COVFrameMgr* mgr = m_pTree ? m_pTree->GetFrameMgr() : nullptr;
        COVUdfFrame* applet = nullptr;
        if (mgr && mgr->GetModel() && !m_pDef->m_appletName.empty() &&
            mgr->GetModel()->GetFrameDef(m_pDef->m_appletName, applet) == 0 && applet) {
            bc->ActivateFields(applet);
            const CStringArray toggles = applet->m_toggleApplets;
            for (const std::string& name : toggles) {
                COVUdfFrame* toggle = nullptr;
                // A toggle applet counts only if it is built on the same component; fields of
                // another one would not belong here.
                if (mgr->GetModel()->GetFrameDef(name, toggle) == 0 && toggle && toggle->m_busCompName == bc->GetName())
                    bc->ActivateFields(toggle);
            }
        }
        if (m_pDef->m_sourceField != kTreeIdField) bc->ActivateField(m_pDef->m_sourceField, "", "");
        if (!m_pDef->m_recordImageField.empty()) bc->ActivateField(m_pDef->m_recordImageField, "", "");
        if (!m_pDef->m_recordSelectedImageField.empty()) bc->ActivateField(m_pDef->m_recordSelectedImageField, "", "");
        // Field activation is best effort: its messages are dropped and the call still succeeds.
        bc->ClearErrorMsg();
    }
    busComp = m_pBusComp;
    return 0;
}

// Keeps a snapshot of the current record's link values. A child level reads it in
// SetRecursiveState, after the shared component has moved off this record.
void COVTreeNode::GetLinkFldVals() {
    if (!m_pBusComp) return;
    m_linkValues.clear();
    m_pBusComp->GetLinkFldVals(m_linkValues);
}

// Returns 1 if this node or a parent had to move. Parents are positioned before the node's own
// record is looked up.
int COVTreeNode::PositionOnItem(ovui::TreeItem item, int selecting, int withParents) {
    COVBusComp* bc = nullptr;
    if (GetBusComp(bc) || !bc) return 0;
    // A parent may share this component and run the same code inside this call. It then finds
    // notifications already off and leaves them off, so only the outermost call turns them back
    // on.
    const int wasOn = bc->IsNotifyEnabled();
    bc->DisableNotify();
    auto resume = [&] {
        if (wasOn) bc->EnableNotify();
    };
    int moved = 0;
    // When selecting within the node that is already current, the parents are taken to be in place
    // and are skipped.
    if (m_pParent && withParents && !(selecting && m_pTree && m_pTree->GetCurrentNode() == this)) {
        int parentWith = 1;
        if (selecting && m_bRecursive) {
            // When selecting in a recursive node, the parent climbs further only if some ancestor
            // has another definition. In a chain A, A, A the flag stays 0; with B above the A
            // levels it becomes 1.
            parentWith = 0;
            for (COVTreeNode* p = m_pParent; p; p = p->m_pParent)
                if (p->m_pDef != m_pDef) {
                    parentWith = 1;
                    break;
                }
        }
        const bool flat = m_pParent->m_bRecursive && m_pParent->m_pDef && m_pParent->m_pDef->GetChildCount() == 0;
        // A recursive parent without child definitions is reached from the item itself; otherwise
        // the parent record is the one above this node's group item.
        const ovui::TreeItem parentItem = m_pTree->parentItem(flat ? item : m_hGroupItem);
        if (m_pParent->PositionOnItem(parentItem, selecting, parentWith)) moved = 1;
    }
    // These two items stand for no record, so only the parents are positioned.
    if (item == m_hNextSetItem || item == m_hPrevSetItem) {
        resume();
        return moved;
    }
    if (m_bRecursive && SetRecursiveState()) moved = 1;
    // A group item has no row of its own; listeners are just told to refresh, once notifications
    // are back on.
    if (item == m_hGroupItem) {
        resume();
        bc->NotifyNewData();
    } else {
        std::string id;
        GetRowId(item, id);
        if (moved) {
            // The row is set silently first, so listeners of NotifyNewData find it in place, and
            // set again afterwards with notifications restored.
            bc->PositionById(id, 0);
            resume();
            bc->NotifyNewData();
            bc->PositionById(id, 0);
        } else {
            std::string current;
            bc->GetIdValue(current);
            resume();
            // Nothing above changed, so a component already on this row is left alone and the
            // result stays 0.
            if (id != current) {
                bc->PositionById(id, 0);
                moved = 1;
            }
        }
        // Taken after positioning, so the values belong to the new row and are ready for the level
        // below.
        if (m_bRecursive) GetLinkFldVals();
    }
    bc->ClearErrorMsg();
    return moved;
}

std::string COVTreeNode::RecursiveSearch() const {
    if (m_bRecursionRoot || !m_pDef) return m_strRootSearchSpec;
    // The key is a literal of the search language, so a quote in it cannot end it.
    const std::string field = SearchFieldRef(m_pDef->m_destField);
    // Works on a copy, so the raw parent key is kept for later searches.
    std::string literal = m_strParentKey;
    // A key the language cannot carry matches no record rather than another level's.
    if (!FieldDataToSearch(literal)) return field + " IS NULL AND " + field + " IS NOT NULL";
    return field + " = " + literal;
}

// Points the shared component at this level's records. Returns 1 only when the query was run
// again, which tells PositionOnItem that the old row no longer holds.
int COVTreeNode::SetRecursiveState() {
    if (!m_bRecursive) return 0;
    COVBusComp* bc = nullptr;
    if (GetBusComp(bc) || !bc) return 0;
    const std::string search = RecursiveSearch();
    std::string current;
    bc->GetNamedSearch(kRecursiveSearch, current);
    // The search text identifies the level: if it is already set, the query is not repeated.
    if (current == search) return 0;
    bc->SetNamedSearch(kRecursiveSearch, search, 1);
    bc->Execute(0, 0, 0);
    bc->Home();
    std::map<std::string, std::string> values;
    // These come from the parent's snapshot, since the component has just left the parent's
    // record. Without a parent the map is empty.
    if (m_pParent) values = m_pParent->m_linkValues;
    bc->SetLinkFldVals(values);
    bc->ClearErrorMsg();
    return 1;
}

// --- The observer -----------------------------------------------------------------------------

void COVTreeNotify::NotifyBeginQuery() {
    // The tree stays disabled from here until NotifyEndQuery, so the two must come in pairs.
    if (m_pTree) m_pTree->enable(false);
}

void COVTreeNotify::NotifyEndQuery() {
    if (m_pTree) m_pTree->enable(true);
}

// Called twice per deletion: before it, the selected item is remembered; after it, that item is
// handed to the tree and forgotten. The second call relies on the first.
void COVTreeNotify::NotifyDeleteRecord(int before, int) {
    if (!m_pTree) return;
    if (before) {
        m_hRemembered = m_pTree->selectedItem();
        return;
    }
    m_pTree->NotifyDeleteItem(m_hRemembered);
    m_hRemembered = 0;
}

void COVTreeNotify::NotifyNewActiveRow() {
    if (m_pTree) m_pTree->NotifyRowChanged();
}

// The overload with an argument refreshes only the item's label, while the one without goes to the
// tree's NotifyNewData.
void COVTreeNotify::NotifyNewData(const char*) {
    if (m_pTree) m_pTree->NotifyNewItemLabel();
}

void COVTreeNotify::NotifyNewData() {
    if (m_pTree) m_pTree->NotifyNewData();
}

void COVTreeNotify::NotifyNewRecord(int) {
    if (m_pTree) m_pTree->NotifyNewItem();
}

void COVTreeNotify::NotifyNewRecordData() {
    if (m_pTree) m_pTree->NotifyNewItemLabel();
}

// Scrolling takes the same path as new data.
void COVTreeNotify::NotifyScrollData(int) {
    if (m_pTree) m_pTree->NotifyNewData();
}
