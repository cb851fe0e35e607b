/*
 * Keeps a tree of labelled items in its own node map and lets a Qt tree view lay out and paint the
 * rows, while expansion, selection and drag starts are decided here. Input handlers turn a key or
 * a hit point into a call on the private state, which asks the parent window by WM_NOTIFY, changes
 * the nodes, brings the view into step and then reports the change. The model, the delegate and
 * the view are thin adapters that look up nodes by the handle stored in an index. A notification
 * handler may delete items or the control itself, so code that goes on after one first checks a
 * liveness token and then looks its nodes up again. Model changes must sit between Qt's begin and
 * end calls.
 */
#include "platform/ui/tree_control.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/controls_internal.h"
#include "platform/ui/image_list.h"

namespace ovui {

namespace {

constexpr int kTreeIndent = 19;   // a level's column, where its lines and button go
constexpr int kTreeLabelPad = 2;  // the label's room on each side of its text
constexpr int kTreeIconGap = 1;   // between the image and the label
constexpr uint32_t kTreeTextFlags = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Nodes refer to each other by handle, not by pointer, so a stale link fails in find() instead of
// dangling. A node's parent field and its place in that parent's child list (or in roots) must
// change together, as rowOf() reads both.
struct TreeNode {
    TreeItem parent = 0;  // 0: the top
    std::vector<TreeItem> children;
    std::string text;
    int image = 0;
    int selectedImage = 0;
    uintptr_t data = 0;
    bool expanded = false;
    bool drop = false;
};

class TreeModel;
class TreeViewWidget;
class TreeDelegate;

}  // namespace

struct TreeControl::Impl {
    TreeControl* self = nullptr;
    // The view and its parts, deleted with the window's widget.
    QPointer<TreeViewWidget> view;
    QPointer<TreeModel> model;
    QPointer<TreeDelegate> delegate;
    // Owns the nodes. Inserting into an unordered_map does not move its elements, so pointers to
    // nodes and to their child lists outlive an insertion; erasing a node ends the pointers to it.
    std::unordered_map<TreeItem, TreeNode> nodes;
    std::vector<TreeItem> roots;
    // Starts at 1 because 0 stands for no item or the top level. Handles only count up, so the
    // handle of a deleted item is not given to the next one and simply finds nothing.
    TreeItem nextHandle = 1;
    // The one record of the selection (0: none); the view's own selection is switched off in
    // create().
    TreeItem selected = 0;
    std::optional<ImageList> images;
    // A press on an item, until its release selects it or a move starts a drag.
    TreeItem pressItem = 0;
    Point pressPoint;
    // Gone with the control: what a notification's caller checks before it goes on.
    std::shared_ptr<char> token = std::make_shared<char>();

    ~Impl();

    TreeNode* find(TreeItem item) {
        auto it = nodes.find(item);
        return it == nodes.end() ? nullptr : &it->second;
    }
    const TreeNode* find(TreeItem item) const { return const_cast<Impl*>(this)->find(item); }
    // The children of parent (0: the top items); nullptr for no item.
    std::vector<TreeItem>* childList(TreeItem parent) {
        // Zero is not looked up in the map: it names the top level, whose list lives outside any
        // node.
        if (!parent) return &roots;
        TreeNode* n = find(parent);
        return n ? &n->children : nullptr;
    }
    const std::vector<TreeItem>* childList(TreeItem parent) const { return const_cast<Impl*>(this)->childList(parent); }
    int rowOf(TreeItem item) const;
    TreeItem sibling(TreeItem item, int step) const;
    int depth(TreeItem item) const;
    bool isWithin(TreeItem item, TreeItem top) const;  // top or one of its descendants
    bool shown(TreeItem item) const;                   // every ancestor expanded
    std::vector<TreeItem> shownItems() const;
    QModelIndex indexOf(TreeItem item) const;

    const Font& font() const { return self->font() ? *self->font() : System::defaultFont(); }
    int itemHeight() const;
    bool rootDecorated() const { return (self->style() & TVS_LINESATROOT) != 0; }
    // The label in an item's cell (the room Qt gives it after the indentation).
    Rect labelRect(const Rect& cell, const TreeNode& node) const;
    Point viewportOrigin() const;  // in client coordinates
    int cellWidth(const TreeNode& node) const;

    void paintItem(QPainter* qp, const QRect& cell, TreeItem item) const;
    void paintBranches(QPainter* qp, const QRect& area, TreeItem item) const;
    void repaint() const;

    void syncExpanded(TreeItem item);
    // Expands the collapsed ancestors without notifications and scrolls the item into view.
    void reveal(TreeItem item);
    // Sets the expanded state without notifications; false when unchanged or without children.
    bool setExpanded(TreeItem item, bool on, uint32_t selectionAction);
    // The user's expansion: asked, made, reported.
    void userExpand(TreeItem item, uint32_t code, uint32_t selectionAction);
    void userExpandAll(TreeItem item, uint32_t selectionAction);
    // A selection change, asked (unless it cannot be refused) and reported; false when refused.
    bool select(TreeItem to, uint32_t action, bool refusable);
    void removeSubtree(TreeItem top);
    intptr_t notifyParent(int code, uint32_t action, TreeItem oldItem, uintptr_t oldData, TreeItem newItem,
                          uintptr_t newData, Point point = {}) const;
    uintptr_t dataOf(TreeItem item) const {
        const TreeNode* n = find(item);
        return n ? n->data : 0;
    }
};

namespace {

// Whether the control is still there after a notification its handler may have ended it in.
class TreeAlive {
public:
    // Holds the token weakly, so the guard neither keeps it alive nor touches the control when
    // tested. It has to be made before the notification, while the control surely exists.
    explicit TreeAlive(const TreeControl::Impl& d) : m_token(d.token) {}
    explicit operator bool() const { return !m_token.expired(); }

private:
    std::weak_ptr<char> m_token;
};

// The control's items as the platform's model: an index's internal id is the item's handle.
class TreeModel : public QAbstractItemModel {
public:
    // The begin and end row calls are protected in Qt's class; the using lines below open them to
    // the control, which edits the node lists itself.
    TreeModel(TreeControl::Impl* d, QObject* parent) : QAbstractItemModel(parent), m_d(d) {}
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;

