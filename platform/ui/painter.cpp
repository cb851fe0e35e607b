/*
 * Draws lines, shapes, text and bitmaps through a QPainter, in the style of a device context that
 * remembers its settings. Painter keeps the pen, brush, font, text colours, current position and
 * clip in its Impl, and the drawing methods convert them to Qt types when they need them. Apart
 * from the clip, methods that change QPainter settings do so between save and restore, so nothing
 * leaks into the next call. Surface pairs an off-screen image with a Painter on it; its begin must
 * run again whenever the image is replaced. Both bitBlt overloads and drawBitmap share blit.
 */
#include "platform/ui/painter.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

#include "platform/ui/bitmap.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {

// Widths of 0 and 1 both give a one-pixel line, and for these the pen's own cap and join are
// ignored.
QPen toQPen(const Pen& pen) {
    if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
    QPen q(toQColor(pen.color));
    if (pen.width <= 1) {
        // A one-pixel line leaves out its end point, as the platform's does.
        q.setWidth(1);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        return q;
    }
    q.setWidth(pen.width);
    q.setCapStyle(pen.cap == PenCap::Flat ? Qt::FlatCap : pen.cap == PenCap::Round ? Qt::RoundCap : Qt::SquareCap);
    q.setJoinStyle(pen.join == PenJoin::Round ? Qt::RoundJoin : pen.join == PenJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    // Matters for miter joins only; Qt's default limit of 2 would cut sharp corners off sooner.
    q.setMiterLimit(10);
    return q;
}

QBrush toQBrush(const Brush& b) { return b.isHollow() ? QBrush(Qt::NoBrush) : QBrush(toQColor(b.color())); }

QPolygon toQPolygon(const std::vector<Point>& points) {
    QPolygon poly;
    poly.reserve(int(points.size()));
    for (const Point& p : points) poly << QPoint(p.x, p.y);
    return poly;
}

QRegion toRegion(const std::vector<Rect>& rects) {
    QRegion r;
    for (const Rect& x : rects) {
        if (!x.isEmpty()) r += toQRect(x);
    }
    return r;
}

// Returns false for an operation it does not know and leaves mode unset, so the caller must check
// before using it. MERGEPAINT is (not source) or destination: source 0xF0 over destination 0x3C
// gives 0x0F | 0x3C = 0x3F.
bool compositionFor(uint32_t rop, QPainter::CompositionMode& mode) {
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case DSTINVERT: mode = QPainter::RasterOp_NotDestination; return true;
    default: return false;
    }
}

// The colours of the outer and inner frames of an edge: top-left, then bottom-right.
struct EdgeColors {
    // Values are system colour indexes; -1 marks a frame that is not drawn.
    int outerTL, outerBR, innerTL, innerBR;
};

// The low two bits pick the outer frame and the next two the inner one; raised wins if both bits
// of a pair are set. Edge 0x6, for example, gives a sunken outer and a raised inner frame.
EdgeColors edgeColors(uint32_t edge) {
    EdgeColors c{-1, -1, -1, -1};
    if (edge & 0x1) c.outerTL = COLOR_3DLIGHT, c.outerBR = COLOR_3DDKSHADOW;          // raised outer
    else if (edge & 0x2) c.outerTL = COLOR_BTNSHADOW, c.outerBR = COLOR_BTNHIGHLIGHT;  // sunken outer
    if (edge & 0x4) c.innerTL = COLOR_BTNHIGHLIGHT, c.innerBR = COLOR_BTNSHADOW;       // raised inner
    else if (edge & 0x8) c.innerTL = COLOR_3DDKSHADOW, c.innerBR = COLOR_3DLIGHT;      // sunken inner
    return c;
}

}  // namespace

// Only records the area and clip; the QPainter itself is not clipped until applyClip runs, as
// Surface::begin does right after. The QPainter stays owned by the caller and must outlive its use
// here.
std::unique_ptr<Painter::Impl> Painter::Impl::make(QPainter* qp, const QRegion& area, const Font& font) {
    auto impl = std::make_unique<Impl>();
    impl->painter = qp;
    impl->area = area;
    impl->clip = area;
    impl->font = font;
    return impl;
}

