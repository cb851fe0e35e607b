/*
 * Implements an edit control over one of two Qt widgets, a QLineEdit or a QPlainTextEdit, both
 * reached through the Box interface. ES_MULTILINE decides which one make() builds, and a later
 * change of that bit swaps the widget in onStyleChanged. Keys and commands pass through Edit,
 * which checks read-only and the limit and keeps the undo copy. The widget's textChanged signal
 * comes back through changed(), which sets the modify flag and notifies the parent. Selection and
 * editing calls need the box, so create() has to run first.
 */
#include "platform/ui/edit.h"

#include "platform/ui/dialog_nav.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "platform/ui/clipboard.h"
#include "platform/ui/controls_internal.h"

namespace ovui {
namespace {

// Both platform widgets behind one set of operations, positions in characters.
class Box {
public:
    // A Box does not own its widget: destroying the Box leaves the widget alive, which is why
    // onStyleChanged deletes the old one itself.
    virtual ~Box() = default;
    virtual QWidget* widget() = 0;
    virtual QString text() const = 0;
    virtual void setText(const QString& t) = 0;
    virtual int anchor() const = 0;
    virtual int position() const = 0;
    virtual void select(int anchor, int position) = 0;
    virtual void insert(const QString& t) = 0;  // replaces the selection
    virtual void setReadOnly(bool on) = 0;
    virtual void setAlignment(Qt::Alignment a) = 0;
    virtual int lineCount() const = 0;
    virtual void ensureCaretVisible() = 0;
    // Does nothing by default, because ES_PASSWORD counts only for a one-line edit.
    virtual void setPassword(bool) {}
    // Overwrites the room of the text the widget holds, then empties it (and its undo history).
    virtual void wipe() { setText(QString()); }
};

template <class W>
class Painted : public W {
public:
    explicit Painted(Window* owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        // The style is read at each paint, so a change of ES_READONLY or WS_DISABLED shows at the
        // next one without further calls.
        const bool quiet = m_owner->style() & (ES_READONLY | WS_DISABLED);
        refreshPalette(*m_owner, this, quiet ? CTLCOLOR_STATIC : CTLCOLOR_EDIT);
        W::paintEvent(e);
    }

private:
    Window* m_owner;
};

class LineBox : public Box {
public:
    explicit LineBox(Window* owner) : m_w(new Painted<QLineEdit>(owner)) { m_w->setFrame(false); }
    QWidget* widget() override { return m_w; }
    QString text() const override { return m_w->text(); }
    void setText(const QString& t) override { m_w->setText(t); }
    int anchor() const override {
        // QLineEdit reports no anchor, so it is taken as the end of the selection opposite the
        // cursor. With three characters selected from 2, a cursor at 2 gives anchor 5, and a
        // cursor at 5 gives anchor 2.
        if (!m_w->hasSelectedText()) return m_w->cursorPosition();
        const int s = m_w->selectionStart(), e = s + int(m_w->selectedText().size());
        return m_w->cursorPosition() == s ? e : s;
    }
    int position() const override { return m_w->cursorPosition(); }
    // A negative length selects backwards and leaves the cursor at p: select(5, 2) passes 5 and
    // -3.
    void select(int a, int p) override { m_w->setSelection(a, p - a); }
    void insert(const QString& t) override { m_w->insert(t); }
    void setReadOnly(bool on) override { m_w->setReadOnly(on); }
    void setAlignment(Qt::Alignment a) override { m_w->setAlignment(a | Qt::AlignVCenter); }
    int lineCount() const override { return 1; }
    void ensureCaretVisible() override {}
    void setPassword(bool on) override {
        m_w->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
        m_w->setDragEnabled(false);
    }
    void wipe() override {
        // The copy shares the widget's buffer: overwritten in place, the bytes beyond the size too.
        // Static data has no room of its own and holds nothing typed.
        QString held = m_w->text();
        if (const qsizetype room = held.capacity(); room > 0 && !held.isEmpty()) {
            // data() would detach the shared string, and the fill would then hit a fresh copy
            // instead of the widget's buffer. constData() does not detach.
            QChar* p = const_cast<QChar*>(held.constData());
            std::fill(p, p + room, QChar());
        }
        held = QString();
        // With signals blocked, changed() does not run for this step; Edit::setText reports the
        // change itself where that is needed.
        const QSignalBlocker quiet(m_w);
        m_w->setText(QString());
    }
    QLineEdit* m_w;
};

class TextBox : public Box {
public:
    explicit TextBox(Window* owner) : m_w(new Painted<QPlainTextEdit>(owner)) {
        m_w->setFrameShape(QFrame::NoFrame);
        m_w->setTabChangesFocus(true);
    }
    QWidget* widget() override { return m_w; }
    QString text() const override { return m_w->toPlainText(); }
    void setText(const QString& t) override { m_w->setPlainText(t); }
    int anchor() const override { return m_w->textCursor().anchor(); }
    int position() const override { return m_w->textCursor().position(); }
    void select(int a, int p) override {
        QTextCursor c = m_w->textCursor();
        // Without KeepAnchor this moves both ends, dropping the old selection. The second call
        // then moves only the position and leaves the anchor at a.
        c.setPosition(a);
        c.setPosition(p, QTextCursor::KeepAnchor);
        m_w->setTextCursor(c);
    }
    void insert(const QString& t) override { m_w->insertPlainText(t); }
    void setReadOnly(bool on) override { m_w->setReadOnly(on); }
    void setAlignment(Qt::Alignment a) override {
        QTextOption o = m_w->document()->defaultTextOption();
        o.setAlignment(a);
        m_w->document()->setDefaultTextOption(o);
    }
    // Counts paragraphs, so a line wrapped on screen counts once, and an empty text counts as one
    // line.
    int lineCount() const override { return m_w->document()->blockCount(); }
    void ensureCaretVisible() override { m_w->ensureCursorVisible(); }
    QPlainTextEdit* m_w;
};

bool ctrlDown() { return system().keyState(VK_CONTROL) < 0; }
bool shiftDown() { return system().keyState(VK_SHIFT) < 0; }

}  // namespace

struct Edit::Impl {
    Edit* self = nullptr;
    std::unique_ptr<Box> box;
    // Counted in characters, or in UTF-8 bytes when limitBytes is set; 0 means no limit.
    int limit = 0;
    bool modify = false;
    bool quiet = false;   // a change by setText
    bool typing = false;  // the current change continues a run of typed characters
    // A separate flag is needed because an empty undoText is a valid state to return to.
    bool hasUndo = false;
    QString undoText;
    int undoAnchor = 0, undoPosition = 0;

