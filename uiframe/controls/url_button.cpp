/*
 * Draws a link-like button and drives its hover tip and launching from mouse, timer and key
 * events. A move inside the button highlights it, restarts the hover timer and takes the mouse
 * capture; when the timer fires, ShowTip puts a child window on the parent at the last pointer
 * position. A move outside or a lost capture takes the tip and the highlight away again. The
 * highlight flag is shared by pointer and focus, and DrawItem picks the text colour from it. With
 * auto-launch on, a press or Enter goes to Launch, which checks the address before the shell gets
 * it.
 */
#include "uiframe/controls/url_button.h"

#include <algorithm>
#include <cctype>

#include "common/commonlib.h"
#include "platform/core/process.h"
#include "platform/ui/colors.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"

namespace {
// Distance in pixels from the pointer down to the tip's top edge: a pointer at y 5 puts the tip at
// y 28.
constexpr int kTipBelow = 23;
}  // namespace

std::unique_ptr<ovui::CursorImage> COVURLButton::m_hCursor;

// The tip box: the address in the tool-tip colours, framed.
class COVURLButton::Tip : public ovui::Window {
public:
    Tip(std::string text, const ovui::Font& font) : m_text(std::move(text)), m_font(font) {}

protected:
    void onPaint(ovui::Painter& painter) override {
        const ovui::Rect r = clientRect();
        painter.fillRect(r, ovui::System::sysColor(ovui::COLOR_INFOBK));
        painter.frameRect(r, ovui::Brush(ovui::System::sysColor(ovui::COLOR_INFOTEXT)));
        painter.selectFont(m_font);
        painter.setBkMode(ovui::TRANSPARENT);
        painter.setTextColor(ovui::System::sysColor(ovui::COLOR_INFOTEXT));
        painter.textOut(2, 1, m_text);
    }
    // Reported as erased because onPaint fills the whole client rectangle itself.
    bool onEraseBkgnd(ovui::Painter&) override { return true; }

private:
    std::string m_text;
    ovui::Font m_font;
};

COVURLButton::COVURLButton() = default;

// The capture is released only if this button still holds it, so another window's capture is left
// alone.
COVURLButton::~COVURLButton() {
    m_pFont.reset();
    KillHoverTimer();
    if (m_bMouseCaptured && capture() == this) releaseCapture();
    m_pTip.reset();
}

bool COVURLButton::Create(const std::string& text, uint32_t style, const ovui::Rect& rect, ovui::Window* parent,
                          uint32_t id) {
    // The kind bits of the caller's style are replaced by owner-draw; its other bits pass through
    // unchanged.
    return create(text, (style & ~ovui::BS_TYPEMASK) | ovui::BS_OWNERDRAW, rect, parent, id);
}

bool COVURLButton::SubclassDlgItem(uint32_t id, ovui::Window* parent) {
    ovui::Window* item = parent ? parent->childFromControlId(id) : nullptr;
    if (!item) return false;
    // Rectangle, text and style are read before destroy(), since the new button is built from them
    // under the same id. Auto-delete is switched on only after Create succeeds, so after a failure
    // the object still belongs to the caller.
    const ovui::Rect rect = parent->screenToClient(item->windowRect());
    const std::string text = item->text();
    const uint32_t style = item->style();
    item->destroy();
    if (!Create(text, style, rect, parent, id)) return false;
    setAutoDelete(true);
    return true;
}

std::string COVURLButton::GetLabel() const { return m_strLabel.empty() ? text() : m_strLabel; }
std::string COVURLButton::GetURL() const { return m_strURL.empty() ? text() : m_strURL; }

bool COVURLButton::IsLaunchable(const std::string& address) {
    if (ov::IsOpenableUrl(address)) return true;
    // Any other scheme (a drive letter is none) is refused; a document path is left to the shell.
    size_t i = 0;
    while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '+' ||
                                  address[i] == '-' || address[i] == '.'))
        ++i;
    const bool scheme = i >= 2 && i < address.size() && address[i] == ':' &&
                        std::isalpha(static_cast<unsigned char>(address[0]));
    return !scheme;
}

