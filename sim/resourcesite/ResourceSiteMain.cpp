// torvane-resource-site: serves a resource-site folder on loopback until SIGINT or SIGTERM.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "sim/resourcesite/ResourceSite.h"

namespace {

// Printed for --help and after any error.
constexpr std::string_view kUsage =
    "usage: torvane-resource-site --root DIR [--host 127.0.0.1] [--port N]\n"
    "       [--fail-first N] [--fail-status 404|500] [--delay-ms N] [--truncate] [--garbage]\n"
    "Serves DIR over HTTP on a loopback address. --port 0 (the default) takes a free port;\n"
    "the address is printed as the first line. Faults: the first N requests of every path\n"
    "fail with the given status; every answer is delayed; bodies are cut short or replaced.\n";

struct Options {
    std::string root, host = "127.0.0.1";
    int port = 0;
    torvane::sim::TResourceSiteFaults faults;
};

// Walks argv once, and each option that needs a value consumes the next argument. For example,
// "--port 8080" sets port 8080 and moves i past "8080". Unknown options, a missing value and a
// missing --root throw std::invalid_argument. std::stoi throws on non-numbers. main catches all of
// these.
Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advances i so the loop skips the value. Throws when the option is the last argument.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
            return argv[++i];
        };
        if (arg == "--root")
            options.root = value();
        else if (arg == "--host")
            options.host = value();
        else if (arg == "--port")
            options.port = std::stoi(value());
        else if (arg == "--fail-first")
            options.faults.FailFirst = std::stoi(value());
        else if (arg == "--fail-status")
            options.faults.FailStatus = std::stoi(value());
        else if (arg == "--delay-ms")
            options.faults.Delay = std::chrono::milliseconds(std::stoi(value()));
        else if (arg == "--truncate")
            options.faults.Truncate = true;
        else if (arg == "--garbage")
            options.faults.Garbage = true;
        else
            throw std::invalid_argument("unknown option " + std::string(arg));
    }
    if (options.root.empty()) throw std::invalid_argument("--root is required");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // Only a lone --help prints the usage. --help next to other options reaches Parse and is
    // rejected as unknown.
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, so no thread takes these signals' default action. They
    // stay pending for sigwait on this thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // the server thread inherits the mask
    try {
        Options options = Parse(argc, argv);
        torvane::sim::ResourceSite site(options.root, options.faults);
        site.Start(options.host, options.port);
        std::cout << site.BaseUrl() << std::endl;
        int signal = 0;
        // The main thread sleeps here until SIGINT or SIGTERM. Stop then halts the server and
        // joins its thread before exit.
        sigwait(&stopSignals, &signal);
        site.Stop();
        return 0;
    } catch (const std::exception& error) {
        // Both parse errors and listen failures end with status 2 and the usage.
        std::cerr << "torvane-resource-site: " << error.what() << "\n" << kUsage;
        return 2;
    }
}
