// Internal to the login server simulator: the TCP side. One thread runs Run(); Stop() may be
// called from any thread or (on Linux) from a signal handler.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/Socket.h"
#include "sim/loginserver/LoginRequestHandler.h"
#include "sim/loginserver/LoginSimOptions.h"

namespace torvane::sim {

class TLoginSimServer {
public:
    // Binds and listens at once. Throws std::invalid_argument for an address outside
    // 127.0.0.0/8 and std::system_error when the socket cannot be set up.
    TLoginSimServer(const TLoginSimOptions& options, TLoginRequestHandler& handler);
    ~TLoginSimServer();
    TLoginSimServer(const TLoginSimServer&) = delete;
    TLoginSimServer& operator=(const TLoginSimServer&) = delete;

    std::uint16_t Port() const;

    // Serves connections until Stop().
    void Run();
    // Async-signal-safe on Linux.
    void Stop();

    // Input held while waiting for a frame's end; beyond it the held text is dropped.
    static constexpr std::size_t kMaxHeldInput = 64 * 1024;
    // Replies held for a client that does not read; beyond it the client is not read from.
    static constexpr std::size_t kMaxHeldOutput = 1024 * 1024;
    static constexpr std::size_t kMaxConnections = 64;

private:
    struct TConnection;
    using TClock = std::chrono::steady_clock;

    void Listen(const sockaddr_in& address);
    void CloseAll();
    void Accept();
    void ReadFrom(TConnection& connection);
    void WriteTo(TConnection& connection);
    void ReleaseDueReplies(TClock::time_point now);
    int PollTimeout(TClock::time_point now) const;

    TLoginSimOptions options_;
    TLoginRequestHandler& handler_;
    platform::SocketHandle listener_ = platform::kNoSocket;
    platform::SocketHandle wakeRead_ = platform::kNoSocket, wakeWrite_ = platform::kNoSocket;
    std::atomic<bool> stopping_{false};
    std::map<platform::SocketHandle, std::unique_ptr<TConnection>> connections_;  // by socket
};

}  // namespace torvane::sim
