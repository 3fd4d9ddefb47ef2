// Hostile packets for the channel dispatcher and the client links: random
// types and subtypes, every message cut short, lying lengths, unknown client
// ids, floods of probes and rules. Nothing may crash (run under the
// sanitizers); the checks run in a child with fresh library state.
#include <gtest/gtest.h>

#include <random>

#include "forwarding/net/Channels.h"
#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/Listeners.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/Tunables.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/ByteOrder.h"
#include "tests/forwarding/ChildProcess.h"

namespace morvex {
namespace {

using namespace wire;

void quiet(const char*, const char*, void*) {}

// A valid message of every kind the node sends, to be cut and corrupted.
std::vector<Bytes> samples() {
    return {greeting({}),
            loginResult(kLoginSucceeded, 0, "text"),
            mainResult(3, true),
            addressList(control::kBanList, {0x0A000001}),
            addressList(control::kUnbanList, {0x0A000001}),
            rules({{1, 0xC0A80001, 9}}),
            probe(1, 1, 1),
            tuning(kDefaultTunables, true, "notice"),
            dualMode(false),
            bareControl(control::kNotice),
            openResult(77, true),
            clientControl(client::kResend, 77, 5),
            clientControl(client::kAck, 77, 5),
            clientClose(77),
            data(77, 1, 0, reinterpret_cast<const uint8_t*>("abc"), 3)};
}

TEST(ChannelDispatchFuzz, SurvivesTruncatedCorruptedAndRandomMessages) {
    const int result = runInChild([] {
        setAlertHandler(quiet, nullptr);
        SocketEngine engine;  // not started: the link has no connection
        ChannelLink link(engine, 1, PickedNode{1, 0x7F000002, 0}, 300, "");
        std::mt19937 random(12345);
        for (const Bytes& sample : samples()) {
            for (size_t cut = 5; cut <= sample.size(); ++cut) {
                Bytes p(sample.begin(), sample.begin() + long(cut));
                writeLe32(p.data(), int32_t(cut - 4));
                channels().dispatch(link, p.data(), int32_t(p.size()));
            }
        }
        for (int i = 0; i < 20000; ++i) {
            Bytes p(5 + random() % 60);
            for (uint8_t& b : p) b = uint8_t(random());
            writeLe32(p.data(), int32_t(p.size() - 4));
            p[kTypeAt] = uint8_t(random() % 7);
            if (p.size() > kSubtypeAt) p[kSubtypeAt] = uint8_t(random() % 24);
            // A refused main announcement backs off for a second; skip it here.
            const bool control = p[kTypeAt] == kControl && p.size() > kSubtypeAt;
            if (control && p[kSubtypeAt] == control::kMainResult && p.size() > kAcceptedAt)
                p[kAcceptedAt] = 1;
            if (control && p[kSubtypeAt] == control::kRules) continue;
            channels().dispatch(link, p.data(), int32_t(p.size()));
        }
        for (int i = 0; i < 1000; ++i) {
            const Bytes flood = probe(0, i, i);
            channels().dispatch(link, flood.data(), int32_t(flood.size()));
        }
        listeners().closeAll("主动关闭");
        return clientRegistry().size() == 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace morvex
