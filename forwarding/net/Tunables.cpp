/*
 * Fills the shared table from a whole array of tunable values, with the defaults as the reset
 * state.
 */
#include "forwarding/net/Tunables.h"

namespace morvex {

void Tunables::reset() {
    set(kDefaultTunables);
}

void Tunables::set(const std::array<uint16_t, wire::kTunableCount>& values) {
    for (size_t i = 0; i < values.size(); ++i) values_[i] = values[i];
}

Tunables& tunables() {
    // Allocated once and never deleted, so the table stays usable even while static objects are
    // being destroyed.
    static Tunables* instance = new Tunables();
    return *instance;
}

}  // namespace morvex
