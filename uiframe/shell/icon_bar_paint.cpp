// Drawing the screen and view bars: the retract strip, logo, title, items with their selection,
// bitmaps, captions and category triangles, the hover frame, the 3-D frame and the arrow boxes.
#include <algorithm>

#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/icon_bar.h"

using ovui::Color;
using ovui::Painter;
using ovui::Point;
using ovui::Rect;

namespace {

enum class Towards { Left, Right, Up, Down };

Color Sys(int index) { return ovui::System::sysColor(index); }

// Half of value rounded up, then raised to an even number, so that Triangle can halve it again
// without losing a pixel: 17 gives 9 and then 10, 16 gives 8 and stays.
int EvenHalf(int value) {
    const int half = (value + 1) / 2;
    return half + (half & 1);
}

// A filled triangle of size across its base, pointing one way, centred in box.
void Triangle(Painter& dc, const Rect& box, int size, Towards towards, Color color) {
    const int cx = box.left + box.width() / 2, cy = box.top + box.height() / 2;
    // Depth is half the base. With size 8, half is 4 and depth / 2 is 2, so Down has its base from
    // cx - 4 to cx + 4 at cy - 2 and its tip at cy + 2.
    const int half = size / 2, depth = size / 2;
    std::vector<Point> points;
    switch (towards) {
    case Towards::Down: points = {{cx - half, cy - depth / 2}, {cx + half, cy - depth / 2}, {cx, cy + depth / 2}}; break;
    case Towards::Up: points = {{cx - half, cy + depth / 2}, {cx + half, cy + depth / 2}, {cx, cy - depth / 2}}; break;
    case Towards::Right: points = {{cx - depth / 2, cy - half}, {cx - depth / 2, cy + half}, {cx + depth / 2, cy}}; break;
    case Towards::Left: points = {{cx + depth / 2, cy - half}, {cx + depth / 2, cy + half}, {cx - depth / 2, cy}}; break;
    }
    // The outline takes the fill's colour, so the shape shows no border of its own.
    const ovui::Pen oldPen = dc.selectPen({color});
    const ovui::Brush oldBrush = dc.selectBrush(ovui::Brush(color));
    dc.polygon(points);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

void Line(Painter& dc, Point from, Point to, Color color) {
    const ovui::Pen old = dc.selectPen({color});
    dc.moveTo(from.x, from.y);
    dc.lineTo(to.x, to.y);
    dc.selectPen(old);
}

// Limits the painter to rect within base while it lives, then gives base back.
class Clip {
public:
    Clip(Painter& dc, const Rect& base, const Rect& rect) : m_dc(dc), m_base(base) {
        dc.selectClipRects({base.intersect(rect)});
    }
    ~Clip() { m_dc.selectClipRects({m_base}); }

private:
    Painter& m_dc;
    Rect m_base;
};

}  // namespace

void COVIconBar::DrawBitmap(Painter& dc, COVDIB& bitmap, const Rect& rect, bool transparent, COLORREF key) {
    if (rect.isEmpty()) return;
    int x = rect.left, y = rect.top;
    // A horizontal bar centres the bitmap, a vertical one starts it at the top left corner. A
    // bitmap wider than rect gets a negative shift when centred, for example (20 - 30) / 2 = -5,
    // and the clip cuts what sticks out on both sides.
    if (m_nOrient == IconBarHorizontal) {
        x += (rect.width() - bitmap.GetWidth()) / 2;
        y += (rect.height() - bitmap.GetHeight()) / 2;
    }
    const Clip clip(dc, m_rectBar, rect);
    if (transparent)
        bitmap.DrawTransparent(dc, x, y, Color{key});
    else
        bitmap.Draw(dc, x, y);
}

void COVIconBar::DoPaint(Painter& dc) {
    const bool horizontal = m_nOrient == IconBarHorizontal;
    const int rtl = RightToLeft();
    dc.setBkMode(ovui::TRANSPARENT);
    // 1.
    if (m_bRetractable && !m_rectRetract.isEmpty()) {
        const Rect& s = m_rectRetract;
        if (m_b3DStyle) {
            dc.fillRect(s, Sys(ovui::COLOR_BTNFACE));
        } else if (IsPoppedUp()) {
            if (horizontal)
                Line(dc, {s.left, s.bottom - 1}, {s.right, s.bottom - 1}, Sys(ovui::COLOR_BTNFACE));
            else if (rtl)
                Line(dc, {s.left, s.top}, {s.left, s.bottom}, Sys(ovui::COLOR_BTNFACE));
            else
                Line(dc, {s.right - 1, s.top}, {s.right - 1, s.bottom}, Sys(ovui::COLOR_BTNFACE));
        }
        const int size = EvenHalf(ovui::system().metric(ovui::SM_CXVSCROLL));
        const bool up = IsPoppedUp();
        const Towards towards = horizontal ? (up ? Towards::Up : Towards::Down) : (up ? Towards::Left : Towards::Right);
        Triangle(dc, s, size, towards, Color{m_arrows});
        // A retracted bar shows just its strip, so logo, title, items and arrows are skipped.
        if (IsRetracted()) return;
    }
    // 2.
    if (m_pLogo && !m_rectLogo.isEmpty()) {
        // DrawTransparent leaves out the key-coloured pixels, so the background has to be there
        // before the logo.
        if (m_bLogoTransparent) dc.fillRect(m_rectLogo, m_titleBkBrush);
        DrawBitmap(dc, *m_pLogo, m_rectLogo, m_bLogoTransparent != 0, m_logoTransparent);
    }
    // 3.
    if (!m_rectTitle.isEmpty()) {
        dc.fillRect(m_rectTitle, m_titleBkBrush);
        if (m_pTitleBitmap) DrawBitmap(dc, *m_pTitleBitmap, m_rectTitle, false, 0);
        dc.selectFont(TitleFont());
        dc.setTextColor(Color{m_titleText});
        uint32_t flags = ovui::DT_CENTER | ovui::DT_NOPREFIX;
        // DT_VCENTER works only together with DT_SINGLELINE, so a title that wraps starts at the
        // top.
        flags |= m_bTitleWraps ? ovui::DT_WORDBREAK : ovui::DT_VCENTER | ovui::DT_SINGLELINE;
        if (rtl) flags |= ovui::DT_RTLREADING;
        dc.drawText(m_strTitleText, m_rectTitle, flags);
    }
    const Rect& items = m_rectItems;
    const int margin = m_pUnSelectBitmap ? 6 : 2;
    // 4.
    if (!m_b3DStyle && !m_items.empty() && !m_pUnSelectBitmap && !items.isEmpty()) {
        // This is the line before the first item; DrawItem adds one after each item it draws in
        // the same style. items.left + 1 and items.right - 2 mirror each other: each is the second
        // pixel in from its edge.
        if (horizontal) {
            const int x = rtl ? items.right - 2 : items.left + 1;
            Line(dc, {x, items.top}, {x, items.bottom}, Color::rgb(0, 0, 0));
        } else {
            Line(dc, {items.left, items.top + 2}, {items.right, items.top + 2}, Color::rgb(0, 0, 0));
        }
    }
    // 5.
    Rect clipRect = items;
    if (horizontal) {
        clipRect.top += 2;
        clipRect.bottom -= 2;
    } else {
        clipRect.left += margin;
        clipRect.right -= margin;
    }
    // In the flat style the arrow boxes take space from the items. A vertical bar has them side by
    // side in one row, so the top of the back box serves for both. In the 3-D style nothing is cut
    // here and DrawArrows paints the boxes over the items.
    if (!m_b3DStyle && (m_bCanScrollBack || m_bMoreItems)) {
        if (horizontal)
            clipRect.right = std::min(clipRect.right, std::min(m_rectBack.left, m_rectForward.left));
        else
            clipRect.bottom = std::min(clipRect.bottom, m_rectBack.top);
    }
    {
        // The scope ends this clip before the frame and the arrows are drawn, because they lie
        // outside clipRect.
        const Clip clip(dc, m_rectBar, clipRect);
        // 6.
        for (int i = std::max(0, m_nFirstItem); i < GetCount(); ++i) {
            // Starting at 0 or above matters here: a negative m_nFirstItem would turn into a huge
            // size_t.
            COVIconBarItem& item = *m_items[size_t(i)];
            if (item.m_bPlaced) DrawItem(dc, item);
        }
    }
    // 7.
    if (m_b3DStyle && !items.isEmpty()) {
        // Drawn after the items so that they cannot cover it: shadow outside, then a darker shadow
        // one pixel further in, for a sunken look.
        dc.draw3dRect(items, Sys(ovui::COLOR_BTNSHADOW), Sys(ovui::COLOR_BTNHIGHLIGHT));
        dc.draw3dRect({items.left + 1, items.top + 1, items.right - 1, items.bottom - 1}, Sys(ovui::COLOR_3DDKSHADOW),
                      Sys(ovui::COLOR_3DLIGHT));
    }
    DrawArrows(dc);
}

void COVIconBar::DrawItem(Painter& dc, COVIconBarItem& item) {
    const bool horizontal = m_nOrient == IconBarHorizontal;
    const int rtl = RightToLeft();
    const Rect& items = m_rectItems;
    const Rect& r = item.m_rectItem;
    COVIconBarItem* parent = item.m_pParent;
    const bool inExpanded = parent && parent->m_bExpanded;
    const bool selected = IsSelected(item);
    // The indent band of a child.
    if (inExpanded) {
        // Fills the indent between the bar's edge and the child, from 5 pixels above the child so
        // that the space over it is covered too.
        const Rect band = rtl ? Rect{r.right, r.top - 5, items.right, r.bottom} : Rect{items.left, r.top - 5, r.left, r.bottom};
        dc.fillRect(band, m_selectBkBrush);
    }
    Rect selectRect = r;
    // A child's selection reaches back over its indent to the parent's edge: with the child at 20
    // and the parent at 4 it starts at 4. min and max keep it from becoming narrower than the
    // child.
    if (parent) {
        if (rtl)
            selectRect.right = std::max(selectRect.right, parent->m_rectItem.right);
        else
            selectRect.left = std::min(selectRect.left, parent->m_rectItem.left);
    }
    COVDIB* select = parent && m_pSubSelectBitmap ? m_pSubSelectBitmap.get() : m_pSelectBitmap.get();
    // With a sub-selection bitmap, unselected children of an expanded category get this background
    // as well, and the test for a bright caption further down agrees with it. An unselected item
    // without m_pUnSelectBitmap gets no background here.
    if (selected || (inExpanded && m_pSubSelectBitmap)) {
        dc.fillRect(r, m_selectBkBrush);
        if (select) DrawBitmap(dc, *select, selectRect, false, 0);
    } else if (m_pUnSelectBitmap) {
        DrawBitmap(dc, *m_pUnSelectBitmap, r, false, 0);
    }
    if (item.m_pBitmap && !item.m_rectIcon.isEmpty())
        item.m_pBitmap->DrawTransparent(dc, item.m_rectIcon.left, item.m_rectIcon.top, Color{item.m_transparent});
    // The caption.
    const bool bright = selected || (m_pActive && m_pActive->m_pParent == &item) || (inExpanded && m_pSubSelectBitmap);
    // The parent of the active item is bright too, so a closed category still shows where the
    // active item is.
    dc.selectFont(bright ? SelectedFont() : NormalFont());
    dc.setTextColor(Color{bright ? m_selectText : m_captionText});
    uint32_t flags = ovui::DT_NOPREFIX;
    if (horizontal)
        flags |= m_nIconStyle != IconBarNoBitmaps ? ovui::DT_LEFT : ovui::DT_CENTER;
    else if (m_nIconStyle != IconBarNoBitmaps)
        flags |= ovui::DT_CENTER | (rtl ? ovui::DT_RTLREADING : 0);
    else
        flags |= rtl ? ovui::DT_RIGHT | ovui::DT_RTLREADING : ovui::DT_LEFT;
    flags |= item.m_bCaptionWraps ? ovui::DT_WORDBREAK : ovui::DT_SINGLELINE | ovui::DT_VCENTER;
    dc.drawText(item.m_strCaption, item.m_rectCaption, flags);
    // A category's triangle, inside its trailing edge.
    if (item.m_nType == COVIconBarItem::Category) {
        // The box ends 5 pixels short of the trailing edge: with r.right at 100 and size 10 it
        // runs from 85 to 95.
        const int size = EvenHalf(ovui::system().metric(ovui::SM_CXHTHUMB));
        const Rect box = rtl ? Rect{r.left + 5, r.top, r.left + 5 + size, r.bottom}
                             : Rect{r.right - 5 - size, r.top, r.right - 5, r.bottom};
        const Towards closed = horizontal ? (rtl ? Towards::Left : Towards::Right) : (rtl ? Towards::Left : Towards::Right);
        Triangle(dc, box, size, item.m_bExpanded ? Towards::Down : closed, Color{m_arrows});
    }
    if (!m_b3DStyle && !m_pUnSelectBitmap) {
        if (horizontal) {
            // Both offsets name the second pixel outside the item, because r.right is already
            // outside while r.left is inside.
            const int x = rtl ? r.left - 2 : r.right + 1;
            Line(dc, {x, items.top}, {x, items.bottom}, Color::rgb(0, 0, 0));
        } else {
            Line(dc, {items.left, r.bottom + 2}, {items.right, r.bottom + 2}, Color::rgb(0, 0, 0));
        }
    }
    // Comes last so that the frame lies over the bitmap and caption.
    if (&item == m_pHover) {
        if (m_b3DStyle) {
            const Rect edge = m_nIconStyle == IconBarBitmaps && !item.m_rectIcon.isEmpty() ? item.m_rectIcon : r;
            dc.draw3dRect(edge, Sys(ovui::COLOR_BTNHIGHLIGHT), Sys(ovui::COLOR_3DDKSHADOW));
        } else {
            dc.frameRect(r, ovui::Brush(Color{m_highlight}));
        }
    }
}

void COVIconBar::DrawArrows(Painter& dc) {
    const bool horizontal = m_nOrient == IconBarHorizontal;
    if (!m_bCanScrollBack && !m_bMoreItems) return;
    const Color face = Sys(ovui::COLOR_BTNFACE);
    // 8.
    if (!m_b3DStyle) {
        Rect band = m_rectBack;
        band.left = std::min(m_rectBack.left, m_rectForward.left);
        band.right = std::max(m_rectBack.right, m_rectForward.right);
        dc.fillRect(band, m_barBkBrush);
        if (horizontal) {
            Line(dc, {band.left, band.top}, {band.left, band.bottom}, face);
            // The larger left edge belongs to the box on the right, whichever of the two that is,
            // so the divider fits both reading directions.
            const int between = std::max(m_rectBack.left, m_rectForward.left);
            Line(dc, {between, band.top}, {between, band.bottom}, face);
        } else {
            Line(dc, {band.left, band.top}, {band.right, band.top}, face);
            Line(dc, {m_rectForward.left - 1, band.top}, {m_rectForward.left - 1, band.bottom}, face);
        }
    }
    // 9.
    const int thumb = ovui::system().metric(ovui::SM_CXHTHUMB), third = (thumb + 2) / 3;
    // The 3-D arrow is a third of thumb, rounded up and then made even: 17 gives 6, 20 gives 7 and
    // then 8. The flat one is about half, so 17 gives 10.
    const int size = m_b3DStyle ? third + (third & 1) : EvenHalf(thumb);
    const auto box = [&](const Rect& rect, bool used, Towards towards) {
        // An unused box is left as it is: the plain band in the flat style, the items beneath in
        // 3-D.
        if (!used) return;
        if (m_b3DStyle) {
            dc.fillRect(rect, face);
            dc.drawEdge(rect, ovui::EDGE_RAISED, ovui::BF_RECT);
        }
        Triangle(dc, rect, size, towards, Color{m_arrows});
    };
    const bool rtlSwap = horizontal && RightToLeft();
    box(m_rectBack, m_bCanScrollBack, horizontal ? (rtlSwap ? Towards::Right : Towards::Left) : Towards::Up);
    box(m_rectForward, m_bMoreItems, horizontal ? (rtlSwap ? Towards::Left : Towards::Right) : Towards::Down);
}