    // The pointer is cleared inside a model reset, so the view drops its stored indexes and, when
    // it asks again, gets an empty tree instead of reading nodes that are about to go.
    void detach() {
        beginResetModel();
        m_d = nullptr;
        endResetModel();
    }
    QModelIndex indexAt(int row, TreeItem item) const { return createIndex(row, 0, quintptr(item)); }

    // An invalid parent index is the top level. A negative or too large row, another column or an
    // unknown parent handle gives an invalid index.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (!m_d || column != 0 || row < 0) return {};
        const std::vector<TreeItem>* list = m_d->childList(parent.isValid() ? TreeItem(parent.internalId()) : 0);
        if (!list || row >= int(list->size())) return {};
        return createIndex(row, 0, quintptr((*list)[size_t(row)]));
    }
    // Qt needs the parent's own row in the index, so this goes through indexOf(), which searches
    // the sibling list. Top items answer with an invalid index, Qt's sign for the root.
    QModelIndex parent(const QModelIndex& child) const override {
        if (!m_d || !child.isValid()) return {};
        const TreeNode* n = m_d->find(TreeItem(child.internalId()));
        return n && n->parent ? m_d->indexOf(n->parent) : QModelIndex();
    }
    // By Qt's convention only column 0 has children, so a parent index in another column has no
    // rows.
    int rowCount(const QModelIndex& parent) const override {
        if (!m_d || parent.column() > 0) return 0;
        const std::vector<TreeItem>* list = m_d->childList(parent.isValid() ? TreeItem(parent.internalId()) : 0);
        return list ? int(list->size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_d || role != Qt::DisplayRole) return {};
        const TreeNode* n = m_d->find(TreeItem(index.internalId()));
        return n ? QVariant(QString::fromStdString(n->text)) : QVariant();
    }

private:
    TreeControl::Impl* m_d;
};

class TreeDelegate : public QAbstractItemDelegate {
public:
    TreeDelegate(TreeControl::Impl* d, QObject* parent) : QAbstractItemDelegate(parent), m_d(d) {}
    void detach() { m_d = nullptr; }
    void paint(QPainter* qp, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_d) m_d->paintItem(qp, option.rect, TreeItem(index.internalId()));
    }
    // The width feeds the header's resize-to-contents mode, and through it the horizontal scroll
    // range; the height is the same for all items, as the uniform row heights set in create()
    // demand.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (!m_d) return {};
        const TreeNode* n = m_d->find(TreeItem(index.internalId()));
        return {n ? m_d->cellWidth(*n) : 0, m_d->itemHeight()};
    }

private:
    TreeControl::Impl* m_d;
};

// The platform's tree view paints the rows; the control handles the input itself, so the view's
// own mouse and key handling is left out.
class TreeViewWidget : public QTreeView {
public:
    explicit TreeViewWidget(TreeControl::Impl* d) : m_d(d) {}
    void detach() { m_d = nullptr; }
    // The index of the row at a viewport y, wherever the pointer is across it.
    QModelIndex rowAt(int y) const { return indexAt(QPoint(header()->sectionViewportPosition(0), y)); }

protected:
    void drawBranches(QPainter* qp, const QRect& rect, const QModelIndex& index) const override {
        if (m_d) m_d->paintBranches(qp, rect, TreeItem(index.internalId()));
    }
    // The base handlers are not called, so Qt does not act on the input a second time; accepting
    // the event also stops Qt from passing it on to the parent widget.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    // The selected label's colours depend on the focus, so a change of focus needs a new paint
    // even though no item changed.
    void focusInEvent(QFocusEvent*) override { viewport()->update(); }
    void focusOutEvent(QFocusEvent*) override { viewport()->update(); }

private:
    TreeControl::Impl* m_d;
};

// A dotted line of one-pixel dots on a checkerboard, so that lines meet on their dots.
void treeDots(QPainter* qp, int x0, int y0, int x1, int y1, const QColor& c) {
    // The ends are exclusive and the parity comes from the painter's coordinates, not from the
    // line's start. A vertical line at x 9 from y 0 to 6 gets its dots at y 1, 3 and 5, and a
    // horizontal one crossing it falls on the same pattern.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (((x + y) & 1) == 0) qp->fillRect(QRect(x, y, 1, 1), c);
}

}  // namespace

TreeControl::Impl::~Impl() {
    // The adapters hold raw pointers to this object and may outlive it. The model comes last
    // because its reset makes the view ask again, and by then the view and the delegate no longer
    // reach back here. A part already deleted with its widget reads as null.
    if (view) view->detach();
    if (delegate) delegate->detach();
    if (model) model->detach();
}

// A linear search among the siblings, so its cost grows with the width of a level. Gives -1 for 0
// or an unknown handle.
int TreeControl::Impl::rowOf(TreeItem item) const {
    const TreeNode* n = find(item);
    const std::vector<TreeItem>* list = n ? childList(n->parent) : nullptr;
    if (!list) return -1;
    auto it = std::find(list->begin(), list->end(), item);
    return it == list->end() ? -1 : int(it - list->begin());
}

// In the list 5, 7, 9 a step of 1 from 7 gives 9, and from 9 it gives 0, as there is no wrapping
// round. An unknown item has no sibling either.
TreeItem TreeControl::Impl::sibling(TreeItem item, int step) const {
    const int row = rowOf(item);
    if (row < 0) return 0;
    const std::vector<TreeItem>& list = *childList(find(item)->parent);
    const int to = row + step;
    return to >= 0 && to < int(list.size()) ? list[size_t(to)] : 0;
}

// Top items have depth 0, their children 1. An unknown handle also gives 0, so callers look the
// item up first.
int TreeControl::Impl::depth(TreeItem item) const {
    int d = 0;
    for (const TreeNode* n = find(item); n && n->parent; n = find(n->parent)) ++d;
    return d;
}

// Walks upwards from item, so it costs the depth and not the size of the subtree. With item 0 the
// walk does not start and the answer is false, which lets callers pass an empty selection.
bool TreeControl::Impl::isWithin(TreeItem item, TreeItem top) const {
    for (TreeItem i = item; i; i = find(i) ? find(i)->parent : 0)
        if (i == top) return true;
    return false;
}

