/*
 * Keeps retired objects in a queue ordered by retirement time and deletes them later from the
 * front, either once they reach the age limit or, when the queue is over its cap and no hold is
 * open, once they pass the minimum age. The atomic count of open holds is shared with Hold
 * objects. It also blocks the hurried deletions and the final drain. startThread runs a pass on
 * each period until the stop signal, then drains the queue as soon as no hold is left.
 */
#include "forwarding/net/Reclaimer.h"

#include <thread>
#include <vector>

#include "forwarding/util/Clock.h"

namespace morvex {

namespace {
constexpr int kDrainPollMs = 50;
}

void Reclaimer::retire(std::unique_ptr<Retirable> object, std::string kind) {
    std::lock_guard lock(lock_);
    // Entries are appended in retirement order, so the front is always the oldest, which lets pass
    // stop at the first entry that is not due.
    queue_.push_back({std::move(object), std::move(kind), libraryClock()});
}

size_t Reclaimer::pass(int64_t now) {
    std::vector<std::unique_ptr<Retirable>> due;
    {
        std::lock_guard lock(lock_);
        const bool mayHurry = holds_ == 0;
        while (!queue_.empty()) {
            const int64_t age = now - queue_.front().retiredAt;
            const bool old = age >= limits_.ageMs;
            // With cap 2048, 2050 waiting entries and a front entry 3000 ms old, front entries go
            // until 2048 remain or one is younger than 2000 ms.
            const bool hurried =
                mayHurry && queue_.size() > limits_.cap && age >= limits_.minimumAgeMs;
            if (!old && !hurried) break;
            due.push_back(std::move(queue_.front().object));
            queue_.pop_front();
        }
    }
    // The objects in `due` are destroyed when it goes out of scope, so their destructors run after
    // the lock is released.
    return due.size();  // deleted here, outside the lock
}

bool Reclaimer::drainIfUnheld() {
    std::deque<Entry> all;
    {
        std::lock_guard lock(lock_);
        if (holds_ != 0) return false;
        // The swapped-out entries are deleted when `all` leaves scope, outside the lock.
        all.swap(queue_);
    }
    return true;
}

size_t Reclaimer::pending() const {
    std::lock_guard lock(lock_);
    return queue_.size();
}

void Reclaimer::startThread(Signal& stop, int periodMs) {
    {
        std::lock_guard lock(lock_);
        if (threadStarted_) return;
        threadStarted_ = true;
    }
    std::thread([this, &stop, periodMs] {
        while (!stop.waitFor(periodMs)) pass(libraryClock());
        // Stopped: nothing will use a retired object once the last hold is gone.
        while (!drainIfUnheld())
            std::this_thread::sleep_for(std::chrono::milliseconds(kDrainPollMs));
    }).detach();
}

Reclaimer& reclaimer() {
    // Allocated once and never deleted.
    static Reclaimer* instance = new Reclaimer();
    return *instance;
}

}  // namespace morvex
