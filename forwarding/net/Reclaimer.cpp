#include "forwarding/net/Reclaimer.h"

#include <thread>
#include <vector>

#include "forwarding/util/Clock.h"

namespace morvex {

void Reclaimer::retire(std::unique_ptr<Retirable> object, std::string kind) {
    std::lock_guard lock(lock_);
    queue_.push_back({std::move(object), std::move(kind), libraryClock()});
}

size_t Reclaimer::pass(int64_t now) {
    std::vector<std::unique_ptr<Retirable>> due;
    {
        std::lock_guard lock(lock_);
        while (!queue_.empty() && now - queue_.front().retiredAt >= ageMs_) {
            due.push_back(std::move(queue_.front().object));
            queue_.pop_front();
        }
    }
    return due.size();  // deleted here, outside the lock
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
        for (;;) {
            stop.waitFor(periodMs);
            pass(libraryClock());
            if (stop.isSet()) return;
        }
    }).detach();
}

Reclaimer& reclaimer() {
    static Reclaimer* instance = new Reclaimer();
    return *instance;
}

}  // namespace morvex
