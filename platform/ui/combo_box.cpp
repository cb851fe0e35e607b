/*
 * Builds a combo box on a QComboBox and turns its popup and index signals into notifications to
 * the parent. With the list closed, a change is reported at once; with it open, a signal just
 * marks a pick, and Impl::closed() reports the outcome after the list has gone. The flags and the
 * quiet counter in Impl steer this, and the counter mutes changes made by program. Apart from
 * text(), the methods that use the widget don't check for it, so create() has to come first. Two
 * heights are kept, because the window has the closed height while callers give the dropped one.
 */
#include "platform/ui/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/ui/controls_internal.h"
#include "platform/ui/painter.h"

namespace ovui {

struct ComboBox::Impl {
    ComboBox* self = nullptr;
    QComboBox* box = nullptr;
    int quiet = 0;
    bool dropped = false;
    // Set by a signal while the list is open, and taken and cleared by closed().
    bool picked = false;
    int fieldHeight = 0;  // the closed field's item height
    int droppedHeight = 0;

    int closedHeight() const { return fieldHeight + 6; }
    // Scope guard for changes made by program. It counts rather than sets a flag, so guards may
    // nest.
    struct Quiet {
        Impl& d;
        explicit Quiet(Impl& i) : d(i) { ++d.quiet; }
        ~Quiet() { --d.quiet; }
    };
    bool valid(int i) const { return i >= 0 && i < box->count(); }

    // The list closed: a pick sends SELENDOK, CLOSEUP, SELCHANGE; anything else SELENDCANCEL, CLOSEUP.
    void closed() {
        // Several hides can queue several calls; the first one after an opening clears dropped,
        // and the rest end here.
        if (!dropped) return;
        dropped = false;
        // Both flags are reset before the first notification: the parent is told synchronously and
        // may open the list again from its handler.
        const bool ok = std::exchange(picked, false);
        notifyParent(*self, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
        notifyParent(*self, CBN_CLOSEUP);
        if (ok) notifyParent(*self, CBN_SELCHANGE);
    }
};

namespace {

class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(ComboBox* owner) : m_owner(owner) {}

    void showPopup() override {
        ComboBox::Impl& d = m_owner->combo();
        // A second pass while the list is open would send CBN_DROPDOWN again and lose a pick
        // already marked.
        if (d.dropped) return;
        // Sent before the list shows, so the parent can still fill the rows in its handler.
        notifyParent(*m_owner, CBN_DROPDOWN);
        d.dropped = true;
        d.picked = false;
        // The list has the mouse now: the press that opened it ends the box's grab, whose
        // release the list takes.
        endImplicitCapture();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        endImplicitCapture();
        // A pick is made right after the list hides; the outcome is known once this event is done.
        ComboBox* owner = m_owner;
        if (!owner->id()) return;
        // The signal context is the receiver of the queued call: if it is destroyed first, Qt
        // drops the call and the lambda doesn't touch a dead owner.
        QMetaObject::invokeMethod(signalContext(*owner), [owner] { owner->combo().closed(); }, Qt::QueuedConnection);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        refreshPalette(*m_owner, this, isEditable() ? CTLCOLOR_EDIT : CTLCOLOR_LISTBOX);
        if (m_owner->paintsClosedBox()) return;  // the window's own paint shows through
        QComboBox::paintEvent(e);
    }

private:
    ComboBox* m_owner;
};

// Owner-drawn rows go through the parent's DrawItem.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(ComboBox* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}
    void paint(QPainter* qp, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The painter belongs to the list's view, so what the parent changes on it has to be
        // undone before the next row.
        qp->save();
        Painter painter(Painter::Impl::make(qp, QRegion(option.rect), m_owner->font() ? *m_owner->font() : System::defaultFont()));
        uint32_t state = 0;
        if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        DrawItem item{ODT_COMBOBOX, m_owner->controlId(), uint32_t(index.row()), ODA_DRAWENTIRE, state,
                      m_owner, painter, fromQRect(option.rect), uintptr_t(index.data(Qt::UserRole).toULongLong())};
        m_owner->askDrawItem(item);
        qp->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (rowHeight > 0) s.setHeight(rowHeight);
        return s;
    }
    // 0 until the parent's measure or setItemHeight() gives a height; until then the base
    // delegate's height holds.
    int rowHeight = 0;

private:
    ComboBox* m_owner;
};

}  // namespace

