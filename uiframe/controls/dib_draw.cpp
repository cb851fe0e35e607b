// The painter's image of a COVDIB and its drawing; COVBitmap.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/dib_internal.h"

namespace {

// A colour mask's field scaled to eight bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    // For a 5-6-5 green mask of 0x07E0, shift becomes 5 and width 6. A zero mask leaves both at 0,
    // and the channel then reads as 0 for every pixel.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        width = std::popcount(m >> shift);
    }
    int operator()(uint32_t v) const {
        if (!mask) return 0;
        const uint32_t f = (v & mask) >> shift;
        // Wide fields keep their top eight bits. Narrower ones are scaled so that a full field
        // gives 255: in a 5-bit field 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
        if (width >= 8) return int(f >> (width - 8));
        return int(f * 255 / ((1u << width) - 1));
    }
};

// Decodes the packed form into an image of its own size, top row first: indexed, 16, 24 and 32
// bits, with bit fields, and run-length coded 8 and 4 bits. Pixels the data does not reach stay
// black.
class Decoder {
public:
    // Keeps references to the header and the pixel bytes, so all three arguments must outlive the
    // decoder. The colour table and the masks are copied here, before any pixel is read.
    Decoder(const BITMAPINFOHEADER& h, const std::vector<uint8_t>& header, const std::vector<uint8_t>& bits)
        : m_h(h), m_bits(bits), m_w(h.biWidth), m_ht(int(dib::AbsHeight(h))) {
        // The header may ask for more entries than its block holds, so the count is cut to what
        // fits. The signed arithmetic lets a block shorter than 40 bytes come out negative and be
        // clamped to 0.
        const int64_t room = (int64_t(header.size()) - int64_t(sizeof(BITMAPINFOHEADER))) / 4;
        const int64_t n = std::min(dib::TableEntries(h), std::max<int64_t>(room, 0));
        for (int64_t i = 0; i < n; ++i) {
            const uint8_t* e = header.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
            m_table.push_back(ovui::Color::rgb(e[2], e[1], e[0]));
        }
        // The masks are read only when all three are present in the block. Otherwise 16-bit pixels
        // are taken as 5-5-5 and the rest as eight bits per colour.
        if (dib::HasMasks(h) && header.size() >= sizeof(BITMAPINFOHEADER) + 12) {
            for (int i = 0; i < 3; ++i) std::memcpy(&m_masks[i], header.data() + sizeof(BITMAPINFOHEADER) + 4 * i, 4);
        } else if (h.biBitCount == 16) {
            m_masks[0] = 0x7C00, m_masks[1] = 0x03E0, m_masks[2] = 0x001F;
        } else {
            m_masks[0] = 0xFF0000, m_masks[1] = 0x00FF00, m_masks[2] = 0x0000FF;
        }
    }

    // Gives a null bitmap for a size or format it does not handle. The result is moved out of
    // m_out, so a decoder serves for one call.
    ovui::Bitmap Decode() {
        if (m_w <= 0 || m_ht <= 0 || m_w > ovui::Bitmap::kMaxSide || m_ht > ovui::Bitmap::kMaxSide) return {};
        const uint32_t c = m_h.biCompression;
        const int bits = m_h.biBitCount;
        const bool plain = c == BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
        const bool fields = c == BI_BITFIELDS && (bits == 16 || bits == 32);
        // Run-length images are stored bottom-up only.
        const bool rle = m_h.biHeight > 0 && ((c == BI_RLE8 && bits == 8) || (c == BI_RLE4 && bits == 4));
        if (!plain && !fields && !rle) return {};
        // Runs decode only within the expansion a loaded picture is held to.
        if (rle && int64_t(m_w) * m_ht * 4 > dib::kMaxExpansion * int64_t(dib::DecodedData(m_h, m_bits.size())))
            return {};
        m_out = ovui::Bitmap(m_w, m_ht, ovui::Color::rgb(0, 0, 0));
        if (rle) Runs(c == BI_RLE4);
        else Rows();
        return std::move(m_out);
    }

private:
    void Put(int x, int row, ovui::Color c) {
        if (x < 0 || x >= m_w || row < 0 || row >= m_ht) return;
        m_out.setPixel(x, m_h.biHeight > 0 ? m_ht - 1 - row : row, c);
    }
    // An index beyond the table reads as black.
    ovui::Color Entry(unsigned i) const { return i < m_table.size() ? m_table[i] : ovui::Color::rgb(0, 0, 0); }