// The item's own expanded state does not count, only that of its ancestors. The walk ends above a
// top item, because its parent 0 is not in the map.
bool TreeControl::Impl::shown(TreeItem item) const {
    const TreeNode* n = find(item);
    if (!n) return false;
    for (const TreeNode* p = find(n->parent); p; p = find(p->parent))
        if (!p->expanded) return false;
    return true;
}

// Lists the items from top to bottom as the rows appear, with a stack of lists and positions
// instead of recursion. With A expanded over B and C, followed by D, the result is A, B, C, D.
std::vector<TreeItem> TreeControl::Impl::shownItems() const {
    std::vector<TreeItem> out;
    std::vector<std::pair<const std::vector<TreeItem>*, size_t>> stack{{&roots, 0}};
    while (!stack.empty()) {
        auto& [list, at] = stack.back();
        if (at == list->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the children are pushed: push_back may reallocate the
        // stack, and the references list and at must not be used after it.
        const TreeItem item = (*list)[at++];
        out.push_back(item);
        const TreeNode& n = *find(item);
        if (n.expanded && !n.children.empty()) stack.push_back({&n.children, 0});
    }
    return out;
}

// Handle 0 gives an invalid index, which Qt takes as the root. insertItem() and removeSubtree()
// rely on that when they pass the parent of a top item.
QModelIndex TreeControl::Impl::indexOf(TreeItem item) const {
    const int row = rowOf(item);
    return row < 0 || !model ? QModelIndex() : model->indexAt(row, item);
}

// The taller of font and image plus two pixels: a 13-pixel font with 16-pixel images gives rows of
// 18.
int TreeControl::Impl::itemHeight() const {
    int h = font().metrics().height;
    if (images) h = std::max(h, images->imageSize().cy);
    return h + 2;
}

// Only the cell's left, top and bottom are used; the width follows the text. For a cell at 38 with
// 16-pixel images and a text 40 wide, the label runs from 38 + 16 + 1 = 55 to 55 + 40 + 4 = 99.
// Painting, hit testing and scrolling share this, so they agree on where a label is.
Rect TreeControl::Impl::labelRect(const Rect& cell, const TreeNode& node) const {
    const int left = cell.left + (images ? images->imageSize().cx + kTreeIconGap : 0);
    return {left, cell.top, left + font().textExtent(node.text).cx + 2 * kTreeLabelPad, cell.bottom};
}

// Measured as if the cell began at 0, so the right edge is the width itself; Qt adds the
// indentation. With a 16-pixel image and a text 40 wide that is 61 + 1 = 62.
int TreeControl::Impl::cellWidth(const TreeNode& node) const {
    return labelRect({0, 0, 0, 0}, node).right + 1;
}

// Qt reports rows in viewport coordinates while messages carry client coordinates. Adding this
// point turns the first into the second, and subtracting it goes back.
Point TreeControl::Impl::viewportOrigin() const {
    const Window::Impl& w = self->impl();
    if (!view || !w.widget) return {};
    const QPoint p = view->viewport()->mapTo(w.widget, QPoint(0, 0));
    const Rect e = w.edges();
    return {p.x() - e.left, p.y() - e.top};
}

// Called by the delegate with the cell after the indentation; the columns before it belong to
// paintBranches(). An item no longer in the map paints nothing.
void TreeControl::Impl::paintItem(QPainter* qp, const QRect& cell, TreeItem item) const {
    const TreeNode* n = find(item);
    if (!n) return;
    const Rect r = fromQRect(cell);
    Painter p(Painter::Impl::make(qp, QRegion(cell), font()));
    const bool isSelected = item == selected;
    if (images) {
        const Size s = images->imageSize();
        images->draw(isSelected ? n->selectedImage : n->image, p, r.left, r.top + (r.height() - s.cy) / 2);
    }
    // The drop target and the selection of a focused control in the highlight colours; the
    // selection of another one only when it shows its selection always.
    int back = -1, text = COLOR_WINDOWTEXT;
    const bool focused = Window::focus() == self;
    if (n->drop || (isSelected && focused)) back = COLOR_HIGHLIGHT, text = COLOR_HIGHLIGHTTEXT;
    else if (isSelected && (self->style() & TVS_SHOWSELALWAYS)) back = COLOR_BTNFACE;
    const Rect label = labelRect(r, *n);
    if (back >= 0) p.fillRect(label, System::sysColor(back));
    p.setBkMode(TRANSPARENT);
    p.setTextColor(System::sysColor(text));
    p.drawText(n->text, Rect{label.left + kTreeLabelPad, label.top, label.right, label.bottom}, kTreeTextFlags);
}

void TreeControl::Impl::paintBranches(QPainter* qp, const QRect& area, TreeItem item) const {
    // Qt calls this with the whole area left of the cell, and the columns are counted from its
    // left edge.
    const TreeNode* n = find(item);
    if (!n) return;
    // Column k holds the lines of the items at depth k (k + 1 without lines at the root).
    const int own = depth(item) - (rootDecorated() ? 0 : 1);
    // Without lines at the root a top item has no column of its own, so there is nothing to draw.
    if (own < 0) return;
    const uint32_t st = self->style();
    // QRect's bottom() is the last row of pixels inside, so one is added to get the exclusive end
    // that treeDots() takes.
    const int top = area.top(), bottom = area.bottom() + 1, cy = top + area.height() / 2;
    const auto columnLeft = [&](int k) { return area.left() + k * kTreeIndent; };
    // The middle of the item's own column: for column 1 in an area starting at 0 this is 19 + 9 =
    // 28.
    const int cx = columnLeft(own) + kTreeIndent / 2;
    if (st & TVS_HASLINES) {
        const QColor line = toQColor(System::sysColor(COLOR_GRAYTEXT));
        // An ancestor's line goes on past this row while it has a next sibling.
        TreeItem a = n->parent;
        // The column and the ancestor step outwards together. An item at depth 2 with lines at the
        // root has its parent in column 1 and its grandparent in column 0; without them the parent
        // is in column 0 and k runs out before the top item is reached.
        for (int k = own - 1; k >= 0 && a; --k, a = find(a)->parent) {
            const int ax = columnLeft(k) + kTreeIndent / 2;
            if (sibling(a, 1)) treeDots(qp, ax, top, ax + 1, bottom, line);
        }
        // A branch is up to three strokes from the centre: right to the cell, up to whatever
        // precedes it, down to a next sibling. Only the very first top item has nothing above, so
        // it gets no upward stroke.
        treeDots(qp, cx, cy, columnLeft(own + 1), cy + 1, line);
        if (n->parent || sibling(item, -1)) treeDots(qp, cx, top, cx + 1, cy, line);
        if (sibling(item, 1)) treeDots(qp, cx, cy, cx + 1, bottom, line);
    }
    if ((st & TVS_HASBUTTONS) && !n->children.empty()) {
        const QRect box(cx - 4, cy - 4, 9, 9);
        // Filled after the lines are drawn, so that they stop at the button's frame instead of
        // crossing its sign.
        qp->fillRect(box, toQColor(System::sysColor(COLOR_WINDOW)));
        const QColor frame = toQColor(System::sysColor(COLOR_BTNSHADOW)), sign = toQColor(System::sysColor(COLOR_WINDOWTEXT));
        qp->fillRect(QRect(box.left(), box.top(), 9, 1), frame);
        qp->fillRect(QRect(box.left(), box.bottom(), 9, 1), frame);
        qp->fillRect(QRect(box.left(), box.top(), 1, 9), frame);
        qp->fillRect(QRect(box.right(), box.top(), 1, 9), frame);
        qp->fillRect(QRect(cx - 2, cy, 5, 1), sign);
        // The upright stroke turns the minus into a plus on a collapsed item.
        if (!n->expanded) qp->fillRect(QRect(cx, cy - 2, 1, 5), sign);
    }
}

void TreeControl::Impl::repaint() const {
    if (view) view->viewport()->update();
}

// Copies the node's flag to the view, one way only: callers set the flag first. The view may
// already be gone during teardown, and then the flag alone counts.
void TreeControl::Impl::syncExpanded(TreeItem item) {
    const TreeNode* n = find(item);
    if (!n || !view) return;
    const QModelIndex i = indexOf(item);
    if (view->isExpanded(i) != n->expanded) view->setExpanded(i, n->expanded);
}

// With a view present the item must exist, since its node is read again for the label; callers
// check that first.
void TreeControl::Impl::reveal(TreeItem item) {
    for (TreeItem p = find(item) ? find(item)->parent : 0; p; p = find(p)->parent) {
        TreeNode& a = *find(p);
        if (!a.expanded) {
            a.expanded = true;
            syncExpanded(p);
        }
    }
    if (!view) return;
    const QModelIndex index = indexOf(item);
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
    // Across too: the label's end comes into view, its start never goes out of it.
    const Rect label = labelRect(fromQRect(view->visualRect(index)), *find(item));
    const int width = view->viewport()->width();
    int by = 0;
    // Scrolls right by what is cut off, but no further than the label's start. In a view 100 wide
    // a label from 60 to 130 moves by 30, one from 20 to 150 only by 20, and one from -10 to 130
    // moves back by 10 so that its start shows.
    if (label.right > width) by = std::min(label.left, label.right - width);
    else if (label.left < 0) by = label.left;
    if (by) view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + by);
}

