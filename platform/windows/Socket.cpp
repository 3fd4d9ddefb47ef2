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
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return ::send(socket, bytes, chunk, 0);
}

long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return ::recv(socket, buffer, chunk, 0);
}

int LastSocketError() {
    return WSAGetLastError();
}

int PendingSocketError(SocketHandle socket) {
    int error = 0;
    int length = sizeof error;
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

int WindowsSocketsCode(int error) {
    return error;
}

std::system_error SocketFailure(int error, const std::string& what) {
    static const SocketCategory category;
    return std::system_error(error, category, what);
}

}  // namespace platform