int COVURLButton::Launch() {
    ovui::WaitCursor wait;
    const std::string address = GetURL();
    if (address.empty() || !IsLaunchable(address)) return 0;
    CStringArray parameters;
    // OVShellExecute reports success as 0, which is turned into this method's 1.
    return OVShellExecute(address.c_str(), parameters) == 0 ? 1 : 0;
}

const ovui::Font& COVURLButton::BaseFont() const {
    static const ovui::Font fallback(ovui::FontSpec{ovui::kDefaultFace, 10});
    return font() ? *font() : fallback;
}

void COVURLButton::DrawItem(ovui::DrawItem& item) {
    const std::string label = GetLabel();
    if (label.empty()) return;
    // Only a focus action changes the flag here; other redraws keep the highlight the pointer set.
    if (item.action & ovui::ODA_FOCUS) m_bHighlighted = (item.state & ovui::ODS_FOCUS) ? 1 : 0;
    // The underlined copy of the base font is made at the first draw and reused afterwards.
    if (!m_pFont) {
        ovui::FontSpec spec = BaseFont().spec();
        spec.underline = true;
        m_pFont = std::make_unique<ovui::Font>(spec);
    }
    ovui::Painter& dc = item.painter;
    dc.selectFont(*m_pFont);
    dc.setBkMode(ovui::TRANSPARENT);
    dc.setTextColor(m_bHighlighted ? kHotColor : kLinkColor);
    dc.drawText(label, item.rc, ovui::DT_CENTER | ovui::DT_VCENTER | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX);
}

ovui::Rect COVURLButton::GetTipRect() const {
    if (!m_bTipShown || !m_pTip || !m_pTip->id()) return {};
    return m_pTip->parent()->screenToClient(m_pTip->windowRect());
}

// Works in two coordinate systems: m_rectTip is relative to the button, while the tip window,
// being the parent's child, needs the same rectangle shifted by the button's origin in the parent.
void COVURLButton::ShowTip() {
    ovui::Window* owner = parent();
    const std::string address = GetURL();
    if (!owner || address.empty()) return;
    const ovui::Size extent = BaseFont().textExtent(address);
    const ovui::Point origin = owner->screenToClient(clientToScreen(ovui::Point{0, 0}));
    const int width = extent.cx + 3, height = extent.cy + 2;
    int left = m_lastMouse.x - 1;
    // Kept inside the parent's width, but never past its left edge.
    const int parentWidth = owner->clientRect().width();
    // With a parent 200 wide, the button at 150, the pointer at 20 and a tip 80 wide, left starts
    // at 19 and would end at 249; it becomes -30, so the tip covers 120 to 200 in the parent. If
    // the tip is wider than the parent, the next line lets it run over on the right instead.
    if (origin.x + left + width > parentWidth) left = parentWidth - width - origin.x;
    left = std::max(left, -origin.x);
    m_rectTip = {left, m_lastMouse.y + kTipBelow, left + width, m_lastMouse.y + kTipBelow + height};
    m_pTip = std::make_unique<Tip>(address, BaseFont());
    ovui::CreateParams p;
    p.style = ovui::WS_CHILD | ovui::WS_VISIBLE;
    p.parent = owner;
    p.rect = m_rectTip.offset(origin.x, origin.y);
    if (!m_pTip->create(p)) {
        m_pTip.reset();
        return;
    }
    // Raised above its siblings so they do not cover it, without taking the activation.
    m_pTip->setWindowPos(ovui::InsertAfter::Top, p.rect, ovui::SWP_NOACTIVATE);
    m_bTipShown = 1;
}

