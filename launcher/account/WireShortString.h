// Public: the length-prefixed 8-bit string of wire records: one length byte, then a fixed
// capacity of ANSI bytes of which the first `length` are used. Plain data, no locking.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvane {

template <std::size_t Capacity>
struct TWireShortString {
    static_assert(Capacity > 0 && Capacity < 256);

    std::uint8_t Length = 0;
    char Chars[Capacity] = {};

    // The used bytes. A length byte beyond the capacity, as hostile input may carry, is
    // read as the capacity.
    std::string_view Text() const { return {Chars, std::min<std::size_t>(Length, Capacity)}; }

    // Stores text cut to the capacity in bytes (a caller that must not split a two-byte
    // character cuts before calling); unused bytes become zero.
    void Assign(std::string_view text) {
        const std::size_t length = std::min(text.size(), Capacity);
        std::fill(std::copy_n(text.data(), length, Chars), Chars + Capacity, '\0');
        Length = static_cast<std::uint8_t>(length);
    }
};

}  // namespace torvane
