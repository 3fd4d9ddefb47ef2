// Internal. A first-in first-out pool of numbers: the connection numbers of
// the socket engine (10000 to 19998) and the client ids (1 to 9999).
// Safe from any thread: the pool has its own lock.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace morvex {

class NumberPool {
public:
    NumberPool(int32_t first, int32_t count);

    // The front number, or nothing when the pool is empty (the caller refuses
    // the new link).
    std::optional<int32_t> take();
    // Puts a number back at the end.
    void give(int32_t number);
    size_t available() const;

private:
    mutable std::mutex lock_;
    std::deque<int32_t> numbers_;
};

// The library's pool of link message numbers.
NumberPool& connectionNumbers();

}  // namespace morvex
