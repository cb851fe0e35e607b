/*
 * Keeps at most one child frame of the workspace active and gives each child frame its caption,
 * close box and sizing border. The active child and a frame's active view are held as window ids
 * and looked up on each use; ids are never reused, so a stale one cannot name another window.
 * Presses, hiding and destruction reach mdiActivate through onChildActivate and handOver, and it
 * alone changes m_active. For the mouse, onLButtonDown sets m_closePressed or m_dragEdges and
 * takes the capture, onMouseMove sizes the frame, and onLButtonUp or onCaptureChanged ends the
 * action.
 */
#include "platform/ui/workspace.h"

#include <QPainter>

#include <algorithm>

#include "platform/ui/accel.h"
#include "platform/ui/document.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/view.h"

namespace ovui {

namespace {
// Sizing-drag edges.
constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;

QColor qColor(Color c) { return QColor(c.red(), c.green(), c.blue()); }
// The caption colours of the fixed classic table.
constexpr Color kActiveCaption = Color::rgb(0, 0, 128), kInactiveCaption = Color::rgb(128, 128, 128),
                kCaptionText = Color::rgb(255, 255, 255), kInactiveCaptionText = Color::rgb(192, 192, 192);
}  // namespace

// ---- the workspace

bool Workspace::create(Window* parent, const Rect& rect, uint32_t id) {
    CreateParams p;
    p.parent = parent;
    p.rect = rect;
    p.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    p.controlId = id;
    p.className = "MDIClient";
    p.background = Color::rgb(128, 128, 128);  // COLOR_APPWORKSPACE
    return Window::create(p);
}

ChildFrame* Workspace::activeChild() const { return dynamic_cast<ChildFrame*>(fromId(m_active)); }

std::vector<ChildFrame*> Workspace::childFrames() const {
    std::vector<ChildFrame*> out;
    for (Window* c : children())
        if (auto* f = dynamic_cast<ChildFrame*>(c)) out.push_back(f);
    return out;
}

void Workspace::mdiActivate(ChildFrame* child) {
    // A frame of another workspace is refused; nullptr passes and means no active child.
    if (child && child->parent() != this) return;
    ChildFrame* old = activeChild();
    if (old == child) return;
    // The ids are taken before any handler runs, because a handler may destroy either frame and
    // its pointer could then no longer be asked.
    const WindowId oldId = old ? old->id() : 0, newId = child ? child->id() : 0;
    // Set before the old child is told, so activeChild() already names the new one inside both
    // handlers. A handler that activates yet another child changes m_active, and the checks below
    // then end this outer call.
    m_active = newId;
    if (old) old->onMdiActivate(false, child);
    if (!child || !isWindow(newId) || m_active != newId) return;
    child->onMdiActivate(true, isWindow(oldId) ? old : nullptr);
    if (!isWindow(newId) || m_active != newId) return;
    // Both frames repaint because onNcPaint picks the caption colours by isMdiActive().
    child->invalidate();
    if (old && isWindow(oldId)) old->invalidate();
    // The focus moves into the new child unless the activation put it there.
    Window* f = Window::focus();
    // Only a visible child in the active top-level window takes the focus, so activating a child
    // in the background does not pull the focus there.
    if (child->isVisible() && Window::active() == topLevel() && (!f || (f != child && !f->isChild(child))))
        child->setFocus();
}

// Picks the first visible sibling in z-order, skipping those already being destroyed. With none
// left the workspace has no active child. A frame that is not the active one changes nothing when
// it goes.
void Workspace::handOver(ChildFrame* child) {
    if (activeChild() != child) return;
    for (ChildFrame* c : childFrames())
        if (c != child && c->isVisible() && !c->impl().destroying) {
            mdiActivate(c);
            return;
        }
    mdiActivate(nullptr);
}

intptr_t Workspace::onMessage(const Message& msg) {
    if (msg.message == WM_MDIACTIVATE) {
        // The wParam carries a window id. A window that is not a child frame casts to nullptr,
        // which deactivates the current child.
        mdiActivate(dynamic_cast<ChildFrame*>(fromId(WindowId(msg.wParam))));
        return 0;
    }
    return Window::onMessage(msg);
}

// ---- child frames

bool ChildFrame::create(Workspace* ws, const std::string& title, uint32_t style, const Rect* rect, uint32_t exStyle) {
    if (!ws || !ws->id()) return false;
    CreateParams p;
    p.parent = ws;
    p.text = title;
    p.style = style | WS_CHILD;
    p.exStyle = exStyle;
    p.className = "OvChildFrame";
    p.background = Color::rgb(192, 192, 192);  // COLOR_BTNFACE
    const Rect client = ws->clientRect();
    p.rect = rect ? *rect : Rect{0, 0, client.right, client.bottom};
    // WS_CAPTION is two bits and one of them is WS_BORDER, so the whole mask is compared; a
    // nonzero test would take a frame with only a border for a captioned one.
    const Size least = (style & WS_CAPTION) == WS_CAPTION
                           ? Size{system().metric(SM_CXMIN), system().metric(SM_CYMIN)}
                           : Size{};
    // The left and top stay and the far edges grow: with a least width of 100, left 10 and right
    // 50 give right 110.
    p.rect.right = p.rect.left + std::max(p.rect.width(), least.cx);
    p.rect.bottom = p.rect.top + std::max(p.rect.height(), least.cy);
    return Window::create(p);
}

Workspace* ChildFrame::workspace() const { return dynamic_cast<Workspace*>(parent()); }

bool ChildFrame::isMdiActive() const {
    Workspace* ws = workspace();
    return ws && ws->activeChild() == this;
}

View* ChildFrame::activeView() const { return dynamic_cast<View*>(fromId(m_view)); }

void ChildFrame::setActiveView(View* view, bool notify) {
    View* old = activeView();
    // Stored before the views are told, so activeView() already answers the new view in their
    // handlers. With notify false the change stays silent.
    m_view = view ? view->id() : 0;
    if (!notify || old == view) return;
    if (old) old->onActivateView(false, view, old);
    if (view && isWindow(view->id())) view->onActivateView(true, view, old);
}

Document* ChildFrame::document() const {
    View* v = activeView();
    return v ? v->document() : nullptr;
}

bool ChildFrame::onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) {
    // The view answers first; the frame's own handler gets only what the view leaves.
    if (View* v = activeView())
        if (v->onCmdMsg(id, code, cmdUI)) return true;
    return handleCmdMsg(id, code, cmdUI);
}

