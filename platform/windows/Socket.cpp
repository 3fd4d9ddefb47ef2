/*
 * Wraps Windows Sockets for the platform's portable socket calls. InitSockets starts the library
 * once per process, and each function here that makes a socket calls it first. Errors stay in the
 * thread's Windows Sockets error slot: LastSocketError reads it, the Is functions sort codes into
 * kinds, and SocketFailure turns a code into a system_error whose text comes from the system
 * message table.
 */
#include "platform/Socket.h"

#include <algorithm>
#include <mutex>

#include "platform/windows/WindowsError.h"

namespace platform {

namespace {

// Message texts of Windows Sockets codes come from the system's message table.
class SocketCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "winsock"; }
    std::string message(int error) const override {
        return detail::WindowsErrorText(static_cast<DWORD>(error));
    }
};

}  // namespace

void InitSockets() {
    // call_once makes sure that concurrent first calls start the library only once.
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

SocketHandle NewTcpSocket() {
    InitSockets();
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return s;
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        // closesocket may set an error of its own, so the ioctlsocket error is saved and put back
        // for LastSocketError.
        const int error = WSAGetLastError();
        closesocket(s);
        WSASetLastError(error);
        return INVALID_SOCKET;
    }
    return s;
}

// An accepted socket shares the listener's properties, non-blocking mode included.
SocketHandle AcceptConnection(SocketHandle listener) {
    SOCKET s = ::accept(listener, nullptr, nullptr);
    if (s != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return s;
}

void CloseSocket(SocketHandle socket) {
    closesocket(socket);
}

void AllowAddressReuse(SocketHandle) {}

long SendSome(SocketHandle socket, const char* bytes, std::size_t size) {
    // send and recv take an int length, so a request above 1 GiB is cut to 1 GiB and the caller
    // handles the rest; the return value is the byte count or SOCKET_ERROR.
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return ::send(socket, bytes, chunk, 0);
}

long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return ::recv(socket, buffer, chunk, 0);
}

SocketHandle ConnectWaiting(const sockaddr_in& address, int readTimeoutMs) {
    InitSockets();
    SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                               WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) return socket;
    // This socket stays blocking: connect waits for its result, and SO_RCVTIMEO, in milliseconds,
    // limits each later receive.
    const DWORD limit = static_cast<DWORD>(readTimeoutMs);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = WSAGetLastError();
        closesocket(socket);
        WSASetLastError(error);
        return INVALID_SOCKET;
    }
    return socket;
}

int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    // Returns the number of ready entries, 0 on timeout, or SOCKET_ERROR.
    return WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}

// A listener on a free loopback port, one connection to it, and the accepted end.
bool NewSocketPair(SocketHandle pair[2]) {
    InitSockets();
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in address lets bind choose a free port; getsockname then writes the chosen port back
    // into address for the connect.
    int length = sizeof address;
    SOCKET ends[2] = {INVALID_SOCKET, INVALID_SOCKET};
    const bool made =
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        (ends[0] = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) != INVALID_SOCKET &&
        ::connect(ends[0], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        (ends[1] = ::accept(listener, nullptr, nullptr)) != INVALID_SOCKET;
    // The listener is needed for only one accept, and it is closed whether or not the pair was
    // made.
    closesocket(listener);
    if (!made) {
        // Only the ends that were created are closed, and pair is left untouched on failure.
        for (SOCKET end : ends) {
            if (end != INVALID_SOCKET) closesocket(end);
        }
        return false;
    }
    // Both ends are made non-blocking only after connect and accept, which therefore ran blocking.
    for (int i = 0; i < 2; ++i) {
        u_long nonBlocking = 1;
        ioctlsocket(ends[i], FIONBIO, &nonBlocking);
        SetHandleInformation(reinterpret_cast<HANDLE>(ends[i]), HANDLE_FLAG_INHERIT, 0);
        pair[i] = ends[i];
    }
    return true;
}

int LastSocketError() {
    return WSAGetLastError();
}

int PendingSocketError(SocketHandle socket) {
    int error = 0;
    int length = sizeof error;
    // Reading SO_ERROR also clears the pending error, so a second call returns 0.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        return WSAGetLastError();
    }
    return error;
}

bool IsWouldBlock(int error) {
    return error == WSAEWOULDBLOCK;
}

// A non-blocking connect reports "would block" while it runs.
bool IsInProgress(int error) {
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

bool IsInterrupted(int error) {
    return error == WSAEINTR;
}

bool IsConnectionAborted(int error) {
    return error == WSAECONNABORTED || error == WSAECONNRESET;
}

// Codes here are already Windows Sockets codes, so they pass through unchanged.
int WindowsSocketsCode(int error) {
    return error;
}

std::system_error SocketFailure(int error, const std::string& what) {
    static const SocketCategory category;
    return std::system_error(error, category, what);
}

}  // namespace platform
