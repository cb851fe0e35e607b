/*
 * Replaces the process's malloc family with wrappers over the C library's __libc_ entry points and
 * adds up the bytes they hand out and take back while g_counting is set. Each wrapper passes a
 * block's usable size to Count, which moves the process total, moves SQLite's total too for calls
 * from the Sqlite functions, and raises the peaks. The totals are global to the process, so two
 * HeapCount objects must not overlap: the second would zero the first's figures, and whichever
 * ends first stops both.
 */
#include "bench/heap_count.h"

#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

// Constant-initialized, like the counters below, because malloc can be called before the program's
// constructors run.
std::atomic<bool> g_counting{false};
std::atomic<bool> g_sqliteCounted{false};

struct Counter {
    std::atomic<long long> live{0};
    std::atomic<long long> peak{0};
    void Reset() {
        live.store(0, std::memory_order_relaxed);
        peak.store(0, std::memory_order_relaxed);
    }
};
Counter g_process;
Counter g_sqlite;
// Kept apart because the difference of two peaks is not the peak of the difference. If SQLite
// holds 80 bytes and frees them, then other code holds 70, both peaks are 80 and differ by 0, yet
// the peak outside SQLite is 70.
std::atomic<long long> g_outsidePeak{0};

}  // namespace

// A sanitizer's runtime brings malloc and free of its own, which a program may not replace.
#ifndef OV_BENCH_NO_HEAP_COUNT
extern "C" {
// The wrappers must call these, since a call to malloc would land in the replacement again.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// A failed exchange reloads seen, so the loop ends as soon as another thread has stored a peak at
// least as high.
void RaisePeak(std::atomic<long long>& peak, long long value) {
    long long seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

void Count(long long bytes, bool sqlite) {
    const long long process = g_process.live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long fromSqlite = g_sqlite.live.load(std::memory_order_relaxed);
    if (sqlite) fromSqlite = g_sqlite.live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    // A release cannot raise a peak.
    if (bytes <= 0) return;
    RaisePeak(g_process.peak, process);
    if (sqlite) RaisePeak(g_sqlite.peak, fromSqlite);
    RaisePeak(g_outsidePeak, process - fromSqlite);
}

inline void Added(void* p, bool sqlite) {
    if (p && g_counting.load(std::memory_order_relaxed))
        Count(static_cast<long long>(malloc_usable_size(p)), sqlite);
}

// Must run before the block is freed, because its size is read from the block itself.
inline void Removed(void* p, bool sqlite) {
    if (p && g_counting.load(std::memory_order_relaxed))
        Count(-static_cast<long long>(malloc_usable_size(p)), sqlite);
}

void* Reallocate(void* p, size_t size, bool sqlite) {
    // Read first, as p may no longer be valid after the call.
    const long long before = p && g_counting.load(std::memory_order_relaxed)
                                 ? static_cast<long long>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    // realloc(p, 0) frees p; a failed one leaves it.
    if (q || size == 0) {
        // The old size comes off before the new one goes on, so growing from 24 to 40 usable bytes
        // raises the peak by at most 16.
        if (before) Count(-before, sqlite);
        Added(q, sqlite);
    }
    return q;
}

// SQLite's memory methods: the C library's allocator, counted as SQLite's.
void* SqliteMalloc(int size) {
    // Bypasses the malloc below, which would count the block a second time in the process total.
    void* p = __libc_malloc(static_cast<size_t>(size));
    Added(p, true);
    return p;
}
void SqliteFree(void* p) {
    Removed(p, true);
    __libc_free(p);
}
void* SqliteRealloc(void* p, int size) { return Reallocate(p, static_cast<size_t>(size), true); }
int SqliteSize(void* p) { return p ? static_cast<int>(malloc_usable_size(p)) : 0; }
// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays.
int SqliteRoundup(int size) { return (size + 7) & ~7; }
int SqliteInit(void*) { return SQLITE_OK; }
void SqliteShutdown(void*) {}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    void* p = __libc_malloc(size);
    Added(p, false);
    return p;
}

void free(void* p) noexcept {
    Removed(p, false);
    __libc_free(p);
}

void* calloc(size_t count, size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    Added(p, false);
    return p;
}

void* realloc(void* p, size_t size) noexcept { return Reallocate(p, size, false); }

void* memalign(size_t alignment, size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    Added(p, false);
    return p;
}

// memalign does the counting, here and in the three functions that follow.
void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    // A power of two shares no bit with its predecessor; 24 & 23 is 16, so 24 is refused. On
    // either error out is left untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) noexcept { return memalign(4096, size); }

// Rounds the size up to whole 4096-byte pages: 5000 becomes 8192.
void* pvalloc(size_t size) noexcept { return memalign(4096, (size + 4095) & ~static_cast<size_t>(4095)); }

}  // extern "C"

namespace bench {

bool InstallSqliteCounting() {
    // The static runs sqlite3_config once; later calls return the first result.
    static const bool installed = [] {
        static const sqlite3_mem_methods methods = {SqliteMalloc, SqliteFree,     SqliteRealloc, SqliteSize,
                                                    SqliteRoundup, SqliteInit, SqliteShutdown, nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    g_sqliteCounted.store(installed, std::memory_order_relaxed);
    return installed;
}

}  // namespace bench
#else
namespace bench {
// g_sqliteCounted stays false in this build, so CountingAvailable answers false too.
bool InstallSqliteCounting() { return false; }
}  // namespace bench
#endif

namespace bench {

bool CountingAvailable() { return g_sqliteCounted.load(std::memory_order_relaxed); }

bool ProcessCountingAvailable() {
#ifndef OV_BENCH_NO_HEAP_COUNT
    return true;
#else
    return false;
#endif
}

HeapCount::HeapCount() {
    g_process.Reset();
    g_sqlite.Reset();
    g_outsidePeak.store(0, std::memory_order_relaxed);
    g_counting.store(true, std::memory_order_relaxed);
}

HeapCount::~HeapCount() { g_counting.store(false, std::memory_order_relaxed); }

HeapFigures HeapCount::Process() const {
    return {g_process.live.load(std::memory_order_relaxed), g_process.peak.load(std::memory_order_relaxed)};
}

HeapFigures HeapCount::Sqlite() const {
    return {g_sqlite.live.load(std::memory_order_relaxed), g_sqlite.peak.load(std::memory_order_relaxed)};
}

HeapFigures HeapCount::OutsideSqlite() const {
    return {g_process.live.load(std::memory_order_relaxed) - g_sqlite.live.load(std::memory_order_relaxed),
            g_outsidePeak.load(std::memory_order_relaxed)};
}

}  // namespace bench
