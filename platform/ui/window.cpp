/*
 * Runs message-driven windows on top of Qt widgets. A Window keeps its style, rectangle, children
 * and z-order in its Impl while a widget shows it, and changes on either side are carried over to
 * the other. Paints and state changes go out as messages addressed by window id, and windowProc
 * turns them into calls of virtual handlers. A handler may destroy its window, so the code often
 * keeps an id across a send and checks it afterwards. Focus, capture and activation live in the
 * shared UiState, which is updated before the windows concerned are told.
 */
#include "platform/ui/window.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/resource.h"
#include "platform/ui/painter.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_internal.h"

namespace ovui {

// ---- registry (the posted queue asks isWindow from any thread)

namespace {
// Guards g_windows and g_nextId. The two containers below the id counter are read and written
// without it, so they must stay on the UI thread.
std::mutex g_registryMutex;
std::unordered_map<WindowId, Window*> g_windows;
// Ids count upwards and are not handed out again, so an id kept after its window has gone finds
// nothing instead of some newer window.
WindowId g_nextId = 0x1000;
std::unordered_map<const QWidget*, Window*> g_byWidget;  // UI thread only
std::vector<Window*> g_topLevels;                         // from the top of the z-order

void removeFrom(std::vector<Window*>& list, Window* w) {
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}
}  // namespace

WindowId registerWindow(Window* w) {
    std::lock_guard lock(g_registryMutex);
    WindowId id = g_nextId++;
    g_windows[id] = w;
    return id;
}

void unregisterWindow(WindowId id) {
    std::lock_guard lock(g_registryMutex);
    g_windows.erase(id);
}

// The lock covers the lookup, not the use of the result. Windows are destroyed on the UI thread,
// so another thread must not hold on to the pointer; isWindow is the question it can ask.
Window* Window::fromId(WindowId id) {
    std::lock_guard lock(g_registryMutex);
    auto it = g_windows.find(id);
    return it == g_windows.end() ? nullptr : it->second;
}

bool Window::isWindow(WindowId id) {
    std::lock_guard lock(g_registryMutex);
    return g_windows.count(id) != 0;
}

// A copy, so the caller's walk is not upset when a window is created, destroyed or restacked
// meanwhile. The pointers in it can still go stale if handlers run during the walk.
std::vector<Window*> topLevelWindows() { return g_topLevels; }

Window* findWindow(const QWidget* widget) {
    // The table is asked before the isWindow test because a top-level window's own widget is a
    // platform window too and would otherwise be turned away.
    for (; widget; widget = widget->parentWidget()) {
        auto it = g_byWidget.find(widget);
        if (it != g_byWidget.end()) return it->second;
        // The platform's own windows (popups, menus, boxes) and a frame's menu bar are not ours,
        // whoever their parent is.
        if (widget->isWindow() || widget->inherits("QMenuBar")) return nullptr;
    }
    return nullptr;
}

Window* windowOfWidget(const QWidget* widget) {
    auto it = g_byWidget.find(widget);
    return it == g_byWidget.end() ? nullptr : it->second;
}

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
// QRect's right() is left + width - 1, while Rect's right edge lies just outside. With left 10 and
// width 5, QRect gives 14 and Rect needs 15, so the edges are built from the width and height.
Rect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

Rect Rect::intersect(const Rect& o) const {
    // For rectangles that do not meet, the larger left can exceed the smaller right: 0..10 and
    // 20..30 give left 20 and right 10. Such a result is replaced by the zero rectangle, so
    // callers never see inverted edges.
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.isEmpty() ? Rect{} : r;
}

// ---- the widget

WindowWidget::WindowWidget(Window* w, QWidget* parent) : QWidget(parent), owner(w) {
    // Moves must arrive with no button down as well, for cursors and tips. Qt may not move the
    // focus by itself, since setFocus keeps UiState in step, and it paints no background because
    // WM_ERASEBKGND does.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

WindowWidget::~WindowWidget() {
    // Destroyed by the platform with its parent: the window goes too, without deleting us again.
    if (Window* w = owner) {
        owner = nullptr;
        w->impl().widget = nullptr;
        w->destroy();
    }
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    Window* w = owner;
    if (!w) return;
    Window::Impl& d = w->impl();
    const QRegion region = event->region();
    // Pixels in the region that were not in d.invalid were exposed by the platform, not asked for
    // through invalidate, and their old content is unknown; they force an erase. This has to be
    // worked out before the next line takes the region out of d.invalid.
    const bool erase = d.eraseRequested || !(region - d.invalid).isEmpty();
    d.invalid -= region;
    // The request outlives a partial paint: while some invalid area remains, the paint that covers
    // it still has to erase.
    if (d.invalid.isEmpty()) d.eraseRequested = false;

    QPainter qp(this);
    const Rect e = d.edges();
    const int wd = width(), ht = height();
    const uint32_t style = d.style;
    int inset = 0;
    // Draws a ring one pixel wide and moves inset inwards, so successive calls nest. The rings
    // must fill the widths that edges() reserves from the system metrics, or the client area would
    // leave a gap or cover the frame.
    auto frame = [&](QColor topLeft, QColor bottomRight) {
        qp.fillRect(inset, inset, wd - 2 * inset, 1, topLeft);
        qp.fillRect(inset, inset, 1, ht - 2 * inset, topLeft);
        qp.fillRect(inset, ht - inset - 1, wd - 2 * inset, 1, bottomRight);
        qp.fillRect(wd - inset - 1, inset, 1, ht - 2 * inset, bottomRight);
        ++inset;
    };
    if (d.decoratedByWindowSystem()) {
        // the window system draws the frame
    } else if (style & WS_THICKFRAME) {
        const int n = system().metric(SM_CXFRAME);
        for (int i = 0; i < n; ++i) frame(QColor(192, 192, 192), QColor(192, 192, 192));
    } else if (style & WS_BORDER) {
        frame(Qt::black, Qt::black);
    }
    if (d.exStyle & WS_EX_CLIENTEDGE) {
        frame(QColor(128, 128, 128), QColor(255, 255, 255));
        frame(QColor(64, 64, 64), QColor(192, 192, 192));
    }
    const QRect client(e.left, e.top, wd - e.left - e.right, ht - e.top - e.bottom);
    // Room above the client area beyond the rings drawn so far means a caption or extra edges,
    // which onNcPaint fills. Its painter works in widget coordinates over the whole widget, since
    // the client clip and translation are set further down.
    if (e.top > inset) {
        auto nc = std::make_unique<Painter::Impl>();
        nc->painter = &qp;
        nc->clip = QRect(0, 0, wd, ht);
        Painter ncPainter(std::move(nc));
        WindowAccess::ncPaint(*w, ncPainter);
        if (!Window::isWindow(w->id())) return;
    }
    if (client.isEmpty()) return;
    qp.setClipRegion(region.intersected(client));
    qp.translate(e.left, e.top);

    // The platform painter is shifted to the client origin, so the region is shifted back by the
    // same amount. With edges of 2, the widget's pixel (2, 2) becomes client (0, 0) in both.
    Painter painter(Painter::Impl::make(&qp, region.intersected(client).translated(-e.left, -e.top),
                                        d.font ? *d.font : System::defaultFont()));
    // Taken before the sends because the erase handler may destroy the window; WM_PAINT then has
    // no one to go to. The painter travels as a pointer in wParam and is good for these two calls
    // only, so a handler must not keep it.
    const WindowId id = w->id();
    if (erase) ovui::sendMessage(id, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&painter), 0);
    if (Window::isWindow(id)) ovui::sendMessage(id, WM_PAINT, reinterpret_cast<uintptr_t>(&painter), 0);
}

void WindowWidget::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

bool WindowWidget::ShowRepaint::drop(QEvent* event) {
    // The flag is reset only when the event is an UpdateLater, as the left side is tested first.
    // Other events between the show and its late repaint leave it standing, and a second
    // UpdateLater passes through.
    return event->type() == QEvent::UpdateLater && std::exchange(m_pending, false);
}

bool WindowWidget::event(QEvent* event) {
    if (m_showRepaint.drop(event)) return true;
    const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    const bool handled = QWidget::event(event);
    // Asked after the base class has handled the event, when the widget's geometry is settled. The
    // owner is read again here because that handling may have let go of the window.
    if (geometry && owner) followWindowSystem(*owner);
    return handled;
}

void followWindowSystem(Window& w) {
    Window::Impl& d = w.impl();
    if (!d.alive || d.parent || !d.widget || !d.widget->isWindow()) return;
    // Where the window system put the window (a window manager moves, sizes and maximises
    // top-level windows on its own), never where it was asked to go.
    const Rect r = fromQRect(d.widget->geometry());
    // An event that brings nothing new ends here, so a size already recorded in d.rect does not
    // send WM_SIZE a second time. A plain move below updates the rectangle without a message.
    if (r == d.rect) return;
    const bool resized = r.size() != d.rect.size();
    d.rect = r;
    if (!resized) return;
    if (d.inner) d.placeWidget();
    const Rect client = w.clientRect();
    ovui::sendMessage(d.id, WM_SIZE, 0, makeLParam(client.right, client.bottom));
}

void setTransientOwner(Window& w, const Window* owner) {
    QWidget* widget = w.impl().widget;
    const Window* top = owner ? owner->topLevel() : nullptr;
    if (!widget || !widget->isWindow() || !top || top == &w || !top->impl().widget) return;
    // Kept as an id, so an owner that has gone is looked up as null. applyStyle uses it to set the
    // link again each time the window is about to be shown.
    w.impl().owner = top->id();
    // The window manager keeps the window above its owner and moves it with it: a dialog's type
    // and its owner as transient parent.
    if ((widget->windowFlags() & Qt::WindowType_Mask) == Qt::Window) {
        // setWindowFlags hides a visible widget, so the state is noted here and the widget shown
        // again afterwards. The flags are built afresh, and only stay-on-top is carried over from
        // the old ones.
        const bool shown = widget->isVisible();
        Qt::WindowFlags flags = (widget->windowFlags() & Qt::WindowStaysOnTopHint) | Qt::Dialog;
        // Its title bar has the buttons of its style: a close box with a system menu, no others.
        const uint32_t style = w.impl().style;
        if ((style & WS_CAPTION) == WS_CAPTION) {
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        widget->setWindowFlags(flags);
        if (shown) widget->show();
    }
    // winId() makes the platform create the native window. Before that windowHandle() is null, and
    // there would be nothing to hang the transient parent on, on either side.
    widget->winId();
    top->impl().widget->winId();
    if (QWindow* handle = widget->windowHandle()) handle->setTransientParent(top->impl().widget->windowHandle());
}

void WindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_showRepaint.shown(*this);
}

// ---- private state

bool Window::Impl::decoratedByWindowSystem() const { return !parent && (style & WS_CAPTION) == WS_CAPTION; }

// Frame and client edge add up on all four sides, while the caption counts at the top only. A
// child with a border of 1 and a client edge of 2 gets 3 all round, and with a caption of 18 its
// top edge is 21. A thick frame replaces the plain border, and a caption needs the whole
// WS_CAPTION mask set.
Rect Window::Impl::edges() const {
    int n = 0;
    int caption = 0;
    // A top-level window with a caption has the window system's title bar and frame around it:
    // none of ours inside.
    if (!decoratedByWindowSystem()) {
        if (style & WS_THICKFRAME) n += system().metric(SM_CXFRAME);
        else if (style & WS_BORDER) n += system().metric(SM_CXBORDER);
        caption = (style & WS_CAPTION) == WS_CAPTION ? system().metric(SM_CYCAPTION) : 0;
    }
    if (exStyle & WS_EX_CLIENTEDGE) n += system().metric(SM_CXEDGE);
    return {n + extraEdges.left, n + caption + extraEdges.top, n + extraEdges.right, n + extraEdges.bottom};
}

void Window::Impl::placeWidget() {
    if (!widget) return;
    // The inner widget lies in this widget's coordinates, so only this window's own edges count.
    // The sizes stop at 0 when the edges take up more than the window has.
    if (inner) {
        const Rect e = edges();
        inner->setGeometry(e.left, e.top, std::max(0, rect.width() - e.left - e.right),
                           std::max(0, rect.height() - e.top - e.bottom));
    }
    if (parent) {
        // A child's rect is relative to its parent's client area, but its widget is placed
        // relative to the parent's widget, so the parent's edges are added. With parent edges of 2
        // and 20, a child at (10, 10) has its widget at (12, 30).
        Rect e = parent->impl().edges();
        widget->setGeometry(toQRect(rect.offset(e.left, e.top)));
    } else {
        // A top-level window's place is its window-system frame's: the title bar a window
        // manager adds goes inside the place asked for, not above it.
        widget->resize(rect.width(), rect.height());
        widget->move(rect.left, rect.top);
        // Once the window lives, the rectangle records what the widget really got, which may
        // differ from what was asked.
        if (alive) rect = fromQRect(widget->geometry());
    }
}

void Window::Impl::restack() {
    // The list runs from the top of the z-order down. Raising from its end to its start leaves the
    // first window raised last, and so on top.
    const std::vector<Window*>& list = parent ? parent->impl().children : g_topLevels;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (QWidget* qw = (*it)->impl().widget) qw->raise();
}

// The new styles are already stored when this runs; the arguments are the old ones, and the
// differences decide what is done. Visibility comes before the edges, and the WM_SHOWWINDOW
// handler may end the window, which is why the rest is conditional.
void Window::Impl::applyStyle(uint32_t oldStyle, uint32_t oldExStyle) {
    if (!widget) return;
    const bool visible = style & WS_VISIBLE;
    if (!parent && ((exStyle ^ oldExStyle) & WS_EX_TOPMOST)) {
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, exStyle & WS_EX_TOPMOST);
        // The widget hides when its window flags change.
        widget->setVisible(visible);
    }
    // The second test compares the widget's own show state with the style, so a widget that was
    // shown or hidden without a style change is also brought back into line.
    if (((style ^ oldStyle) & WS_VISIBLE) || widget->isVisibleTo(widget->parentWidget()) != visible) {
        // The platform takes a window's owner as it maps it.
        if (visible && !parent && owner) setTransientOwner(*self, Window::fromId(owner));
        widget->setVisible(visible);
    }
    if ((style ^ oldStyle) & WS_VISIBLE) {
        ovui::sendMessage(id, WM_SHOWWINDOW, visible, 0);
        if (!alive || !widget) return;
    }
    widget->setEnabled(!(style & WS_DISABLED));
    const uint32_t edgeBits = WS_BORDER | WS_THICKFRAME | WS_CAPTION;
    if (((style ^ oldStyle) & edgeBits) || ((exStyle ^ oldExStyle) & WS_EX_CLIENTEDGE)) {
        // The children's rectangles stay the same, but their widgets are offset by this window's
        // edges, so they have to be placed again when the edges change.
        for (Window* c : children) c->impl().placeWidget();
        placeWidget();
        Rect client = self->clientRect();
        ovui::sendMessage(id, WM_SIZE, 0, makeLParam(client.right, client.bottom));
        widget->update();
    }
    if ((exStyle ^ oldExStyle) & (WS_EX_RTLREADING | WS_EX_RIGHT))
        widget->update();
}