// Replaces the QPainter's clip outright, so the clip field must already hold the complete region,
// including the limit to the area.
void Painter::Impl::applyClip() { painter->setClipRegion(clip, Qt::ReplaceClip); }

Painter::Painter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Painter::~Painter() = default;

// ---- areas

void Painter::fillRect(const Rect& rect, Color color) {
    if (!rect.isEmpty()) m_impl->painter->fillRect(toQRect(rect), toQColor(color));
}

void Painter::fillRect(const Rect& rect, const Brush& brush) {
    if (!brush.isHollow()) fillRect(rect, brush.color());
}

void Painter::frameRect(const Rect& r, const Brush& brush) {
    if (r.isEmpty() || brush.isHollow()) return;
    const Color c = brush.color();
    fillRect({r.left, r.top, r.right, r.top + 1}, c);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    fillRect({r.left, r.top, r.left + 1, r.bottom}, c);
    fillRect({r.right - 1, r.top, r.right, r.bottom}, c);
}

// The top and left lines stop one pixel short, so the top-right and bottom-left corners take the
// bottomRight colour.
void Painter::draw3dRect(const Rect& r, Color topLeft, Color bottomRight) {
    if (r.isEmpty()) return;
    fillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fillRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Draws the outer frame, shrinks r, then draws the inner frame in what is left. With edge 0x5, all
// sides and a rectangle 0,0,10,10, the outer frame runs along the border and the inner one along
// 1,1,9,9.
void Painter::drawEdge(const Rect& rect, uint32_t edge, uint32_t sides) {
    const EdgeColors colors = edgeColors(edge);
    Rect r = rect;
    auto frame = [&](int tl, int br) {
        if (r.isEmpty()) return;
        if (tl >= 0) {
            const Color c = System::sysColor(tl);
            if (sides & BF_TOP) fillRect({r.left, r.top, r.right - 1, r.top + 1}, c);
            if (sides & BF_LEFT) fillRect({r.left, r.top, r.left + 1, r.bottom - 1}, c);
        }
        if (br >= 0) {
            const Color c = System::sysColor(br);
            if (sides & BF_RIGHT) fillRect({r.right - 1, r.top, r.right, r.bottom}, c);
            if (sides & BF_BOTTOM) fillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
        }
        // An absent frame takes no room, so an edge with only an inner frame is drawn at the
        // border of the rectangle. Below, only the requested sides move inward.
        if (tl < 0 && br < 0) return;
        if (sides & BF_LEFT) ++r.left;
        if (sides & BF_TOP) ++r.top;
        if (sides & BF_RIGHT) --r.right;
        if (sides & BF_BOTTOM) --r.bottom;
    };
    frame(colors.outerTL, colors.outerBR);
    frame(colors.innerTL, colors.innerBR);
}

// Inverts every other pixel of the border, so drawing the same rectangle again removes it. The
// pattern depends on absolute coordinates: for 0,0,4,3 the top and bottom rows invert x = 0 and 2,
// and the middle row only x = 3.
void Painter::drawFocusRect(const Rect& r) {
    if (r.isEmpty()) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The frame's pixels of one colour of a checkerboard.
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0) p->fillRect(x, y, 1, 1, Qt::black);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both rows coincide, and a second inversion would undo the
        // first. The column loop guards against the same thing and skips the corners already done
        // here.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    p->restore();
}

// The raster operation ignores the source colour, so the black is arbitrary. A second call on the
// same rectangle restores the pixels.
void Painter::invertRect(const Rect& r) {
    if (r.isEmpty()) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(toQRect(r), Qt::black);
    p->restore();
}

// ---- lines and shapes

Pen Painter::selectPen(const Pen& pen) { return std::exchange(m_impl->pen, pen); }
// Like the other setters of this kind, returns the previous value so that the caller can put it
// back afterwards.
Brush Painter::selectBrush(const Brush& brush) { return std::exchange(m_impl->brush, brush); }
void Painter::moveTo(int x, int y) { m_impl->position = {x, y}; }
Point Painter::currentPosition() const { return m_impl->position; }

