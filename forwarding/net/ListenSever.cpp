#include "forwarding/net/ListenSever.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

constexpr int kBacklog = 3;
constexpr int64_t kAcceptBackOffMs = 200;

// The connection went before it was taken, or a signal came: take the next.
bool acceptAgain(int error) {
    return error == EINTR || error == ECONNABORTED || error == EPROTO;
}

// Out of descriptors or memory for now: the listener waits and tries again
// rather than closing (its rule would stay dead until the node resent rules).
bool acceptLater(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

ListenSever::ListenSever(SocketEngine& engine, int32_t rule, std::string ip, uint16_t port)
    : ruleId(rule), listenIp(std::move(ip)), listenPort(port), engine_(engine) {}

ListenSever::~ListenSever() {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

Result ListenSever::fail(const std::string& what, int error) {
    int fd = fd_.exchange(-1);
    closeSocket(fd);
    return Result::failure(what + std::to_string(error), error);
}

Result ListenSever::startListening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Result::failure("create socket error:" + std::to_string(errno), errno);
    fd_ = fd;
    setNoDelay(fd, noDelay != 0);
    if (Result r = setKeepAlive(fd, keepAliveTime, keepAliveInterval); !r.ok)
        return fail("setKeepAlive WSAIoctl error:", r.code);
    const std::optional<uint32_t> ip = parseDottedAddress(listenIp);
    if (!ip) return fail("bind error:", EINVAL);
    if (!bindReusable(fd, *ip, listenPort)) return fail("bind error:", errno);
    if (::listen(fd, kBacklog) != 0) return fail("listen error:", errno);
    return Result::success();
}

bool ListenSever::close() {
    {
        std::lock_guard lock(closeLock_);
        if (closed_) return false;
        closed_ = true;
    }
    int fd = fd_.exchange(-1);
    closeSocket(fd);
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
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            if (onAccept) onAccept(*this, connection);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) return;
        if (acceptAgain(error)) continue;
        if (acceptLater(error)) return backOff();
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
    engine_.unregisterListener(fd_);
    engine_.runAfter(kAcceptBackOffMs, [this] {
        if (!closed_) engine_.registerListener(fd_, this);
    });
}

}  // namespace morvex
