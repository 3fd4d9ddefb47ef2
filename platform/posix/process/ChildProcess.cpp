#include "platform/process/ChildProcess.h"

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
    explicit SpawnSettings(const std::filesystem::path& workingDir) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        if (!workingDir.empty()) {
            error = posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
        }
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
};

}  // namespace

ProcessStart StartProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& workingDir) {
    if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    SpawnSettings settings(workingDir);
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

}  // namespace platform
