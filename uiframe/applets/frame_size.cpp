// The applet's controls fitted to the size the frame manager gives it: controls beyond the
// reference extent are stretched or moved back inside it, then every control is scaled from the
// reference extent to the size (mirrored right to left), then the title fits its text.
#include <algorithm>

#include "objmgr/model/model.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// Definition units of one sector.
constexpr int kSectorUnitsX = 512, kSectorUnitsY = 156;
// Values of m_nItemType, compared beside the OV_FIELD_ constants.
constexpr int kAlphaTabBar = 1, kScrollBar = 26;

bool Stretches(const COVFieldItem& item, int width) {
    switch (item.m_nItemType) {
    case OV_FIELD_ACTIVEX: case kAlphaTabBar: case OV_FIELD_LIST: case OV_FIELD_IMAGE: case OV_FIELD_TREE: case kScrollBar:
        return true;
    case OV_FIELD_TEXTBOX:
        // A text box stretches only when wider than half the form: at width 400 one of 201
        // stretches and one of 200 is moved.
        return item.m_rect.right - item.m_rect.left > width / 2;
    default:
        return false;
    }
}

bool OwnerDrawnButton(const COVFieldItem& item) {
    // The button type is a number within the masked bits, not a single flag, so it is compared
    // whole; testing the bits of BS_OWNERDRAW alone would match other types too.
    return item.m_nItemType == OV_FIELD_PUSHBUTTON && (item.m_nStyle & ovui::BS_TYPEMASK) == ovui::BS_OWNERDRAW;
}

// A combo box's height with its list.
int DroppedHeight(const COVFieldItem& item) { return item.m_rect.bottom - item.m_rect.top; }

// Moves r by the part beyond the extent's edge (edge), or stretches it when it may and starts
// inside: true when it changed.
bool FitAxis(int32_t& low, int32_t& high, int edge, int current, bool stretch) {
    // Both branches keep the control's distance from the far edge. With edge 300 and current 400,
    // a control at 100 to 380 stretches to 100 to 280, and one at 320 to 380 moves to 220 to 280:
    // 20 units remain either way.
    if (high <= edge) return false;
    if (stretch && low < edge) {
        high += edge - current;
    } else {
        low -= current - edge;
        high -= current - edge;
    }
    return true;
}

}  // namespace

