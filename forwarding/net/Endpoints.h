// Internal. Ports the channel links connect to. The defaults come from the
// build settings; tests that run nodes on unprivileged ports change them
// before the start. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace morvex {

struct NodePorts {
    std::atomic<uint16_t> standard;
    std::atomic<uint16_t> group180;  // the port of nodes in group 180

    uint16_t forGroup(int32_t group) const { return group == 180 ? group180 : standard; }
};

NodePorts& nodePorts();

}  // namespace morvex