// Collapsing can move the selection up to the item, and that runs handlers which may remove nodes
// or end the control. Nothing here is read after that, and callers must check before they go on.
bool TreeControl::Impl::setExpanded(TreeItem item, bool on, uint32_t selectionAction) {
    TreeNode* n = find(item);
    if (!n || n->children.empty() || n->expanded == on) return false;
    n->expanded = on;
    syncExpanded(item);
    repaint();
    // The selection does not stay hidden under a collapsed item.
    if (!on && selected != item && isWithin(selected, item)) select(item, selectionAction, false);
    return true;
}

// An item without children returns before anything is asked, so a handler that fills in children
// on expansion needs at least one there beforehand.
void TreeControl::Impl::userExpand(TreeItem item, uint32_t code, uint32_t selectionAction) {
    const TreeNode* n = find(item);
    if (!n || n->children.empty()) return;
    // Any code other than toggle and expand collapses. The toggle is settled here, so that the
    // notification carries the actual direction.
    const bool on = code == TVE_TOGGLE ? !n->expanded : code == TVE_EXPAND;
    if (n->expanded == on) return;
    const uint32_t action = on ? TVE_EXPAND : TVE_COLLAPSE;
    const TreeAlive alive(*this);
    // A nonzero answer refuses. The token is tested before any member is used again, and the node
    // pointer from above is not used past this line because the handler may have erased the node.
    if (self->onItemExpanding(item, action) || !alive) return;
    // The handler may have replaced the children, or removed the item.
    if (!setExpanded(item, on, selectionAction) || !alive || !find(item)) return;
    self->onItemExpanded(item, action);
}

// An item already open passes through userExpand() without a notification and its children are
// still visited. One whose expansion was refused stays closed, which ends the descent there.
void TreeControl::Impl::userExpandAll(TreeItem item, uint32_t selectionAction) {
    const TreeAlive alive(*this);
    userExpand(item, TVE_EXPAND, selectionAction);
    if (!alive) return;
    const TreeNode* n = find(item);
    if (!n || !n->expanded) return;
    // Loops over a copy, because handlers called on the way may add or remove children. Each child
    // is looked up again before use, and the token comes first since find() already needs the
    // control.
    for (TreeItem child : std::vector<TreeItem>(n->children)) {
        if (!alive) return;
        if (find(child)) userExpandAll(child, selectionAction);
    }
}

// Handle 0 clears the selection. Choosing the item already selected sends no notification but
// still scrolls it into view, and counts as success.
bool TreeControl::Impl::select(TreeItem to, uint32_t action, bool refusable) {
    if (to && !find(to)) return false;
    if (to == selected) {
        if (to) reveal(to);
        return true;
    }
    const TreeAlive alive(*this);
    const bool refused = self->onSelChanging(selected, to, action);
    if (!alive) return false;
    if (refused && refusable) return false;
    // The handler just asked may have deleted the very item it was asked about.
    if (to && !find(to)) return false;
    // Stored before the report, so a handler that asks for the selected item gets the new one. The
    // old value is read only now, as the first handler may have changed it.
    const TreeItem old = std::exchange(selected, to);
    if (to) reveal(to);
    repaint();
    self->onSelChanged(old, to, action);
    return bool(alive);
}

