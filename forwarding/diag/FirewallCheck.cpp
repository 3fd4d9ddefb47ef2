#include "forwarding/diag/FirewallCheck.h"

#include <chrono>
#include <thread>

#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kWaitSteps = 15;
constexpr int kStepMs = 100;
}  // namespace

FirewallCheckOutcome firewallCheck(std::atomic<int32_t>& selfTest,
                                   const FirewallCheckOptions& options) {
    const uint16_t port = options.port ? options.port : diagnosticPort().load();
    selfTest = 0;
    std::thread([&selfTest, port] {
        SocketHandle socket = connectTcp(kLoopback, port);
        selfTest = socket != kNoSocket ? 1 : 2;
        closeSocket(socket);
    }).detach();
    for (int step = 0; step < kWaitSteps && selfTest == 0; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    FirewallCheckOutcome outcome{selfTest, false};
    if (outcome.selfTest == 1 || !options.allowFirewallFix) return outcome;
    options.runFirewallFix ? options.runFirewallFix() : firewallFix();
    outcome.fixRun = true;
    return outcome;
}

}  // namespace morvex
