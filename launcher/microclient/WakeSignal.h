#pragma once
// Internal. Lets a thread sleep until another thread has work for it or a time has passed.
// Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace torvane {

class TWakeSignal {
public:
    void Notify() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        condition_.notify_one();
    }

    // Returns at once when Notify came since the last wait, else after it or the timeout.
    void WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        condition_.wait_for(lock, timeout, [this] { return pending_; });
        pending_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool pending_ = false;
};

}  // namespace torvane
