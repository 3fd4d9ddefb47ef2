// Test helper: rule listeners on a socket engine of their own; accepted
// connections are closed at once.
#pragma once

#include <gtest/gtest.h>

#include "forwarding/net/Listeners.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

struct RuleListeners : ::testing::Test {
    SocketEngine engine;
    Listeners listeners{engine, [](SocketHandle connection, int32_t) { closeSocket(connection); }};
    void SetUp() override { engine.start(); }
    void TearDown() override {
        listeners.closeAll("主动关闭");
        engine.stop();
    }
};

}  // namespace morvex
