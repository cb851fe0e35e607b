/*
 * Helpers shared by the standard controls: they create a window with a platform widget inside,
 * report to the parent, take over its colours and search rows by text. signalContext() makes its
 * object on first use, so signals can be connected before createControl() runs. The row functions
 * know nothing of windows and read the texts through a callback.
 */
#include "platform/ui/controls_internal.h"

namespace ovui {

bool createControl(Window& w, const char* className, const std::string& text, uint32_t style,
                   uint32_t exStyle, const Rect& rect, Window* parent, uint32_t controlId, QWidget* inner) {
    Window::Impl& d = w.impl();
    // inner belongs to this function from the call on: it is deleted here, or else becomes a child
    // of the window's widget.
    if (!parent || !parent->impl().widget) {
        delete inner;
        return false;
    }
    d.widget = new WindowWidget(&w, parent->impl().widget);
    if (inner) {
        inner->setParent(d.widget);
        inner->setFont(System::defaultFont().impl().font);
        d.widget->setFocusProxy(inner);
        d.inner = inner;
    }
    CreateParams p;
    p.className = className;
    p.text = text;
    p.style = style | WS_CHILD;
    p.exStyle = exStyle;
    p.rect = rect;
    p.parent = parent;
    p.controlId = controlId;
    p.background = System::sysColor(COLOR_BTNFACE);
    if (!w.create(p)) return false;
    if (inner) inner->show();
    d.placeWidget();
    return true;
}

QObject* signalContext(Window& w) {
    std::unique_ptr<QObject>& c = w.impl().signalContext;
    if (!c) c = std::make_unique<QObject>();
    return c.get();
}

void notifyParent(Window& w, uint32_t code) {
    if (Window* p = w.parent()) p->sendMessage(WM_COMMAND, makeWParam(w.controlId(), code), intptr_t(w.id()));
}

void refreshPalette(Window& w, QWidget* widget, int ctlType) {
    const ColorSpec spec = w.askCtlColor(ctlType);
    QPalette pal = widget->palette();
    const QColor text = toQColor(spec.text);
    // A hollow brush has no colour of its own, so the text background stands in.
    const QColor base = spec.brush.isHollow() ? toQColor(spec.bk) : toQColor(spec.brush.color());
    // Setting a palette schedules a repaint, and this runs from paint handlers, so an unchanged
    // palette must be left alone.
    if (pal.color(QPalette::Text) == text && pal.color(QPalette::Base) == base &&
        pal.color(QPalette::WindowText) == text)
        return;
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::Window, base);
    widget->setPalette(pal);
}

int findRow(int count, int startAfter, const std::function<QString(int)>& textAt, const QString& q, bool prefix) {
    for (int k = 1; k <= count; ++k) {
        // With three rows, startAfter 1 visits 2, 0, 1 and -1 visits 0, 1, 2. Adding count keeps
        // the row from being negative when startAfter is below -1.
        const int i = ((startAfter + k) % count + count) % count;
        const QString t = textAt(i);
        if (prefix ? t.startsWith(q, Qt::CaseInsensitive) : t.compare(q, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int sortedPosition(int count, const std::function<QString(int)>& textAt, const QString& q) {
    int at = 0;
    while (at < count && textAt(at).compare(q, Qt::CaseInsensitive) <= 0) ++at;
    return at;
}

}  // namespace ovui
