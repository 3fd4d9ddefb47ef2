// Internal. The diagnostic service: a listener on 127.0.0.1 (port 2143 by
// default) served by one thread, one connection at a time. It is also the
// target of the loopback self-test. start and close are safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Socket.h"

namespace morvex {

class DiagnosticService {
public:
    // Serves one accepted connection and closes it. The default receives once
    // (at most 100 bytes) and closes.
    using Server = std::function<void(platform::SocketHandle connection)>;

    explicit DiagnosticService(uint16_t port);
    ~DiagnosticService();

    // Notes the start time and starts the thread: it binds (retrying every
    // 3000 ms while the port is taken), listens with a backlog of 5 and serves
    // connections until close. A second start does nothing.
    void start(Server server = {});
    // Closes the listening socket (or ends the bind retries); the thread then ends.
    void close();

    // Local time of the start, "2020-5-9 8:3:7 51234" (library clock last).
    const std::string& startTime() const { return startTime_; }
    bool listening() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    uint16_t port_;
    std::string startTime_;
};

// "year-month-day hour:minute:second clock", numbers without leading zeros.
std::string diagnosticTimestamp();

// The port of the library's service and of the self-test: the build setting,
// unless changed (by tests) before the start.
std::atomic<uint16_t>& diagnosticPort();

// The library's service on the diagnostic port.
DiagnosticService& diagnostics();

}  // namespace morvex
