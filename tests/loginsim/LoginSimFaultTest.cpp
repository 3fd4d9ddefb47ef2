/*
 * Fault tests for the login server simulator, which runs as a RunningLoginSim on its own thread
 * and is driven over loopback by a LoginTestClient sending hand-built byte streams. RegisterFrame
 * builds a complete register request by hand, and ExpectRegistered reads one reply and checks its
 * ident. Most tests end with that pair, showing the server still answers a valid request after the
 * fault. TLoginSimOptions switches on reply delays, closes after a byte count, and the listen
 * address.
 */
#include <gtest/gtest.h>

#include "launcher/account/EDcode.h"
#include "sim/loginserver/LoginSimServer.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane::sim {
namespace {

using namespace std::string_literals;

// Framed by hand with the fixed counter digit 1, unlike LoginTestClient::Send, so both the junk
// and the valid request go through SendRaw alike.
std::string RegisterFrame(std::string_view account) {
    const TUserEntry entry = MakeUserEntry(account, "secret");
    return "#1" + EncodeMsgHeader(MakeMsgHeader(kIdentRegisterAccount, 0, 0, 0, 0)) +
           EncodeMsgBlock(&entry, sizeof entry) + "!";
}

void ExpectRegistered(LoginTestClient& client) {
    // Receive returns the next complete frame, so if any junk piece had drawn a reply, that reply
    // would be read here and the ident check would fail.
    const auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.Ident, kIdentRegisterSucceeded);
}

TEST(LoginSimFaults, IgnoresMalformedFramesAndKeepsServing) {
    const std::string registerHeader =
        EncodeMsgHeader(MakeMsgHeader(kIdentRegisterAccount, 0, 0, 0, 0));
    // Each piece is its own write. The server must discard or hold each one without replying and
    // without closing the connection.
    const std::string junk[] = {
        "text without a frame start!",
        "#!",
        "#x" + registerHeader + "!",                // no counter digit
        "#0" + registerHeader.substr(0, 15) + "!",  // header one character short
        "#0||||||||||||||||!",                      // header outside the alphabet
        "#0\0\xff\x01\x80 binary\0!"s,              // binary junk
        "#0" + EncodeMsgHeader(MakeMsgHeader(9999, 0, 0, 0, 0)) + "!",  // unknown ident
        "+#",                                                           // a start left open ...
    };
    RunningLoginSim sim;
    LoginTestClient client(sim.Port());
    // All pieces go in order on one connection, so leftovers of one piece can meet the next. The
    // last piece leaves a "#" open for the lone "!" below.
    for (const std::string& piece : junk) client.SendRaw(piece);
    client.SendRaw("!");  // ... and closed empty
    client.SendRaw(RegisterFrame("dave"));
    ExpectRegistered(client);  // the first reply is the valid request's: junk got none
}

TEST(LoginSimFaults, DropsAHugeFrameWithoutEnd) {
    RunningLoginSim sim;
    LoginTestClient client(sim.Port());
    // Four times the held-input limit with no closing "!", so the server has to let go of held
    // bytes rather than keep growing. The "!" sent next ends whatever is left before the valid
    // frame starts.
    client.SendRaw("#0" + std::string(4 * TLoginSimServer::kMaxHeldInput, 'A'));
    client.SendRaw("!" + RegisterFrame("erin"));
    ExpectRegistered(client);
}

TEST(LoginSimFaults, JoinsAFrameSentByteByByte) {
    RunningLoginSim sim;
    LoginTestClient client(sim.Port());
    // One write per byte: the server must keep partial input across reads and join the pieces into
    // a single frame.
    for (char c : RegisterFrame("frank")) client.SendRaw(std::string(1, c));
    ExpectRegistered(client);
}

TEST(LoginSimFaults, DelaysReplies) {
    TLoginSimOptions options;
    // A 50 ms delay still lets the reply arrive well within the client's 10 s read wait.
    options.replyDelay = std::chrono::milliseconds(50);
    RunningLoginSim sim(options);
    LoginTestClient client(sim.Port());
    client.SendRaw(RegisterFrame("grace"));
    ExpectRegistered(client);
}

TEST(LoginSimFaults, ClosesAfterTheGivenByteCount) {
    const std::string request = RegisterFrame("heidi");
    // The full reply the server gives to this request, which carries no counter digit. A sent-byte
    // limit of 10 must cut it to exactly its first 10 characters.
    const std::string reply =
        "#" + EncodeMsgHeader(MakeMsgHeader(kIdentRegisterSucceeded, 1, 0, 0, 0)) + "!";
    // In the received cases the server closes once that many request bytes are in and before any
    // reply. The client then gets nothing, even when the whole request arrived.
    const struct {
        std::string name;
        std::optional<std::size_t> received, sent;
        std::string expected;  // all the client gets before the end
    } cases[] = {
        {"sent 10", std::nullopt, 10, reply.substr(0, 10)},
        {"sent 0", std::nullopt, 0, ""},
        {"received 5", 5, std::nullopt, ""},
        {"received the whole request", request.size(), std::nullopt, ""},
    };
    // A fresh server per case keeps one case's limits from affecting the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoginSimOptions options;
        options.closeAfterReceived = c.received;
        options.closeAfterSent = c.sent;
        RunningLoginSim sim(options);
        LoginTestClient client(sim.Port());
        client.SendRaw(request);
        // ReadUntilClosed returns only once the server closes, so each case also proves that the
        // close happens.
        EXPECT_EQ(client.ReadUntilClosed(), c.expected);
    }
}

TEST(LoginSimFaults, RefusesAddressesOutsideLoopback) {
    TAccountBook book;
    // No server runs here: constructing TLoginSimServer with a non-loopback address must throw.
    TLoginRequestHandler handler(book, false, nullptr);
    TLoginSimOptions options;
    options.address = "0.0.0.0";
    // The extra parentheses keep the macro from splitting the braced initializer at its comma.
    EXPECT_THROW((TLoginSimServer{options, handler}), std::invalid_argument);
}

}  // namespace
}  // namespace torvane::sim
