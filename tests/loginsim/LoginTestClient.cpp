#include "tests/loginsim/LoginTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "launcher/account/EDcode.h"

namespace torvane::sim {

RunningLoginSim::RunningLoginSim(const TLoginSimOptions& options)
    : book_(options.accountsFile),
      handler_(book_, options.refuseAll, nullptr),
      server_(options, handler_),
      thread_([this] { server_.Run(); }) {}

RunningLoginSim::~RunningLoginSim() {
    server_.Stop();
    thread_.join();
}

LoginTestClient::LoginTestClient(std::uint16_t port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    timeval limit{10, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        throw std::system_error(errno, std::generic_category(), "connect");
    }
}

LoginTestClient::~LoginTestClient() {
    ::close(socket_);
}

void LoginTestClient::SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) throw std::system_error(errno, std::generic_category(), "send");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void LoginTestClient::Send(std::uint16_t ident, std::string_view encodedBody) {
    const std::string header = EncodeMsgHeader(MakeMsgHeader(ident, 0, 0, 0, 0));
    SendRaw("#" + std::to_string(counter_) + header + std::string(encodedBody) + "!");
    counter_ = counter_ == 9 ? 1 : counter_ + 1;
}

std::optional<TReply> LoginTestClient::Receive() {
    for (;;) {
        while (buffer_.find('!') != std::string::npos) {
            std::string data;
            TakeFrame(buffer_, '#', '!', buffer_, data);
            if (data.size() >= kEncodedHeaderLength)
                return TReply{DecodeMsgHeader(data), data.substr(kEncodedHeaderLength)};
        }
        char chunk[4096];
        const ssize_t count = ::recv(socket_, chunk, sizeof chunk, 0);
        if (count <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(count));
    }
}

std::optional<TReply> LoginTestClient::Request(std::uint16_t ident, std::string_view encodedBody) {
    Send(ident, encodedBody);
    return Receive();
}

std::string LoginTestClient::ReadUntilClosed() {
    std::string all = std::move(buffer_);
    char chunk[4096];
    for (ssize_t count; (count = ::recv(socket_, chunk, sizeof chunk, 0)) > 0;)
        all.append(chunk, static_cast<std::size_t>(count));
    return all;
}

TUserEntry MakeUserEntry(std::string_view account, std::string_view password) {
    TUserEntry entry;
    entry.sAccount.Assign(account);
    entry.sPassword.Assign(password);
    entry.sQuiz.Assign("pet");
    entry.sAnswer.Assign("cat");
    entry.sQuiz2.Assign("city");
    entry.sAnswer2.Assign("rome");
    entry.sBirthDay.Assign("1985/10/14");
    return entry;
}

}  // namespace torvane::sim
