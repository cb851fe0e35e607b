#pragma once
// Byte vectors written as lists of small integers, for byte-level expectations.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ovtest {

inline std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

}  // namespace ovtest
