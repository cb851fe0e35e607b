// Pixel access and the three variants of COVDIB.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/ui/colors.h"
#include "platform/ui/system.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/dib_internal.h"

namespace {

// Reads and writes single pixels of 4-bit and 8-bit images and builds the black-and-white, grey
// and enlarged variants. Each variant is made in a separate 8-bit image from Create and assigned
// over the source at the end, so an earlier failure leaves the source alone. One path goes pixel
// by pixel through GetPixelColor and SetPixelColor; the other, used by the public calls, resolves
// each table index once through TableIndex. The two must give equal results, so a change to one
// needs its match in the other.
bool SameRgb(ovui::Color a, ovui::Color b) { return (a.value & 0xFFFFFF) == (b.value & 0xFFFFFF); }

ovui::Color TableColor(const RGBQUAD& q) { return ovui::Color::rgb(q.rgbRed, q.rgbGreen, q.rgbBlue); }

constexpr ovui::Color kBlack = ovui::Color::rgb(0, 0, 0);
constexpr ovui::Color kWhite = ovui::Color::rgb(255, 255, 255);

}  // namespace

// Here y counts storage rows from the start of the array, so row 0 of a bottom-up image is its
// lowest line. A negative biHeight fails every y. The outputs may be written even when the result
// is false, so use them only on true.
bool COVDIB::PixelOffset(int x, int y, size_t& offset, int& bits) const {
    if (IsEmpty()) return false;
    const BITMAPINFOHEADER h = Header();
    bits = h.biBitCount;
    if (bits != 4 && bits != 8) return false;
    if (x < 0 || y < 0 || x >= h.biWidth || y >= h.biHeight) return false;
    // In a 4-bit image 10 pixels wide a row takes 8 bytes, so pixel (5, 2) is in byte 2 * 8 + 2 =
    // 18, in the low nibble because x is odd.
    offset = size_t(int64_t(y) * dib::RowBytes(h.biWidth, bits) + (bits == 8 ? x : x / 2));
    // Never past the pixel array, whatever the header says.
    return offset < m_bits.size();
}

int COVDIB::GetPixelValue(int x, int y, unsigned& value) const {
    value = 0;
    size_t offset = 0;
    int bits = 0;
    if (!PixelOffset(x, y, offset, bits)) return 0;
    const uint8_t b = m_bits[offset];
    value = bits == 8 ? b : (x % 2 == 0 ? b >> 4 : b & 0xF);
    return 1;
}

// The value is cut to the pixel's depth and not checked against the table. In a 4-bit image the
// other pixel of the byte is kept.
int COVDIB::SetPixelValue(int x, int y, unsigned value) {
    size_t offset = 0;
    int bits = 0;
    if (!PixelOffset(x, y, offset, bits)) return 0;
    uint8_t& b = m_bits[offset];
    if (bits == 8) b = uint8_t(value);
    else if (x % 2 == 0) b = uint8_t((b & 0x0F) | (value & 0xF) << 4);
    else b = uint8_t((b & 0xF0) | (value & 0xF));
    Changed();
    return 1;
}

int COVDIB::GetPixelColor(int x, int y, ovui::Color& color) const {
    color = kBlack;
    unsigned index = 0;
    if (!GetPixelValue(x, y, index)) return 0;
    const RGBQUAD* table = GetClrTabAddress();
    // Entries past m_nClrCount are only spare room, so an index there counts as unreadable and
    // color stays black.
    if (!table || index >= unsigned(m_nClrCount)) return 0;
    color = TableColor(table[index]);
    return 1;
}

// The caller must make sure that a colour table follows the header. Of duplicate entries the first
// is returned. This does not mark the drawn image as stale; the callers do that once they have
// written pixels.
int COVDIB::TableIndex(ovui::Color color, int bits) {
    auto* table = reinterpret_cast<RGBQUAD*>(m_header.data() + sizeof(BITMAPINFOHEADER));
    int index = 0;
    while (index < m_nClrCount && !SameRgb(TableColor(table[index]), color)) ++index;
    if (index == m_nClrCount) {
        // A 4-bit pixel holds indices below 16 only.
        const int capacity = bits == 4 ? std::min(m_nClrCapacity, 16) : m_nClrCapacity;
        if (m_nClrCount >= capacity) return -1;
        table[index] = RGBQUAD{uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red()), 0};
        ++m_nClrCount;
        // A header that names its used entries names the new one too, so it is drawn.
        BITMAPINFOHEADER h = Header();
        // A zero biClrUsed stays zero, since it already stands for the full table of the depth.
        // Header() returns a copy, so the new count has to be copied back into the block.
        if (h.biClrUsed && uint32_t(m_nClrCount) > h.biClrUsed) {
            h.biClrUsed = uint32_t(m_nClrCount);
            std::memcpy(m_header.data(), &h, sizeof h);
        }
    }
    return index;
}

