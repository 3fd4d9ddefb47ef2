/*
 * Maps the socket layer onto BSD sockets for POSIX systems. Sockets are plain file descriptors
 * created close-on-exec, and listeners, accepted and paired sockets are nonblocking. Errors come
 * from errno, with helpers that classify them and turn them into Windows Sockets style codes or
 * system_error.
 */
#include "platform/Socket.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// POSIX sockets need no library start-up, so this does nothing.
void InitSockets() {}

SocketHandle NewTcpSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

SocketHandle AcceptConnection(SocketHandle listener) {
    // accept4 sets nonblocking and close-on-exec atomically on the new connection.
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void CloseSocket(SocketHandle socket) {
    ::close(socket);
}

void AllowAddressReuse(SocketHandle listener) {
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

long SendSome(SocketHandle socket, const char* bytes, std::size_t size) {
    // MSG_NOSIGNAL makes sending to a closed peer return an error instead of raising SIGPIPE.
    return ::send(socket, bytes, size, MSG_NOSIGNAL);
}

long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    return ::recv(socket, buffer, size, 0);
}

// A blocking connect whose later reads time out: for example, 2500 ms gives a limit of 2 s and
// 500000 µs.
SocketHandle ConnectWaiting(const sockaddr_in& address, int readTimeoutMs) {
    const SocketHandle socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return kNoSocket;
    const timeval limit{readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved across close so the caller still sees why connect failed.
        const int error = errno;
        ::close(socket);
        errno = error;
        return kNoSocket;
    }
    return socket;
}

int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    return ::poll(entries, count, timeoutMs);
}

bool NewSocketPair(SocketHandle pair[2]) {
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) == 0;
}

int LastSocketError() {
    return errno;
}

int PendingSocketError(SocketHandle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // After a nonblocking connect, SO_ERROR holds the outcome; a failed query reports its own
    // errno.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

bool IsWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool IsInProgress(int error) {
    return error == EINPROGRESS;
}

bool IsInterrupted(int error) {
    return error == EINTR;
}

bool IsConnectionAborted(int error) {
    return error == ECONNABORTED;
}

// Only a few errno values have a fixed mapping; any other becomes 10000 plus errno, e.g. errno 4
// gives 10004.
int WindowsSocketsCode(int error) {
    switch (error) {
        case EBADF:
        case ENOTSOCK:
            return 10038;
        case ETIMEDOUT:
            return 10060;
        case ECONNREFUSED:
            return 10061;
        default:
            return 10000 + error;
    }
}

std::system_error SocketFailure(int error, const std::string& what) {
    return std::system_error(error, std::generic_category(), what);
}

}  // namespace platform
