#include "launcher/app/KernelMonitor.h"

#include <cmath>
#include <cstdio>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"

namespace torvane {

std::chrono::nanoseconds TDMKernelMonitor::SteadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::chrono::nanoseconds TDMKernelMonitor::WallNow() {
    return std::chrono::system_clock::now().time_since_epoch();
}

TDMKernelMonitor::TDMKernelMonitor(Event onEvent, double allowedDrift, Clock steady, Clock wall)
    : onEvent_(std::move(onEvent)),
      allowedDrift_(allowedDrift),
      steady_(std::move(steady)),
      wall_(std::move(wall)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TDMKernelMonitor::Check);
}

void TDMKernelMonitor::SetWorking(bool working) {
    if (!working) {
        timer_.stop();
        return;
    }
    lastSteady_ = steady_();
    lastWall_ = wall_();
    timer_.start();
}

void TDMKernelMonitor::Check() {
    std::chrono::nanoseconds steady = steady_(), wall = wall_();
    double steadyStep = static_cast<double>((steady - lastSteady_).count());
    double wallStep = static_cast<double>((wall - lastWall_).count());
    lastSteady_ = steady;
    lastWall_ = wall;
    if (steadyStep <= 0) return;
    double rate = wallStep / steadyStep;
    if (std::abs(rate - 1.0) <= allowedDrift_ || !onEvent_) return;
    char pace[32];
    std::snprintf(pace, sizeof pace, " (%.2f)", rate);
    onEvent_(DecodeProtectedText(protected_text::kAbnormalSpeed) + pace);
}

}  // namespace torvane
