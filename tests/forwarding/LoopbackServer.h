// Test helper: a TCP server on 127.0.0.1 with a port chosen by the system.
// Each accepted connection is handed to `serve` on the server's thread and
// closed afterwards. The destructor stops accepting and joins the thread.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace morvex {

// A socket bound to 127.0.0.1 on a port the system chooses; connections to
// it are refused until it listens.
inline int boundLoopbackSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

// A socket listening on 127.0.0.1 on a port the system chooses.
inline int loopbackListener(uint16_t& port, int backlog = 16) {
    const int fd = boundLoopbackSocket(port);
    ::listen(fd, backlog);
    return fd;
}

class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int fd)> serve) : serve_(std::move(serve)) {
        fd_ = loopbackListener(port_);
        thread_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) return;
                serve_(connection);
                ::close(connection);
            }
        });
    }
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }

    // A loopback port on which nothing listens (bound, then released).
    static uint16_t unusedPort() {
        LoopbackServer probe([](int) {});
        return probe.port();
    }

private:
    std::function<void(int)> serve_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Reads exactly `size` bytes unless the peer closes first.
inline std::vector<uint8_t> receiveExactly(int fd, size_t size) {
    std::vector<uint8_t> data(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, data.data() + got, size - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

inline void sendAll(int fd, const std::vector<uint8_t>& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace morvex
