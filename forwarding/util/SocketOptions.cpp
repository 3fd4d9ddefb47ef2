#include "forwarding/util/SocketOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "forwarding/util/Clock.h"

namespace morvex {

namespace {
int wholeSeconds(int32_t ms) {
    return ms <= 1000 ? 1 : (ms + 999) / 1000;
}

sockaddr_in ipv4Address(uint32_t ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ip);
    return address;
}
}  // namespace

Result setKeepAlive(int fd, int32_t idleMs, int32_t intervalMs) {
    const int on = 1;
    const int idle = wholeSeconds(idleMs);
    const int interval = wholeSeconds(intervalMs);
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0)
        return Result::failure("setKeepAlive WSAIoctl error:" + std::to_string(errno), errno);
    return Result::success();
}

void setNoDelay(int fd, bool on) {
    const int value = on ? 1 : 0;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void setSendReceiveTimeouts(int fd, int32_t ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::string dottedAddress(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 255) + "." +
           std::to_string(ip >> 8 & 255) + "." + std::to_string(ip & 255);
}

std::optional<uint32_t> parseDottedAddress(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

bool bindReusable(int fd, uint32_t ip, uint16_t port) {
    const int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in address = ipv4Address(ip, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool connectTo(int fd, uint32_t ip, uint16_t port) {
    const sockaddr_in address = ipv4Address(ip, port);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void receiveUpTo(int fd, std::vector<uint8_t>& answer, size_t want, int64_t deadlineMs) {
    while (answer.size() < want && libraryClock() < deadlineMs) {
        uint8_t chunk[4096];
        const ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, want - answer.size()), 0);
        if (got <= 0) return;
        answer.insert(answer.end(), chunk, chunk + got);
    }
}

int connectTcp(uint32_t ip, uint16_t port, void (*configure)(int fd)) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (configure) configure(fd);
    if (!connectTo(fd, ip, port)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void closeSocket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace morvex
