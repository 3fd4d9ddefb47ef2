/*
 * Keeps one instance per name by holding an exclusive flock on the file folder/name.lock. Acquire
 * opens the file and tries the lock without waiting. The descriptor stays open until destruction,
 * which releases the lock, and the lock file itself is left in place.
 */
#include "platform/chores/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// A name may hold any character; "/" and "%" are escaped so it stays one file name.
std::string FileNameOf(const std::string& name) {
    // A slash becomes "%2F" and a percent sign becomes "%25", so no two names map to the same
    // file.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (char c : name) {
        if (c == '/' || c == '%') {
            file += '%';
            file += kHex[(c >> 4) & 0xF];
            file += kHex[c & 0xF];
        } else {
            file += c;
        }
    }
    return file;
}

}  // namespace

InstanceLock::InstanceLock(std::string name, std::filesystem::path folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

InstanceLock::~InstanceLock() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

InstanceLock::Outcome InstanceLock::Acquire() {
    // Cleared on every call, so it describes only the latest failure.
    problem_.clear();
    // Calling again while the lock is held succeeds without reopening anything.
    if (handle_ >= 0) return Outcome::Acquired;
    const std::filesystem::path file = folder_ / (FileNameOf(name_) + ".lock");
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        // Another process holding the lock is an expected outcome, so no problem text is set.
        if (error == EWOULDBLOCK) return Outcome::HeldElsewhere;
        problem_ = "cannot lock " + file.string() + ": " + std::strerror(error);
        return Outcome::Failed;
    }
    handle_ = fd;
    return Outcome::Acquired;
}

// Nothing needs to be done on POSIX systems.
void AllowOtherProcessToTakeForeground() {}

}  // namespace platform
