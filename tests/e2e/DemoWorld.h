// The demo world of the end-to-end tests (sim/demo/world.sh): its simulators are started on
// the given loopback addresses and stopped on destruction.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/PlayerSteps.h"

namespace torvane::test {

struct TWorldAddresses {
    const char* site;     // host:port of the operator's site
    const char* login;    // host:port of the login server
    const char* node;     // address of the forwarding node
    const char* forward;  // host:port where the forwarding library listens
};

class DemoWorld {
public:
    // `name` keeps the world's folder apart from other tests' worlds.
    DemoWorld(const char* name, const TWorldAddresses& at)
        : dir_(std::filesystem::temp_directory_path() /
               (std::string("torvane-") + name + "-" + std::to_string(getpid()))) {
        const std::string command =
            std::string("DEMO_SITE=") + at.site + " DEMO_LOGIN=" + at.login +
            " DEMO_NODE=" + at.node + " DEMO_FORWARD=" + at.forward + " " +
            TORVANE_SOURCE_DIR "/sim/demo/world.sh " TORVANE_BINARY_DIR " " + dir_.string() + " >" +
            (dir_.string() + ".log") + " 2>&1";
        ready_ = std::system(command.c_str()) == 0;
    }
    ~DemoWorld() {
        std::ifstream pids(dir_ / "pids");
        pid_t pid = 0;
        for (std::string name; pids >> pid >> name;) kill(pid, SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::remove(dir_.string() + ".log", ignored);
    }
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    bool Ready() const { return ready_; }
    std::string Log() const { return ReadWholeFile(dir_.string() + ".log"); }
    const std::filesystem::path& Dir() const { return dir_; }
    bool Forwarding() const { return Log().find("forwarding on") != std::string::npos; }

private:
    std::filesystem::path dir_;
    bool ready_ = false;
};

}  // namespace torvane::test
