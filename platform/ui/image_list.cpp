/*
 * Cuts bitmap strips into equal cells kept as separate 32-bit images, so that drawing needs only
 * the index that adding a strip handed out, and leaves out the mask colour.
 */
#include "platform/ui/image_list.h"

#include <algorithm>

#include "platform/ui/painter.h"
#include "platform/ui/ui_internal.h"

namespace ovui {

ImageList::ImageList(int cx, int cy, Color mask, int initial, int grow)
    : m_cx(std::max(1, cx)), m_cy(std::max(1, cy)), m_mask(mask), m_grow(std::max(1, grow)) {
    m_images.reserve(size_t(std::max(0, initial)));
}

int ImageList::add(const Bitmap& strip) {
    if (strip.isNull() || strip.width() < m_cx) return -1;
    const int first = count();
    const int n = strip.width() / m_cx;
    // Room grows by at least m_grow images, so adding strips of one image each does not reallocate
    // every time.
    if (m_images.capacity() < m_images.size() + size_t(n))
        m_images.reserve(m_images.size() + size_t(std::max(n, m_grow)));
    for (int i = 0; i < n; ++i) {
        Bitmap b;
        b.impl().image = strip.impl().image.copy(i * m_cx, 0, m_cx, m_cy).convertToFormat(QImage::Format_RGB32);
        m_images.push_back(std::move(b));
    }
    return first;
}

void ImageList::draw(int index, Painter& painter, int x, int y) const {
    if (index < 0 || index >= count()) return;
    painter.drawTransparent(m_images[size_t(index)], x, y, m_mask);
}

}  // namespace ovui