// Works in a fixed order: move the selection out, list the subtree, take it from the model, and
// only then tell the owner.
void TreeControl::Impl::removeSubtree(TreeItem top) {
    const TreeAlive alive(*this);
    if (selected && isWithin(selected, top)) {
        // The selection goes to the next sibling, else the parent, else the previous sibling. Of
        // the children A, B and C, deleting B selects C and deleting C selects the parent; the
        // last top item hands over to the one before it.
        TreeItem next = sibling(top, 1);
        if (!next) next = find(top)->parent;
        if (!next) next = sibling(top, -1);
        select(next, TVC_UNKNOWN, false);
        // The selection handlers may have ended the control or deleted this same item, in which
        // case the work is done.
        if (!alive || !find(top)) return;
        if (isWithin(selected, top)) selected = 0;  // a handler chose an item that is going
    }
    // Deepest first: each item after its children.
    std::vector<std::pair<TreeItem, uintptr_t>> gone;
    // An explicit stack, so a deep tree does not use up the call stack. An item is recorded once
    // its position has passed its last child; A over B and C gives B, C, A.
    std::vector<std::pair<TreeItem, size_t>> stack{{top, 0}};
    while (!stack.empty()) {
        auto& [item, at] = stack.back();
        const TreeNode& n = *find(item);
        if (at < n.children.size()) {
            stack.push_back({n.children[at++], 0});
            continue;
        }
        // The data is saved here because the node will be gone by the time the owner is told.
        gone.push_back({item, n.data});
        stack.pop_back();
    }
    const TreeItem parent = find(top)->parent;
    const int row = rowOf(top);
    if (!model) return;
    // Qt must hear of the removal while the old rows can still be read, so the index and the row
    // are worked out before the list changes. One row is enough: the descendants go with it.
    model->beginRemoveRows(indexOf(parent), row, row);
    std::vector<TreeItem>& list = *childList(parent);
    list.erase(list.begin() + row);
    for (const auto& g : gone) nodes.erase(g.first);
    // Otherwise a later release or move would act on a handle that is gone.
    if (!find(pressItem)) pressItem = 0;
    model->endRemoveRows();
    repaint();
    // The tree is whole again at this point, so a handler may insert or delete items. The loop
    // runs over a local copy and needs only the token to know whether to continue.
    for (const auto& [item, data] : gone) {
        self->onDeleteItem(item, data);
        if (!alive) return;
    }
}

// Returns the parent's answer. Without a parent window or a window id it returns 0, which callers
// take as consent.
intptr_t TreeControl::Impl::notifyParent(int code, uint32_t action, TreeItem oldItem, uintptr_t oldData,
                                         TreeItem newItem, uintptr_t newData, Point point) const {
    Window* parent = self->parent();
    if (!parent || !self->id()) return 0;
    // Lives in this call's frame, so the pointer sent is good only while the message is being
    // handled; a receiver must copy what it wants to keep.
    TreeNotify n;
    n.hdr = {self->id(), self->controlId(), code};
    n.action = action;
    n.oldItem = oldItem;
    n.oldData = oldData;
    n.newItem = newItem;
    n.newData = newData;
    n.point = point;
    return parent->sendMessage(WM_NOTIFY, self->controlId(), reinterpret_cast<intptr_t>(&n));
}

// ---- the control

TreeControl::TreeControl() : m_tree(std::make_unique<Impl>()) { m_tree->self = this; }
// Done in this body, while m_tree still exists and virtual calls still reach this class's
// overrides; in the base destructor it would be too late for both.
TreeControl::~TreeControl() { destroy(); }

