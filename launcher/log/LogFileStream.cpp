#include "launcher/log/LogFileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace torvane {

namespace {

constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};

}  // namespace

bool LogFileStream::Open(const std::filesystem::path& file) {
    Close();
    fd_ = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    struct stat info {};
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || fstat(fd_, &info) != 0 ||
        (info.st_size == 0 && !Write(kByteOrderMark, sizeof kByteOrderMark))) {
        Close();
        return false;
    }
    return true;
}

bool LogFileStream::Write(const void* bytes, std::size_t size) {
    auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd_, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void LogFileStream::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace torvane
