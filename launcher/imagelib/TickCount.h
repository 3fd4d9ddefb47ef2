// Public, header-only: a millisecond tick count that wraps at 2^32, safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace torvane {

inline std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace torvane
