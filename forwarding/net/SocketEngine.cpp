#include "forwarding/net/SocketEngine.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>

#include "forwarding/net/SocketEvents.h"
#include "forwarding/net/SocketLink.h"

namespace morvex {

namespace {

// epoll keys: the kind in the high half, the socket or message number below.
constexpr uint64_t kWakeKey = 0;
constexpr uint64_t kListenerKind = 1;
constexpr uint64_t kLinkKind = 2;
constexpr int kBatch = 64;

uint64_t keyOf(uint64_t kind, uint32_t id) {
    return kind << 32 | id;
}

void makeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool watch(int epollFd, int fd, uint32_t events, uint64_t key) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = key;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) == 0) return true;
    return errno == EEXIST && epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev) == 0;
}

}  // namespace

SocketEngine::~SocketEngine() {
    stop();
}

Result SocketEngine::start() {
    std::lock_guard lifecycle(lifecycleLock_);
    if (running_) return Result::success();
    stopMark_ = false;
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0 || !watch(epollFd_, wakeFd_, EPOLLIN, kWakeKey)) {
        if (epollFd_ >= 0) ::close(epollFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        epollFd_ = wakeFd_ = -1;
        return Result::failure("CreateWindow failed", errno);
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

void SocketEngine::loop() {
    epoll_event events[kBatch];
    while (!stopMark_) {
        const int count = epoll_wait(epollFd_, events, kBatch, -1);
        for (int i = 0; i < count && !stopMark_; ++i) {
            if (events[i].data.u64 == kWakeKey) {
                uint64_t ignored;
                while (::read(wakeFd_, &ignored, sizeof ignored) > 0) {
                }
            } else {
                handleReadiness(events[i].data.u64, events[i].events);
            }
        }
        drainPosted();
    }
    {
        std::lock_guard lock(postLock_);
        posted_.clear();
    }
    std::lock_guard lock(windowLock_);
    ::close(epollFd_);
    ::close(wakeFd_);
    epollFd_ = wakeFd_ = -1;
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

void SocketEngine::handleReadiness(uint64_t key, uint32_t events) {
    const auto id = static_cast<uint32_t>(key);
    if (key >> 32 == kListenerKind) {
        dispatch(message::kListener, id, packEvent(event::kAccept, 0));
        return;
    }
    SocketLink* link = findLink(static_cast<int32_t>(id));
    if (!link) return;
    if (events & EPOLLERR) {
        if (const int32_t error = link->pendingError()) {
            dispatch(static_cast<int32_t>(id), 0, packEvent(event::kClose, error));
            return;
        }
    }
    if (events & (EPOLLRDHUP | EPOLLHUP)) link->notePeerHangUp();
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))
        dispatch(static_cast<int32_t>(id), 0, packEvent(event::kRead, 0));
    if (events & EPOLLOUT) dispatch(static_cast<int32_t>(id), 0, packEvent(event::kWrite, 0));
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
    {
        std::lock_guard lock(windowLock_);
        if (epollFd_ < 0) return false;
        listeners_[fd] = target;
    }
    makeNonBlocking(fd);
    return watch(epollFd_, fd, EPOLLIN, keyOf(kListenerKind, static_cast<uint32_t>(fd)));
}

void SocketEngine::unregisterListener(int fd) {
    std::lock_guard lock(windowLock_);
    listeners_.erase(fd);
}

bool SocketEngine::registerLink(SocketLink* link) {
    const int32_t number = link->messageNumber;
    bool ok = false;
    {
        std::lock_guard lock(windowLock_);
        if (epollFd_ >= 0) {
            links_[number] = link;
            const int fd = link->socket();
            makeNonBlocking(fd);
            ok = fd >= 0 && watch(epollFd_, fd, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET,
                                  keyOf(kLinkKind, static_cast<uint32_t>(number)));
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

void SocketEngine::wake() {
    const uint64_t one = 1;
    std::lock_guard lock(windowLock_);
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is saturated: the thread is awake anyway.
    }
}

size_t SocketEngine::linkCount() const {
    std::lock_guard lock(windowLock_);
    return links_.size();
}

size_t SocketEngine::listenerCount() const {
    std::lock_guard lock(windowLock_);
    return listeners_.size();
}

SocketEngine& socketEngine() {
    static SocketEngine* engine = new SocketEngine();
    return *engine;
}

}  // namespace morvex