int COVDIB::SetPixelColor(int x, int y, ovui::Color color) {
    // A pixel that cannot be written leaves the table as it was.
    size_t offset = 0;
    int bits = 0;
    if (!PixelOffset(x, y, offset, bits) || !m_bClrTab || m_header.size() <= sizeof(BITMAPINFOHEADER)) return 0;
    const int index = TableIndex(color, bits);
    return index < 0 ? 0 : SetPixelValue(x, y, unsigned(index));
}

void COVDIB::MapByPixel(COVDIB& out, const ColorMap& map, int factor) const {
    const int w = GetWidth(), h = GetHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ovui::Color c;
            // The result is ignored on purpose of the mapping: an unreadable pixel comes back
            // black and is mapped like any other black one.
            GetPixelColor(x, y, c);
            c = map(c);
            // With factor 3, source pixel (2, 1) fills columns 6 to 8 of rows 3 to 5. When out's
            // table is full the block keeps the index 0 of the blank image.
            for (int k = 0; k < factor; ++k)
                for (int i = 0; i < factor; ++i) out.SetPixelColor(x * factor + i, y * factor + k, c);
        }
    }
}

// Writes straight into out's pixel array, so out must already be an 8-bit image of exactly factor
// times this width and height.
void COVDIB::MapByTable(COVDIB& out, const ColorMap& map, int factor) const {
    const BITMAPINFOHEADER h = Header();
    const int bits = h.biBitCount;
    // Pixels of other depths read as black, as GetPixelColor reads them.
    const bool readable = !IsEmpty() && (bits == 4 || bits == 8);
    const RGBQUAD* table = GetClrTabAddress();
    // out's index for each source index, the last for a pixel that cannot be read (black). A
    // colour refused once by a full table is refused for good: the table only grows.
    constexpr unsigned kUnreadable = 256;
    constexpr int kNotYet = -2;
    std::array<int, kUnreadable + 1> index;
    index.fill(kNotYet);
    const int64_t row = dib::RowBytes(h.biWidth, bits);
    // The output has its own padding: 5 source pixels at factor 3 make 15 bytes, padded to 16.
    const int64_t outRow = dib::RowBytes(int64_t(h.biWidth) * factor, 8);
    for (int y = 0; y < h.biHeight; ++y) {
        for (int x = 0; x < h.biWidth; ++x) {
            const auto offset = size_t(int64_t(y) * row + (bits == 8 ? x : x / 2));
            unsigned key = kUnreadable;
            if (readable && offset < m_bits.size()) {
                const uint8_t b = m_bits[offset];
                const unsigned value = bits == 8 ? b : (x % 2 == 0 ? b >> 4 : b & 0xF);
                // Indices past the entries in use share the unreadable slot, matching what
                // GetPixelColor reports for them.
                if (table && value < unsigned(m_nClrCount)) key = value;
            }
            int& to = index[key];
            // Looked up when an index is first met, not for the whole table beforehand, so that
            // colours are appended in the same order as in MapByPixel and unused entries add
            // nothing.
            if (to == kNotYet) to = out.TableIndex(map(key == kUnreadable ? kBlack : TableColor(table[key])), 8);
            if (to < 0) continue;
            for (int k = 0; k < factor; ++k) {
                uint8_t* dst = out.m_bits.data() + (int64_t(y) * factor + k) * outRow + int64_t(x) * factor;
                std::fill(dst, dst + factor, uint8_t(to));
            }
        }
    }
    // The pixels were written without SetPixelValue, so the drawn image has to be marked stale
    // here.
    out.Changed();
}

void COVDIB::EmbossByPixel(COVDIB& out, ovui::Color face, ovui::Color shadow, ovui::Color highlight) {
    // A face pixel in the next storage row, right of a shadow pixel, lights up.
    const int w = out.GetWidth(), h = out.GetHeight();
    // A shadow pixel at (3, 2) lights a face pixel at (4, 3). The rows are changed in place, so a
    // pixel lit in one row is seen with its new colour when the next row is handled.
    for (int y = 0; y < h; ++y) {
        for (int x = 1; x <= w; ++x) {
            ovui::Color left;
            out.GetPixelColor(x - 1, y, left);
            if (!SameRgb(left, shadow) || y + 1 >= h || x >= w) continue;
            ovui::Color below;
            // The read must succeed as well, or an unreadable pixel, reported as black, would pass
            // for a black face.
            if (out.GetPixelColor(x, y + 1, below) && below == face) out.SetPixelColor(x, y + 1, highlight);
        }
    }
}