    // Builds the widget for the style, connects its change signal and applies the style.
    // box.reset() drops only a Box and not the widget it wraps, so a caller replacing the widget
    // must move the old box out first.
    void make(uint32_t style) {
        if (style & ES_MULTILINE) {
            auto* t = new TextBox(self);
            t->m_w->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            t->m_w->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            t->m_w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            QObject::connect(t->m_w, &QPlainTextEdit::textChanged, signalContext(*self), [this] { changed(); });
            box.reset(t);
        } else {
            auto* l = new LineBox(self);
            QObject::connect(l->m_w, &QLineEdit::textChanged, signalContext(*self), [this] { changed(); });
            box.reset(l);
        }
        // Qt's own menu would offer cut, paste and undo that bypass the checks and the undo copy
        // kept here.
        box->widget()->setContextMenuPolicy(Qt::NoContextMenu);
        applyStyle(style, self->exStyle());
    }

    void applyStyle(uint32_t style, uint32_t ex) {
        box->setReadOnly(style & ES_READONLY);
        box->setPassword((style & ES_PASSWORD) && !(style & ES_MULTILINE));
        const bool rtl = ex & WS_EX_RTLREADING;
        box->widget()->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        Qt::Alignment a = Qt::AlignLeft;
        // The low two bits hold the alignment. Centre is tested first, so ES_CENTER wins over
        // WS_EX_RIGHT, while WS_EX_RIGHT turns a left-aligned edit right.
        if ((style & 3) == ES_CENTER) a = Qt::AlignHCenter;
        else if ((style & 3) == ES_RIGHT || (ex & WS_EX_RIGHT)) a = Qt::AlignRight;
        // Without AlignAbsolute, Qt mirrors left and right in a right-to-left layout.
        box->setAlignment(a | Qt::AlignAbsolute);
    }

    // Runs for each textChanged, whatever caused it. quiet only keeps the modify flag unset; the
    // parent is notified either way.
    void changed() {
        if (!quiet) modify = true;
        notifyParent(*self, EN_UPDATE);
        notifyParent(*self, EN_CHANGE);
    }

