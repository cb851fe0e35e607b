// The toolbar's painting: the background, the buttons in their states, the gripper, the split grip
// and, in customise mode, the active button's frame and the drop marker.
#include <algorithm>

#include "platform/core/text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/toolbar.h"

using ovui::Rect;

namespace {

ovui::Color SysColor(int index) { return ovui::System::sysColor(index); }

bool IsDroppedDown(const ovui::Window* control) {
    // The cast of a null control gives null, so a button without a control simply counts as not
    // dropped.
    const auto* combo = dynamic_cast<const ovui::ComboBox*>(control);
    return combo && combo->id() && combo->getDroppedState();
}

}  // namespace

void COVToolBar::PaintBackground(ovui::Window* surface, ovui::Painter& painter, const Rect& rect) {
    if (m_pTile && surface) m_pTile->Tile(surface, painter, rect);
    else painter.fillRect(rect, SysColor(ovui::COLOR_BTNFACE));
}

bool COVToolBar::onEraseBkgnd(ovui::Painter&) {
    // DoPaint lays the background under everything it draws.
    return true;
}

void COVToolBar::onPaint(ovui::Painter& painter) { DoPaint(painter); }

void COVToolBar::RepaintButton(const COVToolBarBtn* button) {
    if (!button || !id()) return;
    invalidate(&button->m_rect, false);
    // Paints at once instead of waiting for the queue, so a button is seen pressed before
    // ActivateButton sends its command.
    updateWindow();
}

void COVToolBar::DrawLabel(ovui::Painter& painter, const std::string& label, const Rect& area) {
    if (label.empty() || area.isEmpty()) return;
    const int width = BarFont().textExtent(label).cx;
    // Right-to-left labels end at the area's right edge: an area ending at 700 and a text of 60
    // start at 640.
    const int x = RightToLeft() ? area.right - width : area.left;
    painter.selectFont(BarFont());
    painter.setBkMode(ovui::TRANSPARENT);
    painter.setTextColor(SysColor(ovui::COLOR_BTNTEXT));
    uint32_t flags = ovui::DT_SINGLELINE | ovui::DT_NOPREFIX;
    if (RightToLeft()) flags |= ovui::DT_RIGHT | ovui::DT_RTLREADING;
    painter.drawText(label, Rect{x, m_nTextTop, x + width, m_nTextBottom}, flags);
}

void COVToolBar::DrawButton(ovui::Painter& painter, COVToolBarBtn& b) {
    const ovui::Color highlight = SysColor(ovui::COLOR_BTNHIGHLIGHT), shadow = SysColor(ovui::COLOR_BTNSHADOW);
    const Rect& r = b.m_rect;
    if (b.IsSeparator()) {
        // A dark and a light line side by side look like a groove. Going through logical
        // coordinates keeps the dark one first in reading direction, in either layout.
        const Rect logical = Mirrored(r);
        painter.fillRect(Mirrored({logical.left + 1, r.top, logical.left + 2, r.bottom}), shadow);
        painter.fillRect(Mirrored({logical.left + 2, r.top, logical.left + 3, r.bottom}), highlight);
        return;
    }
    const bool customizing = IsCustomizing() != 0;
    const bool enabled = b.m_bEnabled != 0;
    const bool hot = &b == m_pHotBtn && !customizing;
    const bool dropped = IsDroppedDown(b.m_pControl);
    if (!b.m_strCaption.empty()) {
        const Rect logical = Mirrored(r);
        // The text starts 5 pixels in and gets one spare pixel: a button at 100 with a caption of
        // 40 gives 105 to 146.
        const Rect caption = Mirrored({logical.left + 5, r.top, logical.left + 5 + b.m_nCaptionWidth + 1, r.bottom});
        uint32_t flags = ovui::DT_SINGLELINE | ovui::DT_VCENTER;
        // Only the menu's toolbar shows '&' as an underline; other captions are plain text.
        if (!ov::EqualsNoCase(m_strName, "menu")) flags |= ovui::DT_NOPREFIX;
        if (RightToLeft()) flags |= ovui::DT_RIGHT | ovui::DT_RTLREADING;
        // In customise mode every caption looks enabled, since there a button can be picked
        // whatever its command's state.
        painter.setTextColor(SysColor(enabled || customizing ? ovui::COLOR_BTNTEXT : ovui::COLOR_GRAYTEXT));
        painter.drawText(b.m_strCaption, caption, flags);
    }
    if (b.m_pImage) {
        // The grey picture is the fallback for disabled buttons. Customise mode, a press, an open
        // drop-down or an enabled hot button bring the full picture; other enabled buttons show
        // m_pBnWImage.
        COVDIB* image = b.m_pGrayImage.get();
        if (customizing || b.m_bPressed || dropped || (enabled && hot)) image = b.m_pImage.get();
        else if (enabled) image = b.m_pBnWImage.get();
        image->DrawTransparent(painter, b.m_ptImage.x, b.m_ptImage.y, kPictureTransparent);
    }
    if (!customizing) {
        // Swapping the two colours turns the frame over: dark above and left looks sunk, light
        // there looks raised.
        if (b.m_bPressed || dropped) painter.draw3dRect(r, shadow, highlight);
        else if (hot && enabled) painter.draw3dRect(r, highlight, shadow);
    } else if (&b == m_pHotBtn) {
        painter.frameRect(r, ovui::Brush::solid(ovui::Color::rgb(0, 0, 0)));
    }
}

