#include "forwarding/api/ForwardingParts.h"

// The channel links, client links and monitors are not part of this build
// yet: the start reports that no channel link could be made.

namespace morvex {

void resetChannelState() {}

void startForwardingThreads() {}

Result createFirstChannelLinks() {
    return Result::failure("channel links are not available");
}

void closeAllForwarding() {}

}  // namespace morvex
