// Internal. The monitor: the delay of each channel link measured by probes,
// the watchdog of the main link's silence, the latency monitor that closes
// slow links and promotes the fastest logged-in link, and the idle check of
// the client links. Each thread ends at its next pass after stopThreads.
#pragma once

#include <cstdint>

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
void latencyMonitor(int64_t now);

// Starts the watchdog (20 ms), probe (tunable period) and inactivity (2000 ms) threads.
void startMonitorThreads();

}  // namespace morvex
