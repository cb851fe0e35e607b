#include "platform/core/tick_count.h"

#include <atomic>
#include <chrono>

namespace ov {

namespace {

std::atomic<TickSource> g_source{nullptr};

uint32_t SteadyTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

uint32_t TickCount() {
    const TickSource source = g_source.load(std::memory_order_acquire);
    return source ? source() : SteadyTicks();
}

void SetTickSource(TickSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace ov
