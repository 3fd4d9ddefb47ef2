// morvexStop at different points of a running morvexStart: the stop wins over
// every start step. The start returns soon after, nothing is left running or
// registered, and no step undoes the stop. Built with the whole library under
// ThreadSanitizer, so any data race of the two fails the case too. The nodes
// are the simulator program, so this process stays single-threaded until each
// case forks its child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "forwarding/api/Lifecycle.h"
#include "forwarding/config/LibraryData.h"
#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/Endpoints.h"
#include "forwarding/net/Listeners.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {
namespace {

void quiet(const char*, const char*, void*) {}

struct Nodes {
    uint16_t port = LoopbackServer::unusedPort();
    uint16_t listenPort = LoopbackServer::unusedPort();
    LinkConfig config = sampleConfig();
    pid_t program = -1;

    Nodes() {
        config.configServerIP = "";
        config.defIPData =
            wrapIPData({{1, 0x7F000002, 0, 0}, {1, 0x7F000003, 40, 0}}, ipKeyOf(config));
    }
    ~Nodes() {
        if (program <= 0) return;
        kill(program, SIGTERM);
        waitpid(program, nullptr, 0);
    }

    bool start() {
        int out[2];
        if (pipe(out) != 0) return false;
        const std::string rule = "7:127.0.0.1:" + std::to_string(listenPort) +
                                 "=127.0.0.1:" + std::to_string(LoopbackServer::unusedPort());
        program = fork();
        if (program == 0) {
            dup2(out[1], STDOUT_FILENO);
            execl(NODESIM_PROGRAM, NODESIM_PROGRAM, "--node", "127.0.0.2", "--node", "127.0.0.3",
                  "--port", std::to_string(port).c_str(), "--rule", rule.c_str(), "--instance",
                  std::to_string(config.InstanceInfoID).c_str(), "--customer",
                  std::to_string(config.linkCustomerVer).c_str(), "--secret",
                  config.secretkey.c_str(), nullptr);
            _exit(127);
        }
        ::close(out[1]);
        char line[64] = {};
        const bool ready = ::read(out[0], line, sizeof line - 1) > 0;
        ::close(out[0]);
        return ready && std::string(line) == "torvane-nodesim: ready\n";
    }
};

// The child: start on one thread, stop after `delayMs` on this one.
int stopDuringStart(const Nodes& nodes, int delayMs) {
    setAlertHandler(quiet, nullptr);
    nodePorts().standard = nodes.port;
    libraryState().useLocalIpFile = false;
    diagnosticPort() = LoopbackServer::unusedPort();
    const std::string data = buildConfigData(configText(nodes.config), builtInConfigKey(), 3);
    std::thread starter([&data] { startLibrary(data.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    stopLibrary();
    starter.join();
    // Whatever the start was doing, give it time to misbehave.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (socketEngine().running()) return 1;
    if (listeners().size() != 0) return 2;
    if (!channels().allPrimaries().empty() || !channels().allPartners().empty()) return 3;
    if (clientRegistry().size() != 0) return 4;
    if (!libraryState().shutdown.isSet() || !libraryState().stopThreads.isSet()) return 5;
    return startLibrary(data.c_str()) == 1000 ? 0 : 6;
}

TEST(StopDuringStart, TheStopWinsAtEveryPointOfTheStart) {
    Nodes nodes;
    ASSERT_TRUE(nodes.start());
    for (int delayMs : {0, 2, 10, 30, 60, 120, 250, 400, 700, 1200, 2000}) {
        const pid_t child = fork();
        if (child == 0) exit(stopDuringStart(nodes, delayMs));  // exit: the sanitizer reports
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1500 && !ended; ++i) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "the process did not end within 15 s; stop after " << delayMs
                           << " ms";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "stop after " << delayMs << " ms: status " << status;
    }
}

}  // namespace
}  // namespace morvex
