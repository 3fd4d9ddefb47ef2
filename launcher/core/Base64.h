// Internal to torvane_core: standard Base64 (RFC 4648 alphabet, "=" padding).
// Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class TBase64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns 4 * ceil(n / 3) characters.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Strict: accepts only whole 4-character groups of the standard alphabet, "=" only
// as the last one or two characters, and zero bits in the unused part of the last
// character; throws TBase64Error otherwise.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

}  // namespace torvane
