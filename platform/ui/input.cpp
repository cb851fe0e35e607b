// The one application-wide input filter: key and mouse events headed to our windows become
// messages that pass the input hook, the pre-translate walk and dispatch, with the window system's
// rules for characters, double clicks, capture, activation, focus, cursors and context help.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <cstdlib>
#include <utility>

#include "platform/ui/keys.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_internal.h"

namespace ovui {

namespace {

uint32_t tick() { return TimerService::instance().clock().tickCount(); }

void noteModifiers(Qt::KeyboardModifiers mods) {
    UiState& s = ui();
    s.shift = mods & Qt::ShiftModifier;
    s.control = mods & Qt::ControlModifier;
    s.alt = mods & Qt::AltModifier;
}

// Delivers with the platform event at hand for the window's default processing.
bool deliverWithEvent(Message& m, QEvent* event) {
    Window* w = Window::fromId(m.hwnd);
    if (w) w->impl().currentEvent = event;
    const bool dispatched = deliverRetrieved(m, true);
    if (Window::isWindow(m.hwnd)) w->impl().currentEvent = nullptr;
    return dispatched;
}

bool enabledChain(const Window* w) {
    for (; w; w = w->parent())
        if (!w->isEnabled()) return false;
    return true;
}

// Each character of text as WM_CHAR (WM_SYSCHAR) to the window, with a platform event of that
// character alone for its default processing.
void deliverChars(WindowId id, const QString& text, Qt::KeyboardModifiers mods, bool sys, intptr_t lParam,
                  uint32_t time, bool autoRepeat) {
    const Point pt = system().cursorPos();
    for (const char32_t ch : text.toUcs4()) {
        if (ch == 0 || !Window::isWindow(id)) return;
        const QString one = QString::fromUcs4(&ch, 1);
        QKeyEvent charOnly(QEvent::KeyPress, Qt::Key_unknown, mods, one, autoRepeat);
        Message c{id, sys ? WM_SYSCHAR : WM_CHAR, uintptr_t(ch), lParam, time, pt};
        deliverWithEvent(c, &charOnly);
    }
}

void handleKey(Window* receiver, QKeyEvent* ke) {
    UiState& s = ui();
    const bool press = ke->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = ke->modifiers();
    noteModifiers(mods);
    // The modifier keys themselves: the state during their own message.
    if (ke->key() == Qt::Key_Shift) s.shift = press;
    if (ke->key() == Qt::Key_Control) s.control = press;
    if (ke->key() == Qt::Key_Alt) s.alt = press;
    const uint32_t scan = ke->nativeScanCode();
    const uint32_t vk = virtualKey(ke->key(), uint32_t(mods.toInt()), scan);
    if (press && vk == VK_PAUSE) s.pausePressed = true;
    if (s.dropKeys) return;
    if (s.contextHelp) {
        // Escape ends the mode without help; nothing else is translated meanwhile.
        if (press && vk == VK_ESCAPE) Application::exitContextHelpMode();
        return;
    }
    Window* target = s.focus && Window::isWindow(s.focus->id()) ? s.focus : receiver;
    if (!enabledChain(target)) return;  // as for the mouse: nothing reaches a disabled window
    if (vk == 0) {
        // A key of another layout (ü, ß, €) has no virtual key: its text still comes as characters.
        if (press && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
            deliverChars(target->id(), ke->text(), mods, false, 1, tick(), ke->isAutoRepeat());
        return;
    }
    const bool alt = mods & Qt::AltModifier;
    const bool sys = (alt && vk != VK_MENU) || vk == VK_F10 || (vk == VK_MENU && press);
    uint32_t message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    intptr_t lParam = 1 | intptr_t(scan & 0xFF) << 16;
    if (isExtendedKey(vk, scan)) lParam |= KF_EXTENDED;
    if (alt) lParam |= KF_ALTDOWN;
    if (!press) lParam |= KF_REPEAT | KF_UP;
    else if (ke->isAutoRepeat()) lParam |= KF_REPEAT;
    if (press && !ke->isAutoRepeat()) {
        const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier));
        s.menuKey = plain && (vk == VK_MENU || (vk == VK_F10 && !alt)) ? vk : 0;
    }
    const WindowId id = target->id();
    Message m{id, message, vk, lParam, tick(), system().cursorPos()};
    const QString text = ke->text();
    // The key's own handling without its character, which follows as its own message.
    QKeyEvent keyOnly(ke->type(), ke->key(), mods, ke->nativeScanCode(), ke->nativeVirtualKey(),
                      ke->nativeModifiers(), QString(), ke->isAutoRepeat());
    const bool dispatched = deliverWithEvent(m, &keyOnly);
    if (!press || !dispatched || text.isEmpty() || !Window::isWindow(id)) return;
    deliverChars(id, text, mods, sys, lParam, m.time, ke->isAutoRepeat());
}

// Text typed or composed by an input method: its characters take the road of typed ones; the
// widget keeps only the composition in progress.
bool handleInputMethod(Window* receiver, QObject* object, QInputMethodEvent* ie) {
    UiState& s = ui();
    if (ie->commitString().isEmpty()) return false;
    if (s.dropKeys || s.contextHelp) return true;
    Window* target = s.focus && Window::isWindow(s.focus->id()) ? s.focus : receiver;
    if (!enabledChain(target)) return true;
    const QPointer<QObject> guard(object);
    deliverChars(target->id(), ie->commitString(), Qt::NoModifier, false, 1, tick(), false);
    if (guard && !ie->preeditString().isEmpty()) {
        QInputMethodEvent rest(ie->preeditString(), ie->attributes());
        const bool outer = std::exchange(s.forwarding, true);
        QCoreApplication::sendEvent(guard, &rest);
        s.forwarding = outer;
    }
    return true;
}

void contextHelpClick(Point screen) {
    uint32_t context = 0;
    for (Window* w = windowFromScreenPoint(screen); w && !context; w = w->parent()) {
        const Point p = w->screenToClient(screen);
        context = uint32_t(w->sendMessage(WM_HELPHITTEST, 0, makeLParam(p.x, p.y)));
    }
    Application::exitContextHelpMode();
    if (context) Help::instance().showContext(context);
}

bool g_swallowRelease = false;

void handleMouse(Window* receiver, QMouseEvent* me) {
    UiState& s = ui();
    const QEvent::Type type = me->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    noteModifiers(me->modifiers());
    s.lbutton = me->buttons() & Qt::LeftButton;
    s.rbutton = me->buttons() & Qt::RightButton;
    const QPoint g = me->globalPosition().toPoint();
    const Point screen{g.x(), g.y()};
    const Qt::MouseButton button = me->button();
    if (press) s.menuKey = 0;
    if (button != Qt::LeftButton && button != Qt::RightButton && (press || release)) return;

    if (s.contextHelp && press && button == Qt::LeftButton) {
        // The click is not delivered: it asks for help.
        g_swallowRelease = true;
        contextHelpClick(screen);
        return;
    }
    if (release && g_swallowRelease) {
        g_swallowRelease = false;
        return;
    }

    // A control's press grab lasts while a button is down: its release may have gone to a
    // platform window (the list a drop-down opened), so a press or move with no other button
    // held finds it over.
    const Qt::MouseButtons held = me->buttons() & (Qt::LeftButton | Qt::RightButton);
    if (s.captureIsImplicit && !release && (press ? (held & ~button) == Qt::NoButton : held == Qt::NoButton))
        endImplicitCapture();
    Window* target = nullptr;
    if (s.capture && Window::isWindow(s.capture->id())) target = s.capture;
    else target = windowFromScreenPoint(screen);
    if (!target && press) target = receiver;
    if (!target || !enabledChain(target)) return;

    if (press) {
        Window* top = target->topLevel();
        if (top != s.active) top->activate();
        if (!Window::isWindow(target->id())) return;
        childActivateChain(target);
        if (!Window::isWindow(target->id())) return;
        if (target->isControl()) {
            target->setFocus();
            // The control's press grab stands for the capture its counterpart takes.
            if (!s.capture) {
                s.capture = target;
                s.captureIsImplicit = true;
            }
        }
    }
    if (!Window::isWindow(target->id())) return;
    const Point client = target->screenToClient(screen);
    uintptr_t flags = 0;
    if (s.lbutton) flags |= MK_LBUTTON;
    if (s.rbutton) flags |= MK_RBUTTON;
    if (s.shift) flags |= MK_SHIFT;
    if (s.control) flags |= MK_CONTROL;
    const uint32_t now = tick();
    uint32_t message = WM_MOUSEMOVE;
    if (press) {
        const uint32_t down = button == Qt::LeftButton ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        const System& sys = system();
        const bool second = s.lastPressMessage == down && s.lastPressWindow == target->id() &&
                            now - s.lastPressTime <= sys.doubleClickTime() &&
                            std::abs(screen.x - s.lastPressPoint.x) <= sys.metric(SM_CXDOUBLECLK) / 2 &&
                            std::abs(screen.y - s.lastPressPoint.y) <= sys.metric(SM_CYDOUBLECLK) / 2;
        message = second ? down + 2 : down;  // the double-click message follows the up
        s.lastPressMessage = second ? 0 : down;
        s.lastPressTime = now;
        s.lastPressWindow = target->id();
        s.lastPressPoint = screen;
    } else if (release) {
        message = button == Qt::LeftButton ? WM_LBUTTONUP : WM_RBUTTONUP;
    } else {
        updateCursorForMove(target);
        if (!Window::isWindow(target->id())) return;
    }
    Message m{target->id(), message, flags, makeLParam(client.x, client.y), now, screen};
    deliverWithEvent(m, me);
    if (release && s.captureIsImplicit && !s.lbutton && !s.rbutton) endImplicitCapture();
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Close && object->isWindowType())
            return userClose(static_cast<QWindow*>(object), event);
        if (!object->isWidgetType() || ui().forwarding || !ours(event->type())) return false;
        Window* w = findWindow(static_cast<QWidget*>(object));
        if (!w) return false;
        QObject* outer = std::exchange(ui().eventReceiver, object);
        const bool consumed = filter(w, event);
        ui().eventReceiver = outer;
        return consumed;
    }

