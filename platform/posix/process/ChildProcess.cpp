#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>

extern char** environ;

namespace platform {
namespace {

// Owns the spawn attribute objects for the length of one start.
class SpawnSettings {
public:
    SpawnSettings(const std::filesystem::path& workingDir, const ProcessOutput& output) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        if (!workingDir.empty()) {
            error = posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
        }
        Redirect(STDOUT_FILENO, output.standardOutput);
        Redirect(STDERR_FILENO, output.standardError);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = 0;

private:
    // Paths are resolved before the working folder changes.
    void Redirect(int stream, const std::filesystem::path& file) {
        if (file.empty() || error != 0) return;
        target_[stream] = std::filesystem::absolute(file).string();
        error = posix_spawn_file_actions_addopen(&actions, stream, target_[stream].c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    std::string target_[3];
};

}  // namespace

ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir, const ProcessOutput& output) {
    if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    SpawnSettings settings(workingDir, output);
    if (settings.error != 0) return {-1, settings.error};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, words[0], &settings.actions, &settings.attributes,
                                   words.data(), environ);
    if (error != 0) return {-1, error};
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

int WaitForProcess(pid_t pid) {
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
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