bool ChildFrame::preTranslateMessage(Message& msg) {
    if (m_accel && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
        if (m_accel->translate(this, msg)) return true;
    }
    return false;
}

void ChildFrame::onMdiActivate(bool activate, ChildFrame*) {
    View* v = activeView();
    if (!v) return;
    // The view is passed as both the new and the old one, since the frame's choice of view does
    // not change. m_view is kept while the frame is inactive, so the same view is told again on
    // return.
    if (activate) v->onActivateView(true, v, v);
    else v->onActivateView(false, v, v);
}

Size ChildFrame::minimumSize() const {
    if ((style() & WS_CAPTION) != WS_CAPTION) return {};
    return {system().metric(SM_CXMIN), system().metric(SM_CYMIN)};
}

void ChildFrame::onChildActivate() {
    if (Workspace* ws = workspace())
        if (ws->activeChild() != this) ws->mdiActivate(this);
}

void ChildFrame::onShowWindow(bool show) {
    if (!show)
        if (Workspace* ws = workspace()) ws->handOver(this);
}

void ChildFrame::onDestroy() {
    if (Workspace* ws = workspace()) ws->handOver(this);
}

// The setFocus at the end of mdiActivate arrives here as well. With no visible view the focus
// stays on the frame itself.
void ChildFrame::onSetFocus(Window*) {
    // The frame passes the focus on to its active view.
    if (View* v = activeView())
        if (v->isVisible()) v->setFocus();
}

Rect ChildFrame::closeBoxRect() const {
    if ((style() & (WS_CAPTION | WS_SYSMENU)) != (WS_CAPTION | WS_SYSMENU)) return {};
    const Rect e = impl().edges();
    const int caption = system().metric(SM_CYCAPTION);
    // Four less than the caption leaves 2 pixels above and below the box. With a caption of 19 and
    // a client width of 200 the result is {183, -17, 198, -2}.
    const int size = caption - 4;
    // In client coordinates: the caption lies above the client area.
    const int right = clientRect().right - 2;
    const int top = -caption + 2;
    (void)e;
    return {right - size, top, right, top + size};
}

