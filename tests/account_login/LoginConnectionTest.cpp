/*
 * Tests TLoginConnection: how it connects to a login simulator or a loopback peer, how it frames
 * outgoing messages, and how it joins incoming "#...!" frames however the bytes are split across
 * reads. The fixture wires one TuClientSocket, a status recorder and a reply recorder into the
 * connection. Some tests drive real sockets through the event loop with RunEventsUntil. Others
 * feed bytes straight to LoginSocketRead or LoginSocketError. Results are checked through the
 * recorded status lines, button states and replies, and through the bytes the peer received.
 */
#include <gtest/gtest.h>

#include "launcher/account/EDcode.h"
#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/connection/LoginConnection.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "tests/account_login/LoginTestSupport.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane {
namespace {

using test::RunEventsUntil;

// Decodes a protected text so that expected status lines compare against the same strings the
// connection prints.
std::string Text(std::string_view protectedText) {
    return DecodeProtectedText(protectedText);
}

// Builds a reply as the server sends it: '#', the encoded header with only ident and recog set,
// the caller's already encoded body, then '!'. The default empty body gives a header-only frame.
std::string ReplyFrame(std::uint16_t ident, std::int32_t recog, std::string_view body = {}) {
    return "#" + EncodeMsgHeader(MakeMsgHeader(ident, recog, 0, 0, 0)) + std::string(body) + "!";
}

class LoginConnection : public ::testing::Test {
protected:
    // Connect only starts the attempt: the event loop must run until Connected reports true.
    void ConnectTo(std::uint16_t port) {
        connection.Connect("127.0.0.1", port);
        ASSERT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));
    }
    // Connects to the loopback peer and waits until it has accepted.
    void ConnectToPeer() {
        ConnectTo(peer.Port());
        ASSERT_TRUE(RunEventsUntil([&] { return peer.client != nullptr; }));
    }
    // Counts the socket's reads, for PeerSends.
    void CountReads() {
        // Wraps the existing OnRead handler instead of replacing it, so the connection still
        // receives every read. Tests call it before connecting.
        socket.Events.OnRead = [this, inner = socket.Events.OnRead](TuSocketConnection& c,
                                                                    std::string_view bytes) {
            ++reads;
            inner(c, bytes);
        };
    }
    // Waits until at least one more read has arrived after sending. Without CountReads, reads
    // never grows and the wait fails.
    void PeerSends(std::string_view bytes) {
        const std::size_t before = reads;
        peer.client->SendText(bytes);
        ASSERT_TRUE(RunEventsUntil([&] { return reads > before; }));
    }

    // First: sockets need the application's event loop from their construction on.
    QCoreApplication& app = test::TestApplication();
    TuClientSocket socket;
    test::RecordingStatus status;
    test::RecordingReplies replies;
    // Members are initialised in declaration order, so the connection must stay after the socket
    // and the two recorders it is given.
    TLoginConnection connection{socket, status, replies};
    test::LoopbackPeer peer;
    std::size_t reads = 0;
};

TEST_F(LoginConnection, ConnectsToTheLoginServerAndHandsOverItsReply) {
    sim::RunningLoginSim sim;
    ConnectTo(sim.Port());
    // Once connected, the connection no longer reports that it is trying to connect.
    EXPECT_FALSE(connection.TryConnecting());
    ASSERT_EQ(status.printed.size(), 2u);
    EXPECT_EQ(status.printed[0],
              std::make_pair(mtWaringin, Text(protected_text::kLoginConnecting)));
    EXPECT_EQ(status.printed[1], std::make_pair(mtNormal, Text(protected_text::kLoginConnected)));
    EXPECT_EQ(status.buttons, std::vector<bool>{true});

    TNewAccountFields fields;
    fields.Account = "Alice";
    fields.Password = "secret";
    connection.SendToLoginServer(EncodeRegisterMessage(PackUserEntry(fields)));
    ASSERT_TRUE(RunEventsUntil([&] { return !replies.replies.empty(); }));
    EXPECT_EQ(replies.replies[0].first.Ident, kIdentRegisterSucceeded);
}

TEST_F(LoginConnection, CountsFramesFromZeroToNineThenFromOne) {
    ConnectToPeer();
    // Each frame is '#', one counter digit, the payload and '!', so 12 sends give 48 bytes. After
    // 9 the counter restarts at 1, not 0, so the eleventh frame is "#1X!".
    for (int i = 0; i < 12; ++i) connection.SendToLoginServer("X");
    ASSERT_TRUE(RunEventsUntil([&] { return peer.received.size() == 12 * 4; }));
    EXPECT_EQ(peer.received, "#0X!#1X!#2X!#3X!#4X!#5X!#6X!#7X!#8X!#9X!#1X!#2X!");
}

