/*
 * Runs a one-thread TCP server that answers each complete fixed-size request with the same stored
 * bytes. start binds, listens and reads back the port actually bound, then starts serve on its own
 * thread. serve accepts connections one at a time until accept fails. The destructor shuts the
 * listening socket down so that accept fails and the thread can be joined before the socket is
 * closed.
 */
#include "sim/forwardnode/ConfigServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/util/SocketOptions.h"

namespace torvane::sim {

ConfigServer::ConfigServer(uint32_t ip, uint16_t port, std::vector<uint8_t> answer)
    : ip_(ip), port_(port), answer_(std::move(answer)) {}

ConfigServer::~ConfigServer() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

morvex::Result ConfigServer::start() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!morvex::bindReusable(fd_, ip_, port_) || ::listen(fd_, 8) != 0)
        return morvex::Result::failure("bind error:" + std::to_string(errno), errno);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    // With port 0 the system picks a free port, and port() reports it only after start.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
    return morvex::Result::success();
}

void ConfigServer::serve() {
    for (;;) {
        const int connection = ::accept(fd_, nullptr, nullptr);
        if (connection < 0) return;
        uint8_t request[morvex::format::kRequestSize];
        size_t got = 0;
        while (got < sizeof request) {
            const ssize_t n = ::recv(connection, request + got, sizeof request - got, 0);
            // A request cut short by a closed or failed connection gets no answer.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // MSG_NOSIGNAL keeps a client that already left from raising SIGPIPE.
        if (got == sizeof request) ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::close(connection);
    }
}

}  // namespace torvane::sim
