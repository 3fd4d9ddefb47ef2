// Public. One running launcher per instance name, held until the lock object goes. Linux: an
// advisory lock on the file "<name>.lock" in a folder; Windows: the named mutex <name> of the
// session. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class InstanceLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    // `folder` holds the lock file on Linux and is not used on Windows.
    InstanceLock(std::string name, std::filesystem::path folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock unless another holder (this process included) has it. Failed: the lock
    // could not be opened at all; Problem() says why.
    Outcome Acquire();
    const std::string& Problem() const { return problem_; }

private:
    std::string name_;
    std::filesystem::path folder_;
    std::intptr_t handle_ = -1;  // the lock file's descriptor or the mutex's handle
    std::string problem_;
};

// Lets the process a second start asks for its windows take the foreground (Windows gives it
// only to the process the player started last); nothing to do on Linux.
void AllowOtherProcessToTakeForeground();

}  // namespace platform
