// Sends messages on links after a delay, from a thread of its own (the
// simulator's "slow node" fault). Links must outlive the sender.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "forwarding/net/SocketLink.h"

namespace torvane::sim {

class DelayedSender {
public:
    DelayedSender();
    ~DelayedSender();
    void send(morvex::SocketLink* link, std::vector<uint8_t> message, int delayMs);

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        morvex::SocketLink* link;
        std::vector<uint8_t> message;
    };
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Item> items_;  // in due order: every item has the same delay
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace torvane::sim
