// torvane-nodesim: plays forwarding nodes (and optionally the configuration
// server) on loopback addresses until interrupted. See SimOptionsParser.h.
#include <signal.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "forwarding/net/ChannelSettings.h"
#include "forwarding/util/SocketOptions.h"
#include "sim/forwardnode/ConfigServer.h"
#include "sim/forwardnode/SimOptionsParser.h"

using namespace torvane::sim;

namespace {

bool loopbackOnly(const SimCommandLine& c) {
    auto loopback = [](uint32_t ip) { return ip >> 24 == 127; };
    for (uint32_t ip : c.options.nodes)
        if (!loopback(ip)) return false;
    for (const SimRule& r : c.options.rules)
        if (!loopback(r.targetIp)) return false;
    // The configuration address is checked only when a configuration server was asked for.
    return c.configPort == 0 || loopback(c.configIp);
}

}  // namespace

int main(int argc, char** argv) {
    SimCommandLine command;
    // Defaults are set before parsing, so --check and --salt override them.
    command.options.loginCheck = morvex::settings::kLoginCheck;
    command.options.salt = morvex::settings::kLoginSalt;
    if (auto r = parseCommandLine({argv + 1, argv + argc}, command); !r.ok) {
        std::cerr << "torvane-nodesim: " << r.reason << "\n";
        return 2;
    }
    if (!loopbackOnly(command)) {
        std::cerr << "torvane-nodesim: nodes, targets and the configuration server must be on "
                     "127.0.0.0/8\n";
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads started later inherit this mask, so SIGINT and SIGTERM stay pending until sigwait
    // below takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

    std::unique_ptr<ConfigServer> configServer;
    if (command.configPort) {
        // A file that cannot be opened yields no bytes, and the server then starts with empty
        // data.
        std::ifstream in(command.ipDataFile, std::ios::binary);
        configServer = std::make_unique<ConfigServer>(
            command.configIp, command.configPort,
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        if (auto r = configServer->start(); !r.ok) {
            std::cerr << "torvane-nodesim: configuration server: " << r.reason << "\n";
            return 1;
        }
    }
    NodeSimulator simulator(command.options);
    if (auto r = simulator.start(); !r.ok) {
        std::cerr << "torvane-nodesim: " << r.reason << "\n";
        return 1;
    }
    std::cout << "torvane-nodesim: ready" << std::endl;
    int received = 0;
    // Blocks until the first SIGINT or SIGTERM, then stops the simulator and exits with 0.
    sigwait(&signals, &received);
    simulator.stop();
    return 0;
}