ComboBox::ComboBox() : m_combo(std::make_unique<Impl>()) { m_combo->self = this; }
// By the time the base destructor runs, m_combo is gone and virtual calls no longer reach this
// class, so the window is destroyed here.
ComboBox::~ComboBox() { destroy(); }

bool ComboBox::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    Impl& d = *m_combo;
    auto* box = new ComboWidget(this);
    d.box = box;
    // The low two bits are compared as a number: CBS_DROPDOWNLIST (3) contains the bit of
    // CBS_DROPDOWN (2), so a plain bit test would make both editable.
    box->setEditable((style & 0x3) == CBS_DROPDOWN);
    // Without this, Enter in the edit field would add the typed text as a row.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setMaxVisibleItems(30);
    if (style & CBS_OWNERDRAWFIXED) box->setItemDelegate(new OwnerDrawDelegate(this, box));
    const Font& f = font() ? *font() : System::defaultFont();
    // A font 14 high gives a field of 16 and a closed box of 22.
    d.fieldHeight = f.metrics().height + 2;
    d.droppedHeight = rect.height();
    // With the list open the change is just marked, because SELENDOK and CLOSEUP have to reach the
    // parent before SELCHANGE.
    QObject::connect(box, &QComboBox::currentIndexChanged, signalContext(*this), [this](int) {
        Impl& c = *m_combo;
        if (c.quiet) return;
        if (c.dropped) {
            c.picked = true;
            return;
        }
        // A key on the closed box.
        notifyParent(*this, CBN_SELENDOK);
        notifyParent(*this, CBN_SELCHANGE);
    });
    // Choosing the row that is already current changes no index, so currentIndexChanged stays
    // silent; this signal still marks it as a pick.
    QObject::connect(box, &QComboBox::activated, signalContext(*this), [this](int) {
        if (m_combo->dropped) m_combo->picked = true;
    });
    if (QLineEdit* e = box->lineEdit()) {
        // Qt emits textEdited for the user's typing but not for setText(), so text set by program
        // sends no CBN_EDITCHANGE.
        QObject::connect(e, &QLineEdit::textEdited, signalContext(*this), [this] { notifyParent(*this, CBN_EDITCHANGE); });
    }
    Rect closed = rect;
    closed.bottom = closed.top + d.closedHeight();
    if (!createControl(*this, "ComboBox", "", style, 0, closed, parent, controlId, box)) return false;
    // Owner-drawn fixed rows: the parent measures them once.
    if (auto* del = dynamic_cast<OwnerDrawDelegate*>(box->itemDelegate())) {
        MeasureItem mi{ODT_COMBOBOX, controlId, 0, 0, 0, 0};
        askMeasureItem(mi);
        if (mi.itemHeight > 0) del->rowHeight = mi.itemHeight;
    }
    return true;
}

std::string ComboBox::text() const {
    QComboBox* b = m_combo->box;
    return b ? b->currentText().toStdString() : std::string();
}

void ComboBox::setText(const std::string& text) {
    Impl::Quiet q(*m_combo);
    // A drop-down list has no line edit: nothing happens there, and its text follows the selected
    // row.
    if (QLineEdit* e = m_combo->box->lineEdit()) e->setText(QString::fromStdString(text));
}

int ComboBox::addString(const std::string& text) {
    // -1 makes insertString() append. Under CBS_SORT a new row goes after its equals: "b" added to
    // a, B, c lands at 2.
    const int at = (style() & CBS_SORT) ? sortedPosition(getCount(), [this](int i) { return m_combo->box->itemText(i); }, QString::fromStdString(text)) : -1;
    return insertString(at, text);
}

int ComboBox::insertString(int index, const std::string& text) {
    Impl& d = *m_combo;
    Impl::Quiet q(d);
    if (index < 0 || index > d.box->count()) index = d.box->count();
    // QComboBox selects the first row put into an empty box, so the missing selection is noted
    // before the insertion and restored after it.
    const bool none = d.box->currentIndex() < 0;
    d.box->insertItem(index, QString::fromStdString(text));
    // A new row selects nothing, as on the platform.
    if (none) d.box->setCurrentIndex(-1);
    return index;
}

int ComboBox::deleteString(int index) {
    Impl& d = *m_combo;
    if (!d.valid(index)) return CB_ERR;
    Impl::Quiet q(d);
    d.box->removeItem(index);
    // The answer is the number of rows left, so 0 means success.
    return d.box->count();
}

void ComboBox::resetContent() {
    Impl::Quiet q(*m_combo);
    m_combo->box->clear();
}