    void Rows() {
        const int bits = m_h.biBitCount;
        // Rows are padded to four bytes: five 24-bit pixels take 15 bytes but a stride of 16.
        const size_t stride = size_t(dib::RowBytes(m_w, bits));
        const Channel r(m_masks[0]), g(m_masks[1]), b(m_masks[2]);
        for (int row = 0; row < m_ht; ++row) {
            const size_t at = size_t(row) * stride;
            // Stops at the first row that is not wholly present, so the pixel reads below need no
            // bounds checks.
            if (at + stride > m_bits.size()) break;
            const uint8_t* line = m_bits.data() + at;
            for (int x = 0; x < m_w; ++x) {
                switch (bits) {
                // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                case 1: Put(x, row, Entry(line[x >> 3] >> (7 - (x & 7)) & 1)); break;
                case 4: Put(x, row, Entry(line[x >> 1] >> (x & 1 ? 0 : 4) & 0xF)); break;
                case 8: Put(x, row, Entry(line[x])); break;
                case 16: {
                    const uint32_t v = uint32_t(line[2 * x] | line[2 * x + 1] << 8);
                    Put(x, row, ovui::Color::rgb(r(v), g(v), b(v)));
                    break;
                }
                case 24: Put(x, row, ovui::Color::rgb(line[3 * x + 2], line[3 * x + 1], line[3 * x])); break;
                default: {
                    uint32_t v;
                    // Copied rather than cast, because the byte vector gives no promise of a
                    // uint32_t object at that place.
                    std::memcpy(&v, line + 4 * x, 4);
                    Put(x, row, ovui::Color::rgb(r(v), g(v), b(v)));
                    break;
                }
                }
            }
        }
    }

    // The run-length codes: a count and a value, or 0 and an escape (end of line, end of image,
    // a move, or a literal run padded to a word).
    void Runs(bool four) {
        const size_t size = std::min(m_bits.size(), size_t(dib::BitsSize(m_h)));
        const uint8_t* d = m_bits.data();
        size_t pos = 0;
        int x = 0, row = 0;
        // The first pixel of a pair is in the high nibble.
        auto nibbleOf = [](uint8_t v, int i) { return unsigned(i % 2 == 0 ? v >> 4 : v & 0xF); };
        while (pos + 2 <= size && row < m_ht) {
            const uint8_t n = d[pos], v = d[pos + 1];
            pos += 2;
            if (n > 0) {
                // A 4-bit run alternates the two nibbles: a count of 5 with value 0x12 gives 1, 2,
                // 1, 2, 1.
                for (int i = 0; i < n; ++i) Put(x++, row, Entry(four ? nibbleOf(v, i) : v));
                continue;
            }
            if (v == 0) {
                x = 0;
                ++row;
            } else if (v == 1) {
                return;
            } else if (v == 2) {
                if (pos + 2 > size) return;
                // The move is relative and its two bytes are unsigned, so it goes only right and
                // on to later storage rows. The pixels skipped keep the black fill.
                x += d[pos];
                row += d[pos + 1];
                pos += 2;
            } else {
                // Five literal 4-bit pixels take 3 bytes, and the odd count adds one byte of
                // padding, so pos moves on by 4. A literal run cut short by the end of the data is
                // dropped whole.
                const size_t bytes = four ? (size_t(v) + 1) / 2 : v;
                if (pos + bytes > size) return;
                for (int i = 0; i < v; ++i) Put(x++, row, Entry(four ? nibbleOf(d[pos + size_t(i) / 2], i) : d[pos + size_t(i)]));
                pos += bytes + (bytes & 1);
            }
        }
    }

    const BITMAPINFOHEADER& m_h;
    const std::vector<uint8_t>& m_bits;
    int m_w;
    int m_ht;
    std::vector<ovui::Color> m_table;
    uint32_t m_masks[3] = {};
    ovui::Bitmap m_out;
};

}  // namespace

namespace dib {

// Works in screen coordinates so that windows at different places share one grid, then converts
// back. Both steps must be nonzero; the Tile methods pass the sides of an image that is not null.
ovui::Point GridStart(const ovui::Window& wnd, int x, int y, int cx, int cy) {
    const ovui::Point s = wnd.clientToScreen(ovui::Point{x, y});
    // Down to the grid also left of and above the screen's origin.
    auto floorTo = [](int v, int step) {
        // Integer division rounds towards zero, so a negative value with a remainder needs one
        // step more: -5 with step 8 gives -8, while -16 stays -16.
        const int q = v / step;
        return (v % step != 0 && v < 0 ? q - 1 : q) * step;
    };
    return wnd.screenToClient(ovui::Point{floorTo(s.x, cx), floorTo(s.y, cy)});
}

}  // namespace dib

const ovui::Bitmap& COVDIB::Image() {
    if (!m_imageMade) {
        // The decoder refers to the temporary that Header() returns, so Decode has to run within
        // this same expression. A null result is remembered too, and a picture that does not
        // decode is not tried again until it changes.
        m_image = IsEmpty() ? ovui::Bitmap() : Decoder(Header(), m_header, m_bits).Decode();
        m_imageMade = true;
    }
    return m_image;
}