bool TreeControl::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    Impl& d = *m_tree;
    auto* view = new TreeViewWidget(&d);
    // The parts are stored before createControl() runs, so the private state is ready for messages
    // that may arrive during creation. The view is the Qt parent of the model and the delegate and
    // deletes them with itself.
    d.view = view;
    d.model = new TreeModel(&d, view);
    view->setModel(d.model);
    d.delegate = new TreeDelegate(&d, view);
    view->setItemDelegate(d.delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setHeaderHidden(true);
    // The single column takes the width of its content instead of the view's, which is what makes
    // the horizontal scroll bar appear for long labels.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->setUniformRowHeights(true);
    view->setIndentation(kTreeIndent);
    view->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    // These two switch off expansion by the user only; syncExpanded() still opens and closes rows
    // from code.
    view->setItemsExpandable(false);
    view->setExpandsOnDoubleClick(false);
    view->setAnimated(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setAutoScroll(false);
    // By the pixel, because reveal() adds pixel distances to the scroll bar's value.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, toQColor(System::sysColor(COLOR_WINDOW)));
    pal.setColor(QPalette::Text, toQColor(System::sysColor(COLOR_WINDOWTEXT)));
    view->setPalette(pal);
    return createControl(*this, kClassName, "", style, 0, rect, parent, controlId, view);
}

// Returns the new handle, or 0 if the window is not there, the parent is unknown, or insertAfter
// is not one of the parent's children. All checks come before the handle is taken and the model is
// told, so a failed call changes nothing.
TreeItem TreeControl::insertItem(const TreeInsert& in) {
    Impl& d = *m_tree;
    const TreeItem parent = in.parent == TVI_ROOT ? 0 : in.parent;
    std::vector<TreeItem>* list = d.childList(parent);
    if (!list || !d.model || !id()) return 0;
    size_t at = list->size();
    if (in.insertAfter == TVI_FIRST) {
        at = 0;
    } else if (in.insertAfter == TVI_SORT) {
        const auto textAt = [&](int i) { return QString::fromStdString(d.find((*list)[size_t(i)])->text); };
        at = size_t(sortedPosition(int(list->size()), textAt, QString::fromStdString(in.text)));
    } else if (in.insertAfter != TVI_LAST) {
        auto it = std::find(list->begin(), list->end(), in.insertAfter);
        if (it == list->end()) return 0;
        // One past the named sibling: after 4 in the list 4, 6 the new item goes to position 1.
        at = size_t(it - list->begin()) + 1;
    }
    const TreeItem item = d.nextHandle++;
    // Announced before the node and the list change, since the view may still ask for the old rows
    // here. Both edits belong between the two calls.
    d.model->beginInsertRows(d.indexOf(parent), int(at), int(at));
    // This may rehash the map, yet list stays valid when it points into the parent's node, because
    // the elements themselves do not move.
    TreeNode& n = d.nodes[item];
    n.parent = parent;
    n.text = in.text;
    n.image = in.image;
    n.selectedImage = in.selectedImage;
    n.data = in.data;
    list->insert(list->begin() + std::ptrdiff_t(at), item);
    d.model->endInsertRows();
    // A parent keeps its expanded flag when its last child is deleted, so a child added later has
    // to show at once; the view is brought back into step here.
    if (parent) d.syncExpanded(parent);
    d.repaint();
    return item;
}

bool TreeControl::deleteItem(TreeItem item) {
    if (item == TVI_ROOT) return deleteAllItems();
    if (!m_tree->find(item)) return false;
    m_tree->removeSubtree(item);
    return true;
}

bool TreeControl::deleteAllItems() {
    Impl& d = *m_tree;
    const TreeAlive alive(d);
    // Cleared first, with a single notification that cannot be refused. Otherwise the selection
    // would move from item to item as they are deleted, with a notification at each step.
    if (d.selected) d.select(0, TVC_UNKNOWN, false);
    while (alive && !d.roots.empty()) d.removeSubtree(d.roots.back());
    return true;
}

int TreeControl::count() const { return int(m_tree->nodes.size()); }
bool TreeControl::isItem(TreeItem item) const { return m_tree->find(item) != nullptr; }

std::string TreeControl::itemText(TreeItem item) const {
    const TreeNode* n = m_tree->find(item);
    return n ? n->text : std::string();
}

bool TreeControl::setItemText(TreeItem item, const std::string& text) {
    Impl& d = *m_tree;
    TreeNode* n = d.find(item);
    if (!n) return false;
    n->text = text;
    const QModelIndex i = d.indexOf(item);
    // The label's width follows the text, so the view is told that the row changed and not merely
    // asked to paint.
    if (d.model) d.model->dataChanged(i, i);
    d.repaint();
    return true;
}

// Both outputs are written even for an unknown item, as -1.
bool TreeControl::itemImage(TreeItem item, int& image, int& selectedImage) const {
    const TreeNode* n = m_tree->find(item);
    image = n ? n->image : -1;
    selectedImage = n ? n->selectedImage : -1;
    return n != nullptr;
}

bool TreeControl::setItemImage(TreeItem item, int image, int selectedImage) {
    TreeNode* n = m_tree->find(item);
    if (!n) return false;
    n->image = image;
    n->selectedImage = selectedImage;
    // A repaint is enough: the room for the image comes from the list's image size, not from the
    // image chosen.
    m_tree->repaint();
    return true;
}

uintptr_t TreeControl::itemData(TreeItem item) const { return m_tree->dataOf(item); }

bool TreeControl::setItemData(TreeItem item, uintptr_t data) {
    TreeNode* n = m_tree->find(item);
    if (!n) return false;
    n->data = data;
    return true;
}

uint32_t TreeControl::itemState(TreeItem item, uint32_t mask) const {
    const TreeNode* n = m_tree->find(item);
    if (!n) return 0;
    uint32_t state = 0;
    if (n->expanded) state |= TVIS_EXPANDED;
    if (n->drop) state |= TVIS_DROPHILITED;
    if (item == m_tree->selected) state |= TVIS_SELECTED;
    return state & mask;
}

// Acts on the drop highlight and the expanded state; a selected bit in the mask is passed over.
// The result says that the item exists, not that anything changed: expanding an item without
// children leaves it as it is.
bool TreeControl::setItemState(TreeItem item, uint32_t state, uint32_t mask) {
    Impl& d = *m_tree;
    TreeNode* n = d.find(item);
    if (!n) return false;
    if (mask & TVIS_DROPHILITED) {
        n->drop = (state & TVIS_DROPHILITED) != 0;
        d.repaint();
    }
    // Comes last because collapsing may move the selection and so run handlers; nothing of the
    // control is used afterwards.
    if (mask & TVIS_EXPANDED) d.setExpanded(item, (state & TVIS_EXPANDED) != 0, TVC_UNKNOWN);
    return true;
}

bool TreeControl::hasChildren(TreeItem item) const {
    const TreeNode* n = m_tree->find(item);
    return n && !n->children.empty();
}

TreeItem TreeControl::parentItem(TreeItem item) const {
    const TreeNode* n = m_tree->find(item);
    return n ? n->parent : 0;
}

TreeItem TreeControl::childItem(TreeItem item) const {
    const TreeNode* n = m_tree->find(item);
    return n && !n->children.empty() ? n->children.front() : 0;
}

TreeItem TreeControl::nextSibling(TreeItem item) const { return m_tree->sibling(item, 1); }
TreeItem TreeControl::prevSibling(TreeItem item) const { return m_tree->sibling(item, -1); }
TreeItem TreeControl::rootItem() const { return m_tree->roots.empty() ? 0 : m_tree->roots.front(); }
TreeItem TreeControl::selectedItem() const { return m_tree->selected; }

// Expands without asking or reporting the expansion, unlike userExpand(). TVE_TOGGLE doubles as
// the mask: with all its bits set the state flips, otherwise the expand bit decides. Returns false
// if none of its bits is set, if the item has no children, or if it is already in the wanted
// state.
bool TreeControl::expand(TreeItem item, uint32_t code) {
    const TreeNode* n = m_tree->find(item);
    if (!n || (code & TVE_TOGGLE) == 0) return false;
    const bool on = (code & TVE_TOGGLE) == TVE_TOGGLE ? !n->expanded : (code & TVE_EXPAND) != 0;
    return m_tree->setExpanded(item, on, TVC_UNKNOWN);
}

// The parent may refuse this as it may refuse the user's choice; item 0 clears the selection.
bool TreeControl::selectItem(TreeItem item) { return m_tree->select(item, TVC_UNKNOWN, true); }

bool TreeControl::ensureVisible(TreeItem item) {
    if (!m_tree->find(item)) return false;
    m_tree->reveal(item);
    return true;
}

void TreeControl::scrollToLeftEdge() {
    if (m_tree->view) m_tree->view->horizontalScrollBar()->setValue(0);
}

// Gives the label alone or the full row across the client area. An item under a collapsed ancestor
// has no row, so the call fails and leaves rect untouched.
bool TreeControl::itemRect(TreeItem item, Rect& rect, bool textOnly) const {
    const Impl& d = *m_tree;
    const TreeNode* n = d.find(item);
    if (!n || !d.view || !d.shown(item)) return false;
    const QRect vr = d.view->visualRect(d.indexOf(item));
    if (!vr.isValid()) return false;
    const Point o = d.viewportOrigin();
    const Rect cell = fromQRect(vr).offset(o.x, o.y);
    rect = textOnly ? d.labelRect(cell, *n) : Rect{0, cell.top, clientRect().right, cell.bottom};
    return true;
}

TreeHit TreeControl::hitTest(Point point) const {
    const Impl& d = *m_tree;
    TreeHit hit;
    const Rect client = clientRect();
    uint32_t outside = 0;
    // The sides combine: a point at -3, -5 is both above and to the left. Such a point gets no
    // item.
    if (point.y < 0) outside |= TVHT_ABOVE;
    if (point.y >= client.bottom) outside |= TVHT_BELOW;
    if (point.x < 0) outside |= TVHT_TOLEFT;
    if (point.x >= client.right) outside |= TVHT_TORIGHT;
    if (outside) {
        hit.flags = outside;
        return hit;
    }
    if (!d.view) return hit;
    const Point o = d.viewportOrigin();
    const QPoint vp(point.x - o.x, point.y - o.y);
    // Inside the client area but off the viewport, as over a scroll bar, the hit stays without an
    // item.
    if (!d.view->viewport()->rect().contains(vp)) return hit;
    const QModelIndex index = d.view->rowAt(vp.y());
    const TreeNode* n = index.isValid() ? d.find(TreeItem(index.internalId())) : nullptr;
    if (!n) return hit;
    hit.item = TreeItem(index.internalId());
    const Rect cell = fromQRect(d.view->visualRect(index)).offset(o.x, o.y);
    const Rect label = d.labelRect(cell, *n);
    // A top item has a button column only with lines at the root.
    const bool ownColumn = d.depth(hit.item) > 0 || d.rootDecorated();
    // Tested from right to left, so each branch needs only a left bound. With the cell at 38 and
    // the label from 55 to 99, x 99 is right of the item, 60 the label, 40 the image, 25 the
    // button if there are children, and 10 the indentation. The button answers over its whole
    // column, not just over the drawn box.
    if (point.x >= label.right) hit.flags = TVHT_ONITEMRIGHT;
    else if (point.x >= label.left) hit.flags = TVHT_ONITEMLABEL;
    else if (point.x >= cell.left) hit.flags = TVHT_ONITEMICON;
    else if (ownColumn && point.x >= cell.left - kTreeIndent && (style() & TVS_HASBUTTONS) && !n->children.empty())
        hit.flags = TVHT_ONITEMBUTTON;
    else hit.flags = TVHT_ONITEMINDENT;
    return hit;
}

// Keeps its own ImageList object, or none for null. The image size enters the row height and the
// label's place, so the rows are laid out again.
void TreeControl::setImageList(const ImageList* images) {
    Impl& d = *m_tree;
    if (images) d.images = *images;
    else d.images.reset();
    if (d.view) d.view->doItemsLayout();
}

int TreeControl::itemHeight() const { return m_tree->itemHeight(); }

// One line per item, indented two spaces a level, with collapsed children included, then a line
// for the focus. Children are pushed in reverse so that they come off the stack in order.
std::string TreeControl::dump() const {
    const Impl& d = *m_tree;
    std::string out;
    std::vector<std::pair<TreeItem, int>> stack;
    for (auto it = d.roots.rbegin(); it != d.roots.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        // A copy, not a reference, as the entry is popped on the next line.
        const auto [item, level] = stack.back();
        stack.pop_back();
        const TreeNode& n = *d.find(item);
        out += std::string(size_t(level) * 2, ' ') + "\"" + n.text + "\" image " + std::to_string(n.image) + "/" +
               std::to_string(n.selectedImage) + " data " + std::to_string(n.data);
        if (n.expanded) out += " expanded";
        if (item == d.selected) out += " selected";
        if (n.drop) out += " drop";
        out += "\n";
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back({*it, level + 1});
    }
    const bool focused = Window::focus() == this && d.selected;
    out += focused ? "focus \"" + d.find(d.selected)->text + "\"\n" : "focus none\n";
    return out;
}

// ---- notifications

bool TreeControl::onSelChanging(TreeItem oldItem, TreeItem newItem, uint32_t action) {
    // These handlers forward to the parent window; a nonzero answer to a question refuses the
    // change. A derived class that overrides one decides for itself whether the parent still hears
    // of it.
    return m_tree->notifyParent(TVN_SELCHANGING, action, oldItem, m_tree->dataOf(oldItem), newItem,
                                m_tree->dataOf(newItem)) != 0;
}

void TreeControl::onSelChanged(TreeItem oldItem, TreeItem newItem, uint32_t action) {
    m_tree->notifyParent(TVN_SELCHANGED, action, oldItem, m_tree->dataOf(oldItem), newItem, m_tree->dataOf(newItem));
}

bool TreeControl::onItemExpanding(TreeItem item, uint32_t action) {
    return m_tree->notifyParent(TVN_ITEMEXPANDING, action, 0, 0, item, m_tree->dataOf(item)) != 0;
}

void TreeControl::onItemExpanded(TreeItem item, uint32_t action) {
    m_tree->notifyParent(TVN_ITEMEXPANDED, action, 0, 0, item, m_tree->dataOf(item));
}

void TreeControl::onDeleteItem(TreeItem item, uintptr_t data) {
    // The data comes in as an argument because the node is already erased, and dataOf() would give
    // 0.
    m_tree->notifyParent(TVN_DELETEITEM, 0, item, data, 0, 0);
}

void TreeControl::onBeginDrag(TreeItem item, Point point) {
    m_tree->notifyParent(TVN_BEGINDRAG, 0, 0, 0, item, m_tree->dataOf(item), point);
}

// ---- input

void TreeControl::onDestroy() {
    // Every item is reported while the window still stands, so owners release what items hold;
    // the selection goes with the window, unreported.
    m_tree->selected = 0;
    deleteAllItems();
    Window::onDestroy();
}

// The node pointer is good only until a handler runs, so each case returns right after the call
// that may notify.
void TreeControl::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    Impl& d = *m_tree;
    const TreeItem cur = d.selected;
    const TreeNode* n = d.find(cur);
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
        const std::vector<TreeItem> rows = d.shownItems();
        if (rows.empty()) return;
        const int last = int(rows.size()) - 1;
        const auto at = std::find(rows.begin(), rows.end(), cur);
        const int i = at == rows.end() ? -1 : int(at - rows.begin());
        // A page is one row less than fits, so that one row stays in sight, and at least one. A
        // viewport of 180 with rows of 18 gives 10 - 1 = 9.
        const int page = std::max(1, (d.view ? d.view->viewport()->height() : 0) / d.itemHeight() - 1);
        int to = 0;
        // With no selection among the shown rows, any of these keys goes to the first row.
        if (i < 0) to = 0;
        else if (vk == VK_UP) to = i - 1;
        else if (vk == VK_DOWN) to = i + 1;
        else if (vk == VK_HOME) to = 0;
        else if (vk == VK_END) to = last;
        else if (vk == VK_PRIOR) to = i - page;
        else to = i + page;
        // Clamping stops at the ends: page down from row 25 of 30 aims at 34 and lands on 29. Up
        // on the first row selects it again, which only scrolls.
        d.select(rows[size_t(std::clamp(to, 0, last))], TVC_BYKEYBOARD, true);
        return;
    }
    case VK_LEFT:
        if (!n) return;
        // The first press closes an open item and the next one goes to its parent. The children
        // are checked too, since an item that lost them all may still carry the expanded flag.
        if (n->expanded && !n->children.empty()) d.userExpand(cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
        else if (n->parent) d.select(n->parent, TVC_BYKEYBOARD, true);
        return;
    case VK_RIGHT:
        if (!n || n->children.empty()) return;
        // The mirror of the left key: open first, then step to the first child.
        if (!n->expanded) d.userExpand(cur, TVE_EXPAND, TVC_BYKEYBOARD);
        else d.select(n->children.front(), TVC_BYKEYBOARD, true);
        return;
    // With no selection these three do nothing, because handle 0 finds no node.
    case VK_ADD: d.userExpand(cur, TVE_EXPAND, TVC_BYKEYBOARD); return;
    case VK_SUBTRACT: d.userExpand(cur, TVE_COLLAPSE, TVC_BYKEYBOARD); return;
    case VK_MULTIPLY: d.userExpandAll(cur, TVC_BYKEYBOARD); return;
    default: Window::onKeyDown(vk, repeat, flags);
    }
}

