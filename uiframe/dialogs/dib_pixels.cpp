// Pixel access and the three variants of COVDIB.
#include <algorithm>
#include <cstring>

#include "platform/ui/colors.h"
#include "platform/ui/system.h"
#include "uiframe/dialogs/dib.h"
#include "uiframe/dialogs/dib_internal.h"

namespace {

// The mask keeps the low 24 bits, so a difference in the top byte of a Color does not make two
// equal colours look different.
bool SameRgb(ovui::Color a, ovui::Color b) { return (a.value & 0xFFFFFF) == (b.value & 0xFFFFFF); }

constexpr ovui::Color kBlack = ovui::Color::rgb(0, 0, 0);
constexpr ovui::Color kWhite = ovui::Color::rgb(255, 255, 255);

}  // namespace

// Turns a pixel position into the index of its byte in m_bits, and gives the depth. The reading
// and writing methods below go through it, so the range checks live here. Only 4-bit and 8-bit
// images pass, and y counts rows in storage order.
bool COVDIB::PixelOffset(int x, int y, size_t& offset, int& bits) const {
    if (IsEmpty()) return false;
    const BITMAPINFOHEADER h = Header();
    bits = h.biBitCount;
    if (bits != 4 && bits != 8) return false;
    if (x < 0 || y < 0 || x >= h.biWidth || y >= h.biHeight) return false;
    // With 10 pixels of 4 bits a row is (40 + 31) / 32 = 2 units, 8 bytes, so pixel (5, 2) lies at
    // 2 x 8 + 5 / 2 = 18. The 64-bit product keeps a large image from overflowing int.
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
    // Of the two pixels in a 4-bit byte the even x is the high half: 0xA3 gives 10 for even x and
    // 3 for odd x.
    value = bits == 8 ? b : (x % 2 == 0 ? b >> 4 : b & 0xF);
    return 1;
}

int COVDIB::SetPixelValue(int x, int y, unsigned value) {
    size_t offset = 0;
    int bits = 0;
    if (!PixelOffset(x, y, offset, bits)) return 0;
    uint8_t& b = m_bits[offset];
    // An 8-bit value replaces the byte. A 4-bit value must leave the neighbouring pixel alone:
    // writing 5 over 0xA3 gives 0x53 at even x and 0xA5 at odd x. Higher bits of value are
    // dropped.
    if (bits == 8) b = uint8_t(value);
    else if (x % 2 == 0) b = uint8_t((b & 0x0F) | (value & 0xF) << 4);
    else b = uint8_t((b & 0xF0) | (value & 0xF));
    Changed();
    return 1;
}

// On failure color is black, which is what the conversions below work with, as they ignore the
// result.
int COVDIB::GetPixelColor(int x, int y, ovui::Color& color) const {
    color = kBlack;
    unsigned index = 0;
    if (!GetPixelValue(x, y, index)) return 0;
    const RGBQUAD* table = GetClrTabAddress();
    if (!table || index >= unsigned(m_nClrCount)) return 0;
    color = ovui::Color::rgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    return 1;
}

int COVDIB::SetPixelColor(int x, int y, ovui::Color color) {
    // A pixel that cannot be written leaves the table as it was.
    size_t offset = 0;
    int bits = 0;
    // The size test proves that bytes follow the header before a table pointer is formed there.
    if (!PixelOffset(x, y, offset, bits) || !m_bClrTab || m_header.size() <= sizeof(BITMAPINFOHEADER)) return 0;
    auto* table = reinterpret_cast<RGBQUAD*>(m_header.data() + sizeof(BITMAPINFOHEADER));
    int index = 0;
    // Only an exact match is reused; no nearest colour is sought.
    while (index < m_nClrCount && !SameRgb(ovui::Color::rgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue), color))
        ++index;
    if (index == m_nClrCount) {
        // A 4-bit pixel holds indices below 16 only.
        const int capacity = bits == 4 ? std::min(m_nClrCapacity, 16) : m_nClrCapacity;
        if (m_nClrCount >= capacity) return 0;
        table[index] = RGBQUAD{uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red()), 0};
        ++m_nClrCount;
        // A header that names its used entries names the new one too, so it is drawn.
        BITMAPINFOHEADER h = Header();
        // With biClrUsed 5 a sixth entry makes it 6. Zero stays, because it already stands for the
        // full table of the depth.
        if (h.biClrUsed && uint32_t(m_nClrCount) > h.biClrUsed) {
            h.biClrUsed = uint32_t(m_nClrCount);
            std::memcpy(m_header.data(), &h, sizeof h);
        }
    }
    return SetPixelValue(x, y, unsigned(index));
}

// Greys and the transparent colour are kept; other colours turn black or white by the sum of their
// parts. (200, 100, 50) sums to 350 and turns black, (200, 150, 50) sums to 400 and turns white.
// The work goes into a second bitmap, so a failed Create leaves this one unchanged.
int COVDIB::ConvertToBnW(ovui::Color transparent) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    COVDIB out;
    if (!out.Create(w, h)) return 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ovui::Color c;
            GetPixelColor(x, y, c);
            if (!SameRgb(c, transparent) && !(c.red() == c.green() && c.green() == c.blue()))
                c = c.red() + c.green() + c.blue() < 384 ? kBlack : kWhite;
            out.SetPixelColor(x, y, c);
        }
    }
    *this = out;
    return 1;
}

int COVDIB::ConvertToGray(ovui::Color face) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    COVDIB out;
    if (!out.Create(w, h)) return 0;
    ovui::Color highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    // A highlight or shadow equal to the face would not stand out from it, so white or black takes
    // its place.
    if (highlight == face) highlight = kWhite;
    ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    if (shadow == face) shadow = kBlack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ovui::Color c;
            GetPixelColor(x, y, c);
            // A sum of 300 becomes face, a sum of 240 shadow.
            out.SetPixelColor(x, y, c.red() + c.green() + c.blue() >= 256 ? face : shadow);
        }
    }
    // The emboss: a face pixel in the next storage row, right of a shadow pixel, lights up.
    for (int y = 0; y < h; ++y) {
        for (int x = 1; x <= w; ++x) {
            ovui::Color left;
            out.GetPixelColor(x - 1, y, left);
            // A shadow pixel at (3, 2) can light only (4, 3); the last row and the last column
            // have no such neighbour.
            if (!SameRgb(left, shadow) || y + 1 >= h || x >= w) continue;
            ovui::Color below;
            if (out.GetPixelColor(x, y + 1, below) && below == face) out.SetPixelColor(x, y + 1, highlight);
        }
    }
    *this = out;
    return 1;
}

int COVDIB::ZoomBitmap(int factor) {
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return 0;
    if (factor <= 1) return 1;
    // The check multiplies in 64 bits and must come before Create, whose arguments are plain int
    // products.
    if (int64_t(factor) * w > ovui::Bitmap::kMaxSide || int64_t(factor) * h > ovui::Bitmap::kMaxSide) return 0;
    COVDIB out;
    if (!out.Create(factor * w, factor * h)) return 0;
    for (int y = 0; y < h; ++y) {
        // Each source pixel becomes a square block: with factor 3, pixel (2, 1) fills columns 6 to
        // 8 of rows 3 to 5.
        for (int x = 0; x < w; ++x) {
            ovui::Color c;
            GetPixelColor(x, y, c);
            for (int k = 0; k < factor; ++k)
                for (int i = 0; i < factor; ++i) out.SetPixelColor(x * factor + i, y * factor + k, c);
        }
    }
    *this = out;
    return 1;
}
