/*
 * Converts a PNG held in memory into an uncompressed 8-bit palette BMP, with a few text helpers
 * beside it. ReadPng checks and walks the chunks, joins their compressed data, inflates it, undoes
 * the row filters and widens each pixel to four bytes. WriteBitmap takes that Image, blends it
 * over the face colour and builds the palette as new colours turn up. A failed read gives nullopt
 * and an error text, too many colours an empty string; no state is kept between calls.
 */
#include "tools/iconbmp/icon_bmp.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace iconbmp {

namespace {

// The line-ending bytes in the signature make a file altered by a text-mode transfer fail at the
// first comparison.
constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
// The compressed stream of an icon is small; a larger one is no icon.
constexpr size_t kMaxCompressed = 4u << 20;

// PNG stores numbers with the highest byte first: 00 00 00 0D is 13. Each char goes through
// uint8_t because a signed char of 0x80 or more would spread its sign over the upper bits. The
// caller makes sure that four bytes exist at the position.
uint32_t Be32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// Returns whichever of left (a), above (b) and above-left (c) lies nearest to a + b - c. With 10,
// 20 and 15 the estimate is 15, so c is taken. Ties go to a, then b; the encoder used the same
// order, so changing it would corrupt pixels.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The scanlines undone in place: each row's filter byte names how its bytes follow from the
// bytes to their left (bpp back) and above.
bool Unfilter(std::vector<uint8_t>& data, size_t rowBytes, int height, int bpp, std::string& error) {
    // The row above the first one counts as zeros.
    std::vector<uint8_t> prior(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = data.data() + size_t(y) * (rowBytes + 1);
        const uint8_t filter = row[0];
        uint8_t* line = row + 1;
        for (size_t x = 0; x < rowBytes; ++x) {
            // The left neighbour is already restored, as the row is undone from left to right. The
            // first bpp bytes have none and use 0.
            const int a = x >= size_t(bpp) ? line[x - size_t(bpp)] : 0;
            const int b = prior[x];
            const int c = x >= size_t(bpp) ? prior[x - size_t(bpp)] : 0;
            int add = 0;
            switch (filter) {
            case 0: break;
            case 1: add = a; break;
            case 2: add = b; break;
            // The sum is taken as int, so 200 and 100 average to 150 without wrapping at 256.
            case 3: add = (a + b) / 2; break;
            case 4: add = Paeth(a, b, c); break;
            default: error = "row " + std::to_string(y) + " has the unknown filter " + std::to_string(filter); return false;
            }
            // Filtering works modulo 256, so the cast's wrap is intended: 200 + 100 becomes 44.
            line[x] = uint8_t(line[x] + add);
        }
        std::copy(line, line + rowBytes, prior.begin());
    }
    return true;
}

}  // namespace

