// Public. Whether a shared library loads, without keeping it. Safe from any thread.
#pragma once

#include <string>

namespace platform {

// Loads the library (a bare name is searched the system's way, a path is used as it is) and
// releases it again. True when it loaded.
bool LibraryLoads(const std::string& nameOrPath);

}  // namespace platform
