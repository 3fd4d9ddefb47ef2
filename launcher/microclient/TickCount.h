#pragma once
// Internal. A millisecond tick count that wraps at 2^32, compared by unsigned difference.

#include <chrono>
#include <cstdint>

namespace torvane {

inline std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Milliseconds from since to now, correct across one wrap.
inline std::uint32_t TicksSince(std::uint32_t since, std::uint32_t now = TickCount()) {
    return now - since;
}

}  // namespace torvane
