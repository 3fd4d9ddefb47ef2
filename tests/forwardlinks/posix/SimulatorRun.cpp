#include "tests/forwardlinks/SimulatorRun.h"

namespace morvex {

namespace {

class InProcessRun final : public SimulatorRun {
public:
    explicit InProcessRun(const torvane::sim::SimOptions& options) : simulator_(options) {}
    bool start() { return simulator_.start().ok; }
    void stop() override { simulator_.stop(); }
    torvane::sim::NodeSimulator* inProcess() override { return &simulator_; }

private:
    torvane::sim::NodeSimulator simulator_;
};

}  // namespace

std::unique_ptr<SimulatorRun> startSimulator(const torvane::sim::SimOptions& options) {
    auto run = std::make_unique<InProcessRun>(options);
    if (!run->start()) return nullptr;
    return run;
}

}  // namespace morvex
