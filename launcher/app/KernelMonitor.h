// Public. The speed monitor: while working, it compares every second how far two monotonic
// clocks moved (the steady clock and the raw monotonic clock); when they drift apart by more
// than the allowed rate in two checks in a row (a sped-up or slowed-down clock), it reports
// an abnormal speed. The wall clock is not used: suspend and resume, setting the time and
// time synchronisation move it legitimately. One odd check alone (the process stopped
// between reading the clocks) is passed over. Main thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace torvane {

// The identifier of the monitor's finding in the notice the launcher relays to the running
// game clients (beside the micro-client service's own notices); the notice's text is the report.
inline constexpr std::int32_t KERNEL_MONITOR_SPEED_ABNORMAL = 10100;

class TDMKernelMonitor : public QObject {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    using Event = std::function<void(const std::string& report)>;

    static std::chrono::nanoseconds SteadyNow();
    static std::chrono::nanoseconds ReferenceNow();

    explicit TDMKernelMonitor(Event onEvent, double allowedDrift = 0.2, Clock steady = SteadyNow,
                              Clock reference = ReferenceNow);

    // Off after creation; the start-up check switches it on when it ends.
    void SetWorking(bool working);
    bool Working() const { return timer_.isActive(); }
    // One comparison of both clocks since the previous one (the timer calls it every second).
    void Check();

private:
    Event onEvent_;
    double allowedDrift_;
    Clock steady_, reference_;
    std::chrono::nanoseconds lastSteady_{}, lastReference_{};
    bool lastWasAbnormal_ = false;
    QTimer timer_;
};

}  // namespace torvane
