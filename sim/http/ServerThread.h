// Runs the loop of a bound cpp-httplib server on a thread of its own.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace torvane::sim {

// Starts the loop of `server` (already bound) and returns its thread once the loop runs: the
// server's stop() is lost when it comes before that, and the loop would then never end.
inline std::thread StartServerThread(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread;
}

}  // namespace torvane::sim
