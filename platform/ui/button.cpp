/*
 * Draws and runs push, check, radio, group and owner-drawn buttons behind one control class.
 * create picks by the type bits: check, radio and push kinds get an inner Qt widget, the others
 * none. The check state lives in m_check; the Qt widget only shows it, and a user's toggle comes
 * back through userToggle before the parent hears of the click. Owner-drawn buttons follow mouse
 * and keys themselves and ask for each drawing through a DrawItem. The bitmap button is an
 * owner-drawn one that picks an image by state.
 */
#include "platform/ui/button.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/controls_internal.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"

namespace ovui {
namespace {

bool isCheckKind(uint32_t k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool isRadioKind(uint32_t k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// The platform check and radio buttons hand their state changes to the window, which keeps the
// platform's cycle and grouping, and take their colours from the parent before each paint.
template <class Base>
class ToggleWidget : public Base {
public:
    explicit ToggleWidget(Button* owner) : m_owner(owner) {}

protected:
    // The base is not called, so a click does not let Qt change the state by itself. Qt calls this
    // before it emits clicked, so the parent reads the new state when BN_CLICKED arrives.
    void nextCheckState() override { m_owner->userToggle(); }
    void paintEvent(QPaintEvent* e) override {
        refreshPalette(*m_owner, this, CTLCOLOR_STATIC);
        Base::paintEvent(e);
    }

private:
    Button* m_owner;
};

class PushWidget : public QPushButton {
public:
    // Inside a dialog Qt would otherwise let a push button with the focus become the default one.
    explicit PushWidget(Button* owner) : m_owner(owner) { setAutoDefault(false); }

protected:
    void paintEvent(QPaintEvent* e) override {
        // Asked as on the platform; drawn in the system colours whatever the answer.
        m_owner->askCtlColor(CTLCOLOR_BTN);
        QPushButton::paintEvent(e);
    }

private:
    Button* m_owner;
};

Qt::CheckState toQt(int state) {
    return state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

bool Button::create(const std::string& text, uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    const uint32_t k = style & BS_TYPEMASK;
    QAbstractButton* inner = nullptr;
    if (isCheckKind(k)) {
        auto* c = new ToggleWidget<QCheckBox>(this);
        c->setTristate(k == BS_3STATE || k == BS_AUTO3STATE);
        inner = c;
    } else if (isRadioKind(k)) {
        auto* r = new ToggleWidget<QRadioButton>(this);
        // Qt's own exclusivity would span the parent's radio buttons as one group and refuse to
        // uncheck the checked one; groups here follow WS_GROUP.
        r->setAutoExclusive(false);
        inner = r;
    } else if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON) {
        auto* b = new PushWidget(this);
        b->setDefault(k == BS_DEFPUSHBUTTON);
        inner = b;
    }
    if (inner) {
        inner->setText(QString::fromStdString(text));
        // The caption's '&' shows; Alt+letter stays with the walk and the accelerator tables.
        inner->setShortcut(QKeySequence());
        if (style & BS_LEFTTEXT) inner->setLayoutDirection(Qt::RightToLeft);
        // clicked comes from the user or click(), not from setCheckState or setChecked, so
        // setCheck does not notify the parent.
        QObject::connect(inner, &QAbstractButton::clicked, signalContext(*this), [this] { notifyParent(*this, BN_CLICKED); });
    }
    return createControl(*this, "Button", text, style, 0, rect, parent, controlId, inner);
}

void Button::setText(const std::string& text) {
    Window::setText(text);
    if (auto* b = dynamic_cast<QAbstractButton*>(impl().inner)) {
        b->setText(QString::fromStdString(text));
        // Qt takes a new shortcut from an '&' in each text it is given, so it is cleared again
        // here.
        b->setShortcut(QKeySequence());
    }
    invalidate();
}

void Button::setCheck(int state) {
    const uint32_t k = kind();
    // Without a third state, BST_INDETERMINATE counts as checked; a number outside 0 to 2 becomes
    // unchecked. Siblings of a radio button are left alone, as only userToggle clears them.
    if (state == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) state = BST_CHECKED;
    m_check = state < 0 || state > 2 ? BST_UNCHECKED : state;
    if (auto* c = dynamic_cast<QCheckBox*>(impl().inner)) c->setCheckState(toQt(m_check));
    else if (auto* r = dynamic_cast<QRadioButton*>(impl().inner)) r->setChecked(m_check != BST_UNCHECKED);
    invalidate();
}

int Button::getCheck() const { return m_check; }

void Button::userToggle() {
    switch (kind()) {
    case BS_AUTOCHECKBOX: setCheck(m_check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
    // Goes 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: setCheck((m_check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        setCheck(BST_CHECKED);
        uncheckGroupSiblings();
        break;
    // The kinds that are not automatic keep their state; the parent can change it on BN_CLICKED.
    default: break;
    }
}

void Button::click() {
    if (auto* b = dynamic_cast<QAbstractButton*>(impl().inner)) {
        b->click();  // the toggle, then clicked
        return;
    }
    if (kind() == BS_OWNERDRAW) notifyParent(*this, BN_CLICKED);
}

// The group: the siblings from the nearest WS_GROUP control at or above this one in z-order to
// the next WS_GROUP control.
void Button::uncheckGroupSiblings() {
    Window* p = parent();
    if (!p) return;
    const std::vector<Window*> list = p->children();
    size_t me = 0;
    while (me < list.size() && list[me] != this) ++me;
    if (me == list.size()) return;
    size_t start = me;
    while (start > 0 && !(list[start]->style() & WS_GROUP)) --start;
    // With siblings A, B, C, D, where A and D have WS_GROUP, a check on C walks back to A, clears
    // A and B and stops at D. With no WS_GROUP at or above this one, the group begins at the first
    // sibling.
    for (size_t i = start; i < list.size(); ++i) {
        if (i != start && (list[i]->style() & WS_GROUP)) break;
        auto* b = dynamic_cast<Button*>(list[i]);
        if (b && b != this && b->kind() == BS_AUTORADIOBUTTON && b->getCheck() != BST_UNCHECKED)
            b->setCheck(BST_UNCHECKED);
    }
}

bool Button::onEraseBkgnd(Painter& painter) {
    if (kind() == BS_GROUPBOX) {
        painter.fillRect(clientRect(), askCtlColor(CTLCOLOR_STATIC).brush);
        return true;
    }
    if (kind() == BS_OWNERDRAW) return true;  // the owner draws everything
    return Window::onEraseBkgnd(painter);
}

void Button::onPaint(Painter& painter) {
    const Rect rc = clientRect();
    if (kind() == BS_GROUPBOX) {
        const ColorSpec spec = askCtlColor(CTLCOLOR_STATIC);
        // The frame's top edge runs through the middle of the caption line: with a text height of
        // 16 it lies 8 below the top.
        const int half = painter.textMetrics().height / 2;
        painter.drawEdge({rc.left, rc.top + half, rc.right, rc.bottom}, EDGE_ETCHED, BF_RECT);
        const std::string t = text();
        if (t.empty()) return;
        Rect tr{rc.left + 8, rc.top, rc.right - 8, rc.top + 2 * half + 1};
        // Shrinks tr to the text, so the opaque background below breaks the frame just behind the
        // caption.
        painter.drawText(t, tr, DT_CALCRECT | DT_SINGLELINE);
        painter.setTextColor(isEnabled() ? spec.text : System::sysColor(COLOR_GRAYTEXT));
        painter.setBkColor(spec.brush.isHollow() ? spec.bk : spec.brush.color());
        painter.setBkMode(OPAQUE);
        painter.drawText(t, tr, DT_SINGLELINE | DT_LEFT);
        return;
    }
    if (kind() != BS_OWNERDRAW) return;
    uint32_t state = 0;
    if (m_pressed) state |= ODS_SELECTED;
    if (Window::focus() == this) state |= ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED;
    // An action set by redrawOwner is told to one paint; a paint without one draws the whole
    // button.
    const uint32_t action = m_pendingAction ? m_pendingAction : ODA_DRAWENTIRE;
    m_pendingAction = 0;
    DrawItem item{ODT_BUTTON, controlId(), 0, action, state, this, painter, rc, 0};
    askDrawItem(item);
}

void Button::redrawOwner(uint32_t action) {
    if (kind() != BS_OWNERDRAW || !id()) return;
    m_pendingAction = action;
    invalidate(nullptr, false);
    updateWindow();
}

void Button::onLButtonDown(uint32_t flags, Point point) {
    if (kind() != BS_OWNERDRAW) return Window::onLButtonDown(flags, point);
    m_pressed = true;
    // With the capture a release outside the button still comes here and ends the press.
    setCapture();
    redrawOwner(ODA_SELECT);
}

void Button::onLButtonUp(uint32_t flags, Point point) {
    if (kind() != BS_OWNERDRAW) return Window::onLButtonUp(flags, point);
    if (!m_pressed) return;
    m_pressed = false;
    if (Window::capture() == this) releaseCapture();
    redrawOwner(ODA_SELECT);
    // Told last, with the press already ended; a release outside the client area gives no click.
    if (clientRect().contains(point)) notifyParent(*this, BN_CLICKED);
}

void Button::onLButtonDblClk(uint32_t flags, Point point) {
    const uint32_t k = kind();
    if (k == BS_OWNERDRAW) {
        // The second press of a double click counts as a press, so its release clicks again.
        onLButtonDown(flags, point);
    } else {
        Window::onLButtonDblClk(flags, point);
    }
    if (k == BS_OWNERDRAW || isRadioKind(k) || (style() & BS_NOTIFY)) notifyParent(*this, BN_DOUBLECLICKED);
}

void Button::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    if (kind() == BS_OWNERDRAW && vk == VK_SPACE) {
        m_pressed = true;
        redrawOwner(ODA_SELECT);
        return;
    }
    Window::onKeyDown(vk, repeat, flags);
}

void Button::onKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
    // Without m_pressed the space bar went down elsewhere, and its release is no click.
    if (kind() == BS_OWNERDRAW && vk == VK_SPACE && m_pressed) {
        m_pressed = false;
        redrawOwner(ODA_SELECT);
        notifyParent(*this, BN_CLICKED);
        return;
    }
    Window::onKeyUp(vk, repeat, flags);
}

void Button::onSetFocus(Window* old) {
    Window::onSetFocus(old);
    redrawOwner(ODA_FOCUS);
}

void Button::onKillFocus(Window* next) {
    Window::onKillFocus(next);
    redrawOwner(ODA_FOCUS);
}

// ---- bitmap buttons

bool BitmapButton::create(const std::string& text, uint32_t style, const Rect& rect, Window* parent,
                          uint32_t controlId) {
    // The type bits of the caller give way to owner drawing; the other style bits stay.
    return Button::create(text, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, controlId);
}

bool BitmapButton::loadBitmaps(uint16_t up, uint16_t down, uint16_t focus, uint16_t disabled) {
    auto load = [](uint16_t id) { return id ? Resources::loadBitmap(id) : Bitmap(); };
    m_images = {load(up), load(down), load(focus), load(disabled)};
    invalidate();
    // Only the up image is required; drawItem falls back when another is missing.
    return !m_images.up.isNull();
}

bool BitmapButton::loadBitmaps(const std::string& up, const std::string& down, const std::string& focus,
                               const std::string& disabled) {
    auto load = [](const std::string& n) { return n.empty() ? Bitmap() : Resources::loadBitmap(n); };
    m_images = {load(up), load(down), load(focus), load(disabled)};
    invalidate();
    return !m_images.up.isNull();
}

void BitmapButton::sizeToContent() {
    if (m_images.up.isNull()) return;
    Rect r = impl().rect;
    r.right = r.left + m_images.up.width();
    r.bottom = r.top + m_images.up.height();
    moveWindow(r);
}

void BitmapButton::drawItem(DrawItem& item) {
    // Disabled goes before pressed, and pressed before focus. A missing image lets the next test
    // decide: pressed with the focus but no down image shows the focus image, and with neither the
    // up image.
    const Bitmap* image = &m_images.up;
    if ((item.state & ODS_DISABLED) && !m_images.disabled.isNull()) image = &m_images.disabled;
    else if ((item.state & ODS_SELECTED) && !m_images.down.isNull()) image = &m_images.down;
    else if ((item.state & ODS_FOCUS) && !m_images.focus.isNull()) image = &m_images.focus;
    if (image->isNull()) return;
    item.painter.drawBitmap(*image, item.rc.left, item.rc.top);
}

}  // namespace ovui
