// The numbered stream of a client link, over a real loopback socket: the
// local side is `peer`, the node side is what the link hands to `toNode`.
#include <gtest/gtest.h>

#include <mutex>

#include "forwarding/net/ClientLink.h"
#include "forwarding/net/SocketEngine.h"
#include "tests/forwarding/LinkHarness.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {
namespace {

using namespace wire;

struct ClientLinkStream : ::testing::Test {
    SocketEngine engine;
    int peer = -1;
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
        ::close(peer);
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

}  // namespace
}  // namespace morvex
