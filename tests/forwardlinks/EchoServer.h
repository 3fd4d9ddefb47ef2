// Test helper: an echo server on 127.0.0.1 that serves every connection on a
// thread of its own. The destructor ends every connection and joins.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/forwarding/LoopbackServer.h"

namespace morvex {

class EchoServer {
public:
    EchoServer() {
        fd_ = loopbackListener(port_, 64);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) return;
                std::lock_guard lock(lock_);
                connections_.push_back(connection);
                workers_.emplace_back([connection] { echo(connection); });
            }
        });
    }
    ~EchoServer() {
        ::shutdown(fd_, SHUT_RDWR);
        acceptor_.join();
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
        for (auto& worker : workers_) worker.join();
        for (int fd : connections_) ::close(fd);
        ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    static void echo(int fd) {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) return;
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t w = ::send(fd, buffer.data() + sent, size_t(n - sent), MSG_NOSIGNAL);
                if (w <= 0) return;
                sent += w;
            }
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
};

}  // namespace morvex
