// Internal. The socket engine: one event thread (epoll) that turns socket
// readiness into the library's socket messages and dispatches them, one at a
// time, to two registries: listeners by socket (message 1025) and links by
// message number (10000 to 19999). Message 1027 wakes the thread for the stop.
//
// Thread safety: every public function is safe from any thread. Handlers
// (SocketLink::onSocketEvent, ListenerTarget::onListenerEvent) run on the
// engine thread. REQUIRES: a registered object stays valid until the engine
// has stopped or two minutes after it was unregistered (retire it, see
// Reclaimer), since an event may already be on its way to it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "forwarding/util/Result.h"

namespace morvex {

class SocketLink;

// Receiver of a listening socket's events (accept 8, with an error code or 0).
class ListenerTarget {
public:
    virtual void onListenerEvent(int32_t ev, int32_t error) = 0;

protected:
    ~ListenerTarget() = default;
};

class SocketEngine {
public:
    SocketEngine() = default;
    ~SocketEngine();
    SocketEngine(const SocketEngine&) = delete;
    SocketEngine& operator=(const SocketEngine&) = delete;

    // Starts the event thread and waits until it runs.
    // Failure "CreateWindow failed" when the event queue cannot be created.
    Result start();
    // Sets the stop mark, forgets every registration, wakes the thread with
    // message 1027 and waits for it to end (unless called on it).
    void stop();
    bool running() const { return running_; }
    bool onEngineThread() const { return std::this_thread::get_id() == threadId_; }

    // Replaces any entry for the socket and asks for its accept events as
    // message 1025. Returns whether that request succeeded.
    bool registerListener(int fd, ListenerTarget* target);
    void unregisterListener(int fd);
    // Replaces any entry for the link's message number and asks for its read,
    // write and close events. On failure the link's socket is closed.
    bool registerLink(SocketLink* link);
    void unregisterLink(SocketLink* link);

    // Queues a message for the engine thread, like a posted window message.
    void postMessage(int32_t message, uint64_t wParam, uint32_t lParam);
    // Queues `ev` (with `error`) for the link registered under `messageNumber`.
    void postLinkEvent(int32_t messageNumber, int32_t ev, int32_t error);

    // Number of registered links and listeners (for tests and diagnostics).
    size_t linkCount() const;
    size_t listenerCount() const;

private:
    struct Posted {
        int32_t message;
        uint64_t wParam;
        uint32_t lParam;
    };
    void loop();
    void handleReadiness(uint64_t key, uint32_t events);
    void drainPosted();
    void dispatch(int32_t message, uint64_t wParam, uint32_t lParam);
    void wake();
    SocketLink* findLink(int32_t messageNumber) const;

    mutable std::mutex windowLock_;  // guards both registries
    std::map<int, ListenerTarget*> listeners_;
    std::map<int32_t, SocketLink*> links_;

    std::mutex postLock_;
    std::deque<Posted> posted_;

    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopMark_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::thread::id threadId_;
    std::mutex lifecycleLock_;
};

// The library's engine (never destroyed: detached threads may outlive main).
SocketEngine& socketEngine();

}  // namespace morvex
