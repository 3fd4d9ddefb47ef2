// The numbered stream of a client link, over a real loopback socket: the
// local side is `peer`, the node side is what the link hands to `toNode`.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "forwarding/net/ClientLink.h"
#include "forwarding/net/SocketEngine.h"
#include "tests/forwarding/LinkHarness.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {
namespace {

using namespace wire;

struct ClientLinkStream : ::testing::Test {
    SocketEngine engine;
    SocketHandle peer = kNoSocket;
    std::unique_ptr<ClientLink> link;
    std::mutex lock;
    std::vector<Bytes> toNode;

    void SetUp() override {
        engine.start();
        auto [mine, theirs] = loopbackPair();
        peer = theirs;
        link = std::make_unique<ClientLink>(engine, 3, [this](const Bytes& m) {
            std::lock_guard guard(lock);
            toNode.push_back(m);
        });
        link->attachSocket(mine);
        link->clientId = 12;
        link->messageNumber = 10001;
        link->onData = [this](SocketLink&, const uint8_t* b, int32_t n) { link->sendData(b, n); };
        link->onSent = [this](SocketLink&, int64_t) { link->onLocalSent(); };
        link->onClose = [](SocketLink& l, const CloseEvent&) { l.shutdownClose(); };
        engine.registerLink(link.get());
    }
    void TearDown() override {
        engine.stop();
        closeSocket(peer);
    }
    void fromNode(int32_t number, const std::string& payload) {
        const Bytes p =
            data(12, number, 0, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        link->deliver(p.data(), p.size());
    }
    std::vector<Bytes> sent() {
        std::lock_guard guard(lock);
        return toNode;
    }
};

TEST_F(ClientLinkStream, TakesOnlyTheNextPacketNumber) {
    link->openResult(true);
    for (int32_t n = 1; n <= 4; ++n) fromNode(n, "x");
    fromNode(5, "5");
    fromNode(7, "7");
    fromNode(6, "6");
    EXPECT_EQ(link->recvSeq(), 6);
    const auto bytes = receiveExactly(peer, 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xxxx56");
}

TEST_F(ClientLinkStream, StopsReadingAtFortyUnacknowledgedAndResumesOnAcknowledgement) {
    link->openResult(true);
    ASSERT_FALSE(link->readPaused());
    for (int i = 0; i < 40; ++i) link->sendData(reinterpret_cast<const uint8_t*>("d"), 1);
    EXPECT_TRUE(link->readPaused());
    EXPECT_EQ(link->keptPackets(), 40u);
    link->acknowledged(35);
    EXPECT_FALSE(link->readPaused());
    EXPECT_EQ(link->acked(), 35);
}

TEST_F(ClientLinkStream, AnswersAResendBeyondItsLastPacketWithItsPosition) {
    link->openResult(true);
    for (int i = 0; i < 8; ++i) link->sendData(reinterpret_cast<const uint8_t*>("d"), 1);
    link->resendFrom(11);
    const Bytes last = sent().back();
    EXPECT_EQ(subtypeOf(last.data()), client::kPosition);
    EXPECT_EQ(int32At(last.data(), kClientValueAt), 8);
}

TEST_F(ClientLinkStream, ResendsTheKeptPacketsFromTheAskedNumber) {
    link->openResult(true);
    for (int i = 0; i < 8; ++i) link->sendData(reinterpret_cast<const uint8_t*>("d"), 1);
    const size_t before = sent().size();
    link->resendFrom(6);
    const auto after = sent();
    ASSERT_EQ(after.size(), before + 3);
    EXPECT_EQ(int32At(after[before].data(), kDataNumberAt), 6);
    EXPECT_EQ(link->acked(), 5);
}

// The packet numbered 2100000000 still goes out; the next local bytes first
// announce the restart (12 bytes: length 8, type 4, subtype 6, the client id,
// the last number) and then travel as packet 1, with nothing older kept.
TEST_F(ClientLinkStream, NumberingRestartsAfterTheSequenceLimit) {
    link->openResult(true);
    link->continueNumberingAfter(2099999999);
    link->sendData(reinterpret_cast<const uint8_t*>("a"), 1);
    link->sendData(reinterpret_cast<const uint8_t*>("b"), 1);
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 3u);
    const Bytes last{12, 0, 0, 0, 1, 12, 0, 0x00, 0x75, 0x2B, 0x7D, 0, 0, 0, 0, 'a'};
    const Bytes restart{8, 0, 0, 0, 4, 6, 12, 0, 0x00, 0x75, 0x2B, 0x7D};
    const Bytes first{12, 0, 0, 0, 1, 12, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'b'};
    EXPECT_EQ(messages[0], last);
    EXPECT_EQ(messages[1], restart);
    EXPECT_EQ(messages[2], first);
    EXPECT_EQ(link->sendSeq(), 1);
    EXPECT_EQ(link->acked(), 0);
    EXPECT_EQ(link->keptPackets(), 1u);
}

TEST_F(ClientLinkStream, AcknowledgementsOutsideTheRangeAreIgnored) {
    link->ackUpdate(10000);
    EXPECT_EQ(link->acked(), 0);
    link->ackUpdate(9999);
    EXPECT_EQ(link->acked(), 9999);
    link->ackUpdate(5);
    EXPECT_EQ(link->acked(), 9999);
}

TEST_F(ClientLinkStream, ResyncAsksToOpenAgainWhileOpeningElseForWhatIsMissing) {
    link->resync();
    EXPECT_EQ(subtypeOf(sent().back().data()), client::kOpen);
    link->openResult(true);
    fromNode(1, "a");
    link->resync();
    EXPECT_EQ(subtypeOf(sent().back().data()), client::kResend);
    EXPECT_EQ(int32At(sent().back().data(), kClientValueAt), 1);
}

TEST_F(ClientLinkStream, AcknowledgesEveryFifthDeliveredPacket) {
    link->openResult(true);
    for (int32_t n = 1; n <= 5; ++n) fromNode(n, "z");
    const auto messages = sent();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(subtypeOf(messages.back().data()), client::kAck);
    EXPECT_EQ(int32At(messages.back().data(), kClientValueAt), 5);
}

// A local program that does not read: what the node sent is taken, but not
// acknowledged (neither alone nor riding on data packets) until its bytes
// have been written to the local socket, so the node's window closes and the
// link's queue stays within one window.
TEST_F(ClientLinkStream, AcknowledgesOnlyWhatReachedTheLocalProgram) {
    const int receiveRoom = 65536, sendRoom = 16384;  // small, so the local socket fills soon
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveRoom),
               sizeof receiveRoom);
    setsockopt(link->socket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendRoom),
               sizeof sendRoom);
    link->openResult(true);
    const std::string block(8000, 'n');
    int32_t number = 0;
    // Until the local socket holds no more and bytes wait in the link.
    for (int round = 0; round < 200 && link->unsentBytes() == 0; ++round) {
        for (int i = 0; i < 10; ++i) fromNode(++number, block);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the kernel takes what it can
    }
    ASSERT_GT(link->unsentBytes(), 0u) << "the local socket never filled";
    const int32_t delivered = link->deliveredSeq();
    ASSERT_LT(delivered, number);
    sendAll(peer, "q", 1);  // local data carries the acknowledgement field
    Bytes carrier;
    for (int i = 0; i < 1000 && carrier.empty(); ++i) {
        for (const Bytes& m : sent()) {
            if (typeOf(m.data()) == kData) carrier = m;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(carrier.empty());
    EXPECT_EQ(int32At(carrier.data(), kDataAckAt), delivered);
    for (const Bytes& m : sent()) {
        if (typeOf(m.data()) == kClient && subtypeOf(m.data()) == client::kAck) {
            EXPECT_LE(int32At(m.data(), kClientValueAt), delivered);
        }
    }
    // The program reads everything: now all of it is acknowledged.
    std::vector<uint8_t> sink(1 << 16);
    const size_t expected = size_t(number) * block.size();
    for (size_t got = 0; got < expected;) {
        const long n =
            platform::ReceiveSome(peer, reinterpret_cast<char*>(sink.data()), sink.size());
        ASSERT_GT(n, 0);
        got += size_t(n);
    }
    bool acknowledged = false;
    for (int i = 0; i < 1000 && !acknowledged; ++i) {
        for (const Bytes& m : sent()) {
            if (typeOf(m.data()) == kClient && subtypeOf(m.data()) == client::kAck &&
                int32At(m.data(), kClientValueAt) == number)
                acknowledged = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(acknowledged);
}

}  // namespace
}  // namespace morvex
