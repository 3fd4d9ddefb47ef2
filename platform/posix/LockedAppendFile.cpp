/*
 * Keeps one append-only file open under an exclusive flock, so only one process at a time can
 * write to it. Open takes the lock without waiting, Write then appends whole buffers, and Close
 * releases the lock by closing the descriptor.
 */
#include "platform/LockedAppendFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool LockedAppendFile::Open(const std::filesystem::path& file) {
    // Reopening first drops any file and lock already held.
    Close();
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // LOCK_NB makes a file already locked elsewhere fail at once instead of blocking.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

std::int64_t LockedAppendFile::Size() const {
    struct stat info {};
    // -1 covers both a closed file and a failed fstat.
    if (!IsOpen() || fstat(static_cast<int>(handle_), &info) != 0) return -1;
    return info.st_size;
}

bool LockedAppendFile::Write(const void* bytes, std::size_t size) {
    auto* next = static_cast<const char*>(bytes);
    // write may store only part of the buffer, so the loop moves on by what was written; a signal
    // interruption retries, and any other error returns false after an unknown amount has been
    // appended.
    while (size > 0) {
        const ssize_t written = write(static_cast<int>(handle_), next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void LockedAppendFile::Close() {
    // Safe to call twice, since the handle is reset to kNone.
    if (IsOpen()) close(static_cast<int>(handle_));
    handle_ = kNone;
}

}  // namespace platform
