// The grid's layout, its hit tests, its painting (with the owner's cells) and the mouse cursor it
// shows.
#include <algorithm>
#include <utility>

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
    // The vertical line takes the cell's last column in reading direction: a cell from 20 to 80
    // has it at x 79, or at x 20 when right-to-left. gridInside() takes off the same pixels, so
    // the two must change together.
    if (st.verticalLines)
        p.fillRect(rtl ? Rect{r.left, r.top, r.left + 1, r.bottom} : Rect{r.right - 1, r.top, r.right, r.bottom},
                   color);
    if (st.horizontalLines) p.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, color);
}

// What is left of a cell inside its lines (and inside the raised edges of a 3-D frame cell).
Rect gridInside(const Rect& r, const GridStyle& st, bool rtl, bool frame) {
    // draw3dRect() edges all four sides whatever lines the style asks for, so a raised cell loses
    // one pixel on each side and the line flags do not count.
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

// Holds references, so it is meant to live only for the gridPaintText() call it is built in.
struct GridText {
    const std::string& text;
    const Font& font;
    Color color;
    Justify justify;
    bool multiLine;
};

// Where a cell's text goes inside its lines, and how it is drawn there.
Rect gridTextRect(const Rect& inside, int inset) {
    // The inset is taken at the sides only; the full height stays, so vertical centring is not
    // shifted.
    return {inside.left + inset, inside.top, inside.right - inset, inside.bottom};
}

uint32_t gridTextFlags(Justify justify, bool multiLine, bool rtl) {
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of the
    // cell instead.
    uint32_t flags = DT_NOPREFIX | (multiLine ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    // Centred text stays centred in both directions, while a left-justified column turns to the
    // right edge when right-to-left.
    if (justify == Justify::Center) flags |= DT_CENTER;
    else if (justify == Justify::Right || rtl) flags |= DT_RIGHT;
    if (rtl) flags |= DT_RTLREADING;
    return flags;
}

// Text inside a cell, clipped to it.
void gridPaintText(Painter& p, const GridText& t, const Rect& inside, int inset, bool rtl, const Rect& client) {
    if (t.text.empty() || inside.isEmpty()) return;
    // The clip is replaced, not stacked: the caller passes as client the clip it wants back
    // afterwards, which for onPaint() is the data area and not the whole window.
    p.selectClipRects({inside});
    p.selectFont(t.font);
    p.setTextColor(t.color);
    p.drawText(t.text, gridTextRect(inside, inset), gridTextFlags(t.justify, t.multiLine, rtl));
    p.selectClipRects({client});
}

// A scroll arrow: a raised button with a triangle pointing along dx, dy.
void gridPaintArrow(Painter& p, const Rect& r, int dx, int dy) {
    if (r.isEmpty()) return;
    p.fillRect(r, gridSys(COLOR_BTNFACE));
    p.draw3dRect(r, gridSys(COLOR_BTNHIGHLIGHT), gridSys(COLOR_BTNSHADOW));
    const int s = std::max(1, std::min(r.width(), r.height()) / 4);
    const int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
    const Color ink = gridSys(COLOR_BTNTEXT);
    p.selectPen({ink});
    p.selectBrush(Brush::solid(ink));
    // The triangle is centred on the button along its direction. For a 16 by 16 button at the
    // origin s is 4 and the centre 8, so with dx = 1 the base lies at x 6 and the tip at x 10.
    if (dx != 0) {
        const int back = cx - dx * s / 2, tip = back + dx * s;
        p.polygon({{back, cy - s}, {back, cy + s}, {tip, cy}});
    } else {
        const int back = cy - dy * s / 2, tip = back + dy * s;
        p.polygon({{cx - s, back}, {cx + s, back}, {cx, tip}});
    }
}

// A small triangle pointing at the row's cells.
void gridPaintMarker(Painter& p, const Rect& r, Color color, bool rtl) {
    // The half height is at most 4 and leaves a pixel free above and below where the row allows:
    // 20 pixels of height give 4, 6 pixels give 2, and very low rows still get 1.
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
    // The one place where the layout is mirrored; the spans themselves stay in left-to-right
    // terms. In a client 200 wide a span from 16 to 76 becomes 124 to 184. Mirroring about the
    // client and not the area moves the vertical strip to the left side as well.
    return rtl ? Rect{client.cx - r, t, client.cx - l, b} : Rect{l, t, r, b};
}

Rect GridLayout::cell(const GridSpan& c, const GridSpan& r) const { return place(c.from, r.from, c.to, r.to); }
Rect GridLayout::title(const GridSpan& c) const { return place(c.from, 0, c.to, metrics.titleHeight); }
Rect GridLayout::header(const GridSpan& r) const { return place(0, r.from, metrics.rowHeaderWidth, r.to); }
Rect GridLayout::corner() const { return place(0, 0, metrics.rowHeaderWidth, metrics.titleHeight); }
Rect GridLayout::data() const { return place(0, 0, area.cx, area.cy); }
Rect GridLayout::vStrip() const { return vbar ? place(area.cx, 0, client.cx, area.cy) : Rect{}; }
// Each arrow gets at most half the strip, so the two never overlap: with vbar 16 and an area 20
// high both are 10 high.
Rect GridLayout::upArrow() const { return vbar ? place(area.cx, 0, client.cx, std::min(vbar, area.cy / 2)) : Rect{}; }

Rect GridLayout::downArrow() const {
    return vbar ? place(area.cx, area.cy - std::min(vbar, area.cy / 2), client.cx, area.cy) : Rect{};
}

Rect GridLayout::hStrip() const { return hbar ? place(0, area.cy, area.cx, client.cy) : Rect{}; }

// Left and right are meant before mirroring: when right-to-left, place() puts this arrow at the
// right end, which is why onPaint() turns its triangle round.
Rect GridLayout::leftArrow() const {
    return hbar ? place(0, area.cy, std::min(hArrow, area.cx / 2), client.cy) : Rect{};
}

Rect GridLayout::rightArrow() const {
    return hbar ? place(area.cx - std::min(hArrow, area.cx / 2), area.cy, area.cx, client.cy) : Rect{};
}

// Finds only columns the layout has placed; a hidden one or one scrolled out gives null. The
// pointer leads into this layout's own vector and must not outlive it.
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
    // The default row height follows the tallest of the grid's font and the columns' own fonts, so
    // one large column font makes all rows without a height of their own taller.
    int fontHeight = gridFont().metrics().height;
    for (const GridColumn& c : columns)
        if (c.font) fontHeight = std::max(fontHeight, c.font->metrics().height);
    GridMetrics m;
    m.rowHeight = fontHeight + rowExtra;
    // A height of 0 stands for hidden titles: the rows then start at y 0, and hitTest() and the
    // painting skip their title parts.
    m.titleHeight = style.titlesShown ? (titleFont ? *titleFont : gridFont()).metrics().height + titleExtra : 0;
    m.rowHeaderWidth = kGridRowHeaderWidth;
    return m;
}

// Works out what is in view from the scroll position, anew on each call. Painting, hit tests and
// scrolling all use it, so they agree on where a cell is. The scroll strips come first because
// they set the area that limits the columns and rows.
GridLayout CDataTbl::Data::layout(Size client) const {
    GridLayout l;
    l.metrics = metrics();
    l.client = client;
    l.rtl = dataTblRtl();
    const System& sys = system();
    // Both strips are held to the client's size, so a tiny window gets an area of 0 and not a
    // negative one.
    l.vbar = (self->style() & WS_VSCROLL) ? std::min(client.cx, sys.metric(SM_CXVSCROLL)) : 0;
    l.hbar = scrollArrows ? std::min(client.cy, sys.metric(SM_CYHSCROLL)) : 0;
    l.hArrow = sys.metric(SM_CXHSCROLL);
    l.area = {client.cx - l.vbar, client.cy - l.hbar};
    int x = l.metrics.rowHeaderWidth;
    // A column that starts inside the area is added whole and may reach past its edge. With an
    // area 200 wide and columns of 100, 100 and 50 after the 16-pixel header, the spans are 16 to
    // 116 and 116 to 216; the third would start at 216 and is dropped.
    auto add = [&](size_t i) {
        const GridColumn& c = columns[i];
        if (c.state.hidden || x >= l.area.cx) return;
        l.columns.push_back({int(i), x, x + c.width});
        x += c.width;
    };
    // Locked columns come first whatever left is, so they stay put when scrolling sideways. The
    // second loop skips them, so none is placed twice.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].state.locked) add(i);
    for (size_t i = size_t(left); i < columns.size(); ++i)
        if (!columns[i].state.locked) add(i);
    int y = l.metrics.titleHeight;
    for (size_t r = size_t(top); r < rows.size() && y < l.area.cy; ++r) {
        // A row height of 0 or less means the default height; scrollIntoView() has to apply the
        // same rule.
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
    // A cell that is unknown, hidden or scrolled out gives the empty rectangle, which
    // repaintCell() and scrollIntoView() take as not in view.
    if ((!header && !c) || (!title && !r)) return {};
    if (header) return title ? l.corner() : l.header(*r);
    return title ? l.title(*c) : l.cell(*c, *r);
}

int GridHit::area() const {
    switch (part) {
    case Title: return CDataTbl::AreaTitle;
    case Header: return CDataTbl::AreaRowSelector;
    case Cell: return link ? CDataTbl::AreaLink : CDataTbl::AreaCell;
    // Grips, arrows and the bare strip have no area of their own for the owner.
    default: return CDataTbl::AreaNone;
    }
}

namespace {
// Pixels either side of a title's trailing edge that grip it.
constexpr int kGridGrip = 3;
}  // namespace

// Tests the strips first, then the title line, then the rows. Right-to-left points are mirrored as
// client.cx - 1 - x, since right edges are exclusive: in a client 200 wide pixel 199 becomes 0.
// Where nothing matches, the hit is returned as it was initialised.
GridHit CDataTbl::Data::hitTest(Point point, Size client) const {
    const GridLayout l = layout(client);
    GridHit hit;
    const auto in = [&](const Rect& r) { return r.contains(point); };
    if (!in({0, 0, client.cx, client.cy})) return hit;
    if (!in(l.data())) {
        // The scroll strips.
        hit.part = in(l.upArrow())      ? GridHit::Up
                   : in(l.downArrow())  ? GridHit::Down
                   : in(l.leftArrow())  ? GridHit::Left
                   : in(l.rightArrow()) ? GridHit::Right
                                        : GridHit::Strip;
        return hit;
    }
    // In left-to-right terms from here.
    const int x = l.rtl ? client.cx - 1 - point.x : point.x, y = point.y;
    const GridMetrics& m = l.metrics;
    if (y < m.titleHeight) {
        // Grips overlap the titles on both sides of an edge, so they must be tested before them. A
        // column ending at 116 is gripped from x 113 to 118; where two grips overlap, the column
        // placed first wins.
        for (const GridSpan& s : l.columns) {
            if (x >= s.to - kGridGrip && x < s.to + kGridGrip) {
                hit.part = GridHit::Grip;
                hit.column = s.index;
                return hit;
            }
        }
        hit.row = TitleRow;
        if (x < m.rowHeaderWidth) {
            hit.part = GridHit::Title;
            hit.column = RowHeader;
            return hit;
        }
        for (const GridSpan& s : l.columns) {
            if (x >= s.from && x < s.to) {
                hit.part = GridHit::Title;
                hit.column = s.index;
                return hit;
            }
        }
        // Right of the last column there is no title, so the row set ahead of the loop is taken
        // back.
        hit.row = NoCell;
        return hit;
    }
    const GridSpan* row = nullptr;
    for (const GridSpan& s : l.rows)
        if (y >= s.from && y < s.to) row = &s;
    if (!row) return hit;
    if (x < m.rowHeaderWidth) {
        hit.part = GridHit::Header;
        hit.column = RowHeader;
        hit.row = row->index;
        return hit;
    }
    for (const GridSpan& s : l.columns) {
        if (x < s.from || x >= s.to) continue;
        hit.part = GridHit::Cell;
        hit.column = s.index;
        hit.row = row->index;
        // Only the text itself counts as the link, not the empty rest of the cell. The text box is
        // already mirrored, so it is compared with the raw point and not with x. Text is measured
        // only when the font is underlined.
        hit.link = cellFont(s.index, row->index).spec().underline &&
                   textBox(s.index, row->index, l.cell(s, *row), l.rtl).contains(point);
        return hit;
    }
    return hit;
}

// Repeats the inset, flags and font that onPaint() uses for the cell, so the box lies where the
// text is drawn; a change to one needs the other.
Rect CDataTbl::Data::textBox(int column, int row, const Rect& r, bool rtl) const {
    const std::string& text = rows[size_t(row)].cells[size_t(column)].text;
    if (text.empty()) return {};
    const GridColumn& col = columns[size_t(column)];
    const Rect t = gridTextRect(gridInside(r, style, rtl, false), textInset);
    const uint32_t flags = gridTextFlags(col.format.justify, style.multiLineRows, rtl);
    // Alignment is left out of the measuring, which is to give only the size; the position is
    // worked out below.
    const uint32_t measure = flags & ~(DT_VCENTER | DT_CENTER | DT_RIGHT);
    const Rect need = cellFont(column, row).calcRect(text, std::max(0, t.width()), measure);
    const int w = std::min(need.width(), t.width()), h = std::min(need.height(), t.height());
    // With a text area from 10 to 110 and text 40 wide, centred text starts at 40, right-aligned
    // text at 70 and other text at 10.
    const int left = (flags & DT_CENTER) ? t.left + (t.width() - w) / 2 : (flags & DT_RIGHT) ? t.right - w : t.left;
    const int top = (flags & DT_VCENTER) ? t.top + (t.height() - h) / 2 : t.top;
    return {left, top, left + w, top + h};
}

// Tells whether the owner is asked at all; it may still decline in onPaint(). The row style bit
// 0x800 hands over every cell of the row but the one in column 0, which goes to the owner only
// through its column's state.
bool CDataTbl::Data::ownerPaints(int column, int row) const {
    const ColumnState& st = columns[size_t(column)].state;
    return st.checkBox || st.ownerPainted || (column != 0 && (rows[size_t(row)].style & 0x800));
}

int CDataTbl::repaintCell(int column, int row) {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    // RowHeader and TitleRow are no indexes, so they are let through before the lookup.
    if ((column != RowHeader && d.columnIndex(column) < 0) || (row != TitleRow && d.rowIndex(row) < 0)) return Failed;
    const Rect r = d.cellRect(column, row, clientRect().size());
    if (!r.isEmpty()) invalidate(&r);
    return 0;
}

// The covered cell is painted without its text. Moving the cover invalidates both the old cell,
// which gets its text back, and the new one. NoCursor in either argument takes the cover away,
// stored as -1, which no painted cell matches.
int CDataTbl::coverCell(int column, int row) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const bool none = column == NoCursor || row == NoCursor;
    const int c = none ? -1 : d.columnIndex(column), r = none ? -1 : d.rowIndex(row);
    if (!none && (c < 0 || r < 0)) return Failed;
    if (c == d.coveredColumn && r == d.coveredRow) return 0;
    // The stored indexes may be left from before rows or columns were removed, so they are checked
    // against the present sizes.
    if (d.coveredColumn >= 0 && d.coveredColumn < int(d.columns.size()) && d.coveredRow >= 0 &&
        d.coveredRow < int(d.rows.size()))
        repaintCell(d.coveredColumn, d.coveredRow);
    d.coveredColumn = c;
    d.coveredRow = r;
    if (!none) repaintCell(c, r);
    return 0;
}

// Scrolls no further than needed and returns 0 when the cell then shows, at least in part, and 1
// when it does not, as for a hidden column.
int CDataTbl::scrollIntoView(int column, int row) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int c = d.columnIndex(column), r = d.rowIndex(row);
    if (c < 0 || r < 0) return Failed;
    const GridColumn& col = d.columns[size_t(c)];
    if (col.state.hidden) return 1;
    const Size client = d.layout(clientRect().size()).area;
    const GridMetrics m = d.metrics();
    const int oldTop = d.top, oldLeft = d.left;
    const auto heightOf = [&](int i) { return d.rows[size_t(i)].height > 0 ? d.rows[size_t(i)].height : m.rowHeight; };
    if (r < d.top) d.top = r;
    // Moves top down until the row's bottom fits. With titles and rows of 20, an area 100 high,
    // top 0 and row 5, the bottoms are 140, 120 and 100, so top ends at 2. A row taller than the
    // area ends the loop by becoming the top row.
    for (;;) {
        int bottom = m.titleHeight;
        for (int i = d.top; i <= r; ++i) bottom += heightOf(i);
        if (bottom <= client.cy || d.top >= r) break;
        ++d.top;
    }
    if (!col.state.locked) {
        // Locked columns stand in front at every scroll position, so their width is always taken
        // from the room for this column.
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
            // Compared with the area, not the client, so the column does not end up under the
            // vertical strip. Hidden and locked columns add no width, so passing them changes
            // nothing.
            if (right <= client.cx || d.left >= c) break;
            ++d.left;
        }
    }
    if (d.top != oldTop || d.left != oldLeft) invalidate();
    return d.cellRect(c, r, clientRect().size()).isEmpty() ? 1 : 0;
}

