// Internal. Little-endian reads and writes of the library's wire and file formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex {

// Low byte first. Bytes 10 00 00 00 read as 16, and a top bit set gives a negative result.
inline int32_t readLe32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

inline uint16_t readLe16(const uint8_t* p) {
    // Bytes 34 12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Stores the two's-complement bits low byte first, so -1 becomes FF FF FF FF.
inline void writeLe32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Grows the vector by four bytes and writes them in place at the old end.
inline void appendLe32(std::vector<uint8_t>& out, int32_t value) {
    const size_t at = out.size();
    out.resize(at + 4);
    writeLe32(out.data() + at, value);
}

inline void appendLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

}  // namespace morvex
