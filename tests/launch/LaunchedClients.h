// Test helpers around started stand-in clients: waiting for a client's launch report and making sure
// no client outlives the test.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/gameclient/LaunchReport.h"
#include "tests/chores/TempFolder.h"

namespace torvane::test {

// The launch report of the client with process id `pid` in `gameDir`; empty when none came.
inline sim::TReport WaitForReport(const std::filesystem::path& gameDir, long pid) {
    const auto file = gameDir / sim::LaunchReportFileName(pid);
    if (!WaitForFile(file)) return {};
    return sim::ParseReport(ReadFile(file));
}

// Ends a client as the player would, by terminating it.
inline void EndClient(const std::string& pid) {
    kill(std::stol(pid), SIGTERM);
}

// Kills and reaps whatever clients are still listed.
inline void KillClients(const std::vector<std::string>& pids) {
    for (const std::string& pid : pids) {
        kill(std::stol(pid), SIGKILL);
        waitpid(std::stol(pid), nullptr, 0);
    }
}

}  // namespace torvane::test
