// Internal. A flag that periodic threads can sleep on: setting it wakes every
// sleeper at once, so a stop does not wait for the end of a period.
// Safe from any thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace morvex {

class Signal {
public:
    void set();
    void clear();
    bool isSet() const;
    // Sleeps up to `ms` milliseconds; returns whether the flag is set.
    bool waitFor(int ms);

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace morvex