// ---- creation and destruction

Window::Window() : m_impl(std::make_unique<Impl>()) { m_impl->self = this; }

// By now the derived part of the object is gone, so messages sent by this destroy reach the Window
// versions of the handlers. A class that relies on its own onDestroy has to be destroyed before
// its destructor ends.
Window::~Window() {
    // The object goes now: its window cannot wait on a loop any longer.
    m_impl->ending = true;
    if (m_impl->alive && !m_impl->destroying) destroy();
}

// Returns false if the window already lives, if the parent does not, or if a handler ended the
// window on the way. The id, the tables and the tree entry must be in place before WM_CREATE,
// because its handler may already create children, send messages or ask for rectangles.
bool Window::create(const CreateParams& p) {
    Impl& d = *m_impl;
    if (d.alive) return false;
    if (p.parent && !p.parent->impl().alive) return false;
    d.className = p.className.empty() ? kDefaultClassName : p.className;
    d.text = p.text;
    d.style = p.style;
    d.exStyle = p.exStyle;
    d.rect = p.rect;
    d.parent = p.parent;
    d.controlId = p.controlId;
    d.background = p.background;
    d.cursor = p.cursor;
    d.deleted = false;
    // A widget that is already set is kept, so a class can supply its own before calling this.
    if (!d.widget) d.widget = new WindowWidget(this, p.parent ? p.parent->impl().widget : nullptr);
    if (p.parent && paintsWholeArea()) d.widget->setAttribute(Qt::WA_OpaquePaintEvent);
    if (!p.parent) {
        d.widget->setWindowTitle(QString::fromStdString(p.text));
        if (p.exStyle & WS_EX_TOPMOST) d.widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    installInputFilter();
    ensureDispatcher();
    d.id = registerWindow(this);
    d.alive = true;
    g_byWidget[d.widget] = this;
    // A new window goes to the bottom of its siblings.
    if (p.parent) {
        p.parent->impl().children.push_back(this);
        // Put behind its siblings' widgets, to match the place at the end of the list.
        d.widget->lower();
    } else {
        g_topLevels.push_back(this);
    }
    d.placeWidget();
    // A handler that answers -1 refuses the creation. One that destroys the window instead is
    // caught by the alive test below, and the same test follows WM_SIZE.
    if (ovui::sendMessage(d.id, WM_CREATE, 0, 0) == -1) {
        destroy();
        return false;
    }
    if (!d.alive) return false;
    Rect client = clientRect();
    ovui::sendMessage(d.id, WM_SIZE, 0, makeLParam(client.right, client.bottom));
    if (!d.alive) return false;
    // With 0 as the old style, every style bit that is set counts as a change: a visible window is
    // shown now, and one with a border gets a second WM_SIZE. The extended style is passed
    // unchanged, since topmost was applied to the widget above.
    d.applyStyle(0, p.exStyle);
    return d.alive;
}

namespace {
void collectPreOrder(Window* w, std::vector<WindowId>& out) {
    // A window comes before its children, in z-order. Ids are collected instead of pointers
    // because handlers called for this list may delete windows further along in it.
    out.push_back(w->id());
    for (Window* c : w->impl().children) collectPreOrder(c, out);
}

void teardown(Window* w) {
    Window::Impl& d = w->impl();
    // A copy, because each child takes itself out of d.children as it goes. Children are finished
    // before their parent, so the parent's widget has none of theirs left when it is deleted.
    std::vector<Window*> kids = d.children;
    for (Window* c : kids) teardown(c);
    const WindowId id = d.id;
    TimerService::instance().killAll(id);
    UiState& s = ui();
    if (s.focus == w) s.focus = nullptr;
    if (s.capture == w) s.capture = nullptr;
    if (s.active == w) s.active = nullptr;
    if (d.parent) removeFrom(d.parent->impl().children, w);
    else removeFrom(g_topLevels, w);
    // Cuts the connections to the platform widget before that widget goes, so its last signals
    // find no window.
    d.signalContext.reset();
    if (d.widget) {
        g_byWidget.erase(d.widget);
        QWidget* qw = d.widget;
        const bool control = d.inner;
        d.widget = nullptr;
        d.inner = nullptr;
        // Without this the widget's destructor would take the window for one still alive and call
        // destroy on it.
        if (auto* ww = dynamic_cast<WindowWidget*>(qw)) ww->owner = nullptr;
        if (control) {
            // A control may be going from inside its platform widget's own handler (a change
            // notification whose parent destroys it, or itself): the widget goes once that
            // handler is done, out of its parent's way meanwhile.
            qw->hide();
            qw->setParent(nullptr);
            qw->deleteLater();
        } else {
            delete qw;
        }
    }
    // Gone for everyone before its last message, so a late post can never reach it.
    Message m{id, WM_NCDESTROY, 0, 0, ui().messageTime, {}};
    // The id is already unknown here, so sendMessage could not find the window; the last message
    // therefore goes straight to windowProc below. The state is reset first, so a handler sees a
    // dead window without parent or children and id() gives 0.
    unregisterWindow(id);
    d.alive = false;
    d.destroying = false;
    d.parent = nullptr;
    d.children.clear();
    d.invalid = QRegion();
    w->windowProc(m);  // may delete w
    // After windowProc both w and d may be gone, so this uses the local id and the shared state
    // alone.
    if (id == s.quitWhenGone) {
        s.quitWhenGone = 0;
        QCoreApplication::exit(0);
    }
}
}  // namespace

void Window::destroy() {
    Impl& d = *m_impl;
    // A second call does nothing, including one made by a WM_DESTROY handler during the first.
    if (!d.alive || d.destroying) return;
    if (!d.ending && deferDestroy(this)) return;
    std::vector<WindowId> order;
    collectPreOrder(this, order);
    // The whole subtree is marked before the first WM_DESTROY, so a handler that destroys one of
    // its children does not start a second teardown inside this one. The messages go to parents
    // first while the widgets still exist; teardown then works from the children up.
    for (WindowId id : order)
        if (Window* w = fromId(id)) w->impl().destroying = true;
    for (WindowId id : order) ovui::sendMessage(id, WM_DESTROY, 0, 0);
    teardown(this);
}

void Window::onNcDestroy() {
    if (m_impl->autoDelete && !m_impl->deleted) {
        // Set before the delete so that a repeated call cannot delete twice. The window is no
        // longer alive at this point, so the destructor does not start another destroy.
        m_impl->deleted = true;
        delete this;
    }
}

bool Window::autoDelete() const { return m_impl->autoDelete; }
void Window::setAutoDelete(bool on) { m_impl->autoDelete = on; }

// ---- identity and tree

WindowId Window::id() const { return m_impl->alive ? m_impl->id : 0; }
Window* Window::parent() const { return m_impl->parent; }
std::vector<Window*> Window::children() const { return m_impl->children; }

Window* Window::topLevel() const {
    const Window* w = this;
    while (w->m_impl->parent) w = w->m_impl->parent;
    return const_cast<Window*>(w);
}

bool Window::isChild(const Window* ancestor) const {
    // Starts at the parent, so a window is not its own child; grandchildren and deeper count.
    for (Window* w = m_impl->parent; w; w = w->m_impl->parent)
        if (w == ancestor) return true;
    return false;
}

Window* Window::parentFrame() const {
    for (Window* w = m_impl->parent; w; w = w->m_impl->parent)
        if (w->isFrame()) return w;
    return nullptr;
}

uint32_t Window::controlId() const { return m_impl->controlId; }
void Window::setControlId(uint32_t id) { m_impl->controlId = id; }
const std::string& Window::className() const { return m_impl->className; }

int Window::logicalDpiY() const { return m_impl->widget ? m_impl->widget->logicalDpiY() : 0; }

// Searches direct children only. If two share an id, the one higher in the z-order is found.
Window* Window::childFromControlId(uint32_t controlId) const {
    for (Window* c : m_impl->children)
        if (c->m_impl->controlId == controlId) return c;
    return nullptr;
}

std::string Window::text() const { return m_impl->text; }

void Window::setText(const std::string& text) {
    m_impl->text = text;
    // A child's text is merely stored: nothing is repainted here, so a class that draws it has to
    // invalidate itself.
    if (m_impl->widget && !m_impl->parent) m_impl->widget->setWindowTitle(QString::fromStdString(text));
}

const Font* Window::font() const { return m_impl->font; }

void Window::setFont(const Font* font, bool redraw) {
    // The pointer is kept and the font is not copied, so the caller's font must stay alive while
    // it is set. Null selects the system's default font.
    m_impl->font = font;
    // A control's platform widget draws its text in it.
    if (m_impl->inner) m_impl->inner->setFont((font ? *font : System::defaultFont()).impl().font);
    if (redraw) invalidate();
}

// ---- styles

uint32_t Window::style() const { return m_impl->style; }
uint32_t Window::exStyle() const { return m_impl->exStyle; }

void Window::modifyStyle(uint32_t remove, uint32_t add) {
    uint32_t old = m_impl->style;
    // A bit named in both arguments ends up set, because add is applied last. The new style is
    // stored before applyStyle, which reads it and compares it with the old one.
    m_impl->style = (old & ~remove) | add;
    m_impl->applyStyle(old, m_impl->exStyle);
    if (m_impl->alive) onStyleChanged(old, m_impl->exStyle);
}

void Window::modifyStyleEx(uint32_t remove, uint32_t add) {
    uint32_t old = m_impl->exStyle;
    m_impl->exStyle = (old & ~remove) | add;
    m_impl->applyStyle(m_impl->style, old);
    if (m_impl->alive) onStyleChanged(m_impl->style, old);
}

// ---- geometry

void Window::moveWindow(const Rect& rect, bool repaint) {
    setWindowPos(InsertAfter::Top, rect, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void Window::setWindowPos(InsertAfter after, const Rect& rect, uint32_t flags) {
    Impl& d = *m_impl;
    if (!d.alive) return;
    Rect r = d.rect;
    // Position and size are independent: width and height are measured from the position r has
    // now. A window at (50, 50) given the rect 10,10,110,60 with SWP_NOMOVE becomes 50,50,150,100.
    if (!(flags & SWP_NOMOVE)) r = r.offset(rect.left - r.left, rect.top - r.top);
    if (!(flags & SWP_NOSIZE)) {
        const Size least = minimumSize();
        r.right = r.left + std::max(rect.width(), least.cx);
        r.bottom = r.top + std::max(rect.height(), least.cy);
    }
    // The handler gets the last word: it sees the rectangle after the minimum size was applied and
    // may change it before it is compared and stored.
    if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) onWindowPosChanging(r);
    const bool resized = r.size() != d.rect.size();
    if (r != d.rect) {
        d.rect = r;
        d.placeWidget();
        if (resized) {
            Rect client = clientRect();
            ovui::sendMessage(d.id, WM_SIZE, 0, makeLParam(client.right, client.bottom));
            // The WM_SIZE handler may have destroyed the window, and then its place among its
            // siblings no longer exists.
            if (!d.alive) return;
        }
        if (!(flags & SWP_NOREDRAW)) invalidate();
    }
    if (!(flags & SWP_NOZORDER)) {
        std::vector<Window*>& list = d.parent ? d.parent->impl().children : g_topLevels;
        InsertAfter::Place place = after.place;
        if (!d.parent && place == InsertAfter::Topmost) modifyStyleEx(0, WS_EX_TOPMOST);
        if (!d.parent && place == InsertAfter::NoTopmost) modifyStyleEx(WS_EX_TOPMOST, 0);
        // On a child, topmost acts as top.
        if (place == InsertAfter::After && (!after.window || after.window == this ||
                                            std::find(list.begin(), list.end(), after.window) == list.end()))
            place = InsertAfter::Top;
        // The window leaves the list before the place is looked up, so the position found for
        // After is right whichever way it moves. In the list A, B, C, moving A after C first
        // leaves B, C and then gives B, C, A.
        removeFrom(list, this);
        switch (place) {
        case InsertAfter::Bottom: list.push_back(this); break;
        case InsertAfter::After:
            list.insert(std::find(list.begin(), list.end(), after.window) + 1, this);
            break;
        // Top, Topmost and NoTopmost go to the front of the list. The topmost property itself
        // lives in the extended style, and windowFromScreenPoint takes it into account when it
        // orders the windows.
        default: list.insert(list.begin(), this); break;
        }
        d.restack();
    }
    if (flags & SWP_SHOWWINDOW) modifyStyle(0, WS_VISIBLE);
    if (flags & SWP_HIDEWINDOW) modifyStyle(WS_VISIBLE, 0);
    if (!d.parent && !(flags & SWP_NOACTIVATE) && (d.style & WS_VISIBLE)) activate();
}

std::vector<Window*> Window::topLevels() { return g_topLevels; }

int Window::zIndex() const {
    const std::vector<Window*>& list = m_impl->parent ? m_impl->parent->impl().children : g_topLevels;
    auto it = std::find(list.begin(), list.end(), this);
    // 0 is the top of the z-order; -1 means the window is in no list, as before create or after
    // destroy.
    return it == list.end() ? -1 : int(it - list.begin());
}

Rect Window::windowRect() const {
    const Rect& r = m_impl->rect;
    if (!m_impl->parent) return r;
    // Goes up the tree, as clientToScreen asks the parent's windowRect in turn. For a child at (5,
    // 5) in a top-level window at (100, 100) with edges of 2, the origin is (107, 107).
    Point origin = m_impl->parent->clientToScreen(Point{r.left, r.top});
    return r.offset(origin.x - r.left, origin.y - r.top);
}

Rect Window::clientRect() const {
    Rect e = m_impl->edges();
    return {0, 0, std::max(0, m_impl->rect.width() - e.left - e.right),
            std::max(0, m_impl->rect.height() - e.top - e.bottom)};
}

Point Window::clientToScreen(Point p) const {
    Rect w = windowRect(), e = m_impl->edges();
    return {p.x + w.left + e.left, p.y + w.top + e.top};
}

Point Window::screenToClient(Point p) const {
    Rect w = windowRect(), e = m_impl->edges();
    return {p.x - w.left - e.left, p.y - w.top - e.top};
}

Rect Window::clientToScreen(const Rect& r) const {
    Point o = clientToScreen(Point{0, 0});
    return r.offset(o.x, o.y);
}

Rect Window::screenToClient(const Rect& r) const {
    Point o = clientToScreen(Point{0, 0});
    return r.offset(-o.x, -o.y);
}

void Window::mapPoints(const Window* from, const Window* to, Point* points, int count) {
    for (int i = 0; i < count; ++i) {
        // Converts through screen coordinates, where a null window on either side stands for the
        // screen itself.
        Point p = from ? from->clientToScreen(points[i]) : points[i];
        points[i] = to ? to->screenToClient(p) : p;
    }
}

void Window::show(int cmd) {
    Impl& d = *m_impl;
    if (!d.alive) return;
    switch (cmd) {
    case SW_HIDE: modifyStyle(WS_VISIBLE, 0); return;
    case SW_RESTORE:
        // Leaves the minimised state first; then the case goes on as SW_SHOW, which makes the
        // window visible and active.
        if (!d.parent && d.widget && d.widget->isMinimized()) d.widget->showNormal();
        [[fallthrough]];
    case SW_SHOW:
        modifyStyle(0, WS_VISIBLE);
        if (!d.parent) activate();
        return;
    case SW_SHOWMAXIMIZED:
        // The window system sizes it to the room its frame allows (its size events follow).
        if (!d.parent && d.widget) d.widget->setWindowState((d.widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        modifyStyle(0, WS_VISIBLE);
        if (!d.parent) {
            // Takes over the size the window system gave at once, so the activation handlers
            // already see the maximised rectangle if it is known by now.
            followWindowSystem(*this);
            activate();
        }
        return;
    // Other commands show the window without activating it.
    default: modifyStyle(0, WS_VISIBLE); return;
    }
}

bool Window::isVisible() const {
    // A window counts as visible only if it and all its ancestors are alive and have WS_VISIBLE.
    // Whether other windows cover it plays no part.
    for (const Window* w = this; w; w = w->m_impl->parent)
        if (!w->m_impl->alive || !(w->m_impl->style & WS_VISIBLE)) return false;
    return true;
}

bool Window::isIconic() const { return !m_impl->parent && m_impl->widget && m_impl->widget->isMinimized(); }

Window* Window::childWindowFromPoint(Point point) const {
    // Looks at direct children, the topmost first, and counts disabled ones too, unlike
    // windowFromScreenPoint. A point outside the client area gives null, and one on no child gives
    // this window.
    if (!clientRect().contains(point)) return nullptr;
    for (Window* c : m_impl->children)
        if ((c->m_impl->style & WS_VISIBLE) && c->m_impl->rect.contains(point)) return c;
    return const_cast<Window*>(this);
}

Window* windowFromScreenPoint(Point screen) {
    std::vector<Window*> order;
    // Topmost windows are tried before the others wherever they stand in g_topLevels; within each
    // group the z-order holds.
    for (Window* t : g_topLevels)
        if (t->exStyle() & WS_EX_TOPMOST) order.push_back(t);
    for (Window* t : g_topLevels)
        if (!(t->exStyle() & WS_EX_TOPMOST)) order.push_back(t);
    for (Window* t : order) {
        if (!t->isVisible() || !t->windowRect().contains(screen)) continue;
        Window* w = t;
        for (;;) {
            Point p = w->screenToClient(screen);
            Window* next = nullptr;
            // Goes down one level per round, with the point in the client coordinates of the
            // window reached. Hidden and disabled children are passed over, so a point on a
            // disabled control belongs to what lies behind it, a sibling or the parent.
            for (Window* c : w->impl().children)
                if (c->isVisible() && c->isEnabled() && c->impl().rect.contains(p)) {
                    next = c;
                    break;
                }
            if (!next) return w;
            w = next;
        }
    }
    return nullptr;
}

void Window::enable(bool on) { modifyStyle(on ? WS_DISABLED : 0, on ? 0 : WS_DISABLED); }
bool Window::isEnabled() const { return !(m_impl->style & WS_DISABLED); }

// ---- paint cycle

void Window::invalidate(const Rect* rect, bool erase) {
    Impl& d = *m_impl;
    if (!d.alive || !d.widget) return;
    Rect e = d.edges();
    Rect client = clientRect();
    // Clipped to the client area, so this cannot invalidate the frame. An empty result asks for no
    // paint at all.
    Rect r = rect ? rect->intersect(client) : client;
    if (r.isEmpty()) return;
    QRect qr = toQRect(r.offset(e.left, e.top));
    // Recorded here as well as in Qt, in widget coordinates: updateWindow needs to know what is
    // due, and paintEvent tells requested areas from exposures by it.
    d.invalid += qr;
    // One flag serves the whole window. If two areas are invalidated and only one asks for an
    // erase, the next paint erases everything it covers.
    if (erase) d.eraseRequested = true;
    d.widget->update(qr);
}

void Window::validate(const Rect* rect) {
    Impl& d = *m_impl;
    if (!rect) {
        d.invalid = QRegion();
        d.eraseRequested = false;
        return;
    }
    Rect e = d.edges();
    d.invalid -= toQRect(rect->offset(e.left, e.top));
    // Nothing is left to erase once the last invalid pixel is gone; without this a later
    // invalidate without erase would still erase.
    if (d.invalid.isEmpty()) d.eraseRequested = false;
}

bool Window::hasInvalidArea() const { return !m_impl->invalid.isEmpty(); }

Window::HeldPaint::HeldPaint(Window* window) {
    if (!window) return;
    Window* top = window->topLevel();
    // Counted on the top-level window, so the hold covers every window under it, and scopes can
    // nest. The id is kept instead of the pointer because the window may be destroyed before the
    // scope ends.
    ++top->m_impl->paintsHeld;
    m_top = top->id();
}

Window::HeldPaint::~HeldPaint() {
    if (Window* top = m_top ? fromId(m_top) : nullptr) --top->m_impl->paintsHeld;
}

void Window::updateWindow() {
    Impl& d = *m_impl;
    // Paints now what invalidate has left for later; with nothing invalid, or while an ancestor is
    // hidden, there is nothing to do.
    if (!d.widget || d.invalid.isEmpty() || !isVisible()) return;
    // The widget waits for its paint already (invalidate).
    if (topLevel()->m_impl->paintsHeld > 0) return;
    const QWindow* handle = d.widget->window()->windowHandle();
    if (handle && handle->isExposed()) {
        d.widget->repaint(d.invalid);
        return;
    }
    // A real display shows a new window only once the server has mapped it, and the platform
    // drops a repaint until then. The handlers run now all the same, on an image, as they would
    // on the screen; the first exposure paints the whole window again.
    const QRect bound = d.invalid.boundingRect();
    // Sized to the bounds of the invalid region and thrown away afterwards. What counts is that
    // rendering runs paintEvent, and with it the erase and paint handlers and the update of
    // d.invalid.
    QImage image(bound.size(), QImage::Format_ARGB32_Premultiplied);
    d.widget->render(&image, QPoint(), d.invalid, QWidget::DrawChildren);
}

// ---- focus, activation, capture

void Window::setFocus() {
    if (!m_impl->alive) return;
    UiState& s = ui();
    // Activation runs handlers that may themselves set the focus, which is why the current focus
    // is read after it and compared again after the child frames have been told.
    if (topLevel() != s.active && (topLevel()->style() & WS_VISIBLE)) topLevel()->activate();
    if (s.focus == this) return;
    const WindowId self = id();
    childActivateChain(this);
    if (!isWindow(self)) return;
    Window* old = s.focus;
    if (old == this) return;
    // Set before the messages, so handlers that ask focus() see the new window. Gaining focus is
    // reported only if the WM_KILLFOCUS handler has not moved it elsewhere in the meantime.
    s.focus = this;
    const WindowId me = id();
    if (m_impl->widget) m_impl->widget->setFocus(Qt::OtherFocusReason);
    if (old) ovui::sendMessage(old->id(), WM_KILLFOCUS, me, 0);
    if (s.focus == this) ovui::sendMessage(me, WM_SETFOCUS, old && isWindow(old->id()) ? old->id() : 0, 0);
}

Window* Window::focus() { return ui().focus; }

void Window::clearFocus() {
    UiState& s = ui();
    Window* old = s.focus;
    // Cleared before the old window is told, so its handler finds no focus. The 0 in the message
    // says that no window takes over.
    s.focus = nullptr;
    if (!old) return;
    if (old->m_impl->widget) old->m_impl->widget->clearFocus();
    ovui::sendMessage(old->id(), WM_KILLFOCUS, 0, 0);
}

Window* Window::nextTabStop(Window* from, bool backwards) const {
    const std::vector<Window*>& list = m_impl->children;
    const int n = int(list.size());
    if (n == 0) return nullptr;
    int start = int(std::find(list.begin(), list.end(), from) - list.begin());
    // A start that is not among the children, null included, is set so that the first step lands
    // on an end of the list: forwards from n - 1 to 0, backwards from 0 to n - 1.
    if (start >= n) start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The second addition keeps the index positive, as % of a negative number is not. With 3
        // children, backwards from 0 gives -1, then -1 + 3 = 2. The last step comes back to the
        // start, so a lone tab stop finds itself.
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        Window* c = list[size_t(i)];
        if ((c->style() & WS_TABSTOP) && c->isVisible() && c->isEnabled()) return c;
    }
    return nullptr;
}

void Window::activate() {
    Window* top = topLevel();
    if (!top->m_impl->alive) return;
    UiState& s = ui();
    Window* old = s.active;
    if (old == top) return;
    // Stored before any message goes out. If the old window's handler activates yet another
    // window, the test below keeps this one from being told it is active when it no longer is.
    s.active = top;
    if (top->m_impl->widget && top->isVisible()) top->m_impl->widget->activateWindow();
    if (old) {
        // A window that is no longer active must not go on receiving the mouse, so a capture held
        // anywhere inside it ends first.
        dropCaptureFor(old);
        ovui::sendMessage(old->id(), WM_ACTIVATE, WA_INACTIVE, intptr_t(top->id()));
    }
    if (s.active == top)
        ovui::sendMessage(top->id(), WM_ACTIVATE, WA_ACTIVE, old && isWindow(old->id()) ? intptr_t(old->id()) : 0);
}

Window* Window::active() { return ui().active; }

void Window::setForeground() {
    Window* top = topLevel();
    top->setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    top->activate();
}

namespace {
// On the offscreen platform the capture exists in UiState alone, and no mouse grab is asked of the
// platform.
bool platformGrabs() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }
}

void Window::setCapture() {
    if (!m_impl->alive) return;
    UiState& s = ui();
    Window* old = s.capture;
    // Cleared even when this window has the capture already: a press grab thereby becomes a
    // capture the window asked for, and endImplicitCapture can tell the two apart.
    s.captureIsImplicit = false;
    if (old == this) return;
    s.capture = this;
    if (platformGrabs() && m_impl->widget) m_impl->widget->grabMouse();
    if (old) ovui::sendMessage(old->id(), WM_CAPTURECHANGED, 0, intptr_t(id()));
}

void Window::releaseCapture() {
    UiState& s = ui();
    Window* old = s.capture;
    // Cleared before WM_CAPTURECHANGED, so the handler sees no capture, and a further release from
    // inside it returns without another message.
    s.capture = nullptr;
    s.captureIsImplicit = false;
    if (!old) return;
    if (platformGrabs() && old->m_impl->widget) old->m_impl->widget->releaseMouse();
    ovui::sendMessage(old->id(), WM_CAPTURECHANGED, 0, 0);
}

Window* Window::capture() { return ui().capture; }

void childActivateChain(Window* w) {
    // Ids again, because an outer frame's handler may destroy an inner one before its turn. A
    // child frame passed as w is included; a top-level frame is not, since it has no parent.
    std::vector<WindowId> frames;
    for (Window* a = w; a; a = a->parent())
        if (a->isFrame() && a->parent()) frames.push_back(a->id());
    // The outermost first, as activation works from the frame down.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) ovui::sendMessage(*it, WM_CHILDACTIVATE, 0, 0);
}

void dropCaptureFor(Window* top) {
    Window* c = ui().capture;
    if (c && c->topLevel() == top) Window::releaseCapture();
}

// ---- timers

uintptr_t Window::setTimer(uintptr_t id, uint32_t ms) {
    if (!m_impl->alive) return 0;
    TimerService::instance().set(m_impl->id, id, ms);
    return id;
}

bool Window::killTimer(uintptr_t id) { return m_impl->alive && TimerService::instance().kill(m_impl->id, id); }

// ---- messages

intptr_t Window::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ovui::sendMessage(id(), message, wParam, lParam);
}

bool Window::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ovui::postMessage(id(), message, wParam, lParam);
}

