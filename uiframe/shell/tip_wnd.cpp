/*
 * Shows one line of text in a small framed child of the top-level window, in the system's tip
 * colours. Create makes it hidden and one pixel in size; onShowWindow then measures the text and
 * sets the real size at each showing, so painting only has to centre the text.
 */
#include "uiframe/shell/tip_wnd.h"

#include <algorithm>

#include "platform/ui/colors.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"

int COVTipWnd::Create(const char* text, int x, int y, ovui::Window* window) {
    if (text) m_strText = text;
    if (!window) return 0;
    ovui::Window* parent = window->topLevel();
    ovui::Point at{x, y + kBelowPoint};
    // The point arrives in window's coordinates, but the tip is a child of the top-level window,
    // so it is converted before use.
    ovui::Window::mapPoints(window, parent, &at, 1);
    ovui::CreateParams params;
    params.text = m_strText;
    params.style = ovui::WS_CHILD;
    params.rect = {at.x, at.y, at.x + 1, at.y + 1};
    params.parent = parent;
    params.background = ovui::System::sysColor(ovui::COLOR_INFOBK);
    if (!create(params)) return 0;
    if (const ovui::Font* font = window->font()) {
        m_font = *font;
        m_bHasFont = true;
    }
    return 1;
}

const ovui::Font& COVTipWnd::DrawingFont() const { return m_bHasFont ? m_font : ovui::System::defaultFont(); }

void COVTipWnd::onShowWindow(bool show) {
    if (!show) return;
    const ovui::Size text = m_strText.empty() ? ovui::Size{0, 0} : DrawingFont().textExtent(m_strText);
    m_nTextWidth = text.cx;
    m_nTextHeight = text.cy;
    // Text of 100 by 13 makes a tip of 108 by 18; in a parent 800 wide, a left of 750 moves to 799
    // - 108 = 691.
    const int width = m_nTextWidth + 8, height = m_nTextHeight + 5;
    ovui::Window* owner = parent();
    const ovui::Rect area = owner ? owner->clientRect() : ovui::Rect{};
    const ovui::Rect now = owner ? owner->screenToClient(windowRect()) : windowRect();
    int left = now.left, top = now.top;
    if (owner) {
        if (left + width > area.right - 1) left = area.right - 1 - width;
        if (top + height > area.bottom - 1) top = area.bottom - 1 - height;
    }
    // Done last, so a tip larger than its parent keeps its top left corner in view.
    left = std::max(left, 0);
    top = std::max(top, 0);
    moveWindow({left, top, left + width, top + height}, true);
}

// onPaint fills the whole client area, so erasing first would only add flicker.
bool COVTipWnd::onEraseBkgnd(ovui::Painter&) { return true; }

void COVTipWnd::onPaint(ovui::Painter& painter) {
    const ovui::Rect client = clientRect();
    const ovui::Color back = ovui::System::sysColor(ovui::COLOR_INFOBK);
    const ovui::Color ink = ovui::System::sysColor(ovui::COLOR_INFOTEXT);
    painter.fillRect(client, back);
    painter.frameRect(client, ovui::Brush::solid(ink));
    painter.selectFont(DrawingFont());
    painter.setTextColor(ink);
    painter.setBkColor(back);
    painter.setBkMode(ovui::OPAQUE);
    // A tip is plain text: an ampersand is a character.
    painter.drawText(m_strText, client, ovui::DT_CENTER | ovui::DT_VCENTER | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX);
}
