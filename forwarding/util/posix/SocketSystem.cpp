// The POSIX forms of the library's socket helpers.
#include <fcntl.h>
#include <sys/time.h>

#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {
// The kernel counts keep-alive times in whole seconds: rounded up, at least 1 s.
int wholeSeconds(int32_t ms) {
    // Example: 1500 ms gives 2 s, 2000 gives 2, and 0 or a negative time gives 1.
    return ms <= 1000 ? 1 : (ms + 999) / 1000;
}
}  // namespace

void setSocketError(int error) {
    errno = error;
}

void claimAddress(SocketHandle socket) {
    platform::AllowAddressReuse(socket);
}

SocketHandle newStreamSocket() {
    // SOCK_CLOEXEC keeps the descriptor from child processes without a separate fcntl call.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

SocketHandle acceptConnection(SocketHandle listener) {
    // No peer address is requested, and close-on-exec is set in the same call as the accept.
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

void setNonBlocking(SocketHandle socket) {
    // The current flags are kept and only O_NONBLOCK is added.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
}

void shutdownBoth(SocketHandle socket) {
    ::shutdown(socket, SHUT_RDWR);
}

// Closing a descriptor does not end an accept waiting on it; a shutdown does.
void interruptAccept(SocketHandle& listener) {
    if (listener != kNoSocket) ::shutdown(listener, SHUT_RDWR);
}

Result setKeepAlive(SocketHandle socket, int32_t idleMs, int32_t intervalMs) {
    const int on = 1;
    const int idle = wholeSeconds(idleMs);
    const int interval = wholeSeconds(intervalMs);
    // Keep-alive is switched on before its times are set. The first failing call stops the chain,
    // and its errno becomes the result's code, with the same reason text as the Windows form.
    if (setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
        setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0)
        return Result::failure("setKeepAlive WSAIoctl error:" + std::to_string(errno), errno);
    return Result::success();
}

void setSendReceiveTimeouts(SocketHandle socket, int32_t ms) {
    // Example: 2500 ms gives 2 s and 500000 µs; neither setsockopt result is checked.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool isTransient(int error) {
    return error == EINTR || error == ECONNABORTED || error == EPROTO;
}

bool isOutOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

int outOfSocketsError() {
    return EMFILE;
}

int invalidArgumentError() {
    return EINVAL;
}

}  // namespace morvex
