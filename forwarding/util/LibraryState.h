// Internal. The library's process-wide state, one instance shared by all
// threads. Every field is safe to read and write from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "forwarding/util/Signal.h"

namespace morvex {

struct LibraryState {
    std::atomic<bool> started{false};           // set by the first start, never cleared
    std::atomic<bool> stopped{false};           // set by the stop
    std::atomic<int32_t> startStatus{0};        // last status code 150 or 170 delivered
    std::atomic<int32_t> selfTest{0};           // 0 not finished, 1 succeeded, 2 failed
    std::atomic<int32_t> listenState{0};        // 1 once forwarding rules were applied
    std::atomic<int32_t> portConflictAlert{1};  // the alert is shown only while exactly 1
    std::atomic<bool> useLocalIpFile{true};
    std::atomic<bool> allowFirewallFix{true};
    Signal stopThreads;  // ends the monitor threads and the reclaimer
    Signal shutdown;     // no new channel links, no further start-up reports
    // Held while `shutdown` is tested and set together with the report that
    // goes with it, so only the first of simultaneous refusals is reported.
    std::mutex shutdownLock;
    // Held by the stop for its whole run and by the start while it checks
    // `stopped` and clears the stop flags: a stop always wins over a start.
    std::mutex lifecycleLock;
};

LibraryState& libraryState();

}  // namespace morvex
