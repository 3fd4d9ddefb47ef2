/*
 * Connects to whichever host in a comma-separated list answers first. connectAny starts detached
 * threads in batches, one per host, and each thread tries that host's IPv4 addresses in turn. The
 * first socket offered to the shared result wins, and any later socket is closed by the thread
 * that opened it. The result is held in a shared_ptr, so threads that outlive the caller still
 * reach it. take marks it as taken, so nothing is kept after the caller returns.
 */
#include "forwarding/config/ConnectAny.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "forwarding/util/Clock.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

// Shared between the caller and its detached connect threads (the connect lock).
struct SharedResult {
    std::mutex lock;
    SocketHandle socket = kNoSocket;
    bool taken = false;  // the caller returned; later sockets are closed
    int running = 0;     // connect threads not yet finished

    bool connected() {
        std::lock_guard guard(lock);
        return socket != kNoSocket;
    }
    bool anyRunning() {
        std::lock_guard guard(lock);
        return running > 0;
    }
    void adjustRunning(int delta) {
        std::lock_guard guard(lock);
        running += delta;
    }
    SocketHandle take() {
        std::lock_guard guard(lock);
        taken = true;
        return socket;
    }
    bool offer(SocketHandle candidate) {
        std::lock_guard guard(lock);
        if (socket != kNoSocket || taken) return false;
        socket = candidate;
        return true;
    }
};

std::vector<std::string> splitHosts(const std::string& list) {
    std::vector<std::string> hosts;
    size_t start = 0;
    // The <= lets the loop reach the text after the last comma, and empty pieces are skipped. For
    // "a,,b," the loop yields "a" and "b".
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (end > start) hosts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return hosts;
}

std::vector<uint32_t> addressesOf(const std::string& host) {
    // A dotted address needs no resolver lookup.
    if (auto dotted = parseDottedAddress(host)) return {*dotted};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<uint32_t> addresses;
    // A failed lookup yields no addresses, so that host's thread ends at once.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* a = found; a; a = a->ai_next)
        addresses.push_back(ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
    freeaddrinfo(found);
    return addresses;
}

void configureSocket(SocketHandle socket) {
    setKeepAlive(socket, 5000, 300);
    setNoDelay(socket, true);
}

void tryAddresses(SharedResult& shared, const std::string& host, uint16_t port) {
    for (uint32_t ip : addressesOf(host)) {
        if (shared.connected()) return;
        SocketHandle socket = connectTcp(ip, port, configureSocket);
        if (socket == kNoSocket) continue;
        // offer refuses once another socket has won or the caller has taken the result; the
        // refused socket is then closed here.
        if (shared.offer(socket)) return;
        closeSocket(socket);
    }
}

void connectOneHost(std::shared_ptr<SharedResult> shared, std::string host, uint16_t port) {
    tryAddresses(*shared, host, port);
    shared->adjustRunning(-1);
}

}  // namespace

SocketHandle connectAny(const std::string& hostList, uint16_t port, int perBatch, int deadlineMs) {
    const auto hosts = splitHosts(hostList);
    const int64_t start = libraryClock();
    auto shared = std::make_shared<SharedResult>();
    size_t next = 0;
    for (;;) {
        // Starts up to perBatch threads, 100 ms apart, and returns as soon as one of them
        // connects.
        for (int i = 0; i < perBatch && next < hosts.size() && !shared->connected(); ++i) {
            shared->adjustRunning(1);
            std::thread(connectOneHost, shared, hosts[next++], port).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (shared->connected()) return shared->take();
        }
        // Then gives the batch up to about one second before the next batch starts.
        for (int step = 0; step < 10 && !shared->connected() && shared->anyRunning(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Once every host was tried and every attempt has ended, nothing can arrive.
        const bool exhausted = next >= hosts.size() && !shared->anyRunning();
        // The deadline is checked only between batches, so the call can run past it. With perBatch
        // 3, one batch adds up to 3 × 100 ms + 1 s = 1.3 s. When nothing connected, take returns
        // kNoSocket.
        if (shared->connected() || libraryClock() - start >= deadlineMs || exhausted)
            return shared->take();
    }
}

}  // namespace morvex
