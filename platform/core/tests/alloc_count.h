// Counts the heap bytes that operator new hands out while a count is open: the bytes live now and
// the most that were live at once, from the count's start. Outside a count every allocation
// costs one relaxed load more than usual; with a marker every block is noted until it is freed. The program's operator new and delete replace the
// library's for every library of the process; malloc calls (SQLite's own) are not counted. A
// program built with OV_NO_NEW_REPLACEMENT (ThreadSanitizer's) counts nothing.
#pragma once
#include <cstddef>
#include <string_view>

namespace ov::test {

class AllocCount {
public:
    // Starts counting from the bytes live now; with a marker (its first 64 bytes) also the blocks
    // freed that still hold its bytes: a copy of a secret left behind on the heap.
    explicit AllocCount(std::string_view marker = {});
    ~AllocCount();  // stops counting
    AllocCount(const AllocCount&) = delete;
    AllocCount& operator=(const AllocCount&) = delete;

    // Bytes live now above the start (negative when more was freed than allocated).
    long long Live() const;
    // The most bytes live at once above the start.
    long long Peak() const;
    // Blocks freed while counting that held the marker.
    long long FreedHolding() const;
    // Blocks allocated while counting, not freed yet, that hold the marker now: the copies of a
    // secret the program keeps (a text short enough to lie in its object's own room is none).
    long long LiveHolding() const;
};

}  // namespace ov::test
