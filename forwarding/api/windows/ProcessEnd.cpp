// On Windows a DLL's exit handlers run from its entry point at
// DLL_PROCESS_DETACH, under the loader lock and, at process exit, after every
// other thread has been ended wherever it was, possibly inside one of the
// library's locks. A stop there could wait forever: on the engine thread
// (whose end needs the loader lock), or on a lock a killed thread held. So no
// stop is registered: at process exit the system closes every socket itself.
// Instead the module is pinned: FreeLibrary never unmaps code that the
// library's detached threads are still running.
#include "forwarding/api/ProcessEnd.h"

#include <windows.h>

namespace morvex {

void holdUntilProcessEnds(void (*)()) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&holdUntilProcessEnds), &self);
}

}  // namespace morvex
