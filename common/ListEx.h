// Public. TDoubleList (unit ListEx): a two-stage queue with one owning thread.
// Append is safe from any thread; Flush and Items belong to the owning thread alone.
#pragma once

#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

#include "common/SyncObj.h"

namespace torvane {

template <class T>
class TDoubleList {
public:
    // Any thread: puts the item into the side list under the queue's lock.
    void Append(T item) {
        std::lock_guard guard(lock_);
        side_.push_back(std::move(item));
    }

    // Owning thread: moves the side list, in order, to the end of the main list.
    // The lock is held only to take the side list over.
    void Flush() {
        {
            std::lock_guard guard(lock_);
            taken_.swap(side_);
        }
        main_.insert(main_.end(), std::make_move_iterator(taken_.begin()),
                     std::make_move_iterator(taken_.end()));
        taken_.clear();
    }

    // Owning thread only: the main list, free to read and change.
    std::deque<T>& Items() { return main_; }

private:
    TFixedCriticalSection lock_;
    std::vector<T> side_;   // guarded by lock_
    std::vector<T> taken_;  // owning thread; keeps its capacity between flushes
    std::deque<T> main_;    // owning thread
};

}  // namespace torvane