void COVToolBar::DoPaint(ovui::Painter& painter) {
    const Rect clip = painter.clipBox();
    if (clip.isEmpty()) return;
    // The background comes first because onEraseBkgnd paints nothing; all that follows is drawn
    // over it.
    PaintBackground(this, painter, clip);
    const ovui::Color highlight = SysColor(ovui::COLOR_BTNHIGHLIGHT), shadow = SysColor(ovui::COLOR_BTNSHADOW);
    painter.selectFont(BarFont());
    painter.setBkMode(ovui::TRANSPARENT);
    for (auto& button : m_buttons) {
        const Rect& r = button->m_rect;
        // Only the horizontal extent is compared with the clip box; a button that touches it is
        // drawn whole.
        if (button->m_bHidden || r.right <= clip.left || r.left >= clip.right) continue;
        DrawButton(painter, *button);
    }
    // A raised bar 3 pixels wide at the gripper's end, and at the split grip's after an etched line.
    const auto raisedEnd = [&](const Rect& rect) {
        const Rect logical = Mirrored(rect);
        painter.draw3dRect(Mirrored({logical.right - 3, logical.top, logical.right, logical.bottom}), highlight, shadow);
    };
    raisedEnd(m_rectGripper);
    const Rect client = clientRect();
    if (m_nGripPercent >= 1 && !m_rectGrip.isEmpty()) {
        // The groove takes the two pixels before the grip: a grip starting at 500 has its dark
        // line at 498 and its light one at 499.
        const int x = Mirrored(m_rectGrip).left;
        painter.fillRect(Mirrored({x - 2, client.top + 1, x - 1, client.bottom}), shadow);
        painter.fillRect(Mirrored({x - 1, client.top + 1, x, client.bottom}), highlight);
        raisedEnd(m_rectGrip);
    }
    // Drawn after the buttons and grips, so the line along the top edge runs unbroken across the
    // bar.
    painter.fillRect({client.left, client.top, client.right, client.top + 1}, shadow);
    painter.fillRect({client.left, client.top + 1, client.right, client.top + 2}, highlight);
    if (IsCustomizing() && !m_rectDropMarker.isEmpty()) {
        // The marker is shaped like an I: for 117 to 120 the stem stands at 118, with a foot 2
        // pixels high at the top and the bottom across the full width.
        const Rect& m = m_rectDropMarker;
        const ovui::Color black = ovui::Color::rgb(0, 0, 0);
        painter.fillRect({m.left, m.top, m.right, m.top + 2}, black);
        painter.fillRect({m.left, m.bottom - 2, m.right, m.bottom}, black);
        painter.fillRect({m.left + 1, m.top, m.left + 2, m.bottom}, black);
    }
}
