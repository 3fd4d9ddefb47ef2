// Internal. The library clock: milliseconds since the process started (more
// exactly, since the library was loaded). Safe from any thread.
#pragma once

#include <cstdint>

namespace morvex {

int64_t libraryClock();

}  // namespace morvex