    bool password() const { return isPasswordEdit(self); }

    void snapshot() {
        // A password keeps no second copy.
        if (password()) return;
        // Must run before the text changes. It replaces the earlier copy, as there is a single
        // undo level.
        undoText = box->text();
        undoAnchor = box->anchor();
        undoPosition = box->position();
        hasUndo = true;
    }

    int selectedLength() const { return std::abs(box->position() - box->anchor()); }
    // What a text takes of the limit: its characters, or its UTF-8 bytes for a byte limit.
    int measure(const QString& t) const { return limitBytes ? int(t.toUtf8().size()) : int(t.size()); }
    // How much may still go in, replacing the selection.
    int room() const {
        if (limit <= 0) return 1 << 30;
        const QString t = box->text();
        const int from = std::min(box->anchor(), box->position()), n = selectedLength();
        // The selection counts as free because new text replaces it: with a limit of 10, 9
        // characters and 3 of them selected, 10 - 9 + 3 leaves 4. setText may put in more than the
        // limit, and the result is then held at 0.
        return std::max(0, limit - measure(t) + measure(t.mid(from, n)));
    }
    // The longest start of t, in whole characters, that fits the room.
    QString fitting(const QString& t) const {
        const int left = room();
        QString out;
        int used = 0;
        // Whole code points are taken, so a surrogate pair is not split. With 4 bytes of room, the
        // text "aéb€" gives "aéb": 1 + 2 + 1 uses all 4, and the euro sign's 3 bytes no longer
        // fit.
        for (const char32_t ch : t.toUcs4()) {
            const QString one = QString::fromUcs4(&ch, 1);
            used += measure(one);
            if (used > left) break;
            out += one;
        }
        return out;
    }
    bool limitBytes = false;
};

Edit::Edit() : m_edit(std::make_unique<Impl>()) { m_edit->self = this; }
// Destroyed here and not left to the base class, whose destructor runs when m_edit is gone and
// virtual calls no longer reach Edit.
Edit::~Edit() { destroy(); }

bool Edit::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId, uint32_t exStyle) {
    m_edit->make(style);
    QWidget* inner = m_edit->box->widget();
    return createControl(*this, "Edit", "", style, exStyle, rect, parent, controlId, inner);
}

std::string Edit::text() const { return m_edit->box ? m_edit->box->text().toStdString() : std::string(); }

void Edit::setText(const std::string& text) {
    Impl& d = *m_edit;
    // Before create() there is no box, so the base class takes the text.
    if (!d.box) return Window::setText(text);
    d.quiet = true;
    // Taken before the wipe, which empties the text unseen. Setting an empty text after it changes
    // nothing in the widget, so no signal comes; a new text that isn't empty raises the signal by
    // itself.
    const bool emptied = d.password() && !d.box->text().isEmpty() && text.empty();
    if (d.password()) d.box->wipe();
    QString shown = QString::fromStdString(text);
    // As the system's edit shows it: a soft break (CR CR LF) is one line break, as CR LF is.
    if (style() & ES_MULTILINE) shown.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    d.box->setText(shown);
    if (emptied) d.changed();  // the wipe told no one
    d.quiet = false;
    // Reset after the notifications have run, so a parent's handler can't leave the edit marked as
    // modified.
    d.modify = false;
    d.hasUndo = false;
    d.typing = false;
}

void Edit::setLimitText(int limit) {
    // A negative limit counts as 0, which is no limit. Text already in the edit is not cut.
    m_edit->limit = std::max(0, limit);
    m_edit->limitBytes = false;
}

void Edit::setLimitBytes(int bytes) {
    m_edit->limit = std::max(0, bytes);
    m_edit->limitBytes = true;
}
int Edit::limitText() const { return m_edit->limit; }

// Changes only the style bit; the widget's own read-only state is set from it in applyStyle.
void Edit::setReadOnly(bool on) { modifyStyle(on ? 0 : ES_READONLY, on ? ES_READONLY : 0); }

bool Edit::getModify() const { return m_edit->modify; }
void Edit::setModify(bool on) { m_edit->modify = on; }

