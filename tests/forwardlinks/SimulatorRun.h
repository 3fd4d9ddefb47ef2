// Test helper: the node simulator serving a scene. On Linux it runs in this
// process, so tests can also reach in and make faults; on Windows it is the
// build machine's program (the simulator is a Linux program), started through
// the system shell and ended through a stop file, with the options a command
// line can carry.
#pragma once

#include <memory>

#include "sim/forwardnode/NodeSimulator.h"

namespace morvex {

class SimulatorRun {
public:
    virtual ~SimulatorRun() = default;
    virtual void stop() = 0;
    // The simulator itself when it runs in this process, else nullptr.
    virtual torvane::sim::NodeSimulator* inProcess() { return nullptr; }
};

// The running simulator; nullptr when it could not listen.
std::unique_ptr<SimulatorRun> startSimulator(const torvane::sim::SimOptions& options);

}  // namespace morvex
