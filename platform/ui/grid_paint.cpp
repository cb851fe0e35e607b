// The grid's layout, its painting and the mouse cursor it shows.
#include <algorithm>

#include "platform/ui/grid.h"
#include "platform/ui/grid_internal.h"
#include "platform/ui/painter.h"
#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {

// Room for the current-row marker.
constexpr int kGridRowHeaderWidth = 16;

Color gridSys(int index) { return System::sysColor(index); }

// The right or left (right-to-left) edge pixels and the bottom ones that grid lines take.
void gridPaintLines(Painter& p, const Rect& r, const GridStyle& st, bool rtl, Color color) {
    if (st.verticalLines)
        p.fillRect(rtl ? Rect{r.left, r.top, r.left + 1, r.bottom} : Rect{r.right - 1, r.top, r.right, r.bottom},
                   color);
    if (st.horizontalLines) p.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, color);
}

// What is left of a cell inside its lines (and inside the raised edges of a 3-D frame cell).
Rect gridInside(const Rect& r, const GridStyle& st, bool rtl, bool frame) {
    if (frame && st.look3d) return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Rect in = r;
    if (st.verticalLines) {
        if (rtl) ++in.left;
        else --in.right;
    }
    if (st.horizontalLines) --in.bottom;
    return in;
}

// A title, corner or row-header cell: raised in the 3-D look, else flat between grid lines.
void gridPaintFrame(Painter& p, const Rect& r, Color background, const GridStyle& st, bool rtl) {
    p.fillRect(r, background);
    if (st.look3d) p.draw3dRect(r, gridSys(COLOR_BTNHIGHLIGHT), gridSys(COLOR_BTNSHADOW));
    else gridPaintLines(p, r, st, rtl, gridSys(COLOR_BTNSHADOW));
}

struct GridText {
    const std::string& text;
    const Font& font;
    Color color;
    Justify justify;
    bool multiLine;
};

// Text inside a cell, clipped to it.
void gridPaintText(Painter& p, const GridText& t, const Rect& inside, int inset, bool rtl, const Rect& client) {
    if (t.text.empty() || inside.isEmpty()) return;
    uint32_t flags = DT_NOPREFIX | (t.multiLine ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    if (t.justify == Justify::Center) flags |= DT_CENTER;
    else if (t.justify == Justify::Right || rtl) flags |= DT_RIGHT;
    if (rtl) flags |= DT_RTLREADING;
    p.selectClipRects({inside});
    p.selectFont(t.font);
    p.setTextColor(t.color);
    p.drawText(t.text, Rect{inside.left + inset, inside.top, inside.right - inset, inside.bottom}, flags);
    p.selectClipRects({client});
}

// A small triangle pointing at the row's cells.
void gridPaintMarker(Painter& p, const Rect& r, Color color, bool rtl) {
    const int s = std::max(1, std::min(4, (r.height() - 2) / 2));
    const int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
    const int back = rtl ? cx + s / 2 : cx - s / 2, tip = rtl ? back - s : back + s;
    p.selectPen({color});
    p.selectBrush(Brush::solid(color));
    p.polygon({{back, cy - s}, {back, cy + s}, {tip, cy}});
}

}  // namespace

// ---- layout

Rect GridLayout::place(int l, int t, int r, int b) const {
    return rtl ? Rect{client.cx - r, t, client.cx - l, b} : Rect{l, t, r, b};
}

Rect GridLayout::cell(const GridSpan& c, const GridSpan& r) const { return place(c.from, r.from, c.to, r.to); }
Rect GridLayout::title(const GridSpan& c) const { return place(c.from, 0, c.to, metrics.titleHeight); }
Rect GridLayout::header(const GridSpan& r) const { return place(0, r.from, metrics.rowHeaderWidth, r.to); }
Rect GridLayout::corner() const { return place(0, 0, metrics.rowHeaderWidth, metrics.titleHeight); }

const GridSpan* GridLayout::column(int index) const {
    for (const GridSpan& s : columns)
        if (s.index == index) return &s;
    return nullptr;
}

const GridSpan* GridLayout::row(int index) const {
    for (const GridSpan& s : rows)
        if (s.index == index) return &s;
    return nullptr;
}

