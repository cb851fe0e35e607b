// Images of one size cut from strips, drawn with a mask colour left out.
#pragma once
#include <vector>

#include "platform/ui/bitmap.h"

namespace ovui {

class Painter;

class ImageList {
public:
    ImageList(int cx, int cy, Color mask, int initial, int grow);

    // Cuts the strip into cx-wide images (a partial last one is dropped); the index of the first,
    // or -1 when the strip holds none.
    int add(const Bitmap& strip);
    int count() const { return int(m_images.size()); }
    Size imageSize() const { return {m_cx, m_cy}; }
    Color maskColor() const { return m_mask; }
    // The image's pixels but the mask colour, at (x, y).
    void draw(int index, Painter& painter, int x, int y) const;

private:
    int m_cx, m_cy;
    Color m_mask;
    int m_grow;
    std::vector<Bitmap> m_images;
};

}  // namespace ovui
