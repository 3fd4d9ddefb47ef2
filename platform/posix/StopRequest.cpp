#include "platform/StopRequest.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace platform {

// Blocks SIGINT and SIGTERM in the calling thread before starting the watcher, so that the watcher
// and any thread created later inherit the mask. sigwait then takes these signals synchronously,
// and onStop runs on the watcher thread once per signal, without end.
void WatchStopRequests(std::function<void()> onStop) {
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
    std::thread([stopSet, onStop = std::move(onStop)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stopSet, &signal) == 0) onStop();
        }
    }).detach();
}

bool RequestStop(pid_t pid) {
    // A pid of zero or below would signal a process group, so it is refused.
    return pid > 0 && kill(pid, SIGTERM) == 0;
}

}  // namespace platform
