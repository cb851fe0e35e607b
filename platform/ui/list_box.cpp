/*
 * Implements the list box on top of a QListWidget, translating row operations and styles into Qt
 * calls and Qt's selection signal into parent notifications. create must succeed before the row
 * methods are used, because they reach the Qt list through Impl without a null test. Methods that
 * change rows or selection raise a shared quiet count for their duration, and the signal handler
 * stays silent while it is above zero. Rows are addressed by index, and Impl::valid guards the
 * lookups that take an index from the caller.
 */
#include "platform/ui/list_box.h"

#include <QListWidget>
#include <QScrollBar>

#include "platform/ui/controls_internal.h"

namespace ovui {
namespace {

class ListWidget : public QListWidget {
public:
    explicit ListWidget(Window* owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        // Comes before the base paint, so that the rows are drawn with the palette as it stands
        // after the refresh.
        refreshPalette(*m_owner, this, CTLCOLOR_LISTBOX);
        QListWidget::paintEvent(e);
    }

private:
    Window* m_owner;
};

}  // namespace

struct ListBox::Impl {
    ListBox* self = nullptr;
    ListWidget* list = nullptr;
    int quiet = 0;  // programmatic changes under way

    // Raises the count for one scope and lowers it on every way out. Being a count, not a flag, an
    // inner scope that ends leaves the outer one in force.
    struct Quiet {
        Impl& d;
        explicit Quiet(Impl& i) : d(i) { ++d.quiet; }
        ~Quiet() { --d.quiet; }
    };
    bool valid(int i) const { return i >= 0 && i < list->count(); }
};

ListBox::ListBox() : m_list(std::make_unique<Impl>()) { m_list->self = this; }
// destroy() runs in the destructor's body, while m_list still exists; members are released only
// afterwards.
ListBox::~ListBox() { destroy(); }

bool ListBox::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    Impl& d = *m_list;
    d.list = new ListWidget(this);
    d.list->setFrameShape(QFrame::NoFrame);
    d.list->setUniformItemSizes(true);
    d.list->setContextMenuPolicy(Qt::NoContextMenu);
    d.list->setSelectionMode((style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
    d.list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    d.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt emits this signal synchronously, inside the call that changed the selection, so the quiet
    // count is still raised for programmatic changes. The style is read at each signal, not
    // captured when the list is created.
    QObject::connect(d.list, &QListWidget::itemSelectionChanged, signalContext(*this), [this] {
        if (!m_list->quiet && (this->style() & LBS_NOTIFY)) notifyParent(*this, LBN_SELCHANGE);
    });
    return createControl(*this, "ListBox", "", style, 0, rect, parent, controlId, d.list);
}

int ListBox::addString(const std::string& text) {
    // Without LBS_SORT the position is -1, which insertString takes as the end.
    const int at = (style() & LBS_SORT) ? sortedPosition(getCount(), [this](int i) { return m_list->list->item(i)->text(); }, QString::fromStdString(text)) : -1;
    return insertString(at, text);
}

int ListBox::insertString(int index, const std::string& text) {
    Impl& d = *m_list;
    Impl::Quiet q(d);
    // An index out of range appends: with 3 rows, both -1 and 7 become 3. The position really used
    // is returned.
    if (index < 0 || index > d.list->count()) index = d.list->count();
    d.list->insertItem(index, QString::fromStdString(text));
    return index;
}

int ListBox::deleteString(int index) {
    Impl& d = *m_list;
    if (!d.valid(index)) return LB_ERR;
    Impl::Quiet q(d);
    // takeItem hands ownership to the caller, so the row must be deleted here.
    delete d.list->takeItem(index);
    return d.list->count();
}

void ListBox::resetContent() {
    Impl::Quiet q(*m_list);
    m_list->list->clear();
}

int ListBox::getCount() const { return m_list->list->count(); }

int ListBox::findStringExact(int startAfter, const std::string& text) const {
    const int i = findRow(getCount(), startAfter, [this](int i) { return m_list->list->item(i)->text(); }, QString::fromStdString(text), false);
    return i < 0 ? LB_ERR : i;
}

int ListBox::selectString(int startAfter, const std::string& prefix) {
    const int i = findRow(getCount(), startAfter, [this](int i) { return m_list->list->item(i)->text(); }, QString::fromStdString(prefix), true);
    // A miss returns before setCurSel, leaving the present selection as it was.
    return i < 0 ? LB_ERR : setCurSel(i);
}

std::string ListBox::getText(int index) const {
    return m_list->valid(index) ? m_list->list->item(index)->text().toStdString() : std::string();
}

void ListBox::setItemData(int index, uintptr_t data) {
    // The value is kept in the item itself as a 64-bit number, so it moves with its row when
    // others are inserted or deleted.
    if (m_list->valid(index)) m_list->list->item(index)->setData(Qt::UserRole, QVariant::fromValue(qulonglong(data)));
}

uintptr_t ListBox::getItemData(int index) const {
    return m_list->valid(index) ? uintptr_t(m_list->list->item(index)->data(Qt::UserRole).toULongLong()) : 0;
}

int ListBox::getCurSel() const {
    Impl& d = *m_list;
    // Under extended selection the answer is the current row, whether or not it is selected.
    // Otherwise the selected item counts, since Qt can have a current row with nothing selected.
    if (style() & LBS_EXTENDEDSEL) return d.list->currentRow();
    const auto sel = d.list->selectedItems();
    return sel.isEmpty() ? LB_ERR : d.list->row(sel.front());
}

int ListBox::setCurSel(int index) {
    Impl& d = *m_list;
    Impl::Quiet q(d);
    if (!d.valid(index)) {
        d.list->clearSelection();
        return LB_ERR;
    }
    // ClearAndSelect drops other selected rows, also under extended selection.
    d.list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

bool ListBox::getSel(int index) const { return m_list->valid(index) && m_list->list->item(index)->isSelected(); }

void ListBox::setSel(int index, bool on) {
    Impl& d = *m_list;
    Impl::Quiet q(d);
    if (index == -1) {
        for (int i = 0; i < d.list->count(); ++i) d.list->item(i)->setSelected(on);
    } else if (d.valid(index)) {
        d.list->item(index)->setSelected(on);
    }
}

int ListBox::getSelCount() const { return int(m_list->list->selectedItems().size()); }

// Walks the rows by index, so the result is in ascending order.
std::vector<int> ListBox::getSelItems() const {
    std::vector<int> out;
    for (int i = 0; i < getCount(); ++i)
        if (getSel(i)) out.push_back(i);
    return out;
}

int ListBox::getTopIndex() const {
    // Probes a point just inside the viewport's top left corner. With no item there, as in an
    // empty list, the answer is 0.
    QListWidgetItem* top = m_list->list->itemAt(2, 2);
    return top ? m_list->list->row(top) : 0;
}

void ListBox::setTopIndex(int index) {
    Impl& d = *m_list;
    if (!d.valid(index)) return;
    // Qt stops at the end of its scroll range, so a row near the end may stay below the top.
    d.list->scrollToItem(d.list->item(index), QAbstractItemView::PositionAtTop);
}

Rect ListBox::getItemRect(int index) const {
    Impl& d = *m_list;
    if (!d.valid(index)) return {};
    const QRect r = d.list->visualItemRect(d.list->item(index));
    // Rows are measured from the viewport, so the viewport's offset in the control is added and
    // the control's edges are taken off. With the viewport at (3, 3) and edges of 2, a row at (0,
    // 20) comes out at (1, 21).
    const QPoint vp = d.list->viewport()->mapTo(impl().widget, QPoint(0, 0));
    const Rect e = impl().edges();
    return fromQRect(r).offset(vp.x() - e.left, vp.y() - e.top);
}

void ListBox::onLButtonDblClk(uint32_t flags, Point point) {
    Window::onLButtonDblClk(flags, point);
    if (style() & LBS_NOTIFY) notifyParent(*this, LBN_DBLCLK);
}

}  // namespace ovui
