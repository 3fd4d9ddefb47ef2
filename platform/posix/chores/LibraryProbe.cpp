/*
 * Tells whether the dynamic loader can open a library by loading it and unloading it at once.
 */
#include "platform/chores/LibraryProbe.h"

#include <dlfcn.h>

namespace platform {

bool LibraryLoads(const std::string& nameOrPath) {
    void* probe = dlopen(nameOrPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (probe == nullptr) return false;
    dlclose(probe);
    return true;
}

}  // namespace platform
