// Internal to common/. Bytes as upper-case hexadecimal text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace torvane {

inline std::string UpperHexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

}  // namespace torvane
