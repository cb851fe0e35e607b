#include "platform/core/tests/alloc_count.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
std::atomic<long long> g_freedHolding{0};
char g_marker[64];
size_t g_markerLength = 0;

}  // namespace

// ThreadSanitizer's runtime brings operator new and delete of its own, which a program may not
// replace: such builds count nothing.
#ifndef OV_NO_NEW_REPLACEMENT
namespace {

// The bytes a block really holds, so that a delete without its size subtracts what new added.
void Added(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Removed(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const size_t size = malloc_usable_size(p);
    g_live.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
    if (g_markerLength && memmem(p, size, g_marker, g_markerLength))
        g_freedHolding.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Added(p);
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    const std::size_t a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    Added(p);
    return p;
}

void Free(void* p) {
    Removed(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    Added(p);
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
#endif

namespace ov::test {

AllocCount::AllocCount(std::string_view marker) {
    g_live.store(0, std::memory_order_relaxed);
    g_peak.store(0, std::memory_order_relaxed);
    g_freedHolding.store(0, std::memory_order_relaxed);
    g_markerLength = std::min(marker.size(), sizeof g_marker);
    std::memcpy(g_marker, marker.data(), g_markerLength);
    g_counting.store(true, std::memory_order_relaxed);
}

AllocCount::~AllocCount() { g_counting.store(false, std::memory_order_relaxed); }

long long AllocCount::Live() const { return g_live.load(std::memory_order_relaxed); }
long long AllocCount::Peak() const { return g_peak.load(std::memory_order_relaxed); }
long long AllocCount::FreedHolding() const { return g_freedHolding.load(std::memory_order_relaxed); }

}  // namespace ov::test
