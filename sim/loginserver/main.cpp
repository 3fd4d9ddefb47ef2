// torvane-loginsim: a stand-in for the game's login server, serving the account requests of
// the launcher on a loopback address.
#include <csignal>
#include <exception>
#include <iostream>

#include "sim/loginserver/AccountBook.h"
#include "sim/loginserver/LoginRequestHandler.h"
#include "sim/loginserver/LoginSimOptions.h"
#include "sim/loginserver/LoginSimServer.h"

namespace {

// Points at the server on main's stack while Run() serves. A signal arriving before the server
// exists or after Run returns finds null and does nothing.
torvane::sim::TLoginSimServer* g_server = nullptr;

// Calls only Stop(), which the server declares async-signal-safe on Linux.
extern "C" void StopOnSignal(int) {
    if (g_server != nullptr) g_server->Stop();
}

void InstallStopSignals() {
    // Value-initialised, so no flags are set. The empty mask blocks no extra signals while the
    // handler runs.
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace torvane::sim;
    try {
        const TLoginSimOptions options = ParseLoginSimOptions(argc, argv);
        if (options.help) {
            std::cout << LoginSimUsage();
            return 0;
        }
        TAccountBook book(options.accountsFile);
        TLoginRequestHandler handler(book, options.refuseAll, &std::cerr);
        TLoginSimServer server(options, handler);
        // Set before the handlers are installed, so a signal arriving just after installation
        // finds the server.
        g_server = &server;
        InstallStopSignals();
        std::cout << "listening on " << options.address << ':' << server.Port() << std::endl;
        server.Run();
        g_server = nullptr;
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << "torvane-loginsim: " << error.what() << '\n' << LoginSimUsage();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "torvane-loginsim: " << error.what() << '\n';
        return 1;
    }
}