int CDataTbl::rowsInView() const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const Size client = clientRect().size();
    const GridLayout l = d.layout(client);
    // Only rows that fit whole are counted. With titles of 20, rows of 30 and an area 100 high,
    // the third row ends at 110 and the result is 2.
    return int(std::count_if(l.rows.begin(), l.rows.end(), [&](const GridSpan& s) { return s.to <= l.area.cy; }));
}

GridMetrics CDataTbl::metrics() const { return m_data->metrics(); }

// ---- painting

bool CDataTbl::onEraseBkgnd(Painter& painter) {
    // What the paint fills whole is left to it: the titles, the row headers and the cells the
    // owner does not paint, within the area the paint is clipped to.
    const Data& d = *m_data;
    const Rect client = clientRect();
    const GridLayout l = d.layout(client.size());
    const Rect area = l.data();
    QRegion filled;
    const auto fills = [&](const Rect& r) {
        // Spans can hang over the edge of the area, so each is cut to it; what lies beyond is not
        // painted by the cells.
        if (const Rect in = r.intersect(area); !in.isEmpty()) filled += toQRect(in);
    };
    if (l.metrics.titleHeight > 0) {
        fills(l.corner());
        for (const GridSpan& c : l.columns) fills(l.title(c));
    }
    for (const GridSpan& row : l.rows) {
        fills(l.header(row));
        // Cells offered to the owner keep their erased background, so an owner that draws only
        // part of one finds it there. This relies on onPaint() asking ownerPaints() too.
        for (const GridSpan& c : l.columns)
            if (!d.ownerPaints(c.index, row.index)) fills(l.cell(c, row));
    }
    Painter::Impl& p = painter.impl();
    // The clip is narrowed only for this one fill and then put back, so later users of the painter
    // are not cut off from the filled parts.
    const QRegion clip = p.clip;
    p.clip -= filled;
    p.applyClip();
    painter.fillRect(client, d.gridColors.background);
    p.clip = clip;
    p.applyClip();
    return true;
}

