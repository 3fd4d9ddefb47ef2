// Test helper: the whole forwarding on loopback. An echo server is the
// target; the node simulator (see SimulatorRun) plays two nodes of one group
// (127.0.0.2 and 127.0.0.3) whose rule opens a listener on 127.0.0.1; the
// library is started with configuration data naming those nodes. Meant to
// run in a child process (the library's state is process-wide). With the
// helpers of scenarios that carry data through it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "forwarding/api/Lifecycle.h"
#include "forwarding/config/LinkConfig.h"
#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/net/ChannelSettings.h"
#include "forwarding/net/Endpoints.h"
#include "forwarding/util/LibraryState.h"
#include "forwarding/util/SocketOptions.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwarding/SystemProbe.h"
#include "tests/forwardlinks/EchoServer.h"
#include "tests/forwardlinks/SimulatorRun.h"

namespace morvex {

inline constexpr uint32_t kNodeA = 0x7F000002;
inline constexpr uint32_t kNodeB = 0x7F000003;
inline constexpr int32_t kRuleId = 7;

struct ForwardingScene {
    EchoServer echo;
    uint16_t nodePort = LoopbackServer::unusedPort();
    uint16_t listenPort = LoopbackServer::unusedPort();
    LinkConfig config = sampleConfig();
    torvane::sim::SimOptions options;
    std::unique_ptr<SimulatorRun> run;
    torvane::sim::NodeSimulator* simulator = nullptr;  // when it runs in this process

    ForwardingScene() {
        config.configServerIP = "";
        config.defIPData = wrapIPData({{1, kNodeA, 0, 0}, {1, kNodeB, 0, 0}}, ipKeyOf(config));
        options.nodes = {kNodeA, kNodeB};
        options.port = nodePort;
        options.rules = {{kRuleId, 0x7F000001, listenPort, 0x7F000001, echo.port()}};
        options.instanceInfoId = config.InstanceInfoID;
        options.customerVer = config.linkCustomerVer;
        options.secret = config.secretkey;
        options.loginCheck = settings::kLoginCheck;
        options.salt = settings::kLoginSalt;
    }

    // Starts the simulator, then the library; returns the start result.
    int32_t start() { return startSimulator() ? startLibraryAgainstIt() : -1; }

    // A port taken meanwhile by another test is replaced by a fresh one.
    bool startSimulator() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) options.port = nodePort = LoopbackServer::unusedPort();
            run = morvex::startSimulator(options);
            if (run) {
                simulator = run->inProcess();
                return true;
            }
        }
        return false;
    }

    // The library side alone, for a process (or forked child) of its own.
    // The diagnostic service and the self-test use `diagnostic`.
    int32_t startLibraryAgainstIt(uint16_t diagnostic = LoopbackServer::unusedPort()) {
        nodePorts().standard = nodePort;
        libraryState().useLocalIpFile = false;  // only the nodes named here
        diagnosticPort() = diagnostic;
        return startLibrary(configData().c_str());
    }

    std::string configData() const {
        return buildConfigData(configText(config), builtInConfigKey(), 3);
    }

    void stop() {
        stopLibrary();
        if (run) run->stop();
    }

    // Ready, whether or not the loopback self-test answered in time (a busy
    // machine may be slow to bind the diagnostic port; its tests are elsewhere).
    static bool ready(int32_t result) { return result == 150 || result == 151; }

    SocketHandle connectToListener() const { return connectTcp(0x7F000001, listenPort); }
};

// Waits up to 10 s until the process has no more threads than `before`.
inline bool threadsBackTo(size_t before) {
    for (int i = 0; i < 1000 && threadCount() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount() <= before;
}

inline std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 131 + seed * 7) ^ (i >> 9));
    return bytes;
}

// Sends `bytes` and reads as many back.
inline bool roundTrip(SocketHandle fd, const std::vector<uint8_t>& bytes) {
    sendAll(fd, bytes);
    return receiveExactly(fd, bytes.size()) == bytes;
}

// Polls `done` every 10 ms for at most 15 s.
inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

}  // namespace morvex
