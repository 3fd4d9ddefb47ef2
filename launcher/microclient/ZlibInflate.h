#pragma once
// Internal. Inflates one zlib stream (RFC 1950) held in memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace torvane {

// Throws std::runtime_error for data that is not one complete zlib stream or that inflates
// to more than maxSize bytes.
std::string InflateZlib(std::string_view data, std::size_t maxSize);

}  // namespace torvane
