// Internal to the simulator: its channels, sessions and connections.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "sim/forwardnode/NodeSimulator.h"
#include "sim/forwardnode/NodeWire.h"

namespace torvane::sim {

struct NodeSimulator::Channel {
    morvex::SocketLink* link = nullptr;
    uint32_t nodeIp = 0;
    std::array<uint8_t, nodewire::kChallengeSize> challenge{};
    bool loggedIn = false;
    bool closed = false;
    int64_t bytesReceived = 0;
    int32_t sessionId = 0;  // the session it carries or carried
};

// One client connection, forwarded to its target.
struct NodeSimulator::Connection {
    uint16_t clientId = 0;
    morvex::SocketLink* target = nullptr;
    int32_t sendSeq = 0;  // last packet sent to the library
    int32_t acked = 0;
    int32_t recvSeq = 0;  // last packet taken from the library
    int32_t ackSent = 0;
    std::deque<morvex::wire::Bytes> kept;
};

// Node-side state a main link attaches to: it outlives its channels.
struct NodeSimulator::Session {
    int32_t id = 0;
    Channel* main = nullptr;
    std::map<uint16_t, std::unique_ptr<Connection>> connections;
};

}  // namespace torvane::sim
