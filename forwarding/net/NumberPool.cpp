/*
 * A locked FIFO deque of integers. The constructor fills first to first+count-1 in order, take
 * pops the front and give appends, so a returned number is reused only after every number queued
 * before it.
 */
#include "forwarding/net/NumberPool.h"

#include "forwarding/net/SocketEvents.h"

namespace morvex {

NumberPool::NumberPool(int32_t first, int32_t count) {
    for (int32_t i = 0; i < count; ++i) numbers_.push_back(first + i);
}

std::optional<int32_t> NumberPool::take() {
    std::lock_guard lock(lock_);
    if (numbers_.empty()) return std::nullopt;
    const int32_t number = numbers_.front();
    numbers_.pop_front();
    return number;
}

void NumberPool::give(int32_t number) {
    std::lock_guard lock(lock_);
    numbers_.push_back(number);
}

size_t NumberPool::available() const {
    std::lock_guard lock(lock_);
    return numbers_.size();
}

NumberPool& connectionNumbers() {
    static NumberPool* pool = new NumberPool(message::kFirstLink, 9999);
    return *pool;
}

}  // namespace morvex