TEST_F(LoginConnection, DropsMessagesWhileNotConnected) {
    connection.SendToLoginServer("X");
    // With no connection the message is dropped and Code() keeps its starting value 0.
    EXPECT_EQ(connection.Code(), 0);
}

TEST_F(LoginConnection, JoinsAFrameSplitOverTwoReads) {
    CountReads();
    ConnectToPeer();
    const std::string frame = ReplyFrame(kIdentChangePasswordFailed, -1);
    // The first four characters are '#' plus the first three header characters, too little for a
    // reply until the rest arrives.
    PeerSends(frame.substr(0, 4));
    EXPECT_TRUE(replies.replies.empty());
    PeerSends(frame.substr(4));
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].first.Recog, -1);
}

TEST_F(LoginConnection, HandlesTwoFramesOfOneReadInOrderAndDropsTextBeforeTheFirst) {
    // Calls the read handler directly, with no socket. "junk" before the first '#' is discarded,
    // and the buffer is empty once both frames are consumed.
    connection.LoginSocketRead("junk" + ReplyFrame(kIdentRegisterFailed, 7) +
                               ReplyFrame(kIdentRecoverPasswordSucceeded, 1, EncodeMsgText("pw")));
    ASSERT_EQ(replies.replies.size(), 2u);
    EXPECT_EQ(replies.replies[0].first.Recog, 7);
    EXPECT_EQ(replies.replies[1].first.Ident, kIdentRecoverPasswordSucceeded);
    EXPECT_EQ(DecodeMsgText(replies.replies[1].second), "pw");
    EXPECT_EQ(connection.BufferStr(), "");
}

TEST_F(LoginConnection, SplitsAtEveryByte) {
    const std::string frame = ReplyFrame(kIdentRegisterSucceeded, 1);
    // Feeds one byte per call, so every possible split point inside the frame occurs.
    for (char c : frame) connection.LoginSocketRead(std::string_view(&c, 1));
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].first.Ident, kIdentRegisterSucceeded);
}

