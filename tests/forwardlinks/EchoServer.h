// Test helper: an echo server on 127.0.0.1 that serves every connection on a
// thread of its own. The destructor ends every connection and joins.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "tests/forwarding/LoopbackServer.h"

namespace morvex {

// Runs an echo target on loopback. The constructor opens the listener and starts an acceptor
// thread; for each accepted connection, that thread records the handle and starts a worker that
// sends back whatever it receives. Teardown order matters: stop accepting, shut down every
// connection, join the workers, and only then close the handles.
class EchoServer {
public:
    EchoServer() {
        listener_ = loopbackListener(port_, 64);
        acceptor_ = std::thread([this, listener = listener_] {
            for (;;) {
                const SocketHandle connection = acceptConnection(listener);
                // The acceptor exits only when acceptConnection returns kNoSocket, and the
                // destructor's join waits for that.
                if (connection == kNoSocket) return;
                std::lock_guard lock(lock_);
                connections_.push_back(connection);
                workers_.emplace_back([connection] { echo(connection); });
            }
        });
    }
    ~EchoServer() {
        interruptAccept(listener_);
        acceptor_.join();
        // Shutting both directions makes each blocked ReceiveSome return, so the joins that follow
        // can finish; closing waits until after the joins so no worker uses a closed handle.
        for (SocketHandle connection : connections_) shutdownBoth(connection);
        for (auto& worker : workers_) worker.join();
        for (SocketHandle& connection : connections_) closeSocket(connection);
        closeSocket(listener_);
    }
    uint16_t port() const { return port_; }

private:
    static void echo(SocketHandle connection) {
        std::vector<char> buffer(65536);
        for (;;) {
            const long n = platform::ReceiveSome(connection, buffer.data(), buffer.size());
            // The loop stops on peer close (n is 0), on an error (n is negative) or on a failed
            // send.
            if (n <= 0 || !sendAll(connection, buffer.data(), size_t(n))) return;
        }
    }

    SocketHandle listener_ = kNoSocket;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<SocketHandle> connections_;
    std::vector<std::thread> workers_;
};

}  // namespace morvex
