// The tree control (class "TreeView"): items the layer owns, each with a handle that is never
// reused while the control lives, a plain text, an image and a selected image from the control's
// image list, a pointer-sized value, and the expanded, selected and drop-highlight states; lines,
// buttons and the selection painted with the window system's rules.
//
// Notifications: the user's expansions (the button, a double click, "+", "-", "*", Left, Right)
// and every selection change, the user's or the program's, ask first (true refuses) and report
// after; the program's expand and collapse ask and report nothing. Each goes to the control's own
// virtual first; its default sends WM_NOTIFY with a TreeNotify to the parent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace ovui {

class ImageList;

// An item's handle: positive, never reused while the control lives; 0 is no item.
using TreeItem = intptr_t;
// Places of insertion: the top of the tree as a parent, and first, last or sorted among the
// parent's children (any other value: after that child).
inline constexpr TreeItem TVI_ROOT = -0x10000, TVI_FIRST = -0xFFFF, TVI_LAST = -0xFFFE, TVI_SORT = -0xFFFD;

inline constexpr uint32_t TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4,
                          TVS_SHOWSELALWAYS = 0x20;
inline constexpr uint32_t TVIS_SELECTED = 0x2, TVIS_DROPHILITED = 0x8, TVIS_EXPANDED = 0x20;
inline constexpr uint32_t TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3;
// What caused a selection change.
inline constexpr uint32_t TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2;
inline constexpr uint32_t TVHT_NOWHERE = 0x1, TVHT_ONITEMICON = 0x2, TVHT_ONITEMLABEL = 0x4,
                          TVHT_ONITEMINDENT = 0x8, TVHT_ONITEMBUTTON = 0x10, TVHT_ONITEMRIGHT = 0x20,
                          TVHT_ONITEM = 0x46, TVHT_ABOVE = 0x100, TVHT_BELOW = 0x200,
                          TVHT_TORIGHT = 0x400, TVHT_TOLEFT = 0x800;
// WM_NOTIFY codes.
inline constexpr int TVN_SELCHANGING = -401, TVN_SELCHANGED = -402, TVN_ITEMEXPANDING = -405,
                     TVN_ITEMEXPANDED = -406, TVN_BEGINDRAG = -407, TVN_DELETEITEM = -409;

// What WM_NOTIFY's lParam points at; wParam is the control id. A parent answers non-zero to a
// selection change or an expansion to refuse it.
struct TreeNotify {
    NotifyHeader hdr;
    uint32_t action = 0;  // TVC_ of a selection change, TVE_ of an expansion
    TreeItem oldItem = 0;  // the selection's old item; the deleted item
    uintptr_t oldData = 0;
    TreeItem newItem = 0;  // the selection's new item; the expanded or dragged item
    uintptr_t newData = 0;
    Point point;  // a drag's: where the button went down, client coordinates
};

struct TreeInsert {
    TreeItem parent = TVI_ROOT;  // or 0: the top
    TreeItem insertAfter = TVI_LAST;
    std::string text;  // plain text
    int image = 0;     // indexes into the image list; others draw none
    int selectedImage = 0;
    uintptr_t data = 0;
};

struct TreeHit {
    TreeItem item = 0;
    uint32_t flags = TVHT_NOWHERE;
};

class TreeControl : public Window {
public:
    static constexpr const char* kClassName = "TreeView";

    TreeControl();
    ~TreeControl() override;
    // style: WS_ and TVS_ bits.
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    bool isControl() const override { return true; }

    // The new item, or 0 when the parent or the item to insert after is no item of the parent.
    // Sorted insertion goes after the children whose text sorts before or equal, without case.
    TreeItem insertItem(const TreeInsert& item);
    // The item and its subtree (TVI_ROOT: every item); each removed item is reported, deepest
    // first. A selected item that goes passes the selection on first: to the next sibling, else
    // the parent, else the previous sibling, else none; a program's change, asked and reported,
    // but the old item cannot stay, so a refusal is not followed.
    bool deleteItem(TreeItem item);
    // The selection goes to none first (reported), then every item.
    bool deleteAllItems();
    int count() const;
    bool isItem(TreeItem item) const;

