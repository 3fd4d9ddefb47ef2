// Test helper: a SocketLink on one end of a real loopback TCP connection,
// served by its own socket engine, with everything its callbacks report
// collected for the test. The test drives the other end (`peer`) directly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketLink.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {

// A connected pair of loopback TCP sockets.
inline std::pair<SocketHandle, SocketHandle> loopbackPair() {
    uint16_t port = 0;
    SocketHandle listener = loopbackListener(port, 1);
    const SocketHandle client = connectTcp(0x7F000001, port);
    const SocketHandle server = acceptConnection(listener);
    closeSocket(listener);
    return {client, server};
}

class LinkHarness {
public:
    LinkHarness(int32_t bufferSize, bool packetMode) {
        engine.start();
        auto [mine, theirs] = loopbackPair();
        peer = theirs;
        link = std::make_unique<SocketLink>(engine, bufferSize, packetMode);
        link->attachSocket(mine);
        link->onData = [this](SocketLink&, const uint8_t* data, int32_t size) {
            record([&] { packets.emplace_back(data, data + size); });
        };
        link->onSent = [this](SocketLink&, int64_t count) {
            record([&] { sent.push_back(count); });
        };
        link->onClose = [this](SocketLink& l, const CloseEvent& event) {
            // Closed before it is recorded, so a waiter that sees the event sees the link closed.
            l.shutdownClose();
            record([&] { closes.push_back(event); });
        };
        link->onConnected = [this](SocketLink&) { record([&] { ++connected; }); };
    }
    ~LinkHarness() {
        engine.stop();
        closeSocket(peer);
    }

    void registerAndResume() {
        engine.registerLink(link.get());
        link->resume();
    }

    // Waits (up to 10 s, so a broken engine fails instead of hanging) until
    // `done` holds under the harness lock.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }

    std::vector<std::vector<uint8_t>> packetsSeen() {
        std::lock_guard lock(mutex);
        return packets;
    }

    void peerSend(const std::vector<uint8_t>& bytes) { sendAll(peer, bytes.data(), bytes.size()); }

    SocketEngine engine;
    std::unique_ptr<SocketLink> link;
    SocketHandle peer = kNoSocket;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int64_t> sent;
    std::vector<CloseEvent> closes;
    int connected = 0;

private:
    void record(const std::function<void()>& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

// A packet: 32-bit little-endian length, then the payload.
inline std::vector<uint8_t> packet(const std::string& payload) {
    std::vector<uint8_t> p(4 + payload.size());
    const auto n = static_cast<uint32_t>(payload.size());
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
    p[2] = uint8_t(n >> 16);
    p[3] = uint8_t(n >> 24);
    std::copy(payload.begin(), payload.end(), p.begin() + 4);
    return p;
}

}  // namespace morvex
