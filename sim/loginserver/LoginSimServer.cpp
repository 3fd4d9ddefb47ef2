/*
 * Runs the login simulator's network side as one poll loop on loopback TCP. Run waits on a wake
 * socket, the listener and each connection. It accepts new connections, reads bytes into a
 * TFrameReader, hands each frame's content to the TLoginRequestHandler and queues the reply with a
 * due time. Due replies move to the output buffer and are written as the socket allows, while the
 * close-after limits and the reply delay shape this for tests. Stop sets a flag and writes to the
 * wake socket so a waiting poll returns; closed connections are removed at the end of each pass.
 */
#include "sim/loginserver/LoginSimServer.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "launcher/account/FrameReader.h"

namespace torvane::sim {

struct TLoginSimServer::TConnection {
    struct TPendingReply {
        TClock::time_point due;
        std::string frame;
    };

    platform::SocketHandle socket = platform::kNoSocket;
    TFrameReader input;                 // text not yet split into frames
    std::string output;                 // reply bytes ready to send
    std::deque<TPendingReply> pending;  // delayed replies, in order of their due time
    // These byte counts are checked against the close-after limits.
    std::size_t received = 0, sent = 0;
    // Marks the connection to go; Run closes its socket and drops it at the end of the pass.
    bool closed = false;

    // Counts every reply byte not yet sent. Run stops reading from a connection while this reaches
    // kMaxHeldOutput, so a client that never reads cannot make it grow without end.
    std::size_t HeldOutput() const {
        std::size_t held = output.size();
        for (const auto& reply : pending) held += reply.frame.size();
        return held;
    }
};

namespace {

[[noreturn]] void ThrowSystemError(const char* what) {
    throw platform::SocketFailure(platform::LastSocketError(), what);
}

sockaddr_in LoopbackAddress(const std::string& address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1 ||
        (ntohl(socketAddress.sin_addr.s_addr) >> 24) != 127)
        throw std::invalid_argument("'" + address + "' is not a loopback address (127.0.0.0/8)");
    return socketAddress;
}

bool IsTransient(int error) {
    // Would-block and interrupted calls are tried again on a later pass instead of closing the
    // connection.
    return platform::IsWouldBlock(error) || platform::IsInterrupted(error);
}

}  // namespace

TLoginSimServer::TLoginSimServer(const TLoginSimOptions& options, TLoginRequestHandler& handler)
    : options_(options), handler_(handler) {
    // A throwing constructor runs no destructor, so whatever Listen opened is closed here.
    try {
        Listen(LoopbackAddress(options.address, options.port));
    } catch (...) {
        CloseAll();
        throw;
    }
}

void TLoginSimServer::Listen(const sockaddr_in& address) {
    // The socket pair lets Stop wake a poll that waits with no timeout.
    platform::SocketHandle wake[2];
    if (!platform::NewSocketPair(wake)) ThrowSystemError("socket pair");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    listener_ = platform::NewTcpSocket();
    if (listener_ == platform::kNoSocket) ThrowSystemError("socket");
    platform::AllowAddressReuse(listener_);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ThrowSystemError("bind");
    if (::listen(listener_, SOMAXCONN) != 0) ThrowSystemError("listen");
}

TLoginSimServer::~TLoginSimServer() {
    CloseAll();
}

void TLoginSimServer::CloseAll() {
    for (const auto& [socket, connection] : connections_) platform::CloseSocket(socket);
    for (platform::SocketHandle socket : {listener_, wakeRead_, wakeWrite_})
        if (socket != platform::kNoSocket) platform::CloseSocket(socket);
}

// With port 0 the system picks the port, and getsockname tells which one it is.
std::uint16_t TLoginSimServer::Port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ThrowSystemError("getsockname");
    return ntohs(address.sin_port);
}

void TLoginSimServer::Stop() {
    // The flag is set before the wake byte, so the woken loop sees it at the top of the next pass.
    stopping_.store(true);
    const char wake = 1;
    platform::SendSome(wakeWrite_, &wake, 1);
}