int ComboBox::getCount() const { return m_combo->box->count(); }

int ComboBox::findStringExact(int startAfter, const std::string& text) const {
    const int i = findRow(getCount(), startAfter, [this](int i) { return m_combo->box->itemText(i); }, QString::fromStdString(text), false);
    return i < 0 ? CB_ERR : i;
}

int ComboBox::selectString(int startAfter, const std::string& prefix) {
    const int i = findRow(getCount(), startAfter, [this](int i) { return m_combo->box->itemText(i); }, QString::fromStdString(prefix), true);
    return i < 0 ? CB_ERR : setCurSel(i);
}

int ComboBox::getCurSel() const { return m_combo->box->currentIndex(); }

int ComboBox::setCurSel(int index) {
    Impl& d = *m_combo;
    Impl::Quiet q(d);
    // An index out of range clears the selection and answers CB_ERR, even when clearing was the
    // aim, as with -1.
    d.box->setCurrentIndex(d.valid(index) ? index : -1);
    return d.valid(index) ? index : CB_ERR;
}

std::string ComboBox::getLBText(int index) const {
    return m_combo->valid(index) ? m_combo->box->itemText(index).toStdString() : std::string();
}

void ComboBox::setItemData(int index, uintptr_t data) {
    // Kept under UserRole because OwnerDrawDelegate::paint reads it there for the parent's
    // DrawItem.
    if (m_combo->valid(index)) m_combo->box->setItemData(index, QVariant::fromValue(qulonglong(data)), Qt::UserRole);
}

uintptr_t ComboBox::getItemData(int index) const {
    return m_combo->valid(index) ? uintptr_t(m_combo->box->itemData(index, Qt::UserRole).toULongLong()) : 0;
}

void ComboBox::setItemHeight(int which, int height) {
    Impl& d = *m_combo;
    if (height <= 0) return;
    if (which == -1) {
        d.fieldHeight = height;
        // The move asks for the dropped height, which onWindowPosChanging() cuts to the closed
        // one. With height 20 and a dropped height of 200, the box ends 26 high and its list still
        // reaches to 200.
        Rect r = impl().rect;
        r.bottom = r.top + d.droppedHeight;
        moveWindow(r);
    } else if (auto* del = dynamic_cast<OwnerDrawDelegate*>(d.box->itemDelegate())) {
        del->rowHeight = height;
    }
}

int ComboBox::getItemHeight(int which) const {
    if (which == -1) return m_combo->fieldHeight;
    if (auto* del = dynamic_cast<OwnerDrawDelegate*>(m_combo->box->itemDelegate()); del && del->rowHeight > 0)
        return del->rowHeight;
    const Font& f = font() ? *font() : System::defaultFont();
    return f.metrics().height;
}

void ComboBox::limitText(int count) {
    // 32767 is QLineEdit's own default, so a count of 0 or less lifts the limit.
    if (QLineEdit* e = m_combo->box->lineEdit()) e->setMaxLength(count > 0 ? count : 32767);
}

void ComboBox::showDropDown(bool show) {
    if (show) m_combo->box->showPopup();
    else m_combo->box->hidePopup();
}

// Stays true after the list hides until the queued closed() has run.
bool ComboBox::getDroppedState() const { return m_combo->dropped; }

void ComboBox::setDroppedWidth(int width) { m_combo->box->view()->setMinimumWidth(width); }

int ComboBox::getDroppedWidth() const { return std::max(m_combo->box->view()->minimumWidth(), windowRect().width()); }

Rect ComboBox::getDroppedControlRect() const {
    Rect r = windowRect();
    r.bottom = r.top + m_combo->droppedHeight;
    return r;
}

void ComboBox::onWindowPosChanging(Rect& rect) {
    Impl& d = *m_combo;
    // A rect of exactly the closed height is a plain move and must not overwrite the dropped
    // height. With a closed box of 22, a rect 180 high stores 180 and becomes 22 high.
    if (rect.height() != d.closedHeight()) d.droppedHeight = rect.height();
    rect.bottom = rect.top + d.closedHeight();
}

void ComboBox::onSetFocus(Window* old) {
    Window::onSetFocus(old);
    notifyParent(*this, CBN_SETFOCUS);
}

void ComboBox::onKillFocus(Window* next) {
    Window::onKillFocus(next);
    notifyParent(*this, CBN_KILLFOCUS);
}

intptr_t ComboBox::onGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

}  // namespace ovui
