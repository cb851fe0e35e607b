// COVTreeCtrl: the tree applet's control: its items and nodes, expanding and collapsing, the
// records of a node and their set markers, the selection and the node applets beside the tree.
// Bookmarks: tree_ctrl_bookmark.cpp.
#include <algorithm>

#include "datamgr/model/model_phys_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/ui/image_list.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame_tree.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

constexpr int kImagesInitial = 2, kImagesGrow = 2;

// A member set for the length of a scope and then put back.
class Flag {
public:
    // The destructor puts back the former value, not 0, so a Flag used inside another leaves the
    // outer setting in force. It also covers early returns.
    Flag(int& member, int value) : m_member(member), m_old(member) { member = value; }
    ~Flag() { m_member = m_old; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    int& m_member;
    int m_old;
};

// The image of a record: the field's value as a number when it is given and not empty.
int RecordImage(COVBusComp* bc, const std::string& field, int fallback, uint16_t registration) {
    if (field.empty()) return fallback;
    std::string text;
    if (bc->WSFieldValue(field, text, registration) != 0 || text.empty()) return fallback;
    // stoi throws when the text does not begin with a number or the number is out of range, and
    // both give the fallback. Trailing text is ignored: "7x" gives 7.
    try {
        return std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

}  // namespace

COVTreeCtrl::COVTreeCtrl() : m_pNotify(std::make_unique<COVTreeNotify>(this)) {}

COVTreeCtrl::~COVTreeCtrl() {
    // The items go while this control still answers their deletions (releasing the nodes).
    if (ovui::Window::isWindow(id())) destroy();
    // Must come before the current node is forgotten, because Unregister reaches the business
    // component through it.
    Unregister();
    m_pCurrentNode = nullptr;
    // Nodes still alive (the window never made, or gone already) forget the control.
    for (COVTreeNode* node : std::vector<COVTreeNode*>(m_nodes)) node->m_pTree = nullptr;
    m_nodes.clear();
}

// DrawTreeTypes comes last because it reads m_pRootDef and inserts items that refer to the image
// list. A bitmap that cannot be loaded leaves the image list empty but does not fail the call.
uint16_t COVTreeCtrl::Init(COVFrameTree* owner, COVFrameMgr* frameMgr, COVTreeNodeDef* root, const char* bitmapName) {
    m_pOwner = owner;
    m_pFrameMgr = frameMgr;
    m_pRootDef = root;
    m_bitmap = ovui::Resources::loadBitmap(bitmapName ? bitmapName : "");
    m_pImages = std::make_unique<ovui::ImageList>(kImageWidth, kImageHeight, ovui::Color::rgb(255, 255, 255),
                                                  kImagesInitial, kImagesGrow);
    if (!m_bitmap.isNull()) m_pImages->add(m_bitmap);
    setImageList(m_pImages.get());
    DrawTreeTypes();
    return 0;
}

void COVTreeCtrl::Empty() {
    if (m_hRootItem) deleteItem(m_hRootItem);
    m_hRootItem = 0;
    Unregister();
    m_pCurrentNode = nullptr;
    m_nodes.clear();
}

// --- Types and nodes ------------------------------------------------------------------------

void COVTreeCtrl::DrawTreeTypes() {
    if (m_hRootItem) {
        deleteItem(m_hRootItem);
    } else {
        // Without a root item the group items stand at the top.
        Flag suppress(m_bSuppressed, 1);
        // With m_bSuppressed set, the selection handlers return at once while the items disappear.
        deleteAllItems();
    }
    m_hRootItem = 0;
    // A root definition without a display name gets no item, and m_hRootItem stays 0.
    // AddSubTypes(0) then still matches the root, and AddSubType puts the groups at the top level.
    if (m_pRootDef && !m_pRootDef->m_displayName.empty()) {
        ovui::TreeInsert insert;
        insert.parent = ovui::TVI_ROOT;
        insert.insertAfter = ovui::TVI_SORT;
        insert.text = m_pRootDef->m_displayName;
        insert.image = m_pRootDef->m_image;
        insert.selectedImage = m_pRootDef->m_selectedImage;
        m_hRootItem = insertItem(insert);
    }
    AddSubTypes(m_hRootItem);
    // Expanded directly, because ExpandItem returns without doing anything for the root item.
    if (m_hRootItem) expand(m_hRootItem, ovui::TVE_EXPAND);
    invalidate();
}

// The root item carries no node, so its definition comes from m_pRootDef; any other item's comes
// from its node. A recursive definition is offered as a group under its own records first, ahead
// of its child definitions.
void COVTreeCtrl::AddSubTypes(ovui::TreeItem item) {
    COVTreeNodeDef* def = nullptr;
    COVTreeNode* node = nullptr;
    if (item == m_hRootItem) {
        def = m_pRootDef;
    } else {
        node = GetTreeNode(item);
        def = node ? node->GetDef() : nullptr;
    }
    if (!def) return;
    if (def->m_recursive) AddSubType(item, def, node);
    COVTreeNodeDef* child = nullptr;
    int position = 0;
    for (int more = def->EnumChildren(1, child, position); more; more = def->EnumChildren(0, child, position))
        if (child) AddSubType(item, child, node);
}

void COVTreeCtrl::AddSubType(ovui::TreeItem parent, COVTreeNodeDef* def, COVTreeNode* parentNode) {
    if (!ShowSubType(parent, def)) return;
    ovui::TreeInsert insert;
    insert.parent = parent ? parent : ovui::TVI_ROOT;
    // Groups without a position are sorted by name; those with one are appended in the order they
    // are enumerated.
    insert.insertAfter = def->m_position.empty() ? ovui::TVI_SORT : ovui::TVI_LAST;
    insert.text = def->m_displayName;
    insert.image = def->m_image;
    insert.selectedImage = def->m_selectedImage;
    const ovui::TreeItem group = insertItem(insert);
    if (!group) return;
    COVTreeNode* node = nullptr;
    // The node needs the handle of its group item, so the item is inserted first and given the
    // node as its data afterwards. That data holds the node's first reference, which onDeleteItem
    // gives back.
    AddTreeNode(group, def, parentNode, node);
    setItemData(group, reinterpret_cast<uintptr_t>(node));
    InsertPlaceholder(group);
    if (node->IsRecursive() && !node->IsRecursionRoot()) CopyParentKey(node, parentNode, parent);
}

// The new node starts with one reference, which belongs to the caller: AddSubType leaves it with
// the group item, ExpandItem releases it once the level is listed.
void COVTreeCtrl::AddTreeNode(ovui::TreeItem groupItem, COVTreeNodeDef* def, COVTreeNode* parent, COVTreeNode*& node) {
    node = new COVTreeNode(groupItem, parent, this, def, m_pFrameMgr ? m_pFrameMgr->m_pBusObj : nullptr, 0);
    m_nodes.push_back(node);
}

// The key ties a recursive level to the record above it. When the definition's source field is the
// id field, the record's row id is used; otherwise it is the auxiliary value that NotifyNewData
// stored for that record from the same source field.
void COVTreeCtrl::CopyParentKey(COVTreeNode* node, COVTreeNode* parentNode, ovui::TreeItem recordItem) {
    if (!parentNode) return;
    std::string key;
    if (node->GetDef()->m_sourceField == kTreeIdField)
        parentNode->GetRowId(recordItem, key);
    else
        parentNode->GetAuxId(recordItem, key);
    node->SetParentKey(key);
}

// The root item and the placeholders are inserted without a node, so callers must expect null.
void COVTreeCtrl::GetTreeNode(ovui::TreeItem item, COVTreeNode*& node) const {
    node = item ? reinterpret_cast<COVTreeNode*>(itemData(item)) : nullptr;
}

// Clears the three places where the control keeps plain pointers to nodes. For the current node,
// Unregister has to run while the pointer is still set.
void COVTreeCtrl::NodeGone(COVTreeNode* node) {
    if (node == m_pCurrentNode) {
        Unregister();
        m_pCurrentNode = nullptr;
    }
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
    m_deferredReleases.erase(std::remove(m_deferredReleases.begin(), m_deferredReleases.end(), node),
                             m_deferredReleases.end());
}

// An empty child that makes hasChildren true, so the parent can be expanded before its contents
// are known. ExpandItem deletes it when the real children are added.
ovui::TreeItem COVTreeCtrl::InsertPlaceholder(ovui::TreeItem parent) {
    ovui::TreeInsert insert;
    insert.parent = parent;
    insert.insertAfter = ovui::TVI_FIRST;
    return insertItem(insert);
}

// Asks for the first child afresh each time, since a deleted item's handle can no longer be
// stepped from.
void COVTreeCtrl::DeleteChildren(ovui::TreeItem item) {
    for (ovui::TreeItem child = childItem(item); child; child = childItem(item)) deleteItem(child);
}

// Every item that carries a node holds one reference to it. A group with three listed records
// accounts for four: one for the group item and one for each record, given back as the items are
// deleted.
void COVTreeCtrl::onDeleteItem(ovui::TreeItem, uintptr_t data) {
    auto* node = reinterpret_cast<COVTreeNode*>(data);
    if (!node) return;
    // A collapse may still select through the node: its last reference goes afterwards.
    if (m_bCollapsing && node->GetRefCnt() == 1) {
        // A node is queued once only, so that ExpandItem releases its last reference a single
        // time.
        if (std::find(m_deferredReleases.begin(), m_deferredReleases.end(), node) == m_deferredReleases.end())
            m_deferredReleases.push_back(node);
        return;
    }
    node->Release();
}

// --- Registration ---------------------------------------------------------------------------

void COVTreeCtrl::Unregister() {
    // Leaves m_pCurrentNode as it is; the callers decide what becomes current next.
    if (!m_pCurrentNode) return;
    COVBusComp* bc = nullptr;
    m_pCurrentNode->GetBusComp(bc);
    if (bc) bc->UnRegNotifyObj(m_nRegistration);
}

void COVTreeCtrl::Register(COVTreeNode* node, COVBusComp* bc) {
    Unregister();
    // The node becomes current even without a component or when the registration is refused; in
    // those cases the tree merely gets no notifications from it.
    m_pCurrentNode = node;
    if (!bc) return;
    if (bc->RegNotifyObj(m_pNotify.get(), m_nRegistration) != 0) {
        bc->ClearErrorMsg();
        return;
    }
    // Notification is held off while the work set size changes and switched on again only if it
    // was on before, so a caller's own disabled state survives.
    const int wasOn = bc->IsNotifyEnabled();
    bc->DisableNotify();
    bc->SetWorkSetSize(m_nRegistration, static_cast<uint16_t>(node->GetDef()->m_workSetSize), 0);
    if (wasOn) bc->EnableNotify();
}

// --- Expanding and collapsing ------------------------------------------------------------------

void COVTreeCtrl::ExpandItem(ovui::TreeItem item, int expandIt, int byProgram, int checkActive) {
    // m_bExpanding is set here and in NotifyNewData; while it is set, this method and
    // onItemExpanding do nothing, so changing the items cannot start another expansion.
    if (m_bExpanding || !item) return;
    // An item without children passes only for a collapse by the program or while a child record
    // is waiting to be added, which is how a leaf can be opened to receive its first child.
    if (!hasChildren(item) && (expandIt || !byProgram) && !m_bAddChildPending) return;
    // With checkActive, a tree that is not the active applet of a ready view neither expands nor
    // collapses.
    if (checkActive && m_pFrameMgr && m_pFrameMgr->m_bViewReady && m_pOwner &&
        m_pFrameMgr->GetActiveFrame() != static_cast<COVFrame*>(m_pOwner))
        return;
    Flag expanding(m_bExpanding, 1);
    if (item == m_hRootItem) return;
    if (expandIt) {
        // Selecting first runs the selection handler, which makes the item's node current and
        // positions its component there, before the old children go and new ones are listed.
        SelectItem(item, 1);
        COVTreeNode* node = GetTreeNode(item);
        COVBusComp* bc = nullptr;
        if (node) node->GetBusComp(bc);
        if (!byProgram && bc && bc->IsExecuted()) bc->ResetRowStatus();
        DeleteChildren(item);
        // An item that is not its node's group item stands for a record. Its children are either
        // type groups or, for a recursive definition without child types, records of the same kind
        // listed without a group between.
        if (node && item != node->GetGroupItem()) {
            COVTreeNodeDef* def = node->GetDef();
            if (!def->m_recursive || def->GetChildCount() > 0) {
                AddSubTypes(item);
            } else {
                // The records of the same kind directly under the record.
                COVTreeNode* level = nullptr;
                AddTreeNode(item, def, node, level);
                CopyParentKey(level, node, item);
                COVBusComp* shared = nullptr;
                level->GetBusComp(shared);
                // The levels share one component: the observer stays registered with it.
                COVBusComp* current = nullptr;
                if (m_pCurrentNode) m_pCurrentNode->GetBusComp(current);
                if (current == shared)
                    m_pCurrentNode = level;
                else
                    Register(level, shared);
                AddSubObjects(item);
                if (ovui::TreeItem first = childItem(item)) {
                    SelectItem(first, 1);
                    if (m_bAddChildPending && shared) shared->NewRecord(0);
                } else if (m_bAddChildPending && shared) {
                    shared->NewRecord(0);
                } else {
                    intptr_t result = 0;
                    // No record was listed, so item is still selected and no change event would
                    // come. m_pCurrentNode is already level, and running the handler by hand makes
                    // the record's own node current again.
                    DoTreeSelChanged(ovui::TreeNotify{}, result);
                }
                // Gives back the creation reference. From here level lives only through the
                // records listed under it, each of which took a reference of its own.
                level->Release();
            }
        } else if (node) {
            AddSubObjects(item);
            if (m_bAddChildPending && bc) bc->NewRecord(0);
        }
        if (bc) bc->ClearErrorMsg();
        // When the user expands, the control carries on by itself after onItemExpanding returns
        // false; only a call from the program has to expand here.
        if (byProgram) expand(item, ovui::TVE_EXPAND);
        return;
    }
    m_deferredReleases.clear();
    {
        // While this is set, onSelChanged is ignored and onDeleteItem queues last references
        // instead of releasing them.
        Flag collapsing(m_bCollapsing, 1);
        SelectItem(item, 1);
        COVTreeNode* node = GetTreeNode(item);
        // The map leads from row ids to items that are about to be deleted, so it is emptied
        // first.
        if (node && item == node->GetGroupItem()) node->ClearRowIdMap();
        DeleteChildren(item);
        InsertPlaceholder(item);
        if (byProgram) expand(item, ovui::TVE_COLLAPSE);
    }
    // The selection was handled silently during the collapse. Moving it to the root and back
    // produces real changes, so the current node and its applet match the collapsed item.
    if (selectedItem() == item) {
        SelectItem(m_hRootItem, 1);
        SelectItem(item, 1);
    }
    // Moved into a local list first, because NodeGone removes nodes from m_deferredReleases and
    // would disturb a loop over that member.
    std::vector<COVTreeNode*> released = std::move(m_deferredReleases);
    m_deferredReleases.clear();
    for (COVTreeNode* node : released) node->Release();
}

bool COVTreeCtrl::onItemExpanding(ovui::TreeItem item, uint32_t action) {
    if (m_bExpanding) return false;
    ovui::TreeNotify notify;
    notify.action = action;
    notify.newItem = item;
    notify.newData = itemData(item);
    intptr_t result = 0;
    DoTreeItemExpanding(notify, result);
    return result != 0;
}

// A nonzero result stops the control. That happens when pending edits cannot be posted, since
// expanding moves the component to another record.
void COVTreeCtrl::DoTreeItemExpanding(const ovui::TreeNotify& notify, intptr_t& result) {
    if (!PostChangesToBC()) {
        result = 1;
        return;
    }
    // An action with TVE_EXPAND on an item that is already expanded counts as a collapse.
    const bool expanding = (notify.action & ovui::TVE_EXPAND) && !(itemState(notify.newItem, ovui::TVIS_EXPANDED));
    ExpandItem(notify.newItem, expanding ? 1 : 0, 0, 1);
    result = 0;
}

void COVTreeCtrl::AddSubObjects(ovui::TreeItem item) {
    COVTreeNode* node = GetTreeNode(item);
    // The item of a recursive level carries the node of the record above, not the level's own. The
    // level is then found by its group item, and the latest match wins.
    if (node && node->GetGroupItem() != item) {
        node = nullptr;
        for (COVTreeNode* n : m_nodes)
            if (n->GetGroupItem() == item) node = n;
    }
    if (!node) return;
    COVBusComp* bc = nullptr;
    if (node->GetBusComp(bc) || !bc) return;
    const int executed = bc->IsExecuted();
    // The filter goes on only before the first run; a component that has already run keeps the
    // search it has.
    if (!executed) FilterSubObjects(bc);
    int requeried = 0;
    // Held off so that running the query does not notify the tree halfway. The error path below
    // has to switch it on again too.
    bc->DisableNotify();
    if (node->IsRecursive()) {
        requeried = node->SetRecursiveState();
    } else if (!executed && bc->Execute(0, 0, 0) != 0) {
        bc->EnableNotify();
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(bc);
        return;
    }
    bc->EnableNotify();
    // After a new query Home positions the component with notification on again. A component that
    // had already run gets no new data, so its records are listed directly.
    if (!executed || requeried)
        bc->Home();
    else
        NotifyNewData();
    bc->ClearErrorMsg();
    setFocus();
}

// --- Records --------------------------------------------------------------------------------

COVTreeNode* COVTreeCtrl::ListedNode(COVBusComp*& bc, bool expandedOnly) {
    bc = nullptr;
    COVTreeNode* node = m_pCurrentNode;
    if (!node || m_bSuppressed) return nullptr;
    const ovui::TreeItem group = node->GetGroupItem();
    const bool expanded = itemState(group, ovui::TVIS_EXPANDED) != 0;
    // With expandedOnly the group must be open. Otherwise a closed group also passes when it has
    // no children, the state ExpandItem creates by deleting the placeholder before listing. A
    // closed group that still has its placeholder is left alone.
    if (expandedOnly ? !expanded : !expanded && hasChildren(group)) return nullptr;
    if (node->GetBusComp(bc) || !bc || !bc->IsExecuted()) return nullptr;
    return node;
}

void COVTreeCtrl::NotifyNewData() {
    COVBusComp* bc = nullptr;
    COVTreeNode* node = ListedNode(bc, false);
    if (!node) return;
    const ovui::TreeItem group = node->GetGroupItem();
    ovui::WaitCursor wait;
    Flag expanding(m_bExpanding, 1);
    Flag suppressed(m_bSuppressed, 1);
    // A recursive level may be held only by its record items, and deleting them below would
    // release the last reference. The extra one keeps the node alive until the end.
    const bool hold = node->IsRecursive();
    if (hold) node->AddRef();
    COVTreeNodeDef* def = node->GetDef();
    const uint16_t reg = m_nRegistration;

    DeleteChildren(group);
    node->ClearRowIdMap();
    node->SetMarkers(0, 0);

    uint16_t active = 0xFFFF;
    std::string activeId;
    const bool hasActive = bc->GetActiveRow(reg, active) == 0 && active != 0xFFFF;
    if (hasActive) {
        uint16_t begin = 0;
        bc->WSGetBegRow(reg, begin);
        // The active row counts from the start of the work set: with begin 20 and active 3, row 23
        // is made current and its id is read, so the same record can be selected again after the
        // rebuild.
        bc->WSSetCurrRow(reg, static_cast<uint16_t>(begin + active));
        bc->WSFieldValue(kTreeIdField, activeId, reg);
    }
    long listed = 0;
    const bool withChildren = def->GetChildCount() > 0 || def->m_recursive;
    const bool withAux = def->m_recursive && def->m_sourceField != kTreeIdField;
    for (uint16_t s = bc->WSHome(reg); s == 0; s = bc->WSNextRecord(reg)) {
        // Counted before the label is read, so a row that is skipped still counts in the marker
        // arithmetic below.
        ++listed;
        std::string label;
        if (bc->WSFieldValue(def->m_displayField, label, reg) != 0) continue;
        ovui::TreeInsert insert;
        insert.parent = group;
        insert.insertAfter = ovui::TVI_LAST;
        insert.text = label;
        insert.image = RecordImage(bc, def->m_recordImageField, def->m_recordImage, reg);
        insert.selectedImage = RecordImage(bc, def->m_recordSelectedImageField, def->m_recordSelectedImage, reg);
        insert.data = reinterpret_cast<uintptr_t>(node);
        const ovui::TreeItem record = insertItem(insert);
        if (!record) continue;
        // The item now carries the node in its data, so it takes the reference that onDeleteItem
        // will give back.
        node->AddRef();
        if (withChildren) InsertPlaceholder(record);
        std::string id, aux;
        if (bc->WSFieldValue(kTreeIdField, id, reg) == 0) {
            // The auxiliary value is what CopyParentKey later uses as the key for the level below
            // this record.
            if (withAux) bc->WSFieldValue(def->m_sourceField, aux, reg);
            node->AddRowId(record, id, aux);
        }
    }
    bc->ClearErrorMsg();

    long n = -1, total = 0;
    // Without a current record there is no set to step from: no markers.
    const bool positioned = bc->GetRowNum(n) == 0 && listed > 0;
    const bool known = bc->GetNumRows(total) != 0;
    const long a = hasActive ? active : 0;
    // Both markers are assumed needed until the row numbers show that the listing touches an end
    // of the set. When the total is not known, a marker whose test needs it stays.
    bool previous = positioned, next = positioned;
    if (!positioned) {
    } else if (n >= 0) {
        // n counts from the start here, so the first listed row is n - a. With n = 4 and a = 3 it
        // is row 1, and nothing precedes it. With n = 14, a = 3 and 10 rows listed, the last is
        // row 20; if total is 20, 21 > 20 drops the next marker.
        if (n == a + 1) previous = false;
        if (known && listed + n - a > total) next = false;
    } else {
        // A negative n counts back from the end, -1 being the last row. With total = 10, n = -3
        // and a = 7, the listing starts at the first row; if 10 rows are listed, 10 - 3 - 7 is 0
        // and it also reaches the last.
        if (known && total + n == a) previous = false;
        if (listed + n - a == 0) next = false;
    }
    bc->ClearErrorMsg();
    ovui::TreeItem previousItem = 0, nextItem = 0;
    // A marker carries the same node as the records, so selecting it leads to that node, and it
    // takes a reference for the same reason.
    auto marker = [&](ovui::TreeItem after, int image) {
        ovui::TreeInsert insert;
        insert.parent = group;
        insert.insertAfter = after;
        insert.text = kMarkerText;
        insert.image = insert.selectedImage = image;
        insert.data = reinterpret_cast<uintptr_t>(node);
        const ovui::TreeItem made = insertItem(insert);
        if (made) node->AddRef();
        return made;
    };
    if (previous) previousItem = marker(ovui::TVI_FIRST, kPreviousSetImage);
    if (next) nextItem = marker(ovui::TVI_LAST, kNextSetImage);
    node->SetMarkers(previousItem, nextItem);

    ovui::TreeItem target = 0;
    // The formerly active record is selected again if it is still listed, otherwise the group's
    // first child. m_bSuppressed is still set, so this selection triggers no further work.
    if (activeId.empty() || !node->GetTreeItem(activeId, target)) target = childItem(group);
    if (target) {
        ensureVisible(target);
        SelectItem(target, 1);
        scrollToLeftEdge();
    }
    // This may be the last reference, so the node must not be used after it.
    if (hold) node->Release();
}

void COVTreeCtrl::NotifyNewItemLabel() {
    COVBusComp* bc = nullptr;
    COVTreeNode* node = ListedNode(bc, true);
    if (!node) return;
    std::string id, label;
    const bool read = bc->GetIdValue(id) == 0 && bc->FieldValue(node->GetDef()->m_displayField, label) == 0;
    bc->ClearErrorMsg();
    ovui::TreeItem item = 0;
    // A record that is not listed is ignored, and the text is written only when it differs.
    if (read && node->GetTreeItem(id, item) && itemText(item) != label) setItemText(item, label);
}

void COVTreeCtrl::NotifyRowChanged() {
    COVBusComp* bc = nullptr;
    COVTreeNode* node = ListedNode(bc, false);
    if (!node) return;
    std::string id;
    bc->GetIdValue(id);
    bc->ClearErrorMsg();
    ovui::TreeItem item = 0;
    if (!id.empty() && node->GetTreeItem(id, item)) {
        // The component is already on this record, so the selection only has to follow;
        // suppression keeps the handlers from positioning it again.
        Flag suppressed(m_bSuppressed, 1);
        SelectItem(item, 1);
        return;
    }
    // A record that is not among the listed ones, or a missing id, means the set itself has
    // changed, so the listing is rebuilt.
    NotifyNewData();
}

void COVTreeCtrl::NotifyDeleteItem(ovui::TreeItem item) {
    COVTreeNode* node = m_pCurrentNode;
    if (!node || m_bSuppressed || !item || !itemState(node->GetGroupItem(), ovui::TVIS_EXPANDED)) return;
    {
        // The scope has to end before NotifyRowChanged, because ListedNode answers null while
        // m_bSuppressed is set and the selection would not follow.
        Flag suppressed(m_bSuppressed, 1);
        deleteItem(item);
    }
    NotifyRowChanged();
}

// --- Selection ------------------------------------------------------------------------------

int COVTreeCtrl::SelectItem(ovui::TreeItem item, int userInitiated) {
    // The flag lasts for this one call; onSelChanging reads it to refuse such selections while
    // another applet of a ready view is active.
    Flag user(m_bUserSelect, userInitiated);
    return selectItem(item) ? 1 : 0;
}

// Nonzero means the caller may go on. Without an owner the active applet is asked, and with
// neither there is nothing to post.
int COVTreeCtrl::PostChangesToBC() {
    if (m_pOwner) return m_pOwner->PostChangesToBC(1);
    if (m_pFrameMgr && m_pFrameMgr->GetActiveFrame()) return m_pFrameMgr->GetActiveFrame()->PostChangesToBC(1);
    return 1;
}

bool COVTreeCtrl::onSelChanging(ovui::TreeItem oldItem, ovui::TreeItem newItem, uint32_t action) {
    // Returning false lets the change happen; true refuses it.
    if (m_bSuppressed) return false;
    if (m_bUserSelect && m_pFrameMgr && m_pFrameMgr->m_bViewReady && m_pOwner &&
        m_pFrameMgr->GetActiveFrame() != static_cast<COVFrame*>(m_pOwner))
        return true;
    ovui::TreeNotify notify;
    notify.action = action;
    notify.oldItem = oldItem;
    notify.newItem = newItem;
    intptr_t result = 0;
    DoTreeSelChanging(notify, result);
    return result != 0;
}

void COVTreeCtrl::DoTreeSelChanging(const ovui::TreeNotify&, intptr_t& result) { result = PostChangesToBC() ? 0 : 1; }

void COVTreeCtrl::onSelChanged(ovui::TreeItem oldItem, ovui::TreeItem newItem, uint32_t action) {
    if (m_bSuppressed || m_bCollapsing) return;
    ovui::TreeNotify notify;
    notify.action = action;
    notify.oldItem = oldItem;
    notify.newItem = newItem;
    intptr_t result = 0;
    DoTreeSelChanged(notify, result);
}

void COVTreeCtrl::DoTreeSelChanged(const ovui::TreeNotify&, intptr_t&) {
    ovui::WaitCursor wait;
    // The item is read from the control, not from the notification, which is why ExpandItem can
    // pass an empty one.
    const ovui::TreeItem item = selectedItem();
    if (!item) return;
    if (item == m_hRootItem) {
        // The root stands for no records, so the tree stops observing, and the empty name makes
        // BuildFrame take the node applet out of the view.
        Unregister();
        m_pCurrentNode = nullptr;
        BuildFrame("", nullptr);
        return;
    }
    COVTreeNode* node = GetTreeNode(item);
    COVBusComp* bc = nullptr;
    if (!node || node->GetBusComp(bc) || !bc) return;
    if (!bc->IsExecuted()) {
        const int requeried = node->IsRecursive() ? node->SetRecursiveState() : 0;
        if (!requeried) {
            if (bc->Execute(0, 0, 0) != 0) {
                if (m_pFrameMgr) m_pFrameMgr->ProcessError(bc);
                return;
            }
            if (item == node->GetGroupItem()) bc->Home();
        }
    }
    // A set marker stands for no record. When its node is only now becoming current, the component
    // is positioned on the neighbouring record instead: the one before the next marker or the one
    // after the previous marker.
    ovui::TreeItem target = item;
    if (node != m_pCurrentNode) {
        if (item == node->GetNextSetItem() && prevSibling(item)) target = prevSibling(item);
        if (item == node->GetPrevSetItem() && nextSibling(item)) target = nextSibling(item);
    }
    {
        // Positioning can notify the tree; with m_bSuppressed set, ListedNode answers null and the
        // items are not rebuilt under this handler.
        Flag suppressed(m_bSuppressed, 1);
        node->PositionOnItem(target, 1, 1);
    }
    // Moving between records of the same node keeps the registration and the applet; only another
    // node changes them.
    if (node != m_pCurrentNode) {
        Register(node, bc);
        BuildFrame(node->GetDef()->m_appletName.c_str(), bc);
    }
    bc->ClearErrorMsg();
    CheckNavigate(item);
}

void COVTreeCtrl::CheckNavigate(ovui::TreeItem item) {
    COVTreeNode* node = GetTreeNode(item);
    if (!node || node != m_pCurrentNode) return;
    COVBusComp* bc = nullptr;
    if (node->GetBusComp(bc) || !bc) return;
    const bool next = item == node->GetNextSetItem(), previous = item == node->GetPrevSetItem();
    if (!next && !previous) return;
    const uint16_t status = next ? bc->NextSet(m_nRegistration) : bc->PriorSet(m_nRegistration);
    if (status != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(bc);
    bc->ClearErrorMsg();
    // The markers are asked for again, since stepping to another set can rebuild the listing and
    // leave item with a handle that no longer exists.
    if (ovui::TreeItem marker = next ? node->GetNextSetItem() : node->GetPrevSetItem()) ensureVisible(marker);
}

// --- Dragging -------------------------------------------------------------------------------

void COVTreeCtrl::onBeginDrag(ovui::TreeItem item, ovui::Point) {
    if (!m_pOwner || !m_pFrameMgr || m_pFrameMgr->GetActiveFrame() != static_cast<COVFrame*>(m_pOwner) ||
        !m_pOwner->IsDragSource())
        return;
    // Selected first, so that the component is on the dragged record when the frame manager is
    // told.
    SelectItem(item, 1);
    m_pFrameMgr->NotifyDragDrop();
}

// --- Node applets ---------------------------------------------------------------------------

int COVTreeCtrl::NodeFrameIndex() const {
    if (!m_pFrameMgr || !m_pNodeFrame) return -1;
    // The applet shown, or the toggle that took its place in the sector.
    const auto& frames = m_pFrameMgr->m_frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        const COVFrame* frame = frames[i];
        if (frame && frame != m_pOwner &&
            (frame == m_pNodeFrame ||
             (frame->m_rectSector.left == m_rectSector.left && frame->m_rectSector.top == m_rectSector.top &&
              frame->m_rectSector.right == m_rectSector.right && frame->m_rectSector.bottom == m_rectSector.bottom)))
            return static_cast<int>(i);
    }
    return -1;
}

// Removes the applet and its toggle partners but leaves the slot at index in both lists; the
// caller must erase it or fill it straight away.
void COVTreeCtrl::RemoveNodeFrame(size_t index) {
    auto& frames = m_pFrameMgr->m_frames;
    auto& groups = m_pFrameMgr->m_toggleGroups;
    COVFrame* old = frames[index];
    std::unique_ptr<std::vector<COVFrame*>> group =
        index < groups.size() ? std::move(groups[index]) : std::unique_ptr<std::vector<COVFrame*>>();
    auto kill = [&](COVFrame* frame) {
        if (m_pFrameMgr->GetActiveFrame() == frame) m_pFrameMgr->m_pActiveFrame = nullptr;
        frame->SetVisible(0);
        // Read before KillFrame, after which the frame must not be touched; the component is
        // released last.
        COVBusComp* bc = frame->GetBusComp();
        frame->KillFrame();
        if (bc) bc->Release();
    };
    // The group contains the shown applet as well, so it is skipped here and killed once, below.
    if (group)
        for (COVFrame* partner : *group)
            if (partner && partner != old) kill(partner);
    if (old) kill(old);
}

void COVTreeCtrl::BuildFrame(const char* appletName, COVBusComp*) {
    const std::string name = appletName ? appletName : "";
    // A name that is already shown changes nothing. m_bNoSector is set once column 1 proves to be
    // taken, and from then on the tree shows no node applets.
    if (!m_pOwner || !m_pFrameMgr || name == m_strNodeApplet || m_bNoSector) return;
    auto& frames = m_pFrameMgr->m_frames;
    auto& groups = m_pFrameMgr->m_toggleGroups;
    if (!m_bSectorReserved) {
        // The place is worked out once: column 1, from the owner's top to its bottom. Another
        // applet of that column with the same top leaves no room. Otherwise the sector ends one
        // row above the greatest top found: with a top of 3, the bottom becomes 2.
        const OVRect& owner = m_pOwner->m_rectSector;
        m_rectSector = {1, owner.top, 1, owner.bottom};
        int topmost = -1;
        for (COVFrame* frame : frames) {
            if (!frame || frame == m_pOwner || frame->m_rectSector.left != 1 || frame->m_rectSector.right != 1) continue;
            if (frame->m_rectSector.top == owner.top) {
                m_bNoSector = 1;
                return;
            }
            topmost = std::max(topmost, static_cast<int>(frame->m_rectSector.top));
        }
        if (topmost > 0) m_rectSector.bottom = topmost - 1;
        m_bSectorReserved = 1;
    }
    // The toggle groups run parallel to the frames by index, so both lists need the same length
    // before they are changed.
    if (groups.size() < frames.size()) groups.resize(frames.size());
    const int oldIndex = NodeFrameIndex();
    if (name.empty()) {
        // No applet for the root item: the one shown and its toggles leave the view.
        if (oldIndex >= 0) {
            RemoveNodeFrame(static_cast<size_t>(oldIndex));
            frames.erase(frames.begin() + oldIndex);
            groups.erase(groups.begin() + oldIndex);
        }
        m_pNodeFrame = nullptr;
        m_strNodeApplet.clear();
        return;
    }
    COVFrame* frame = m_pFrameMgr->BuildFrame(name.c_str());
    // An applet that cannot be made leaves the one shown before (its error was shown).
    if (!frame) return;
    // The two width shares add up to 12: an owner with 4 leaves 8 for the node applet.
    if (m_pOwner->m_nWidthShare > 0) frame->m_nWidthShare = 12 - m_pOwner->m_nWidthShare;
    frame->m_rectSector = m_rectSector;
    frame->SetVisible(1);
    std::unique_ptr<std::vector<COVFrame*>> group;
    COVUdfFrame* def = nullptr;
    if (m_pFrameMgr->GetModel() && m_pFrameMgr->GetModel()->GetFrameDef(name, def) == 0 && def &&
        !def->m_toggleApplets.empty()) {
        group = std::make_unique<std::vector<COVFrame*>>();
        // The shown applet stands first in its own group, followed by the partners that could be
        // made, hidden and in the same sector.
        group->push_back(frame);
        const CStringArray partners = def->m_toggleApplets;
        for (const std::string& partnerName : partners) {
            COVFrame* partner = m_pFrameMgr->BuildFrame(partnerName.c_str());
            if (!partner) continue;
            partner->m_rectSector = m_rectSector;
            partner->m_nWidthShare = frame->m_nWidthShare;
            partner->SetVisible(0);
            group->push_back(partner);
        }
    }
    // The old applet goes only now that its successor exists. The new one takes over its index, so
    // the other applets keep theirs.
    if (oldIndex >= 0) {
        RemoveNodeFrame(static_cast<size_t>(oldIndex));
        frames[static_cast<size_t>(oldIndex)] = frame;
        groups[static_cast<size_t>(oldIndex)] = std::move(group);
    } else {
        frames.push_back(frame);
        groups.push_back(std::move(group));
    }
    m_pNodeFrame = frame;
    m_pFrameMgr->PositionFrame(frame, 0);
    frame->Populate();
    // Recorded only after success, so a failed build can be tried again at the next selection.
    m_strNodeApplet = name;
    // The focus returns to the tree, so keyboard movement carries on there after the applet has
    // been shown.
    setFocus();
}
