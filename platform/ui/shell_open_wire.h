// The hand-over's frame: a fixed header, then the payload; the server answers one status byte.
#pragma once
#include <cstdint>

namespace ovui::detail {

inline constexpr uint32_t kOpenMagic = 0x504f564f;  // "OVOP"
inline constexpr unsigned char kOpenPosted = 1, kOpenRefused = 0;

struct OpenFrameHeader {
    uint32_t magic = kOpenMagic;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t payloadSize = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(OpenFrameHeader) == 32);

}  // namespace ovui::detail