bool Window::preTranslateMessage(Message&) { return false; }

intptr_t Window::windowProc(Message& m) {
    // Unpacked for every message, though the values mean something only in the cases that use
    // them; for a message whose lParam is a pointer they are just unused bits.
    const Point pt = pointFromLParam(m.lParam);
    const uint32_t repeat = uint32_t(m.lParam & 0xFFFF), keyFlags = hiWord(uintptr_t(m.lParam));
    const uint32_t w = uint32_t(m.wParam);
    switch (m.message) {
    // -1 makes create fail.
    case WM_CREATE: return onCreate() ? 0 : -1;
    case WM_DESTROY: onDestroy(); return 0;
    case WM_NCDESTROY: onNcDestroy(); return 0;
    case WM_SIZE: onSize(int(loWord(uintptr_t(m.lParam))), int(hiWord(uintptr_t(m.lParam)))); return 0;
    case WM_ERASEBKGND: return m.wParam ? onEraseBkgnd(*reinterpret_cast<Painter*>(m.wParam)) : 0;
    case WM_PAINT:
        if (m.wParam) onPaint(*reinterpret_cast<Painter*>(m.wParam));
        return 0;
    case WM_SETFOCUS: onSetFocus(fromId(m.wParam)); return 0;
    case WM_KILLFOCUS: onKillFocus(fromId(m.wParam)); return 0;
    case WM_KEYDOWN: onKeyDown(w, repeat, keyFlags); return 0;
    case WM_KEYUP: onKeyUp(w, repeat, keyFlags); return 0;
    case WM_SYSKEYDOWN: onSysKeyDown(w, repeat, keyFlags); return 0;
    case WM_SYSKEYUP: onSysKeyUp(w, repeat, keyFlags); return 0;
    case WM_CHAR: onChar(w, repeat, keyFlags); return 0;
    case WM_SYSCHAR: onSysChar(w, repeat, keyFlags); return 0;
    case WM_MOUSEMOVE: onMouseMove(w, pt); return 0;
    case WM_LBUTTONDOWN: onLButtonDown(w, pt); return 0;
    case WM_LBUTTONUP: onLButtonUp(w, pt); return 0;
    case WM_LBUTTONDBLCLK: onLButtonDblClk(w, pt); return 0;
    case WM_RBUTTONDOWN: onRButtonDown(w, pt); return 0;
    case WM_RBUTTONUP: onRButtonUp(w, pt); return 0;
    case WM_RBUTTONDBLCLK: onRButtonDblClk(w, pt); return 0;
    case WM_SETCURSOR:
        return onSetCursor(fromId(m.wParam), loWord(uintptr_t(m.lParam)), hiWord(uintptr_t(m.lParam)));
    case WM_CAPTURECHANGED: onCaptureChanged(fromId(WindowId(m.lParam))); return 0;
    case WM_TIMER: onTimer(m.wParam); return 0;
    case WM_CONTEXTMENU: onContextMenu(fromId(m.wParam), pt); return 0;
    case WM_HSCROLL: onHScroll(loWord(m.wParam), int(int16_t(hiWord(m.wParam))), fromId(WindowId(m.lParam))); return 0;
    case WM_VSCROLL: onVScroll(loWord(m.wParam), int(int16_t(hiWord(m.wParam))), fromId(WindowId(m.lParam))); return 0;
    case WM_COMMAND: {
        const uint32_t cmd = loWord(m.wParam), code = hiWord(m.wParam);
        const bool handled = onCommand(cmd, code, fromId(WindowId(m.lParam)));
        // Told after the handlers have run, with their answer. The result is reversed for the
        // sender: 0 means handled.
        if (MessageObserver* o = ui().observer) o->commandRouted(cmd, code, handled);
        return handled ? 0 : 1;
    }
    case WM_CLOSE: onClose(); return 0;
    case WM_GETDLGCODE: return onGetDlgCode();
    case WM_HELPHITTEST: return intptr_t(onHelpHitTest(pt));
    case WM_COMMANDHELP: return onCommandHelp();
    case WM_IDLEUPDATECMDUI: onIdleUpdateCmdUI(); return 0;
    case WM_ACTIVATE: onActivate(loWord(m.wParam), fromId(WindowId(m.lParam))); return 0;
    case WM_SHOWWINDOW: onShowWindow(m.wParam != 0); return 0;
    case WM_CHILDACTIVATE: onChildActivate(); return 0;
    case WM_SETTEXT: setText(m.lParam ? reinterpret_cast<const char*>(m.lParam) : ""); return 1;
    case WM_GETTEXT: {
        if (!m.lParam || m.wParam == 0) return 0;
        const std::string t = text();
        // wParam is the buffer's size with room for the terminator. For "hello" and a size of 4, n
        // is min(5, 3) = 3, the buffer holds "hel" and a zero, and 3 is returned. A size of 0 was
        // turned away above, since 0 - 1 would wrap round to a huge count.
        const size_t n = std::min(t.size(), size_t(m.wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(m.lParam), t.data(), n);
        reinterpret_cast<char*>(m.lParam)[n] = '\0';
        return intptr_t(n);
    }
    case WM_GETTEXTLENGTH: return intptr_t(text().size());
    case WM_SETFONT: setFont(reinterpret_cast<const Font*>(m.wParam), m.lParam != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<intptr_t>(font());
    default: return onMessage(m);
    }
}

intptr_t Window::onMessage(const Message& msg) { return defWindowProc(msg); }
intptr_t Window::defWindowProc(const Message&) { return 0; }

void Window::defaultProcessing() {
    Impl& d = *m_impl;
    if (!isControl() || !d.widget || !d.currentEvent) return;
    QEvent* e = d.currentEvent;
    // Taken away before it is sent, so one platform event gets its default processing at most once
    // even if several handlers along the way ask for it.
    d.currentEvent = nullptr;
    // To the widget the platform delivered it to when that is one of ours (a control's inner
    // parts, such as a list's viewport), through its own filters.
    QObject* to = d.inner ? d.inner : d.widget;
    UiState& s = ui();
    if (QObject* r = s.eventReceiver; r && r != d.widget && r->isWidgetType() && findWindow(static_cast<QWidget*>(r)) == this)
        to = r;
    // Tells the input filter to let the event through instead of making a message of it again. The
    // old value is restored, not just reset to false, because sending can lead to another call of
    // this function.
    const bool outer = std::exchange(s.forwarding, true);
    QCoreApplication::sendEvent(to, e);
    s.forwarding = outer;
}

void Window::onSize(int, int) {}

bool Window::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), m_impl->background);
    return true;
}

