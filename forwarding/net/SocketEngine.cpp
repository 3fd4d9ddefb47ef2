/*
 * Runs one event thread that waits on an event backend, turns readiness into packed socket
 * messages and dispatches them to listener targets by socket handle and to links by message
 * number. Posted messages and timed tasks are queued under postLock_ and run on the same thread
 * after each batch of readiness. The registries and the backend are guarded by windowLock_. start
 * must succeed before registrations take effect, and stop clears every registration before it
 * wakes and ends the thread.
 */
#include "forwarding/net/SocketEngine.h"

#include <algorithm>

#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEvents.h"
#include "forwarding/net/SocketLink.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

// Backend keys: the kind in the high half, the socket or message number below.
constexpr uint64_t kListenerKind = 1;
constexpr uint64_t kLinkKind = 2;
// At most this many readiness reports are taken from the backend per wait.
constexpr int kBatch = 64;

// For link number 10005: (2 << 32) | 10005; handleReadiness recovers the kind with >> 32 and the
// number from the low 32 bits.
uint64_t keyOf(uint64_t kind, uint32_t id) {
    return kind << 32 | id;
}

}  // namespace

SocketEngine::~SocketEngine() {
    stop();
}

Result SocketEngine::start() {
    std::lock_guard lifecycle(lifecycleLock_);
    // Checked under the lifecycle lock, so a stopForGood that has set the flag makes every later
    // start fail.
    if (stoppedForGood_) return Result::failure("CreateWindow failed");
    if (running_) return Result::success();
    stopMark_ = false;
    opened_ = std::nullopt;
    thread_ = std::thread(&SocketEngine::run, this, makeEventBackend());
    threadId_ = thread_.get_id();
    std::unique_lock lock(startedLock_);
    // run reports the backend's outcome through opened_, and running_ is already set on success
    // before that report.
    startedSignal_.wait(lock, [this] { return opened_.has_value(); });
    if (*opened_) return Result::success();
    lock.unlock();
    // On failure run returns without looping, so the join does not wait.
    thread_.join();
    return Result::failure("CreateWindow failed", openError_);
}

void SocketEngine::run(std::unique_ptr<EventBackend> backend) {
    const bool opened = backend->open();
    const int error = opened ? 0 : socketError();
    if (opened) {
        std::lock_guard lock(windowLock_);
        backend_ = std::move(backend);
        running_ = true;
    }
    {
        std::lock_guard lock(startedLock_);
        openError_ = error;
        opened_ = opened;
        startedSignal_.notify_all();
    }
    if (opened) loop();
}

void SocketEngine::stop() {
    std::lock_guard lifecycle(lifecycleLock_);
    // After a join or detach the thread is no longer joinable, so a second stop returns here.
    if (!thread_.joinable()) return;
    stopMark_ = true;
    {
        std::lock_guard lock(windowLock_);
        // Cleared before the wake so that no handler is dispatched to an object after the stop has
        // begun.
        listeners_.clear();
        links_.clear();
    }
    postMessage(message::kWake, 0, 0);
    if (onEngineThread()) {
        // Joining the calling thread itself would fail, so the loop is left to end on its own once
        // the current handler returns.
        thread_.detach();  // the loop ends after the current message and closes its queues
        return;
    }
    thread_.join();
}

void SocketEngine::stopForGood() {
    // Set before stop takes the lifecycle lock, so a start waiting for that lock sees it.
    stoppedForGood_ = true;
    stop();
}

void SocketEngine::loop() {
    Readiness ready[kBatch];
    while (!stopMark_) {
        const int count = backend_->wait(ready, kBatch, nextTimeout());
        // A handler may retire the very link it serves (a refused login ends the library from
        // inside a read) and go on using it until it returns: what is retired while events are
        // handled stays until they are done, also when a stop empties the reclaimer at once.
        Reclaimer::Hold handling(reclaimer());
        for (int i = 0; i < count && !stopMark_; ++i) handleReadiness(ready[i]);
        drainPosted();
        runDueTimers();
    }
    {
        std::lock_guard lock(postLock_);
        // Queued messages and timed tasks are dropped here, and their captured state is destroyed
        // with them.
        posted_.clear();
        timers_.clear();
    }
    std::lock_guard lock(windowLock_);
    // Closed under windowLock_ so a concurrent wake or registration never uses a backend being
    // freed.
    backend_->close();
    backend_.reset();
    running_ = false;
}

void SocketEngine::drainPosted() {
    std::deque<Posted> batch;
    {
        std::lock_guard lock(postLock_);
        // Swapping lets handlers post again without deadlocking on postLock_. Those posts run in
        // the next round.
        batch.swap(posted_);
    }
    for (const Posted& p : batch) {
        if (stopMark_) return;
        dispatch(p.message, p.wParam, p.lParam);
    }
}

void SocketEngine::runDueTimers() {
    const int64_t now = libraryClock();
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(postLock_);
        // Equal due times run in insertion order, since the multimap keeps equal keys in that
        // order; tasks scheduled by a running task wait for the next round.
        while (!timers_.empty() && timers_.begin()->first <= now) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
    }
    for (auto& task : due) {
        if (stopMark_) return;
        task();
    }
}

int SocketEngine::nextTimeout() {
    std::lock_guard lock(postLock_);
    // Posted work makes the wait return at once.
    if (!posted_.empty()) return 0;
    if (timers_.empty()) return -1;
    const int64_t wait = timers_.begin()->first - libraryClock();
    // A timer due in 90000 ms gives a 60000 ms wait; the next loop recomputes the rest.
    return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
}

