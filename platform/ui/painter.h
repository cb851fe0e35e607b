// Drawing with the platform's device-context rules: a current pen, brush, font, text colours and
// background mode; rectangles exclude their right and bottom edges and one-pixel lines their end
// point. A window's painter exists during its paint cycle (the update region is the clip, the
// coordinates are client ones); a Surface has one of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace ovui {

class Bitmap;
class Surface;

enum class PenStyle { Solid, InsideFrame, Null };
enum class PenJoin { Miter, Round, Bevel };
enum class PenCap { Square, Flat, Round };

struct Pen {
    Color color;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    PenJoin join = PenJoin::Miter;  // wider pens only
    PenCap cap = PenCap::Square;    // wider pens only
    friend bool operator==(const Pen&, const Pen&) = default;
};

inline constexpr uint32_t EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6;
inline constexpr uint32_t BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF;

// Raster operations of bitBlt.
inline constexpr uint32_t SRCCOPY = 0x00CC0020, SRCAND = 0x008800C6, MERGEPAINT = 0x00BB0226,
                          SRCINVERT = 0x00660046, DSTINVERT = 0x00550009;

class Painter {
public:
    struct Impl;
    explicit Painter(std::unique_ptr<Impl> impl);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Areas.
    void fillRect(const Rect& rect, Color color);
    void fillRect(const Rect& rect, const Brush& brush);
    void frameRect(const Rect& rect, const Brush& brush);
    // One-pixel frame: top and left in one colour, right and bottom in the other.
    void draw3dRect(const Rect& rect, Color topLeft, Color bottomRight);
    // The platform's two-pixel edges in system colours, on the sides of BF_ flags.
    void drawEdge(const Rect& rect, uint32_t edge, uint32_t sides);
    void drawFocusRect(const Rect& rect);  // every other pixel inverted: drawn twice it is gone
    void invertRect(const Rect& rect);

    // Lines and shapes: the pen outlines, the brush fills. Each select returns what it replaced.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    Point currentPosition() const;
    void polyline(const std::vector<Point>& points);
    void polygon(const std::vector<Point>& points);
    void ellipse(const Rect& rect);

    // Text.
    Color setTextColor(Color color);
    Color setBkColor(Color color);
    int setBkMode(int mode);  // TRANSPARENT or OPAQUE
    Font selectFont(const Font& font);
    const Font& font() const;
    // Draws text in rect with DT_ flags (DT_CALCRECT: only measures, setting rect's right and
    // bottom); returns the text's height.
    int drawText(const std::string& text, Rect& rect, uint32_t flags);
    int drawText(const std::string& text, const Rect& rect, uint32_t flags);
    void textOut(int x, int y, const std::string& text);  // (x, y) the top-left corner
    Size textExtent(const std::string& text) const;
    FontMetrics textMetrics() const;

    // Clipping: within the painted area always.
    void intersectClip(const Rect& rect);
    void selectClipRects(const std::vector<Rect>& rects);  // their union
    // The bounding rectangle of the current clip, in client coordinates.
    Rect clipBox() const;

    // Bitmaps.
    void drawBitmap(const Bitmap& bitmap, int x, int y);
    void stretchBitmap(const Bitmap& bitmap, const Rect& rect);
    void tileBitmap(const Bitmap& bitmap, const Rect& rect);
    // Leaves out the pixels of colour key.
    void drawTransparent(const Bitmap& bitmap, int x, int y, Color key);
    void bitBlt(const Bitmap& src, Point srcPoint, const Rect& dst, uint32_t rop);
    void bitBlt(const Surface& src, Point srcPoint, const Rect& dst, uint32_t rop);

    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// An off-screen image with its own painter (white when made or grown).
class Surface {
public:
    struct Impl;
    Surface(int cx, int cy);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Painter& painter();
    Size size() const;
    // New size; what fits of the old contents stays, the painter's state too.
    void resize(int cx, int cy);
    Bitmap toBitmap() const;  // a copy of the contents

    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
