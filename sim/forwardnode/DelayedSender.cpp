/*
 * Queues messages with a due time and sends them from its own thread. The thread sleeps on the
 * condition variable until the front item is due or the queue changes.
 */
#include "sim/forwardnode/DelayedSender.h"

namespace torvane::sim {

DelayedSender::DelayedSender() : thread_([this] { run(); }) {}

DelayedSender::~DelayedSender() {
    {
        std::lock_guard lock(lock_);
        // Items still queued when stopping are never sent.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DelayedSender::send(morvex::SocketLink* link, std::vector<uint8_t> message, int delayMs) {
    {
        std::lock_guard lock(lock_);
        items_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs),
                          link, std::move(message)});
    }
    changed_.notify_all();
}

void DelayedSender::run() {
    std::unique_lock lock(lock_);
    while (!stopping_) {
        if (items_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // A wake before the due time, from a new item or from stopping, starts the check over.
        // Only a timeout sends the front item.
        if (changed_.wait_until(lock, items_.front().due) == std::cv_status::no_timeout) continue;
        Item item = std::move(items_.front());
        items_.pop_front();
        // The send runs unlocked, so callers can keep queueing while a link is slow.
        lock.unlock();
        item.link->send(item.message.data(), item.message.size());
        lock.lock();
    }
}

}  // namespace torvane::sim
