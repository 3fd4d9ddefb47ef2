#include "forwarding/net/ListenSever.h"

#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

constexpr int kBacklog = 3;
constexpr int64_t kAcceptBackOffMs = 200;

}  // namespace

ListenSever::ListenSever(SocketEngine& engine, int32_t rule, std::string ip, uint16_t port)
    : ruleId(rule), listenIp(std::move(ip)), listenPort(port), engine_(engine) {}

ListenSever::~ListenSever() {
    platform::SocketHandle socket = socket_.exchange(kNoSocket);
    closeSocket(socket);
}

Result ListenSever::fail(const std::string& what, int error) {
    platform::SocketHandle socket = socket_.exchange(kNoSocket);
    closeSocket(socket);
    return Result::failure(what + std::to_string(error), error);
}

Result ListenSever::startListening() {
    const platform::SocketHandle socket = newStreamSocket();
    if (socket == kNoSocket) {
        const int error = socketError();
        return Result::failure("create socket error:" + std::to_string(error), error);
    }
    socket_ = socket;
    setNoDelay(socket, noDelay != 0);
    if (Result r = setKeepAlive(socket, keepAliveTime, keepAliveInterval); !r.ok)
        return fail("setKeepAlive WSAIoctl error:", r.code);
    const std::optional<uint32_t> ip = parseDottedAddress(listenIp);
    if (!ip) return fail("bind error:", invalidArgumentError());
    if (!bindReusable(socket, *ip, listenPort)) return fail("bind error:", socketError());
    if (::listen(socket, kBacklog) != 0) return fail("listen error:", socketError());
    return Result::success();
}

bool ListenSever::close() {
    {
        std::lock_guard lock(closeLock_);
        if (closed_) return false;
        closed_ = true;
    }
    platform::SocketHandle socket = socket_.exchange(kNoSocket);
    closeSocket(socket);
    return true;
}

void ListenSever::activeClose(const std::string& text) {
    if (!closed_ && onError) onError(*this, {CloseKind::kActive, 0, false, text});
}

void ListenSever::onListenerEvent(int32_t ev, int32_t error) {
    if (closed_) return;
    if (error != 0) {
        if (onError)
            onError(*this, {CloseKind::kSocketEvent, error, true, eventErrorText(ev, error)});
        return;
    }
    if (ev != event::kAccept) return;
    // Every pending connection is taken: the system signals the listener once
    // for all of them.
    while (!closed_) {
        const platform::SocketHandle connection = acceptConnection(socket_);
        if (connection != kNoSocket) {
            if (onAccept) onAccept(*this, connection);
            continue;
        }
        const int error = socketError();
        if (isWouldBlock(error)) return;
        // The connection went before it was taken, or a signal came: take the next.
        if (isTransient(error)) continue;
        // Out of descriptors or memory for now: the listener waits and tries again
        // rather than closing (its rule would stay dead until the node resent rules).
        if (isOutOfResources(error)) return backOff();
        if (onError)
            onError(*this,
                    {CloseKind::kAccept, error, false, "accept error:" + std::to_string(error)});
        return;
    }
}

// The socket's events stop (a waiting connection would report it ready again
// at once) and resume after the back-off, on the engine thread.
void ListenSever::backOff() {
    ++backOffs_;
    engine_.unregisterListener(socket_);
    engine_.runAfter(kAcceptBackOffMs, [this] {
        if (!closed_) engine_.registerListener(socket_, this);
    });
}

}  // namespace morvex
