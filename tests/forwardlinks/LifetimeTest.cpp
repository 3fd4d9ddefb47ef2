// The library's life inside its host: a host that exits without stopping it,
// floods of local connections, a local program that writes but never reads,
// a listener that runs out of descriptors, and what is freed at the stop.
// Each scenario runs in a child process of its own (the library's state is
// process-wide); a child that has not ended within 10 s counts as hung.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <thread>

#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/ListenSever.h"
#include "forwarding/net/Reclaimer.h"
#include "forwarding/util/Alert.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwardlinks/ForwardingScene.h"

namespace morvex {
namespace {

void quiet(const char*, const char*, void*) {}

struct Ending {
    bool ended = false;  // within the 10 s
    int status = 0;      // waitpid status
};

// Forks; the child runs `scenario`, which ends the process itself.
Ending runChildUntilItEnds(const std::function<void()>& scenario) {
    const pid_t child = fork();
    if (child == 0) {
        scenario();
        _exit(99);  // the scenario should have ended the process
    }
    Ending ending;
    for (int i = 0; i < 1000 && !ending.ended; ++i) {
        ending.ended = waitpid(child, &ending.status, WNOHANG) == child;
        if (!ending.ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ending.ended) {
        kill(child, SIGKILL);
        waitpid(child, &ending.status, 0);
    }
    return ending;
}

bool echoes(int fd, size_t size) {
    const std::vector<uint8_t> bytes(size, 'e');
    sendAll(fd, bytes);
    return receiveExactly(fd, size) == bytes;
}

enum class ExitWhile { kIdle, kCarrying, kStoppedElsewhere, kStarting };

// A host that returns from main (or calls exit) without morvexStop ends
// promptly with its own status: the exit stops the library first.
TEST(HostExit, WithoutStopTheProcessEndsWithItsStatus) {
    ForwardingScene scene;
    ASSERT_TRUE(scene.startSimulator());
    for (ExitWhile when : {ExitWhile::kIdle, ExitWhile::kCarrying, ExitWhile::kStoppedElsewhere,
                           ExitWhile::kStarting}) {
        const Ending ending = runChildUntilItEnds([&scene, when] {
            setAlertHandler(quiet, nullptr);
            if (when == ExitWhile::kStarting) {
                std::thread([&scene] { scene.startLibraryAgainstIt(); }).detach();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                exit(0);
            }
            if (!ForwardingScene::ready(scene.startLibraryAgainstIt())) _exit(10);
            const int fd = scene.connectToListener();
            if (fd < 0 || !echoes(fd, 20000)) _exit(11);
            if (when == ExitWhile::kCarrying) {
                std::thread([fd] {
                    const std::vector<uint8_t> chunk(1 << 16, 'c');
                    while (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
                    }
                }).detach();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (when == ExitWhile::kStoppedElsewhere) std::thread([] { stopLibrary(); }).detach();
            exit(0);
        });
        EXPECT_TRUE(ending.ended) << "the process did not end within 10 s; case " << int(when);
        EXPECT_TRUE(WIFEXITED(ending.status))
            << "signal " << WTERMSIG(ending.status) << "; case " << int(when);
        EXPECT_EQ(WEXITSTATUS(ending.status), 0) << int(when);
    }
    scene.simulator->stop();
}

// Refused local connections go at once: a flood of them leaves nothing
// waiting for reclamation.
TEST(LocalFlood, RefusedConnectionsAreFreedAtOnce) {
    const int result = runInChild([] {
        setAlertHandler(quiet, nullptr);
        ForwardingScene scene;
        if (!ForwardingScene::ready(scene.start())) return 1;
        std::vector<int> held;
        for (int i = 0; i < 21; ++i) {  // the maximum is 20: the 22nd is refused
            held.push_back(scene.connectToListener());
            if (!echoes(held.back(), 1)) return 2;
        }
        const size_t waitingBefore = reclaimer().pending();
        for (int i = 0; i < 500; ++i) {
            int fd = scene.connectToListener();
            if (fd < 0 || !receiveExactly(fd, 1).empty()) return 3;  // closed by the library
            closeSocket(fd);
        }
        const size_t waiting = reclaimer().pending() - waitingBefore;
        for (int& fd : held) closeSocket(fd);
        scene.stop();
        return waiting < 10 ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
}

// What the reclaimer holds at the stop is freed, not left behind.
TEST(LibraryStop, FreesEverythingRetired) {
    const int result = runInChild([] {
        setAlertHandler(quiet, nullptr);
        ForwardingScene scene;
        if (!ForwardingScene::ready(scene.start())) return 1;
        for (int i = 0; i < 5; ++i) {
            int fd = scene.connectToListener();
            if (!echoes(fd, 100)) return 2;
            closeSocket(fd);
        }
        for (int i = 0; i < 1000 && reclaimer().pending() < 5; ++i)  // all five retired
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (reclaimer().pending() < 5) return 3;
        scene.stop();
        for (int i = 0; i < 1000 && reclaimer().pending() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return reclaimer().pending() == 0 ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
}

// A local program that writes but never reads: its echo is not buffered
// without bound. The node's window closes (nothing is acknowledged that did
// not reach the program), so the link holds at most one window, however much
// the program writes (what it writes may still fill the sockets' buffers
// along the way, up to the point where its writes stop being taken).
TEST(StalledLocalReader, HoldsNoMoreThanOneWindow) {
    const int result = runInChild([] {
        setAlertHandler(quiet, nullptr);
        ForwardingScene scene;
        if (!ForwardingScene::ready(scene.start())) return 1;
        const int fd = scene.connectToListener();
        if (!echoes(fd, 1)) return 2;
        constexpr size_t kTotal = 64 << 20;
        const std::vector<uint8_t> chunk(1 << 16, 'w');
        size_t sent = 0;
        for (int idle = 0; sent < kTotal && idle < 100;) {
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += size_t(n);
                idle = 0;
            } else {
                ++idle;  // refused for a second in all: nothing more is taken
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the echo comes back
        const size_t held = clientRegistry().all().front()->unsentBytes();
        if (held > size_t(ClientLink::kWindow) * 32768) return 4;
        // Towards the node the same holds: a node that stops reading is dropped.
        for (ChannelLink* channel : channels().allPrimaries())
            if (channel->maxUnsentBytes != ChannelLink::kMaxUnsentBytes) return 5;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// Out of descriptors, the listener backs off and listens on; once a
// descriptor is free again the waiting connection is accepted.
TEST(RuleListener, AnAcceptWithoutDescriptorsBacksOffAndListensOn) {
    const int result = runInChild([] {
        SocketEngine engine;
        if (!engine.start().ok) return 1;
        const uint16_t port = LoopbackServer::unusedPort();
        ListenSever listener(engine, 1, "127.0.0.1", port);
        if (!listener.startListening().ok) return 2;
        std::atomic<int> accepted{0};
        std::atomic<bool> failed{false};
        listener.onAccept = [&](ListenSever&, int fd) {
            ++accepted;
            ::close(fd);
        };
        listener.onError = [&](ListenSever&, const CloseEvent&) { failed = true; };
        engine.registerListener(listener.socket(), &listener);
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        rlimit limits{};
        getrlimit(RLIMIT_NOFILE, &limits);
        const rlimit opened = limits;
        const int lowestFree = dup(0);
        ::close(lowestFree);
        limits.rlim_cur = rlim_t(lowestFree);  // no descriptor left for the accept
        setrlimit(RLIMIT_NOFILE, &limits);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(0x7F000001);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 3;
        for (int i = 0; i < 1000 && listener.backOffs() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (listener.backOffs() == 0 || failed || accepted != 0) return 4;
        setrlimit(RLIMIT_NOFILE, &opened);
        for (int i = 0; i < 1000 && accepted == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.stop();
        return accepted == 1 && !failed ? 0 : 5;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace morvex
