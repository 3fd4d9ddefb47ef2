/*
 * Wraps one socket: reads land in a fixed buffer and are handed on either raw or as
 * length-prefixed packets, and writes go through a fixed send buffer plus a queue of overflow
 * chunks. The engine thread calls onSocketEvent, while send and close may come from other threads.
 * readLock_ guards the receive side, sendLock_ the send side and the socket handle, and closeLock_
 * lets exactly one close proceed. A close marks the link closed and releases the socket and
 * buffers at once unless a read is in progress, in which case the read path releases them on its
 * way out.
 */
#include "forwarding/net/SocketLink.h"

#include <cstring>

#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

// Used when keepAliveTime is 0.
constexpr int32_t kDefaultKeepAliveTime = 1200000;
constexpr int32_t kDefaultKeepAliveInterval = 2000;

bool wouldBlock(int error) {
    return isWouldBlock(error) || platform::IsInterrupted(error);
}

void release(std::atomic<platform::SocketHandle>& socket) {
    // The exchange means only one caller gets the handle, and the field reads kNoSocket
    // afterwards.
    platform::SocketHandle held = socket.exchange(platform::kNoSocket);
    closeSocket(held);
}

}  // namespace

SocketLink::SocketLink(SocketEngine& engine, int32_t bufferSize, bool packetMode)
    : engine_(engine),
      bufferSize_(bufferSize),
      packetMode_(packetMode),
      maxPacketLength_(packetMode ? bufferSize - 4 : bufferSize) {}

SocketLink::~SocketLink() {
    release(socket_);
}

void SocketLink::attachSocket(platform::SocketHandle socket) {
    socket_ = socket;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // If the peer name cannot be read, peerIp_ and peerPort_ keep their earlier values.
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
        peerIp_ = dottedAddress(ntohl(peer.sin_addr.s_addr));
        peerPort_ = ntohs(peer.sin_port);
    }
}

Result SocketLink::applyKeepAlive() {
    if (keepAliveTime == 0)
        return setKeepAlive(socket_, kDefaultKeepAliveTime, kDefaultKeepAliveInterval);
    return setKeepAlive(socket_, keepAliveTime, keepAliveInterval);
}

Result SocketLink::connect(const std::string& ip, uint16_t port) {
    if (closed_) return Result::failure("closed");
    peerIp_ = ip;
    peerPort_ = port;
    if (Result r = applyKeepAlive(); !r.ok) return r;
    setNoDelay(socket_, noDelay != 0);
    const std::optional<uint32_t> address = parseDottedAddress(ip);
    // An unparsable address fails with the invalid-argument code without trying the socket.
    const int error = !address                             ? invalidArgumentError()
                      : connectTo(socket_, *address, port) ? 0
                                                           : socketError();
    if (error != 0) return Result::failure("connect err. lastErr:" + std::to_string(error), error);
    return Result::success();
}

void SocketLink::onSocketEvent(int32_t ev, int32_t error) {
    if (error != 0) {
        const CloseEvent failure{CloseKind::kSocketEvent, error, true, eventErrorText(ev, error)};
        // A failed connect goes to onConnectFailed instead of onClose, and only while the link is
        // open.
        if (ev == event::kConnect) {
            if (!closed_ && onConnectFailed) onConnectFailed(*this, failure);
        } else {
            notifyClose(failure);
        }
        return;
    }
    switch (ev) {
        case event::kRead:
            read();
            break;
        case event::kWrite:
            flush();
            break;
        case event::kConnect:
            if (onConnected) onConnected(*this);
            break;
        case event::kClose:
            notifyClose({CloseKind::kSocketEvent, 0, false, "FD_CLOSE.0"});
            break;
        default:
            break;
    }
}

void SocketLink::read() {
    std::optional<CloseEvent> failure;
    readLocked(failure);
    // Run after the read lock is released: a handler that closed the link during delivery could
    // not release it then.
    releaseSocketIfClosed();
    // A paused link hands nothing on, but the peer's close must still end it:
    // otherwise it would wait for a resume that may never come.
    if (!failure && peerHungUp_ && readPaused_)
        failure = CloseEvent{CloseKind::kSocketEvent, 0, false, "FD_CLOSE.0"};
    if (failure) notifyClose(*failure);
}

