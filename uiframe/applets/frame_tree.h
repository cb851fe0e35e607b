// COVFrameTree, the tree applet: part of the view's business object as a tree. Each node
// definition of the applet's definition gives a group item under its parent record and, under
// it, one item per record of its business component; selecting an item positions the components
// of the whole path and shows the node's applet in column 1 beside the tree. COVTreeCtrl is the
// tree control that does the work (tree_ctrl.cpp, tree_ctrl_items.cpp), COVTreeNode one node
// definition bound to a component under one parent record (tree_node.cpp), COVTreeNotify the
// observer of the current node's component (tree_node.cpp). Bookmarks: frame_tree_bookmark.h.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/tree_control.h"
#include "uiframe/applets/frame.h"

namespace ovui {
class ImageList;
}
class COVBusComp;
class COVBusObj;
class COVFrameTree;
class COVFrameTreeBookmark;
class COVTreeCtrl;

// The field that names a node's record.
inline constexpr const char* kTreeIdField = "Id";

// One node of the tree at run time; reference counted (the last Release deletes it).
class COVTreeNode {
    friend class COVTreeCtrl;

public:
    COVTreeNode(ovui::TreeItem groupItem, COVTreeNode* parent, COVTreeCtrl* tree, COVTreeNodeDef* def,
                COVBusObj* busObj, int ownsBusObj);
    ~COVTreeNode();
    COVTreeNode(const COVTreeNode&) = delete;
    COVTreeNode& operator=(const COVTreeNode&) = delete;

    void AddRef() { ++m_nRefCount; }
    void Release();
    int GetRefCnt() const { return m_nRefCount; }

    void AddRowId(ovui::TreeItem item, const std::string& id, const std::string& auxId);
    int GetRowId(ovui::TreeItem item, std::string& id) const;
    int GetAuxId(ovui::TreeItem item, std::string& auxId) const;
    int GetTreeItem(const std::string& id, ovui::TreeItem& item) const;
    void ClearRowIdMap();
    // The component, set up the first time; non-zero without one.
    uint16_t GetBusComp(COVBusComp*& busComp);
    // The component's link field values kept for the node's children.
    void GetLinkFldVals();
    // The components of the path positioned on the item: 1 when one was moved or re-queried.
    int PositionOnItem(ovui::TreeItem item, int selecting, int withParents);
    // The named search "Recursive Tree" brought to the node's level: 1 when it re-queried.
    int SetRecursiveState();
    // The search the node's level wants (the root's search, or the parent field equal to the key).
    std::string RecursiveSearch() const;

    COVTreeNodeDef* GetDef() const { return m_pDef; }
    COVTreeNode* GetParent() const { return m_pParent; }
    int IsRecursive() const { return m_bRecursive; }
    int IsRecursionRoot() const { return m_bRecursionRoot; }
    ovui::TreeItem GetGroupItem() const { return m_hGroupItem; }
    ovui::TreeItem GetNextSetItem() const { return m_hNextSetItem; }
    ovui::TreeItem GetPrevSetItem() const { return m_hPrevSetItem; }
    void SetMarkers(ovui::TreeItem previous, ovui::TreeItem next) {
        m_hPrevSetItem = previous;
        m_hNextSetItem = next;
    }
    const std::string& GetParentKey() const { return m_strParentKey; }
    void SetParentKey(const std::string& key) { m_strParentKey = key; }
    // Kept link values (after a record of the node was positioned).
    const std::map<std::string, std::string>& GetKeptLinkValues() const { return m_linkValues; }
    static constexpr const char* kRecursiveSearch = "Recursive Tree";

private:
    std::map<std::string, std::string> m_auxIds;  // tree item "%ld" -> aux id
    int m_bNeedsSetup = 1;
    int m_bOwnsBusObj = 0;
    COVBusComp* m_pBusComp = nullptr;
    COVTreeCtrl* m_pTree = nullptr;
    int m_nRefCount = 1;
    std::map<std::string, std::string> m_rowIds;  // tree item "%ld" -> Id
    std::map<std::string, ovui::TreeItem> m_itemsById;
    int m_bRecursive = 0;
    int m_bRecursionRoot = 0;
    ovui::TreeItem m_hGroupItem = 0, m_hNextSetItem = 0, m_hPrevSetItem = 0;
    std::map<std::string, std::string> m_linkValues;
    std::string m_strParentKey;
    COVBusObj* m_pBusObj = nullptr;
    COVTreeNode* m_pParent = nullptr;
    COVTreeNodeDef* m_pDef = nullptr;
    std::string m_strRootSearchSpec;

