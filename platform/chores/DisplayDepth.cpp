/*
 * Maps colour bits to stored bits: 24 gives 32, 12 gives 16.
 */
#include "platform/chores/Display.h"

namespace platform {

int BitsPerPixelOfDepth(int depth) {
    if (depth > 16) return 32;
    if (depth > 8) return 16;
    return depth;
}

}  // namespace platform