void SocketEngine::handleReadiness(const Readiness& ready) {
    const auto id = static_cast<uint32_t>(ready.key);
    // For a listener the low half is the socket handle, passed on as wParam for dispatch to look
    // up.
    if (ready.key >> 32 == kListenerKind) {
        dispatch(message::kListener, id, packEvent(event::kAccept, 0));
        return;
    }
    SocketLink* link = findLink(static_cast<int32_t>(id));
    if (!link) return;
    if (ready.error) {
        // If neither the report nor the socket gives an error code, the event falls through to
        // read and write handling.
        if (const int32_t error = ready.errorCode ? ready.errorCode : link->pendingError()) {
            dispatch(static_cast<int32_t>(id), 0, packEvent(event::kClose, error));
            return;
        }
    }
    // The hang-up is noted first and then a read is dispatched, so the read sees the end of the
    // stream.
    if (ready.hangUp) link->notePeerHangUp();
    if (ready.readable || ready.hangUp)
        dispatch(static_cast<int32_t>(id), 0, packEvent(event::kRead, 0));
    if (ready.writable) dispatch(static_cast<int32_t>(id), 0, packEvent(event::kWrite, 0));
}

void SocketEngine::dispatch(int32_t message, uint64_t wParam, uint32_t lParam) {
    if (message == message::kListener) {
        ListenerTarget* target = nullptr;
        {
            std::lock_guard lock(windowLock_);
            const auto it = listeners_.find(static_cast<platform::SocketHandle>(wParam));
            // Only the pointer is taken under the lock; the handler runs without it, so it may
            // register or unregister objects.
            if (it != listeners_.end()) target = it->second;
        }
        if (target) target->onListenerEvent(eventOf(lParam), errorOf(lParam));
    } else if (message >= message::kFirstLink && message <= message::kLastLink) {
        if (SocketLink* link = findLink(message))
            link->onSocketEvent(eventOf(lParam), errorOf(lParam));
    }
}

SocketLink* SocketEngine::findLink(int32_t messageNumber) const {
    std::lock_guard lock(windowLock_);
    const auto it = links_.find(messageNumber);
    return it == links_.end() ? nullptr : it->second;
}

bool SocketEngine::registerListener(platform::SocketHandle socket, ListenerTarget* target) {
    std::lock_guard lock(windowLock_);
    if (!backend_ || stopMark_) return false;
    listeners_[socket] = target;
    setNonBlocking(socket);
    return backend_->watchListener(socket, keyOf(kListenerKind, static_cast<uint32_t>(socket)));
}

void SocketEngine::unregisterListener(platform::SocketHandle socket) {
    std::lock_guard lock(windowLock_);
    listeners_.erase(socket);
    if (backend_) backend_->unwatch(socket);
}

bool SocketEngine::registerLink(SocketLink* link) {
    const int32_t number = link->messageNumber;
    bool ok = false;
    {
        std::lock_guard lock(windowLock_);
        // The close sets `closed` before it unregisters under this lock: a
        // link closed meanwhile never gets an entry that outlives it.
        if (link->closed()) return false;
        if (backend_ && !stopMark_) {
            links_[number] = link;
            const platform::SocketHandle socket = link->socket();
            ok = socket != platform::kNoSocket;
            if (ok) setNonBlocking(socket);
            ok = ok && backend_->watchLink(socket, keyOf(kLinkKind, static_cast<uint32_t>(number)));
            // A failed watch leaves no entry behind.
            if (!ok) links_.erase(number);
        }
    }
    // A link refused for being closed returns false without a second close.
    if (!ok) link->close();
    return ok;
}

void SocketEngine::unregisterLink(SocketLink* link) {
    std::lock_guard lock(windowLock_);
    const auto it = links_.find(link->messageNumber);
    // The entry is removed only if it still points at this link, so a newer link registered under
    // the same number stays.
    if (it != links_.end() && it->second == link) links_.erase(it);
}

void SocketEngine::postMessage(int32_t message, uint64_t wParam, uint32_t lParam) {
    {
        std::lock_guard lock(postLock_);
        posted_.push_back({message, wParam, lParam});
    }
    wake();
}

void SocketEngine::postLinkEvent(int32_t messageNumber, int32_t ev, int32_t error) {
    postMessage(messageNumber, 0, packEvent(ev, error));
}

void SocketEngine::runAfter(int64_t delayMs, std::function<void()> task) {
    {
        std::lock_guard lock(postLock_);
        // Tasks added after the stop mark would never run, so they are not queued.
        if (stopMark_) return;
        // A negative delay counts as zero.
        timers_.emplace(libraryClock() + std::max<int64_t>(delayMs, 0), std::move(task));
    }
    wake();
}

void SocketEngine::wake() {
    std::lock_guard lock(windowLock_);
    // Does nothing before start or after the loop has closed the backend.
    if (backend_) backend_->wake();
}

size_t SocketEngine::linkCount() const {
    std::lock_guard lock(windowLock_);
    return links_.size();
}

size_t SocketEngine::listenerCount() const {
    std::lock_guard lock(windowLock_);
    return listeners_.size();
}

size_t SocketEngine::timerCount() const {
    std::lock_guard lock(postLock_);
    return timers_.size();
}

SocketEngine& socketEngine() {
    // Allocated once and never deleted.
    static SocketEngine* engine = new SocketEngine();
    return *engine;
}

}  // namespace morvex
