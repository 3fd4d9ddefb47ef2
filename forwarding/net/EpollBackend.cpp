// The event backend of Linux: one epoll set and an eventfd for the wake-up.
// Links are watched edge-triggered, listeners level-triggered.
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "forwarding/net/EventBackend.h"

namespace morvex {

namespace {

// The all-ones key marks the eventfd, so its events are told apart from those of watched sockets.
constexpr uint64_t kWakeKey = ~uint64_t{0};
// Sizes the stack array; a larger capacity is cut to 64 per wait.
constexpr int kMaxBatch = 64;

class EpollBackend final : public EventBackend {
public:
    ~EpollBackend() override { close(); }

    bool open() override {
        epollFd_ = epoll_create1(EPOLL_CLOEXEC);
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // On any failure both descriptors are closed and reset to -1, so the backend is never left
        // half open.
        if (epollFd_ >= 0 && wakeFd_ >= 0 && add(wakeFd_, EPOLLIN, kWakeKey)) return true;
        close();
        return false;
    }

    void close() override {
        if (epollFd_ >= 0) ::close(epollFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        epollFd_ = wakeFd_ = -1;
    }

    bool watchListener(platform::SocketHandle fd, uint64_t key) override {
        return add(fd, EPOLLIN, key);
    }

    bool watchLink(platform::SocketHandle fd, uint64_t key) override {
        // Edge-triggered: a link must read and write until the socket would block, or it gets no
        // further event. EPOLLRDHUP reports the peer's half-close.
        return add(fd, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, key);
    }

    void unwatch(platform::SocketHandle fd) override {
        if (epollFd_ >= 0 && fd >= 0) epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    }

    int wait(Readiness* out, int capacity, int timeoutMs) override {
        epoll_event events[kMaxBatch];
        const int count =
            epoll_wait(epollFd_, events, capacity < kMaxBatch ? capacity : kMaxBatch, timeoutMs);
        int filled = 0;
        for (int i = 0; i < count; ++i) {
            const epoll_event& e = events[i];
            if (e.data.u64 == kWakeKey) {
                uint64_t ignored;
                // The eventfd is non-blocking, so draining stops once the counter is empty;
                // wake-ups are never reported as entries.
                while (::read(wakeFd_, &ignored, sizeof ignored) > 0) {
                }
                continue;
            }
            out[filled++] = {e.data.u64, (e.events & EPOLLIN) != 0, (e.events & EPOLLOUT) != 0,
                             (e.events & (EPOLLRDHUP | EPOLLHUP)) != 0, (e.events & EPOLLERR) != 0};
        }
        return filled;
    }

    void wake() override {
        const uint64_t one = 1;
        if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
            // The counter is saturated: the thread is awake anyway.
        }
    }

private:
    bool add(int fd, uint32_t events, uint64_t key) {
        if (epollFd_ < 0 || fd < 0) return false;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = key;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) == 0) return true;
        // An already watched descriptor is modified instead, taking the new events and key.
        return errno == EEXIST && epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &ev) == 0;
    }

    int epollFd_ = -1;
    int wakeFd_ = -1;
};

}  // namespace

std::unique_ptr<EventBackend> makeEventBackend() {
    return std::make_unique<EpollBackend>();
}

}  // namespace morvex
