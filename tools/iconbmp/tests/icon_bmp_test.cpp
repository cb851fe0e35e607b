// The icon converter: pictures of every kind it reads (each row filter among them), the damaged
// and foreign ones it refuses, and the bitmaps it writes (palette, transparency, blending, rows).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/iconbmp/icon_bmp.h"

namespace iconbmp {
namespace {

// Appends v most significant byte first, the order PNG uses for lengths, sizes and check sums: 2
// becomes 00 00 00 02.
void Be32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// The length counts the body alone, while the check sum covers type and body together. An empty
// body therefore still gives 12 bytes: length, type and check sum.
std::string Chunk(const std::string& type, const std::string& body) {
    std::string c;
    Be32(c, uint32_t(body.size()));
    const std::string typed = type + body;
    c += typed;
    Be32(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    return c;
}

// The PNG row filters' guess for a byte from its left (a), upper (b) and upper-left (c)
// neighbours. Filter 4 takes the neighbour nearest to a + b - c, ties going to a, then b: for 10,
// 20, 15 the sum is 15, so c is chosen. Filter 0 and unknown numbers guess 0, which lets a test
// write a row marked 5.
int Predict(int filter, int a, int b, int c) {
    switch (filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default: return 0;
    }
}

// MakePng reads samples without a size check, so they must hold height x width x channels bytes.
// An empty filters list means filter 0 for every row.
struct PngSpec {
    int width, height, colourType, depth = 8, interlace = 0;
    std::vector<uint8_t> samples;  // rows of width x channels bytes
    std::vector<int> filters;      // one per row, cycling
};

// A PNG of the given shape, its rows filtered as that shape asks.
std::string MakePng(const PngSpec& spec) {
    // Depth plays no part here: a picture declared as 16 bits or with a palette still gets one
    // byte per sample, and only its header differs.
    const int channels = spec.colourType == 6 ? 4 : spec.colourType == 4 ? 2 : spec.colourType == 2 ? 3 : 1;
    const size_t rowBytes = size_t(spec.width) * size_t(channels);
    std::string raw;
    for (int y = 0; y < spec.height; ++y) {
        const int filter = spec.filters.empty() ? 0 : spec.filters[size_t(y) % spec.filters.size()];
        raw += char(filter);
        for (size_t x = 0; x < rowBytes; ++x) {
            // The row above the first counts as zeros, as the PNG filters require.
            auto at = [&](int yy, size_t xx) { return yy < 0 ? 0 : int(spec.samples[size_t(yy) * rowBytes + xx]); };
            // The left neighbour is the same channel of the previous pixel, so it lies a whole
            // pixel back, not one byte.
            const int a = x >= size_t(channels) ? at(y, x - size_t(channels)) : 0;
            const int b = at(y - 1, x);
            const int c = x >= size_t(channels) ? at(y - 1, x - size_t(channels)) : 0;
            // The difference wraps at 256: a sample of 3 with a guess of 10 is stored as 249, and
            // adding 10 back modulo 256 gives 3.
            raw += char(uint8_t(at(y, x) - Predict(filter, a, b, c)));
        }
    }
    // compress needs room for its worst case; afterwards size holds the bytes really written, and
    // only those go into the data chunk.
    std::vector<Bytef> z(compressBound(uLong(raw.size())));
    uLongf size = uLongf(z.size());
    EXPECT_EQ(compress(z.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size())), Z_OK);
    std::string header;
    Be32(header, uint32_t(spec.width));
    Be32(header, uint32_t(spec.height));
    header += char(spec.depth);
    header += char(spec.colourType);
    // The length is given because a plain literal would end at its first zero byte.
    header += std::string("\0\0", 2);
    header += char(spec.interlace);
    // The text chunk between header and data makes the reader step over a chunk it does not need
    // in each picture built here.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("tEXt", "Comment\0x") +
           Chunk("IDAT", std::string(reinterpret_cast<const char*>(z.data()), size)) + Chunk("IEND", "");
}

// Neighbouring bytes differ, so a mixed-up channel or row shows. Values wrap at 256: element 7 is
// 259 + 2 = 261, stored as 5.
std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 37 + i / 3);
    return v;
}