void TreeControl::onLButtonDown(uint32_t flags, Point point) {
    Window::onLButtonDown(flags, point);  // the scroll bars' own presses
    Impl& d = *m_tree;
    // A press left over from before must not select or drag anything now.
    d.pressItem = 0;
    const TreeHit hit = hitTest(point);
    if (hit.flags & TVHT_ONITEMBUTTON) {
        // The button toggles on the press and leaves the selection alone, unless collapsing would
        // hide it. An item waits for its release instead, so that a drag can start without
        // selecting it.
        d.userExpand(hit.item, TVE_TOGGLE, TVC_BYMOUSE);
    } else if (hit.flags & TVHT_ONITEM) {
        d.pressItem = hit.item;
        d.pressPoint = point;
    }
}

void TreeControl::onLButtonUp(uint32_t flags, Point point) {
    Window::onLButtonUp(flags, point);
    // Taken out before the notifications start, so the press is used once. The release point is
    // not tested: what counts is that no drag began and the press was not cancelled.
    const TreeItem item = std::exchange(m_tree->pressItem, 0);
    if (item) m_tree->select(item, TVC_BYMOUSE, true);
}

void TreeControl::onLButtonDblClk(uint32_t flags, Point point) {
    Window::onLButtonDblClk(flags, point);
    const TreeHit hit = hitTest(point);
    // The button is included so that a quick second click on it toggles again.
    if (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) m_tree->userExpand(hit.item, TVE_TOGGLE, TVC_BYMOUSE);
}