// A paused link still takes what has arrived into its buffer, without handing
// it on: where the system reports the peer's end only once the data before it
// has been received (Windows), this is how a paused link sees that end. The
// buffer bounds what it takes.
void SocketLink::readLocked(std::optional<CloseEvent>& failure) {
    std::lock_guard lock(readLock_);
    // Once the link is closed nothing more is read, and no buffer is allocated again.
    if (closed_) return;
    if (!receiveBuffer_) receiveBuffer_.reset(new uint8_t[bufferSize_]);
    const size_t room = static_cast<size_t>(bufferSize_ - received_);
    long got = 0;
    // A paused link whose buffer filled up stops taking data, which holds the peer back.
    if (room > 0) {  // a full buffer reads nothing
        got = platform::ReceiveSome(
            socket_, reinterpret_cast<char*>(receiveBuffer_.get() + received_), room);
        const int error = got < 0 ? socketError() : 0;
        if (got < 0 && !wouldBlock(error)) {
            failure =
                CloseEvent{CloseKind::kReceive, error, true, "recv error:" + std::to_string(error)};
            return;
        }
        // A zero-byte receive means the peer ended the stream.
        if (got == 0) {
            failure = CloseEvent{CloseKind::kSocketEvent, 0, false, "FD_CLOSE.0"};
            return;
        }
        if (got > 0) received_ += static_cast<int32_t>(got);
    }
    // Data stays buffered while paused; resume delivers it.
    if (readPaused_ || received_ == 0) return;
    inRead_ = true;  // a handler that closes the link must not free the buffer under us
    deliver(failure);
    inRead_ = false;
    // Edge-triggered readiness: read again while more may be waiting, which
    // it may whenever the buffer had no room left for all of it (a full
    // buffer taken while paused included).
    const bool more = room == 0 || (got > 0 && static_cast<size_t>(got) == room) || peerHungUp_;
    if (more && !failure && !closed_ && !readPaused_)
        engine_.postLinkEvent(messageNumber, event::kRead, 0);
}

// REQUIRES: read lock held.
void SocketLink::deliver(std::optional<CloseEvent>& failure) {
    if (packetMode_) {
        deliverPackets(failure);
        return;
    }
    const int32_t count = received_;
    // Cleared before the callback, so a handler that sends or closes sees an empty receive count.
    received_ = 0;
    if (onData) onData(*this, receiveBuffer_.get(), count);
}

// REQUIRES: read lock held.
void SocketLink::deliverPackets(std::optional<CloseEvent>& failure) {
    int32_t start = 0;
    // At least 5 bytes are needed: the 4-byte length and one byte of a packet, since the length
    // must be positive.
    while (received_ - start >= 5 && !closed_) {
        const int32_t n = readLe32(receiveBuffer_.get() + start);
        if (n <= 0 || n > maxPacketLength_) {
            failure = CloseEvent{CloseKind::kReceive, 0, true,
                                 "包的长度不合法。packLength=" + std::to_string(n)};
            break;
        }
        // An incomplete packet waits for more data.
        if (received_ - start < n + 4) break;
        if (onData) onData(*this, receiveBuffer_.get() + start, n + 4);
        start += n + 4;
    }
    // With 13 bytes received and a first length of 5, 9 bytes are delivered and the remaining 4
    // move to the front, leaving received_ at 4.
    std::memmove(receiveBuffer_.get(), receiveBuffer_.get() + start, received_ - start);
    received_ -= start;
}

void SocketLink::send(const uint8_t* data, size_t size) {
    if (closed_) return;
    bool overLimit = false;
    {
        std::lock_guard lock(sendLock_);
        if (closed_) return;
        const size_t unsent = static_cast<size_t>(pending_) + queuedBytes_;
        // A maxUnsentBytes of 0 means no limit.
        if (maxUnsentBytes != 0 && unsent + size > maxUnsentBytes) {
            overLimit = true;
        } else if (overflow_.empty() && pending_ + size <= static_cast<size_t>(bufferSize_)) {
            if (!sendBuffer_) sendBuffer_.reset(new uint8_t[bufferSize_]);
            std::memcpy(sendBuffer_.get() + pending_, data, size);
            pending_ += static_cast<int32_t>(size);
        } else {
            overflow_.push_back({std::vector<uint8_t>(data, data + size), 0});
            queuedBytes_ += size;
        }
    }
    if (overLimit) {
        // The peer does not read: holding ever more for it would grow without bound.
        const int error = noBuffersError();
        notifyClose({CloseKind::kSend, error, true,
                     "send error:" + std::to_string(error) + " unsent data over the limit"});
        return;
    }
    flush();
}

long SocketLink::writeSome(const uint8_t* data, size_t size, std::optional<CloseEvent>& failure) {
    const long written = platform::SendSome(socket_, reinterpret_cast<const char*>(data), size);
    const int error = written < 0 ? socketError() : 0;
    // Would-block returns -1 without a failure, so the caller stops and waits for a write event.
    if (written < 0 && wouldBlock(error)) return -1;
    // A zero-byte send is treated as a send error too.
    if (written <= 0) {
        failure = CloseEvent{CloseKind::kSend, error, true, "send error:" + std::to_string(error)};
        return -1;
    }
    return written;
}

