#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "forwarding/net/EventBackend.h"
#include "forwarding/net/NumberPool.h"
#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/SocketOptions.h"
#include "tests/forwarding/LinkHarness.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {
namespace {

struct CountingListener : ListenerTarget {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int32_t, int32_t>> events;
    SocketHandle fd = kNoSocket;
    std::thread::id thread;

    void onListenerEvent(int32_t ev, int32_t error) override {
        SocketHandle accepted = acceptConnection(fd);
        closeSocket(accepted);
        std::lock_guard lock(mutex);
        thread = std::this_thread::get_id();
        events.emplace_back(ev, error);
        changed.notify_all();
    }
};

TEST(SocketEngine, ListenerAcceptEventsArriveOnTheEngineThread) {
    SocketEngine engine;
    ASSERT_TRUE(engine.start().ok);
    CountingListener listener;
    uint16_t port = 0;
    listener.fd = loopbackListener(port, 3);
    ASSERT_TRUE(engine.registerListener(listener.fd, &listener));
    for (int i = 0; i < 2; ++i) {
        SocketHandle client = connectTcp(0x7F000001, port);
        ASSERT_NE(client, kNoSocket);
        closeSocket(client);
    }
    std::unique_lock lock(listener.mutex);
    ASSERT_TRUE(listener.changed.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return listener.events.size() == 2; }));
    EXPECT_EQ(listener.events[0], std::make_pair(event::kAccept, 0));
    EXPECT_NE(listener.thread, std::this_thread::get_id());
    lock.unlock();
    engine.stop();
    closeSocket(listener.fd);
}

TEST(SocketEngine, StopForgetsRegistrationsAndEndsTheThread) {
    LinkHarness h(4096, false);
    h.registerAndResume();
    CountingListener listener;
    uint16_t port = 0;
    listener.fd = loopbackListener(port, 3);
    h.engine.registerListener(listener.fd, &listener);
    EXPECT_EQ(h.engine.linkCount(), 1u);
    EXPECT_EQ(h.engine.listenerCount(), 1u);
    h.engine.stop();
    EXPECT_FALSE(h.engine.running());
    EXPECT_EQ(h.engine.linkCount(), 0u);
    EXPECT_EQ(h.engine.listenerCount(), 0u);
    EXPECT_FALSE(h.engine.registerListener(listener.fd, &listener));
    h.peerSend({'x'});
    EXPECT_TRUE(h.packetsSeen().empty());
    closeSocket(listener.fd);
}

TEST(SocketEngine, RegisteringALinkWithoutARunningEngineClosesIt) {
    SocketEngine engine;
    auto [mine, theirs] = loopbackPair();
    SocketLink link(engine, 4096, false);
    link.attachSocket(mine);
    EXPECT_FALSE(engine.registerLink(&link));
    EXPECT_TRUE(link.closed());
    closeSocket(theirs);
}

TEST(SocketEngine, EventsForUnknownNumbersAreDropped) {
    LinkHarness h(4096, false);
    h.registerAndResume();
    h.engine.postLinkEvent(19999, event::kClose, 0);
    h.engine.postMessage(message::kWake, 0, 0);
    h.engine.unregisterLink(h.link.get());
    h.engine.postLinkEvent(h.link->messageNumber, event::kClose, 0);
    h.link->send(reinterpret_cast<const uint8_t*>("ok"), 2);
    EXPECT_EQ(receiveExactly(h.peer, 2).size(), 2u);
    EXPECT_TRUE(h.closes.empty());
}

// A listener watched for the whole session goes on hearing of connections however many links
// were watched and forgotten after it.
TEST(EventBackend, ALongLivedWatchOutlastsManyShortOnes) {
    const auto backend = makeEventBackend();
    ASSERT_TRUE(backend->open());
    uint16_t port = 0;
    const SocketHandle listener = loopbackListener(port, 3);
    ASSERT_TRUE(backend->watchListener(listener, 1));
    auto [link, peer] = loopbackPair();
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(backend->watchLink(link, 2)) << i;
        backend->unwatch(link);
    }
    const SocketHandle client = connectTcp(0x7F000001, port);
    ASSERT_NE(client, kNoSocket);
    bool heard = false;
    Readiness ready[8];
    for (int round = 0; round < 100 && !heard; ++round) {
        const int count = backend->wait(ready, 8, 100);
        for (int i = 0; i < count; ++i) heard = heard || (ready[i].key == 1 && ready[i].readable);
    }
    EXPECT_TRUE(heard);
    backend->close();
    for (SocketHandle socket : {client, link, peer, listener}) closeSocket(socket);
}

TEST(NumberPool, HandsOutFirstInFirstOutAndRefusesWhenEmpty) {
    NumberPool pool(10000, 3);
    EXPECT_EQ(pool.take(), 10000);
    EXPECT_EQ(pool.take(), 10001);
    pool.give(10000);
    EXPECT_EQ(pool.take(), 10002);
    EXPECT_EQ(pool.take(), 10000);
    EXPECT_FALSE(pool.take());
    EXPECT_EQ(connectionNumbers().available(), 9999u);
}

