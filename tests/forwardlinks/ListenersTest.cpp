// applyRules over real loopback listeners.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "forwarding/net/Endpoints.h"
#include "forwarding/net/Listeners.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"
#include "forwarding/util/SocketOptions.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwardlinks/RuleListeners.h"

namespace morvex {
namespace {

using wire::ForwardRule;

constexpr uint32_t kLocal = 0x7F000001;

TEST_F(RuleListeners, RepeatedRulesKeepTheirListenersMovedOrDroppedOnesAreReplaced) {
    const uint16_t a = LoopbackServer::unusedPort();
    const uint16_t b = LoopbackServer::unusedPort();
    const uint16_t c = LoopbackServer::unusedPort();
    ASSERT_TRUE(listeners.applyRules({{1, kLocal, a}, {2, kLocal, b}}).result.ok);
    EXPECT_EQ(listeners.size(), 2u);
    EXPECT_TRUE(listeners.applyRules({{1, kLocal, a}, {2, kLocal, b}}).result.ok);
    EXPECT_EQ(listeners.portOf(1), a);
    EXPECT_TRUE(listeners.applyRules({{1, kLocal, c}}).result.ok);
    EXPECT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners.portOf(1), c);
    EXPECT_EQ(listeners.portOf(2), 0);
    SocketHandle fd = connectTcp(kLocal, a);
    EXPECT_EQ(fd, kNoSocket);  // the moved rule's old port is closed
    closeSocket(fd);
    fd = connectTcp(kLocal, c);
    EXPECT_NE(fd, kNoSocket);
    closeSocket(fd);
}

TEST_F(RuleListeners, TheExemptRuleAndOtherInterfacesNeverMakeAConflict) {
    const struct {
        ForwardRule rule;
        int32_t failures;
    } cases[] = {
        {{1, 0x7F000001, 2146}, 0},  // counted only when it is not this rule
        {{2, 0xC0A80001, 8080}, 1},  // not loopback: refused, counted, no conflict
        {{3, 0x00000000, 8081}, 1},
    };
    SocketHandle holder = kNoSocket;
    for (const auto& c : cases) {
        if (c.rule.port == 2146) {
            holder = newStreamSocket();
            bindReusable(holder, kLocal, 2146);
            ::listen(holder, 1);
        }
        const RulesOutcome outcome = listeners.applyRules({c.rule});
        EXPECT_TRUE(outcome.result.ok) << c.rule.ruleId;
        EXPECT_EQ(outcome.failures, c.failures) << c.rule.ruleId;
    }
    closeSocket(holder);
}

std::mutex gAlertLock;
std::vector<std::string> gAlerts;
void collect(const char* caption, const char* text, void*) {
    std::lock_guard lock(gAlertLock);
    gAlerts.push_back(std::string(caption) + ": " + text);
}

size_t alertsAfterAWhile() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // shown on a thread of its own
    std::lock_guard lock(gAlertLock);
    return gAlerts.size();
}

// The port-conflict alert is shown once per process, and only while the
// setting is exactly 1 (2 suppresses it just as 0 does).
TEST(PortConflictAlert, IsShownOnceAndOnlyWhileTheSettingIsOne) {
    const int result = runInChild([] {
        setAlertHandler(collect, nullptr);
        RulesOutcome conflict;
        conflict.result = Result::failure(portConflictText("81,82"));
        conflict.failures = 2;
        for (int32_t setting : {0, 2}) {
            libraryState().portConflictAlert = setting;
            alertPortConflict(conflict);
        }
        if (alertsAfterAWhile() != 0) return 1;
        libraryState().portConflictAlert = 1;
        alertPortConflict(RulesOutcome{});  // no conflict, no alert
        if (alertsAfterAWhile() != 0) return 2;
        alertPortConflict(conflict);
        alertPortConflict(conflict);
        if (alertsAfterAWhile() != 1) return 3;
        std::lock_guard lock(gAlertLock);
        return gAlerts.front().rfind("端口占用提示: tcp端口：81,82 被其它序号占用", 0) == 0 ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
}

// Nodes of group 180 listen on 3389, all others on 300 (the build's defaults).
TEST(NodePorts, Group180HasItsOwnPort) {
    EXPECT_EQ(nodePorts().forGroup(180), 3389);
    EXPECT_EQ(nodePorts().forGroup(1), 300);
    EXPECT_EQ(nodePorts().forGroup(179), 300);
}

}  // namespace
}  // namespace morvex