void Window::onPaint(Painter&) {}
void Window::onStyleChanged(uint32_t, uint32_t) {}
void Window::onWindowPosChanging(Rect&) {}

// ---- control colours and owner draw

ColorSpec Window::askCtlColor(int ctlType) {
    // A window that erases with dialog colouring asks itself.
    Window* to = ctlType == CTLCOLOR_DLG ? this : m_impl->parent;
    // A window without a parent answers for itself.
    if (!to) return onCtlColor(this, ctlType);
    return to->onCtlColor(this, ctlType);
}

void Window::askDrawItem(DrawItem& item) {
    // Goes to the parent first, whose default onDrawItem hands it back to item.item's drawItem. So
    // either an override in the parent or one in the control can do the drawing.
    if (Window* p = m_impl->parent) p->onDrawItem(controlId(), item);
    else drawItem(item);
}

void Window::askMeasureItem(MeasureItem& item) {
    if (Window* p = m_impl->parent) p->onMeasureItem(controlId(), item);
    else onMeasureItem(controlId(), item);
}

bool Window::ctlColor(int, ColorSpec&) { return false; }
void Window::drawItem(DrawItem&) {}

ColorSpec Window::onCtlColor(Window* child, int ctlType) {
    ColorSpec spec = ColorSpec::defaults(ctlType);
    // The defaults are filled in first, so a child's ctlColor need change only what differs. A
    // window that asks itself skips this step.
    if (child && child != this) child->ctlColor(ctlType, spec);
    return spec;
}

