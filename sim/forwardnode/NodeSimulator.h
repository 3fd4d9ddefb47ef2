// A simulator of forwarding nodes for tests, benchmarks and the demo. It plays
// one or more nodes on loopback addresses: greets each channel link with a
// challenge, checks the login digest, attaches main announcements to
// sessions shared by all its nodes (so a stream survives a switch of main
// link, even to another node), sends tuning and rules, echoes probes and idle
// pings, and forwards every client connection to the rule's target address
// with the numbered, acknowledged stream of the library. Fault switches drop
// links, delay replies, refuse logins or main announcements and ban nodes.
//
// Thread safety: start, stop and the observers are safe from any thread; all
// socket work runs on the simulator's own engine thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forwarding/net/NumberPool.h"
#include "forwarding/net/Protocol.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketLink.h"
#include "forwarding/net/Tunables.h"
#include "forwarding/util/Result.h"
#include "sim/forwardnode/DelayedSender.h"

namespace torvane::sim {

struct SimRule {
    int32_t ruleId = 0;
    uint32_t listenIp = 0;  // the rule sent to the library
    uint16_t listenPort = 0;
    uint32_t targetIp = 0;  // where the simulator forwards its connections
    uint16_t targetPort = 0;
};

struct SimOptions {
    std::vector<uint32_t> nodes;  // addresses the nodes listen on
    uint16_t port = 300;
    std::vector<SimRule> rules;
    // What the login digest is checked against.
    int32_t instanceInfoId = 0;
    int32_t customerVer = 0;
    std::string secret;
    int32_t loginCheck = 0;
    std::string salt;
    std::array<uint16_t, morvex::wire::kTunableCount> tuning = morvex::kDefaultTunables;
    // Faults.
    int64_t dropAfterBytes = 0;  // a channel link is dropped once it received more (0: never)
    int delayMs = 0;             // greetings, login results and probe echoes are delayed
    int32_t refuseLogin = 0;     // a login result value sent instead of success (0: accept)
    std::string refusalText;
    bool refuseMain = false;
    std::vector<uint32_t> banOnAccept;  // ban list sent with each accepted main link
    bool dualMode = false;              // dual mode asked for with each accepted main link
};

class NodeSimulator {
public:
    explicit NodeSimulator(SimOptions options);
    ~NodeSimulator();
    NodeSimulator(const NodeSimulator&) = delete;
    NodeSimulator& operator=(const NodeSimulator&) = delete;

    // Starts the engine and one listener per node. Failure: the reason of the
    // first listener that could not be opened.
    morvex::Result start();
    void stop();

    // Drops the channel link that currently carries a session, if any.
    bool dropMainLink();

    int32_t acceptedMains() const { return acceptedMains_; }
    int32_t loginsSeen() const { return loginsSeen_; }
    int32_t channelsAccepted() const { return channelsAccepted_; }
    int32_t connectionsOpened() const { return connectionsOpened_; }

private:
    struct Channel;
    struct Connection;
    struct Session;
    class NodeListener;

    void acceptChannel(int fd, uint32_t nodeIp);
    void onChannelPacket(Channel& channel, const uint8_t* packet, size_t size);
    void onControl(Channel& channel, const uint8_t* packet, size_t size);
    void onLogin(Channel& channel, const uint8_t* packet);
    void onMainAnnouncement(Channel& channel, const uint8_t* packet);
    void acceptMain(Channel& channel, Session& session);
    void closeChannel(Channel& channel);
    void reply(Channel& channel, morvex::wire::Bytes message, bool delayed);

    // Per-connection forwarding (SimConnections.cpp).
    void onClientMessage(Channel& channel, const uint8_t* packet, size_t size);
    void onClientControl(Session& session, Connection* c, uint16_t clientId, const uint8_t* packet,
                         size_t size);
    void openConnection(Session& session, uint16_t clientId, int32_t ruleId);
    void onTargetData(Session& session, Connection& c, const uint8_t* bytes, int32_t size);
    void onTargetSent(Session& session, Connection& c);
    void deliverToTarget(Connection& c, const uint8_t* packet, size_t size);
    void resendFrom(Session& session, Connection& c, int32_t first);
    void acknowledge(Connection& c, int32_t value);
    void closeConnection(Session& session, Connection& c, bool tellLibrary);
    void sendOnSession(Session& session, const morvex::wire::Bytes& message);
    void resyncSession(Session& session);
    const SimRule* findRule(int32_t ruleId) const;
    morvex::SocketLink* newLink(int32_t bufferSize, bool packetMode, int fd);
    void releaseLink(morvex::SocketLink& link);

    SimOptions options_;
    morvex::SocketEngine engine_;
    morvex::NumberPool numbers_{10000, 9999};
    DelayedSender delayed_;
    std::recursive_mutex lock_;  // guards everything below
    std::vector<std::unique_ptr<NodeListener>> listeners_;
    std::vector<std::unique_ptr<morvex::SocketLink>> links_;  // kept until the simulator ends
    std::map<morvex::SocketLink*, std::unique_ptr<Channel>> channels_;
    std::map<int32_t, std::unique_ptr<Session>> sessions_;
    int32_t nextSession_ = 0;
    std::atomic<int32_t> acceptedMains_{0};
    std::atomic<int32_t> loginsSeen_{0};
    std::atomic<int32_t> channelsAccepted_{0};
    std::atomic<int32_t> connectionsOpened_{0};
};

}  // namespace torvane::sim