// The position moves even when the pen is null and nothing is drawn, so a following lineTo starts
// from the right place.
void Painter::lineTo(int x, int y) {
    const Point from = m_impl->position;
    m_impl->position = {x, y};
    if (m_impl->pen.style == PenStyle::Null) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setPen(toQPen(m_impl->pen));
    p->drawLine(from.x, from.y, x, y);
    p->restore();
}

void Painter::polyline(const std::vector<Point>& points) {
    if (points.size() < 2 || m_impl->pen.style == PenStyle::Null) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setPen(toQPen(m_impl->pen));
    // A closed figure joins at its start too.
    if (points.size() > 2 && points.front() == points.back()) {
        // The repeated last point is dropped because drawPolygon closes the figure itself: A, B,
        // C, A becomes A, B, C. drawPolygon also fills with the QPainter's current brush, so a
        // brush left set by another method would show here.
        std::vector<Point> open(points.begin(), points.end() - 1);
        p->drawPolygon(toQPolygon(open));
    } else {
        p->drawPolyline(toQPolygon(points));
    }
    p->restore();
}

void Painter::polygon(const std::vector<Point>& points) {
    if (points.size() < 2) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setPen(toQPen(m_impl->pen));
    p->setBrush(toQBrush(m_impl->brush));
    p->drawPolygon(toQPolygon(points));
    p->restore();
}

void Painter::ellipse(const Rect& r) {
    if (r.isEmpty()) return;
    QPainter* p = m_impl->painter;
    const Pen& pen = m_impl->pen;
    p->save();
    p->setPen(toQPen(pen));
    p->setBrush(toQBrush(m_impl->brush));
    QRectF box(r.left, r.top, r.width(), r.height());
    if (pen.style != PenStyle::Null) {
        const int w = std::max(1, pen.width);
        // The outline lies inside the box.
        const double in = w <= 1 ? 0.0 : w / 2.0;
        // Qt centres the outline on the box edge, so the box shrinks by half the pen width on each
        // side: 10 wide with a pen of 3 becomes 7. A thin pen covers one pixel beyond the box
        // size, so 10 becomes 9.
        box = box.adjusted(in, in, -in - (w <= 1 ? 1 : 0), -in - (w <= 1 ? 1 : 0));
    }
    p->drawEllipse(box);
    p->restore();
}

// ---- text

Color Painter::setTextColor(Color c) { return std::exchange(m_impl->textColor, c); }
Color Painter::setBkColor(Color c) { return std::exchange(m_impl->bkColor, c); }
// Any value other than TRANSPARENT is stored as OPAQUE, so the tests in drawText and textOut see
// just these two.
int Painter::setBkMode(int mode) { return std::exchange(m_impl->bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE); }

Font Painter::selectFont(const Font& font) { return std::exchange(m_impl->font, font); }

const Font& Painter::font() const { return m_impl->font; }

// With DT_CALCRECT nothing is drawn: the rectangle keeps its top-left corner and is resized to the
// measured text. Otherwise the cast selects the const overload; without it this method would call
// itself forever.
int Painter::drawText(const std::string& text, Rect& rect, uint32_t flags) {
    const QFont& qf = m_impl->font.impl().font;
    if (flags & DT_CALCRECT) {
        const Rect m = measureText(qf, text, rect.width(), flags);
        rect.right = rect.left + m.width();
        rect.bottom = rect.top + m.height();
        return m.height();
    }
    return drawText(text, static_cast<const Rect&>(rect), flags);
}

