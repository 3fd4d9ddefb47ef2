// Internal. The eleven numbers a node may tune with its tuning message, with
// their values before any tuning message. Safe from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "forwarding/net/Protocol.h"

namespace morvex {

class Tunables {
public:
    Tunables() { reset(); }
    void reset();
    void set(const std::array<uint16_t, wire::kTunableCount>& values);
    int32_t get(size_t index) const { return values_[index]; }

    int32_t channelKeepAliveTime() const { return get(1); }
    int32_t channelKeepAliveInterval() const { return get(2); }
    int32_t delayCloseMs() const { return get(3); }
    int32_t switchMarginMs() const { return get(4); }
    int32_t probePeriodMs() const { return get(5); }
    int32_t clientResyncMs() const { return get(6); }
    int32_t clientIdleCloseMs() const { return get(7); }
    int32_t maxClients() const { return get(8); }
    int32_t idlePingSilenceMs() const { return get(9); }
    int32_t closeSilenceMs() const { return get(10); }

private:
    std::array<std::atomic<int32_t>, wire::kTunableCount> values_;
};

// The defaults, in tunable order.
inline constexpr std::array<uint16_t, wire::kTunableCount> kDefaultTunables{
    1000, 10000, 50, 2000, 40, 3000, 3000, 13000, 20, 700, 1000};

Tunables& tunables();

}  // namespace morvex
