// Public. Starting a program that outlives the launcher. Safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched on PATH) with `argv` in a session of its own, standard streams on
// /dev/null, never a child the caller must reap; at idle priority when asked, otherwise at
// normal priority (as far as the caller may raise it) whatever the caller runs at. Returns true
// once the program has been executed, false when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, bool idlePriority);

}  // namespace platform