// Picks a reference extent, fits the controls' stored rectangles to it, then places the windows
// scaled from it to the new size. Only the fitting step writes m_rect; scaling reads it, so
// repeated resizing does not pile up rounding errors.
void COVFrame::SizeToFit(ovui::Size& size, int keep, int toDefinition) {
    if (!ovui::Window::isWindow(id())) return;
    // The size is the child frame's; the controls fit the form inside its caption and edges.
    ovui::Size fit = size;
    if (m_pChildFrame && ovui::Window::isWindow(m_pChildFrame->id())) {
        const ovui::Rect outer = m_pChildFrame->windowRect(), inner = m_pChildFrame->clientRect();
        fit.cx -= outer.width() - inner.width();
        fit.cy -= outer.height() - inner.height();
    }
    const ovui::Rect own = clientRect();
    const int W = own.right, H = own.bottom;
    // 1.
    if (fit == ovui::Size{W, H}) {
        // With the size unchanged no control is touched, and right-to-left mirroring is not
        // applied again either.
        SizeFrameTitle(fit);
        return;
    }
    // 2.
    const OVRect& s = m_rectSector;
    // Sector bounds are inclusive, hence the + 1: sectors 0 to 2 make 3.
    const int sectorsX = s.right - s.left + 1, sectorsY = s.bottom - s.top + 1;
    // m_nWidthShare counts sixths of the width: two sectors with share 3 give 2 * 3 * 512 / 6 =
    // 512 units, against 1024 with no share set.
    const ovui::Size fromSectors{m_nWidthShare > 0 ? sectorsX * m_nWidthShare * kSectorUnitsX / 6 : sectorsX * kSectorUnitsX,
                                 sectorsY * kSectorUnitsY};
    COVUdfFrame* def = nullptr;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    // A nonzero status or a missing definition both end with def null, so definitionFits is then
    // false.
    if (model && !m_strName.empty() && (model->GetFrameDef(m_strName, def) || !def)) def = nullptr;
    const bool definitionFits =
        def && def->m_width == sectorsX * kSectorUnitsX && def->m_height == sectorsY * kSectorUnitsY;
    ovui::Size extent;
    bool fitting = true;
    if (keep || (toDefinition && definitionFits)) {
        // The controls already suit the present size, so the fitting step is skipped.
        extent = {W, H};
        fitting = false;
    } else if (toDefinition) {
        extent = fromSectors;
    } else if (!m_pFrameMgr || m_pFrameMgr->m_nScreenWidth >= 1024) {
        extent = fit;
    } else {
        const OVRect& area = m_pFrameMgr->m_rectSectors;
        const int sectorW = (area.right - area.left) / std::max(1, m_pFrameMgr->m_nColumns);
        const int sectorH = (area.bottom - area.top) / std::max(1, m_pFrameMgr->m_nRows);
        // Turns the size into definition units by the real sector size: with sectors 256 wide, a
        // width of 512 becomes 512 * 512 / 256 = 1024. A sector size of zero leaves the value as
        // it is, which avoids dividing by zero.
        extent = {sectorW > 0 ? fit.cx * kSectorUnitsX / sectorW : fit.cx, sectorH > 0 ? fit.cy * kSectorUnitsY / sectorH : fit.cy};
    }
    // 3.
    if (fitting) {
        bool moving = false;
        for (COVFieldItem* item : m_fieldItems) {
            ovui::Window* window = GetFieldItemWnd(item);
            if (!window) continue;
            const bool combo = item->m_nItemType == OV_FIELD_COMBOBOX;
            const int dropped = DroppedHeight(*item);
            OVRect r = item->m_rect;
            // m_rect of a combo box includes its dropped list. The fit uses the closed height, so
            // the list alone can't push the box upwards; the full height is put back before the
            // rectangle is stored.
            if (combo) r.bottom = r.top + window->windowRect().height();
            const bool stretch = Stretches(*item, W);
            const bool changedX = FitAxis(r.left, r.right, extent.cx, W, stretch);
            const bool changedY = FitAxis(r.top, r.bottom, extent.cy, H, stretch);
            moving = moving || changedX || changedY;
            // moving stays true once a control has changed, so those after it in m_fieldItems are
            // placed again even if their own rectangle did not change.
            if (!moving) continue;
            if (combo) r.bottom = r.top + dropped;
            item->m_rect = r;
            window->moveWindow({r.left, r.top, r.right, r.bottom}, true);
        }
    }
    // 4.
    if (toDefinition) extent = fromSectors;
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    if ((extent != fit || rtl) && extent.cx > 0 && extent.cy > 0) {
        // Maps 0 to extent.cx onto 2 to fit.cx - 2, leaving a margin of 2 on each side. With
        // fit.cx 404 and extent.cx 800, x = 400 gives 202 and x = 800 gives 402. The product is
        // taken in 64 bits so it can't overflow.
        auto scaleX = [&](int x) { return static_cast<int>(static_cast<long long>(x) * (fit.cx - 4) / extent.cx) + 2; };
        auto scaleY = [&](int y) { return static_cast<int>(static_cast<long long>(y) * (fit.cy - 4) / extent.cy) + 2; };
        for (COVFieldItem* item : m_fieldItems) {
            ovui::Window* window = GetFieldItemWnd(item);
            if (!window) continue;
            const OVRect& r = item->m_rect;
            const bool ownerDrawn = OwnerDrawnButton(*item);
            ovui::Rect placed{scaleX(r.left), scaleY(r.top), 0, 0};
            // Scroll bars and owner-drawn buttons keep their defined width; only their left edge
            // is scaled. Heights below work the same way for the types listed there.
            placed.right = item->m_nItemType == kScrollBar || ownerDrawn ? placed.left + (r.right - r.left) : scaleX(r.right);
            if (item->m_nItemType == kAlphaTabBar || ownerDrawn)
                placed.bottom = placed.top + (r.bottom - r.top);
            else if (item->m_nItemType == OV_FIELD_COMBOBOX)
                placed.bottom = placed.top + DroppedHeight(*item);
            else
                placed.bottom = scaleY(r.bottom);
            // Mirrors after scaling, swapping the edges so that left stays below right: in a width
            // of 400, 10 to 110 becomes 290 to 390.
            if (rtl) placed = {fit.cx - placed.right, placed.top, fit.cx - placed.left, placed.bottom};
            window->moveWindow(placed, true);
        }
    }
    // 5.
    SizeFrameTitle(fit);
}
