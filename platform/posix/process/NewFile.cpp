/*
 * Writes a new file through a POSIX descriptor with pwrite, so each write lands at its own offset
 * and any skipped range reads as zeros. The exact mode is applied again at Close.
 */
#include "platform/process/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), path.string());
}

}  // namespace

NewFile::NewFile(const std::filesystem::path& path, mode_t mode)
    : path_(path),
      mode_(mode),
      handle_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode)) {
    if (handle_ < 0) Fail(path_);
}

NewFile::~NewFile() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

void NewFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written =
            pwrite(static_cast<int>(handle_), next, size, static_cast<off_t>(offset));
        // An interrupted write is retried, and a zero-byte write counts as a failure so the loop
        // cannot spin.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail(path_);
        next += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
}

void NewFile::Close() {
    const int fd = static_cast<int>(handle_);
    // The handle is marked closed first, so the destructor never closes it again even when close
    // throws.
    handle_ = -1;
    // open applied `mode` through the umask; fchmod sets the exact bits before closing.
    fchmod(fd, mode_);
    if (close(fd) != 0) Fail(path_);
}

}  // namespace platform