void Edit::setSel(int start, int end) {
    Impl& d = *m_edit;
    d.typing = false;
    const int n = int(d.box->text().size());
    // A start of -1 collapses the selection at the caret, whatever end is.
    if (start == -1) {
        const int p = d.box->position();
        d.box->select(p, p);
        return;
    }
    if (start == 0 && end == -1) start = 0, end = n;
    start = std::clamp(start, 0, n);
    // Any negative end means the end of the text: setSel(3, -1) on 8 characters selects 3 to 8. An
    // end before start is kept as given, which puts the caret on the left side.
    end = std::clamp(end < 0 ? n : end, 0, n);
    d.box->select(start, end);
}

void Edit::getSel(int& start, int& end) const {
    // Gives the ends in ascending order, so the side the caret is on is lost; caret() tells it.
    const int a = m_edit->box->anchor(), p = m_edit->box->position();
    start = std::min(a, p);
    end = std::max(a, p);
}

int Edit::caret() const { return m_edit->box->position(); }

// Checks neither read-only nor the limit; clear(), paste() and onPaste() do that before they come
// here.
void Edit::replaceSel(const std::string& text, bool canUndo) {
    Impl& d = *m_edit;
    d.typing = false;
    if (canUndo) d.snapshot();
    d.box->insert(QString::fromStdString(text));
}

void Edit::scrollCaret() { m_edit->box->ensureCaretVisible(); }
int Edit::lineCount() const { return m_edit->box->lineCount(); }
bool Edit::canUndo() const { return m_edit->hasUndo; }

// Swaps the current text and selection with the stored ones. After "ab" became "abc", the first
// call shows "ab" and stores "abc", and the next shows "abc" again. hasUndo therefore stays true.
bool Edit::undo() {
    Impl& d = *m_edit;
    if (!d.hasUndo) return false;
    const QString text = d.box->text();
    const int anchor = d.box->anchor(), position = d.box->position();
    const QString back = d.undoText;
    const int backAnchor = d.undoAnchor, backPosition = d.undoPosition;
    d.undoText = text;
    d.undoAnchor = anchor;
    d.undoPosition = position;
    d.typing = false;
    d.box->setText(back);
    d.box->select(backAnchor, backPosition);
    return true;
}

void Edit::cut() {
    if (isPasswordEdit(this)) return;
    // On a read-only edit this still copies, and clear() then returns without removing anything.
    copy();
    clear();
}

void Edit::copy() {
    if (isPasswordEdit(this)) return;
    int s = 0, e = 0;
    getSel(s, e);
    if (e > s) Clipboard::setText(m_edit->box->text().mid(s, e - s).toStdString());
}

void Edit::paste() {
    // Tested here, so an override of onPaste need not check read-only itself.
    if (!(style() & ES_READONLY)) onPaste();
}

void Edit::clear() {
    if ((style() & ES_READONLY) || m_edit->selectedLength() == 0) return;
    replaceSel("", true);
}

void Edit::onPaste() {
    std::string t = Clipboard::getText();
    // Without a line break find_first_of gives npos and the whole text is kept. A text that starts
    // with a break leaves nothing, and the paste then ends below with the selection untouched.
    if (!(style() & ES_MULTILINE)) t = t.substr(0, t.find_first_of("\r\n"));
    // Within the limit, in whole characters.
    const QString q = m_edit->fitting(QString::fromStdString(t));
    if (q.isEmpty()) return;
    replaceSel(q.toStdString(), true);
}

void Edit::onChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
    Impl& d = *m_edit;
    if (style() & ES_READONLY) return;
    // Control characters skip the limit and the undo copy here; Backspace and Enter have theirs
    // handled in onKeyDown.
    if (ch >= 0x20 && ch != 0x7F) {
        const char32_t c = char32_t(ch);
        // room() counts the selection as free, so typing over selected text works even when the
        // edit is full.
        if (d.room() < d.measure(QString::fromUcs4(&c, 1))) {
            Prompt::instance().beep(0);
            return;
        }
        // One copy serves a whole run: after typing a, b and c, a single undo removes all three.
        if (!d.typing) d.snapshot();
        d.typing = true;
    }
    Window::onChar(ch, repeat, flags);
}

