// Test helpers around started stand-in clients: waiting for a probe's report and making sure
// no client outlives the test.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/launchprobe/LaunchProbeReport.h"
#include "tests/chores/TempFolder.h"

namespace torvane::test {

// The report of the probe with process id `pid` in `gameDir`; empty when none came.
inline probe::TReport WaitForReport(const std::filesystem::path& gameDir, long pid) {
    const auto file = gameDir / probe::ReportFileName(pid);
    if (!WaitForFile(file)) return {};
    return probe::ParseReport(ReadFile(file));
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
