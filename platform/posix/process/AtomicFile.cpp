/*
 * Replaces a file through a hidden temporary sibling: the bytes go into a mkstemp file named
 * ".<name>.XXXXXX" in the same folder, which gets its mode, is closed and is then renamed over the
 * target. Each failure after the temporary exists unlinks it before throwing.
 */
#include "platform/process/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        // A write interrupted before writing anything is retried; a short write advances the span
        // and writes the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail("cannot write", path, errno);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
    // The temporary must sit in the target's folder so that rename stays within one file system;
    // /etc/app.conf, for example, gives /etc/.app.conf.XXXXXX.
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"));
    const int fd = mkstemp(pattern.data());
    if (fd < 0) Fail("cannot create a file beside", path, errno);
    const std::filesystem::path temporary = pattern;
    try {
        // fchmod sets exactly `mode`, replacing the 0600 that mkstemp creates with, and is not
        // affected by the umask.
        if (fchmod(fd, mode) != 0) Fail("cannot set the mode of", temporary, errno);
        WriteAll(fd, bytes, temporary);
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    // close can report a deferred write error, so it is checked before the rename makes the file
    // visible.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        Fail("cannot close", temporary, error);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        Fail("cannot replace", path, error);
    }
}

}  // namespace platform