std::optional<Image> ReadPng(std::string_view bytes, std::string& error) {
    // An input shorter than the signature gives a shorter view and fails here too, so the position
    // set next is within the bytes.
    if (bytes.substr(0, kSignature.size()) != kSignature) {
        error = "not a PNG file";
        return std::nullopt;
    }
    size_t at = kSignature.size();
    int width = 0, height = 0, channels = 0;
    bool header = false, ended = false;
    std::string compressed;
    while (!ended) {
        // A chunk has at least 12 bytes: length, type and check sum, four each. The position never
        // passes the end, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            error = "the file ends inside a chunk";
            return std::nullopt;
        }
        const uint32_t length = Be32(bytes, at);
        // Compared with what remains, rather than added to the position, so a huge length cannot
        // overflow the test.
        if (length > bytes.size() - at - 12) {
            error = "a chunk is longer than the file";
            return std::nullopt;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view body = bytes.substr(at + 8, length);
        const uint32_t crc = Be32(bytes, at + 8 + length);
        // The check sum covers the type and the body but not the length field, hence the 4 extra
        // bytes.
        const uInt checked = uInt(length + 4);
        if (uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), checked)) != crc) {
            error = "the chunk " + std::string(type) + " is damaged (its check sum differs)";
            return std::nullopt;
        }
        at += 12 + length;
        // This also guarantees that width, height and channels are set by the time the loop ends.
        if (!header && type != "IHDR") {
            error = "the header chunk does not come first";
            return std::nullopt;
        }
        if (type == "IHDR") {
            if (header || length != 13) {
                error = "a second or misshapen header chunk";
                return std::nullopt;
            }
            header = true;
            const uint32_t w = Be32(body, 0), h = Be32(body, 4);
            const uint8_t depth = uint8_t(body[8]), colour = uint8_t(body[9]);
            // Tested while still unsigned, before the conversion to int. The limit also bounds the
            // buffers below: 256 x 256 with four channels needs 262400 bytes.
            if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) {
                error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is no icon";
                return std::nullopt;
            }
            // Colour type to channels: grey, colour, grey with alpha, colour with alpha. Palette
            // pictures (type 3) are absent and so refused. At 8 bits a channel, the channel count
            // is also the bytes per pixel that Unfilter needs.
            const std::map<uint8_t, int> kinds = {{0, 1}, {2, 3}, {4, 2}, {6, 4}};
            const auto kind = kinds.find(colour);
            if (depth != 8 || kind == kinds.end()) {
                error = "only 8-bit grey or colour pictures are read (depth " + std::to_string(depth) + ", colour type " +
                        std::to_string(colour) + ")";
                return std::nullopt;
            }
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) {
                error = "an interlaced picture or an unknown compression or filter method";
                return std::nullopt;
            }
            width = int(w);
            height = int(h);
            channels = kind->second;
        } else if (type == "IDAT") {
            if (compressed.size() + length > kMaxCompressed) {
                error = "the picture's data is too large for an icon";
                return std::nullopt;
            }
            // The IDAT chunks are slices of a single zlib stream and can be inflated only once
            // joined in file order.
            compressed.append(body);
        } else if (type == "IEND") {
            ended = true;
        } else if (type == "PLTE" || type == "tRNS") {
            error = "the chunk " + std::string(type) + " belongs to pictures this reader does not take";
            return std::nullopt;
        } else if (!(uint8_t(type[0]) & 0x20)) {
            // A capital first letter (bit 0x20 clear) marks a chunk a reader must understand.
            // Others, such as gAMA, fall through and are skipped.
            error = "the chunk " + std::string(type) + " is needed and unknown";
            return std::nullopt;
        }
    }
    const size_t rowBytes = size_t(width) * size_t(channels);
    const size_t expected = (rowBytes + 1) * size_t(height);
    // The spare byte exposes a stream that is too long: one extra byte makes got differ from
    // expected, and more fail in uncompress. A 16 x 16 picture with four channels expects 65 * 16
    // = 1040 bytes and gets room for 1041.
    std::vector<uint8_t> data(expected + 1);
    uLongf got = uLongf(data.size());
    const int z = uncompress(data.data(), &got, reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size()));
    if (z != Z_OK || got != expected) {
        error = "the picture's data does not inflate to " + std::to_string(height) + " rows of " +
                std::to_string(rowBytes) + " bytes";
        return std::nullopt;
    }
    if (!Unfilter(data, rowBytes, height, channels, error)) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // The last + 1 steps over the row's filter byte.
        const uint8_t* line = data.data() + size_t(y) * (rowBytes + 1) + 1;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = line + size_t(x) * size_t(channels);
            uint8_t* out = image.rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool grey = channels <= 2;
            out[0] = p[0];
            out[1] = grey ? p[0] : p[1];
            out[2] = grey ? p[0] : p[2];
            out[3] = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
        }
    }
    return image;
}

namespace {

// BMP numbers go lowest byte first: 0x1234 is written as 34 12.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Adding 127 rounds to the nearest value: ink 0 over face 192 at alpha 128 gives 24511 / 255 = 96.
// Alpha 255 returns the ink exactly and alpha 0 the face.
uint8_t Blend(uint8_t ink, uint8_t face, unsigned alpha) { return uint8_t((ink * alpha + face * (255 - alpha) + 127) / 255); }

}  // namespace

