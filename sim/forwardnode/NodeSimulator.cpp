/*
 * Implements the channel side of the node simulator. Each node address gets a listener, every
 * accepted connection becomes a channel greeted with a random challenge, and control packets drive
 * login, main announcement and the replies that follow. Channels, sessions and links share one
 * recursive mutex, taken by engine callbacks and public calls alike, so handlers that call each
 * other can lock again. A session outlives the channels that carry it.
 */
#include "sim/forwardnode/NodeSimulator.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "forwarding/net/ListenSever.h"
#include "forwarding/util/SocketOptions.h"
#include "sim/forwardnode/NodeWire.h"
#include "sim/forwardnode/SimState.h"

namespace torvane::sim {

using namespace morvex;
using namespace nodewire;

namespace {
constexpr int32_t kChannelBuffer = 32768;
}

// A node's listening socket: each accepted connection is a channel link.
class NodeSimulator::NodeListener : public ListenSever {
public:
    NodeListener(SocketEngine& engine, uint32_t ip, uint16_t port)
        : ListenSever(engine, 0, dottedAddress(ip), port), ip_(ip) {}
    uint32_t ip() const { return ip_; }

private:
    uint32_t ip_;
};

NodeSimulator::NodeSimulator(SimOptions options) : options_(std::move(options)) {}

NodeSimulator::~NodeSimulator() {
    stop();
}

Result NodeSimulator::start() {
    // The engine starts before any listener registers with it. A failing listener returns at once,
    // leaving those already opened in listeners_ for stop to close.
    if (Result r = engine_.start(); !r.ok) return r;
    std::lock_guard lock(lock_);
    for (uint32_t ip : options_.nodes) {
        auto listener = std::make_unique<NodeListener>(engine_, ip, options_.port);
        listener->keepAliveTime = 5000;
        if (Result r = listener->startListening(); !r.ok) return r;
        listener->onAccept = [this](ListenSever& l, int fd) {
            acceptChannel(fd, static_cast<NodeListener&>(l).ip());
        };
        engine_.registerListener(listener->socket(), listener.get());
        listeners_.push_back(std::move(listener));
    }
    return Result::success();
}

void NodeSimulator::stop() {
    engine_.stop();
    std::lock_guard lock(lock_);
    for (auto& listener : listeners_) listener->close();
    for (auto& link : links_) link->close();
}

SocketLink* NodeSimulator::newLink(int32_t bufferSize, bool packetMode, int fd) {
    // Each link needs a message number from the pool. With the pool exhausted, the accepted socket
    // is closed and no link is made.
    const auto number = numbers_.take();
    if (!number) {
        ::close(fd);
        return nullptr;
    }
    // Links live in links_ until the simulator ends, so a closed channel's link pointer stays
    // valid.
    links_.push_back(std::make_unique<SocketLink>(engine_, bufferSize, packetMode));
    SocketLink* link = links_.back().get();
    link->attachSocket(fd);
    link->messageNumber = *number;
    return link;
}

void NodeSimulator::releaseLink(SocketLink& link) {
    engine_.unregisterLink(&link);
    if (link.shutdownClose()) numbers_.give(link.messageNumber);
}

void NodeSimulator::acceptChannel(int fd, uint32_t nodeIp) {
    std::lock_guard lock(lock_);
    SocketLink* link = newLink(kChannelBuffer, true, fd);
    if (!link) return;
    auto channel = std::make_unique<Channel>();
    channel->link = link;
    channel->nodeIp = nodeIp;
    std::random_device random;
    // The challenge is random printable ASCII: 90 values starting at 33 ('!') end at 122 ('z').
    for (uint8_t& b : channel->challenge) b = static_cast<uint8_t>('!' + random() % 90);
    Channel* c = channel.get();
    // The callbacks capture the Channel pointer, which channels_ keeps even after the channel
    // closes.
    channels_[link] = std::move(channel);
    link->onData = [this, c](SocketLink&, const uint8_t* p, int32_t n) {
        onChannelPacket(*c, p, static_cast<size_t>(n));
    };
    link->onClose = [this, c](SocketLink&, const CloseEvent&) { closeChannel(*c); };
    ++channelsAccepted_;
    engine_.registerLink(link);
    link->resume();
    reply(*c, greeting(c->challenge), true);
}

void NodeSimulator::reply(Channel& channel, Bytes message, bool delayed) {
    // Only replies marked delayed wait, and only when the delay is positive. All others go out on
    // the link directly.
    if (delayed && options_.delayMs > 0)
        delayed_.send(channel.link, std::move(message), options_.delayMs);
    else
        channel.link->send(message.data(), message.size());
}

void NodeSimulator::closeChannel(Channel& channel) {
    std::lock_guard lock(lock_);
    // A channel closes once. Later close events, and packets through the closed flag, are ignored.
    if (channel.closed) return;
    channel.closed = true;
    for (auto& [id, session] : sessions_)
        if (session->main == &channel) session->main = nullptr;
    releaseLink(*channel.link);
}

bool NodeSimulator::dropMainLink() {
    std::lock_guard lock(lock_);
    for (auto& [id, session] : sessions_) {
        if (!session->main) continue;
        // The engine thread sees the hang-up and closes the channel.
        ::shutdown(session->main->link->socket(), SHUT_RDWR);
        return true;
    }
    return false;
}

void NodeSimulator::onChannelPacket(Channel& channel, const uint8_t* packet, size_t size) {
    std::lock_guard lock(lock_);
    if (channel.closed) return;
    channel.bytesReceived += static_cast<int64_t>(size);
    // Bytes are counted before the check, so the packet that crosses the limit closes the link
    // unprocessed. For example, with a limit of 1000 and 990 already counted, a 20-byte packet
    // brings the total to 1010.
    if (options_.dropAfterBytes > 0 && channel.bytesReceived > options_.dropAfterBytes) {
        channel.link->activeClose("dropped by the simulator");
        return;
    }
    if (size < kShortest) return;
    switch (typeOf(packet)) {
        case kControl:
            onControl(channel, packet, size);
            break;
        case kData:
        case kClient:
            onClientMessage(channel, packet, size);
            break;
        default:
            break;
    }
}

void NodeSimulator::onControl(Channel& channel, const uint8_t* packet, size_t size) {
    switch (subtypeOf(packet)) {
        case control::kLogin:
            if (size >= kLoginSize) onLogin(channel, packet);
            break;
        case control::kMainAnnouncement:
            if (size >= kMainAnnouncementSize && channel.loggedIn)
                onMainAnnouncement(channel, packet);
            break;
        case control::kProbe:
            if (size >= kProbeSize) reply(channel, Bytes(packet, packet + kProbeSize), true);
            break;
        case control::kIdlePing:
            // Idle pings are answered at once, even under the delay fault.
            reply(channel, bareControl(control::kIdlePing), false);
            break;
        case control::kNotMain:
            // The channel stops being main for every session it carried, but the sessions remain.
            for (auto& [id, session] : sessions_)
                if (session->main == &channel) session->main = nullptr;
            break;
        default:
            break;
    }
}

void NodeSimulator::onLogin(Channel& channel, const uint8_t* packet) {
    ++loginsSeen_;
    const std::string expected =
        loginDigest(options_.instanceInfoId, options_.customerVer, channel.nodeIp,
                    channel.challenge, options_.salt, options_.secret);
    // The login passes only if the digest bytes match the computed one and the address field
    // equals the node address the channel reached.
    const bool digestOk = std::string(reinterpret_cast<const char*>(packet) + kLoginDigestAt,
                                      kDigestSize) == expected &&
                          int32At(packet, kLoginAddressAt) == static_cast<int32_t>(channel.nodeIp);
    // A bad digest gives kLoginRefusedFirstKind even when refuseLogin is set. A good digest gives
    // refuseLogin's value if nonzero, otherwise success.
    int32_t result = options_.refuseLogin ? options_.refuseLogin : kLoginSucceeded;
    if (!digestOk) result = kLoginRefusedFirstKind;
    reply(channel, loginResult(result, options_.loginCheck, options_.refusalText), true);
    if (result != kLoginSucceeded) return;
    channel.loggedIn = true;
    reply(channel, tuning(options_.tuning), false);
}

void NodeSimulator::onMainAnnouncement(Channel& channel, const uint8_t* packet) {
    const int32_t announced = int32At(packet, kAnnouncedSessionAt);
    // With refuseMain set, every announcement, new or resumed, is refused with the announced id.
    if (options_.refuseMain) {
        reply(channel, mainResult(announced, false), false);
        return;
    }
    // Zero asks for a new session. Ids start at 1 and count up across all nodes, so a channel at
    // another node can announce an existing id.
    if (announced == 0) {
        auto session = std::make_unique<Session>();
        session->id = ++nextSession_;
        Session& s = *session;
        sessions_[s.id] = std::move(session);
        acceptMain(channel, s);
        return;
    }
    const auto it = sessions_.find(announced);
    if (it == sessions_.end()) {
        reply(channel, mainResult(announced, false), false);  // the cache is gone
        return;
    }
    acceptMain(channel, *it->second);
}

void NodeSimulator::acceptMain(Channel& channel, Session& session) {
    session.main = &channel;
    channel.sessionId = session.id;
    ++acceptedMains_;
    reply(channel, mainResult(session.id, true), false);
    std::vector<Rule> list;
    // Each rule is sent with its listen address only. The target address stays in the simulator.
    for (const SimRule& r : options_.rules) list.push_back({r.ruleId, r.listenIp, r.listenPort});
    reply(channel, rules(list), false);
    if (!options_.banOnAccept.empty())
        reply(channel, addressList(control::kBanList, options_.banOnAccept), false);
    if (options_.dualMode) reply(channel, dualMode(true), false);
    // resyncSession runs last, after all setup messages have been queued on the channel.
    resyncSession(session);
}

}  // namespace torvane::sim