// Five rows with five filters give each row its own, and filters 2 to 4 have a real row above to
// predict from.
TEST(IconPng, ReadsEveryKindAndEveryRowFilter) {
    struct Case {
        const char* what;
        int colourType, channels;
    };
    // The channel counts must agree with those MakePng derives from the colour type, or samples
    // would have the wrong size.
    const Case cases[] = {{"colour with alpha", 6, 4}, {"grey with alpha", 4, 2}, {"colour", 2, 3}, {"grey", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngSpec spec{5, 5, c.colourType, 8, 0, Ramp(5 * 5 * size_t(c.channels)), {0, 1, 2, 3, 4}};
        std::string error;
        const auto image = ReadPng(MakePng(spec), error);
        ASSERT_TRUE(image) << error;
        ASSERT_EQ(image->width, 5);
        ASSERT_EQ(image->height, 5);
        for (size_t i = 0; i < 25; ++i) {
            const uint8_t* p = image->rgba.data() + i * 4;
            const uint8_t* s = spec.samples.data() + i * size_t(c.channels);
            // Grey is expected in all three colour channels, and a picture without alpha comes out
            // opaque.
            const bool grey = c.channels <= 2;
            EXPECT_EQ(p[0], s[0]) << i;
            EXPECT_EQ(p[1], grey ? s[0] : s[1]) << i;
            EXPECT_EQ(p[2], grey ? s[0] : s[2]) << i;
            EXPECT_EQ(p[3], c.channels == 2 ? s[1] : c.channels == 4 ? s[3] : 255) << i;
        }
    }
}

TEST(IconPng, RefusesDamagedAndForeignPictures) {
    const std::string good = MakePng({2, 2, 6, 8, 0, Ramp(16), {}});
    // Changes one byte and leaves the chunk's check sum as it was.
    auto with = [&](size_t at, char value) {
        std::string bad = good;
        bad[at] = value;
        return bad;
    };
    const std::string ihdrFirst = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IEND", "");
    // Rows of a 2 x 2 picture, inflating to one row fewer.
    std::string shortData = std::string("\x89PNG\r\n\x1a\n", 8);
    {
        std::string header;
        Be32(header, 2);
        Be32(header, 2);
        header += std::string("\x08\x06\0\0\0", 5);
        // One filter byte and two pixels of four bytes make 9 bytes, where the header promises two
        // such rows, 18 bytes.
        const std::string row(1 + 8, '\0');
        std::vector<Bytef> z(64);
        uLongf size = uLongf(z.size());
        compress(z.data(), &size, reinterpret_cast<const Bytef*>(row.data()), uLong(row.size()));
        shortData += Chunk("IHDR", header) + Chunk("IDAT", std::string(reinterpret_cast<const char*>(z.data()), size)) +
                     Chunk("IEND", "");
    }
    // The new chunk goes in after the signature (8 bytes) and the header chunk (4 + 4 + 13 + 4 =
    // 25). A capital first letter marks a PNG chunk as one a reader must understand.
    const std::string unknownCritical =
        good.substr(0, 8 + 25) + Chunk("QxQQ", "x") + good.substr(8 + 25);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // Offset 8 + 8 + 2 lies in the width, past the signature and the chunk's length and type.
    // Offset 8 + 3 is the low byte of the header chunk's length, turning 13 into 112. The cut
    // leaves six bytes of the next chunk, too few for its length and type.
    const Case cases[] = {
        {"no signature", "GIF89a", "not a PNG"},
        {"a damaged header", with(8 + 8 + 2, '\x7f'), "check sum"},
        {"cut inside a chunk", good.substr(0, 8 + 25 + 6), "ends inside a chunk"},
        {"a chunk longer than the file", with(8 + 3, '\x70'), "longer than the file"},
        {"interlaced", MakePng({2, 2, 6, 8, 1, Ramp(16), {}}), "interlaced"},
        {"16 bits a channel", MakePng({2, 2, 6, 16, 0, Ramp(16), {}}), "8-bit"},
        {"a palette picture", MakePng({2, 2, 3, 8, 0, Ramp(4), {}}), "8-bit"},
        {"too large", MakePng({kMaxSide + 1, 1, 0, 8, 0, Ramp(kMaxSide + 1), {}}), "no icon"},
        {"no header first", ihdrFirst, "header chunk"},
        {"too few rows", shortData, "inflate"},
        {"an unknown needed chunk", unknownCritical, "needed and unknown"},
        {"an unknown row filter", MakePng({2, 2, 6, 8, 0, Ramp(16), {5}}), "filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ReadPng(c.bytes, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Copying the bytes allows fields at unaligned offsets such as 2 and 22. The value comes out in
// the file's order on a little-endian machine.
uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

TEST(IconBitmap, InkOverTheFaceWithTheClearPixelsInTheFaceColour) {
    // Three pixels across, two down: clear, opaque, half; opaque, almost clear, opaque.
    Image image{3, 2, {0, 0, 0, 0,   0, 0, 0, 255, 0, 0, 0, 128,
                       0, 0, 0, 255, 0, 0, 0, 20,  9, 9, 9, 255}};
    BitmapOptions options;
    options.ink = Rgb{0x2e, 0x34, 0x36};
    const std::string bmp = WriteBitmap(image, options);
    // The file header takes 14 bytes and the information header 40; stopping here keeps the fixed
    // offsets below inside the string.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 18), 3u);                  // width
    EXPECT_EQ(Le32(bmp, 22), 2u);                  // height, bottom-up
    EXPECT_EQ(uint8_t(bmp[28]), 8);                // bits a pixel
    const uint32_t colours = Le32(bmp, 46);
    EXPECT_EQ(colours, 3u);                        // face, ink, the half blend
    const uint32_t offset = Le32(bmp, 10);
    EXPECT_EQ(offset, 54 + colours * 4);
    // A palette entry is four bytes, blue first, so red is read from the third.
    auto colour = [&](uint8_t index) {
        const size_t at = 54 + size_t(index) * 4;
        return Rgb{uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at])};
    };
    // Rows are padded to four bytes; the file's first row is the picture's last.
    ASSERT_EQ(bmp.size(), offset + 2 * 4);
    auto pixel = [&](int x, int y) { return colour(uint8_t(bmp[offset + size_t(1 - y) * 4 + size_t(x)])); };
    const Rgb face{192, 192, 192}, ink{0x2e, 0x34, 0x36};
    EXPECT_EQ(pixel(0, 0), face);
    EXPECT_EQ(pixel(1, 0), ink);
    // Half-clear ink is mixed with the face, and the added 127 rounds to the nearest: red is (46 *
    // 128 + 192 * 127 + 127) / 255 = 119.
    EXPECT_EQ(pixel(2, 0), (Rgb{uint8_t((0x2e * 128 + 192 * 127 + 127) / 255), uint8_t((0x34 * 128 + 192 * 127 + 127) / 255),
                                uint8_t((0x36 * 128 + 192 * 127 + 127) / 255)}));
    EXPECT_EQ(pixel(0, 1), ink);
    EXPECT_EQ(pixel(1, 1), face);  // below the clear limit
    EXPECT_EQ(pixel(2, 1), ink);   // the ink replaces the picture's own colour
    EXPECT_EQ(colour(0), face);
}

TEST(IconBitmap, ADrawnPixelNeverTakesTheFaceAndAPaletteHoldsAtMost256Colours) {
    // This opaque pixel has exactly the face colour, so it must get another palette entry with a
    // slightly different colour, or it would pass for a clear one.
    Image grey{1, 1, {192, 192, 192, 255}};
    const std::string bmp = WriteBitmap(grey, {});
    ASSERT_FALSE(bmp.empty());
    const uint8_t index = uint8_t(bmp[Le32(bmp, 10)]);
    EXPECT_NE(index, 0);
    EXPECT_NE(std::string(bmp.data() + 54 + index * 4, 3), std::string("\xc0\xc0\xc0", 3));

    Image many{300, 1, {}};
    // Red repeats after 256 pixels, but green then rises to 1, so all 300 colours differ.
    for (int i = 0; i < 300; ++i) many.rgba.insert(many.rgba.end(), {uint8_t(i), uint8_t(i / 256), 7, 255});
    EXPECT_TRUE(WriteBitmap(many, {}).empty());
}

TEST(IconNames, ColoursNamesAndTheCategorysSource) {
    EXPECT_EQ(ParseRgb("2e3436"), (Rgb{0x2e, 0x34, 0x36}));
    EXPECT_EQ(ParseRgb("#FFa001"), (Rgb{0xff, 0xa0, 0x01}));
    for (const char* bad : {"", "12345", "1234567", "12345g", "##12345"}) EXPECT_FALSE(ParseRgb(bad)) << bad;
    for (const char* good : {"record-new", "go2", "a"}) EXPECT_TRUE(IsIconName(good)) << good;
    // Kept in a named string because the list below holds only a view of it.
    const std::string tooLong(65, 'a');
    for (std::string_view bad : {std::string_view(""), std::string_view("New"), std::string_view("-x"),
                                 std::string_view("2go"), std::string_view("a b"), std::string_view("a.bmp"),
                                 std::string_view("a\""), std::string_view(tooLong)})
        EXPECT_FALSE(IsIconName(bad)) << bad;
    EXPECT_EQ(CategorySource("Command Icons", {"go-back", "find"}),
              "# Made by iconbmp from the icon theme's pictures, at each build; not to be edited.\n\n"
              "Bitmap Category \"Command Icons\"\n"
              "  Bitmap \"go-back\"\n    Blob = \"go-back.bmp\"\n"
              "  Bitmap \"find\"\n    Blob = \"find.bmp\"\n"
              "Bitmap \"go-back.bmp\"\n  File = go-back.bmp\n"
              "Bitmap \"find.bmp\"\n  File = find.bmp\n");
}

}  // namespace
}  // namespace iconbmp
