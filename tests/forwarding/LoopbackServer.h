// Test helper: a TCP server on 127.0.0.1 with a port chosen by the system.
// Each accepted connection is handed to `serve` on the server's thread and
// closed afterwards. The destructor stops accepting and joins the thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "forwarding/util/SocketOptions.h"

namespace morvex {

// How a peer shuts its socket down (shutdown's second argument): the same
// numbers on every system.
constexpr int kStopSending = 1;
constexpr int kStopBoth = 2;

// A socket bound to 127.0.0.1 on a port the system chooses; connections to
// it are refused until it listens.
inline SocketHandle boundLoopbackSocket(uint16_t& port) {
    const SocketHandle socket = newStreamSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return socket;
}

// A socket listening on 127.0.0.1 on a port the system chooses.
inline SocketHandle loopbackListener(uint16_t& port, int backlog = 16) {
    const SocketHandle socket = boundLoopbackSocket(port);
    ::listen(socket, backlog);
    return socket;
}

class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(SocketHandle connection)> serve)
        : serve_(std::move(serve)) {
        listener_ = loopbackListener(port_);
        thread_ = std::thread([this, listener = listener_] {
            for (;;) {
                SocketHandle connection = acceptConnection(listener);
                if (connection == kNoSocket) return;
                serve_(connection);
                closeSocket(connection);
            }
        });
    }
    ~LoopbackServer() {
        interruptAccept(listener_);
        thread_.join();
        closeSocket(listener_);
    }
    uint16_t port() const { return port_; }

    // A loopback port on which nothing listens (bound, then released).
    static uint16_t unusedPort() {
        LoopbackServer probe([](SocketHandle) {});
        return probe.port();
    }

private:
    std::function<void(SocketHandle)> serve_;
    SocketHandle listener_ = kNoSocket;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Reads exactly `size` bytes unless the peer closes first.
inline std::vector<uint8_t> receiveExactly(SocketHandle socket, size_t size) {
    std::vector<uint8_t> data(size);
    size_t got = 0;
    while (got < size) {
        const long n =
            platform::ReceiveSome(socket, reinterpret_cast<char*>(data.data()) + got, size - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

inline void sendAll(SocketHandle socket, const std::vector<uint8_t>& data) {
    sendAll(socket, data.data(), data.size());
}

}  // namespace morvex