void TLoginSimServer::Run() {
    while (!stopping_.load()) {
        // The wake socket is always polled so Stop can interrupt. The listener is polled only
        // below kMaxConnections, which leaves further clients waiting in its backlog.
        std::vector<platform::PollEntry> polled{{wakeRead_, POLLIN, 0}};
        if (connections_.size() < kMaxConnections) polled.push_back({listener_, POLLIN, 0});
        for (const auto& [socket, connection] : connections_) {
            short events = connection->HeldOutput() < kMaxHeldOutput ? POLLIN : 0;
            // POLLOUT is asked only when bytes are ready; otherwise poll would return at once for
            // every writable socket.
            if (!connection->output.empty()) events |= POLLOUT;
            polled.push_back({socket, events, 0});
        }
        if (platform::PollSockets(polled.data(), polled.size(), PollTimeout(TClock::now())) < 0) {
            // A signal interrupting poll just starts the pass again.
            if (platform::IsInterrupted(platform::LastSocketError())) continue;
            ThrowSystemError("poll");
        }
        for (const platform::PollEntry& entry : polled) {
            // The wake byte is only a reason to return; the while condition tests the stop flag.
            if (entry.revents == 0 || entry.fd == wakeRead_) continue;
            if (entry.fd == listener_) {
                Accept();
                continue;
            }
            TConnection& connection = *connections_.at(entry.fd);
            // Hang-up and error go through a read, which then returns 0 or fails and marks the
            // connection closed.
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(connection);
            if (!connection.closed && (entry.revents & POLLOUT)) WriteTo(connection);
        }
        ReleaseDueReplies(TClock::now());
        // Sockets are closed and connections removed only here, after the loop over polled entries
        // that still refers to them.
        std::erase_if(connections_, [](const auto& item) {
            if (item.second->closed) platform::CloseSocket(item.first);
            return item.second->closed;
        });
    }
}

void TLoginSimServer::Accept() {
    // Accepts until no connection is waiting or the cap is reached.
    while (connections_.size() < kMaxConnections) {
        const platform::SocketHandle socket = platform::AcceptConnection(listener_);
        if (socket == platform::kNoSocket) return;  // none now, or a connection already gone
        auto connection = std::make_unique<TConnection>();
        connection->socket = socket;
        // A limit of 0 bytes drops the connection at the end of the pass that accepted it, before
        // anything is read.
        connection->closed = options_.closeAfterSent == 0u || options_.closeAfterReceived == 0u;
        connections_.emplace(socket, std::move(connection));
    }
}

void TLoginSimServer::ReadFrom(TConnection& connection) {
    char chunk[16 * 1024];
    const long count = platform::ReceiveSome(connection.socket, chunk, sizeof chunk);
    if (count < 0 && IsTransient(platform::LastSocketError())) return;
    // 0 means the peer closed; any other failure also ends the connection.
    if (count <= 0) {
        connection.closed = true;
        return;
    }
    connection.received += static_cast<std::size_t>(count);
    // The limit is checked before this chunk's frames are handled. With a limit of 10 and a first
    // chunk of 12 bytes, the connection closes and nothing is answered.
    if (options_.closeAfterReceived && connection.received >= *options_.closeAfterReceived) {
        connection.closed = true;
        return;
    }
    connection.input.Append(std::string_view(chunk, static_cast<std::size_t>(count)));
    std::string data;
    while (connection.input.Next(data)) {
        if (data.empty()) continue;
        if (auto reply = handler_.Handle(data))
            connection.pending.push_back({TClock::now() + options_.replyDelay, std::move(*reply)});
    }
    // Unsplit text beyond kMaxHeldInput is thrown away, so a client that never finishes a frame
    // cannot hold memory without limit.
    if (connection.input.Pending().size() > kMaxHeldInput) connection.input.Clear();
}

void TLoginSimServer::WriteTo(TConnection& connection) {
    std::size_t size = connection.output.size();
    // Sends no more than the limit leaves. With a limit of 100, 90 bytes already sent and 30
    // waiting, at most 10 go out and the connection then closes.
    if (options_.closeAfterSent) size = std::min(size, *options_.closeAfterSent - connection.sent);
    const long count = platform::SendSome(connection.socket, connection.output.data(), size);
    if (count < 0) {
        // A transient failure keeps the connection open for a later try.
        connection.closed = !IsTransient(platform::LastSocketError());
        return;
    }
    connection.sent += static_cast<std::size_t>(count);
    connection.output.erase(0, static_cast<std::size_t>(count));
    if (options_.closeAfterSent && connection.sent >= *options_.closeAfterSent)
        connection.closed = true;
}

void TLoginSimServer::ReleaseDueReplies(TClock::time_point now) {
    for (auto& [socket, connection] : connections_) {
        // Frames move in queue order, so replies keep the order of their requests.
        while (!connection->pending.empty() && connection->pending.front().due <= now) {
            connection->output += connection->pending.front().frame;
            connection->pending.pop_front();
        }
    }
}

// Milliseconds until the next delayed reply falls due, or -1 to wait for input only.
int TLoginSimServer::PollTimeout(TClock::time_point now) const {
    std::optional<TClock::time_point> next;
    for (const auto& [socket, connection] : connections_)
        if (!connection->pending.empty())
            next =
                std::min(next.value_or(TClock::time_point::max()), connection->pending.front().due);
    // -1 makes poll wait for input with no timeout.
    if (!next) return -1;
    // Rounding up keeps poll from waking just before the reply is due: 2.3 ms becomes 3.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    // A due time already past gives 0, and waits are capped at one minute.
    return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
}

}  // namespace torvane::sim
