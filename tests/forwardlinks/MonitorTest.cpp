// The delay measure, the choice of the best link and the switch margin, on
// channel links that have no connection.
#include <gtest/gtest.h>

#include "forwarding/net/Monitor.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Clock.h"

namespace morvex {
namespace {

// Channel links that are built but never connected; every state, delay and start time is set
// directly.
struct ChannelMonitor : ::testing::Test {
    SocketEngine engine;  // never started: the links have no socket
    std::vector<std::unique_ptr<ChannelLink>> links;
    std::vector<std::string> closes;

    ChannelLink& add(uint8_t state, int32_t bias, int64_t delay) {
        links.push_back(
            std::make_unique<ChannelLink>(engine, 1, PickedNode{1, 0x7F000002, bias}, 300, ""));
        ChannelLink& link = *links.back();
        link.state = state;
        link.delay = delay;
        // Records the close text, then closes the link, so each link closed by closeSlowLinks
        // appears in `closes` in order.
        link.onClose = [this](SocketLink& l, const CloseEvent& e) {
            closes.push_back(e.text);
            l.close();
        };
        return link;
    }
    std::vector<ChannelLink*> all() {
        std::vector<ChannelLink*> list;
        for (auto& l : links) list.push_back(l.get());
        return list;
    }
    void reply(ChannelLink& link, int32_t number, int64_t sentAt) {
        // The reply carries sentAt multiplied by 10000, so 5 becomes 50000.
        const auto p = wire::probe(1, number, sentAt * 10000);
        probeReply(link, p.data());
    }
};

TEST_F(ChannelMonitor, TheDelayMovesOnlyOnceThreeSamplesExist) {
    // Replies come back at once, so the first two samples leave the preset 777 unchanged, and the
    // third brings the delay below it.
    ChannelLink& link = add(ChannelLink::kLoggedIn, 0, 777);
    for (int round = 1; round <= 3; ++round) {
        const int64_t now = libraryClock();
        sendProbe(link, 1, now);
        reply(link, link.probeNumber, now);
        if (round < 3) {
            EXPECT_EQ(link.delay, 777) << round;
        }
    }
    EXPECT_LT(link.delay, 777);
}

TEST_F(ChannelMonitor, AStaleReplyIsIgnoredAndTheMissingOneCountsAtTheNextProbe) {
    ChannelLink& link = add(ChannelLink::kLoggedIn, 0, 0);
    const int64_t start = libraryClock() + 1000;  // after the link's creation
    sendProbe(link, 1, start);
    const int64_t replyBefore = link.lastProbeReply;
    // Number 99 does not match the pending probe, so the reply is dropped and lastProbeReply does
    // not move.
    reply(link, 99, start);
    EXPECT_EQ(link.lastProbeReply, replyBefore);
    sendProbe(link, 1, start + 300);
    // The unanswered probe is counted as a sample of (start + 300) - start = 300.
    EXPECT_EQ(link.samples[0], 300);
}

TEST_F(ChannelMonitor, NoProbeWithoutASessionOrBeforeTheLogin) {
    ChannelLink& greeted = add(ChannelLink::kGreeted, 0, 0);
    ChannelLink& loggedIn = add(ChannelLink::kLoggedIn, 0, 0);
    // One link has a session but is only greeted; the other is logged in but has session 0.
    // Neither sends, so both probe numbers stay 0.
    sendProbe(greeted, 5, libraryClock());
    sendProbe(loggedIn, 0, libraryClock());
    EXPECT_EQ(greeted.probeNumber, 0);
    EXPECT_EQ(loggedIn.probeNumber, 0);
}

TEST_F(ChannelMonitor, TheSwitchNeedsTheMargin) {
    // The challenger must be strictly below 100 - 40 = 60: 61 and 60 lose, 59 wins.
    EXPECT_FALSE(beatsMain(61, 100, 40));
    EXPECT_FALSE(beatsMain(60, 100, 40));
    EXPECT_TRUE(beatsMain(59, 100, 40));
}

TEST_F(ChannelMonitor, TheBestIsTheLowestScoreOfTheLoggedInLinks) {
    // The score is bias plus delay (30 + 50 = 80, 0 + 60 = 60). On a tie the earlier link wins.
    // The link at 9000 + 1500 is passed over without being closed.
    add(ChannelLink::kLoggedIn, 30, 50);                     // 80
    add(ChannelLink::kMain, 0, 1);                           // main links do not compete
    ChannelLink& best = add(ChannelLink::kLoggedIn, 0, 60);  // 60
    add(ChannelLink::kLoggedIn, 0, 60);                      // equal, later
    add(ChannelLink::kLoggedIn, 9000, 1500);                 // above the ceiling
    EXPECT_EQ(closeSlowLinks(all(), libraryClock()), &best);
    EXPECT_TRUE(closes.empty());
}

TEST_F(ChannelMonitor, ASlowOrHangingLinkIsClosedByTheMonitor) {
    const int64_t now = libraryClock();
    ChannelLink& connecting = add(ChannelLink::kConnecting, 0, 0);
    // A connect begun 2001 before now is closed, and so is the logged-in link with delay 2500. The
    // one begun 100 before stays, and nothing logged in remains to return.
    connecting.connectStart = now - 2001;
    ChannelLink& slow = add(ChannelLink::kLoggedIn, 0, 2500);
    add(ChannelLink::kConnecting, 0, 0).connectStart = now - 100;
    EXPECT_EQ(closeSlowLinks(all(), now), nullptr);
    ASSERT_EQ(closes.size(), 2u);
    // The text reports the connecting link's 2001 and the three links passed in.
    EXPECT_EQ(closes[0], "已超过了信道延迟关闭阀值，被连接监控线程关闭。信道延迟：2001 arr.size=3");
    EXPECT_EQ(connecting.closeReason, 2);
    EXPECT_EQ(slow.closeReason, 2);
}

}  // namespace
}  // namespace morvex