void COVDIB::EmbossByIndex(COVDIB& out, ovui::Color face, ovui::Color shadow, ovui::Color highlight) {
    // What each index of out's 8-bit pixels reads as; one past the table reads as black and fails.
    std::array<bool, 256> isShadow{}, isFace{};
    auto classify = [&] {
        const RGBQUAD* table = std::as_const(out).GetClrTabAddress();
        for (int i = 0; i < 256; ++i) {
            const bool known = table && i < out.m_nClrCount;
            const ovui::Color c = known ? TableColor(table[i]) : kBlack;
            isShadow[size_t(i)] = SameRgb(c, shadow);
            isFace[size_t(i)] = known && c == face;
        }
    };
    classify();
    constexpr int kNotYet = -2;
    // The highlight is looked up only when the first pixel lights, so an image without such a
    // pixel gains no table entry.
    int lit = kNotYet;
    const int w = out.GetWidth(), h = out.GetHeight();
    const int64_t row = dib::RowBytes(w, 8);
    for (int y = 0; y + 1 < h; ++y) {
        // These pointers stay valid across TableIndex, which writes to the header block and not to
        // the pixels.
        const uint8_t* line = out.m_bits.data() + int64_t(y) * row;
        uint8_t* next = out.m_bits.data() + int64_t(y + 1) * row;
        for (int x = 1; x < w; ++x) {
            if (!isShadow[line[x - 1]] || !isFace[next[x]]) continue;
            if (lit == kNotYet) {
                lit = out.TableIndex(highlight, 8);
                // An index that lay past the table read as black until now; once the highlight is
                // appended there, its class has to be worked out again.
                classify();
            }
            // When the table had no room for the highlight, lit is -1 and the pixel keeps the face
            // colour.
            if (lit >= 0) next[x] = uint8_t(lit);
        }
    }
    out.Changed();
}

int COVDIB::ConvertToBnW(ovui::Color transparent) { return MakeBnW(transparent, false); }
int COVDIB::ConvertToGray(ovui::Color face) { return MakeGray(face, false); }
int COVDIB::ZoomBitmap(int factor) { return MakeZoom(factor, false); }

int COVDIB::MakeBnW(ovui::Color transparent, bool byPixel) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    COVDIB out;
    if (!out.Create(w, h)) return 0;
    const ColorMap map = [transparent](ovui::Color c) {
        // The transparent colour and every pure grey pass unchanged; only other colours are split,
        // at a sum of 384. (200, 100, 50) adds up to 350 and turns black, (255, 128, 10) to 393
        // and turns white.
        if (!SameRgb(c, transparent) && !(c.red() == c.green() && c.green() == c.blue()))
            c = c.red() + c.green() + c.blue() < 384 ? kBlack : kWhite;
        return c;
    };
    byPixel ? MapByPixel(out, map, 1) : MapByTable(out, map, 1);
    *this = out;
    return 1;
}

int COVDIB::MakeGray(ovui::Color face, bool byPixel) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    COVDIB out;
    if (!out.Create(w, h)) return 0;
    ovui::Color highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    // A system colour equal to the face would make the relief vanish, so white and black stand in
    // for highlight and shadow.
    if (highlight == face) highlight = kWhite;
    ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    if (shadow == face) shadow = kBlack;
    // Pure blue adds up to 255 and becomes shadow; (128, 128, 0) reaches 256 and becomes face.
    const ColorMap map = [face, shadow](ovui::Color c) { return c.red() + c.green() + c.blue() >= 256 ? face : shadow; };
    byPixel ? MapByPixel(out, map, 1) : MapByTable(out, map, 1);
    // Runs after the mapping, because it looks for the exact face and shadow colours.
    if (byPixel) EmbossByPixel(out, face, shadow, highlight);
    else EmbossByIndex(out, face, shadow, highlight);
    *this = out;
    return 1;
}

int COVDIB::MakeZoom(int factor, bool byPixel) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    // A factor of 1 or less counts as success and leaves the image as it is, depth included.
    if (factor <= 1) return 1;
    // Multiplied in 64 bits, so a huge factor is refused here before the int products below could
    // overflow.
    if (int64_t(factor) * w > ovui::Bitmap::kMaxSide || int64_t(factor) * h > ovui::Bitmap::kMaxSide) return 0;
    COVDIB out;
    if (!out.Create(factor * w, factor * h)) return 0;
    const ColorMap same = [](ovui::Color c) { return c; };
    byPixel ? MapByPixel(out, same, factor) : MapByTable(out, same, factor);
    *this = out;
    return 1;
}