void Window::onDrawItem(uint32_t, DrawItem& item) {
    if (item.item) item.item->drawItem(item);
}

void Window::onMeasureItem(uint32_t, MeasureItem& item) {
    // Run by the parent when there is one, so the default height comes from the parent's font, not
    // the control's.
    const Font& f = m_impl->font ? *m_impl->font : System::defaultFont();
    item.itemHeight = f.metrics().height;
}
void Window::onSetFocus(Window*) { defaultProcessing(); }
void Window::onKillFocus(Window*) { defaultProcessing(); }

namespace {
// The context menu from the keyboard: at (-1, -1), through the walk like input.
void keyboardContextMenu(Window* w) {
    Message m{w->id(), WM_CONTEXTMENU, w->id(), makeLParam(-1, -1), ui().messageTime, system().cursorPos()};
    deliverRetrieved(m, false);
}
}  // namespace

void Window::onKeyDown(uint32_t vk, uint32_t, uint32_t) {
    defaultProcessing();
    if (vk == VK_APPS) keyboardContextMenu(this);
}
namespace {
// The release of Alt or F10 pressed alone gives the top-level window's menu bar the keyboard.
void menuKeyUp(Window* w, uint32_t vk) {
    if (ui().menuKey != vk || (vk != VK_MENU && vk != VK_F10)) return;
    // Reset before the message, as opening the menu may handle further keys before this call
    // returns.
    ui().menuKey = 0;
    w->topLevel()->sendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
}
}  // namespace

