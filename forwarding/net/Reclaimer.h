// Internal. Deferred deletion of closed links and listeners: an object retired
// here stays valid for two minutes, so events and threads that still hold it
// never touch freed memory. What waits is bounded: past a cap of waiting
// entries the oldest go as soon as they are a few seconds old, and after the
// library's stop everything goes once no thread holds a pass open.
// Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "forwarding/util/Signal.h"

namespace morvex {

// Base of everything the reclaimer deletes.
class Retirable {
public:
    virtual ~Retirable() = default;
};

struct ReclaimLimits {
    int64_t ageMs = 120000;       // an entry this old is deleted
    size_t cap = 2048;            // above this many entries waiting ...
    int64_t minimumAgeMs = 2000;  // ... those at least this old are deleted too
};

class Reclaimer {
public:
    explicit Reclaimer(ReclaimLimits limits = {}) : limits_(limits) {}

    // Takes ownership. `kind` names the object: "SocketLink", "ClientLink",
    // "ChannelLink" or "ListenSever".
    void retire(std::unique_ptr<Retirable> object, std::string kind);
    // Deletes the entries at the front that are due at `now` (library clock):
    // old enough, or over the cap and past the minimum age while nothing holds
    // a pass open. Returns how many it deleted.
    size_t pass(int64_t now);
    // Deletes every entry unless something holds a pass open; returns whether it did.
    bool drainIfUnheld();
    size_t pending() const;

    // Held by a thread while it uses link or listener pointers it took from a
    // registry (a monitor pass, a connect attempt, the stop's closes): the
    // early deletions wait until no hold is left.
    class Hold {
    public:
        explicit Hold(Reclaimer& reclaimer) : reclaimer_(reclaimer) { ++reclaimer_.holds_; }
        ~Hold() { --reclaimer_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Reclaimer& reclaimer_;
    };
    int holds() const { return holds_; }

    // Starts the thread (once per reclaimer) that runs a pass every `periodMs`;
    // once `stop` is set it empties the queue as soon as no hold is left and ends.
    // REQUIRES: the reclaimer outlives the thread.
    void startThread(Signal& stop, int periodMs = 2000);

private:
    struct Entry {
        std::unique_ptr<Retirable> object;
        std::string kind;
        int64_t retiredAt;
    };
    const ReclaimLimits limits_;
    mutable std::mutex lock_;
    std::deque<Entry> queue_;
    std::atomic<int> holds_{0};
    bool threadStarted_ = false;
};

// The library's reclaimer (never destroyed: detached threads may outlive main).
Reclaimer& reclaimer();

}  // namespace morvex