void CDataTbl::onPaint(Painter& p) {
    Data& d = *m_data;
    // Taken before the owner is called, since its handler may destroy the window or change the
    // grid; both are compared after each call.
    const WindowId self = id();
    const unsigned generation = d.generation;
    const Rect client = clientRect();
    const GridLayout l = d.layout(client.size());
    const GridStyle st = d.style;
    const Rect box = p.clipBox();
    const Rect area = l.data();
    const auto shown = [&](const Rect& r) { return !r.intersect(box).intersect(area).isEmpty(); };
    p.setBkMode(TRANSPARENT);
    p.selectClipRects({area});
    // The owner's turn at a cell, clipped to it: whether it painted. stop: the window is gone or
    // its rows or columns changed meanwhile (all of it is painted again).
    bool stop = false;
    const auto byOwner = [&](uint32_t code, const Rect& r, int column, int row) {
        p.selectClipRects({r.intersect(area)});
        const GridPaintContext context{p, r, column, row};
        const GridPaintContext* outer = std::exchange(d.input.paint, &context);
        int answer = 0;
        const bool alive = gridNotify(*this, code, answer);
        d.input.paint = outer;
        if (!alive || !Window::isWindow(self)) {
            stop = true;
            return true;
        }
        // The owner may have left another clip or background mode on the shared painter, so both
        // are set again for the cells that follow.
        p.selectClipRects({area});
        p.setBkMode(TRANSPARENT);
        // The layout was made from the old rows and columns, so its indexes may no longer fit and
        // painting cannot go on with them.
        if (d.generation != generation) {
            stop = true;
            invalidate();
        }
        return answer != 0;
    };

    if (l.metrics.titleHeight > 0) {
        const Font& titleFont = d.titleFont ? *d.titleFont : d.gridFont();
        if (shown(l.corner())) gridPaintFrame(p, l.corner(), d.titleColors.background, st, l.rtl);
        for (const GridSpan& c : l.columns) {
            const Rect r = l.title(c);
            if (!shown(r)) continue;
            const GridColumn& col = d.columns[size_t(c.index)];
            gridPaintFrame(p, r, d.titleColors.background, st, l.rtl);
            // Titles are always a single line, even when the rows wrap their text.
            gridPaintText(p, {col.title, titleFont, d.titleColors.text, col.format.justify, false},
                          gridInside(r, st, l.rtl, true), d.textInset, l.rtl, area);
        }
    }

    const ColorSet header = d.headerSet();
    for (const GridSpan& row : l.rows) {
        const Rect h = l.header(row);
        if (shown(h)) {
            const bool current = !d.rows.empty() && row.index == d.cursorRow;
            gridPaintFrame(p, h, current ? header.markedBackground : header.background, st, l.rtl);
            if (current) gridPaintMarker(p, gridInside(h, st, l.rtl, true), header.markedText, l.rtl);
        }
        for (const GridSpan& c : l.columns) {
            const Rect r = l.cell(c, row);
            if (!shown(r) || r.isEmpty()) continue;
            if (d.ownerPaints(c.index, row.index)) {
                const bool painted = byOwner(DTN_PAINTCELL, r, c.index, row.index);
                if (stop) return;
                // The lines go over the owner's work, so it cannot wipe them out. If the owner
                // declines, the cell is painted below like any other.
                if (painted) {
                    gridPaintLines(p, r, st, l.rtl, gridSys(COLOR_BTNFACE));
                    continue;
                }
            }
            const GridRow& data = d.rows[size_t(row.index)];
            const GridColumn& col = d.columns[size_t(c.index)];
            const ColorSet set = d.cellSet(c.index, row.index);
            const bool marked = data.marked || col.marked;
            // Goes by the row's index and not its place on screen, so the stripes move with their
            // rows when scrolling.
            const bool alternate = d.alternating && row.index % 2 == 1;
            const Rect inside = gridInside(r, st, l.rtl, false);
            const Color ink = marked ? set.markedText : set.text;
            // A mark on the row or the column wins over the alternate colour.
            p.fillRect(inside, marked ? set.markedBackground : alternate ? set.alternateBackground : set.background);
            gridPaintLines(p, r, st, l.rtl, gridSys(COLOR_BTNFACE));
            if (c.index != d.coveredColumn || row.index != d.coveredRow)
                gridPaintText(p, {data.cells[size_t(c.index)].text, d.cellFont(c.index, row.index), ink,
                                  col.format.justify, st.multiLineRows},
                              inside, d.textInset, l.rtl, area);
            // The cell under the pointer: framed in its text colour.
            if (c.index == d.input.hoverColumn && row.index == d.input.hoverRow) p.frameRect(inside, Brush::solid(ink));
        }
    }

    // The late paint of the titles; the click queries read each title cell meanwhile.
    if (l.metrics.titleHeight > 0) {
        for (const GridSpan& c : l.columns) {
            const Rect r = l.title(c);
            if (!shown(r)) continue;
            GridInput& in = d.input;
            // The click's own place is kept here and put back even when painting stops, so a
            // title's paint does not change what later click queries find.
            const int column = in.clickColumn, row = in.clickRow, clickArea = in.clickArea;
            in.clickColumn = c.index;
            in.clickRow = TitleRow;
            in.clickArea = AreaTitle;
            // The answer is not used: the title has already been painted, and this call only lets
            // the owner add to it.
            byOwner(DTN_PAINTLATE, r, c.index, TitleRow);
            in.clickColumn = column;
            in.clickRow = row;
            in.clickArea = clickArea;
            if (stop) return;
        }
    }

    // The scroll strips.
    p.selectClipRects({client});
    const Color face = gridSys(COLOR_BTNFACE);
    if (l.vbar) {
        p.fillRect(l.vStrip(), face);
        gridPaintArrow(p, l.upArrow(), 0, -1);
        gridPaintArrow(p, l.downArrow(), 0, 1);
    }
    if (l.hbar) {
        p.fillRect(l.hStrip(), face);
        gridPaintArrow(p, l.leftArrow(), l.rtl ? 1 : -1, 0);
        gridPaintArrow(p, l.rightArrow(), l.rtl ? -1 : 1, 0);
    }
    // The square where the two strips meet belongs to neither of them.
    if (l.vbar && l.hbar) p.fillRect(l.place(l.area.cx, l.area.cy, l.client.cx, l.client.cy), face);
}

