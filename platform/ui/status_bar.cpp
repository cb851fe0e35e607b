/*
 * Keeps a row of panes and paints them, computing their rectangles afresh from the stored widths
 * and the client width whenever they are needed. Painting, tool hits and single-pane repaints all
 * go through layout(), so they agree on where a pane is. Nothing is cached, which is why changes
 * to a pane's style or width only have to invalidate the bar. Indexes outside the row are answered
 * with false, zero or an empty value.
 */
#include "platform/ui/status_bar.h"

#include <algorithm>

#include "platform/core/resource.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"

namespace ovui {

bool StatusBar::create(Window* parent, uint32_t style, uint32_t id) {
    CreateParams p;
    p.className = "StatusBar";
    p.style = style | WS_CHILD;
    p.parent = parent;
    p.controlId = id;
    p.background = System::sysColor(COLOR_BTNFACE);
    if (!Window::create(p)) return false;
    enableToolTips(true);
    return true;
}

const Font& StatusBar::paneFont() const { return font() ? *font() : System::defaultFont(); }

// Replaces the whole row, so earlier texts, styles and widths are lost. A width measured here
// stays as it is when the pane's text changes later.
void StatusBar::setIndicators(const std::vector<uint32_t>& ids) {
    m_panes.clear();
    const Font& f = paneFont();
    for (uint32_t id : ids) {
        Pane pane;
        pane.id = id;
        if (id == ID_SEPARATOR) {
            pane.width = system().screenSize().cx / 4;
            // Only a separator at the very start stretches; later ones keep the fixed quarter
            // width and normal borders.
            if (m_panes.empty()) pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            ov::LoadString(uint16_t(id), pane.text);
            // After a line break comes the pane's tip.
            pane.text = pane.text.substr(0, pane.text.find('\n'));
            pane.width = f.textExtent(pane.text).cx;
        }
        m_panes.push_back(std::move(pane));
    }
    invalidate();
}

bool StatusBar::setPaneInfo(int index, uint32_t id, uint32_t style, int width) {
    if (index < 0 || index >= paneCount()) return false;
    Pane& p = m_panes[size_t(index)];
    p.id = id;
    p.style = style;
    // A negative width becomes 0, so layout() never gets a pane narrower than its edges and
    // margins.
    p.width = std::max(0, width);
    invalidate();
    return true;
}

// The three outputs are left untouched when the answer is false.
bool StatusBar::getPaneInfo(int index, uint32_t& id, uint32_t& style, int& width) const {
    if (index < 0 || index >= paneCount()) return false;
    const Pane& p = m_panes[size_t(index)];
    id = p.id;
    style = p.style;
    width = p.width;
    return true;
}

uint32_t StatusBar::getPaneStyle(int index) const {
    return index >= 0 && index < paneCount() ? m_panes[size_t(index)].style : 0;
}

void StatusBar::setPaneStyle(int index, uint32_t style) {
    if (index < 0 || index >= paneCount()) return;
    m_panes[size_t(index)].style = style;
    invalidate();
}

bool StatusBar::setPaneText(int index, const std::string& text, bool update) {
    if (index < 0 || index >= paneCount()) return false;
    Pane& p = m_panes[size_t(index)];
    // An unchanged text succeeds without a repaint, which spares flicker when the same text is set
    // repeatedly.
    if (p.text == text) return true;
    p.text = text;
    if (update) {
        // Text does not affect the layout, so this pane's rectangle is enough.
        const Rect r = getItemRect(index);
        invalidate(&r);
    }
    return true;
}

std::string StatusBar::getPaneText(int index) const {
    return index >= 0 && index < paneCount() ? m_panes[size_t(index)].text : std::string();
}

// The first match wins, so ID_SEPARATOR finds only the leftmost separator.
int StatusBar::commandToIndex(uint32_t id) const {
    for (int i = 0; i < paneCount(); ++i)
        if (m_panes[size_t(i)].id == id) return i;
    return -1;
}

Rect StatusBar::getItemRect(int index) const {
    const std::vector<Rect> rects = layout();
    return index >= 0 && index < int(rects.size()) ? rects[size_t(index)] : Rect{};
}

// One rectangle per pane, in order. With a client 400 wide, a stretch pane of width 0 and fixed
// panes of 50 and 30, extra is 8 and fixed is 58 + 38 + 4 = 100, so the stretch pane gets 300. The
// panes span 0 to 300, 302 to 360 and 362 to 400. In a client too narrow for them, panes keep
// their widths and run past the right edge.
std::vector<Rect> StatusBar::layout() const {
    const Rect client = clientRect();
    const int extra = 2 * (kPaneEdge + kTextMargin);
    int fixed = 0, stretches = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretches;
        else
            fixed += p.width + extra;
    }
    fixed += kPaneGap * std::max(0, paneCount() - 1);
    // The stretch panes share what the others leave, at least their own widths.
    const int share = stretches ? std::max(0, client.width() - fixed) / stretches : 0;
    std::vector<Rect> out;
    int x = 0;
    for (const Pane& p : m_panes) {
        const int w = (p.style & SBPS_STRETCH) ? std::max(share, p.width + extra) : p.width + extra;
        out.push_back({x, kTopBorder, x + w, client.bottom});
        x += w + kPaneGap;
    }
    return out;
}

Size StatusBar::calcFixedLayout(bool stretch, bool) {
    // A font 13 high gives 13 + 2 + 4 = 19.
    const int cy = paneFont().metrics().height + kTopBorder + 2 * kPaneEdge;
    return {stretch ? 32767 : clientRect().width(), cy};
}

bool StatusBar::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), Brush::sysColor(COLOR_BTNFACE));
    return true;
}

// A new width moves the panes after a stretch pane, so the whole bar is repainted.
void StatusBar::onSize(int, int) { invalidate(); }

void StatusBar::onPaint(Painter& painter) {
    const std::vector<Rect> rects = layout();
    painter.selectFont(paneFont());
    painter.setBkMode(TRANSPARENT);
    painter.setTextColor(System::sysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        const Rect& r = rects[i];
        if (!(p.style & SBPS_NOBORDERS)) painter.drawEdge(r, (p.style & SBPS_POPOUT) ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
        Rect inner{r.left + kPaneEdge, r.top + kPaneEdge, r.right - kPaneEdge, r.bottom - kPaneEdge};
        // The owner gets the area inside the edges without the text margin, and the pane's index
        // as itemId, not its command id. This comes before the disabled check, so a disabled
        // owner-drawn pane is still drawn.
        if (p.style & SBPS_OWNERDRAW) {
            DrawItem item{.ctlType = 0, .ctlId = controlId(), .itemId = uint32_t(i), .action = ODA_DRAWENTIRE,
                          .state = 0, .item = this, .painter = painter, .rc = inner, .itemData = 0};
            askDrawItem(item);
            continue;
        }
        // A disabled pane keeps its edges but shows no text.
        if (p.style & SBPS_DISABLED) continue;
        inner.left += kTextMargin;
        inner.right -= kTextMargin;
        painter.drawText(p.text, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// The gaps between panes and the top border hit nothing, and neither do separators.
ToolHit StatusBar::onToolHitTest(Point point) {
    const std::vector<Rect> rects = layout();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point) && m_panes[i].id != ID_SEPARATOR) return {m_panes[i].id, this, rects[i]};
    return {};
}

}  // namespace ovui
