// Public. A number that identifies the running process among those running at
// the same time; it stands where a window handle's number names per-run files.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t ProcessNumber();

}  // namespace platform
