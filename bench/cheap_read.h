// The cheapest read of a statement's rows as the texts the engine gives them, the limit beside a
// pair that reads rows: the statement prepared once on a plain connection and stepped, each
// column's value read once, a text as SQLite holds it, a number's text written by the layer's own
// formatters (the engine's text of it; the fastest that give it), every text into a checksum and
// nothing else. Dates stay as stored: the engine's shown forms cost it more.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/harness.h"

namespace bench {

// A checksum of texts, eight bytes a step.
class CheapSum {
public:
    void Add(const char* text, size_t bytes) {
        uint64_t h = m_hash;
        for (; bytes >= 8; text += 8, bytes -= 8) {
            uint64_t word = 0;
            __builtin_memcpy(&word, text, 8);
            h = (h ^ word) * kMultiplier;
            h ^= h >> 29;
        }
        uint64_t tail = bytes;
        for (size_t i = 0; i < bytes; ++i) tail = (tail << 8) | static_cast<unsigned char>(text[i]);
        m_hash = ((h ^ tail) * kMultiplier) ^ (h >> 31);
    }
    uint64_t Value() const { return m_hash; }

private:
    static constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
    uint64_t m_hash = 0x2545f4914f6cdd1dull;
};

// Adds the texts of the row stmt stands on, its first columns columns, to sum; number has room
// for a number's text (esql::kNumberTextRoom bytes).
void AddCheapRow(sqlite3_stmt* stmt, int columns, CheapSum& sum, char* number);

// The limit's side. Each iteration steps through the statement: every row of it, or (position)
// every row up to the one whose id column holds the id, then that row and count - 1 rows after
// it. Its check reads the same rows again outside the timed run: the checksum of the run's last
// pass must be the data's; digest gives the pair's description of the data (the baseline's).
class CheapRead : public Side {
public:
    struct Position {
        int idColumn = -1;  // none: every row
        std::string id;
        int count = 0;
    };
    CheapRead(std::function<std::string(std::string& sql, Position& position)> setup,
              std::function<std::string(std::string& digest)> digest);
    ~CheapRead() override;

    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

private:
    // One pass into sum; the rows it read.
    long long Pass(CheapSum& sum);

    std::function<std::string(std::string&, Position&)> m_setup;
    std::function<std::string(std::string&)> m_digest;
    RawConnection m_raw;
    sqlite3_stmt* m_stmt = nullptr;
    Position m_position;
    std::vector<char> m_number;
    uint64_t m_runSum = 0;
};

}  // namespace bench
