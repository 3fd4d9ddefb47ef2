/*
 * Implements the helpers declared in LoginTestClient.h. RunningLoginSim builds an account book, a
 * request handler and a server in member order, then runs the server on its own thread until
 * destruction stops and joins it. LoginTestClient connects over loopback and frames requests with
 * a counter digit. It buffers received bytes so Receive can split out one reply frame at a time,
 * and ReadUntilClosed hands over that buffer before draining the socket. MakeUserEntry supplies
 * the fixed questions, answers and birthday the tests use.
 */
#include "tests/loginsim/LoginTestClient.h"

#include <stdexcept>
#include <system_error>

#include "launcher/account/EDcode.h"
#include "platform/Socket.h"

namespace torvane::sim {

// Members initialise in declaration order (book_, handler_, server_, thread_), so the thread
// starts only after the server it runs is built.
RunningLoginSim::RunningLoginSim(const TLoginSimOptions& options)
    : book_(options.accountsFile),
      handler_(book_, options.refuseAll, nullptr),
      server_(options, handler_),
      thread_([this] { server_.Run(); }) {}

RunningLoginSim::~RunningLoginSim() {
    // Stop comes first so that Run returns; join blocks until it does.
    server_.Stop();
    thread_.join();
}

LoginTestClient::LoginTestClient(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socket_ = platform::ConnectWaiting(address, 10'000);
    if (socket_ == platform::kNoSocket) {
        throw platform::SocketFailure(platform::LastSocketError(), "connect");
    }
}

LoginTestClient::~LoginTestClient() {
    platform::CloseSocket(socket_);
}

void LoginTestClient::SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        // SendSome may send only part, so the loop repeats until every byte is out and throws on
        // zero or error.
        const long sent = platform::SendSome(socket_, bytes.data(), bytes.size());
        if (sent <= 0) throw platform::SocketFailure(platform::LastSocketError(), "send");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void LoginTestClient::Send(std::uint16_t ident, std::string_view encodedBody) {
    const std::string header = EncodeMsgHeader(MakeMsgHeader(ident, 0, 0, 0, 0));
    SendRaw("#" + std::to_string(counter_) + header + std::string(encodedBody) + "!");
    // The counter goes 0, 1, ..., 9, then back to 1, so 0 appears only on the first frame.
    counter_ = counter_ == 9 ? 1 : counter_ + 1;
}

std::optional<TReply> LoginTestClient::Receive() {
    for (;;) {
        // buffer_ may hold several frames; each pass takes the first one.
        while (buffer_.find('!') != std::string::npos) {
            std::string data;
            TakeFrame(buffer_, '#', '!', buffer_, data);
            // A frame whose data is shorter than a header is skipped and the next one is tried.
            if (data.size() >= kEncodedHeaderLength)
                return TReply{DecodeMsgHeader(data), data.substr(kEncodedHeaderLength)};
        }
        char chunk[4096];
        const long count = platform::ReceiveSome(socket_, chunk, sizeof chunk);
        // Zero means the server closed; a negative count is a failed or timed-out read. Both end
        // as nullopt.
        if (count <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(count));
    }
}

std::optional<TReply> LoginTestClient::Request(std::uint16_t ident, std::string_view encodedBody) {
    Send(ident, encodedBody);
    return Receive();
}

std::string LoginTestClient::ReadUntilClosed() {
    // Bytes Receive already buffered count as received, so they lead the result.
    std::string all = std::move(buffer_);
    char chunk[4096];
    for (long count; (count = platform::ReceiveSome(socket_, chunk, sizeof chunk)) > 0;)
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