private:
    // The window system's close of a top-level window (its close box): WM_CLOSE asks ours, which
    // decides; the platform hides nothing itself.
    static bool userClose(QWindow* window, QEvent* event) {
        if (!event->spontaneous()) return false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != window) continue;
            Window* w = windowOfWidget(top);
            if (!w) return false;
            event->ignore();
            w->postMessage(WM_CLOSE);
            return true;
        }
        return false;
    }

    static bool ours(QEvent::Type type) {
        switch (type) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::Close: return true;
        default: return false;
        }
    }

    static bool filter(Window* w, QEvent* event) {
        QObject* object = ui().eventReceiver;
        switch (event->type()) {
        case QEvent::ShortcutOverride: event->accept(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: handleKey(w, static_cast<QKeyEvent*>(event)); return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: handleMouse(w, static_cast<QMouseEvent*>(event)); return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut: return !w->isControl();
        case QEvent::ContextMenu: return true;
        case QEvent::InputMethod: return handleInputMethod(w, object, static_cast<QInputMethodEvent*>(event));
        case QEvent::Close:
            // The layer closes its windows itself: the platform's own closes of them are refused.
            if (windowOfWidget(static_cast<QWidget*>(object)) != w || !w->impl().widget->isWindow()) return false;
            event->ignore();
            return true;
        default: return false;
        }
    }
};

}  // namespace

void endImplicitCapture() {
    UiState& s = ui();
    if (!s.captureIsImplicit) return;
    s.capture = nullptr;
    s.captureIsImplicit = false;
}

void installInputFilter() {
    // One per platform application, which owns it.
    static QPointer<InputFilter> filter;
    if (filter || !QApplication::instance()) return;
    filter = new InputFilter;
    filter->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
}

}  // namespace ovui
