#include "forwarding/api/ForwardingParts.h"

#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/Listeners.h"
#include "forwarding/net/Monitor.h"

namespace morvex {

namespace {
constexpr int32_t kFirstLinksPerGroup = 2;
constexpr int64_t kFirstLinksMinIdleMs = 1;
}  // namespace

void resetChannelState() {
    channels().reset();
}

void startForwardingThreads() {
    startMonitorThreads();
    channels().startMaintenance();
}

Result createFirstChannelLinks() {
    return channels().createChannelLinks(std::nullopt, kFirstLinksPerGroup, kFirstLinksMinIdleMs);
}

void closeAllForwarding() {
    listeners().closeAll("主动关闭");
    clientRegistry().closeAll("主动关闭");
    channels().closeAllPrimaries("主动关闭连接");
    channels().closeAllPartners("主动关闭连接");
}

}  // namespace morvex
