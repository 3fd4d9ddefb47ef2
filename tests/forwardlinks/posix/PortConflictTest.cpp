// A rule whose port another socket holds. (Wine lets a second socket bind a
// port that a listener holds, which Windows refuses, so under Wine the case
// would test Wine.)
#include <gtest/gtest.h>

#include <string>

#include "forwarding/net/Endpoints.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwardlinks/RuleListeners.h"

namespace morvex {
namespace {

using wire::ForwardRule;

constexpr uint32_t kLocal = 0x7F000001;

TEST_F(RuleListeners, PortsHeldByOthersGiveTheConflictText) {
    uint16_t first = 0, second = 0;
    SocketHandle holderA = loopbackListener(first);
    SocketHandle holderB = loopbackListener(second);
    const RulesOutcome outcome = listeners.applyRules({{1, kLocal, first}, {2, kLocal, second}});
    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.failures, 2);
    EXPECT_EQ(outcome.result.reason,
              portConflictText(std::to_string(first) + "," + std::to_string(second)));
    EXPECT_EQ(outcome.result.reason.rfind("tcp端口：", 0), 0u);
    closeSocket(holderA);
    closeSocket(holderB);
}

}  // namespace
}  // namespace morvex