GridMetrics CDataTbl::Data::metrics() const {
    int fontHeight = gridFont().metrics().height;
    for (const GridColumn& c : columns)
        if (c.font) fontHeight = std::max(fontHeight, c.font->metrics().height);
    GridMetrics m;
    m.rowHeight = fontHeight + rowExtra;
    m.titleHeight = style.titlesShown ? (titleFont ? *titleFont : gridFont()).metrics().height + titleExtra : 0;
    m.rowHeaderWidth = kGridRowHeaderWidth;
    return m;
}

GridLayout CDataTbl::Data::layout(Size client) const {
    GridLayout l;
    l.metrics = metrics();
    l.client = client;
    l.rtl = dataTblRtl();
    int x = l.metrics.rowHeaderWidth;
    auto add = [&](size_t i) {
        const GridColumn& c = columns[i];
        if (c.state.hidden || x >= client.cx) return;
        l.columns.push_back({int(i), x, x + c.width});
        x += c.width;
    };
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].state.locked) add(i);
    for (size_t i = size_t(left); i < columns.size(); ++i)
        if (!columns[i].state.locked) add(i);
    int y = l.metrics.titleHeight;
    for (size_t r = size_t(top); r < rows.size() && y < client.cy; ++r) {
        const int h = rows[r].height > 0 ? rows[r].height : l.metrics.rowHeight;
        l.rows.push_back({int(r), y, y + h});
        y += h;
    }
    return l;
}

Rect CDataTbl::Data::cellRect(int column, int row, Size client) const {
    const GridLayout l = layout(client);
    const bool header = column == RowHeader, title = row == TitleRow;
    const GridSpan* c = header ? nullptr : l.column(columnIndex(column));
    const GridSpan* r = title ? nullptr : l.row(rowIndex(row));
    if ((!header && !c) || (!title && !r)) return {};
    if (header) return title ? l.corner() : l.header(*r);
    return title ? l.title(*c) : l.cell(*c, *r);
}

bool CDataTbl::Data::cellAt(Point point, Size client, int& column, int& row) const {
    const GridLayout l = layout(client);
    const GridSpan* c = nullptr;
    for (const GridSpan& s : l.columns)
        if (l.place(s.from, 0, s.to, 1).contains({point.x, 0})) c = &s;
    for (const GridSpan& s : l.rows) {
        if (c && point.y >= s.from && point.y < s.to) {
            column = c->index;
            row = s.index;
            return true;
        }
    }
    return false;
}

int CDataTbl::repaintCell(int column, int row) {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    if ((column != RowHeader && d.columnIndex(column) < 0) || (row != TitleRow && d.rowIndex(row) < 0)) return Failed;
    const Rect r = d.cellRect(column, row, clientRect().size());
    if (!r.isEmpty()) invalidate(&r);
    return 0;
}

int CDataTbl::scrollIntoView(int column, int row) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int c = d.columnIndex(column), r = d.rowIndex(row);
    if (c < 0 || r < 0) return Failed;
    const GridColumn& col = d.columns[size_t(c)];
    if (col.state.hidden) return 1;
    const Size client = clientRect().size();
    const GridMetrics m = d.metrics();
    const int oldTop = d.top, oldLeft = d.left;
    const auto heightOf = [&](int i) { return d.rows[size_t(i)].height > 0 ? d.rows[size_t(i)].height : m.rowHeight; };
    if (r < d.top) d.top = r;
    for (;;) {
        int bottom = m.titleHeight;
        for (int i = d.top; i <= r; ++i) bottom += heightOf(i);
        if (bottom <= client.cy || d.top >= r) break;
        ++d.top;
    }
    if (!col.state.locked) {
        int lockedWidth = 0;
        for (const GridColumn& k : d.columns)
            if (k.state.locked && !k.state.hidden) lockedWidth += k.width;
        if (c < d.left) d.left = c;
        for (;;) {
            int right = m.rowHeaderWidth + lockedWidth;
            for (int i = d.left; i <= c; ++i) {
                const GridColumn& k = d.columns[size_t(i)];
                if (!k.state.locked && !k.state.hidden) right += k.width;
            }
            if (right <= client.cx || d.left >= c) break;
            ++d.left;
        }
    }
    if (d.top != oldTop || d.left != oldLeft) invalidate();
    return d.cellRect(c, r, client).isEmpty() ? 1 : 0;
}

