// The dispatcher of the node's messages on a channel link that has no connection. The input
// is one message after its length field. Rule lists are passed over (they open listeners),
// as is a refused main announcement (it backs off for a second).
#include <vector>

#include "forwarding/net/Channels.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/ByteOrder.h"

namespace {

void Quiet(const char*, const char*, void*) {}

bool Skipped(const std::vector<std::uint8_t>& p) {
    using namespace morvex::wire;
    if (p.size() <= kSubtypeAt || p[kTypeAt] != kControl) return false;
    if (p[kSubtypeAt] == control::kRules) return true;
    return p[kSubtypeAt] == control::kMainResult &&
           (p.size() <= kAcceptedAt || p[kAcceptedAt] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvex;
    if (size == 0 || size > 1 << 16) return 0;
    std::vector<std::uint8_t> packet(4 + size);
    writeLe32(packet.data(), static_cast<int32_t>(size));
    std::copy(data, data + size, packet.begin() + 4);
    if (Skipped(packet)) return 0;
    setAlertHandler(Quiet, nullptr);
    static SocketEngine engine;  // never started: the link has no connection
    ChannelLink link(engine, 1, PickedNode{1, 0x7F000002, 0}, 300, "");
    channels().dispatch(link, packet.data(), static_cast<int32_t>(packet.size()));
    return 0;
}
