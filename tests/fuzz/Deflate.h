// zlib container of fuzz input, so that readers of compressed data see the input inside.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace torvane::fuzz {

inline std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input) {
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, input.data(), static_cast<uLong>(input.size()));
    packed.resize(size);
    return packed;
}

}  // namespace torvane::fuzz
