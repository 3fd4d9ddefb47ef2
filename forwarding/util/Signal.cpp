/*
 * Implements a mutex-guarded flag whose condition variable wakes sleepers when it is set.
 */
#include "forwarding/util/Signal.h"

#include <chrono>

namespace morvex {

void Signal::set() {
    {
        std::lock_guard lock(lock_);
        set_ = true;
    }
    // The notify comes after the lock is released, so woken sleepers do not block on it straight
    // away.
    changed_.notify_all();
}

void Signal::clear() {
    std::lock_guard lock(lock_);
    set_ = false;
}

bool Signal::isSet() const {
    std::lock_guard lock(lock_);
    return set_;
}

bool Signal::waitFor(int ms) {
    std::unique_lock lock(lock_);
    // The predicate returns at once if the flag is already set and ignores spurious wakeups.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

}  // namespace morvex