void ChildFrame::onNcPaint(Painter& painter) {
    if ((style() & WS_CAPTION) != WS_CAPTION) return;
    QPainter& qp = *painter.impl().painter;
    const Rect e = impl().edges();
    const int caption = system().metric(SM_CYCAPTION);
    const int frame = e.left;
    // Window coordinates: the top edge includes the caption, so the bar ends where the client area
    // begins. Rectangles given in client coordinates are shifted by e.left and e.top before
    // drawing.
    const QRect bar(frame, e.top - caption, impl().rect.width() - 2 * frame, caption);
    const bool active = isMdiActive();
    qp.fillRect(bar, qColor(active ? kActiveCaption : kInactiveCaption));
    qp.setPen(qColor(active ? kCaptionText : kInactiveCaptionText));
    QRect textRect = bar.adjusted(4, 0, -4, 0);
    if (const Rect icon = captionIconRect(); !icon.isEmpty()) {
        painter.stretchBitmap(m_icon, {icon.left + e.left, icon.top + e.top, icon.right + e.left, icon.bottom + e.top});
        textRect.setLeft(icon.right + e.left + 3);
    }
    const Rect box = closeBoxRect();
    if (!box.isEmpty()) {
        const QRect qb(box.left + e.left, box.top + e.top, box.width(), box.height());
        // The text is cut short of the box, as it was moved past the icon above; this must precede
        // drawText.
        textRect.setRight(qb.left() - 2);
        qp.fillRect(qb, QColor(192, 192, 192));
        qp.setPen(Qt::black);
        qp.drawLine(qb.left() + 3, qb.top() + 3, qb.right() - 3, qb.bottom() - 3);
        qp.drawLine(qb.right() - 3, qb.top() + 3, qb.left() + 3, qb.bottom() - 3);
        // The cross left a black pen, so the caption's text colour is set again.
        qp.setPen(qColor(active ? kCaptionText : kInactiveCaptionText));
    }
    qp.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QString::fromStdString(text()));
}

namespace {
// Which edges of a sizing frame hold the client point (0: none).
int sizingEdges(const Window& w, Point p) {
    if (!(w.style() & WS_THICKFRAME)) return 0;
    const Rect e = w.impl().edges();
    const Rect c = w.clientRect();
    // The whole frame in client coordinates; it starts at negative values because the client
    // origin lies inside the edges.
    const Rect outer{-e.left, -e.top, c.right + e.right, c.bottom + e.bottom};
    if (!outer.contains(p)) return 0;
    const int n = system().metric(SM_CXFRAME);
    int edges = 0;
    // Bits combine at the corners: with outer {-4, -23, 204, 104} and n 4, the point (-2, 102)
    // gives kLeft | kBottom, which is 9.
    if (p.x < outer.left + n) edges |= kLeft;
    if (p.x >= outer.right - n) edges |= kRight;
    if (p.y < outer.top + n) edges |= kTop;
    if (p.y >= outer.bottom - n) edges |= kBottom;
    return edges;
}
}  // namespace

void ChildFrame::onLButtonDown(uint32_t flags, Point point) {
    // Tested before the edges, so the box wins where the two overlap.
    if (const Rect box = closeBoxRect(); !box.isEmpty() && box.contains(point)) {
        m_closePressed = true;
        setCapture();
        return;
    }
    if (int edges = sizingEdges(*this, point)) {
        m_dragEdges = edges;
        // Kept in screen coordinates, because dragging the left or top edge moves the client
        // origin itself.
        m_dragStart = clientToScreen(point);
        m_dragRect = impl().rect;
        setCapture();
        return;
    }
    Window::onLButtonDown(flags, point);
}

void ChildFrame::onMouseMove(uint32_t flags, Point point) {
    if (!m_dragEdges) return Window::onMouseMove(flags, point);
    const Point s = clientToScreen(point);
    const int dx = s.x - m_dragStart.x, dy = s.y - m_dragStart.y;
    // Each move starts again from the rectangle at the press, so steps do not add up and the edge
    // follows the pointer back after hitting a limit.
    Rect r = m_dragRect;
    const Size least = minimumSize();
    // The limit holds the opposite edge still: left 10, right 200, least width 100 and dx 150 give
    // min(160, 100), so left stops at 100.
    if (m_dragEdges & kLeft) r.left = std::min(r.left + dx, r.right - least.cx);
    if (m_dragEdges & kRight) r.right = r.right + dx;
    if (m_dragEdges & kTop) r.top = std::min(r.top + dy, r.bottom - least.cy);
    if (m_dragEdges & kBottom) r.bottom = r.bottom + dy;
    moveWindow(r);
}

void ChildFrame::onLButtonUp(uint32_t flags, Point point) {
    if (m_closePressed) {
        m_closePressed = false;
        const bool inside = closeBoxRect().contains(point);
        // The id is taken first because releasing the capture can run handlers that destroy the
        // frame. onClose comes last, as no member may be touched after it; a release outside the
        // box cancels.
        const WindowId me = id();
        releaseCapture();
        if (inside && isWindow(me)) onClose();
        return;
    }
    if (m_dragEdges) {
        m_dragEdges = 0;
        releaseCapture();
        return;
    }
    Window::onLButtonUp(flags, point);
}

void ChildFrame::onCaptureChanged(Window*) {
    // Losing the capture cancels a press or a drag; the size reached so far stays.
    m_dragEdges = 0;
    m_closePressed = false;
}

}  // namespace ovui
