#include "platform/chores/Detached.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/SchedulingPriority.h"

namespace platform {
namespace {

// Grandchild side. Only async-signal-safe calls: the parent may have other threads. A failed
// exec writes its errno into `report`, which the successful exec closes unwritten.
[[noreturn]] void ExecDetached(char* const argv[], bool idlePriority, int report) {
    setsid();
    if (idlePriority) {
        posix::UseIdlePriority();
    } else {
        posix::UseNormalPriority();
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execvp(argv[0], argv);
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

bool StartDetached(const std::vector<std::string>& argv, bool idlePriority) {
    if (argv.empty()) return false;
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // The middle process exits at once, so the program is never the caller's child.
        if (fork() == 0) ExecDetached(pointers.data(), idlePriority, report[1]);
        _exit(0);
    }
    close(report[1]);
    if (child > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return child > 0 && got == 0;
}

}  // namespace platform