void Edit::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    Impl& d = *m_edit;
    if (ctrlDown()) {
        switch (vk) {
        case 'C': copy(); return;
        case 'X': cut(); return;
        case 'V': paste(); return;
        case 'Z': undo(); return;
        // Returns before the base class sees the key, so Ctrl+A does nothing here.
        case 'A': return;
        default: break;
        }
    }
    if (vk == VK_INSERT && shiftDown()) return paste();
    if (vk == VK_DELETE && shiftDown()) return cut();
    if (vk == VK_INSERT && ctrlDown()) return copy();
    if (vk == VK_RETURN) {
        // A line break only where the edit wants it; else the key is the parent's.
        if (!(style() & ES_MULTILINE) || !(style() & ES_WANTRETURN) || d.room() < 1) return;
        if (!d.typing) d.snapshot();
        d.typing = true;
    }
    if (vk == VK_BACK || vk == VK_DELETE) {
        // Deleting joins the current run: after typing "abc" and a Backspace, undo returns to the
        // text before the "a".
        if (!d.typing) d.snapshot();
        d.typing = true;
    } else if (vk >= VK_PRIOR && vk <= VK_DOWN) {
        // The key codes from VK_PRIOR to VK_DOWN are Page Up, Page Down, End, Home and the four
        // arrows.
        d.typing = false;  // the caret moves: the next typing is a new change
    }
    Window::onKeyDown(vk, repeat, flags);
}

void Edit::onLButtonDown(uint32_t flags, Point point) {
    // A click may move the caret, so the next typed character starts a new undo step.
    m_edit->typing = false;
    Window::onLButtonDown(flags, point);
}

void Edit::onSetFocus(Window* old) {
    Window::onSetFocus(old);
    notifyParent(*this, EN_SETFOCUS);
}

void Edit::onKillFocus(Window* next) {
    Window::onKillFocus(next);
    notifyParent(*this, EN_KILLFOCUS);
}

void Edit::onDestroy() {
    Impl& d = *m_edit;
    // Comes before the base class handles the destruction. The box is null when the edit was never
    // created.
    if (d.box && d.password()) d.box->wipe();
    Window::onDestroy();
}

bool isPasswordEdit(const Window* window) {
    // A null window or one of another class gives a null pointer here, and the answer is false.
    const auto* edit = dynamic_cast<const Edit*>(window);
    return edit && (edit->style() & ES_PASSWORD) && !(edit->style() & ES_MULTILINE);
}

intptr_t Edit::onGetDlgCode() {
    // DLGC_HASSETSEL tells that the control understands EM_SETSEL, which onMessage passes to
    // setSel.
    intptr_t code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if ((style() & ES_MULTILINE) && (style() & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
    return code;
}

intptr_t Edit::onMessage(const Message& msg) {
    switch (msg.message) {
    case WM_CUT: cut(); return 0;
    case WM_COPY: copy(); return 0;
    case WM_PASTE: paste(); return 0;
    case WM_CLEAR: clear(); return 0;
    case WM_UNDO: return undo() ? 1 : 0;
    // The casts to int keep a -1 in either parameter as -1, which setSel treats specially.
    case EM_SETSEL: setSel(int(msg.wParam), int(msg.lParam)); return 0;
    default: return Window::onMessage(msg);
    }
}

void Edit::onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) {
    Impl& d = *m_edit;
    const uint32_t s = style();
    // The XOR leaves the bits that changed. Only ES_MULTILINE needs another widget class; the
    // other styles are applied to the existing one.
    if (!((s ^ oldStyle) & ES_MULTILINE)) {
        d.applyStyle(s, exStyle());
        return;
    }
    (void)oldExStyle;
    // Re-created with the other widget, its state kept.
    const QString text = d.box->text();
    const int anchor = d.box->anchor(), position = d.box->position();
    const bool focused = Window::focus() == this;
    // Kept until the new widget is in place, because it holds the only pointer here to the old
    // widget.
    std::unique_ptr<Box> old = std::move(d.box);
    d.make(s);
    QWidget* inner = d.box->widget();
    inner->setParent(impl().widget);
    impl().widget->setFocusProxy(inner);
    impl().inner = inner;
    inner->setFont((font() ? *font() : System::defaultFont()).impl().font);
    // Carrying the text over is not an edit by the user, so the modify flag keeps its value.
    d.quiet = true;
    d.box->setText(text);
    d.quiet = false;
    // Comes after setText, which resets the cursor.
    d.box->select(anchor, position);
    delete old->widget();
    impl().placeWidget();
    // Qt hides a widget when its parent is set, so it must be shown explicitly, and before it
    // takes the focus.
    inner->show();
    if (focused) inner->setFocus();
}

}  // namespace ovui
