#include "tests/forwarding/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace morvex {

int runInChild(const std::function<int()>& scenario) {
    const pid_t child = fork();
    if (child == 0) _exit(scenario());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A forked child shares the parent's objects: the name only has to be unique.
std::string scratchName() {
    static std::atomic<int> count{0};
    return "morvex-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

}  // namespace morvex