void COVURLButton::HideTip() {
    if (!m_bTipShown) return;
    // Cleared before the window is destroyed, so a nested call returns at once.
    m_bTipShown = 0;
    // The parent paints the place again once the tip's window is gone.
    if (m_pTip && m_pTip->id()) m_pTip->destroy();
    m_pTip.reset();
    m_rectTip = {};
}

void COVURLButton::SetHighlight(int on) {
    if (m_bHighlighted == on) return;
    m_bHighlighted = on;
    invalidate(nullptr, false);
}

void COVURLButton::KillHoverTimer() {
    // The timer is killed only while the button has a window; the stored number is cleared either
    // way.
    if (m_nTimer && id()) killTimer(m_nTimer);
    m_nTimer = 0;
}

void COVURLButton::onMouseMove(uint32_t, ovui::Point point) {
    HideTip();
    if (!clientRect().contains(point)) {
        KillHoverTimer();
        SetHighlight(0);
        if (m_bMouseCaptured) {
            // Cleared before the release, because releasing the capture can lead back into
            // onCaptureChanged.
            m_bMouseCaptured = 0;
            if (capture() == this) releaseCapture();
        }
        return;
    }
    SetHighlight(1);
    // Set again on each move inside, so the delay counts from the last move and not from entering
    // the button.
    m_nTimer = setTimer(kHoverTimer, kHoverDelay);
    // Held to see the pointer leave.
    if (capture() != this) setCapture();
    m_bMouseCaptured = 1;
    m_lastMouse = point;
}

void COVURLButton::onTimer(uintptr_t timer) {
    if (timer != kHoverTimer) return Button::onTimer(timer);
    KillHoverTimer();
    // A timer that fires after the highlight has gone, for instance through a lost capture, shows
    // no tip.
    if (m_bHighlighted && !GetURL().empty()) ShowTip();
}

void COVURLButton::onCaptureChanged(ovui::Window* newCapture) {
    // The button's own setCapture must not undo the highlight that onMouseMove has just set.
    if (newCapture == this) return;
    m_bMouseCaptured = 0;
    HideTip();
    SetHighlight(0);
    Button::onCaptureChanged(newCapture);
}

void COVURLButton::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    if (vk == ovui::VK_RETURN && m_bAutoLaunch) {
        Launch();
        return;
    }
    Button::onKeyDown(vk, repeat, flags);
}

void COVURLButton::onLButtonDown(uint32_t flags, ovui::Point point) {
    // With auto-launch on, the base class does not see the press, so no click follows from it.
    if (!m_bAutoLaunch) return Button::onLButtonDown(flags, point);
    HideTip();
    Launch();
}

void COVURLButton::onLButtonDblClk(uint32_t flags, ovui::Point point) {
    if (!m_bAutoLaunch) return Button::onLButtonDblClk(flags, point);
    // The second press of a double-click is handled like a single press and launches again.
    onLButtonDown(flags, point);
}

intptr_t COVURLButton::windowProc(ovui::Message& msg) {
    // In a dialog, Enter reaches the button instead of the default push button.
    if (msg.message == ovui::WM_GETDLGCODE && msg.wParam == ovui::VK_RETURN && m_bAutoLaunch)
        return Button::windowProc(msg) | ovui::DLGC_WANTALLKEYS;
    return Button::windowProc(msg);
}

void COVURLButton::onClose() {
    KillHoverTimer();
    Button::onClose();
}

const ovui::CursorImage& COVURLButton::HandCursor() {
    // Tried again while the pack has none, so that a pack entered later is seen.
    if (!m_hCursor || m_hCursor->isNull())
        m_hCursor = std::make_unique<ovui::CursorImage>(ovui::Resources::loadCursor(kHandCursor));
    return *m_hCursor;
}

bool COVURLButton::onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) {
    const ovui::CursorImage& hand = HandCursor();
    // Without a hand image the base class chooses the cursor.
    if (hand.isNull()) return Button::onSetCursor(over, hitTest, message);
    ovui::system().setCursorImage(hand);
    return true;
}
