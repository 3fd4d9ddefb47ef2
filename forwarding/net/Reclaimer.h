// Internal. Deferred deletion of closed links and listeners: an object retired
// here stays valid for two minutes, so events and threads that still hold it
// never touch freed memory. Safe from any thread.
#pragma once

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

class Reclaimer {
public:
    explicit Reclaimer(int64_t ageMs = 120000) : ageMs_(ageMs) {}

    // Takes ownership. `kind` names the object: "SocketLink", "ClientLink",
    // "ChannelLink" or "ListenSever".
    void retire(std::unique_ptr<Retirable> object, std::string kind);
    // Deletes the entries at the front that are at least the age old at `now`
    // (library clock); returns how many it deleted.
    size_t pass(int64_t now);
    size_t pending() const;

    // Starts the thread (once per reclaimer) that runs a pass every `periodMs`
    // and ends after the pass during which `stop` is set.
    // REQUIRES: the reclaimer outlives the thread.
    void startThread(Signal& stop, int periodMs = 2000);

private:
    struct Entry {
        std::unique_ptr<Retirable> object;
        std::string kind;
        int64_t retiredAt;
    };
    const int64_t ageMs_;
    mutable std::mutex lock_;
    std::deque<Entry> queue_;
    bool threadStarted_ = false;
};

// The library's reclaimer (never destroyed: detached threads may outlive main).
Reclaimer& reclaimer();

}  // namespace morvex
