/*
 * Hands out the one process-wide state, created on first call.
 */
#include "launcher/core/app/LauncherState.h"

namespace torvane {

TLauncherState& LauncherState() {
    static TLauncherState state;
    return state;
}

}  // namespace torvane
