// Counts the most bytes the whole heap of the process held above what it held when a count
// started: every allocation of every library (malloc, operator new, GMime's and libcurl's alike),
// read from the address sanitizer's allocator after each allocation. Builds without the
// sanitizer count nothing: Available() is false there.
#pragma once
#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_HEAP_PEAK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(OV_HEAP_PEAK)
#define OV_HEAP_PEAK 1
#endif
#ifdef OV_HEAP_PEAK
#include <sanitizer/allocator_interface.h>
#endif

namespace ov::test {

class HeapPeak {
public:
    HeapPeak() {
        State& s = Shared();
#ifdef OV_HEAP_PEAK
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
            return true;
        }();
        (void)installed;
        s.base.store(static_cast<long long>(__sanitizer_get_current_allocated_bytes()));
#endif
        s.peak.store(0);
        s.counting.store(true);
    }
    ~HeapPeak() { Shared().counting.store(false); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    static constexpr bool Available() {
#ifdef OV_HEAP_PEAK
        return true;
#else
        return false;
#endif
    }
    // The most bytes held at once above the start.
    long long Peak() const { return Shared().peak.load(); }

private:
    struct State {
        std::atomic<bool> counting{false};
        std::atomic<long long> base{0};
        std::atomic<long long> peak{0};
    };
    static State& Shared() {
        static State state;
        return state;
    }
#ifdef OV_HEAP_PEAK
    static void OnMalloc(const volatile void*, size_t) {
        State& s = Shared();
        if (!s.counting.load(std::memory_order_relaxed)) return;
        const long long now = static_cast<long long>(__sanitizer_get_current_allocated_bytes()) - s.base.load();
        long long peak = s.peak.load(std::memory_order_relaxed);
        while (now > peak && !s.peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    static void OnFree(const volatile void*) {}
#endif
};

}  // namespace ov::test
