// Feeds arbitrary bytes to the BMP reader of COVDIB (Load(data, length)). A refused image leaves
// the DIB it was loaded into as it was; an accepted one has the form a file load promises (a
// 1064-byte header block, a width and height the painter can show, at most 256 colours, a pixel
// array at least the header's size, a decoded image within the pictures' bounds), loads the same
// from a file object at any position, reads every pixel inside its arrays, copies to a DIB that
// draws the same picture, and takes the black-and-white variant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/file_object.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/dib_internal.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

class Reader : public COVDIB {
public:
    using COVDIB::GetBitsSize;
    using COVDIB::GetPixelColor;
    using COVDIB::GetPixelValue;
};

std::vector<uint8_t> Blocks(const COVDIB& d) {
    std::vector<uint8_t> out;
    if (const auto* h = reinterpret_cast<const uint8_t*>(d.GetBitmapInfoAddress())) out.assign(h, h + d.GetHeaderBlockSize());
    if (const uint8_t* b = d.GetBitsAddress()) out.insert(out.end(), b, b + d.GetBitsBlockSize());
    out.push_back(uint8_t(d.GetClrTabSize()));
    return out;
}

// The picture the painter would draw, for images small enough to decode in a fuzz run.
std::vector<uint32_t> Picture(COVDIB& d) {
    std::vector<uint32_t> out;
    std::unique_ptr<COVBitmap> b;
    if (!d.CreateBitmap(b)) return out;
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x) out.push_back(b->GetImage().pixel(x, y).value);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Reader d;
    Check(d.Create(3, 2) == 1);
    const std::vector<uint8_t> before = Blocks(d);
    if (!d.Load(data, int(size))) {
        Check(Blocks(d) == before);
        return 0;
    }
    const BITMAPINFOHEADER h = d.GetBitmapInfoAddress()->bmiHeader;
    Check(d.GetHeaderBlockSize() == 1064);
    Check(h.biSize == 40);
    Check(d.GetWidth() > 0 && d.GetWidth() <= ovui::Bitmap::kMaxSide);
    Check(d.GetHeight() != 0 && std::abs(d.GetHeight()) <= ovui::Bitmap::kMaxSide);
    Check(d.GetClrTabSize() >= 0 && d.GetClrTabSize() <= 256);
    Check(d.GetBitsBlockSize() >= size_t(Reader::GetBitsSize(&h)));
    // Bounded: a few bytes never declare a picture whose decoded image is huge.
    const int64_t declared = int64_t(d.GetWidth()) * std::abs(d.GetHeight());
    Check(declared <= dib::kMaxPixels);
    Check(declared * 4 <= dib::kMaxExpansion * int64_t(d.GetBitsBlockSize()));

    // The same image from a file object whose position is where it starts.
    std::vector<uint8_t> framed(7, 0x5A);
    framed.insert(framed.end(), data, data + size);
    ov::MemoryFile file(framed.data(), framed.size());
    Check(file.Seek(7));
    COVDIB again;
    Check(again.Load(&file) == 1);
    Check(Blocks(again) == Blocks(d));

    const int64_t pixels = int64_t(d.GetWidth()) * std::abs(d.GetHeight());
    if (pixels > 4096) return 0;
    for (int y = -1; y <= d.GetHeight(); ++y) {
        for (int x = -1; x <= d.GetWidth(); ++x) {
            unsigned v = 0;
            ovui::Color c;
            const int read = d.GetPixelValue(x, y, v);
            Check(d.GetPixelColor(x, y, c) <= read);
        }
    }
    const std::vector<uint32_t> picture = Picture(d);
    COVDIB copy(d);
    Check(Picture(copy) == picture);
    if (d.GetHeight() > 0) Check(copy.ConvertToBnW(ovui::Color::rgb(192, 192, 192)) == 1);
    return 0;
}