    static std::string Key(ovui::TreeItem item) { return std::to_string(static_cast<long>(item)); }
};

// The tree control's observer of the current node's component.
class COVTreeNotify : public COVBusCompNotify {
public:
    explicit COVTreeNotify(COVTreeCtrl* tree) : m_pTree(tree) {}
    void NotifyBeginQuery() override;
    void NotifyDeleteRecord(int before, int) override;
    void NotifyEndQuery() override;
    void NotifyExecute() override {}
    void NotifyNewActiveRow() override;
    void NotifyNewData(const char* field) override;
    void NotifyNewData() override;
    void NotifyNewRecord(int) override;
    void NotifyNewRecordData() override;
    void NotifyScrollData(int) override;

private:
    COVTreeCtrl* m_pTree = nullptr;
    ovui::TreeItem m_hRemembered = 0;
};

class COVTreeCtrl : public ovui::TreeControl {
    friend class COVTreeNode;

public:
    // The images: 16 x 13, white the mask; 2 and 3 are the set markers.
    static constexpr int kImageWidth = 16, kImageHeight = 13;
    static constexpr int kPreviousSetImage = 2, kNextSetImage = 3;
    static constexpr const char* kMarkerText = "...";

    COVTreeCtrl();
    ~COVTreeCtrl() override;

    // --- Virtual operations added, in slot order -----------------------------------------------
    virtual void CreateBookmark(COVFrameTreeBookmark*& bookmark);
    virtual void DrawTreeTypes();
    virtual void GotoBookmark(COVFrameTreeBookmark* bookmark);
    // The owning applet's pending changes written (else the active applet's): 1 when they were.
    virtual int PostChangesToBC();

protected:
    virtual void AddTreeNode(ovui::TreeItem groupItem, COVTreeNodeDef* def, COVTreeNode* parent, COVTreeNode*& node);
    virtual void DoTreeItemExpanding(const ovui::TreeNotify& notify, intptr_t& result);
    virtual void DoTreeSelChanged(const ovui::TreeNotify& notify, intptr_t& result);
    virtual void DoTreeSelChanging(const ovui::TreeNotify& notify, intptr_t& result);
    virtual void FilterSubObjects(COVBusComp*) {}
    virtual int ShowSubType(ovui::TreeItem, COVTreeNodeDef*) { return 1; }

public:
    uint16_t Init(COVFrameTree* owner, COVFrameMgr* frameMgr, COVTreeNodeDef* root, const char* bitmapName);
    void Empty();
    void ExpandItem(ovui::TreeItem item, int expand, int byProgram, int checkActive);
    int SelectItem(ovui::TreeItem item, int userInitiated);
    void GetTreeNode(ovui::TreeItem item, COVTreeNode*& node) const;
    COVTreeNode* GetTreeNode(ovui::TreeItem item) const {
        COVTreeNode* node = nullptr;
        GetTreeNode(item, node);
        return node;
    }
    void NotifyNewData();
    void NotifyNewItem() { NotifyNewData(); }
    void NotifyNewItemLabel();
    void NotifyRowChanged();
    void NotifyDeleteItem(ovui::TreeItem item);

    // Read by the applet and the tests.
    COVTreeNode* GetCurrentNode() const { return m_pCurrentNode; }
    uint16_t GetRegistration() const { return m_nRegistration; }
    ovui::TreeItem GetRootItem() const { return m_hRootItem; }
    const std::vector<COVTreeNode*>& GetNodes() const { return m_nodes; }
    const std::string& GetNodeAppletName() const { return m_strNodeApplet; }
    int HasNoSector() const { return m_bNoSector; }
    const OVRect& GetNodeSector() const { return m_rectSector; }
    int IsAddChildPending() const { return m_bAddChildPending; }
    void SetAddChildPending(int on) { m_bAddChildPending = on; }
    COVTreeNotify* GetNotify() const { return m_pNotify.get(); }
    const ovui::ImageList* GetImages() const { return m_pImages.get(); }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }

