// Internal. The socket engine: one event thread that turns socket readiness
// (reported by the platform's EventBackend) into the library's socket messages
// and dispatches them, one at a time, to two registries: listeners by socket
// (message 1025) and links by message number (10000 to 19999). Message 1027
// wakes the thread for the stop. Timed tasks run on the same thread, so a
// delay never holds up the other sockets.
//
// Thread safety: every public function is safe from any thread. Handlers
// (SocketLink::onSocketEvent, ListenerTarget::onListenerEvent) run on the
// engine thread. REQUIRES: a registered object stays valid until the engine
// has stopped or two minutes after it was unregistered (retire it, see
// Reclaimer), since an event may already be on its way to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "forwarding/net/EventBackend.h"
#include "forwarding/util/Result.h"
#include "platform/Socket.h"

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
    // Failure "CreateWindow failed" when the event queue cannot be created,
    // or when the engine was stopped for good.
    Result start();
    // Sets the stop mark, forgets every registration and every timed task,
    // wakes the thread with message 1027 and waits for it to end (unless
    // called on it).
    void stop();
    // stop(), and every later start() fails: a stopped library stays stopped
    // even when a start still running on another thread reaches its engine.
    void stopForGood();
    bool running() const { return running_; }
    bool onEngineThread() const { return std::this_thread::get_id() == threadId_; }

    // Replaces any entry for the socket and asks for its accept events as
    // message 1025. Returns whether that request succeeded.
    bool registerListener(platform::SocketHandle socket, ListenerTarget* target);
    // Removes the entry and stops the socket's events (the socket stays open).
    void unregisterListener(platform::SocketHandle socket);
    // Replaces any entry for the link's message number and asks for its read,
    // write and close events. A link closed meanwhile is not registered (its
    // close has unregistered it already); on failure the link's socket is
    // closed and false returned.
    bool registerLink(SocketLink* link);
    void unregisterLink(SocketLink* link);

    // Queues a message for the engine thread, like a posted window message.
    void postMessage(int32_t message, uint64_t wParam, uint32_t lParam);
    // Queues `ev` (with `error`) for the link registered under `messageNumber`.
    void postLinkEvent(int32_t messageNumber, int32_t ev, int32_t error);
    // Runs `task` on the engine thread once at least `delayMs` have passed.
    // Tasks still waiting at the stop are dropped. A task must not assume that
    // an object it names still exists: it looks it up again.
    void runAfter(int64_t delayMs, std::function<void()> task);

    // Number of registered links and listeners (for tests and diagnostics).
    size_t linkCount() const;
    size_t listenerCount() const;
    size_t timerCount() const;

private:
    struct Posted {
        int32_t message;
        uint64_t wParam;
        uint32_t lParam;
    };
    // Opens the backend on the engine thread (a backend may need its queue to
    // belong to the thread that waits), reports the outcome, then loops.
    void run(std::unique_ptr<EventBackend> backend);
    void loop();
    void handleReadiness(const Readiness& ready);
    void drainPosted();
    void runDueTimers();
    // Milliseconds until the first timed task is due; -1 without one.
    int nextTimeout();
    void dispatch(int32_t message, uint64_t wParam, uint32_t lParam);
    void wake();
    SocketLink* findLink(int32_t messageNumber) const;

    mutable std::mutex windowLock_;  // guards both registries and the backend's sockets
    std::map<platform::SocketHandle, ListenerTarget*> listeners_;
    std::map<int32_t, SocketLink*> links_;
    std::unique_ptr<EventBackend> backend_;  // present while the engine runs

    mutable std::mutex postLock_;  // guards the posted messages and the timed tasks
    std::deque<Posted> posted_;
    std::multimap<int64_t, std::function<void()>> timers_;  // by due time (library clock)

    std::atomic<bool> stopMark_{false};
    std::atomic<bool> stoppedForGood_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::thread::id threadId_;
    std::mutex startedLock_;  // guards the outcome of opening the backend
    std::condition_variable startedSignal_;
    std::optional<bool> opened_;
    int openError_ = 0;
    std::mutex lifecycleLock_;
};

// The library's engine (never destroyed: detached threads may outlive main).
SocketEngine& socketEngine();

}  // namespace morvex
