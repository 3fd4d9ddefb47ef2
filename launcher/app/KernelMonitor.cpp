/*
 * SetWorking takes a snapshot of both clocks and starts the one-second timer. Each Check measures
 * both steps since the last snapshot and moves the snapshot forward. It reports only on the second
 * abnormal result in a row.
 */
#include "launcher/app/KernelMonitor.h"

#include <cmath>
#include <cstdio>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "platform/Clocks.h"

namespace torvane {

std::chrono::nanoseconds TDMKernelMonitor::SteadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::chrono::nanoseconds TDMKernelMonitor::ReferenceNow() {
    return platform::RawMonotonicNow();
}

TDMKernelMonitor::TDMKernelMonitor(Event onEvent, double allowedDrift, Clock steady,
                                   Clock reference)
    : onEvent_(std::move(onEvent)),
      allowedDrift_(allowedDrift),
      steady_(std::move(steady)),
      reference_(std::move(reference)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TDMKernelMonitor::Check);
}

void TDMKernelMonitor::SetWorking(bool working) {
    if (!working) {
        timer_.stop();
        return;
    }
    // Fresh snapshots make the first Check measure from now and not from a pair taken before a
    // stop; clearing the flag stops an old abnormal result from confirming the first new one.
    lastSteady_ = steady_();
    lastReference_ = reference_();
    lastWasAbnormal_ = false;
    timer_.start();
}

void TDMKernelMonitor::Check() {
    const std::chrono::nanoseconds steady = steady_(), reference = reference_();
    const double steadyStep = static_cast<double>((steady - lastSteady_).count());
    const double referenceStep = static_cast<double>((reference - lastReference_).count());
    // The snapshot moves on even when the check returns early, so each step covers only the last
    // interval.
    lastSteady_ = steady;
    lastReference_ = reference;
    // A zero or backward steady step would divide by zero or give a meaningless rate.
    if (steadyStep <= 0) return;
    // E.g. steady moves 1.0 s and reference 1.3 s: the rate is 1.3, |0.3| > 0.2 (the default
    // drift), so the check is abnormal; a second such check in a row reports with " (1.30)"
    // appended.
    const double rate = referenceStep / steadyStep;
    const bool abnormal = std::abs(rate - 1.0) > allowedDrift_;
    const bool confirmed = abnormal && lastWasAbnormal_;
    lastWasAbnormal_ = abnormal;
    if (!confirmed || !onEvent_) return;
    char pace[32];
    std::snprintf(pace, sizeof pace, " (%.2f)", rate);
    onEvent_(DecodeProtectedText(protected_text::kAbnormalSpeed) + pace);
}

}  // namespace torvane
