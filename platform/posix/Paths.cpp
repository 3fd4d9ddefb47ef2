/*
 * Finds the program's own path and the per-user folders for temporary and settings files, and
 * creates temporary files under unique names. Temporary names come from UserTempDir, which prefers
 * TMPDIR and otherwise uses a per-user folder under /tmp that must be private. The settings folder
 * follows XDG_CONFIG_HOME, or else HOME/.config, and is created when missing. Failures throw
 * runtime_error carrying the system's message.
 */
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::runtime_error SystemFailure(const std::string& what, const fs::path& path, int error) {
    return std::runtime_error(what + " " + path.string() + ": " +
                              std::generic_category().message(error));
}

// A shared /tmp lets other users plant names; the folder is only used when it is
// ours alone.
fs::path PrivateTempDir() {
    const uid_t uid = getuid();
    const fs::path dir = "/tmp/torvane-" + std::to_string(uid);
    // An existing folder is accepted here and then checked below.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SystemFailure("cannot create temporary folder", dir, errno);
    }
    struct stat info {};
    // lstat is used so a symbolic link put in place of the folder is not followed; a link fails
    // the directory test.
    if (lstat(dir.c_str(), &info) != 0) {
        throw SystemFailure("cannot inspect temporary folder", dir, errno);
    }
    // Mode bits 077 are the group and other permissions; any of them set means the folder is not
    // private.
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 077) != 0) {
        throw std::runtime_error("temporary folder " + dir.string() +
                                 " is not a private directory of this user");
    }
    return dir;
}

std::uint32_t RandomNumber() {
    // Seeded once per thread, so threads never share generator state.
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator();
}

}  // namespace

fs::path ExecutablePath() {
    // The link always names the running executable; read_symlink throws if it cannot be read.
    return fs::read_symlink("/proc/self/exe");
}

fs::path ExecutableDir() {
    return ExecutablePath().parent_path();
}

fs::path UserTempDir() {
    const char* tmpdir = std::getenv("TMPDIR");
    // TMPDIR is used as given, without the privacy checks that the /tmp fallback gets.
    if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
    return PrivateTempDir();
}

fs::path UserSettingsDir() {
    fs::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and the fallback is used instead.
    if (config != nullptr && fs::path(config).is_absolute()) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || !fs::path(home).is_absolute())
            throw std::runtime_error("no settings folder: neither XDG_CONFIG_HOME nor HOME is set");
        base = fs::path(home) / ".config";
    }
    const fs::path dir = base / "torvane";
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) throw SystemFailure("cannot create settings folder", dir, error.value());
    fs::permissions(dir, fs::perms::owner_all, error);
    if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
    return dir;
}

fs::path UniqueTempFileName(std::string_view prefix) {
    // A slash would let the prefix place the file outside the temporary folder.
    if (prefix.find('/') != std::string_view::npos) {
        throw std::invalid_argument("temporary name prefix must not hold '/': " +
                                    std::string(prefix));
    }
    const fs::path dir = UserTempDir();
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Eight hex digits and the terminating NUL, e.g. prefix "log" gives a name like
        // "log1A2B3C4D.tmp".
        char number[9];
        std::snprintf(number, sizeof number, "%08X", RandomNumber());
        const fs::path candidate = dir / (std::string(prefix) + number + ".tmp");
        // O_EXCL creates the file atomically, so the name cannot already belong to another file;
        // the empty file stays on disk for the caller.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return candidate;
        }
        // Only a taken name is retried; any other error ends the search at once.
        if (errno != EEXIST) throw SystemFailure("cannot create temporary file", candidate, errno);
    }
    throw std::runtime_error("no free temporary name with prefix " + std::string(prefix) + " in " +
                             dir.string());
}

}  // namespace platform