void Window::onKeyUp(uint32_t vk, uint32_t, uint32_t) {
    defaultProcessing();
    menuKeyUp(this, vk);
}

void Window::onSysKeyDown(uint32_t vk, uint32_t, uint32_t) {
    defaultProcessing();
    if (vk == VK_F10 && ui().shift) keyboardContextMenu(this);
}

void Window::onSysKeyUp(uint32_t vk, uint32_t, uint32_t) {
    defaultProcessing();
    menuKeyUp(this, vk);
}

void Window::onChar(uint32_t, uint32_t, uint32_t) { defaultProcessing(); }

// Alt and a letter no one took opens the top-level window's menu with that mnemonic; a control
// types no character of Alt (the platform's edits would).
void Window::onSysChar(uint32_t ch, uint32_t, uint32_t flags) {
    // The handler receives only the high word of lParam, so the mask is moved down by 16 bits to
    // match it.
    const bool alt = flags & uint32_t(KF_ALTDOWN >> 16);
    // With the event dropped, a later defaultProcessing call has nothing to forward to the
    // control's platform widget.
    if (alt) m_impl->currentEvent = nullptr;
    else defaultProcessing();
    if (alt && ch > ' ') topLevel()->sendMessage(WM_SYSCOMMAND, SC_KEYMENU, intptr_t(ch));
}
void Window::onMouseMove(uint32_t, Point) { defaultProcessing(); }
void Window::onLButtonDown(uint32_t, Point) { defaultProcessing(); }
void Window::onLButtonUp(uint32_t, Point) { defaultProcessing(); }
void Window::onLButtonDblClk(uint32_t, Point) { defaultProcessing(); }
void Window::onRButtonDown(uint32_t, Point) { defaultProcessing(); }