std::string WriteBitmap(const Image& image, const BitmapOptions& options) {
    const Rgb face = options.face;
    // The face holds entry 0 and the indexes start at 0, so pixels skipped in the loop are already
    // clear.
    std::vector<Rgb> palette{face};
    std::vector<uint8_t> index(size_t(image.width) * size_t(image.height), 0);
    for (size_t i = 0; i < index.size(); ++i) {
        const uint8_t* p = image.rgba.data() + i * 4;
        if (p[3] < options.clearBelow) continue;
        const Rgb ink = options.ink ? *options.ink : Rgb{p[0], p[1], p[2]};
        // An ink that blends to exactly the face, say 192,192,192, is shifted to blue 191 below,
        // which keeps entry 0 for clear pixels.
        Rgb c{Blend(ink.r, face.r, p[3]), Blend(ink.g, face.g, p[3]), Blend(ink.b, face.b, p[3])};
        // A drawn pixel never takes the transparent colour.
        if (c == face) c.b = uint8_t(face.b > 0 ? face.b - 1 : 1);
        auto found = std::find(palette.begin(), palette.end(), c);
        if (found == palette.end()) {
            // The face takes one of the 256 entries, leaving 255 for drawn colours; an index must
            // also fit in one byte.
            if (palette.size() == 256) return {};
            found = palette.insert(palette.end(), c);
        }
        index[i] = uint8_t(found - palette.begin());
    }
    // BMP rows are padded to a multiple of four bytes: a width of 22 takes 24.
    const uint32_t row = (uint32_t(image.width) + 3) & ~3u;
    const uint32_t pixels = row * uint32_t(image.height);
    // File header, info header, then four bytes per palette entry: three colours put the pixels at
    // 66.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
    std::string out;
    out += "BM";
    Put32(out, offset + pixels);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height));  // bottom-up
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, pixels);
    Put32(out, 2835);
    Put32(out, 2835);
    // Stating the number of entries lets the palette be shorter than 256; the pixel offset above
    // relies on the same count.
    Put32(out, uint32_t(palette.size()));
    Put32(out, 0);
    // Palette entries are stored blue, green, red and a zero byte.
    for (const Rgb& c : palette) {
        out += char(c.b);
        out += char(c.g);
        out += char(c.r);
        out += char(0);
    }
    // A positive height in the header means that the bottom row comes first, while Image keeps the
    // top row first.
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < image.width; ++x) out += char(index[size_t(y) * size_t(image.width) + size_t(x)]);
        out.resize(start + row, char(0));
    }
    return out;
}

std::optional<Rgb> ParseRgb(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::array<uint8_t, 3> v{};
    for (size_t i = 0; i < 6; ++i) {
        const char c = text[i];
        int d = 0;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // Two digits feed each component, the high one first: "2e" gives 2 * 16 + 14 = 46.
        v[i / 2] = uint8_t(v[i / 2] * 16 + d);
    }
    return Rgb{v[0], v[1], v[2]};
}

// The emptiness test must come before front(). Dots, slashes and quotes are refused, so a name can
// serve as a file name and stand inside the quoted text of CategorySource.
bool IsIconName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() < 'a' || name.front() > 'z') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Names and category are inserted without escaping, so they must hold no quotes. For "open" the
// category gets an entry "open" pointing to the blob "open.bmp", and the second loop defines that
// object from the file open.bmp.
std::string CategorySource(const std::string& category, const std::vector<std::string>& names) {
    std::string s = "# Made by iconbmp from the icon theme's pictures, at each build; not to be edited.\n\n";
    s += "Bitmap Category \"" + category + "\"\n";
    for (const std::string& name : names) s += "  Bitmap \"" + name + "\"\n    Blob = \"" + name + ".bmp\"\n";
    for (const std::string& name : names) s += "Bitmap \"" + name + ".bmp\"\n  File = " + name + ".bmp\n";
    return s;
}

}  // namespace iconbmp
