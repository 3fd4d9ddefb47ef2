// Test helper: runs a scenario in a forked child, so each scenario meets the
// library's process-wide state fresh, and returns the child's exit code
// (or -1 when it died).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace morvex {

inline int runInChild(const std::function<int()>& scenario) {
    const pid_t child = fork();
    if (child == 0) _exit(scenario());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace morvex