// Returns the measured text height, not the height of the rectangle. Under DT_CALCRECT the
// measuring goes to a copy, so the caller gets the height but no new rectangle.
int Painter::drawText(const std::string& text, const Rect& rect, uint32_t flags) {
    if (flags & DT_CALCRECT) {
        Rect copy = rect;
        return drawText(text, copy, flags);
    }
    QPainter* p = m_impl->painter;
    const QString s = QString::fromStdString(text);
    const QRect r = toQRect(rect);
    const int q = qtTextFlags(flags);
    p->save();
    p->setFont(m_impl->font.impl().font);
    p->setLayoutDirection((flags & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    // The background covers the text's bounds rather than the whole rectangle, and is cut to the
    // rectangle. It must come before the text or it would paint over it.
    if (m_impl->bkMode == OPAQUE) p->fillRect(p->boundingRect(r, q, s) & r, toQColor(m_impl->bkColor));
    p->setPen(toQColor(m_impl->textColor));
    p->drawText(r, q, s);
    p->restore();
    return measureTextHeight(m_impl->font.impl().font, text, rect.width(), flags);
}

void Painter::textOut(int x, int y, const std::string& text) {
    QPainter* p = m_impl->painter;
    const QFont& qf = m_impl->font.impl().font;
    const Size extent = m_impl->font.textExtent(text);
    p->save();
    p->setFont(qf);
    if (m_impl->bkMode == OPAQUE) p->fillRect(x, y, extent.cx, extent.cy, toQColor(m_impl->bkColor));
    p->setPen(toQColor(m_impl->textColor));
    // y is the top of the text, but Qt places text by its baseline, so the ascent is added: y 10
    // with an ascent of 12 draws at 22.
    p->drawText(QPoint(x, y + m_impl->font.metrics().ascent), QString::fromStdString(text));
    p->restore();
}

Size Painter::textExtent(const std::string& text) const { return m_impl->font.textExtent(text); }
FontMetrics Painter::textMetrics() const { return m_impl->font.metrics(); }

// ---- clipping

void Painter::intersectClip(const Rect& rect) {
    // Can only narrow the current clip; selectClipRects is the way to widen it again.
    m_impl->clip &= QRegion(toQRect(rect));
    m_impl->applyClip();
}

// Starts over from the full area and discards earlier intersectClip calls. Rectangles reaching
// outside the area are cut to it, and an empty list leaves an empty clip.
void Painter::selectClipRects(const std::vector<Rect>& rects) {
    m_impl->clip = m_impl->area & toRegion(rects);
    m_impl->applyClip();
}

Rect Painter::clipBox() const { return fromQRect(m_impl->clip.boundingRect()); }

// Member order matters: destruction runs in reverse, so the QPainter ends before the image it
// paints on goes away.
struct Surface::Impl {
    QImage image;
    std::unique_ptr<QPainter> qp;
    std::unique_ptr<Painter> painter;

    // Opens a QPainter on the current image. An existing Painter is kept and pointed at the new
    // QPainter, so references handed out by Surface::painter stay valid across a resize and the
    // selected pen, brush and font survive, while the clip returns to the whole image.
    void begin() {
        qp = std::make_unique<QPainter>(&image);
        const QRegion all(image.rect());
        if (!painter) {
            painter = std::make_unique<Painter>(Painter::Impl::make(qp.get(), all, System::defaultFont()));
        } else {
            Painter::Impl& d = painter->impl();
            d.painter = qp.get();
            d.area = all;
            d.clip = all;
        }
        painter->impl().applyClip();
    }
};

// ---- bitmaps

namespace {

// Copies one to one: the source part starts at sp and has the size of dst. An unknown operation
// draws nothing. src must be passed as the surface's own image, because its address decides
// whether source and target are the same.
void blit(Painter::Impl& d, const QImage& src, Point sp, const Rect& dst, uint32_t rop) {
    if (dst.isEmpty()) return;
    QPainter* p = d.painter;
    QPainter::CompositionMode mode;
    if (!compositionFor(rop, mode)) return;
    p->save();
    p->setCompositionMode(mode);
    if (rop == DSTINVERT) {
        p->fillRect(toQRect(dst), Qt::black);
    } else {
        const QRect part(sp.x, sp.y, dst.width(), dst.height());
        // Blitting within one surface reads a copy.
        const bool same = p->device() == &src;
        const QImage source = same ? src.copy(part) : src;
        // A copy holds just the wanted part, so it is read from 0,0; otherwise the part's own
        // position applies.
        p->drawImage(QPoint(dst.left, dst.top), source, same ? QRect(0, 0, part.width(), part.height()) : part);
    }
    p->restore();
}

}  // namespace

void Painter::drawBitmap(const Bitmap& b, int x, int y) {
    if (b.isNull()) return;
    blit(*m_impl, b.impl().image, {0, 0}, {x, y, x + b.width(), y + b.height()}, SRCCOPY);
}

void Painter::stretchBitmap(const Bitmap& b, const Rect& rect) {
    if (b.isNull() || rect.isEmpty()) return;
    m_impl->painter->drawImage(toQRect(rect), b.impl().image);
}

// Tiles start at the rectangle's top-left corner and the clip cuts the last ones: bitmaps 10 wide
// in a rectangle from 0 to 25 are drawn at 0, 10 and 20. The bitmap's sides must be above zero or
// the loops would not advance.
void Painter::tileBitmap(const Bitmap& b, const Rect& rect) {
    if (b.isNull() || rect.isEmpty()) return;
    QPainter* p = m_impl->painter;
    p->save();
    p->setClipRect(toQRect(rect), Qt::IntersectClip);
    for (int y = rect.top; y < rect.bottom; y += b.height()) {
        for (int x = rect.left; x < rect.right; x += b.width()) p->drawImage(QPoint(x, y), b.impl().image);
    }
    p->restore();
}

void Painter::drawTransparent(const Bitmap& b, int x, int y, Color key) {
    if (b.isNull()) return;
    QImage img = b.impl().image.convertToFormat(QImage::Format_ARGB32);
    const QRgb k = qRgb(key.red(), key.green(), key.blue());
    for (int row = 0; row < img.height(); ++row) {
        // scanLine detaches the image from any shared data, so clearing pixels here leaves the
        // bitmap itself unchanged.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col) {
            // Alpha is forced to full before comparing, so only red, green and blue count. A match
            // must be exact; it becomes fully transparent and lets the destination show through.
            if ((line[col] | 0xFF000000u) == k) line[col] = 0;
        }
    }
    m_impl->painter->drawImage(QPoint(x, y), img);
}

void Painter::bitBlt(const Bitmap& src, Point sp, const Rect& dst, uint32_t rop) {
    blit(*m_impl, src.impl().image, sp, dst, rop);
}

void Painter::bitBlt(const Surface& src, Point sp, const Rect& dst, uint32_t rop) {
    blit(*m_impl, src.impl().image, sp, dst, rop);
}

// ---- surfaces

Surface::Surface(int cx, int cy) : m_impl(std::make_unique<Impl>()) {
    // Sizes below one are raised to one, because an empty QImage is null and cannot be painted on.
    // size() then reports the raised value.
    m_impl->image = QImage(std::max(1, cx), std::max(1, cy), QImage::Format_RGB32);
    m_impl->image.fill(Qt::white);
    m_impl->begin();
}

Surface::~Surface() {
    m_impl->painter.reset();
    m_impl->qp.reset();
}

Painter& Surface::painter() { return *m_impl->painter; }
Size Surface::size() const { return {m_impl->image.width(), m_impl->image.height()}; }

// Keeps the old picture at the top-left; a smaller size crops it and added space is white.
void Surface::resize(int cx, int cy) {
    // The QPainter must end before its image is replaced. Until begin runs, the Painter still
    // refers to the deleted one and must not draw.
    m_impl->qp.reset();
    QImage grown(std::max(1, cx), std::max(1, cy), QImage::Format_RGB32);
    grown.fill(Qt::white);
    {
        // The block ends this painter before the image is moved from below.
        QPainter copy(&grown);
        copy.drawImage(QPoint(0, 0), m_impl->image);
    }
    m_impl->image = std::move(grown);
    m_impl->begin();
}

Bitmap Surface::toBitmap() const {
    Bitmap b;
    // A deep copy, so later drawing on the surface does not change the bitmap.
    b.impl().image = m_impl->image.copy();
    return b;
}

}  // namespace ovui
