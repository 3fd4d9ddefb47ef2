/*
 * Measures each channel link's delay and acts on it from three detached periodic threads. A probe
 * carries its send time scaled by 10000, and either the echo or a probe left unanswered yields a
 * sample; the mean of the last three samples becomes the link's delay. The watchdog pass closes or
 * pings a silent main link. It then closes links over the delay threshold and, under the main
 * lock, promotes the best logged-in link when it beats the main link by the switch margin. Each
 * pass runs under a reclaimer hold.
 */
#include "forwarding/net/Monitor.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/Tunables.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/LibraryState.h"

namespace morvex {

using namespace wire;

namespace {

constexpr int kWatchdogPeriodMs = 20;
constexpr int kInactivityPeriodMs = 2000;
constexpr int64_t kIdlePingSpacingMs = 200;
constexpr int64_t kStampScale = 10000;
constexpr int32_t kMinimumProbePeriodMs = 100;

// REQUIRES: the link's probe lock is held.
void addSample(ChannelLink& link, int64_t sample) {
    // Three-slot ring: while any slot holds a negative value the delay keeps its old value.
    // Samples 30, 40 and 50 give a delay of 40.
    link.samples[link.sampleIndex] = sample;
    link.sampleIndex = (link.sampleIndex + 1) % 3;
    for (int64_t s : link.samples)
        if (s < 0) return;
    link.delay = (link.samples[0] + link.samples[1] + link.samples[2]) / 3;
}

// Runs `pass` every `periodMs` (read before each wait) until stopThreads.
template <typename Period, typename Pass>
void startPeriodic(Period periodMs, Pass pass) {
    std::thread([periodMs, pass] {
        Signal& stop = libraryState().stopThreads;
        // periodMs is called before each wait, so a changed tunable takes effect from the next
        // wait. The loop ends once waitFor reports the stop signal.
        while (!stop.waitFor(periodMs())) {
            Reclaimer::Hold hold(reclaimer());  // the pass holds links from the registries
            pass(libraryClock());
        }
    }).detach();
}

}  // namespace

int64_t currentDelay(ChannelLink& link, int64_t now) {
    switch (link.state) {
        case ChannelLink::kConnecting:
            // While connecting, the delay is the time since connectStart, so a stalled connect
            // scores worse on every pass.
            link.delay = now - link.connectStart;
            break;
        case ChannelLink::kGreeted:
            link.delay = link.helloTime - link.connectStart;
            break;
        default:
            break;
    }
    return link.delay;
}

int64_t score(ChannelLink& link, int64_t now) {
    return currentDelay(link, now) + link.bias;
}

void sendProbe(ChannelLink& link, int32_t sessionId, int64_t now) {
    if (link.state != ChannelLink::kLoggedIn && link.state != ChannelLink::kMain) return;
    if (sessionId == 0) return;
    int32_t number;
    {
        std::lock_guard lock(link.probeLock);
        // A reply older than the last probe means that probe went unanswered. The time since it
        // was sent counts as a sample, so a silent link's delay still rises.
        if (link.lastProbeReply < link.lastProbeSent) addSample(link, now - link.lastProbeSent);
        number = ++link.probeNumber;
        link.lastProbeSent = now;
    }
    link.send(probe(sessionId, number, now * kStampScale));
}

void probeReply(ChannelLink& link, const uint8_t* packet) {
    const int64_t now = libraryClock();
    // The low half is widened as unsigned, so its top bit does not sign-extend into the high half.
    const int64_t stamp = static_cast<uint32_t>(int32At(packet, kProbeStampAt)) |
                          static_cast<int64_t>(int32At(packet, kProbeStampAt + 4)) << 32;
    std::lock_guard lock(link.probeLock);
    if (int32At(packet, kProbeNumberAt) != link.probeNumber) return;
    link.lastProbeReply = now;
    // Dividing by kStampScale undoes the scaling in sendProbe and gives back the send time.
    addSample(link, now - stamp / kStampScale);
}

void mainLinkWatch(int64_t now) {
    if (clientRegistry().noClients()) return;
    std::lock_guard lock(channels().mainLock());
    ChannelLink* main = channels().mainLink();
    if (!main) return;
    const int64_t silence = now - main->lastReceived;
    // Past closeSilenceMs the link is closed. Short of that but past idlePingSilenceMs, an idle
    // ping goes out at most once per 200 ms.
    if (silence > tunables().closeSilenceMs()) {
        main->closeReason = 2;
        main->activeClose("启用的信道超过未收到包关闭阀值，被连接监控线程关闭。未收到包时间：" +
                          std::to_string(silence));
    } else if (silence > tunables().idlePingSilenceMs() &&
               now - main->lastIdlePing > kIdlePingSpacingMs) {
        main->send(bareControl(control::kIdlePing));
        main->lastIdlePing = now;
    }
}

ChannelLink* closeSlowLinks(const std::vector<ChannelLink*>& primaries, int64_t now) {
    ChannelLink* best = nullptr;
    // Starting at kScoreCeiling means a link scoring 10000 or more is never picked; the strict
    // comparison keeps the first of equal scores.
    int64_t bestScore = kScoreCeiling;
    for (ChannelLink* link : primaries) {
        const int64_t delay = currentDelay(*link, now);
        if (delay > tunables().delayCloseMs()) {
            link->closeReason = 2;
            link->activeClose("已超过了信道延迟关闭阀值，被连接监控线程关闭。信道延迟：" +
                              std::to_string(delay) +
                              " arr.size=" + std::to_string(primaries.size()));
            continue;
        }
        if (link->state != ChannelLink::kLoggedIn) continue;
        if (delay + link->bias < bestScore) {
            best = link;
            bestScore = delay + link->bias;
        }
    }
    return best;
}

// Best 40, main 100, margin 50: 90 is below 100, so the switch happens. With margin 70, 110 is not
// below 100, so there is no switch.
bool beatsMain(int64_t bestScore, int64_t mainScore, int32_t margin) {
    return bestScore + margin < mainScore;
}

void latencyMonitor(int64_t now) {
    ChannelLink* best = closeSlowLinks(channels().allPrimaries(), now);
    if (!best) return;
    std::lock_guard lock(channels().mainLock());
    // The link may have changed state between the unlocked scan and taking the main lock, so it is
    // checked again. With no main link, such a link is promoted outright.
    if (best->state != ChannelLink::kLoggedIn) return;
    ChannelLink* main = channels().mainLink();
    if (!main || beatsMain(score(*best, now), score(*main, now), tunables().switchMarginMs()))
        channels().becomeMain(*best);
}

void startMonitorThreads() {
    startPeriodic([] { return kWatchdogPeriodMs; },
                  [](int64_t now) {
                      mainLinkWatch(now);
                      latencyMonitor(now);
                  });
    // A node cannot make the probe thread spin: the period is at least 100 ms.
    startPeriodic([] { return std::max(kMinimumProbePeriodMs, tunables().probePeriodMs()); },
                  [](int64_t now) {
                      if (clientRegistry().noClients()) return;
                      const int32_t session = channels().sessionId();
                      for (ChannelLink* link : channels().allPrimaries())
                          sendProbe(*link, session, now);
                  });
    startPeriodic([] { return kInactivityPeriodMs; },
                  [](int64_t now) {
                      clientRegistry().checkIdleAll(now, tunables().clientResyncMs(),
                                                    tunables().clientIdleCloseMs());
                  });
}

}  // namespace morvex
