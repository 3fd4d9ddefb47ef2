#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>

#include "platform/posix/SchedulingPriority.h"

namespace platform {
namespace {

// Child side, between fork and exec: only async-signal-safe calls, since the launcher has
// other threads. A failed step writes its errno into `report`, which a successful exec
// closes unwritten.
[[noreturn]] void ExecChild(char* const argv[], const char* workingDir, int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    posix::UseNormalPriority();
    if (workingDir == nullptr || chdir(workingDir) == 0) execvp(argv[0], argv);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir) {
    if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
    const pid_t pid = fork();
    if (pid == 0) ExecChild(words.data(), dir, report[1]);
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return {-1, forkError};
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {-1, error};
    }
    return {pid, 0};
}

bool IsNativeExecutable(const std::filesystem::path& path) {
    if (access(path.c_str(), X_OK) != 0) return false;
    std::ifstream file(path, std::ios::binary);
    std::array<char, 4> head{};
    file.read(head.data(), head.size());
    if (file.gcount() >= 2 && head[0] == '#' && head[1] == '!') return true;
    return file.gcount() == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' &&
           head[3] == 'F';
}

bool ProcessHasEnded(pid_t pid) {
    if (pid <= 0) return true;
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    if (reaped == 0) return false;
    // Not a child of ours (or already reaped): ended once it is gone.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace platform