void COVDIB::Draw(ovui::Painter& dc, int x, int y) {
    // The absolute height is needed because top-down images store a negative one. The call is
    // virtual, so an override of the stretching overload also serves this one.
    Draw(dc, x, y, GetWidth(), int(dib::AbsHeight(Header())));
}

void COVDIB::Draw(ovui::Painter& dc, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const ovui::Bitmap& image = Image();
    if (image.isNull()) return;
    // At its own size the stretch is a plain copy.
    if (width == image.width() && height == image.height()) dc.drawBitmap(image, x, y);
    else dc.stretchBitmap(image, {x, y, x + width, y + height});
}

void COVDIB::DrawTransparent(ovui::Painter& dc, int x, int y, ovui::Color transparent) {
    const ovui::Bitmap& image = Image();
    if (!image.isNull()) dc.drawTransparent(image, x, y, transparent);
}

void COVDIB::Tile(ovui::Window* wnd, ovui::Painter& dc, const ovui::Rect& rect) {
    Tile(wnd, dc, rect.left, rect.top, rect.width(), rect.height());
}

void COVDIB::Tile(ovui::Window* wnd, ovui::Painter& dc, int x, int y, int width, int height) {
    const ovui::Bitmap& image = Image();
    if (!wnd || image.isNull() || width <= 0 || height <= 0) return;
    const int cx = image.width(), cy = image.height();
    const ovui::Rect area{x, y, x + width, y + height};
    const ovui::Point start = dib::GridStart(*wnd, x, y, cx, cy);
    // Each copy only where it meets the rectangle, which leaves the painter's clip as it was.
    for (int ty = start.y; ty < area.bottom; ty += cy) {
        for (int tx = start.x; tx < area.right; tx += cx) {
            // With the rectangle's left at 10 and a 16-pixel copy at 4, the part starts at 10 and
            // the source at 10 - 4 = 6.
            const ovui::Rect part = ovui::Rect{tx, ty, tx + cx, ty + cy}.intersect(area);
            if (!part.isEmpty()) dc.bitBlt(image, {part.left - tx, part.top - ty}, part, ovui::SRCCOPY);
        }
    }
}

int COVDIB::CreateBitmap(std::unique_ptr<COVBitmap>& out) {
    out.reset();
    if (IsEmpty()) return 0;
    const ovui::Bitmap& image = Image();
    if (image.isNull()) return 0;
    // The new object gets its own Bitmap value, so later changes to the DIB, which make m_image
    // anew, do not replace it.
    out = std::make_unique<COVBitmap>(image);
    return 1;
}

// ---- COVBitmap

int COVBitmap::LoadBitmap(unsigned id) {
    // Resource ids are 16 bits wide; without this check the cast below would turn 65537 into id 1.
    // On failure the old image stays.
    if (id == 0 || id > 0xFFFF) return 0;
    ovui::Bitmap image = ovui::Resources::loadBitmap(uint16_t(id));
    if (image.isNull()) return 0;
    m_image = std::move(image);
    return 1;
}

void COVBitmap::Draw(ovui::Painter& dc, int x, int y) const {
    if (!m_image.isNull()) dc.drawBitmap(m_image, x, y);
}

void COVBitmap::DrawTransparent(ovui::Painter& dc, int x, int y, ovui::Color transparent) const {
    if (!m_image.isNull()) dc.drawTransparent(m_image, x, y, transparent);
}

void COVBitmap::Tile(ovui::Window* wnd, ovui::Painter& dc, const ovui::Rect& rect) const {
    Tile(wnd, dc, rect.left, rect.top, rect.width(), rect.height());
}

void COVBitmap::Tile(ovui::Window* wnd, ovui::Painter& dc, int x, int y, int width, int height) const {
    if (!wnd || m_image.isNull() || width <= 0 || height <= 0) return;
    const int cx = m_image.width(), cy = m_image.height();
    const ovui::Point start = dib::GridStart(*wnd, x, y, cx, cy);
    // The grid start may lie left of or above (x, y). With x = 10 and a 16-pixel copy at 4,
    // drawing begins at 4; a copy at -6 is drawn from 0 with source column 6.
    for (int ty = start.y; ty < y + height; ty += cy) {
        for (int tx = start.x; tx < x + width; tx += cx) {
            // Cut below 0 (the source moves by the part cut away) and at the right and bottom.
            const ovui::Rect part{std::max(tx, 0), std::max(ty, 0), std::min(tx + cx, x + width), std::min(ty + cy, y + height)};
            if (!part.isEmpty()) dc.bitBlt(m_image, {part.left - tx, part.top - ty}, part, ovui::SRCCOPY);
        }
    }
}
