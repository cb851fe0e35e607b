// The header of a write-ahead log's shared index, which SQLite keeps at the start of the index's
// first region (the "-shm" file, mapped by every connection that uses the log). Each commit of
// any connection writes it anew, so it tells whether the file has changed without a read
// transaction. It is held twice: a writer writes the second copy and then the first, so a reader
// that takes the first and then the second has a whole header when the two agree.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace esql {

// The size of a region of the index, as SQLite maps it.
constexpr int kLogIndexRegionBytes = 32768;
// The layout of the index that this reader knows, as its header gives it.
constexpr uint32_t kLogIndexLayout = 3007000;

// A plain record of the header's words, in the machine's byte order; LogIndexHeader{} is none
// that SQLite writes.
struct LogIndexHeader {
    uint32_t layout;
    uint32_t unused;
    uint32_t change;  // counts the commits
    uint8_t written;  // 1 once the header has been written
    uint8_t bigEndianChecksums;
    uint16_t pageSize;
    uint32_t frames;  // the log's frames that hold committed pages
    uint32_t pages;   // the file's size in pages
    uint32_t frameChecksum[2];
    uint32_t salt[2];  // new each time the log starts over
    uint32_t checksum[2];

    bool operator==(const LogIndexHeader& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(sizeof(LogIndexHeader) == 48, "the index header is 48 bytes");

// The header at the start of region (the index's first region, mapped), or empty while a commit
// writes it, before it is first written, or in another layout.
inline std::optional<LogIndexHeader> ReadLogIndexHeader(const volatile void* region) {
    constexpr size_t kWords = sizeof(LogIndexHeader) / sizeof(uint32_t);
    // Other connections write the index while it is read: each word is read whole.
    const auto* words = const_cast<const uint32_t*>(static_cast<const volatile uint32_t*>(region));
    std::array<uint32_t, kWords> first{};
    std::array<uint32_t, kWords> second{};
    // The first copy's words are taken before any of the second's.
    for (size_t i = 0; i < kWords; ++i) first[i] = __atomic_load_n(&words[i], __ATOMIC_ACQUIRE);
    for (size_t i = 0; i < kWords; ++i) second[i] = __atomic_load_n(&words[kWords + i], __ATOMIC_RELAXED);
    if (first != second) return std::nullopt;
    LogIndexHeader header{};
    std::memcpy(&header, first.data(), sizeof header);
    if (header.written != 1 || header.layout != kLogIndexLayout) return std::nullopt;
    return header;
}

}  // namespace esql
