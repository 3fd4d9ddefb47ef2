// A peer's reset, as Linux reports it: a pending socket error. (Wine reports a
// reset as an orderly close, so under Wine the case would test Wine; on
// Windows the reset comes as a close notice carrying its code, which the
// engine passes on the same way.)
#include <gtest/gtest.h>

#include <thread>

#include "tests/forwarding/LinkHarness.h"
#include "tests/forwarding/SystemProbe.h"

namespace morvex {
namespace {

TEST(SocketLink, APeerThatResetsClosesTheLinkWithTheError) {
    LinkHarness h(4096, false);
    h.registerAndResume();
    const linger hard{1, 0};
    setsockopt(h.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    h.link->send(reinterpret_cast<const uint8_t*>("unread"), 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    closeSocket(h.peer);
    ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
    EXPECT_EQ(h.closes[0].code, connectionResetError());
    EXPECT_TRUE(h.closes[0].fatal);
}

}  // namespace
}  // namespace morvex
