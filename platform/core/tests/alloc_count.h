// Counts the heap bytes that operator new hands out while a count is open: the bytes live now and
// the most that were live at once, from the count's start. Outside a count every allocation
// costs one relaxed load more than usual. The program's operator new and delete replace the
// library's for every library of the process; malloc calls (SQLite's own) are not counted. A
// program built with OV_NO_NEW_REPLACEMENT (ThreadSanitizer's) counts nothing.
#pragma once
#include <cstddef>

namespace ov::test {

class AllocCount {
public:
    AllocCount();   // starts counting from the bytes live now
    ~AllocCount();  // stops counting
    AllocCount(const AllocCount&) = delete;
    AllocCount& operator=(const AllocCount&) = delete;

    // Bytes live now above the start (negative when more was freed than allocated).
    long long Live() const;
    // The most bytes live at once above the start.
    long long Peak() const;
};

}  // namespace ov::test