struct Tracked : Retirable {
    explicit Tracked(std::atomic<int>& deleted) : deleted_(deleted) {}
    ~Tracked() override { ++deleted_; }
    std::atomic<int>& deleted_;
};

TEST(Reclaimer, DeletesOnlyEntriesOldEnoughInOrder) {
    std::atomic<int> deleted{0};
    Reclaimer reclaimer({120000});
    reclaimer.retire(std::make_unique<Tracked>(deleted), "ClientLink");
    reclaimer.retire(std::make_unique<Tracked>(deleted), "ChannelLink");
    const int64_t now = libraryClock();
    EXPECT_EQ(reclaimer.pass(now + 119000), 0u);
    EXPECT_EQ(reclaimer.pass(now + 120000 + 1000), 2u);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(reclaimer.pending(), 0u);
}

TEST(Reclaimer, ThreadEndsOnceStopIsSet) {
    // The thread is detached: what it uses must outlive the test.
    static std::atomic<int> deleted{0};
    static Reclaimer reclaimer({0});
    static Signal stop;
    reclaimer.retire(std::make_unique<Tracked>(deleted), "SocketLink");
    reclaimer.startThread(stop, 10);
    stop.set();
    for (int i = 0; i < 1000 && deleted == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(deleted, 1);
}

TEST(Reclaimer, OverTheCapEntriesPastTheMinimumAgeGoUnlessHeld) {
    std::atomic<int> deleted{0};
    Reclaimer reclaimer({120000, 3, 2000});
    for (int i = 0; i < 5; ++i) reclaimer.retire(std::make_unique<Tracked>(deleted), "ClientLink");
    const int64_t now = libraryClock();
    EXPECT_EQ(reclaimer.pass(now + 1000), 0u);  // too young to hurry
    {
        Reclaimer::Hold hold(reclaimer);
        EXPECT_EQ(reclaimer.pass(now + 3000), 0u);  // a pass holds registry pointers
    }
    EXPECT_EQ(reclaimer.pass(now + 3000), 2u);  // down to the cap, oldest first
    EXPECT_EQ(reclaimer.pending(), 3u);
    EXPECT_EQ(deleted, 2);
}

// Once stopped, what was retired goes as soon as nothing holds a pass open,
// however young: the reclaimer does not end with its queue full.
TEST(Reclaimer, AfterTheStopEverythingGoesOnceTheLastHoldIsReleased) {
    static std::atomic<int> deleted{0};
    static Reclaimer reclaimer;  // two minutes: only the stop frees these
    static Signal stop;
    auto hold = std::make_unique<Reclaimer::Hold>(reclaimer);
    for (int i = 0; i < 3; ++i) reclaimer.retire(std::make_unique<Tracked>(deleted), "ClientLink");
    reclaimer.startThread(stop, 10);
    stop.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(deleted, 0);
    hold.reset();
    for (int i = 0; i < 1000 && deleted < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(reclaimer.pending(), 0u);
}

// A handler that retires what it serves while the library stops (a refused login does so from
// inside a read) may go on using it until it returns: the stopped reclaimer, which otherwise
// empties itself at once, waits for the handler.
TEST(SocketEngine, WhatAHandlerRetiresOutlivesTheHandlerAfterTheStop) {
    static std::atomic<int> deleted{0};
    static Signal stop;
    reclaimer().startThread(stop, 10);
    SocketEngine engine;
    ASSERT_TRUE(engine.start().ok);
    std::atomic<int> deletedDuringTheHandler{-1};
    engine.runAfter(0, [&] {
        reclaimer().retire(std::make_unique<Tracked>(deleted), "ChannelLink");
        stop.set();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        deletedDuringTheHandler = deleted.load();
    });
    for (int i = 0; i < 1000 && (deleted == 0 || deletedDuringTheHandler < 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(deletedDuringTheHandler, 0);
    EXPECT_EQ(deleted, 1);
    engine.stop();
}

// Timed tasks run on the engine thread in the order they fall due, and the
// thread goes on serving posted messages while one waits.
TEST(SocketEngine, RunsTimedTasksOnItsThreadInDueOrder) {
    SocketEngine engine;
    ASSERT_TRUE(engine.start().ok);
    std::mutex lock;
    std::vector<int> order;
    std::atomic<bool> allOnEngine{true};
    auto note = [&](int n) {
        return [&, n] {
            allOnEngine = allOnEngine && engine.onEngineThread();
            std::lock_guard guard(lock);
            order.push_back(n);
        };
    };
    engine.runAfter(300, note(3));
    engine.runAfter(0, note(1));
    engine.runAfter(100, note(2));
    for (int i = 0; i < 1000 && engine.timerCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    }
    EXPECT_TRUE(allOnEngine);
    engine.runAfter(60000, note(4));
    EXPECT_EQ(engine.timerCount(), 1u);
    engine.stop();
    EXPECT_EQ(engine.timerCount(), 0u);  // dropped at the stop
}

TEST(SocketEngine, StoppedForGoodItNeverStartsAgain) {
    SocketEngine engine;
    ASSERT_TRUE(engine.start().ok);
    engine.stopForGood();
    EXPECT_FALSE(engine.start().ok);
    EXPECT_FALSE(engine.running());
}

}  // namespace
}  // namespace morvex
