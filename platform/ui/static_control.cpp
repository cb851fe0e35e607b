/*
 * Paints a text control in the colours its parent answers, asking afresh at each erase and each
 * paint, so a changed answer shows at the next repaint.
 */
#include "platform/ui/static_control.h"

#include "platform/ui/controls_internal.h"
#include "platform/ui/painter.h"

namespace ovui {

bool Static::create(const std::string& text, uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    return createControl(*this, "Static", text, style, 0, rect, parent, controlId, nullptr);
}

void Static::setText(const std::string& text) {
    Window::setText(text);
    // The stored text changes in the base class; without this the old text would stay on screen.
    invalidate();
}

bool Static::onEraseBkgnd(Painter& painter) {
    // A hollow brush leaves the parent's background.
    painter.fillRect(clientRect(), askCtlColor(CTLCOLOR_STATIC).brush);
    return true;
}

void Static::onPaint(Painter& painter) {
    const ColorSpec spec = askCtlColor(CTLCOLOR_STATIC);
    const uint32_t s = style();
    uint32_t flags = DT_WORDBREAK;
    // The low four bits are one alignment value, not separate flags: 0x81 is centred with no
    // prefix handling, and other values stay left-aligned.
    if ((s & 0xF) == SS_CENTER) flags |= DT_CENTER;
    else if ((s & 0xF) == SS_RIGHT) flags |= DT_RIGHT;
    if (s & SS_NOPREFIX) flags |= DT_NOPREFIX;
    painter.setTextColor(isEnabled() ? spec.text : System::sysColor(COLOR_GRAYTEXT));
    painter.setBkColor(spec.bk);
    painter.setBkMode(spec.bkMode);
    painter.drawText(text(), clientRect(), flags);
}

}  // namespace ovui
