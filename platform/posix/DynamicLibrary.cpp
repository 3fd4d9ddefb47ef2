/*
 * Loads shared libraries and looks up symbols through dlopen and dlsym.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

void* LoadSharedLibrary(const std::string& nameOrPath) {
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of the global lookup.
    return dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(void* library, const char* name) {
    // A null library yields null and is never passed to dlsym.
    return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace platform