void SocketLink::flush() {
    std::optional<CloseEvent> failure;
    bool finished = false;
    int64_t total = 0;
    {
        std::lock_guard lock(sendLock_);
        if (closed_) return;
        const bool waiting = pending_ > 0 || !overflow_.empty();
        bool blocked = false;
        // The fixed buffer is written before the chunks because its bytes were queued first.
        while (pending_ > 0 && !blocked) {
            const long w = writeSome(sendBuffer_.get(), static_cast<size_t>(pending_), failure);
            if (w < 0) {
                blocked = true;
                break;
            }
            total += w;
            std::memmove(sendBuffer_.get(), sendBuffer_.get() + w, pending_ - w);
            pending_ -= static_cast<int32_t>(w);
        }
        while (!blocked && !overflow_.empty()) {
            Chunk& chunk = overflow_.front();
            const long w = writeSome(chunk.bytes.data() + chunk.offset,
                                     chunk.bytes.size() - chunk.offset, failure);
            if (w < 0) break;
            total += w;
            chunk.offset += static_cast<size_t>(w);
            queuedBytes_ -= static_cast<size_t>(w);
            if (chunk.offset == chunk.bytes.size()) overflow_.pop_front();
        }
        // onSent fires only when something was waiting on entry and all of it is gone now; total
        // counts just this call's bytes.
        finished = waiting && !failure && pending_ == 0 && overflow_.empty();
    }
    // Callbacks run outside sendLock_, so they may send again.
    if (failure) {
        notifyClose(*failure);
    } else if (finished && onSent) {
        onSent(*this, total);
    }
}

void SocketLink::resume() {
    if (closed_ || !readPaused_) return;
    readPaused_ = false;
    // Reading at once hands on what was buffered while paused, without waiting for fresh
    // readiness.
    read();
}

bool SocketLink::close() {
    return closeOnce(false);
}

bool SocketLink::shutdownClose() {
    return closeOnce(true);
}

bool SocketLink::closeOnce(bool shutdownFirst) {
    {
        std::lock_guard lock(closeLock_);
        // Only the first close returns true; later ones do nothing.
        if (closed_) return false;
        closed_ = true;
    }
    if (shutdownFirst) shutdownSocket();
    // While a reader holds the descriptor it is only shut down here; the
    // reader releases it on its way out.
    if (!releaseSocketIfClosed()) shutdownSocket();
    return true;
}

void SocketLink::shutdownSocket() {
    std::lock_guard lock(sendLock_);
    // sendLock_ keeps the release from freeing the handle during the shutdown.
    if (socket_ != platform::kNoSocket) shutdownBoth(socket_);
}

bool SocketLink::releaseSocketIfClosed() {
    if (!closed_) return false;
    // Returns false without waiting when the read lock is taken or a delivery is under way; the
    // read path calls this again after it lets go.
    std::unique_lock reading(readLock_, std::try_to_lock);
    if (!reading || inRead_) return false;
    std::lock_guard lock(sendLock_);
    release(socket_);
    // Nothing reads or writes a closed link again: its memory goes now, not
    // when the reclaimer deletes the object.
    receiveBuffer_.reset();
    sendBuffer_.reset();
    overflow_.clear();
    queuedBytes_ = 0;
    pending_ = 0;
    received_ = 0;
    return true;
}

void SocketLink::activeClose(const std::string& text) {
    notifyClose({CloseKind::kActive, 0, false, text});
}

void SocketLink::notifyClose(const CloseEvent& event) {
    // This does not close the link itself; a link already closed gets no further onClose.
    if (!closed_ && onClose) onClose(*this, event);
}

int32_t SocketLink::pendingError() {
    std::lock_guard lock(sendLock_);
    // Under sendLock_ so the handle is not released while it is queried.
    if (socket_ == platform::kNoSocket) return 0;
    return platform::PendingSocketError(socket_);
}

int32_t SocketLink::received() const {
    return received_;
}

int32_t SocketLink::pending() const {
    std::lock_guard lock(sendLock_);
    return pending_;
}

size_t SocketLink::queuedChunks() const {
    std::lock_guard lock(sendLock_);
    return overflow_.size();
}

size_t SocketLink::unsentBytes() const {
    std::lock_guard lock(sendLock_);
    return static_cast<size_t>(pending_) + queuedBytes_;
}

size_t SocketLink::bufferBytes() const {
    std::lock_guard reading(readLock_);
    std::lock_guard lock(sendLock_);
    const size_t each = static_cast<size_t>(bufferSize_);
    // Each buffer is counted at full size once allocated; queued overflow chunks are not counted.
    return (sendBuffer_ ? each : 0) + (receiveBuffer_ ? each : 0);
}

}  // namespace morvex
