// Test helpers: a login server simulator running on its own thread, and a blocking client
// that speaks the launcher's side of the protocol over a real loopback socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "launcher/account/Grobal2.h"
#include "launcher/account/UserEntry.h"
#include "platform/Socket.h"
#include "sim/loginserver/AccountBook.h"
#include "sim/loginserver/LoginRequestHandler.h"
#include "sim/loginserver/LoginSimServer.h"

namespace torvane::sim {

class RunningLoginSim {
public:
    explicit RunningLoginSim(const TLoginSimOptions& options = {});
    ~RunningLoginSim();
    std::uint16_t Port() const { return server_.Port(); }

private:
    TAccountBook book_;
    TLoginRequestHandler handler_;
    TLoginSimServer server_;
    std::thread thread_;
};

struct TReply {
    TMsgHeader header;
    std::string body;  // still encoded
};

class LoginTestClient {
public:
    // Connects to 127.0.0.1:port; a read waits at most 10 s so a broken server fails the test
    // instead of hanging it.
    explicit LoginTestClient(std::uint16_t port);
    ~LoginTestClient();

    void SendRaw(std::string_view bytes);
    // Frames as the launcher does: "#", the counter digit, the header, the body, "!".
    void Send(std::uint16_t ident, std::string_view encodedBody);
    // The next reply frame, or nullopt when the connection ends first.
    std::optional<TReply> Receive();
    // Send, then Receive.
    std::optional<TReply> Request(std::uint16_t ident, std::string_view encodedBody);
    // Everything the server still sends until it closes the connection.
    std::string ReadUntilClosed();

private:
    platform::SocketHandle socket_ = platform::kNoSocket;
    int counter_ = 0;
    std::string buffer_;
};

TUserEntry MakeUserEntry(std::string_view account, std::string_view password);

}  // namespace torvane::sim
