// Archive bytes written by hand from the layout, for entries the writer would never make.
#pragma once
#include <cstdint>
#include <string>

namespace abtest {

// Big-endian bytes of a value.
inline std::string BigEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// An archive of one entry named name of the stream type whose header declares declared bytes,
// followed by data (for a zlib type, the data's length is the compressed size).
inline std::string OneEntryArchive(uint32_t type, uint32_t declared, const std::string& data,
                                   const std::string& name = "e.txt") {
    std::string bytes = "KMQZ" + BigEndian(3, 2) + BigEndian(1, 4) + BigEndian(declared, 4);
    bytes += BigEndian(static_cast<uint32_t>(name.size()), 2) + name + BigEndian(type, 4);
    if (type == 1) bytes += BigEndian(0, 4);
    if (type != 0) bytes += BigEndian(static_cast<uint32_t>(data.size()), 4);
    return bytes + BigEndian(declared, 4) + data;
}

}  // namespace abtest
