// Checksums of values as both sides of a pair read them: each value in one canonical form, so
// that the engine's display forms of dates and numbers and the stored texts give the same sum.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace bench {

inline bool Digits(std::string_view v, size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

inline std::string Hex(uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
    return out;
}

// A value in one form whichever side read it: a date or timestamp, stored (YYYY-MM-DD) or in the
// engine's form (MM/DD/YYYY), as its digits from the year on; a number as its value; any other
// text as it is.
inline std::string Canonical(std::string_view v) {
    if (v.size() == 10 || v.size() == 19) {
        std::string date;
        if (v[4] == '-' && v[7] == '-' && Digits(v, 0, 4) && Digits(v, 5, 2) && Digits(v, 8, 2)) {
            date.append(v.substr(0, 4)).append(v.substr(5, 2)).append(v.substr(8, 2));
        } else if (v[2] == '/' && v[5] == '/' && Digits(v, 0, 2) && Digits(v, 3, 2) && Digits(v, 6, 4)) {
            date.append(v.substr(6, 4)).append(v.substr(0, 2)).append(v.substr(3, 2));
        }
        if (!date.empty() && v.size() == 19) {
            if (v[10] == ' ' && v[13] == ':' && v[16] == ':' && Digits(v, 11, 2) && Digits(v, 14, 2) && Digits(v, 17, 2))
                date.append(v.substr(11, 2)).append(v.substr(14, 2)).append(v.substr(17, 2));
            else
                date.clear();
        }
        if (!date.empty()) return "D" + date;
    }
    if (!v.empty() && ((v[0] >= '0' && v[0] <= '9') || v[0] == '-' || v[0] == '.')) {
        const std::string text(v);
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end == text.c_str() + text.size()) {
            // The value's bits: the same for every text of the same number, without printing it.
            uint64_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            return "N" + Hex(number == 0 ? 0 : bits);
        }
    }
    return "T" + std::string(v);
}

inline uint64_t Fnv(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;


// A checksum of rows of values, each value in its canonical form, in order.
class Digest {
public:
    void Add(std::string_view value) {
        m_hash = Fnv(Fnv(m_hash, Canonical(value)), "\x1f");
        ++m_values;
    }
    void EndRow() {
        m_hash = Fnv(m_hash, "\x1e");
        ++m_rows;
    }
    std::string Text() const {
        return std::to_string(m_rows) + " rows, " + std::to_string(m_values) + " values, checksum " + Hex(m_hash);
    }

private:
    uint64_t m_hash = kFnvStart;
    long long m_rows = 0;
    long long m_values = 0;
};

}  // namespace bench
