#include "forwarding/util/LibraryState.h"

namespace morvex {

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

}  // namespace morvex
