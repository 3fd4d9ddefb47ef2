/*
 * Unit tests for the fixed critical section and the fixed thread list. They check that the section
 * is aligned to 128 bytes, and that one thread can enter it twice while another thread's TryEnter
 * fails until both Leave calls are made. They check that the list keeps items unique under Add,
 * drops one item on Remove, and loses nothing when several threads add at once. LockList hands
 * back the list's vector while the list is held, so each LockList here is paired with UnlockList
 * or replaced by a scoped ThreadListLock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/SyncObj.h"

namespace {

using torvane::TFixedCriticalSection;
using torvane::TFixedThreadList;

static_assert(alignof(TFixedCriticalSection) == 128);

TEST(FixedCriticalSection, NeighboursNeverShareACacheLine) {
    TFixedCriticalSection pair[2];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&pair[0]) % 128, 0u);
    // Array elements sit sizeof apart, so a 128-byte gap proves the size is padded to the
    // alignment and two sections never share a 128-byte line.
    EXPECT_EQ(reinterpret_cast<char*>(&pair[1]) - reinterpret_cast<char*>(&pair[0]), 128);
}

TEST(FixedCriticalSection, IsReentrantAndExcludesOtherThreads) {
    TFixedCriticalSection section;
    section.Enter();
    // A second Enter on the same thread must not block, and it takes two Leave calls before
    // another thread can get in.
    section.Enter();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    section.Leave();
    section.Leave();
    std::thread([&] {
        otherGotIt = section.TryEnter();
        // The other thread releases what it took, so the section is not left held when the test
        // ends.
        if (otherGotIt) section.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(FixedThreadList, AddIgnoresPresentItemsAndRemoveTakesOne) {
    TFixedThreadList<int> list;
    for (int item : {3, 1, 3, 2, 1}) list.Add(item);
    // The second Add of 1 was ignored, so one Remove takes 1 out entirely; removing 9, never
    // added, changes nothing, and the result {3, 2} shows first-seen order is kept.
    list.Remove(1);
    list.Remove(9);
    EXPECT_EQ(list.LockList(), (std::vector<int>{3, 2}));
    list.UnlockList();
}

TEST(FixedThreadList, ScopedLockReleasesOnExit) {
    TFixedThreadList<int> list;
    {
        torvane::ThreadListLock lock(list);
        lock.Items().push_back(7);
    }
    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = !list.LockList().empty();
        list.UnlockList();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(FixedThreadList, ConcurrentAddsLoseNothing) {
    TFixedThreadList<int> list;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < kPerThread; ++i) list.Add(t * kPerThread + i);
            // Thread 0 also adds 0..1999, so these re-adds race with first insertions; the final
            // check expects exactly 8000 distinct values, 0 through 7999.
            for (int i = 0; i < kPerThread; ++i) list.Add(i);  // many already present
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<int>& items = list.LockList();
    std::sort(items.begin(), items.end());
    ASSERT_EQ(items.size(), std::size_t(kThreads * kPerThread));
    for (int i = 0; i < kThreads * kPerThread; ++i) EXPECT_EQ(items[i], i);
    list.UnlockList();
}

}  // namespace