void TreeControl::onMouseMove(uint32_t flags, Point point) {
    Window::onMouseMove(flags, point);
    Impl& d = *m_tree;
    if (!d.pressItem || !(flags & MK_LBUTTON)) return;
    // Both distances must stay within the system's limits for the press to remain a click; with a
    // limit of 4 a move of 4 pixels is still a click and one of 5 starts a drag.
    if (std::abs(point.x - d.pressPoint.x) <= system().metric(SM_CXDRAG) &&
        std::abs(point.y - d.pressPoint.y) <= system().metric(SM_CYDRAG))
        return;
    // Clearing the press makes the drag start once and keeps the release from selecting the item.
    // The drag reports the point of the press, where the item was taken hold of, not the present
    // one.
    const TreeItem item = std::exchange(d.pressItem, 0);
    if (d.find(item)) onBeginDrag(item, d.pressPoint);
}

void TreeControl::onCaptureChanged(Window* newCapture) {
    // Losing the capture cancels the press, since its release may go to another window.
    if (newCapture != this) m_tree->pressItem = 0;
    Window::onCaptureChanged(newCapture);
}

void TreeControl::onSetFocus(Window* old) {
    Window::onSetFocus(old);
    m_tree->repaint();
}

void TreeControl::onKillFocus(Window* next) {
    Window::onKillFocus(next);
    m_tree->repaint();
}

void TreeControl::onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) {
    Window::onStyleChanged(oldStyle, oldExStyle);
    // This style moves the top items by one column, so the view has to know of it; the other tree
    // styles are read at each paint and need only the repaint.
    if (m_tree->view) m_tree->view->setRootIsDecorated((style() & TVS_LINESATROOT) != 0);
    m_tree->repaint();
}

// Asks a dialog to leave the arrow keys to the tree instead of moving the focus with them.
intptr_t TreeControl::onGetDlgCode() { return DLGC_WANTARROWS; }

}  // namespace ovui
