#pragma once
// Internal. The pause before retrying a failed download: 100 ms after the first failure,
// doubling up to 5 s, so that a failing site is not hammered by the workers.

#include <algorithm>
#include <cstdint>

namespace torvane {

inline constexpr std::uint32_t kFirstRetryDelayMs = 100;
inline constexpr std::uint32_t kMaxRetryDelayMs = 5000;

// The wait before the next attempt after failCount failed ones.
constexpr std::uint32_t RetryDelayMs(std::uint16_t failCount) {
    const unsigned doublings = std::min<unsigned>(failCount > 0 ? failCount - 1u : 0u, 16u);
    return std::min<std::uint32_t>(kFirstRetryDelayMs << doublings, kMaxRetryDelayMs);
}

}  // namespace torvane
