/*
 * Provides platform-neutral socket helpers built on the platform layer and the per-system helpers
 * such as claimAddress, newStreamSocket and setSocketError. Addresses travel as host-order numbers
 * and become network order only inside sockaddr_in. Connect, send and receive are blocking calls.
 * They report failure through false, kNoSocket or a short answer, and leave the reason in
 * socketError().
 */
#include "forwarding/util/SocketOptions.h"

#include <algorithm>

#include "forwarding/util/Clock.h"

namespace morvex {

namespace {
sockaddr_in ipv4Address(uint32_t ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ip);
    return address;
}

// The setsockopt result is not checked, so a refused option is not reported.
void setIntOption(SocketHandle socket, int level, int name, int value) {
    ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}
}  // namespace

int socketError() {
    return platform::LastSocketError();
}

bool isWouldBlock(int error) {
    return platform::IsWouldBlock(error);
}

int noBuffersError() {
    return platform::kSocketNoBuffers;
}

void setNoDelay(SocketHandle socket, bool on) {
    setIntOption(socket, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

void setSocketBuffers(SocketHandle socket, int32_t bytes) {
    setIntOption(socket, SOL_SOCKET, SO_SNDBUF, bytes);
    setIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes);
}

std::string dottedAddress(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 255) + "." +
           std::to_string(ip >> 8 & 255) + "." + std::to_string(ip & 255);
}

std::optional<uint32_t> parseDottedAddress(const std::string& text) {
    platform::InitSockets();
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    // inet_pton answers 1 only for a valid dotted address; ntohl turns its result into the
    // host-order number that dottedAddress takes.
    return ntohl(address.s_addr);
}

bool bindReusable(SocketHandle socket, uint32_t ip, uint16_t port) {
    claimAddress(socket);
    const sockaddr_in address = ipv4Address(ip, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool connectTo(SocketHandle socket, uint32_t ip, uint16_t port) {
    const sockaddr_in address = ipv4Address(ip, port);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool sendAll(SocketHandle socket, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    for (size_t sent = 0; sent < size;) {
        const long n = platform::SendSome(socket, bytes + sent, size - sent);
        // A send that returns 0 counts as a failure, so the loop cannot spin without progress.
        if (n < 1) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void receiveUpTo(SocketHandle socket, std::vector<uint8_t>& answer, size_t want,
                 int64_t deadlineMs) {
    while (answer.size() < want && libraryClock() < deadlineMs) {
        char chunk[4096];
        // Each receive asks only for what is still wanted, so `answer` never grows past `want`:
        // for want 10000, reads of 4096, 4096 and 1808.
        const long got =
            platform::ReceiveSome(socket, chunk, std::min(sizeof chunk, want - answer.size()));
        if (got <= 0) return;
        answer.insert(answer.end(), chunk, chunk + got);
    }
}

SocketHandle connectTcp(uint32_t ip, uint16_t port, void (*configure)(SocketHandle socket)) {
    SocketHandle socket = newStreamSocket();
    if (socket == kNoSocket) return kNoSocket;
    if (configure) configure(socket);
    if (!connectTo(socket, ip, port)) {
        // The error is saved before the close, which may overwrite it, and restored afterwards.
        const int error = socketError();
        platform::CloseSocket(socket);
        setSocketError(error);
        return kNoSocket;
    }
    return socket;
}

void closeSocket(SocketHandle& socket) {
    if (socket != kNoSocket) platform::CloseSocket(socket);
    // The handle is always left invalid, so a second call does nothing.
    socket = kNoSocket;
}

}  // namespace morvex
