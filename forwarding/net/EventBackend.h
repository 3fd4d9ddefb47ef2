// Internal. The platform half of the socket engine: it watches sockets for
// readiness and wakes the engine thread. The engine (SocketEngine) owns the
// registries, the posted messages, the timers and the dispatch; a backend only
// reports which watched socket is ready for what. One backend per platform
// lives in its own file; makeEventBackend picks it.
//
// Thread safety: open(), wait() and close() run on the engine thread; wake()
// is safe from any thread; the watch calls come from any thread under the
// engine's window lock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Socket.h"

namespace morvex {

// What a watched socket is ready for, with the key it was watched under.
struct Readiness {
    uint64_t key = 0;
    bool readable = false;
    bool writable = false;
    bool hangUp = false;    // the peer closed its side (or the whole connection)
    bool error = false;     // a socket error: `errorCode`, or else the socket's pending error
    int32_t errorCode = 0;  // the error the system reported with the event, if it names one
};

class EventBackend {
public:
    virtual ~EventBackend() = default;

    // Creates the wait queue and the wake-up, on the thread that will wait;
    // false when that fails.
    virtual bool open() = 0;
    // Releases both; watched sockets are forgotten.
    virtual void close() = 0;
    // A listening socket: reported readable while connections wait.
    virtual bool watchListener(platform::SocketHandle socket, uint64_t key) = 0;
    // A connected socket: read, write and hang-up readiness, reported when it
    // changes (a link reads and writes until the socket would block).
    virtual bool watchLink(platform::SocketHandle socket, uint64_t key) = 0;
    // Stops reporting the socket (it stays open).
    virtual void unwatch(platform::SocketHandle socket) = 0;
    // Waits up to `timeoutMs` (-1: without limit) for readiness or a wake-up;
    // fills at most `capacity` entries and returns how many (0 for a wake-up,
    // a time-out or an interrupted wait).
    virtual int wait(Readiness* out, int capacity, int timeoutMs) = 0;
    virtual void wake() = 0;
};

// The backend of this platform.
std::unique_ptr<EventBackend> makeEventBackend();

}  // namespace morvex
