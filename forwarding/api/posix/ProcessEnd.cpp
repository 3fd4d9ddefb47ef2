// An exit handler registered from the library runs at exit() and also when the
// library is unloaded, before the code goes: the stop ends the threads first.
#include "forwarding/api/ProcessEnd.h"

#include <cstdlib>

namespace morvex {

void holdUntilProcessEnds(void (*stop)()) {
    std::atexit(stop);
}

}  // namespace morvex
