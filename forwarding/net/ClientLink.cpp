/*
 * Turns a local connection's bytes into numbered data packets for the node and writes the node's
 * in-order packets to the local socket. Up to 40 sent packets are kept for resending, and reading
 * pauses while 40 are unacknowledged; node acknowledgements, resend requests, positions and
 * restarts move the counters. The window lock guards every counter and the kept packets. Messages
 * for the node are built under the lock but sent after it is released. Idle checks either ask the
 * node again or close the link.
 */
#include "forwarding/net/ClientLink.h"

#include "forwarding/util/Clock.h"

namespace morvex {

using namespace wire;

// lastActivity starts at construction, so a link that never hears from the node is timed from its
// creation.
ClientLink::ClientLink(SocketEngine& engine, int32_t rule, std::function<void(const Bytes&)> toNode)
    : SocketLink(engine, kBufferSize, false),
      ruleId(rule),
      lastActivity(libraryClock()),
      toNode_(std::move(toNode)) {
    maxUnsentBytes = kMaxUnsentBytes;
}

// Example: sendSeq_ 45 and acked_ 5 leave 40 in flight, which is not below 40, so the window is
// shut.
bool ClientLink::windowOpen() const {
    return sendSeq_ - acked_ < kWindow;
}

void ClientLink::sendData(const uint8_t* bytes, int32_t size) {
    Bytes restart;
    Bytes packet;
    bool pause = false;
    {
        std::lock_guard lock(windowLock_);
        // At the limit a restart message goes out and numbering restarts at zero, so the next
        // packet is number 1; the restart is sent before it.
        if (sendSeq_ >= kSequenceLimit) {
            restart = clientControl(client::kRestart, clientId, sendSeq_);
            sendSeq_ = acked_ = 0;
            sentPackets_.clear();
        }
        ++sendSeq_;
        // Each data packet also carries deliveredSeq_ as an acknowledgement, which is why ackSent_
        // catches up here.
        packet = data(clientId, sendSeq_, deliveredSeq_, bytes, static_cast<size_t>(size));
        // Dropping the oldest keeps at most 40 packets, the same as the window.
        if (sentPackets_.size() == kWindow) sentPackets_.pop_front();
        sentPackets_.push_back(packet);
        ackSent_ = deliveredSeq_;
        pause = !windowOpen();
    }
    if (!restart.empty()) sendToNode(restart);
    sendToNode(packet);
    // Reading stops after the send when this packet filled the window; resume reopens it.
    if (pause) pauseReading();
}

void ClientLink::deliver(const uint8_t* packet, size_t size) {
    const int32_t number = int32At(packet, kDataNumberAt);
    {
        std::lock_guard lock(windowLock_);
        // Only the exact next number is taken; duplicates, gaps and packets after the close are
        // dropped unacknowledged.
        if (closed() || number != recvSeq_ + 1) return;
        recvSeq_ = number;
    }
    lastActivity = libraryClock();
    ackUpdate(int32At(packet, kDataAckAt));
    send(packet + kDataPayloadAt, size - kDataPayloadAt);
    // The acknowledgement just read may have reopened the window.
    resume();
}

void ClientLink::openResult(bool succeeded) {
    if (!succeeded) {
        activeClose("服务器端创建连接失败，关闭连接");
        return;
    }
    state = kOpen;
    lastActivity = libraryClock();
    resume();
}

void ClientLink::resendFrom(int32_t first) {
    std::vector<Bytes> resend;
    Bytes position;
    {
        std::lock_guard lock(windowLock_);
        // A request at or below the acknowledged point needs nothing. One beyond the last sent
        // number gets a position message instead of data.
        if (first <= acked_) return;
        if (first > sendSeq_) {
            position = clientControl(client::kPosition, clientId, sendSeq_);
        } else {
            // Example: acked_ 10, sendSeq_ 20, first 15: kept packets 15 to 20 are resent and the
            // acknowledgement moves to 14.
            for (const Bytes& p : sentPackets_)
                if (int32At(p.data(), kDataNumberAt) >= first) resend.push_back(p);
        }
    }
    lastActivity = libraryClock();
    if (!position.empty()) sendToNode(position);
    for (const Bytes& p : resend) sendToNode(p);
    acknowledged(first - 1);
}

void ClientLink::touch(int32_t position) {
    // The node confirms it holds everything received here, which counts as activity.
    if (position == recvSeq()) lastActivity = libraryClock();
}

void ClientLink::restartNumbering() {
    {
        std::lock_guard lock(windowLock_);
        // The node restarted its numbering, so its next packet, number 1, must be accepted.
        recvSeq_ = deliveredSeq_ = ackSent_ = 0;
    }
    lastActivity = libraryClock();
    resume();
}

void ClientLink::ackUpdate(int32_t value) {
    std::lock_guard lock(windowLock_);
    // Only a forward move under 10000 counts. Example: acked_ 100 ignores 90 and 20000 but takes
    // 150.
    if (value > acked_ && value - acked_ < kResendRange) acked_ = value;
}

void ClientLink::acknowledged(int32_t value) {
    ackUpdate(value);
    resume();
}

void ClientLink::resume() {
    {
        std::lock_guard lock(windowLock_);
        if (!windowOpen()) return;
    }
    SocketLink::resume();
}

void ClientLink::onLocalSent() {
    Bytes ack;
    {
        std::lock_guard lock(windowLock_);
        deliveredSeq_ = recvSeq_;
        // Example: ackSent_ 10 and 14 delivered sends nothing; at 15 an acknowledgement goes out.
        if (deliveredSeq_ - ackSent_ < kAckStep) return;
        ack = clientControl(client::kAck, clientId, deliveredSeq_);
        ackSent_ = deliveredSeq_;
    }
    sendToNode(ack);
}

void ClientLink::continueNumberingAfter(int32_t last) {
    std::lock_guard lock(windowLock_);
    sendSeq_ = acked_ = last;
    sentPackets_.clear();
}

void ClientLink::resync() {
    // While opening, the open request is repeated; otherwise the node is asked to resend
    // everything after the last number received.
    if (state == kOpening) {
        sendToNode(openRequest(clientId, ruleId));
        return;
    }
    sendToNode(clientControl(client::kResend, clientId, recvSeq()));
}

void ClientLink::checkIdle(int64_t now, int32_t resyncMs, int32_t closeMs) {
    const int64_t idle = now - lastActivity;
    // Closing is checked first, so a link idle past both limits closes instead of resyncing.
    if (idle >= closeMs)
        activeClose("服务器端超过规定的时间未活动，关闭连接。");
    else if (idle >= resyncMs)
        resync();
}

int32_t ClientLink::sendSeq() const {
    std::lock_guard lock(windowLock_);
    return sendSeq_;
}

int32_t ClientLink::acked() const {
    std::lock_guard lock(windowLock_);
    return acked_;
}

int32_t ClientLink::recvSeq() const {
    std::lock_guard lock(windowLock_);
    return recvSeq_;
}

int32_t ClientLink::deliveredSeq() const {
    std::lock_guard lock(windowLock_);
    return deliveredSeq_;
}

size_t ClientLink::keptPackets() const {
    std::lock_guard lock(windowLock_);
    return sentPackets_.size();
}

}  // namespace morvex
