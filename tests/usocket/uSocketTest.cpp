/*
 * Tests the socket classes over loopback by pumping this thread's event loop. Each test builds a
 * RecordingServer and RecordingClient, or a raw blocking peer, whose callbacks write into plain
 * fields. RunEventsUntil then runs events until those fields reach the wanted state. The tests
 * check that server events run on the thread that created the server, that sends from several
 * threads arrive whole, that large sends are queued, that a peer that never reads makes sends
 * fail, and that each kind of disconnect is reported.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "launcher/account/socket/uSocket.h"
#include "platform/Socket.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

using test::RunEventsUntil;

class USocket : public ::testing::Test {
protected:
    // Creates the process-wide QCoreApplication before any socket is made.
    USocket() { test::TestApplication(); }
};

// A server on a free loopback port that records its events.
struct RecordingServer {
    TuServerSocket server;
    std::string received;
    int connects = 0;
    int disconnects = 0;
    std::vector<int> errors;
    bool allOnOwnerThread = true;
    // Captured when the server is constructed; every connect, disconnect and read callback
    // compares its own thread against it.
    std::thread::id owner = std::this_thread::get_id();

    RecordingServer() {
        // Uses &= so that one callback on another thread leaves allOnOwnerThread false for good.
        auto onOwner = [this] { allOnOwnerThread &= std::this_thread::get_id() == owner; };
        server.Events.OnConnect = [this, onOwner](TuSocketConnection&) { onOwner(), ++connects; };
        server.Events.OnDisconnect = [this, onOwner](TuSocketConnection&) {
            onOwner(), ++disconnects;
        };
        server.Events.OnRead = [this, onOwner](TuSocketConnection&, std::string_view bytes) {
            onOwner(), received.append(bytes);
        };
        // Errors are recorded without the thread check.
        server.Events.OnError = [this](TuSocketConnection&, int code) { errors.push_back(code); };
        // Port 0 lets the system choose a free port, which tests read back through server.Port().
        server.Open("127.0.0.1", 0);
    }
};

// A client socket that records its events.
struct RecordingClient {
    TuClientSocket client;
    std::string received;
    bool connected = false;
    int disconnects = 0;
    std::vector<int> errors;

    explicit RecordingClient(std::uint16_t port) {
        client.Events.OnConnect = [this](TuSocketConnection&) { connected = true; };
        client.Events.OnDisconnect = [this](TuSocketConnection&) { ++disconnects; };
        client.Events.OnRead = [this](TuSocketConnection&, std::string_view b) {
            received.append(b);
        };
        client.Events.OnError = [this](TuSocketConnection&, int code) { errors.push_back(code); };
        client.Address = "127.0.0.1";
        client.Port = port;
        // Open starts the connect. The tests wait for connected or an error through the event
        // loop.
        client.Open();
    }
};

// A plain blocking peer, for clients that misbehave.
platform::SocketHandle RawConnect(std::uint16_t port) {
    platform::InitSockets();
    const platform::SocketHandle fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    // A failed connect is reported to gtest, but the handle is still returned so the caller can
    // close it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ADD_FAILURE() << platform::LastSocketError();
    }
    return fd;
}

TEST_F(USocket, ConnectExchangeAndDisconnectOnOwnerThread) {
    RecordingServer s;
    RecordingClient c(s.server.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return c.connected && s.connects == 1; }));
    EXPECT_EQ(s.server.GetClientCount(), 1);
    ASSERT_NE(s.server.GetClient(0), nullptr);
    EXPECT_EQ(s.server.GetClient(1), nullptr);

    EXPECT_TRUE(c.client.SendText("hello"));
    EXPECT_TRUE(s.server.GetClient(0)->SendText("world"));
    ASSERT_TRUE(RunEventsUntil([&] { return s.received == "hello" && c.received == "world"; }));

    // The client's own Close reports its disconnect at once, with no events run. The server learns
    // of it only after the loop runs.
    c.client.Close();
    EXPECT_EQ(c.disconnects, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return s.disconnects == 1; }));
    EXPECT_EQ(s.server.GetClientCount(), 0);
    EXPECT_TRUE(s.allOnOwnerThread);
    EXPECT_TRUE(s.errors.empty());
    // A closed client refuses to send.
    EXPECT_FALSE(c.client.SendText("late"));
}

TEST_F(USocket, RefusedConnectReportsAnErrorAndNoDisconnect) {
    std::uint16_t freePort;
    {
        // The probe is opened and closed inside this scope, so its port is free when the client
        // connects.
        TuServerSocket probe;
        probe.Open("127.0.0.1", 0);
        freePort = probe.Port();
    }
    RecordingClient c(freePort);
    ASSERT_TRUE(RunEventsUntil([&] { return !c.errors.empty(); }));
    // Errors come as platform codes; WindowsSocketsCode gives the Windows number for comparison.
    EXPECT_EQ(platform::WindowsSocketsCode(c.errors.front()), 10061);  // connection refused
    EXPECT_FALSE(c.connected);
    // A connection that never opened reports no disconnect.
    EXPECT_EQ(c.disconnects, 0);
    EXPECT_FALSE(c.client.Active());
}

TEST_F(USocket, OpenRefusesBadAddressAndBusyPort) {
    TuServerSocket first;
    first.Open("127.0.0.1", 0);
    TuServerSocket second;
    // A port already bound throws std::system_error and leaves the socket inactive.
    EXPECT_THROW(second.Open("127.0.0.1", first.Port()), std::system_error);
    EXPECT_FALSE(second.Active());
    // Open takes numeric addresses; a host name throws std::invalid_argument.
    EXPECT_THROW(second.Open("localhost", 0), std::invalid_argument);
}

TEST_F(USocket, SendsFromManyThreadsNeverInterleave) {
    RecordingServer s;
    RecordingClient c(s.server.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return c.connected && s.connects == 1; }));

    constexpr int kThreads = 4, kFrames = 400;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&s, t] {
            for (int i = 0; i < kFrames; ++i) {
                // Each frame is 282 bytes: '#', 280 copies of the thread's own letter, and '!'. 4
                // threads times 400 frames gives 451200 bytes.
                std::string frame = "#" + std::string(280, static_cast<char>('a' + t)) + "!";
                s.server.ForEachClient([&](TuSocketConnection& conn) { conn.SendText(frame); });
            }
        });
    }
    const std::size_t total = kThreads * kFrames * 282u;
    ASSERT_TRUE(RunEventsUntil([&] { return c.received.size() >= total; }));
    for (auto& sender : senders) sender.join();
    ASSERT_EQ(c.received.size(), total);
    for (std::size_t at = 0; at < total; at += 282) {
        const std::string frame = c.received.substr(at, 282);
        ASSERT_EQ(frame.front(), '#');
        ASSERT_EQ(frame.back(), '!');
        // The first byte differing from frame[1] must be at 281, the closing '!'. A frame mixed
        // with another thread's letters fails here.
        ASSERT_EQ(frame.find_first_not_of(frame[1], 1), 281u) << "frame at " << at;
    }
}

TEST_F(USocket, LargeSendIsQueuedAndDeliveredInOrder) {
    RecordingServer s;
    RecordingClient c(s.server.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return c.connected && s.connects == 1; }));
    // 6 MiB, which is 6291456 bytes. It is accepted by one SendText call and must arrive in order.
    std::string big(6u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    ASSERT_TRUE(s.server.GetClient(0)->SendText(big));
    ASSERT_TRUE(RunEventsUntil([&] { return c.received.size() >= big.size(); }));
    EXPECT_TRUE(c.received == big);
}

TEST_F(USocket, PeerThatNeverReadsFailsInsteadOfGrowingWithoutBound) {
    RecordingServer s;
    const platform::SocketHandle fd = RawConnect(s.server.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return s.connects == 1; }));
    // 1 MiB chunks, at most 64 of them. A peer that never reads must make SendText refuse before
    // all 64 are taken.
    const std::string chunk(1u << 20, 'x');
    int accepted = 0;
    while (accepted < 64 && s.server.GetClient(0)->SendText(chunk)) ++accepted;
    EXPECT_LT(accepted, 64);
    ASSERT_TRUE(RunEventsUntil([&] { return s.disconnects == 1; }));
    ASSERT_EQ(s.errors.size(), 1u);
    // The refusal ends the connection with one error, platform::kSocketNoBuffers, and a
    // disconnect.
    EXPECT_EQ(s.errors.front(), platform::kSocketNoBuffers);
    platform::CloseSocket(fd);
}

TEST_F(USocket, PeerThatVanishesIsReportedAsDisconnected) {
    RecordingServer s;
    // Each raw peer connects and closes at once; every one must still be seen as a connect
    // followed by a disconnect.
    for (int i = 0; i < 5; ++i) platform::CloseSocket(RawConnect(s.server.Port()));
    ASSERT_TRUE(RunEventsUntil([&] { return s.disconnects == 5; }));
    EXPECT_EQ(s.connects, 5);
    EXPECT_EQ(s.server.GetClientCount(), 0);
}

TEST_F(USocket, ServerCloseDisconnectsEveryClient) {
    RecordingServer s;
    RecordingClient a(s.server.Port()), b(s.server.Port());
    ASSERT_TRUE(RunEventsUntil([&] { return s.connects == 2 && a.connected && b.connected; }));
    // Close reports both server-side disconnects at once. The clients see theirs only after the
    // loop runs.
    s.server.Close();
    EXPECT_EQ(s.disconnects, 2);
    EXPECT_FALSE(s.server.Active());
    ASSERT_TRUE(RunEventsUntil([&] { return a.disconnects == 1 && b.disconnects == 1; }));
}

}  // namespace
}  // namespace torvane
