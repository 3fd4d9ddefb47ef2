// The Windows Sockets forms of the library's socket helpers.
#include "forwarding/util/SocketOptions.h"

// After the socket headers, on which it builds.
#include <mstcpip.h>

namespace morvex {

void setSocketError(int error) {
    WSASetLastError(error);
}

void claimAddress(SocketHandle socket) {
    const BOOL on = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
               sizeof on);
}

SocketHandle newStreamSocket() {
    // Sockets are started before WSASocketW. WSA_FLAG_NO_HANDLE_INHERIT keeps the handle from
    // child processes, as SOCK_CLOEXEC does on POSIX.
    platform::InitSockets();
    return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

SocketHandle acceptConnection(SocketHandle listener) {
    return platform::AcceptConnection(listener);
}

void setNonBlocking(SocketHandle socket) {
    u_long nonBlocking = 1;
    // FIONBIO with 1 switches the socket to non-blocking mode; the result is not checked.
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

void shutdownBoth(SocketHandle socket) {
    ::shutdown(socket, SD_BOTH);
}

// A listening socket cannot be shut down; closing it ends a waiting accept.
void interruptAccept(SocketHandle& listener) {
    if (listener == kNoSocket) return;
    closesocket(listener);
    // The handle is marked invalid at once, so the caller, still holding its lock, will not close
    // it a second time.
    listener = kNoSocket;
}

// The system takes both times in milliseconds.
Result setKeepAlive(SocketHandle socket, int32_t idleMs, int32_t intervalMs) {
    // The fields are on/off, idle time and interval; the milliseconds pass through as they are,
    // with no rounding to whole seconds.
    tcp_keepalive values{1, static_cast<ULONG>(idleMs), static_cast<ULONG>(intervalMs)};
    DWORD returned = 0;
    if (WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
                 nullptr) != 0) {
        // The error is read straight after the failing call and becomes both the number in the
        // reason and the code.
        const int error = WSAGetLastError();
        return Result::failure("setKeepAlive WSAIoctl error:" + std::to_string(error), error);
    }
    return Result::success();
}

void setSendReceiveTimeouts(SocketHandle socket, int32_t ms) {
    // These timeouts are set here as a DWORD count of milliseconds, not as a timeval.
    const DWORD limit = static_cast<DWORD>(ms);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit),
               sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
               sizeof limit);
}

bool isTransient(int error) {
    // WSAECONNRESET stands where the POSIX form has EPROTO.
    return error == WSAEINTR || error == WSAECONNABORTED || error == WSAECONNRESET;
}

bool isOutOfResources(int error) {
    return error == WSAEMFILE || error == WSAENOBUFS;
}

int outOfSocketsError() {
    return WSAEMFILE;
}

int invalidArgumentError() {
    return WSAEINVAL;
}

}  // namespace morvex
