// Internal. SocketLink: one non-blocking TCP connection served by the socket
// engine, with a fixed receive buffer (optionally cut into packets: a 32-bit
// little-endian length n, then n bytes), a fixed send buffer with an overflow
// queue behind it, keep-alive settings and a close that happens once.
// Base of the channel links and the client links.
//
// Thread safety: send, resume, activeClose, close and shutdownClose are safe
// from any thread. onSocketEvent runs on the engine thread. Callbacks run on
// the thread that caused them; onData runs under the read lock, onClose and
// onSent run with no lock of the link held. Lock order: read lock, then send
// lock; nothing is called out while the send lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEvents.h"
#include "forwarding/util/Result.h"
#include "platform/Socket.h"

namespace morvex {

class SocketEngine;

class SocketLink : public Retirable {
public:
    // The two buffers are allocated on first use and released at the close,
    // so a link that never carries data (or has closed) holds neither. In
    // packet mode the largest acceptable length field is bufferSize - 4.
    SocketLink(SocketEngine& engine, int32_t bufferSize, bool packetMode);
    ~SocketLink() override;
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // Set by the owner before the link is registered.
    std::function<void(SocketLink&)> onConnected;
    // One whole packet (length field included) in packet mode, else all bytes read.
    std::function<void(SocketLink&, const uint8_t*, int32_t)> onData;
    std::function<void(SocketLink&, int64_t)> onSent;  // everything queued was written
    std::function<void(SocketLink&, const CloseEvent&)> onConnectFailed;
    std::function<void(SocketLink&, const CloseEvent&)> onClose;  // the owner must close

    std::string linkId;
    uint8_t noDelay = 0;
    int32_t keepAliveTime = 5000;  // ms; 0: 1200000 ms idle and 2000 ms interval
    int32_t keepAliveInterval = 300;
    int32_t messageNumber = 10000;
    // Unsent bytes (send buffer and overflow queue) above which a send closes
    // the link with a send error instead of queueing more; 0: no limit.
    size_t maxUnsentBytes = 0;

    // Takes over a socket (a fresh one to connect, or an accepted one).
    void attachSocket(platform::SocketHandle socket);
    platform::SocketHandle socket() const { return socket_; }
    const std::string& peerIp() const { return peerIp_; }
    uint16_t peerPort() const { return peerPort_; }

    // Blocking connect, for a thread of its own. Failure reasons:
    // "setKeepAlive WSAIoctl error:<code>", "connect err. lastErr:<code>".
    Result connect(const std::string& ip, uint16_t port);
    Result applyKeepAlive();

    // Appends to the send buffer when nothing is queued and all fits, else
    // queues a copy; then writes what the socket takes.
    void send(const uint8_t* data, size_t size);
    // Lifts the read pause and hands on what has arrived meanwhile.
    virtual void resume();
    bool readPaused() const { return readPaused_; }
    void pauseReading() { readPaused_ = true; }

    // Dispatch of one socket message; engine thread only.
    void onSocketEvent(int32_t ev, int32_t error);

    // Close the socket once; return whether this call closed it.
    bool close();
    bool shutdownClose();
    bool closed() const { return closed_; }
    // Asks the owner (onClose, kind 5) to close the link.
    void activeClose(const std::string& text);

    // Engine support: pending socket error, and the peer's end-of-stream.
    int32_t pendingError();
    void notePeerHangUp() { peerHungUp_ = true; }

    // Observers for tests and diagnostics.
    int32_t received() const;
    int32_t pending() const;
    size_t queuedChunks() const;
    size_t unsentBytes() const;
    size_t bufferBytes() const;  // bytes held by the two buffers

private:
    struct Chunk {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
    };
    void read();
    void readLocked(std::optional<CloseEvent>& failure);
    void deliver(std::optional<CloseEvent>& failure);
    void deliverPackets(std::optional<CloseEvent>& failure);
    void flush();
    // REQUIRES: send lock held. Writes from `data`; returns bytes written,
    // or -1 when the socket would block; sets `failure` on an error.
    long writeSome(const uint8_t* data, size_t size, std::optional<CloseEvent>& failure);
    bool closeOnce(bool shutdownFirst);
    void shutdownSocket();
    // Closes the descriptor of a closed link unless a reader holds it.
    bool releaseSocketIfClosed();
    void notifyClose(const CloseEvent& event);

    SocketEngine& engine_;
    const int32_t bufferSize_;
    const bool packetMode_;
    const int32_t maxPacketLength_;

    std::atomic<platform::SocketHandle> socket_{platform::kNoSocket};
    std::string peerIp_;
    uint16_t peerPort_ = 0;
    std::atomic<bool> readPaused_{true};
    std::atomic<bool> closed_{false};
    std::atomic<bool> peerHungUp_{false};

    mutable std::recursive_mutex readLock_;  // an onData handler may close its own link
    bool inRead_ = false;                    // guarded by readLock_: onData is running
    mutable std::mutex sendLock_;
    std::mutex closeLock_;

    std::atomic<int32_t> received_{0};  // Invariant: never exceeds bufferSize_.
    int32_t pending_ = 0;               // Invariant: never exceeds bufferSize_.
    std::unique_ptr<uint8_t[]> receiveBuffer_;
    std::unique_ptr<uint8_t[]> sendBuffer_;
    std::deque<Chunk> overflow_;
    size_t queuedBytes_ = 0;  // unsent bytes in overflow_
};

}  // namespace morvex
