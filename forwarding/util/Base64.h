// Internal. Base64 with the standard alphabet and "=" padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

std::string base64Encode(const uint8_t* data, size_t size);
inline std::string base64Encode(const std::vector<uint8_t>& data) {
    return base64Encode(data.data(), data.size());
}

// Returns nothing for text that is not Base64. ASCII white space (line ends of
// a fetched text) is skipped; padding must be complete and only at the end.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace morvex
