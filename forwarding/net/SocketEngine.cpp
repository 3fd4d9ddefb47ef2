#include "forwarding/net/SocketEngine.h"

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>

#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEvents.h"
#include "forwarding/net/SocketLink.h"
#include "forwarding/util/Clock.h"

namespace morvex {

namespace {

// Backend keys: the kind in the high half, the socket or message number below.
constexpr uint64_t kListenerKind = 1;
constexpr uint64_t kLinkKind = 2;
constexpr int kBatch = 64;

uint64_t keyOf(uint64_t kind, uint32_t id) {
    return kind << 32 | id;
}

void makeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

SocketEngine::~SocketEngine() {
    stop();
}

Result SocketEngine::start() {
    std::lock_guard lifecycle(lifecycleLock_);
    if (stoppedForGood_) return Result::failure("CreateWindow failed");
    if (running_) return Result::success();
    stopMark_ = false;
    auto backend = makeEventBackend();
    if (!backend->open()) return Result::failure("CreateWindow failed", errno);
    {
        std::lock_guard lock(windowLock_);
        backend_ = std::move(backend);
    }
    std::mutex startedLock;
    std::condition_variable startedSignal;
    thread_ = std::thread([&] {
        {
            // Notified under the lock: start() cannot return (and destroy
            // these two) before the notification is done.
            std::lock_guard lock(startedLock);
            running_ = true;
            startedSignal.notify_all();
        }
        loop();
    });
    threadId_ = thread_.get_id();
    std::unique_lock lock(startedLock);
    startedSignal.wait(lock, [this] { return running_.load(); });
    return Result::success();
}

void SocketEngine::stop() {
    std::lock_guard lifecycle(lifecycleLock_);
    if (!thread_.joinable()) return;
    stopMark_ = true;
    {
        std::lock_guard lock(windowLock_);
        listeners_.clear();
        links_.clear();
    }
    postMessage(message::kWake, 0, 0);
    if (onEngineThread()) {
        thread_.detach();  // the loop ends after the current message and closes its queues
        return;
    }
    thread_.join();
}

void SocketEngine::stopForGood() {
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
        posted_.clear();
        timers_.clear();
    }
    std::lock_guard lock(windowLock_);
    backend_->close();
    backend_.reset();
    running_ = false;
}

void SocketEngine::drainPosted() {
    std::deque<Posted> batch;
    {
        std::lock_guard lock(postLock_);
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
    if (!posted_.empty()) return 0;
    if (timers_.empty()) return -1;
    const int64_t wait = timers_.begin()->first - libraryClock();
    return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
}

void SocketEngine::handleReadiness(const Readiness& ready) {
    const auto id = static_cast<uint32_t>(ready.key);
    if (ready.key >> 32 == kListenerKind) {
        dispatch(message::kListener, id, packEvent(event::kAccept, 0));
        return;
    }
    SocketLink* link = findLink(static_cast<int32_t>(id));
    if (!link) return;
    if (ready.error) {
        if (const int32_t error = link->pendingError()) {
            dispatch(static_cast<int32_t>(id), 0, packEvent(event::kClose, error));
            return;
        }
    }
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
            const auto it = listeners_.find(static_cast<int>(wParam));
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

bool SocketEngine::registerListener(int fd, ListenerTarget* target) {
    std::lock_guard lock(windowLock_);
    if (!backend_ || stopMark_) return false;
    listeners_[fd] = target;
    makeNonBlocking(fd);
    return backend_->watchListener(fd, keyOf(kListenerKind, static_cast<uint32_t>(fd)));
}

void SocketEngine::unregisterListener(int fd) {
    std::lock_guard lock(windowLock_);
    listeners_.erase(fd);
    if (backend_) backend_->unwatch(fd);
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
            const int fd = link->socket();
            makeNonBlocking(fd);
            ok =
                fd >= 0 && backend_->watchLink(fd, keyOf(kLinkKind, static_cast<uint32_t>(number)));
            if (!ok) links_.erase(number);
        }
    }
    if (!ok) link->close();
    return ok;
}

void SocketEngine::unregisterLink(SocketLink* link) {
    std::lock_guard lock(windowLock_);
    const auto it = links_.find(link->messageNumber);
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
        if (stopMark_) return;
        timers_.emplace(libraryClock() + std::max<int64_t>(delayMs, 0), std::move(task));
    }
    wake();
}

void SocketEngine::wake() {
    std::lock_guard lock(windowLock_);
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
    static SocketEngine* engine = new SocketEngine();
    return *engine;
}

}  // namespace morvex
