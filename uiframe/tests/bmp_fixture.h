// BMP images written by the tests, byte for byte: the 14-byte file header, an info or core header,
// the colour table (or the bit-field masks) and the pixel array as given.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace uiframe::test {

struct Bmp {
    int width = 1;
    int height = 1;  // negative: top-down
    int bits = 8;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t sizeImage = 0;
    bool core = false;               // the 12-byte core header, its table in triples
    uint32_t headerSize = 40;        // above 40: a later header, its masks inside it
    std::vector<uint32_t> palette;   // 0x00RRGGBB, in table order
    std::vector<uint32_t> masks;     // written behind the header (bit fields)
    std::vector<uint8_t> pixels;     // the pixel array as stored
};

inline void PutWord(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8 & 0xFF);
}
inline void PutDWord(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i) & 0xFF);
}

// Where the file header's fields are.
inline constexpr size_t kFileSizeAt = 2, kOffBitsAt = 10, kInfoAt = 14;
inline constexpr size_t kBitCountAt = kInfoAt + 14, kClrUsedAt = kInfoAt + 32;

inline std::string Write(const Bmp& b) {
    std::string header;
    if (b.core) {
        header.assign(12, '\0');
        PutDWord(header, 0, 12);
        PutWord(header, 4, uint32_t(b.width));
        PutWord(header, 6, uint32_t(b.height));
        PutWord(header, 8, 1);
        PutWord(header, 10, uint32_t(b.bits));
    } else {
        header.assign(std::max<size_t>(40, b.headerSize), '\0');
        PutDWord(header, 0, uint32_t(header.size()));
        PutDWord(header, 4, uint32_t(b.width));
        PutDWord(header, 8, uint32_t(b.height));
        PutWord(header, 12, 1);
        PutWord(header, 14, uint32_t(b.bits));
        PutDWord(header, 16, b.compression);
        PutDWord(header, 20, b.sizeImage);
        PutDWord(header, 32, b.clrUsed);
    }
    std::string table;
    for (uint32_t c : b.palette) {
        table += char(c & 0xFF);          // blue
        table += char(c >> 8 & 0xFF);     // green
        table += char(c >> 16 & 0xFF);    // red
        if (!b.core) table += '\0';
    }
    for (size_t i = 0; i < b.masks.size(); ++i) {
        if (header.size() >= 40 + 4 * (i + 1) && header.size() > 40) {
            PutDWord(header, 40 + 4 * i, b.masks[i]);
            continue;
        }
        std::string w(4, '\0');
        PutDWord(w, 0, b.masks[i]);
        table += w;
    }
    std::string out(14, '\0');
    out[0] = 'B';
    out[1] = 'M';
    const size_t off = 14 + header.size() + table.size();
    PutDWord(out, kFileSizeAt, uint32_t(off + b.pixels.size()));
    PutDWord(out, kOffBitsAt, uint32_t(off));
    out += header;
    out += table;
    out.append(reinterpret_cast<const char*>(b.pixels.data()), b.pixels.size());
    return out;
}

// Padded rows of 8-bit indices, bottom row first as the file stores them.
inline std::vector<uint8_t> Rows8(int width, const std::vector<std::vector<uint8_t>>& topDown) {
    const size_t stride = (size_t(width) + 3) / 4 * 4;
    std::vector<uint8_t> out;
    for (auto it = topDown.rbegin(); it != topDown.rend(); ++it) {
        std::vector<uint8_t> row(stride, 0);
        std::memcpy(row.data(), it->data(), it->size());
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// 2 x 2, 8 bits, three colours: red green on top, blue red below.
inline Bmp ThreeColours() {
    Bmp b;
    b.width = 2;
    b.height = 2;
    b.clrUsed = 3;
    b.palette = {0xFF0000, 0x00FF00, 0x0000FF};
    b.pixels = Rows8(2, {{0, 1}, {2, 0}});
    return b;
}

// One row of two 24-bit pixels (blue, green, red each) and its padding.
inline Bmp TwoRgbPixels(std::vector<uint8_t> pixels) {
    Bmp b;
    b.width = 2;
    b.bits = 24;
    b.pixels = std::move(pixels);
    return b;
}

}  // namespace uiframe::test