// ---- the mouse cursor

bool CDataTbl::onSetCursor(Window* over, uint32_t hitTest, uint32_t message) {
    if (over != this || hitTest != HTCLIENT) return Window::onSetCursor(over, hitTest, message);
    // The parent is asked first; a nonzero answer means it has dealt with the cursor and the grid
    // leaves it alone.
    if (Window* p = parent())
        if (p->sendMessage(WM_SETCURSOR, id(), makeLParam(int(hitTest), int(message)))) return true;
    Data& d = *m_data;
    GridCursor want = GridCursor::own();
    const GridHit hit = d.hitTest(screenToClient(system().cursorPos()), clientRect().size());
    // While a column is being resized the cursor stays even when the pointer runs off the grip.
    if (hit.part == GridHit::Grip || d.input.gesture == GridGesture::Resize) {
        system().setCursor(Cursor::SizeWE);
        return true;
    }
    if (hit.part == GridHit::Cell) {
        const GridColumn& c = d.columns[size_t(hit.column)];
        // Goes by the font alone, so the link cursor shows over the whole cell, while hit.link
        // covers only the text.
        const bool link = d.cellFont(hit.column, hit.row).spec().underline && !c.linkCursor.isOwn();
        want = link ? c.linkCursor : c.cellCursor;
    }
    if (want.resourceId) {
        // Each cursor is loaded once. A failed load is kept too, as a null image, so it is not
        // tried again at every move and the shape below serves instead.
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
