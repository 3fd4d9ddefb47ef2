// The main link: the hand-over to a logged-in link, the node's answer to the
// announcement, and the sending of client traffic on the accepted main link.
#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/LibraryState.h"
#include "forwarding/util/StatusTable.h"

namespace morvex {

using namespace wire;

namespace {

constexpr int32_t kFailuresBeforeReset = 9;
constexpr int64_t kRefusalBackOffMs = 100;       // after the second refusal in a row
constexpr int64_t kLongRefusalBackOffMs = 1100;  // after the fifth

// Reports `id` with the text of `detailId` unless the activity has ended.
void reportUnlessShutdown(int32_t id, int32_t detailId) {
    LibraryState& state = libraryState();
    std::lock_guard lock(state.shutdownLock);
    if (state.shutdown.isSet()) return;
    statusReporter().report(id, statusReporter().table().text(detailId));
}

}  // namespace

bool Channels::sendOnMainLink(const Bytes& message) {
    std::lock_guard lock(mainLock_);
    ChannelLink* main = mainLink_;
    if (!main || main->state != ChannelLink::kMain) return false;
    main->send(message.data(), message.size());
    return true;
}

void Channels::touchMainLink() {
    std::lock_guard lock(mainLock_);
    if (ChannelLink* main = mainLink_) main->lastReceived = libraryClock();
}

void Channels::becomeMain(ChannelLink& link) {
    ChannelLink* previous = mainLink_;
    if (previous && previous != &link) {
        previous->state = ChannelLink::kLoggedIn;
        previous->send(bareControl(control::kNotMain));
    }
    reportUnlessShutdown(status::kMainStart, status::kChoosingLink);
    const int64_t now = libraryClock();
    link.lastReceived = now;
    link.lastProbeSent = now;
    link.lastProbeReply = now + 5;
    mainLink_ = &link;
    ++switchCount_;
    link.send(mainAnnouncement(clientGuid_, sessionId_, switchCount_));
}

void Channels::onMainResult(ChannelLink& link, const uint8_t* packet) {
    if (packet[kAcceptedAt] == 0) {
        onMainRefused(link);
        return;
    }
    const int32_t session = int32At(packet, kResultSessionAt);
    std::lock_guard lock(mainLock_);
    if (mainLink_ != &link || (sessionId_ != 0 && sessionId_ != session)) {
        link.send(bareControl(control::kNotMain));
        return;
    }
    link.state = ChannelLink::kMain;
    acceptFailures_ = 0;
    sessionId_ = session;
    clientRegistry().resyncAll();
    reportUnlessShutdown(status::kMainAccepted, status::kMainReady);
}

// The node could not attach the session: back off, forget the session after
// ten refusals in a row (or when nothing is left to resume), close the link.
// The back-off is a timer on the event thread, which serves every other
// socket meanwhile. The link outlives the timer: a closed link stays with the
// reclaimer for longer than the longest back-off, and the stop drops timers.
void Channels::onMainRefused(ChannelLink& link) {
    int32_t failures;
    {
        std::lock_guard lock(mainLock_);
        failures = ++acceptFailures_;
        if (failures > kFailuresBeforeReset) acceptFailures_ = sessionId_ = 0;
    }
    const int64_t delay = failures > 4   ? kLongRefusalBackOffMs
                          : failures > 1 ? kRefusalBackOffMs
                                         : 0;
    auto closeRefused = [this, &link] {
        if (clientRegistry().noClients()) sessionId_ = 0;
        link.activeClose("缓存不可用，主动关闭连接");
    };
    if (delay == 0)
        closeRefused();
    else
        socketEngine().runAfter(delay, closeRefused);
}

}  // namespace morvex
