// Desktop Linux has no firewall rule of the kind the batch adds: nothing there
// blocks loopback connections, so the fix has nothing to repair.
#include "forwarding/diag/FirewallCheck.h"

namespace morvex {

Result firewallFix() {
    return Result::success();
}

}  // namespace morvex
