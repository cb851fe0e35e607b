/*
 * Shows a short text near the pointer after it has rested on a tool of the owner window. Mouse
 * messages relayed by the owner select a tool and its text, and a change of either starts the show
 * timer on the tip window. That timer places and shows the tip, then starts a second one that
 * hides it. The current tool, the pending text and the pointer position are kept between these
 * steps in the shared Impl.
 */
#include "platform/ui/tool_tip.h"

#include <algorithm>
#include <vector>

#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {
namespace {

constexpr uintptr_t kShowTimer = 1, kHideTimer = 2;

struct Tool {
    uint32_t id;
    Rect rect;
    std::string text;
    // When set, it is used instead of the stored text and asked again on each mouse move over the
    // tool, so the text may change while the pointer stays there.
    ToolTipCtl::TextSource source;
};

// The tip: our own top-level window in the info colours; it also carries the delays' timers.
class TipWindow : public Window {
public:
    explicit TipWindow(ToolTipCtl::Impl* ctl) : m_ctl(ctl) {}
    std::string shown;

protected:
    bool onEraseBkgnd(Painter& p) override {
        p.fillRect(clientRect(), System::sysColor(COLOR_INFOBK));
        p.frameRect(clientRect(), Brush::solid(System::sysColor(COLOR_WINDOWFRAME)));
        return true;
    }
    void onPaint(Painter& p) override {
        p.setTextColor(System::sysColor(COLOR_INFOTEXT));
        p.setBkMode(TRANSPARENT);
        Rect r = clientRect();
        // This margin comes out of the 6 extra pixels of width that show() adds to the text.
        r.left += 2;
        p.drawText(shown, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    void onTimer(uintptr_t id) override;

private:
    ToolTipCtl::Impl* m_ctl;
};

}  // namespace

struct ToolTipCtl::Impl {
    Window* owner = nullptr;
    // Kept beside the pointer so that the owner's existence can be checked by id before the
    // pointer is used.
    WindowId ownerId = 0;
    std::vector<Tool> tools;
    HitTest hitTest;
    bool active = true;
    bool always = false;
    uint32_t current = 0;  // the tool under the pointer
    std::string pendingText;
    Point pointer;  // screen
    std::unique_ptr<TipWindow> tip;

    // Creates the window on first use, one pixel in size and not yet visible, because the show
    // timer needs a window to run on before there is anything to display.
    TipWindow& tipWindow() {
        if (!tip) {
            tip = std::make_unique<TipWindow>(this);
            CreateParams p;
            p.className = "OvToolTip";
            p.style = WS_POPUP;
            p.exStyle = WS_EX_TOPMOST;
            p.rect = {0, 0, 1, 1};
            tip->create(p);
            // A tip, not a window of its own: the window manager neither frames nor activates it.
            if (QWidget* widget = tip->impl().widget) widget->setWindowFlags(Qt::ToolTip);
        }
        return *tip;
    }

    // Cancels a tip still waiting as well as one on screen. The current tool and pending text
    // stay, so moving on within the same tool with unchanged text does not start another.
    void hide() {
        if (!tip) return;
        tip->killTimer(kShowTimer);
        tip->killTimer(kHideTimer);
        tip->shown.clear();
        if (tip->isVisible()) tip->show(SW_HIDE);
    }

    bool ownerActive() const {
        // Must come first, since the line below dereferences the owner. The always flag waives
        // only the active-window test, not this one.
        if (!Window::isWindow(ownerId)) return false;
        return always || Window::active() == owner->topLevel();
    }

