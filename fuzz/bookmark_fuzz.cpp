// Feeds arbitrary bytes to the bookmark readers of outside input. The first byte picks the
// reader: even, a component bookmark (COVBCBookmark::FromBytes); odd, a business object's
// (COVBOBookmark::FromBytes). Either takes the class's archive form or a class-tagged property
// set. What a reader accepts must write bytes that read back to the same bookmark and the same
// bytes, and its property-set form must read back to the same bookmark.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/property_set.h"
#include "objmgr/busobj/bookmark.h"

namespace {

template <typename Bookmark>
void RoundTrip(std::string_view bytes) {
    std::string error;
    auto bookmark = Bookmark::FromBytes(bytes, &error);
    if (!bookmark) {
        if (error.empty()) __builtin_trap();
        return;
    }
    // Numbers are stored in 16 bits: the first writing settles them.
    const std::string written = bookmark->ToBytes();
    auto again = Bookmark::FromBytes(written);
    if (!again || again->ToBytes() != written) __builtin_trap();
    // A property set's texts end at a zero byte: the first trip through one settles them.
    Bookmark settled;
    if (!settled.SetAsPropertySet(again->GetAsPropertySet("").get())) __builtin_trap();
    Bookmark fromSet;
    if (!fromSet.SetAsPropertySet(settled.GetAsPropertySet("").get()) || !(fromSet == settled)) __builtin_trap();
    Bookmark copy;
    copy = fromSet;
    if (!(copy == settled)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        RoundTrip<COVBCBookmark>(bytes);
    } else {
        RoundTrip<COVBOBookmark>(bytes);
    }
    return 0;
}
