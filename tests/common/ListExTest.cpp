/*
 * Checks TDoubleList: Append adds to a side list that only Flush moves onto Items, in order.
 * Appends from several threads, while another thread keeps flushing, lose nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/ListEx.h"

namespace {

using torvane::TDoubleList;

TEST(DoubleList, AppendsShowOnlyAfterFlushInOrder) {
    TDoubleList<int> list;
    list.Items().push_back(0);
    list.Append(1);
    list.Append(2);
    EXPECT_EQ(list.Items().size(), 1u);
    list.Flush();
    list.Append(3);
    list.Flush();
    EXPECT_EQ(list.Items(), (std::deque<int>{0, 1, 2, 3}));
}

TEST(DoubleList, ConcurrentAppendsLoseNothingAndKeepEachThreadsOrder) {
    TDoubleList<std::pair<int, int>> list;  // (thread, sequence)
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50000;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) list.Append({t, i});
            --running;
        });
    }
    std::vector<int> next(kThreads, 0);
    // Each flush must deliver every thread's sequence numbers in ascending order with no gap.
    // Clearing Items afterwards limits the next check to new entries.
    auto consume = [&] {
        list.Flush();
        for (const auto& [thread, sequence] : list.Items()) {
            ASSERT_EQ(sequence, next[thread]++);
        }
        list.Items().clear();
    };
    while (running > 0) consume();
    // After the writers end, they are joined and one more flush picks up anything appended since
    // the last check.
    for (auto& thread : threads) thread.join();
    consume();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

}  // namespace