    void show() {
        TipWindow& t = tipWindow();
        // Timers repeat until killed, so this comes before the early return; otherwise a tip that
        // may not be shown would be tried again at every interval.
        t.killTimer(kShowTimer);
        if (pendingText.empty() || !ownerActive()) return;
        t.shown = pendingText;
        const Size extent = System::defaultFont().textExtent(pendingText);
        const Size tip{extent.cx + 6, extent.cy + 4};
        // Under the pointer, moved back inside the screen (above the pointer at its bottom).
        const Size screen = system().screenSize();
        // On a 1024 by 768 screen with the pointer at 1000, 760 and a tip of 106 by 20, x moves
        // from 1000 to 918, and y goes from 780 to 738, above the pointer.
        Point at{pointer.x, pointer.y + 20};
        if (at.x + tip.cx > screen.cx) at.x = screen.cx - tip.cx;
        if (at.y + tip.cy > screen.cy) at.y = pointer.y - tip.cy - 2;
        // A tip wider than the screen would get a negative x; its start is kept visible instead.
        at.x = std::max(at.x, 0);
        at.y = std::max(at.y, 0);
        t.setWindowPos(InsertAfter::Topmost, {at.x, at.y, at.x + tip.cx, at.y + tip.cy}, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        t.invalidate();
        t.setTimer(kHideTimer, 10 * system().doubleClickTime());
    }

    // The tool under a point of the owner's client area and its text.
    uint32_t toolAt(Point client, std::string& text) {
        // A hit test replaces the tool list entirely: when it reports no hit, the rectangles are
        // not tried.
        if (hitTest) {
            ToolHit hit;
            if (!hitTest(client, hit, text)) return 0;
            return hit.id;
        }
        // Where rectangles overlap, the tool added first wins. Id 0 means no tool, so it can't
        // serve as a tool's id.
        for (const Tool& t : tools) {
            if (!t.rect.contains(client)) continue;
            text = t.source ? t.source(t.id) : t.text;
            return t.id;
        }
        return 0;
    }
};

void TipWindow::onTimer(uintptr_t id) {
    if (id == kShowTimer) m_ctl->show();
    else if (id == kHideTimer) m_ctl->hide();
}

ToolTipCtl::ToolTipCtl(Window* owner) : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = owner;
    m_impl->ownerId = owner ? owner->id() : 0;
}

ToolTipCtl::~ToolTipCtl() = default;

void ToolTipCtl::addTool(uint32_t id, const Rect& rect, const std::string& text) {
    // Adding an existing id replaces it, which also hides its tip if it is the current tool and
    // moves it to the end of the search order.
    delTool(id);
    m_impl->tools.push_back({id, rect, text, nullptr});
}

void ToolTipCtl::addTool(uint32_t id, const Rect& rect, TextSource source) {
    delTool(id);
    m_impl->tools.push_back({id, rect, {}, std::move(source)});
}

void ToolTipCtl::delTool(uint32_t id) {
    auto& t = m_impl->tools;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const Tool& x) { return x.id == id; }), t.end());
    if (m_impl->current == id) {
        // Forgetting the tool lets a later one with the same id and text count as new in
        // relayEvent().
        m_impl->current = 0;
        m_impl->hide();
    }
}

void ToolTipCtl::setToolRect(uint32_t id, const Rect& rect) {
    for (Tool& t : m_impl->tools)
        if (t.id == id) t.rect = rect;
}

void ToolTipCtl::activate(bool on) {
    m_impl->active = on;
    if (!on) m_impl->hide();
}

void ToolTipCtl::setAlwaysTip(bool on) { m_impl->always = on; }
void ToolTipCtl::setHitTest(HitTest hitTest) { m_impl->hitTest = std::move(hitTest); }

void ToolTipCtl::relayEvent(const Message& msg) {
    Impl& d = *m_impl;
    if (!Window::isWindow(d.ownerId)) return;
    if (msg.message != WM_MOUSEMOVE) {
        // A press or a key ends the tip; the pointer must move again for the next one.
        if ((msg.message >= WM_LBUTTONDOWN && msg.message <= WM_RBUTTONDBLCLK) || msg.message == WM_KEYDOWN ||
            msg.message == WM_SYSKEYDOWN)
            d.hide();
        return;
    }
    if (!d.active) return;
    Window* from = Window::fromId(msg.hwnd);
    Point p = pointFromLParam(msg.lParam);
    // The message may come from another window, such as a child, while the tool rectangles are in
    // the owner's client coordinates.
    Window::mapPoints(from, d.owner, &p, 1);
    // Stored before the unchanged-tool return below, so the tip appears where the pointer is when
    // the delay ends, not where it entered the tool.
    d.pointer = msg.pt;
    std::string text;
    const uint32_t tool = d.owner->clientRect().contains(p) ? d.toolAt(p, text) : 0;
    // Leaves a running show timer alone, so small movements within a tool don't restart the delay.
    if (tool == d.current && (tool == 0 || text == d.pendingText)) return;
    d.current = tool;
    d.pendingText = text;
    // Has to precede setTimer(), because hiding kills the show timer too.
    d.hide();
    if (tool != 0 && !text.empty()) d.tipWindow().setTimer(kShowTimer, system().doubleClickTime());
}

bool ToolTipCtl::isShown() const { return m_impl->tip && m_impl->tip->isVisible(); }
std::string ToolTipCtl::shownText() const { return isShown() ? m_impl->tip->shown : std::string(); }
Rect ToolTipCtl::tipRect() const { return isShown() ? m_impl->tip->windowRect() : Rect{}; }

}  // namespace ovui
