// The simulator's side of the per-connection stream: open, data with the
// 40-packet window, acknowledgements, resends, positions and closes.
#include <climits>

#include "forwarding/util/SocketOptions.h"
#include "sim/forwardnode/NodeWire.h"
#include "sim/forwardnode/SimState.h"

namespace torvane::sim {

using namespace morvex;
using namespace nodewire;

namespace {
// A data packet must fit the library's channel buffer (32768 bytes with the
// length field): the payload of one read stays below 32768 - 4 - 15.
constexpr int32_t kTargetBuffer = 32000;
// Caps how many sent packets may be unacknowledged, and also how many sent packets are kept for
// resending.
constexpr size_t kWindow = 40;
// An acknowledgement is sent only once at least this many packets taken from the library have gone
// unacknowledged.
constexpr int32_t kAckStep = 5;

// Given to connectTcp to set up each new target socket.
void noDelay(int fd) {
    setNoDelay(fd, true);
}
}  // namespace

void NodeSimulator::sendOnSession(Session& session, const Bytes& message) {
    // Without a main channel the message is dropped, not queued.
    if (session.main) session.main->link->send(message.data(), message.size());
}

// After an accepted main announcement: ask the library for what the node
// misses, and tell it what the node has sent.
void NodeSimulator::resyncSession(Session& session) {
    // Asks for everything after the last packet taken, and reports the last packet sent so the
    // library can ask for what it misses.
    for (auto& [id, c] : session.connections) {
        sendOnSession(session, clientControl(client::kResend, id, c->recvSeq));
        sendOnSession(session, clientControl(client::kPosition, id, c->sendSeq));
    }
}

const SimRule* NodeSimulator::findRule(int32_t ruleId) const {
    // Linear search, so with duplicate ids the first rule listed wins.
    for (const SimRule& rule : options_.rules)
        if (rule.ruleId == ruleId) return &rule;
    return nullptr;
}

void NodeSimulator::onClientMessage(Channel& channel, const uint8_t* packet, size_t size) {
    const auto it = sessions_.find(channel.sessionId);
    if (it == sessions_.end()) return;
    Session& session = *it->second;
    const bool data = typeOf(packet) == kData;
    // Data needs its 15 header bytes, and every other client message needs at least the 8 of a
    // close; longer messages are checked in onClientControl.
    if (size < (data ? kDataPayloadAt : kCloseSize)) return;
    const uint16_t clientId = clientIdOf(packet);
    const auto found = session.connections.find(clientId);
    Connection* c = found == session.connections.end() ? nullptr : found->second.get();
    // Data for an unknown client id is answered with a close instead of being forwarded.
    if (data) {
        if (c)
            deliverToTarget(*c, packet, size);
        else
            sendOnSession(session, clientClose(clientId));
        return;
    }
    onClientControl(session, c, clientId, packet, size);
}

void NodeSimulator::onClientControl(Session& session, Connection* c, uint16_t clientId,
                                    const uint8_t* packet, size_t size) {
    const uint8_t subtype = subtypeOf(packet);
    if (subtype == client::kClose) {
        // A close for an unknown id is ignored; a known connection is closed without echoing a
        // close back.
        if (c) closeConnection(session, *c, false);
        return;
    }
    if (size < kClientControlSize) return;
    if (subtype == client::kOpen) {
        if (size < kOpenRequestSize) return;
        // A repeated open for a live client id is answered as a success, and no second target is
        // opened.
        if (c)
            sendOnSession(session, openResult(clientId, true));
        else
            openConnection(session, clientId, int32At(packet, kOpenRuleAt));
        return;
    }
    // Every other subtype for an unknown client id gets a close.
    if (!c) {
        sendOnSession(session, clientClose(clientId));
        return;
    }
    const int32_t value = int32At(packet, kClientValueAt);
    switch (subtype) {
        case client::kResend:
            // A resend of value asks for every packet after it; the guard stops value + 1 from
            // overflowing at INT_MAX.
            if (value < INT_MAX) resendFrom(session, *c, value + 1);
            break;
        case client::kPosition:
            // The library reports its last packet sent. With recvSeq 10 and value 13, the request
            // for 10 makes the library resend 11 to 13.
            if (value > c->recvSeq)
                sendOnSession(session, clientControl(client::kResend, clientId, c->recvSeq));
            break;
        case client::kRestart:
            // The next data number accepted is 1 again.
            c->recvSeq = c->ackSent = 0;
            break;
        case client::kAck:
            acknowledge(*c, value);
            break;
        default:
            break;
    }
}

void NodeSimulator::openConnection(Session& session, uint16_t clientId, int32_t ruleId) {
    const SimRule* rule = findRule(ruleId);
    // An unknown rule and a failed connect both lead to a failed open result.
    const int fd = rule ? connectTcp(rule->targetIp, rule->targetPort, noDelay) : -1;
    SocketLink* target = fd >= 0 ? newLink(kTargetBuffer, false, fd) : nullptr;
    if (!target) {
        sendOnSession(session, openResult(clientId, false));
        return;
    }
    auto connection = std::make_unique<Connection>();
    Connection* c = connection.get();
    c->clientId = clientId;
    c->target = target;
    session.connections[clientId] = std::move(connection);
    // Target events find their connection again: it may have closed meanwhile.
    auto withConnection = [this, sessionId = session.id, clientId, c](auto action) {
        std::lock_guard lock(lock_);
        const auto s = sessions_.find(sessionId);
        if (s == sessions_.end()) return;
        const auto it = s->second->connections.find(clientId);
        if (it != s->second->connections.end() && it->second.get() == c) action(*s->second, *c);
    };
    target->onData = [withConnection, this](SocketLink&, const uint8_t* bytes, int32_t n) {
        withConnection([&](Session& s, Connection& conn) { onTargetData(s, conn, bytes, n); });
    };
    target->onSent = [withConnection, this](SocketLink&, int64_t) {
        withConnection([&](Session& s, Connection& conn) { onTargetSent(s, conn); });
    };
    target->onClose = [withConnection, this](SocketLink& link, const CloseEvent&) {
        withConnection([&](Session& s, Connection& conn) { closeConnection(s, conn, true); });
        releaseLink(link);
    };
    engine_.registerLink(target);
    ++connectionsOpened_;
    // Reading resumes only after the open result is sent, so the library sees success before the
    // first data packet.
    sendOnSession(session, openResult(clientId, true));
    target->resume();
}

void NodeSimulator::onTargetData(Session& session, Connection& c, const uint8_t* bytes, int32_t n) {
    // Numbering starts at 1, so the first read after an open is packet 1.
    ++c.sendSeq;
    Bytes packet = data(c.clientId, c.sendSeq, c.recvSeq, bytes, static_cast<size_t>(n));
    // Only the last 40 packets are kept, so older ones can no longer be resent.
    if (c.kept.size() == kWindow) c.kept.pop_front();
    c.kept.push_back(packet);
    // Each data packet carries recvSeq as its acknowledgement, so it restarts the kAckStep count.
    c.ackSent = c.recvSeq;
    sendOnSession(session, packet);
    // With acked 0, sending packet 40 makes the difference 40, and reading pauses until an
    // acknowledgement brings it below 40.
    if (c.sendSeq - c.acked >= static_cast<int32_t>(kWindow)) c.target->pauseReading();
}

void NodeSimulator::onTargetSent(Session& session, Connection& c) {
    if (c.recvSeq - c.ackSent < kAckStep) return;
    c.ackSent = c.recvSeq;
    sendOnSession(session, clientControl(client::kAck, c.clientId, c.recvSeq));
}

void NodeSimulator::deliverToTarget(Connection& c, const uint8_t* packet, size_t size) {
    // Duplicate or out-of-order numbers are dropped without a reply; a later position message
    // triggers the resend.
    if (int32At(packet, kDataNumberAt) != c.recvSeq + 1) return;
    c.recvSeq = int32At(packet, kDataNumberAt);
    // The acknowledgement piggybacked on the data may reopen the window.
    acknowledge(c, int32At(packet, kDataAckAt));
    c.target->send(packet + kDataPayloadAt, size - kDataPayloadAt);
}

void NodeSimulator::resendFrom(Session& session, Connection& c, int32_t first) {
    // A request beyond the last packet sent is answered with this side's position.
    if (first > c.sendSeq) {
        sendOnSession(session, clientControl(client::kPosition, c.clientId, c.sendSeq));
        return;
    }
    for (const Bytes& p : c.kept)
        if (int32At(p.data(), kDataNumberAt) >= first) sendOnSession(session, p);
}

void NodeSimulator::acknowledge(Connection& c, int32_t value) {
    // Acknowledgements that are stale or beyond sendSeq are ignored, so acked only grows.
    if (value > c.acked && value <= c.sendSeq) c.acked = value;
    if (c.sendSeq - c.acked < static_cast<int32_t>(kWindow)) c.target->resume();
}

void NodeSimulator::closeConnection(Session& session, Connection& c, bool tellLibrary) {
    const uint16_t clientId = c.clientId;
    SocketLink* target = c.target;
    // Erasing destroys the Connection, which is why clientId and target are copied first.
    session.connections.erase(clientId);  // `c` is gone from here on
    releaseLink(*target);
    if (tellLibrary) sendOnSession(session, clientClose(clientId));
}

}  // namespace torvane::sim
