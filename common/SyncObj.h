// Public. Locks and a locked list shared by the launcher's threads (unit uSyncObj).
// Every operation here is safe to call from any thread.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

namespace torvane {

// A re-entrant lock padded and aligned to 128 bytes, so that two of them never share
// a cache line. Re-entrant like the critical section it stands for: the holder may
// enter again and must leave as often. Satisfies Lockable (std::lock_guard works).
class alignas(128) TFixedCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

static_assert(sizeof(TFixedCriticalSection) == 128, "the lock must fill exactly two cache lines");

// A list guarded by one padded lock. Add ignores an item already present.
template <class T>
class TFixedThreadList {
public:
    // Enters the lock and returns the guarded list; pair with UnlockList.
    std::vector<T>& LockList() {
        lock_.Enter();
        return items_;
    }
    void UnlockList() { lock_.Leave(); }

    // Linear in the list's length (the presence check).
    void Add(const T& item) {
        std::lock_guard guard(lock_);
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    }

    // Removes the first occurrence, if any.
    void Remove(const T& item) {
        std::lock_guard guard(lock_);
        const auto found = std::find(items_.begin(), items_.end(), item);
        if (found != items_.end()) items_.erase(found);
    }

private:
    TFixedCriticalSection lock_;
    std::vector<T> items_;  // guarded by lock_
};

// Holds a TFixedThreadList's lock for its own lifetime.
template <class T>
class ThreadListLock {
public:
    explicit ThreadListLock(TFixedThreadList<T>& list) : list_(list), items_(list.LockList()) {}
    ~ThreadListLock() { list_.UnlockList(); }
    ThreadListLock(const ThreadListLock&) = delete;
    ThreadListLock& operator=(const ThreadListLock&) = delete;

    std::vector<T>& Items() { return items_; }

private:
    TFixedThreadList<T>& list_;
    std::vector<T>& items_;
};

}  // namespace torvane