void Window::onRButtonUp(uint32_t, Point point) {
    defaultProcessing();
    Point screen = clientToScreen(point);
    Message m{id(), WM_CONTEXTMENU, id(), makeLParam(screen.x, screen.y), ui().messageTime, screen};
    deliverRetrieved(m, false);
}

void Window::onRButtonDblClk(uint32_t, Point) { defaultProcessing(); }

bool Window::onSetCursor(Window* over, uint32_t hitTest, uint32_t message) {
    // Each parent asks its own parent first in the same way, so the outermost window decides
    // before the inner ones, and the first true ends the search.
    if (Window* p = m_impl->parent)
        if (p->sendMessage(WM_SETCURSOR, over ? over->id() : 0, makeLParam(int(hitTest), int(message))))
            return true;
    // A parent that does not decide leaves a child's cursor to the child.
    if (hitTest != HTCLIENT || over != this) return false;
    system().setCursor(m_impl->cursor);
    return true;
}

void Window::onCaptureChanged(Window*) {}
void Window::onTimer(uintptr_t) {}

void Window::onContextMenu(Window* window, Point screenPoint) {
    // Passes up the tree with the original window and screen point unchanged, until an override
    // handles it or the top is reached.
    if (Window* p = m_impl->parent)
        p->sendMessage(WM_CONTEXTMENU, window ? window->id() : 0, makeLParam(screenPoint.x, screenPoint.y));
}

