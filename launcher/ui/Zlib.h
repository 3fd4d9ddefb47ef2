// Public. zlib-container compression of whole buffers. Safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace torvane {

class ZlibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deflate in the zlib container at the default level.
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data);
// Throws ZlibError for damaged or truncated input, trailing bytes, or output beyond `limit`.
std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> data,
                                         std::size_t limit = 256u << 20);

}  // namespace torvane
