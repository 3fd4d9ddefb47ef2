// Test support: recorders of the login connection's outputs and a loopback peer that the
// launcher's side connects to.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/account/connection/LoginConnection.h"
#include "launcher/account/socket/uSocket.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane::test {

struct RecordingStatus : ILoginStatus {
    std::vector<std::pair<TMessageType, std::string>> printed;
    std::vector<bool> buttons;
    void Print(TMessageType type, const std::string& message) override {
        printed.emplace_back(type, message);
    }
    void EnableAccountButtons(bool enabled) override { buttons.push_back(enabled); }
};

struct RecordingReplies : ILoginReplyHandler {
    std::vector<std::pair<TMsgHeader, std::string>> replies;
    // Runs once, inside the next reply's handling, as a message box's nested event loop would.
    std::function<void()> duringNextReply;
    int depth = 0, deepest = 0;  // replies being handled at once, now and at most

    void HandleLoginReply(const TMsgHeader& header, std::string_view body) override {
        replies.emplace_back(header, std::string(body));
        deepest = std::max(deepest, ++depth);
        if (auto nested = std::exchange(duringNextReply, nullptr)) nested();
        --depth;
    }
};

// A server on a free loopback port that keeps what its one client sent and can answer.
struct LoopbackPeer {
    TuServerSocket server;
    std::string received;
    TuSocketConnection* client = nullptr;

    LoopbackPeer() {
        server.Events.OnConnect = [this](TuSocketConnection& c) { client = &c; };
        server.Events.OnDisconnect = [this](TuSocketConnection&) { client = nullptr; };
        server.Events.OnRead = [this](TuSocketConnection&, std::string_view bytes) {
            received.append(bytes);
        };
        server.Open("127.0.0.1", 0);
    }
    std::uint16_t Port() const { return server.Port(); }
};

}  // namespace torvane::test