// A reply's message box runs the event loop; frames read meanwhile wait for the box to close.
TEST_F(LoginConnection, FramesReadWhileAReplyIsHandledFollowItInOrder) {
    CountReads();
    ConnectToPeer();
    // Runs inside the handling of reply 1 and sends replies 2 and 3. A count of still one shows
    // they were not handled inside it, and deepest == 1 confirms that no handling nested.
    replies.duringNextReply = [this] {
        PeerSends(ReplyFrame(kIdentRegisterFailed, 2) + ReplyFrame(kIdentRegisterFailed, 3));
        EXPECT_EQ(replies.replies.size(), 1u);
    };
    PeerSends(ReplyFrame(kIdentRegisterFailed, 1));
    ASSERT_TRUE(RunEventsUntil([&] { return replies.replies.size() >= 3; }));
    std::vector<std::int32_t> recogs;
    for (const auto& reply : replies.replies) recogs.push_back(reply.first.Recog);
    EXPECT_EQ(recogs, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(replies.deepest, 1);
}

TEST_F(LoginConnection, HandsOverAFloodOfFramesInOrderHoweverItIsRead) {
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += ReplyFrame(kIdentRegisterFailed, i);
    // The whole flood is fed at once, then in 4096-byte and 33-byte pieces, so frames straddle
    // piece boundaries at varying offsets. The replies are cleared for each round.
    for (const std::size_t pieceSize : {flood.size(), std::size_t{4096}, std::size_t{33}}) {
        SCOPED_TRACE(pieceSize);
        replies.replies.clear();
        for (std::size_t at = 0; at < flood.size(); at += pieceSize)
            connection.LoginSocketRead(std::string_view(flood).substr(at, pieceSize));
        ASSERT_EQ(replies.replies.size(), 20000u);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(replies.replies[i].first.Recog, i);
        EXPECT_EQ(connection.BufferStr(), "");
    }
}

TEST_F(LoginConnection, IgnoresShortPlusAndUnknownFrames) {
    // Each case must yield no reply: a header cut to 15 characters, a frame starting with '+', and
    // idents outside the range of handled replies.
    const std::string header = EncodeMsgHeader(MakeMsgHeader(kIdentRegisterSucceeded, 1, 0, 0, 0));
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"fifteen characters", "#" + header.substr(0, 15) + "!"},
        {"starts with +", "#+" + header + "!"},
        {"unknown ident", ReplyFrame(2002, 0)},
        {"ident below the replies", ReplyFrame(503, 0)},
        {"ident above the replies", ReplyFrame(510, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection.LoginSocketRead(c.data);
        EXPECT_TRUE(replies.replies.empty());
    }
}

TEST_F(LoginConnection, SurvivesAnEndlessFrameAndBinaryJunk) {
    // Sends three times the cap with no closing '!'. The buffer must stay within kMaxBufferedText
    // instead of growing.
    connection.LoginSocketRead("#" + std::string(3 * TLoginConnection::kMaxBufferedText, 'A'));
    EXPECT_LE(connection.BufferStr().size(), TLoginConnection::kMaxBufferedText);
    std::string junk;
    // 131 is odd, so (i * 131 + 7) % 256 runs through all 256 byte values every 256 steps: i = 0
    // gives 7, i = 1 gives 138.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
    connection.LoginSocketRead(junk);
    // The leading '!' ends whatever is buffered. The valid frame after it must still become the
    // last reply.
    connection.LoginSocketRead("!" + ReplyFrame(kIdentRegisterSucceeded, 1));
    ASSERT_FALSE(replies.replies.empty());
    EXPECT_EQ(replies.replies.back().first.Ident, kIdentRegisterSucceeded);
}

TEST_F(LoginConnection, ReportsARefusedConnectionAsUnreachable) {
    const std::uint16_t closedPort = peer.Port();
    // The port is taken before the server closes, so the connect goes to a port where nobody
    // listens and is refused.
    peer.server.Close();
    connection.Connect("127.0.0.1", closedPort);
    ASSERT_TRUE(RunEventsUntil([&] { return !connection.TryConnecting(); }));
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(status.printed.back(),
              std::make_pair(mtError, Text(protected_text::kLoginServerUnreachable)));
    // Exactly one button update, disabling, with no enable before it.
    EXPECT_EQ(status.buttons, std::vector<bool>{false});
}

TEST_F(LoginConnection, ReportsALostConnection) {
    ConnectToPeer();
    // The peer closes its side. The launcher's side must notice the loss through the event loop.
    peer.client->Close();
    ASSERT_TRUE(RunEventsUntil([&] { return !connection.Connected(); }));
    EXPECT_EQ(status.printed.back(),
              std::make_pair(mtError, Text(protected_text::kLoginConnectionLost)));
    EXPECT_EQ(status.buttons.back(), false);
}

// Choosing another server closes the old connection: that is no failure to report.
TEST_F(LoginConnection, ReconnectingShowsNoFailureOfTheConnectionItLeaves) {
    ConnectToPeer();
    // Clearing the status lines leaves only those of the reconnect. Exactly two, with no "lost"
    // line for the connection it leaves.
    status.printed.clear();
    ConnectTo(peer.Port());
    ASSERT_EQ(status.printed.size(), 2u);
    EXPECT_EQ(status.printed[0],
              std::make_pair(mtWaringin, Text(protected_text::kLoginConnecting)));
    EXPECT_EQ(status.printed[1], std::make_pair(mtNormal, Text(protected_text::kLoginConnected)));
}

TEST_F(LoginConnection, MapsSocketErrorsToTheirStatusLines) {
    const struct {
        int winSockCode;
        std::optional<std::string> printed;
    } cases[] = {
        {10038, std::nullopt},                                   // WSAENOTSOCK
        {10060, Text(protected_text::kLoginServerUnreachable)},  // WSAETIMEDOUT
        {10061, Text(protected_text::kLoginServerUnreachable)},  // WSAECONNREFUSED
        {10065, Text(protected_text::kLoginSocketError)},        // WSAEHOSTUNREACH
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.winSockCode);
        // Each case starts with empty records, so every case must itself disable the buttons and
        // end the attempt, even when it prints nothing.
        status.printed.clear();
        status.buttons.clear();
        connection.LoginSocketError(c.winSockCode);
        if (c.printed) {
            EXPECT_EQ(status.printed, (decltype(status.printed){{mtError, *c.printed}}));
        } else {
            EXPECT_TRUE(status.printed.empty());
        }
        EXPECT_EQ(status.buttons, std::vector<bool>{false});
        EXPECT_FALSE(connection.TryConnecting());
    }
}

TEST_F(LoginConnection, ReportsAnAddressThatIsNoAddress) {
    // 300 is no valid address octet, so the failure is reported at once, without running the event
    // loop.
    connection.Connect("10.0.0.300", 7000);
    EXPECT_FALSE(connection.TryConnecting());
    EXPECT_EQ(status.printed.back(),
              std::make_pair(mtError, Text(protected_text::kLoginSocketError)));
}

}  // namespace
}  // namespace torvane
