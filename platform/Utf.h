// Internal to platform/. The UTF-8 decoding step shared by the strict and the
// lenient conversions and by the code page conversion's error reports.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::detail {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the code point starting at text[pos] and advances pos past it.
// On an invalid or truncated sequence returns kInvalidCodePoint and advances pos by one byte.
// REQUIRES: pos < text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform::detail