protected:
    void AddSubObjects(ovui::TreeItem item);
    void AddSubType(ovui::TreeItem parent, COVTreeNodeDef* def, COVTreeNode* parentNode);
    void AddSubTypes(ovui::TreeItem item);
    void BuildFrame(const char* appletName, COVBusComp* busComp);
    void CheckNavigate(ovui::TreeItem item);

    bool onSelChanging(ovui::TreeItem oldItem, ovui::TreeItem newItem, uint32_t action) override;
    void onSelChanged(ovui::TreeItem oldItem, ovui::TreeItem newItem, uint32_t action) override;
    bool onItemExpanding(ovui::TreeItem item, uint32_t action) override;
    void onDeleteItem(ovui::TreeItem item, uintptr_t data) override;
    void onBeginDrag(ovui::TreeItem item, ovui::Point point) override;

private:
    // The current node when its records are listed (its group item expanded, or with
    // expandedOnly 0 also without children) and its component executed; else null.
    COVTreeNode* ListedNode(COVBusComp*& bc, bool expandedOnly);
    void DeleteChildren(ovui::TreeItem item);
    ovui::TreeItem InsertPlaceholder(ovui::TreeItem parent);
    // The record's key a node under that record item takes: its Id, or its aux id.
    void CopyParentKey(COVTreeNode* node, COVTreeNode* parentNode, ovui::TreeItem recordItem);
    void Unregister();
    void Register(COVTreeNode* node, COVBusComp* busComp);
    // The node is going: it is forgotten as the current node and as a node of the control.
    void NodeGone(COVTreeNode* node);
    // The live applet of the node sector in the view's list, or -1.
    int NodeFrameIndex() const;
    void RemoveNodeFrame(size_t index);

    // Members in their order.
    int m_bAddChildPending = 0;
    uint16_t m_nRegistration = 0;
    COVTreeNode* m_pCurrentNode = nullptr;
    COVFrameMgr* m_pFrameMgr = nullptr;
    std::vector<COVTreeNode*> m_nodes;
    int16_t m_nTreeMode = 0;
    int m_bUserSelect = 1;
    int m_bSectorReserved = 0;
    int m_bCollapsing = 0, m_bExpanding = 0;
    int m_bSuppressed = 0;
    int m_bNoSector = 0;
    std::string m_strNodeApplet;
    ovui::TreeItem m_hRootItem = 0;
    ovui::Bitmap m_bitmap;
    std::unique_ptr<ovui::ImageList> m_pImages;
    COVFrameTree* m_pOwner = nullptr;
    COVTreeNodeDef* m_pRootDef = nullptr;
    std::unique_ptr<COVTreeNotify> m_pNotify;
    OVRect m_rectSector;
    std::vector<COVTreeNode*> m_deferredReleases;
    COVFrame* m_pNodeFrame = nullptr;  // the node applet shown, or null
};

class COVFrameTree : public COVFrame {
    OV_DECLARE_DYNCREATE(COVFrameTree)

public:
    // The new-child command and its local text.
    static constexpr unsigned kCmdNewChild = 11358;
    static constexpr uint16_t kNewChildText = 21967;
    static constexpr uint16_t kNoItem = 0xFFFF;

    COVFrameTree();
    ~COVFrameTree() override;

    int InitializeFrame() override;
    int DeclareFrame(COVUdfFrame* def) override;
    void Populate() override;
    void ExecuteQuery() override;
    void NewQuery() override {}
    uint16_t OnActionsFirstrecord() override;
    uint16_t OnActionsLastrecord() override;
    uint16_t OnActionsNextrecord() override;
    uint16_t OnActionsPreviousrecord() override;
    void OnPreExecNamedQuery() override;
    void OnPostExecNamedQuery() override;
    void PrepareContextMenu(ovui::Menu& menu) override;
    void CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark) override;
    void GotoBookmark(COVFrameBookmark* bookmark) override;
    void OnDragLeave() override;

    virtual int CanAddChild();
    // The component and row Id under a point of the applet: 0, else 0xFFFF.
    virtual uint16_t GetDropPointDetails(ovui::Point point, COVBusComp*& busComp, std::string& id);

    void OnNewChild();
    // The drop highlight moved to the item under the point (applet coordinates), then the base's.
    uint32_t OnDragOver(uint32_t keyState, ovui::Point point) override;
    COVTreeCtrl& GetTree() { return m_tree; }
    ovui::TreeItem GetDropItem() const { return m_hDropItem; }

    // Whether an applet is a tree applet (by its class).
    static int IsTreeApplet(const COVFrame* frame);

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;

private:
    // A record move on the current node's executed component: its status, 0 without a node.
    template <class Move>
    uint16_t MoveCurrent(Move move);

    ovui::TreeItem m_hDropItem = 0;
    COVTreeCtrl m_tree;
    COVUdfFrame* m_pTreeDef = nullptr;
};
