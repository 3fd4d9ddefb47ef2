// Internal. ClientLink: one connection a local program made to a rule's
// listener, carried over the main link as numbered data packets that the node
// acknowledges. The last 40 packets sent are kept for resending, and the
// local socket is not read while 40 packets are unacknowledged.
//
// Thread safety: everything runs on the engine thread except resync and
// checkIdle (inactivity thread); the numbering is guarded by the link's own
// window lock, which is never held while calling out.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "forwarding/net/Protocol.h"
#include "forwarding/net/SocketLink.h"

namespace morvex {

class ClientLink : public SocketLink {
public:
    static constexpr int32_t kBufferSize = 8145;
    static constexpr int32_t kWindow = 40;
    static constexpr int32_t kAckStep = 5;
    static constexpr int32_t kResendRange = 10000;
    static constexpr int32_t kSequenceLimit = 2100000000;
    // Far above a full window of the largest data packets: only a node that
    // ignores the window reaches it, and the link closes.
    static constexpr size_t kMaxUnsentBytes = 2 << 20;

    enum : uint8_t { kOpening = 1, kOpen = 2 };

    // `toNode` sends one message towards the node (over the main link, or
    // drops it); it is called with no lock of this link held.
    ClientLink(SocketEngine& engine, int32_t ruleId,
               std::function<void(const wire::Bytes&)> toNode);

    uint16_t clientId = 0;
    const int32_t ruleId;
    std::atomic<uint8_t> state{kOpening};
    std::atomic<int64_t> lastActivity;
    std::atomic<bool> released{false};  // set once its close has been handled
    // Set before the link enters the registry; until then no other thread
    // knows it, and a refused link is deleted at once.
    std::atomic<bool> published{false};

    // Local bytes read: numbered, kept and sent (the link's onData).
    void sendData(const uint8_t* bytes, int32_t size);
    // Messages from the node. `packet` is a whole data packet.
    void deliver(const uint8_t* packet, size_t size);
    void openResult(bool succeeded);
    void resendFrom(int32_t first);
    void touch(int32_t position);
    void restartNumbering();
    void ackUpdate(int32_t value);
    void acknowledged(int32_t value);  // ackUpdate, then resume
    // After a change of main link or a silence: asks again for what is missing.
    void resync();
    void checkIdle(int64_t now, int32_t resyncMs, int32_t closeMs);
    // All data queued for the local socket was written: the packets received
    // so far count as delivered, acknowledged every 5 packets.
    void onLocalSent();
    // For tests only: continue the outgoing numbering after `last`, as if
    // every packet up to it had been sent and acknowledged, so the restart at
    // the sequence limit can be reached without sending two billion packets.
    void continueNumberingAfter(int32_t last);

    // Reads only while fewer than 40 packets are unacknowledged.
    void resume() override;

    int32_t sendSeq() const;
    int32_t acked() const;
    int32_t recvSeq() const;
    int32_t deliveredSeq() const;
    size_t keptPackets() const;

private:
    void sendToNode(const wire::Bytes& message) { toNode_(message); }
    bool windowOpen() const;  // REQUIRES: window lock held.

    std::function<void(const wire::Bytes&)> toNode_;
    mutable std::mutex windowLock_;
    int32_t sendSeq_ = 0;
    int32_t acked_ = 0;
    int32_t recvSeq_ = 0;
    int32_t deliveredSeq_ = 0;  // the last packet whose bytes reached the local socket
    int32_t ackSent_ = 0;       // deliveredSeq_ as last told to the node
    std::deque<wire::Bytes> sentPackets_;
};

}  // namespace morvex
