#include "forwarding/util/LibraryState.h"

namespace morvex {

// Never destroyed: the library's threads may still read it while the
// process's exit handlers run.
LibraryState& libraryState() {
    static LibraryState* state = new LibraryState();
    return *state;
}

}  // namespace morvex
