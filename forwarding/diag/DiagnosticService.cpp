/*
 * Runs a loopback listener on one detached thread. The thread holds its own shared_ptr to the
 * state, so it may outlive the service object. The mutex guards the socket and the flags between
 * that thread and close. close sets the closing signal and interrupts the accept. The thread
 * checks the signal before creating the socket, while waiting to retry the bind, and again before
 * listen. When accept fails, the loop ends and the socket is closed.
 */
#include "forwarding/diag/DiagnosticService.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

#include "forwarding/util/BuildSettings.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/Signal.h"
#include "forwarding/util/SocketOptions.h"
#include "platform/LocalTime.h"

namespace morvex {

namespace {

constexpr int kBindRetryMs = 3000;
constexpr int kBacklog = 5;
// A connection that sends nothing must not hold the one-at-a-time service for long.
constexpr int32_t kConnectionTimeoutMs = 3000;
constexpr size_t kReceiveLimit = 100;
constexpr uint32_t kLoopback = 0x7F000001;

void receiveOnceAndClose(SocketHandle connection) {
    char ignored[kReceiveLimit];
    platform::ReceiveSome(connection, ignored, sizeof ignored);
    closeSocket(connection);
}

}  // namespace

struct DiagnosticService::Shared {
    std::mutex lock;  // guards the socket against the close from another thread
    SocketHandle socket = kNoSocket;
    bool listening = false;
    bool started = false;
    Signal closing;

    void run(uint16_t port, Server server);
    SocketHandle listener() {
        std::lock_guard guard(lock);
        return socket;
    }
    bool openListener(uint16_t port);
};

bool DiagnosticService::Shared::openListener(uint16_t port) {
    {
        std::lock_guard guard(lock);
        if (closing.isSet()) return false;
        socket = newStreamSocket();
        if (socket == kNoSocket) return false;
        setNoDelay(socket, true);
        setKeepAlive(socket, 5000, 300);
    }
    // The bind wait runs outside the lock so that close can take it, and a set closing signal ends
    // the retries.
    while (!bindReusable(socket, kLoopback, port))
        if (closing.waitFor(kBindRetryMs)) return false;
    std::lock_guard guard(lock);
    if (closing.isSet() || ::listen(socket, kBacklog) != 0) return false;
    listening = true;
    return true;
}

void DiagnosticService::Shared::run(uint16_t port, Server server) {
    if (openListener(port)) {
        for (;;) {
            // The lock is held only to read the socket, not during the accept, so close can
            // interrupt it. Connections are served one at a time on this thread.
            const SocketHandle connection = acceptConnection(listener());
            if (connection == kNoSocket) break;
            setSendReceiveTimeouts(connection, kConnectionTimeoutMs);
            server(connection);
        }
    }
    std::lock_guard guard(lock);
    listening = false;
    closeSocket(socket);
}

DiagnosticService::DiagnosticService(uint16_t port)
    : shared_(std::make_shared<Shared>()), port_(port) {}

DiagnosticService::~DiagnosticService() {
    close();
}

void DiagnosticService::start(Server server) {
    {
        std::lock_guard guard(shared_->lock);
        // The flag is set under the lock, so of several concurrent starts only one creates the
        // thread.
        if (shared_->started) return;
        shared_->started = true;
    }
    startTime_ = diagnosticTimestamp();
    std::thread([shared = shared_, port = port_, server = server ? server : receiveOnceAndClose] {
        shared->run(port, server);
    }).detach();
}

void DiagnosticService::close() {
    shared_->closing.set();
    std::lock_guard guard(shared_->lock);
    interruptAccept(shared_->socket);
}

bool DiagnosticService::listening() const {
    std::lock_guard guard(shared_->lock);
    return shared_->listening;
}

std::string diagnosticTimestamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::LocalCalendarTime(now);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: tm_year 120 and tm_mon 4
    // print as 2020-5.
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" +
           std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec) + " " +
           std::to_string(libraryClock());
}

std::atomic<uint16_t>& diagnosticPort() {
    static std::atomic<uint16_t> port{settings::kDiagPort};
    return port;
}

DiagnosticService& diagnostics() {
    // The port is read from diagnosticPort only when this first builds the service, so later
    // changes do not move it. The service is never deleted.
    static DiagnosticService* service = new DiagnosticService(diagnosticPort());
    return *service;
}

}  // namespace morvex
