// The icon in a child frame's caption.
#include "platform/ui/workspace.h"

namespace ovui {

void ChildFrame::setIcon(const Bitmap& icon) {
    m_icon = icon;
    invalidate();
}

Rect ChildFrame::captionIconRect() const {
    if ((style() & WS_CAPTION) != WS_CAPTION || m_icon.isNull()) return {};
    // Two pixels into the caption bar, which lies right above the client area.
    const int caption = system().metric(SM_CYCAPTION);
    const int side = caption - 2, left = 2, top = 1 - caption;
    return {left, top, left + side, top + side};
}

}  // namespace ovui