int CDataTbl::rowsInView() const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const Size client = clientRect().size();
    const GridLayout l = d.layout(client);
    return int(std::count_if(l.rows.begin(), l.rows.end(), [&](const GridSpan& s) { return s.to <= client.cy; }));
}

GridMetrics CDataTbl::metrics() const { return m_data->metrics(); }

// ---- painting

bool CDataTbl::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), m_data->gridColors.background);
    return true;
}

void CDataTbl::onPaint(Painter& p) {
    const Data& d = *m_data;
    const Rect client = clientRect();
    const GridLayout l = d.layout(client.size());
    const GridStyle& st = d.style;
    const Rect box = p.clipBox();
    const auto shown = [&](const Rect& r) { return !r.intersect(box).isEmpty(); };
    p.setBkMode(TRANSPARENT);

    if (l.metrics.titleHeight > 0) {
        const Font& titleFont = d.titleFont ? *d.titleFont : d.gridFont();
        if (shown(l.corner())) gridPaintFrame(p, l.corner(), d.titleColors.background, st, l.rtl);
        for (const GridSpan& c : l.columns) {
            const Rect r = l.title(c);
            if (!shown(r)) continue;
            const GridColumn& col = d.columns[size_t(c.index)];
            gridPaintFrame(p, r, d.titleColors.background, st, l.rtl);
            gridPaintText(p, {col.title, titleFont, d.titleColors.text, col.format.justify, false},
                          gridInside(r, st, l.rtl, true), d.textInset, l.rtl, client);
        }
    }

    const ColorSet header = d.headerSet();
    const int cursorRow = d.rows.empty() ? -1 : d.cursorRow;
    for (const GridSpan& row : l.rows) {
        const GridRow& data = d.rows[size_t(row.index)];
        const Rect h = l.header(row);
        if (shown(h)) {
            const bool current = row.index == cursorRow;
            gridPaintFrame(p, h, current ? header.markedBackground : header.background, st, l.rtl);
            if (current) gridPaintMarker(p, gridInside(h, st, l.rtl, true), header.markedText, l.rtl);
        }
        for (const GridSpan& c : l.columns) {
            const Rect r = l.cell(c, row);
            if (!shown(r) || r.isEmpty()) continue;
            const GridColumn& col = d.columns[size_t(c.index)];
            const ColorSet set = d.cellSet(c.index, row.index);
            const bool marked = data.marked || col.marked;
            const bool alternate = d.alternating && row.index % 2 == 1;
            const Rect inside = gridInside(r, st, l.rtl, false);
            p.fillRect(inside, marked ? set.markedBackground : alternate ? set.alternateBackground : set.background);
            gridPaintLines(p, r, st, l.rtl, gridSys(COLOR_BTNFACE));
            gridPaintText(p,
                          {data.cells[size_t(c.index)].text, d.cellFont(c.index, row.index),
                           marked ? set.markedText : set.text, col.format.justify, st.multiLineRows},
                          inside, d.textInset, l.rtl, client);
        }
    }
}

// ---- the mouse cursor

bool CDataTbl::onSetCursor(Window* over, uint32_t hitTest, uint32_t message) {
    if (over != this || hitTest != HTCLIENT) return Window::onSetCursor(over, hitTest, message);
    if (Window* p = parent())
        if (p->sendMessage(WM_SETCURSOR, id(), makeLParam(int(hitTest), int(message)))) return true;
    Data& d = *m_data;
    GridCursor want = GridCursor::own();
    int column = 0, row = 0;
    if (d.cellAt(screenToClient(system().cursorPos()), clientRect().size(), column, row)) {
        const GridColumn& c = d.columns[size_t(column)];
        const bool link = d.cellFont(column, row).spec().underline && !c.linkCursor.isOwn();
        want = link ? c.linkCursor : c.cellCursor;
    }
    if (want.resourceId) {
        auto it = d.cursorImages.find(want.resourceId);
        if (it == d.cursorImages.end())
            it = d.cursorImages.emplace(want.resourceId, Resources::loadCursor(want.resourceId)).first;
        if (!it->second.isNull()) {
            system().setCursorImage(it->second);
            return true;
        }
    }
    system().setCursor(want.isOwn() ? impl().cursor : want.shape);
    return true;
}

}  // namespace ovui
