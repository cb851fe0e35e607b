// Feeds arbitrary bytes to the icon converter's PNG reader (tools/iconbmp). A refused picture
// says why; an accepted one has the size its header promises, within the reader's limit, and
// converts to a bitmap whose header matches it, or to nothing when it has too many colours.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/iconbmp/icon_bmp.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string error;
    const auto image = iconbmp::ReadPng(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!image) {
        Check(!error.empty());
        return 0;
    }
    Check(image->width > 0 && image->width <= iconbmp::kMaxSide);
    Check(image->height > 0 && image->height <= iconbmp::kMaxSide);
    Check(image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
    iconbmp::BitmapOptions options;
    const std::string bmp = iconbmp::WriteBitmap(*image, options);
    if (bmp.empty()) return 0;
    Check(bmp.size() >= 54 && bmp.compare(0, 2, "BM") == 0);
    Check(Le32(bmp, 2) == bmp.size());
    Check(Le32(bmp, 18) == uint32_t(image->width) && Le32(bmp, 22) == uint32_t(image->height));
    const uint32_t colours = Le32(bmp, 46);
    Check(colours >= 1 && colours <= 256);
    Check(Le32(bmp, 10) == 54 + colours * 4);
    Check(bmp.size() == 54 + colours * 4 + ((uint32_t(image->width) + 3) & ~3u) * uint32_t(image->height));
    return 0;
}
