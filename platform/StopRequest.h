// Public. Requests from outside that a program stop in order, as a console service hears them.
#pragma once

#include <sys/types.h>

#include <functional>

namespace platform {

// Calls `onStop` on a thread of its own each time the process is asked to stop: SIGINT or
// SIGTERM on Linux; Ctrl+C, Ctrl+Break, the console's closing, or RequestStop on Windows.
// Call once, from main() before any other thread starts (on Linux the signals are blocked in
// every thread started after).
void WatchStopRequests(std::function<void()> onStop);

// Asks process `pid` to stop in the way WatchStopRequests hears: SIGTERM on Linux, the process's
// stop event on Windows. False when the request cannot be delivered.
bool RequestStop(pid_t pid);

}  // namespace platform
