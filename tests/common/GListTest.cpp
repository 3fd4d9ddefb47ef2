/*
 * Checks that TGList's CriticalSection serializes push_back from four threads, so all 40000 items
 * land. It also checks that the lock is recursive: a thread already holding it may lock it again
 * without blocking.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "common/GList.h"

namespace {

TEST(GList, UsersLockingAroundAccessLoseNothing) {
    torvane::TGList<int> list;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&list] {
            for (int i = 0; i < 10000; ++i) {
                std::lock_guard guard(list.CriticalSection);
                list.push_back(i);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::lock_guard guard(list.CriticalSection);
    EXPECT_EQ(list.size(), 40000u);
}

TEST(GList, HolderMayLockAgainWhileChangingTheList) {
    torvane::TGList<int> list;
    std::lock_guard outer(list.CriticalSection);
    {
        std::lock_guard inner(list.CriticalSection);
        list.push_back(1);
    }
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
