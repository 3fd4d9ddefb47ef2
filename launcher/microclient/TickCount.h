#pragma once
// Internal. Tick differences, correct across one wrap of the 32-bit millisecond tick count.

#include <cstdint>

#include "launcher/imagelib/TickCount.h"

namespace torvane {

// Milliseconds from since to now.
inline std::uint32_t TicksSince(std::uint32_t since, std::uint32_t now = TickCount()) {
    return now - since;
}

}  // namespace torvane
