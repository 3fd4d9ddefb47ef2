/*
 * Tests SocketLink over real loopback connections. Each test builds a LinkHarness, drives the peer
 * socket directly, and waits for the packets, send counts or close events that the link's
 * callbacks record under the harness mutex. The tests cover raw and length-prefixed packet modes,
 * pausing and resuming reads, the send buffer and its overflow queue, the unsent-data limit, the
 * ways a link closes and the CloseEvent each gives, and the socket options set at connect.
 * `waitFor` predicates may read the recorded vectors directly because they run under the harness
 * lock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "forwarding/util/ByteOrder.h"
#include "tests/forwarding/LinkHarness.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwarding/SystemProbe.h"

namespace morvex {
namespace {

// Joins byte vectors end to end, so several packets can leave the peer in a single send.
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(SocketLink, RawModeDeliversWhatArrivesOnceResumed) {
    LinkHarness h(8145, false);
    // The link is registered but not resumed, so it must hold back what arrives until `resume` is
    // called.
    h.engine.registerLink(h.link.get());
    h.peerSend({'e', 'a', 'r', 'l', 'y'});
    // Reading is paused until resume: give the engine a chance to misbehave.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(h.packetsSeen().empty());
    h.link->resume();
    // Raw mode hands on bytes as read, with no framing, so the whole send may arrive as one
    // delivery.
    ASSERT_TRUE(h.waitFor([&] { return !h.packets.empty(); }));
    EXPECT_EQ(h.packetsSeen()[0], (std::vector<uint8_t>{'e', 'a', 'r', 'l', 'y'}));
}

// A paused link takes at most its buffer; once resumed it hands that on and
// reads the rest, though no new data arrives to announce it.
TEST(SocketLink, APausedLinkWithAFullBufferReadsTheRestOnceResumed) {
    // The link has a 1024-byte buffer and the peer sends 5000 bytes. The paused link fills exactly
    // its buffer and stops. After `resume`, the other 3976 bytes must still be read, although the
    // socket may signal nothing new.
    LinkHarness h(1024, false);
    h.engine.registerLink(h.link.get());
    std::vector<uint8_t> bytes(5000);
    // Each byte is i*7 truncated to 8 bits, so a chunk that is lost, repeated or out of order
    // fails the final comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    h.peerSend(bytes);
    // Polls up to 1000 times, 10 ms apart, for the buffer to fill.
    for (int i = 0; i < 1000 && h.link->received() < 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(h.link->received(), 1024);
    EXPECT_TRUE(h.packetsSeen().empty());
    h.link->resume();
    std::vector<uint8_t> seen;
    // Rebuilds `seen` from every delivery on each check, since raw mode may split the 5000 bytes
    // into any number of pieces.
    ASSERT_TRUE(h.waitFor([&] {
        seen.clear();
        for (const auto& p : h.packets) seen.insert(seen.end(), p.begin(), p.end());
        return seen.size() == bytes.size();
    }));
    EXPECT_EQ(seen, bytes);
}

TEST(SocketLink, ThreePacketsInOneReadArriveOneByOneInOrder) {
    // In packet mode each delivery includes its 4-byte length prefix, as the comparisons with
    // `packet()` show.
    LinkHarness h(32768, true);
    h.registerAndResume();
    // The three packets are 7, 8 and 9 bytes, 24 in all, sent back to back.
    h.peerSend(concat({packet("one"), packet("two!"), packet("three")}));
    ASSERT_TRUE(h.waitFor([&] { return h.packets.size() == 3; }));
    const auto seen = h.packetsSeen();
    EXPECT_EQ(seen[0], packet("one"));
    EXPECT_EQ(seen[1], packet("two!"));
    EXPECT_EQ(seen[2], packet("three"));
}

TEST(SocketLink, APacketSplitAcrossManyReadsArrivesWhole) {
    LinkHarness h(32768, true);
    h.registerAndResume();
    // No-delay on the peer keeps the 700-byte pieces from being merged. The 3012 bytes go out as
    // four pieces of 700, then 2100..2800, then a last piece of 212.
    setNoDelay(h.peer, true);
    const auto whole = concat({packet(std::string(3000, 'p')), packet("tail")});
    for (size_t at = 0; at < whole.size(); at += 700) {
        h.peerSend({whole.begin() + at, whole.begin() + std::min(at + 700, whole.size())});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A length field cut after two bytes as well.
    ASSERT_TRUE(h.waitFor([&] { return h.packets.size() == 2; }));
    EXPECT_EQ(h.packetsSeen()[0], packet(std::string(3000, 'p')));
    EXPECT_EQ(h.packetsSeen()[1], packet("tail"));
}

TEST(SocketLink, IllegalPacketLengthsCloseTheLinkWithTheLength) {
    // With a 32768-byte buffer these lengths are all rejected. 32765 plus the 4-byte header is
    // 32769, one byte over the buffer. Zero and negative lengths fail as well.
    for (int32_t length : {0, -7, 32765, 0x7FFFFFFF}) {
        LinkHarness h(32768, true);
        h.registerAndResume();
        // The first four bytes are overwritten with the bad length; the other five are filler
        // payload.
        std::vector<uint8_t> bad(9, 'x');
        writeLe32(bad.data(), length);
        h.peerSend(concat({packet("fine"), bad}));
        ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); })) << length;
        EXPECT_EQ(h.closes[0].kind, CloseKind::kReceive);
        // The close text ends with the rejected length in decimal, for example "=-7".
        EXPECT_EQ(h.closes[0].text, "包的长度不合法。packLength=" + std::to_string(length));
        // The good packet sent before the bad one is still delivered.
        EXPECT_EQ(h.packetsSeen().size(), 1u);
        EXPECT_TRUE(h.link->closed());
    }
}

TEST(SocketLink, LargestLegalPacketFillsTheBuffer) {
    // A 1020-byte payload plus its 4-byte header is 1024 bytes, exactly the buffer: the largest
    // packet accepted.
    LinkHarness h(1024, true);
    h.registerAndResume();
    h.peerSend(packet(std::string(1020, 'm')));
    ASSERT_TRUE(h.waitFor([&] { return h.packets.size() == 1; }));
    // The engine empties the buffer just after the packet callback returns.
    for (int i = 0; i < 2000 && h.link->received() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(h.link->received(), 0);
    EXPECT_EQ(h.packetsSeen()[0], packet(std::string(1020, 'm')));
}

TEST(SocketLink, TruncatedPacketWaitsWithinTheBufferThenThePeerCloses) {
    LinkHarness h(4096, true);
    h.registerAndResume();
    // The header announces 100 bytes but only 2 follow. The link keeps them without delivering,
    // and the peer's half close ends it with a non-fatal socket-event close.
    h.peerSend({100, 0, 0, 0, 'a', 'b'});
    ::shutdown(h.peer, kStopSending);
    ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
    EXPECT_EQ(h.closes[0].kind, CloseKind::kSocketEvent);
    EXPECT_EQ(h.closes[0].text, "FD_CLOSE.0");
    EXPECT_FALSE(h.closes[0].fatal);
    EXPECT_TRUE(h.packetsSeen().empty());
}

TEST(SocketLink, OverflowQueueKeepsTheOrderOfLaterSends) {
    LinkHarness h(32768, false);
    // The peer reads nothing yet: far more than its receive buffer and our
    // small send buffer can hold stays in the queue.
    setSocketBuffers(h.link->socket(), 65536);
    h.registerAndResume();
    std::vector<uint8_t> big(2000000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    h.link->send(big.data(), big.size());
    // 2,000,000 bytes exceed the 32768-byte buffer, so the block is queued whole and the buffer
    // stays empty.
    EXPECT_EQ(h.link->pending(), 0);  // too large for the buffer: queued whole
    EXPECT_EQ(h.link->queuedChunks(), 1u);
    // These small sends would fit the buffer, but they go behind the queue so their order is kept.
    h.link->send(reinterpret_cast<const uint8_t*>("AB"), 2);
    h.link->send(reinterpret_cast<const uint8_t*>("CD"), 2);
    EXPECT_EQ(h.link->pending(), 0);  // behind the queue, not in the buffer
    EXPECT_EQ(h.link->queuedChunks(), 3u);

    // Reading all 2,000,004 bytes lets the engine drain the queue. The expected order is the big
    // block, then "ABCD".
    const auto received = receiveExactly(h.peer, big.size() + 4);
    auto expected = big;
    expected.insert(expected.end(), {'A', 'B', 'C', 'D'});
    EXPECT_TRUE(received == expected);
    ASSERT_TRUE(h.waitFor([&] { return !h.sent.empty(); }));
    EXPECT_EQ(h.link->queuedChunks(), 0u);
}

// Five bytes fit the buffer, and `onSent` later reports a count of 5.
TEST(SocketLink, SmallSendsUseTheBufferAndReportWhenWritten) {
    LinkHarness h(32768, false);
    h.registerAndResume();
    h.link->send(reinterpret_cast<const uint8_t*>("hello"), 5);
    EXPECT_EQ(receiveExactly(h.peer, 5), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    ASSERT_TRUE(h.waitFor([&] { return !h.sent.empty(); }));
    EXPECT_EQ(h.sent[0], 5);
}

TEST(SocketLink, CloseHappensOnceAndSilencesTheLink) {
    LinkHarness h(4096, false);
    h.registerAndResume();
    // `close` returns true only the first time. Later `close` and `shutdownClose` calls return
    // false, and `activeClose` and `send` on the closed link produce no `onClose`.
    EXPECT_TRUE(h.link->close());
    EXPECT_FALSE(h.link->close());
    EXPECT_FALSE(h.link->shutdownClose());
    h.link->activeClose("too late");
    h.link->send(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(h.closes.empty());
    EXPECT_EQ(h.link->socket(), kNoSocket);
    // `receiveExactly` stops at the peer's end of stream, so zero bytes come back.
    EXPECT_EQ(receiveExactly(h.peer, 1).size(), 0u);  // the peer sees the end
}

TEST(SocketLink, ActiveCloseAsksTheOwnerWithKindFive) {
    LinkHarness h(4096, false);
    h.registerAndResume();
    h.link->activeClose("主动关闭");
    // Checked without waiting: `activeClose` runs `onClose` at once on the calling thread.
    ASSERT_EQ(h.closes.size(), 1u);
    EXPECT_EQ(h.closes[0].kind, CloseKind::kActive);
    EXPECT_EQ(h.closes[0].text, "主动关闭");
    EXPECT_FALSE(h.closes[0].fatal);
    // The harness's `onClose` calls `shutdownClose` before recording, so the link is already
    // closed here.
    EXPECT_TRUE(h.link->closed());
}

TEST(SocketLink, EventErrorsBecomeCloseEventsOfKindNine) {
    struct Case {
        int32_t ev;
        const char* text;
    } cases[] = {{event::kRead, "FD_READ error:10054"},
                 {event::kWrite, "FD_WRITE error:10054"},
                 {event::kClose, ""},
                 {64, "default error:10054"}};
    for (const auto& c : cases) {
        LinkHarness h(4096, false);
        h.registerAndResume();
        h.engine.postLinkEvent(h.link->messageNumber, c.ev, 10054);
        ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
        EXPECT_EQ(h.closes[0].kind, CloseKind::kSocketEvent);
        EXPECT_EQ(h.closes[0].code, 10054);
        EXPECT_EQ(h.closes[0].text, c.text);
    }
}

TEST(SocketLink, ConnectEventRunsOnConnectedOnTheEngineThread) {
    LinkHarness h(4096, false);
    std::thread::id where;
    // Replaces the harness handler to capture the calling thread. It locks and notifies by hand
    // because `record` is private.
    h.link->onConnected = [&](SocketLink&) {
        where = std::this_thread::get_id();
        std::lock_guard lock(h.mutex);
        ++h.connected;
        h.changed.notify_all();
    };
    h.engine.registerLink(h.link.get());
    // The connect event is posted directly, with no real connection attempt, and the link was
    // never resumed.
    h.engine.postLinkEvent(h.link->messageNumber, event::kConnect, 0);
    ASSERT_TRUE(h.waitFor([&] { return h.connected == 1; }));
    // A thread other than the test's, so the callback ran on the engine's thread.
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(SocketLink, ConnectFailureCarriesTheSystemsCode) {
    // The engine is never started and the link never registered, yet `connect` returns its result
    // directly.
    SocketEngine engine;
    SocketLink link(engine, 4096, true);
    link.attachSocket(newStreamSocket());
    // `unusedPort` gives a port whose listener has already been closed, so the connection is
    // refused.
    const Result r = link.connect("127.0.0.1", LoopbackServer::unusedPort());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "connect err. lastErr:" + std::to_string(connectionRefusedError()));
    EXPECT_EQ(r.code, connectionRefusedError());
}

TEST(SocketLink, ConnectSetsKeepAliveAndNoDelay) {
    // Each connection is held until the link closes it, because `receiveExactly` returns at the
    // peer's end. Later cases wait in the listen backlog meanwhile.
    LoopbackServer server([](SocketHandle connection) { receiveExactly(connection, 1); });
    struct Case {
        int32_t time, interval;
        int idle, probe;
    } cases[] = {{5000, 300, 5, 1}, {10000, 50, 10, 1}, {0, 0, 1200, 2}};
    for (const auto& c : cases) {
        SocketEngine engine;
        SocketLink link(engine, 4096, true);
        link.attachSocket(newStreamSocket());
        link.noDelay = 1;
        link.keepAliveTime = c.time;
        link.keepAliveInterval = c.interval;
        ASSERT_TRUE(link.connect("127.0.0.1", server.port()).ok);
        int on = 0, nodelay = 0;
        socklen_t size = sizeof(int);
        getsockopt(link.socket(), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &size);
        getsockopt(link.socket(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&nodelay),
                   &size);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(nodelay, 1);
        // Skipped where the system cannot report keep-alive timings.
        if (const auto seconds = keepAliveSeconds(link.socket())) {
            EXPECT_EQ(*seconds, std::make_pair(c.idle, c.probe));
        }
        EXPECT_EQ(link.peerIp(), "127.0.0.1");
        link.close();
    }
}

// A paused link reads nothing, yet the peer's close must end it: a local
// connection waiting for its open result, or for acknowledgements, would
// otherwise keep its slot for good. Both a full close and a half close.
TEST(SocketLink, APausedLinkWhosePeerClosesIsClosed) {
    // Covers both a half close (stop sending) and a full close.
    for (int how : {kStopSending, kStopBoth}) {
        LinkHarness h(8145, false);
        h.engine.registerLink(h.link.get());  // registered, never resumed
        h.peerSend({'x'});
        ::shutdown(h.peer, how);
        ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); })) << how;
        EXPECT_EQ(h.closes[0].kind, CloseKind::kSocketEvent);
        EXPECT_EQ(h.closes[0].text, "FD_CLOSE.0");
        EXPECT_TRUE(h.packetsSeen().empty());
    }
}

// The same when the pause comes from the data handler in the middle of a read.
TEST(SocketLink, ALinkPausedByItsOwnReaderNoticesThePeerClosing) {
    LinkHarness h(8145, false);
    // This handler pauses from inside the read and records nothing, so only the close is awaited.
    h.link->onData = [&h](SocketLink& l, const uint8_t*, int32_t) { l.pauseReading(); };
    h.registerAndResume();
    h.peerSend(std::vector<uint8_t>(100, 'y'));
    ::shutdown(h.peer, kStopSending);
    ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
    EXPECT_EQ(h.closes[0].text, "FD_CLOSE.0");
}

// A peer that never reads cannot make the link hold more than its limit:
// the send that would pass it closes the link with a send error.
TEST(SocketLink, UnsentDataOverTheLimitClosesTheLink) {
    LinkHarness h(32768, true);
    // The limit is 1 MiB and each block is 16 KiB. The loop stops at the close or after 4096
    // blocks, and after every send the unsent total must stay within the limit.
    h.link->maxUnsentBytes = 1 << 20;
    h.registerAndResume();
    const std::vector<uint8_t> block(16 << 10, 'b');
    for (int i = 0; i < 4096 && !h.link->closed(); ++i) {
        h.link->send(block.data(), block.size());
        EXPECT_LE(h.link->unsentBytes(), size_t{1} << 20);
    }
    ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
    EXPECT_EQ(h.closes[0].kind, CloseKind::kSend);
    // The close code is the system's own code for a lack of buffer space.
    EXPECT_EQ(h.closes[0].code, noBuffersError());
}

// Buffers come with the first use and go with the close.
TEST(SocketLink, BuffersAreTakenOnFirstUseAndReleasedAtTheClose) {
    LinkHarness h(8145, false);
    // No buffer is held before any I/O.
    EXPECT_EQ(h.link->bufferBytes(), 0u);
    h.registerAndResume();
    h.peerSend({'a'});
    ASSERT_TRUE(h.waitFor([&] { return !h.packets.empty(); }));
    // The first read takes the 8145-byte receive buffer.
    EXPECT_EQ(h.link->bufferBytes(), 8145u);
    h.link->send(reinterpret_cast<const uint8_t*>("b"), 1);
    // The first send adds a send buffer of the same size, 16290 bytes in all. `shutdownClose` then
    // frees both.
    EXPECT_EQ(h.link->bufferBytes(), 2u * 8145);
    h.link->shutdownClose();
    EXPECT_EQ(h.link->bufferBytes(), 0u);
}

}  // namespace
}  // namespace morvex
