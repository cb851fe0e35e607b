// Counts the heap the process takes from the allocator while a count is open: the program's own
// malloc, calloc, realloc, free and aligned allocations stand in front of the C library's, so
// every library of the process is counted, operator new included, each block by the bytes the
// allocator really gives it (malloc_usable_size). SQLite's allocations reach the same counters
// through memory methods of its own, so that they can also be told apart from the rest. Outside a
// count an allocation costs one relaxed load more than usual. A sanitizer's runtime owns malloc:
// such builds count nothing (Available() is false).
#pragma once

namespace bench {

// Installs SQLite's counting memory methods; call it before SQLite's first use. False when the
// build counts nothing or SQLite refused the methods.
bool InstallSqliteCounting();
// Whether counts mean anything: the allocator counted and SQLite's methods installed.
bool CountingAvailable();
// Whether the process's own counts mean anything (the build counts the allocator), SQLite aside.
bool ProcessCountingAvailable();

// Bytes live now above the count's start and the most live at once (negative when more was freed
// than allocated).
struct HeapFigures {
    long long live = 0;
    long long peak = 0;
};

class HeapCount {
public:
    HeapCount();   // starts counting from the bytes live now
    ~HeapCount();  // stops counting
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    // Every allocation of the process.
    HeapFigures Process() const;
    // SQLite's own.
    HeapFigures Sqlite() const;
    // Everything but SQLite's; its peak is the most live at once of the difference.
    HeapFigures OutsideSqlite() const;
};

}  // namespace bench
