// Public. Shared libraries loaded at run time: through the dynamic loader on Linux (".so"),
// LoadLibrary on Windows (".dll"). Safe from any thread.
#pragma once

#include <string>

namespace platform {

// Loads a library; a bare name is searched the system's way, a path (UTF-8) is used as it is.
// nullptr when it does not load. A library stays loaded until the process ends.
void* LoadSharedLibrary(const std::string& nameOrPath);

// The address of the symbol exported under `name`, nullptr when there is none.
void* FindLibrarySymbol(void* library, const char* name);

}  // namespace platform