// ---- tool tips

void Window::enableToolTips(bool on) {
    Impl& d = *m_impl;
    if (!on) {
        d.tips.reset();
        return;
    }
    if (d.tips) return;
    d.tips = std::make_unique<ToolTipCtl>(this);
    // The callback may hold this pointer because the tip control belongs to the window's own Impl.
    // An id of 0 means no tool lies there, and the text is then not asked for.
    d.tips->setHitTest([this](Point p, ToolHit& hit, std::string& text) {
        hit = WindowAccess::toolHitTest(*this, p);
        return hit.id != 0 && WindowAccess::toolTipText(*this, hit, text);
    });
}

const ToolTipCtl* Window::toolTips() const { return m_impl->tips.get(); }

ToolHit Window::onToolHitTest(Point point) {
    ToolHit hit;
    Window* child = childWindowFromPoint(point);
    // Children without a control id have no tip, since the id is also what the default text is
    // looked up by.
    if (!child || child == this || !child->controlId()) return hit;
    hit.id = child->controlId();
    hit.window = child;
    hit.rect = screenToClient(child->windowRect());
    return hit;
}

ToolHit Window::parentToolHitTest(Point point) {
    Window* p = parent();
    if (!p) return {};
    // The parent is asked about the point in its own coordinates. Its id is kept, but window and
    // rectangle are replaced by this window's, so that the tip belongs to the area the mouse is
    // over.
    mapPoints(this, p, &point, 1);
    ToolHit hit = p->toolHitTest(point);
    if (hit.id == 0) return hit;
    hit.window = this;
    hit.rect = clientRect();
    return hit;
}

bool Window::onToolTipText(const ToolHit& hit, std::string& text) {
    std::string s;
    // Resource ids have 16 bits. Without the limit, 0x10001 would be cut to 1 and show another
    // command's text.
    if (hit.id == 0 || hit.id > 0xFFFF || !ov::LoadString(uint16_t(hit.id), s)) return false;
    const size_t nl = s.find('\n');
    // The tip is what follows the first line break: "Open a file\nOpen" gives "Open". A string
    // without a break is used whole, and one that ends at the break gives no tip.
    text = nl == std::string::npos ? s : s.substr(nl + 1);
    return !text.empty();
}

void Window::onHScroll(uint32_t, int, Window*) {}
void Window::onVScroll(uint32_t, int, Window*) {}

// A menu's (code 0) or an accelerator's (code 1) command runs as a command; a control's carries
// its notification code.
bool Window::onCommand(uint32_t id, uint32_t code, Window* control) {
    // Without a control the code merely tells a menu from an accelerator, so CN_COMMAND replaces
    // it and both reach the same handlers.
    return onCmdMsg(id, control ? code : CN_COMMAND, nullptr);
}
// The default closes by destroying; an override that does not call it keeps the window open.
void Window::onClose() { destroy(); }
intptr_t Window::onGetDlgCode() { return 0; }
uint32_t Window::onHelpHitTest(Point) { return 0; }
bool Window::onCommandHelp() { return false; }
void Window::onIdleUpdateCmdUI() {}
void Window::onActivate(uint32_t, Window*) {}
void Window::onShowWindow(bool) {}
void Window::onNcPaint(Painter&) {}

}  // namespace ovui
