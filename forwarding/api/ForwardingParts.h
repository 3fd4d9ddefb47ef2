// Internal. The steps of the start and the stop that belong to the channel
// links, client links and monitors. They run on the caller of morvexStart and
// morvexStop respectively.
#pragma once

#include "forwarding/util/Result.h"

namespace morvex {

// Main start step 1: resets the channel-link index counter and the
// refusal-shown mark.
void resetChannelState();
// Main start steps 4 and 5: the watchdog, probe and inactivity threads and the
// maintenance thread.
void startForwardingThreads();
// Main start step 8: two channel links per node group. The failure reason is
// appended to the start-failure report.
Result createFirstChannelLinks();
// Stop step 5: every listener, client link, primary and partner channel link.
void closeAllForwarding();

}  // namespace morvex
