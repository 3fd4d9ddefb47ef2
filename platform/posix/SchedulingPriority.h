// Internal to the POSIX platform code. The scheduling of a process about to execute another
// program. Only async-signal-safe calls: used between fork and exec.
#pragma once

#include <sched.h>
#include <sys/resource.h>

namespace platform::posix {

// Idle scheduling and the weakest nice value, for helpers that only wait and clean up.
inline void UseIdlePriority() {
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    setpriority(PRIO_PROCESS, 0, 19);
}

// Normal scheduling and nice 0, whatever the caller runs at: a program started from an idle
// helper must not inherit its idleness. Leaving idle scheduling or lowering the nice value
// needs the right to do so (CAP_SYS_NICE or RLIMIT_NICE); without it the program keeps
// what it inherited, which is why helpers that start programs do not idle first.
inline void UseNormalPriority() {
    sched_param none{};
    if (sched_getscheduler(0) != SCHED_OTHER) sched_setscheduler(0, SCHED_OTHER, &none);
    if (getpriority(PRIO_PROCESS, 0) > 0) setpriority(PRIO_PROCESS, 0, 0);
}

}  // namespace platform::posix
