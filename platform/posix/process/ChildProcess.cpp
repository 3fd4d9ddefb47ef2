/*
 * Starts child processes with fork and execvp and watches them by pid. StartProcess opens any
 * output files first and then forks. The child reports an exec failure through a close-on-exec
 * pipe, so the parent learns either the pid or the child's errno before returning.
 */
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

// Opens the files that take a child's output (created or emptied) before the fork; -1 for a
// stream that stays the launcher's own. Closed when the start is over.
class OutputFiles {
public:
    explicit OutputFiles(const ProcessOutput& output) {
        Open(STDOUT_FILENO, output.standardOutput);
        Open(STDERR_FILENO, output.standardError);
    }
    ~OutputFiles() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    int error = 0;
    const std::array<int, 3>& fds() const { return fds_; }

private:
    void Open(int stream, const std::filesystem::path& file) {
        // Once an open fails, later streams are not opened, so `error` keeps the first errno.
        if (file.empty() || error != 0) return;
        // O_CLOEXEC keeps the file out of the launched program, while the child's dup2 onto stdout
        // or stderr makes a copy without that flag.
        fds_[stream] = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fds_[stream] < 0) error = errno;
    }
    std::array<int, 3> fds_{-1, -1, -1};
};

// Child side, between fork and exec: only async-signal-safe calls, since the launcher has
// other threads. A failed step writes its errno into `report`, which a successful exec
// closes unwritten.
[[noreturn]] void ExecChild(char* const argv[], const char* workingDir,
                            const std::array<int, 3>& outputs, int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A SIGPIPE ignored by the launcher would stay ignored across exec; resetting it gives the
    // program the default behaviour.
    signal(SIGPIPE, SIG_DFL);
    posix::UseNormalPriority();
    bool ready = true;
    for (int stream : {STDOUT_FILENO, STDERR_FILENO})
        if (outputs[stream] >= 0 && dup2(outputs[stream], stream) < 0) ready = false;
    // execvp returns only on failure, and a failed dup2 or chdir skips it, so every path past this
    // line reports errno.
    if (ready && (workingDir == nullptr || chdir(workingDir) == 0)) execvp(argv[0], argv);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    // _exit skips the atexit handlers and stdio flushes that belong to the parent's copy.
    _exit(127);
}

}  // namespace

ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir, const ProcessOutput& output) {
    if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();
    // The files are opened before the fork, so an open failure is returned without starting
    // anything.
    const OutputFiles outputs(output);
    if (outputs.error != 0) return {-1, outputs.error};

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
    const pid_t pid = fork();
    if (pid == 0) ExecChild(words.data(), dir, outputs.fds(), report[1]);
    const int forkError = errno;
    // The parent closes its write end so that read sees end-of-file once exec closes the child's
    // copy.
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
    // Bytes on the pipe mean the child failed and exited with 127; it is reaped so no zombie is
    // left, and its errno is returned.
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
    // A script needs only the two-byte "#!" head, while an ELF file needs all four magic bytes.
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

int WaitForProcess(pid_t pid) {
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A death by signal and a waitpid error for a pid that is not our child both give -1.
    return reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> PollProcessExit(pid_t pid) {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == 0) return std::nullopt;
    return reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillProcess(pid_t pid) {
    if (pid > 0) kill(pid, SIGKILL);
}

}  // namespace platform
