// The whole forwarding over loopback: a local program's bytes reach the echo
// target through the listener, the library, the main link and the node
// simulator, and come back; across a refused login, a banned node and the
// client-link limit. Each scenario runs in a child process of its own and
// returns 0, or the number of the check that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>

#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwardlinks/ForwardingScene.h"

namespace morvex {
namespace {

// Each alert is stored as "caption: text" in arrival order; appends are serialised by gAlertLock.
std::mutex gAlertLock;
std::vector<std::string> gAlerts;
void recordAlert(const char* caption, const char* text, void*) {
    std::lock_guard lock(gAlertLock);
    gAlerts.push_back(std::string(caption) + ": " + text);
}

// A ready start answers 150 only when the loopback self-test reached the
// diagnostic port, else 151. The test holds that port itself, listening (the
// kernel completes the connection) or only bound (it refuses), so the answer
// depends neither on how fast the library's own service binds nor on other
// programs using the machine's ports.
struct SelfTestCase {
    const char* name;
    bool portListens;
    int32_t expected;
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const SelfTestCase& c, std::ostream* out) {
    *out << c.name;
}

struct ReadyStart : ::testing::TestWithParam<SelfTestCase> {};

TEST_P(ReadyStart, AnswersWhetherTheSelfTestReachedTheDiagnosticPort) {
    const SelfTestCase selfTest = GetParam();
    const int result = runInChild([&] {
        // This count is taken before anything starts, so threadsBackTo can later show that every
        // thread started here has ended.
        const size_t threads = threadCount();
        uint16_t port = 0;
        // The port is taken before the library starts, so the self-test finds it either completing
        // connections or refusing them.
        SocketHandle holder =
            selfTest.portListens ? loopbackListener(port) : boundLoopbackSocket(port);
        int code = 0;
        {
            // Scoped so that the echo server's destructor has joined its threads before the thread
            // count is checked.
            ForwardingScene scene;
            if (!scene.startSimulator())
                code = 1;
            else if (scene.startLibraryAgainstIt(port) != selfTest.expected)
                code = 2;
            else if (libraryState().listenState != 1)
                code = 3;
            scene.stop();
        }
        closeSocket(holder);
        // A failed check's code (1 to 3) wins; 4 means the checks passed but threads were left
        // running.
        return code ? code : threadsBackTo(threads) ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
}

// The name generator yields the test names SelfTest/ReadyStart.Answers...Port/Reached and
// .../Refused.
INSTANTIATE_TEST_SUITE_P(SelfTest, ReadyStart,
                         ::testing::Values(SelfTestCase{"Reached", true, 150},
                                           SelfTestCase{"Refused", false, 151}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForwardingFlow, ManyConnectionsAtOnceStayApart) {
    const int result = runInChild([] {
        ForwardingScene scene;
        if (!ForwardingScene::ready(scene.start())) return 1;
        std::vector<SocketHandle> fds;
        // All eight connections are open before any traffic starts, so they are carried at the
        // same time.
        for (int i = 0; i < 8; ++i) fds.push_back(scene.connectToListener());
        std::vector<std::thread> clients;
        std::atomic<int> failures{0};
        for (size_t i = 0; i < fds.size(); ++i)
            clients.emplace_back([&, i] {
                for (uint32_t round = 0; round < 5; ++round)
                    if (!roundTrip(fds[i], pattern(300000, uint32_t(i * 10 + round)))) ++failures;
            });
        for (auto& c : clients) c.join();
        for (SocketHandle& fd : fds) closeSocket(fd);
        scene.stop();
        return failures == 0 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

struct Refusal {
    const char* name;
    int32_t value;
    const char* alert;
};

struct ForwardingLoginRefused : ::testing::TestWithParam<Refusal> {};

TEST_P(ForwardingLoginRefused, StopsTheActivityWithTheFailureStatus) {
    const Refusal refusal = GetParam();
    const int result = runInChild([&] {
        setAlertHandler(recordAlert, nullptr);
        const size_t threads = threadCount();
        int code = 0;
        {
            ForwardingScene scene;
            scene.options.refuseLogin = refusal.value;
            scene.options.refusalText = "维护中";
            // 170 is the start result for a refused login.
            if (scene.start() != 170)
                code = 1;
            else if (!libraryState().shutdown.isSet() || !libraryState().stopThreads.isSet())
                code = 2;
            else if (gAlerts.empty() || gAlerts.front() != refusal.alert)
                code = 3;
            scene.stop();
        }
        return code ? code : threadsBackTo(threads) ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    RefusalKinds, ForwardingLoginRefused,
    ::testing::Values(Refusal{"FirstKind", wire::kLoginRefusedFirstKind,
                              "错误提示: 加速服务启动失败。客户端验证失败，请更新客户端"},
                      Refusal{"SecondKind", wire::kLoginRefusedSecondKind,
                              "错误提示: 加速服务启动失败。客户端授权已过期"},
                      Refusal{"WithText", wire::kLoginRefusedWithText,
                              "错误提示: 加速服务器拒绝了登录。服务器拒绝了本次登录"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForwardingFlow, ABannedNodeLosesItsLinksAndTheTrafficMovesToAnother) {
    const int result = runInChild([] {
        int code = 0;
        {
            ForwardingScene scene;
            // The simulator bans node A as soon as it accepts a link from it.
            scene.options.banOnAccept = {kNodeA};
            if (!ForwardingScene::ready(scene.start())) return 1;
            // True only when at least one primary link exists and every one goes to node B; an
            // empty list is false.
            auto onlyNodeB = [] {
                const auto primaries = channels().allPrimaries();
                return !primaries.empty() &&
                       std::all_of(primaries.begin(), primaries.end(),
                                   [](ChannelLink* l) { return l->nodeAddress == kNodeB; });
            };
            if (!eventually(onlyNodeB)) code = 2;
            SocketHandle fd = scene.connectToListener();
            // The round trip runs only if the switch happened, but the socket is closed either
            // way.
            if (code == 0 && !roundTrip(fd, pattern(70000, 3))) code = 3;
            closeSocket(fd);
            scene.stop();
        }
        return code;
    });
    EXPECT_EQ(result, 0);
}

TEST(ForwardingFlow, TheTwentySecondConnectionIsRefusedWhileTwentyOneAreOpen) {
    const int result = runInChild([] {
        std::mutex lock;
        std::vector<std::string> reasons;
        // Installed before the start so every close is seen; the vector is guarded because the
        // final read happens on the test thread.
        clientRegistry().closeObserver = [&](const ClientLink&, const CloseEvent& event) {
            std::lock_guard guard(lock);
            reasons.push_back(event.text);
        };
        ForwardingScene scene;
        if (!ForwardingScene::ready(scene.start())) return 1;
        std::vector<SocketHandle> fds;
        for (uint32_t i = 0; i < 21; ++i) {
            fds.push_back(scene.connectToListener());
            // Each of the 21 connections must carry data before the next one opens, so all 21 are
            // accepted and open when the extra one arrives.
            if (!roundTrip(fds.back(), pattern(100, i))) return 2;
        }
        SocketHandle extra = scene.connectToListener();
        // A refused connection is closed without data, so asking for one byte gets nothing back.
        const bool refused = receiveExactly(extra, 1).empty();
        closeSocket(extra);
        const bool stillOpen = roundTrip(fds.front(), pattern(100, 99));
        for (SocketHandle& fd : fds) closeSocket(fd);
        scene.stop();
        // These checks come after the closing and the stop, so cleanup runs whichever way they go.
        if (!refused) return 3;
        if (!stillOpen) return 4;
        std::lock_guard guard(lock);
        // The first recorded close must carry the connection-limit text.
        return !reasons.empty() && reasons.front() == "连接数超过阀值，主动关闭" ? 0 : 5;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace morvex