    // A stale handle reads as no item: empty text, images -1, data 0, state 0, relatives 0.
    std::string itemText(TreeItem item) const;
    bool setItemText(TreeItem item, const std::string& text);
    bool itemImage(TreeItem item, int& image, int& selectedImage) const;
    bool setItemImage(TreeItem item, int image, int selectedImage);
    uintptr_t itemData(TreeItem item) const;
    bool setItemData(TreeItem item, uintptr_t data);
    // TVIS_ bits within mask. Setting takes TVIS_DROPHILITED and TVIS_EXPANDED (a program's
    // expand or collapse); the selection changes through selectItem only.
    uint32_t itemState(TreeItem item, uint32_t mask) const;
    bool setItemState(TreeItem item, uint32_t state, uint32_t mask);

    bool hasChildren(TreeItem item) const;
    TreeItem parentItem(TreeItem item) const;
    TreeItem childItem(TreeItem item) const;  // the first child
    TreeItem nextSibling(TreeItem item) const;
    TreeItem prevSibling(TreeItem item) const;
    TreeItem rootItem() const;  // the first top-level item; the others are its siblings
    TreeItem selectedItem() const;

    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE, without notifications; false for an item without
    // children or already so. A collapse that hides the selected item selects the item (a
    // program's selection change; a refusal is not followed, a hidden item cannot stay selected).
    bool expand(TreeItem item, uint32_t code);
    // Asks onSelChanging (action TVC_UNKNOWN), selects, reports onSelChanged; 0 selects none.
    // False when refused or for a stale handle. The item's collapsed ancestors expand first
    // (without notifications) and it is scrolled into view.
    bool selectItem(TreeItem item);
    bool ensureVisible(TreeItem item);
    void scrollToLeftEdge();

    // The item's row across the client area, or its label only; false while it is not shown
    // (a collapsed ancestor) or stale. Client coordinates.
    bool itemRect(TreeItem item, Rect& rect, bool textOnly) const;
    // Where the client point lies: the item of the row there and the TVHT_ place.
    TreeHit hitTest(Point point) const;

    // A copy of the images (16 x 13 in the tree applet's use); nullptr shows none.
    void setImageList(const ImageList* images);
    // The row height: the taller of the font and the images, plus 2.
    int itemHeight() const;

    // One line per item, indented by two spaces a level: the quoted text, the images, the data
    // and the marks "expanded", "selected", "drop"; then "focus" and the selected item's text
    // while the control has the keyboard focus, else "focus none".
    std::string dump() const;

    struct Impl;

protected:
    // The control's own answers to its notifications; each default sends WM_NOTIFY to the
    // parent. True refuses a change.
    virtual bool onSelChanging(TreeItem oldItem, TreeItem newItem, uint32_t action);
    virtual void onSelChanged(TreeItem oldItem, TreeItem newItem, uint32_t action);
    virtual bool onItemExpanding(TreeItem item, uint32_t action);
    virtual void onItemExpanded(TreeItem item, uint32_t action);
    // After the item left the tree: its handle is stale already, data is what it carried.
    virtual void onDeleteItem(TreeItem item, uintptr_t data);
    // A press on an item and a move beyond the drag distance (SM_CXDRAG, SM_CYDRAG) with the
    // button down; the press then selects nothing.
    virtual void onBeginDrag(TreeItem item, Point point);

    // Reports every item's deletion (not the selection's end) before the window goes.
    void onDestroy() override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onLButtonDown(uint32_t flags, Point point) override;
    void onLButtonUp(uint32_t flags, Point point) override;
    void onLButtonDblClk(uint32_t flags, Point point) override;
    void onMouseMove(uint32_t flags, Point point) override;
    void onCaptureChanged(Window* newCapture) override;
    void onSetFocus(Window* old) override;
    void onKillFocus(Window* next) override;
    void onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) override;
    intptr_t onGetDlgCode() override;

private:
    std::unique_ptr<Impl> m_tree;
};

}  // namespace ovui
