// Internal. The monitor: the delay of each channel link measured by probes,
// the watchdog of the main link's silence, the latency monitor that closes
// slow links and promotes the fastest logged-in link, and the idle check of
// the client links. Each thread ends at its next pass after stopThreads.
#pragma once

#include <cstdint>
#include <vector>

#include "forwarding/net/ChannelLink.h"

namespace morvex {

inline constexpr int64_t kScoreCeiling = 10000;

// The delay by state (connecting: time so far; greeted: time to the greeting;
// logged in or main: the probes' measure); stored in the link.
int64_t currentDelay(ChannelLink& link, int64_t now);
int64_t score(ChannelLink& link, int64_t now);

void sendProbe(ChannelLink& link, int32_t sessionId, int64_t now);
// The node's echo of a probe; one with a stale number is ignored.
void probeReply(ChannelLink& link, const uint8_t* packet);

void mainLinkWatch(int64_t now);
// Closes every link whose delay is above the threshold (closeReason 2) and
// returns the logged-in link of lowest score below the ceiling (the first of
// equals), or none.
ChannelLink* closeSlowLinks(const std::vector<ChannelLink*>& primaries, int64_t now);
// Whether a link of `bestScore` should take over from the main link.
bool beatsMain(int64_t bestScore, int64_t mainScore, int32_t margin);
void latencyMonitor(int64_t now);

// Starts the watchdog (20 ms), probe (tunable period) and inactivity (2000 ms) threads.
void startMonitorThreads();

}  // namespace morvex
