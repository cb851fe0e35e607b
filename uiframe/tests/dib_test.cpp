/*
 * Checks how COVDIB loads, copies, draws, edits and converts bitmaps, using BMP bytes built in
 * memory, resources and blank images. A description goes through Write to bytes and through Load
 * into an image, which is then read in two ways: BlocksOf captures its raw memory, and Drawn makes
 * a bitmap and lists its colours. Refused operations are checked by equal BlocksOf results before
 * and after. Storage rows run from the bottom up for a positive height while Drawn starts at the
 * top, so pixel (0, 0) of the pixel methods appears in the last drawn row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/file_object.h"
#include "platform/core/resource.h"
#include "platform/core/tests/test_folder.h"
#include "platform/ui/colors.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/dib.h"
#include "uiframe/tests/bmp_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;

// The protected pixel operations and sizes, for the tests.
class TestDIB : public COVDIB {
public:
    using COVDIB::GetBitsSize;
    using COVDIB::GetInfoSize;
    using COVDIB::GetPixelColor;
    using COVDIB::GetPixelValue;
    using COVDIB::MakeBnW;
    using COVDIB::MakeGray;
    using COVDIB::MakeZoom;
    using COVDIB::SetPixelColor;
    using COVDIB::SetPixelValue;
};

// Everything of the memory form, to compare an image before and after.
struct Blocks {
    // Copies of the two memory blocks, not pointers into them, so a capture stays as it was when
    // the image changes or is freed afterwards. The header block includes the colour table.
    std::vector<uint8_t> header, bits;
    // The count is the colours in use and the capacity is the entries the header block has room
    // for. The three-colour file gives 3 of 256 after loading.
    int count = 0, capacity = 0;
    bool table = false;
    friend bool operator==(const Blocks&, const Blocks&) = default;
};

// GoogleTest finds this by the argument's type and uses it in failure messages, which then give
// sizes instead of a dump of every byte. Two captures can print alike and still differ in content.
void PrintTo(const Blocks& f, std::ostream* os) {
    *os << "header " << f.header.size() << " bytes, bits " << f.bits.size() << " bytes, " << f.count << " of "
        << f.capacity << " colours" << (f.table ? "" : ", no table");
}

// An image without a header or bits leaves the matching vector empty, so an empty COVDIB can be
// captured as well.
Blocks BlocksOf(const COVDIB& d) {
    Blocks f;
    const auto* h = reinterpret_cast<const uint8_t*>(d.GetBitmapInfoAddress());
    if (h) f.header.assign(h, h + d.GetHeaderBlockSize());
    if (const uint8_t* b = d.GetBitsAddress()) f.bits.assign(b, b + d.GetBitsBlockSize());
    f.count = d.GetClrTabSize();
    f.capacity = d.GetClrTabCapacity();
    f.table = d.GetClrTabAddress() != nullptr;
    return f;
}

int Load(COVDIB& d, const std::string& bytes) { return d.Load(bytes.data(), int(bytes.size())); }

// The colours of the image COVDIB draws, top row first.
std::vector<std::vector<uint32_t>> Drawn(COVDIB& d) {
    std::unique_ptr<COVBitmap> b;
    std::vector<std::vector<uint32_t>> out;
    // An image that cannot be drawn gives an empty list. The tables below use {} for that result.
    if (!d.CreateBitmap(b)) return out;
    for (int y = 0; y < b->GetHeight(); ++y) {
        out.emplace_back();
        for (int x = 0; x < b->GetWidth(); ++x) {
            const Color c = b->GetImage().pixel(x, y);
            out.back().push_back(uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue()));
        }
    }
    return out;
}

// Packs an entry as 0xRRGGBB, the form that Bmp palettes and Drawn use. The reserved byte is left
// out, so it takes no part in these comparisons.
uint32_t Rgb(const RGBQUAD& q) { return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue; }

std::vector<uint32_t> Grey256() {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 256; ++i) p.push_back(i << 16 | i << 8 | i);
    return p;
}

TEST(DibLoad, FilesOfEveryDepthAndTheCoreHeader) {
    ovui::test::Env env;
    struct Case {
        const char* name;
        Bmp bmp;
        int count;
        size_t bitsBlock;
        std::vector<std::vector<uint32_t>> drawn;
    };
    Bmp one;
    one.width = 3;
    one.height = 2;
    one.bits = 1;
    one.palette = {0x000000, 0xFFFFFF};
    // Pixels are read from the highest bit down: 0x40 is 01000000 and gives 0 1 0, and 0xA0 is
    // 10100000 and gives 1 0 1. Each row fills four bytes, though three bits would hold it.
    one.pixels = {0x40, 0, 0, 0, 0xA0, 0, 0, 0};  // bottom row .#. , top row #.#
    Bmp four;
    four.width = 3;
    four.bits = 4;
    four.palette.assign(16, 0x101010);
    four.palette[1] = 0xFF0000, four.palette[2] = 0x00FF00, four.palette[3] = 0x0000FF;
    // The high nibble is the left pixel, so 0x12 0x30 holds the indices 1, 2 and 3, which are red,
    // green and blue. The last nibble and two bytes are padding.
    four.pixels = {0x12, 0x30, 0, 0};
    Bmp grey = ThreeColours();
    // With biClrUsed 0 an 8-bit file has the full table of 256 entries, so the palette must supply
    // all of them. Index 128 then draws as 0x808080.
    grey.clrUsed = 0;
    grey.palette = Grey256();
    grey.pixels = Rows8(2, {{0, 128}, {255, 7}});
    Bmp rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.bits = 24;
    // Rows of 9 bytes padded to 12, blue green red; six bytes past the pixels stay in the block.
    rgb.pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  // bottom: red green blue
                  255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    Bmp core;
    core.core = true;
    core.width = 2;
    core.bits = 1;
    core.palette = {0x102030, 0x405060};
    // The first two bits are 0 and 1, so the single row shows both palette entries in order.
    core.pixels = {0x40, 0, 0, 0};
    const std::vector<Case> cases = {
        {"1-bit", one, 2, 8, {{0xFFFFFF, 0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF, 0x000000}}},
        {"4-bit", four, 16, 4, {{0xFF0000, 0x00FF00, 0x0000FF}}},
        {"8-bit, biClrUsed 3", ThreeColours(), 3, 8, {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFF0000}}},
        {"8-bit, biClrUsed 0", grey, 256, 8, {{0x000000, 0x808080}, {0xFFFFFF, 0x070707}}},
        {"24-bit", rgb, 0, 30, {{0xFFFFFF, 0x000000, 0x808080}, {0xFF0000, 0x00FF00, 0x0000FF}}},
        {"core header", core, 2, 4, {{0x102030, 0x405060}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVDIB d;
        ASSERT_EQ(Load(d, Write(c.bmp)), 1);
        EXPECT_EQ(d.GetWidth(), c.bmp.width);
        EXPECT_EQ(d.GetHeight(), c.bmp.height);
        const BITMAPINFOHEADER& h = d.GetBitmapInfoAddress()->bmiHeader;
        // The size is 40 for the core file too: its shorter header is turned into the common form
        // on loading, so later code has one layout to deal with.
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biBitCount, c.bmp.bits);
        // The header block has room for 256 entries after a file load; the bits block holds
        // what the file header says.
        EXPECT_EQ(d.GetHeaderBlockSize(), 1064u);
        EXPECT_EQ(d.GetBitsBlockSize(), c.bitsBlock);
        EXPECT_EQ(d.GetClrTabSize(), c.count);
        EXPECT_EQ(d.GetClrTabCapacity(), 256);
        ASSERT_NE(d.GetClrTabAddress(), nullptr);
        for (size_t i = 0; i < c.bmp.palette.size(); ++i) EXPECT_EQ(Rgb(d.GetClrTabAddress()[i]), c.bmp.palette[i]);
        // A core file's triples become four-byte entries.
        if (c.bmp.core) {
            EXPECT_EQ(d.GetClrTabAddress()[1].rgbReserved, 0);
        }
        EXPECT_EQ(Drawn(d), c.drawn);
    }
}

// A loaded image may hold more than its header asks for, while a copy takes the computed sizes.
// The test compares the two and then checks the size functions on bare headers.
TEST(DibLoad, InfoSizesFollowTheHeaderAndCopiesTakeExactlyThem) {
    ovui::test::Env env;
    Bmp rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.bits = 24;
    rgb.pixels.assign(30, 7);
    COVDIB d;
    ASSERT_EQ(Load(d, Write(rgb)), 1);
    ASSERT_EQ(d.GetBitsBlockSize(), 30u);
    // A 24-bit copy with biSizeImage 0 copies height x (3 x width padded to 4) bytes.
    const COVDIB copy(d);
    // A row of three pixels is 9 bytes, padded to 12, and two rows make 24. The six extra bytes of
    // the loaded block are not copied, and neither is the spare table room.
    EXPECT_EQ(copy.GetBitsBlockSize(), 24u);
    EXPECT_EQ(copy.GetHeaderBlockSize(), 40u);
    COVDIB assigned;
    assigned = d;
    EXPECT_EQ(BlocksOf(assigned), BlocksOf(copy));

    COVDIB eight;
    ASSERT_EQ(Load(eight, Write(ThreeColours())), 1);
    const COVDIB eightCopy = eight;
    // The copy has room for its three colours only, 40 + 12 = 52 bytes, where the loaded original
    // has 1064.
    EXPECT_EQ(eightCopy.GetHeaderBlockSize(), 40u + 4 * 3);
    EXPECT_EQ(eightCopy.GetClrTabSize(), 3);
    EXPECT_EQ(Drawn(const_cast<COVDIB&>(eightCopy)), Drawn(eight));

    // biSizeImage short of the rows: a copy still takes the rows whole and draws the same.
    Bmp shortSize = ThreeColours();
    // Two rows of four bytes need 8, so the declared 4 would cut the image in half if a copy
    // relied on it.
    shortSize.sizeImage = 4;
    COVDIB loaded;
    ASSERT_EQ(Load(loaded, Write(shortSize)), 1);
    COVDIB shortCopy(loaded);
    EXPECT_EQ(shortCopy.GetBitsBlockSize(), 8u);
    EXPECT_EQ(Drawn(shortCopy), Drawn(loaded));

    struct Size {
        int width, height, bits;
        uint32_t clrUsed, sizeImage;
        int info, bitsSize;
    };
    // Worked from the header alone: 9 pixels at 1 bit need 2 bytes, padded to 4, and two rows make
    // 8. A biSizeImage that is set is returned as it stands: 7 x 7 at 32 bits has rows of 196
    // bytes in all, yet the answer is 50. Raising it to whole rows is something the copy does, not
    // this function.
    const Size sizes[] = {
        {5, 3, 8, 0, 0, 1064, 24},   // rows of 8
        {5, 3, 8, 12, 0, 88, 24},    // biClrUsed names the table
        {9, 2, 1, 0, 0, 48, 8},      // two entries, rows of 2 bytes padded to 4
        {3, 2, 4, 0, 0, 104, 8},     // sixteen entries
        {3, 2, 24, 100, 0, 40, 24},  // no table above 8 bits
        {3, -2, 24, 0, 0, 40, 24},   // top-down: the same rows
        {7, 7, 32, 0, 50, 40, 50},   // biSizeImage when set
    };
    for (const Size& s : sizes) {
        BITMAPINFOHEADER h{};
        h.biWidth = s.width, h.biHeight = s.height, h.biBitCount = uint16_t(s.bits);
        h.biClrUsed = s.clrUsed, h.biSizeImage = s.sizeImage;
        EXPECT_EQ(TestDIB::GetInfoSize(&h), s.info) << s.width << "x" << s.height << "x" << s.bits;
        EXPECT_EQ(TestDIB::GetBitsSize(&h), s.bitsSize) << s.width << "x" << s.height << "x" << s.bits;
    }
}

TEST(DibLoad, CreateMakesABlankGreyRampImage) {
    COVDIB d;
    // Five pixels at 8 bits are padded to 8 bytes, so three rows take 24. The pixels all start at
    // index 0.
    ASSERT_EQ(d.Create(5, 3), 1);
    EXPECT_EQ(d.GetBitsBlockSize(), 24u);
    EXPECT_EQ(d.GetHeaderBlockSize(), 1064u);
    // The ramp fills the table, but none of its entries counts as used. SetPixelColor therefore
    // starts adding colours at index 0, and a new image can take 256 of its own.
    EXPECT_EQ(d.GetClrTabSize(), 0);
    EXPECT_EQ(d.GetClrTabCapacity(), 256);
    const BITMAPINFOHEADER& h = d.GetBitmapInfoAddress()->bmiHeader;
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(Rgb(d.GetClrTabAddress()[200]), 0xC8C8C8u);
    for (size_t i = 0; i < d.GetBitsBlockSize(); ++i) EXPECT_EQ(d.GetBitsAddress()[i], 0);
    // Sides the painter cannot show are refused, the image kept.
    const Blocks before = BlocksOf(d);
    EXPECT_EQ(d.Create(-1, 3), 0);
    EXPECT_EQ(d.Create(3, ovui::Bitmap::kMaxSide + 1), 0);
    EXPECT_EQ(BlocksOf(d), before);
}

TEST(DibLoad, FilesAtAPositionAndOnDisk) {
    ovui::test::Env env;
    const std::string bmp = Write(ThreeColours());
    // The file header's offsets count from where the image starts.
    const std::string framed = "junk" + bmp;
    ov::MemoryFile file(framed.data(), framed.size());
    // Load has to start at the file's current position: the four bytes in front are not part of
    // the image.
    ASSERT_TRUE(file.Seek(4));
    COVDIB d;
    ASSERT_EQ(d.Load(&file), 1);
    EXPECT_EQ(Drawn(d), (std::vector<std::vector<uint32_t>>{{0xFF0000, 0x00FF00}, {0x0000FF, 0xFF0000}}));

    const std::string dir = ov::test::FreshTestFolder();
    const std::string path = ov::JoinPath(dir, "eight.bmp");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(path, bmp, error)) << error;
    COVDIB fromDisk;
    ASSERT_EQ(fromDisk.Load(path.c_str()), 1);
    EXPECT_EQ(BlocksOf(fromDisk), BlocksOf(d));
    EXPECT_EQ(fromDisk.Load(ov::JoinPath(dir, "missing.bmp").c_str()), 0);
    // The casts choose the overload, since a bare nullptr would fit several. Both null forms and
    // the missing path return 0 and leave the loaded image alone.
    EXPECT_EQ(fromDisk.Load(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(fromDisk.Load(static_cast<ov::FileObject*>(nullptr)), 0);
    EXPECT_EQ(BlocksOf(fromDisk), BlocksOf(d));
}

TEST(DibLoad, RefusalsKeepTheOldImage) {
    ovui::test::Env env;
    const std::string good = Write(ThreeColours());
    // Changes the finished bytes, so a field can contradict the rest of the file. The other helper
    // changes the description before Write turns it into bytes.
    auto patched = [&](std::function<void(std::string&)> change) {
        std::string s = good;
        change(s);
        return s;
    };
    auto withBmp = [](std::function<void(Bmp&)> change) {
        Bmp b = ThreeColours();
        change(b);
        return Write(b);
    };
    struct Case {
        const char* name;
        std::function<int(COVDIB&)> load;
    };
    // The string is captured by value because the returned function runs later, when the argument
    // of this call is gone.
    auto bytes = [](std::string s) { return [s](COVDIB& d) { return Load(d, s); }; };
    // The limits are tested one step past the edge where possible. The pixels are two rows of 4
    // bytes, so a file size one byte smaller leaves 7 of the 8 needed, and a biSizeImage of 9 asks
    // for one byte too many.
    const std::vector<Case> cases = {
        {"null data", [](COVDIB& d) { return d.Load(static_cast<const void*>(nullptr), 100); }},
        {"length 0", [&](COVDIB& d) { return d.Load(good.data(), 0); }},
        {"negative length", [&](COVDIB& d) { return d.Load(good.data(), -1); }},
        {"type not BM", bytes(patched([](std::string& s) { s[1] = 'A'; }))},
        {"only the file header", bytes(good.substr(0, 20))},
        {"pixels short of the rows",
         bytes(patched([&](std::string& s) { PutDWord(s, kFileSizeAt, uint32_t(good.size() - 1)); }))},
        {"pixels short of biSizeImage", bytes(withBmp([](Bmp& b) { b.sizeImage = 9; }))},
        {"300 colours", bytes(patched([](std::string& s) { PutDWord(s, kClrUsedAt, 300); }))},
        {"33 bits", bytes(patched([](std::string& s) { PutWord(s, kBitCountAt, 33); }))},
        {"2 bits", bytes(patched([](std::string& s) { PutWord(s, kBitCountAt, 2); }))},
        {"pixel offset past the data",
         bytes(patched([&](std::string& s) { PutDWord(s, kOffBitsAt, uint32_t(good.size() + 1)); }))},
        {"file size past the data",
         bytes(patched([&](std::string& s) { PutDWord(s, kFileSizeAt, uint32_t(good.size() + 1)); }))},
        {"file size before the pixels", bytes(patched([&](std::string& s) { PutDWord(s, kFileSizeAt, 20); }))},
        {"width 0", bytes(withBmp([](Bmp& b) { b.width = 0; }))},
        {"negative width", bytes(withBmp([](Bmp& b) { b.width = -2; }))},
        {"height 0", bytes(withBmp([](Bmp& b) { b.height = 0; }))},
        {"wider than an image may be", bytes(withBmp([](Bmp& b) { b.width = ovui::Bitmap::kMaxSide + 1; }))},
        {"a header size of neither form", bytes(patched([](std::string& s) { PutDWord(s, kInfoAt, 20); }))},
        {"a missing resource id", [](COVDIB& d) { return d.Load(60001u); }},
        {"a missing resource name", [](COVDIB& d) { return d.Load(nullptr, "NO_SUCH_PICTURE"); }},
        {"a null resource name", [](COVDIB& d) { return d.Load(static_cast<const ov::ResourceTable*>(nullptr), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVDIB d;
        // Every refusal is tried on an image that already holds a picture, because a load that
        // frees or overwrites before it has checked everything would go unnoticed on an empty one.
        ASSERT_EQ(Load(d, good), 1);
        const Blocks before = BlocksOf(d);
        EXPECT_EQ(c.load(d), 0);
        EXPECT_EQ(BlocksOf(d), before);
    }
}

// A picture of w x h at bits a pixel with the given pixel data (runs for a run-length one); the
// palette red, green, blue when it has one.
Bmp Picture(int w, int h, int bits, uint32_t compression, std::vector<uint8_t> pixels) {
    Bmp b;
    b.width = w;
    b.height = h;
    b.bits = bits;
    b.compression = compression;
    b.pixels = std::move(pixels);
    // The length of run-length data does not follow from width and height, so it is stated in the
    // header. For plain pixels biSizeImage is left as the description has it.
    if (compression == BI_RLE8 || compression == BI_RLE4) b.sizeImage = uint32_t(b.pixels.size());
    if (bits <= 8) {
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF};
        b.clrUsed = 3;
    }
    return b;
}

// A picture is bounded: at most 64 million pixels, and the image it decodes to (4 bytes a pixel)
// at most 1 024 times its pixel data, so that a few bytes of runs never make hundreds of
// megabytes. Refused pictures keep the image that was there.
TEST(DibLoad, PicturesAreBoundedByTheirPixelsAndTheirData) {
    ovui::test::Env env;
    // Runs as an encoder writes them: each row in runs of at most 255 pixels of colour 1, then
    // the end of the line; the end of the picture last.
    auto honest = [&](int w, int h) {
        // At a width of 4096 a row is 16 runs of 255 and one of 16, so 17 pairs and the line end
        // take 36 bytes. With the end mark the whole picture has 36 x 4096 + 2 = 147,458 bytes.
        std::vector<uint8_t> runs;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; x += 255) runs.insert(runs.end(), {uint8_t(std::min(255, w - x)), 1});
            runs.insert(runs.end(), {0, 0});
        }
        runs.insert(runs.end(), {0, 1});
        return Picture(w, h, 8, BI_RLE8, std::move(runs));
    };
    struct Case {
        const char* name;
        Bmp bmp;
        int loaded;
    };
    // 4096 x 4096 decodes to 67,108,864 bytes, which needs at least 65,536 bytes of data: four
    // bytes are refused and 147,458 are enough. 8192 x 7900 has data enough but 64,716,800 pixels,
    // so the pixel limit alone refuses it. The plain one-bit picture has 2,097,152 bytes and is
    // far inside both limits.
    const Case cases[] = {
        {"8192 x 8192 declared by eight bytes of runs", Picture(8192, 8192, 8, BI_RLE8, {255, 1, 255, 2, 0, 0, 0, 1}), 0},
        {"4096 x 4096 declared by four bytes of runs", Picture(4096, 4096, 8, BI_RLE8, {255, 1, 0, 1}), 0},
        {"8192 x 7900 in honest runs: over 64 million pixels", honest(8192, 7900), 0},
        {"1 x 1, plain", Picture(1, 1, 8, BI_RGB, {2, 0, 0, 0}), 1},
        {"4096 x 4096 in honest runs", honest(4096, 4096), 1},
        {"4096 x 4096, plain, one bit a pixel", Picture(4096, 4096, 1, BI_RGB, std::vector<uint8_t>(4096 * 512, 0x55)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVDIB d;
        ASSERT_EQ(Load(d, Write(ThreeColours())), 1);
        const Blocks before = BlocksOf(d);
        EXPECT_EQ(Load(d, Write(c.bmp)), c.loaded);
        if (!c.loaded) {
            EXPECT_EQ(BlocksOf(d), before);
            continue;
        }
        EXPECT_EQ(d.GetWidth(), c.bmp.width);
        EXPECT_EQ(d.GetHeight(), c.bmp.height);
    }
    // The honest runs decode to their picture: colour 1 everywhere.
    COVDIB runs;
    ASSERT_EQ(Load(runs, Write(honest(4096, 4096))), 1);
    std::unique_ptr<COVBitmap> drawn;
    ASSERT_EQ(runs.CreateBitmap(drawn), 1);
    // The corners and the middle are sampled, since comparing all 16 million pixels would be slow.
    // A decoder that stopped early or lost its place in a row would miss one of them.
    for (ovui::Point p : {ovui::Point{0, 0}, ovui::Point{4095, 0}, ovui::Point{2048, 2048}, ovui::Point{4095, 4095}})
        EXPECT_EQ(drawn->GetImage().pixel(p.x, p.y).value, Color::rgb(0, 255, 0).value) << p.x << "," << p.y;
    // A picture made to declare more afterwards is not decoded past the bound either.
    COVDIB grown;
    ASSERT_EQ(Load(grown, Write(Picture(2, 1, 8, BI_RLE8, {2, 1, 0, 1}))), 1);
    BITMAPINFOHEADER& h = grown.GetBitmapInfoAddress()->bmiHeader;
    // The header is changed in place, after Load has done its checks, so CreateBitmap must apply
    // the bound again before it reserves memory. Four bytes of runs now claim 67,108,864 pixels.
    h.biWidth = h.biHeight = 8192;
    h.biSizeImage = 0;
    EXPECT_EQ(grown.CreateBitmap(drawn), 0);
}

TEST(DibLoad, ResourcesByIdAndNameAsFilesOrDecodedImages) {
    ovui::test::Env env;
    std::string error;
    auto pack = ovui::ResourcePack::load("ENU", error);
    ASSERT_NE(pack, nullptr) << error;
    ovui::test::MemoryResources res;
    // One picture is added under an id and the same one under a name, so both ways of loading must
    // give identical blocks.
    res.addBitmap(41001, "", Write(ThreeColours()));
    res.addBitmap(0, "EIGHTBIT", Write(ThreeColours()));
    res.enter();

    COVDIB byId, byName, fromModule;
    ASSERT_EQ(byId.Load(41001u), 1);
    // Names are matched without regard to case: EIGHTBIT is found as eightbit here and as EightBit
    // through the module's table.
    ASSERT_EQ(byName.Load(nullptr, "eightbit"), 1);
    ASSERT_EQ(fromModule.Load(&res.table(), "EightBit"), 1);
    EXPECT_EQ(BlocksOf(byName), BlocksOf(byId));
    EXPECT_EQ(BlocksOf(fromModule), BlocksOf(byId));
    EXPECT_EQ(byId.GetHeaderBlockSize(), 1064u);  // loaded as a file
    EXPECT_EQ(fromModule.Load(&res.table(), "ARROWUP"), 0);  // the pack's, not the module's

    // The pack's pictures: an indexed one packs as 8 bits with its table, exactly the info size;
    // a true-colour one as 24 bits without a table.
    COVDIB indexed;
    ASSERT_EQ(indexed.Load(11404u), 1);
    const ovui::Bitmap png = ovui::Resources::loadBitmap(11404);
    const std::vector<Color> table = png.colorTable();
    // The checks below hold for an indexed picture only, so a picture without a colour table stops
    // the test here.
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(indexed.GetBitmapInfoAddress()->bmiHeader.biBitCount, 8);
    EXPECT_EQ(indexed.GetClrTabSize(), int(table.size()));
    EXPECT_EQ(indexed.GetClrTabCapacity(), int(table.size()));
    // A decoded resource gets exactly the table it needs. The 1064 bytes above belong to images
    // that were loaded as files.
    EXPECT_EQ(indexed.GetHeaderBlockSize(), 40 + 4 * table.size());
    std::unique_ptr<COVBitmap> drawn;
    ASSERT_EQ(indexed.CreateBitmap(drawn), 1);
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) EXPECT_EQ(drawn->GetImage().pixel(x, y), png.pixel(x, y));

    COVDIB trueColour;
    ASSERT_EQ(trueColour.Load(nullptr, "ARROWUP"), 1);
    EXPECT_EQ(trueColour.GetBitmapInfoAddress()->bmiHeader.biBitCount, 24);
    EXPECT_EQ(trueColour.GetHeaderBlockSize(), 40u);
    EXPECT_EQ(trueColour.GetClrTabAddress(), nullptr);
    EXPECT_EQ(trueColour.GetClrTabSize(), 0);
    // The same resource loaded directly serves as the reference. Two pixels, one in the middle and
    // one at the lower left, are enough to show a swapped colour order or flipped rows.
    const ovui::Bitmap arrow = ovui::Resources::loadBitmap("ARROWUP");
    ASSERT_EQ(trueColour.CreateBitmap(drawn), 1);
    EXPECT_EQ(drawn->GetImage().pixel(12, 12), arrow.pixel(12, 12));
    EXPECT_EQ(drawn->GetImage().pixel(0, 23), arrow.pixel(0, 23));
}

TEST(DibLoad, EveryFormABmpHoldsIsDrawn) {
    ovui::test::Env env;
    using Image = std::vector<std::vector<uint32_t>>;
    struct Case {
        const char* name;
        Bmp bmp;
        Image drawn;  // empty: nothing to draw
    };
    // Read low byte first, the pixels are 0xF800, 0x07E0 and 0x001F, which fill the red, green and
    // blue masks in turn. Two zero bytes pad the row to 8.
    Bmp fields565 = Picture(3, 1, 16, BI_BITFIELDS, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0});
    fields565.masks = {0xF800, 0x07E0, 0x001F};
    // The bytes form the value 0x332211. The masks take red from the lowest byte, so the colour is
    // 0x112233, where the usual order would give 0x332211.
    Bmp fieldsBgr = Picture(1, 1, 32, BI_BITFIELDS, {0x11, 0x22, 0x33, 0});
    fieldsBgr.masks = {0x0000FF, 0x00FF00, 0xFF0000};
    Bmp later = Picture(2, 1, 8, BI_RGB, {1, 2, 0, 0});
    later.headerSize = 124;  // the colour table follows the whole header
    Bmp laterFields = fields565;
    laterFields.headerSize = 108;  // the masks are the header's own
    // The first run-length case goes: three pixels of 1 in the bottom row, end of line, a move one
    // to the right, the literals 2, 0 and 1 with a padding byte, and the end. Pixels that no run
    // reaches are black, although index 0 is red here. In four bits a run alternates its two
    // nibbles, so 0x12 four times gives 1 2 1 2.
    const std::vector<Case> cases = {
        {"a 124-byte header", later, {{0x00FF00, 0x0000FF}}},
        {"a 108-byte header with bit fields", laterFields, {{0xFF0000, 0x00FF00, 0x0000FF}}},
        {"16 bits, 5-5-5", Picture(2, 1, 16, BI_RGB, {0x00, 0x7C, 0xE0, 0x03}), {{0xFF0000, 0x00FF00}}},
        {"16 bits, bit fields 5-6-5", fields565, {{0xFF0000, 0x00FF00, 0x0000FF}}},
        {"32 bits", Picture(2, 1, 32, BI_RGB, {0x10, 0x20, 0x30, 0xFF, 0, 0, 0xFF, 0}), {{0x302010, 0xFF0000}}},
        {"32 bits, bit fields in another order", fieldsBgr, {{0x112233}}},
        {"8 bits, top-down", Picture(2, -2, 8, BI_RGB, {0, 1, 0, 0, 2, 0, 0, 0}), {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFF0000}}},
        {"24 bits, top-down", Picture(1, -2, 24, BI_RGB, {0, 0, 255, 0, 255, 0, 0, 0}), {{0xFF0000}, {0x0000FF}}},
        {"run-length 8 bits: runs, a move, a literal run and the end",
         Picture(4, 2, 8, BI_RLE8, {3, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 0, 1, 0, 0, 1}),
         {{0x000000, 0x0000FF, 0xFF0000, 0x00FF00}, {0x00FF00, 0x00FF00, 0x00FF00, 0x000000}}},
        {"run-length 4 bits", Picture(5, 1, 4, BI_RLE4, {4, 0x12, 0, 1}), {{0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF, 0x000000}}},
        {"run-length 4 bits, literal", Picture(3, 1, 4, BI_RLE4, {0, 3, 0x21, 0x00, 0, 1}), {{0x0000FF, 0x00FF00, 0xFF0000}}},
        {"run-length top-down", Picture(2, -1, 8, BI_RLE8, {2, 1, 0, 1}), {}},
        {"a compression no painter draws", Picture(1, 1, 24, 4, {0, 0, 0, 0}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVDIB d;
        // Loading succeeds for the last two cases as well. A form that cannot be drawn is turned
        // down only when a bitmap is made from it.
        ASSERT_EQ(Load(d, Write(c.bmp)), 1);
        EXPECT_EQ(Drawn(d), c.drawn);
        // A bit-field copy keeps its masks.
        if (c.bmp.compression == BI_BITFIELDS) {
            COVDIB copy(d);
            EXPECT_EQ(Drawn(copy), c.drawn);
        }
    }
}

TEST(DibLoad, TheDrawnImageFollowsEveryChangeAndAnEmptyOneMakesNoBitmap) {
    ovui::test::Env env;
    COVDIB empty;
    // The pointer starts out holding a bitmap, to show that a failed CreateBitmap clears it and
    // does not leave an old picture behind.
    std::unique_ptr<COVBitmap> out = std::make_unique<COVBitmap>();
    EXPECT_EQ(empty.CreateBitmap(out), 0);
    EXPECT_EQ(out, nullptr);

    COVDIB d;
    ASSERT_EQ(Load(d, Write(ThreeColours())), 1);
    EXPECT_EQ(Drawn(d)[1][0], 0x0000FFu);
    // The two writes go straight into the image's memory, where no method takes note of them. The
    // next bitmap must still show them, so a drawn image kept from before would fail here.
    d.GetBitsAddress()[0] = 1;  // the bottom row's first pixel
    EXPECT_EQ(Drawn(d)[1][0], 0x00FF00u);
    d.GetClrTabAddress()[1].rgbRed = 0x80;
    EXPECT_EQ(Drawn(d)[1][0], 0x80FF00u);
    ASSERT_EQ(d.Create(1, 1), 1);
    EXPECT_EQ(Drawn(d), (std::vector<std::vector<uint32_t>>{{0}}));
}

TEST(DibObject, CreatableByNameWithSchemaZeroAndNothingOfItsOwnInAnArchive) {
    const ov::RuntimeClass* cls = OV_RUNTIME_CLASS(COVDIB);
    EXPECT_STREQ(cls->className, "COVDIB");
    // The schema and the class name are what an archive identifies the class by, so a change to
    // either one would affect stored objects.
    EXPECT_EQ(cls->schema, 0u);
    EXPECT_EQ(ov::FindClassExact("COVDIB"), cls);
    std::unique_ptr<ov::Object> made(cls->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(OV_RUNTIME_CLASS(COVDIB)));

    COVDIB d;
    ASSERT_EQ(d.Create(2, 2), 1);
    std::vector<uint8_t> stored;
    {
        // The inner scope ends the archive before its bytes are compared.
        ov::Archive out(stored);
        out.WriteObject(&d);
    }
    std::vector<uint8_t> tagOnly;
    {
        ov::Archive out(tagOnly);
        out.WriteClass(cls);
    }
    // An object stores its class tag and nothing else. The 2 x 2 image is therefore not kept, and
    // the object read back has a width of 0.
    EXPECT_EQ(stored, tagOnly);
    ov::Archive in(stored.data(), stored.size());
    std::unique_ptr<ov::Object> read(in.ReadObject(cls));
    ASSERT_TRUE(in.ok()) << in.error();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<COVDIB*>(read.get())->GetWidth(), 0);
}

TEST(DibPalette, NoPaletteOnTheScreenTheSystemReports) {
    ovui::test::Env env;
    EXPECT_EQ(COVDIB::IsPaletteDevice(), 0);
    // A made-up address that is not null and is not meant to be followed. It shows that GetPalette
    // sets the pointer to null itself, even when it returns 0.
    const COVPalette* palette = reinterpret_cast<const COVPalette*>(1);
    EXPECT_EQ(COVDIB::GetPalette(palette), 0);
    EXPECT_EQ(palette, nullptr);
}

// ---- pixels and conversions

// 3 x 2, 4 bits: indices 1 2 3 on the storage row 0, 4 5 6 on row 1.
TestDIB FourBit(std::vector<uint32_t> palette) {
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.bits = 4;
    // The header names exactly the colours given, so an index at or past the palette's size lies
    // outside the table, although four bits can hold it.
    b.clrUsed = uint32_t(palette.size());
    b.palette = std::move(palette);
    b.pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
    TestDIB d;
    EXPECT_EQ(Load(d, Write(b)), 1);
    return d;
}

TEST(DibPixels, IndicesAndColoursOfFourAndEightBitImages) {
    ovui::test::Env env;
    TestDIB d = FourBit({0, 0xFF0000, 0x00FF00, 0x0000FF, 0x111111, 0x222222, 0x333333});
    struct Read {
        int x, y;
        int ok;
        unsigned value;
        uint32_t rgb;
    };
    // The valid rows read the corners and the middle of the 3 x 2 image, and the others step just
    // outside it on each of the four sides.
    const Read reads[] = {
        {0, 0, 1, 1, 0xFF0000}, {1, 0, 1, 2, 0x00FF00}, {2, 0, 1, 3, 0x0000FF}, {0, 1, 1, 4, 0x111111},
        {2, 1, 1, 6, 0x333333}, {-1, 0, 0, 0, 0},       {3, 0, 0, 0, 0},        {0, 2, 0, 0, 0},
        {0, -1, 0, 0, 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        // The outputs start with values no case expects, so the test also shows that a failed read
        // sets the index to 0 and the colour to black.
        unsigned v = 99;
        EXPECT_EQ(d.GetPixelValue(r.x, r.y, v), r.ok);
        EXPECT_EQ(v, r.value);
        Color c = Color::rgb(1, 2, 3);
        EXPECT_EQ(d.GetPixelColor(r.x, r.y, c), r.ok);
        EXPECT_EQ(c, Color::rgb(int(r.rgb >> 16), int(r.rgb >> 8 & 0xFF), int(r.rgb & 0xFF)));
    }
    // Writing a 4-bit index changes only its nibble.
    ASSERT_EQ(d.SetPixelValue(1, 0, 0xA), 1);
    EXPECT_EQ(d.GetBitsAddress()[0], 0x1A);
    ASSERT_EQ(d.SetPixelValue(2, 0, 0x5), 1);
    EXPECT_EQ(d.GetBitsAddress()[1], 0x50);
    EXPECT_EQ(d.SetPixelValue(3, 0, 1), 0);
    // An index past the colour count reads as black and fails.
    Color c;
    // This pixel was given index 10 above, and the table has seven colours.
    EXPECT_EQ(d.GetPixelColor(1, 0, c), 0);
    EXPECT_EQ(c, Color::rgb(0, 0, 0));
    // A new colour is appended, also to the entries the header names; the next one reuses it.
    ASSERT_EQ(d.SetPixelColor(0, 1, Color::rgb(9, 8, 7)), 1);
    EXPECT_EQ(d.GetClrTabSize(), 8);
    EXPECT_EQ(d.GetBitmapInfoAddress()->bmiHeader.biClrUsed, 8u);
    ASSERT_EQ(d.SetPixelColor(1, 1, Color::rgb(9, 8, 7)), 1);
    unsigned v = 0;
    d.GetPixelValue(1, 1, v);
    // The seven colours held indices 0 to 6, so the appended one is 7. The second pixel gets the
    // same index and the count stays at 8.
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(Drawn(d)[0][0], 0x090807u);  // drawn too: the storage row 1 is the top row
    // Pixels of other depths neither read nor write.
    TestDIB t;
    Bmp rgb;
    rgb.bits = 24;
    rgb.pixels = {1, 2, 3, 0};
    ASSERT_EQ(Load(t, Write(rgb)), 1);
    EXPECT_EQ(t.GetPixelColor(0, 0, c), 0);
    EXPECT_EQ(t.SetPixelColor(0, 0, Color::rgb(1, 1, 1)), 0);
    EXPECT_EQ(t.GetClrTabSize(), 0);  // nothing appended for a pixel it could not write
}

TEST(DibPixels, AFullTableRefusesANewColourAndThe257thColourKeepsIndexZero) {
    ovui::test::Env env;
    // A 4-bit image's table is full at sixteen entries, whatever room its header block has.
    TestDIB full = FourBit({0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x111111, 0x222222, 0x333333});
    // Nine new colours join the seven that are there and fill all sixteen places. The next one is
    // refused, and its pixel keeps the index 2 it had.
    for (uint32_t i = 0; i < 9; ++i) ASSERT_EQ(full.SetPixelColor(0, 0, Color::rgb(100, 0, int(i))), 1);
    EXPECT_EQ(full.GetClrTabSize(), 16);
    EXPECT_EQ(full.SetPixelColor(1, 0, Color::rgb(200, 0, 0)), 0);
    unsigned v = 0;
    full.GetPixelValue(1, 0, v);
    EXPECT_EQ(v, 2u);

    TestDIB d;
    ASSERT_EQ(d.Create(17, 16), 1);
    int refused = 0;
    // Red and green together count from 0 to 271, so all 272 colours differ. The first 256 fill
    // the table and the other 16 are refused.
    for (int i = 0; i < 17 * 16; ++i) refused += d.SetPixelColor(i % 17, i / 17, Color::rgb(i & 0xFF, i >> 8, 1)) == 0;
    EXPECT_EQ(refused, 17 * 16 - 256);
    EXPECT_EQ(d.GetClrTabSize(), 256);
    Color first, last;
    d.GetPixelColor(0, 0, first);
    d.GetPixelColor(16, 15, last);  // the 272nd colour
    // A refused pixel keeps the index 0 that Create gave it, so it shows the colour that the first
    // pixel added at that place.
    EXPECT_EQ(last, first);
    d.GetPixelValue(16, 15, v);
    EXPECT_EQ(v, 0u);
}

TEST(DibConvert, BlackAndWhiteKeepsGreysAndTheTransparentColour) {
    ovui::test::Env env;
    const Color light = Color::rgb(192, 192, 192);
    struct Pixel {
        uint32_t in, out;
    };
    // Greys stay as they are, and so does the transparent colour. For other colours the three
    // parts are added up: 127 + 127 + 128 = 382 turns black and 128 + 128 + 129 = 385 turns white.
    // By the same sum pure red, 255, is black and yellow, 510, is white.
    const Pixel pixels[] = {
        {0xC0C0C0, 0xC0C0C0},  // the transparent colour
        {0x808080, 0x808080},  // a mid grey
        {0x7F7F80, 0x000000},  // sum 382: black
        {0x808080 + 1, 0xFFFFFF},  // sum 385: white
        {0xFF0000, 0x000000},
        {0xFFFF00, 0xFFFFFF},
    };
    std::vector<uint32_t> palette;
    for (const Pixel& p : pixels) palette.push_back(p.in);
    Bmp b;
    b.width = 6;
    b.clrUsed = 6;
    b.palette = palette;
    b.pixels = Rows8(6, {{0, 1, 2, 3, 4, 5}});
    TestDIB d;
    ASSERT_EQ(Load(d, Write(b)), 1);
    ASSERT_EQ(d.ConvertToBnW(light), 1);
    EXPECT_EQ(d.GetHeaderBlockSize(), 1064u);
    for (int x = 0; x < 6; ++x) {
        Color c;
        ASSERT_EQ(d.GetPixelColor(x, 0, c), 1);
        EXPECT_EQ(c, Color::rgb(int(pixels[x].out >> 16), int(pixels[x].out >> 8 & 0xFF), int(pixels[x].out & 0xFF))) << x;
    }
    // The colours in order of first use.
    EXPECT_EQ(d.GetClrTabSize(), 4);

    // Pixels of a 24-bit image read as black, which stays black.
    TestDIB black;
    // One of the two pixels is white, yet both come out black, because the pixel methods read no
    // colour from 24 bits.
    ASSERT_EQ(Load(black, Write(TwoRgbPixels({255, 255, 255, 0, 0, 255, 0, 0}))), 1);
    ASSERT_EQ(black.ConvertToBnW(light), 1);
    EXPECT_EQ(black.GetBitmapInfoAddress()->bmiHeader.biBitCount, 8);
    EXPECT_EQ(Drawn(black), (std::vector<std::vector<uint32_t>>{{0, 0}}));
    EXPECT_EQ(black.GetClrTabSize(), 1);

    COVDIB empty;
    EXPECT_EQ(empty.ConvertToBnW(light), 0);
    EXPECT_EQ(empty.ConvertToGray(light), 0);
    EXPECT_EQ(empty.ZoomBitmap(2), 0);
}

TEST(DibConvert, GreyEmbossesAndTakesWhiteOrBlackWhenTheFaceIsTheSystemColour) {
    ovui::test::Env env;
    const Color highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    // 3 x 2: a dark pixel at storage (0, 0); the rest light.
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.clrUsed = 2;
    b.palette = {0x000000, 0xFFFFFF};
    b.pixels = Rows8(3, {{1, 1, 1}, {0, 1, 1}});  // the last row given is storage row 0
    struct Case {
        const char* name;
        Color face, light, dark;
    };
    const Color mid = Color::rgb(192, 192, 192);
    // When the face is itself the highlight or the shadow, an embossed edge in that colour would
    // vanish into it. White or black is used in its place.
    const Case cases[] = {
        {"a plain face", mid, highlight, shadow},
        {"the face is the highlight", highlight, Color::rgb(255, 255, 255), shadow},
        {"the face is the shadow", shadow, highlight, Color::rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDIB d;
        ASSERT_EQ(Load(d, Write(b)), 1);
        ASSERT_EQ(d.ConvertToGray(c.face), 1);
        auto at = [&](int x, int y) {
            Color col;
            d.GetPixelColor(x, y, col);
            return col;
        };
        // The dark pixel takes the shadow colour and light ones take the face. The exception is
        // the light pixel one step right and one storage row on from a dark one, which becomes the
        // highlight; here that is (1, 1).
        EXPECT_EQ(at(0, 0), c.dark);
        EXPECT_EQ(at(1, 0), c.face);
        // The face pixel in the next storage row, right of the shadow pixel, lights up.
        EXPECT_EQ(at(1, 1), c.light);
        EXPECT_EQ(at(0, 1), c.face);
        EXPECT_EQ(at(2, 1), c.face);
    }
    // A 24-bit image gives the shadow colour only.
    TestDIB d;
    // Both pixels are white, but they read as black and so count as dark. The result is all
    // shadow, with a single colour in the table.
    ASSERT_EQ(Load(d, Write(TwoRgbPixels({255, 255, 255, 255, 255, 255, 0, 0}))), 1);
    ASSERT_EQ(d.ConvertToGray(mid), 1);
    EXPECT_EQ(d.GetClrTabSize(), 1);
    Color c;
    d.GetPixelColor(1, 0, c);
    EXPECT_EQ(c, shadow);
}

TEST(DibConvert, ZoomByWholeFactors) {
    ovui::test::Env env;
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.clrUsed = 3;
    b.palette = {0xFF0000, 0x00FF00, 0x0000FF};
    b.pixels = Rows8(3, {{0, 1, 2}, {2, 1, 0}});
    TestDIB d;
    ASSERT_EQ(Load(d, Write(b)), 1);
    const Blocks before = BlocksOf(d);
    // Factors of 1 and below count as success and change nothing, so a caller need not test for
    // them first.
    for (int factor : {1, 0, -2}) {
        EXPECT_EQ(d.ZoomBitmap(factor), 1) << factor;
        EXPECT_EQ(BlocksOf(d), before) << factor;
    }
    // A width of 3 times the largest side exceeds what an image may have, and the picture must
    // survive the refusal.
    EXPECT_EQ(d.ZoomBitmap(ovui::Bitmap::kMaxSide), 0);  // larger than an image may be
    EXPECT_EQ(BlocksOf(d), before);
    ASSERT_EQ(d.ZoomBitmap(2), 1);
    EXPECT_EQ(d.GetWidth(), 6);
    EXPECT_EQ(d.GetHeight(), 4);
    EXPECT_EQ(Drawn(d), (std::vector<std::vector<uint32_t>>{
                            {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF},
                            {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF},
                            {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000},
                            {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000}}));
}

// Images for the two ways of making the variants: indices spread over the table, each colour
// more than once, light and dark pixels next to each other.
Bmp Patterned(int width, int height, int bits, std::vector<uint32_t> palette, uint32_t clrUsed, unsigned indices) {
    Bmp b = Picture(width, height, bits, BI_RGB, {});
    b.clrUsed = clrUsed;
    b.palette = std::move(palette);
    // Rounds a row up to whole groups of 32 bits: 7 pixels at 4 bits are 28 bits and take 4 bytes,
    // 13 pixels at 8 bits are 104 bits and take 16.
    const size_t row = size_t((width * bits + 31) / 32 * 4);
    b.pixels.assign(row * size_t(height), 0);
    // The fixed seed gives the same indices on every run, so a failure can be repeated. The
    // multiplication wraps around, which is well defined for unsigned numbers.
    unsigned seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const unsigned v = (seed >> 16) % indices;
            // Two 4-bit pixels share a byte, the even x in the high nibble, so each write keeps
            // its neighbour's half. Passing more indices than clrUsed produces pixels that point
            // past the table.
            uint8_t& p = b.pixels[size_t(y) * row + size_t(bits == 8 ? x : x / 2)];
            if (bits == 8) p = uint8_t(v);
            else p = uint8_t(x % 2 == 0 ? (p & 0x0F) | v << 4 : (p & 0xF0) | v);
        }
    }
    return b;
}

TEST(DibConvert, TheTableWayMakesTheSameImagesAsThePixelWay) {
    ovui::test::Env env;
    const Color highlight = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    // The last term sets a bit of red in each entry, so none can be black. The short pixel block
    // below depends on that.
    std::vector<uint32_t> many;  // 256 colours, none black
    for (uint32_t i = 0; i < 256; ++i) many.push_back(((i * 0x010307u + 0x203040u) & 0xFFFFFF) | 0x010000);
    const std::vector<uint32_t> few = {0xC0C0C0, 0x000000, 0xFFFFFF, 0x808080, 0xFF0000, 0x00FF00,
                                       0x7F7F80, 0x808081, 0x0000FF, 0xFFFF00, 0x404040, uint32_t(highlight.value & 0xFFFFFF),
                                       uint32_t(shadow.value & 0xFFFFFF), 0x102030, 0xC0C0C1, 0x00FFFF};
    // Rows of 9 pixels take 12 bytes, so the four rows need 48 and 20 are left. The run-length
    // mark lets the short block load, since plain pixels short of their rows are refused. The
    // missing pixels read as black, a colour the 256 entries do not contain.
    Bmp compressed = Patterned(9, 4, 8, many, 256, 256);
    compressed.compression = BI_RLE8;
    compressed.sizeImage = 20;
    compressed.pixels.resize(20);  // the pixels past these read as black: a 257th colour
    Bmp oneBit;
    oneBit.width = 9;
    oneBit.height = 2;
    oneBit.bits = 1;
    oneBit.palette = {0xFFFFFF, 0x000000};
    oneBit.pixels = {0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0};
    struct Case {
        const char* name;
        Bmp image;
    };
    const Case cases[] = {
        {"4-bit, odd width", Patterned(7, 5, 4, few, 16, 16)},
        {"4-bit, indices past the table", Patterned(5, 3, 4, few, 9, 16)},
        {"4-bit, one pixel", Patterned(1, 1, 4, few, 16, 16)},
        {"8-bit", Patterned(13, 6, 8, few, 16, 16)},
        {"8-bit, indices past the table", Patterned(6, 7, 8, few, 12, 40)},
        {"8-bit, every colour", Patterned(33, 17, 8, many, 256, 256)},
        {"8-bit, short pixel block", compressed},
        {"1-bit, its pixels read as black", oneBit},
        {"24-bit, its pixels read as black", TwoRgbPixels({255, 255, 255, 0, 0, 255, 0, 0})},
    };
    // The highlight and shadow are included because grey then switches to white or black. Black
    // and white as faces are also ordinary colours of the pictures.
    const Color faces[] = {kPictureTransparent, highlight, shadow, Color::rgb(0, 0, 0), Color::rgb(255, 255, 255)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Write(c.image);
        // Both ways from the same image, compared block for block.
        auto both = [&](const char* what, const std::function<int(TestDIB&, bool)>& make) {
            SCOPED_TRACE(what);
            TestDIB byPixel, byTable;
            ASSERT_EQ(Load(byPixel, bytes), 1);
            ASSERT_EQ(Load(byTable, bytes), 1);
            ASSERT_EQ(make(byPixel, true), 1);
            ASSERT_EQ(make(byTable, false), 1);
            EXPECT_EQ(BlocksOf(byTable), BlocksOf(byPixel));
            EXPECT_EQ(Drawn(byTable), Drawn(byPixel));
        };
        for (const Color t : faces) {
            SCOPED_TRACE(testing::Message() << std::hex << t.value);
            both("black and white", [&](TestDIB& d, bool p) { return d.MakeBnW(t, p); });
            both("grey", [&](TestDIB& d, bool p) { return d.MakeGray(t, p); });
        }
        for (int factor : {2, 3}) {
            SCOPED_TRACE(factor);
            both("zoom", [&](TestDIB& d, bool p) { return d.MakeZoom(factor, p); });
        }
        // The variant of a variant, as the tool bar makes of an enlarged picture.
        both("grey of the zoom", [&](TestDIB& d, bool p) { return d.MakeZoom(2, p) && d.MakeGray(kPictureTransparent, p); });
    }
}

}  // namespace
}  // namespace uiframe::test
