#include "platform/core/tests/alloc_count.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// The blocks allocated while counting with a marker and not freed yet: an open-addressed table
// in malloc's memory (so that noting a block allocates nothing through operator new), behind a
// spin lock, since any thread allocates.
class LiveBlocks {
public:
    void Clear() {
        Locked lock(m_lock);
        if (m_slots) std::memset(m_slots, 0, m_capacity * sizeof *m_slots);
        m_used = m_live = 0;
    }
    void Add(void* p) {
        Locked lock(m_lock);
        if ((m_used + 1) * 2 > m_capacity && !Grow()) return;
        size_t at = Slot(p);
        while (m_slots[at] && m_slots[at] != Gone()) at = (at + 1) & (m_capacity - 1);
        if (!m_slots[at]) ++m_used;
        m_slots[at] = p;
        ++m_live;
    }
    void Remove(void* p) {
        Locked lock(m_lock);
        if (!m_slots) return;
        for (size_t at = Slot(p); m_slots[at]; at = (at + 1) & (m_capacity - 1)) {
            if (m_slots[at] == p) {
                m_slots[at] = Gone();
                --m_live;
                return;
            }
        }
    }
    long long Holding(const char* marker, size_t length) {
        Locked lock(m_lock);
        long long found = 0;
        for (size_t i = 0; i < m_capacity; ++i) {
            void* p = m_slots[i];
            if (p && p != Gone() && memmem(p, malloc_usable_size(p), marker, length)) ++found;
        }
        return found;
    }

private:
    struct Locked {
        explicit Locked(std::atomic_flag& flag) : m_flag(flag) {
            while (m_flag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Locked() { m_flag.clear(std::memory_order_release); }
        std::atomic_flag& m_flag;
    };
    // The mark of a freed block's slot, which a search walks past.
    static void* Gone() { return reinterpret_cast<void*>(uintptr_t(1)); }

    size_t Slot(void* p) const { return (reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull & (m_capacity - 1); }
    // The blocks still live moved into a fresh table: twice the room when they take a quarter of
    // it (4096 slots at first), else as much, the freed ones' marks gone.
    bool Grow() {
        const size_t capacity = !m_capacity ? 4096 : m_live * 4 > m_capacity ? m_capacity * 2 : m_capacity;
        auto* slots = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
        if (!slots) return false;
        void** old = m_slots;
        const size_t oldCapacity = m_capacity;
        m_slots = slots;
        m_capacity = capacity;
        m_used = 0;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (!old[i] || old[i] == Gone()) continue;
            size_t at = Slot(old[i]);
            while (m_slots[at]) at = (at + 1) & (m_capacity - 1);
            m_slots[at] = old[i];
            ++m_used;
        }
        std::free(old);
        return true;
    }

    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
    void** m_slots = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;  // slots taken, the freed ones' marks included
    size_t m_live = 0;
};

LiveBlocks g_liveBlocks;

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
    if (g_markerLength) g_liveBlocks.Add(p);
}

void Removed(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const size_t size = malloc_usable_size(p);
    g_live.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
    if (!g_markerLength) return;
    g_liveBlocks.Remove(p);
    if (memmem(p, size, g_marker, g_markerLength)) g_freedHolding.fetch_add(1, std::memory_order_relaxed);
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
    g_liveBlocks.Clear();
    g_counting.store(true, std::memory_order_relaxed);
}

AllocCount::~AllocCount() { g_counting.store(false, std::memory_order_relaxed); }

long long AllocCount::Live() const { return g_live.load(std::memory_order_relaxed); }
long long AllocCount::Peak() const { return g_peak.load(std::memory_order_relaxed); }
long long AllocCount::FreedHolding() const { return g_freedHolding.load(std::memory_order_relaxed); }
long long AllocCount::LiveHolding() const {
    return g_markerLength ? g_liveBlocks.Holding(g_marker, g_markerLength) : 0;
}

}  // namespace ov::test
