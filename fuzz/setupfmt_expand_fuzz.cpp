// Feeds the setup library's expansion arbitrary key tables (names and values, some holding
// tokens, their own among them) and texts. Every expansion ends; a refused one leaves the text
// as it was; an accepted one is terminated within the buffer and below the 1024-byte work area,
// and a text without a token comes back as it went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/setupfmt/setupfmt_internal.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    setupfmt::ClearTables();
    const int keys = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < keys; ++i) {
        const std::string name = in.ConsumeRandomLengthString(24);
        const std::string value = in.ConsumeRandomLengthString(200);
        Check(SetExpansionKey(name.c_str(), value.c_str()) == 0);
    }
    const bool doubling = in.ConsumeBool();
    const size_t room = in.ConsumeIntegralInRange<size_t>(1, 1200);
    const std::string text = in.ConsumeRemainingBytesAsString();
    if (text.size() >= room || std::memchr(text.data(), '\0', text.size())) return 0;

    std::vector<char> buffer(room, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    const int result = ExpandString(buffer.data(), room, doubling ? 1 : 0);
    if (result != 0) {
        Check(result == 1 && text == buffer.data());
        return 0;
    }
    const size_t length = strnlen(buffer.data(), room);
    Check(length < room && length < setupfmt::kWorkArea);
    if (text.find("$(") == std::string::npos || text.find(')', text.find("$(")) == std::string::npos)
        Check(text == buffer.data());
    return 0;
}
