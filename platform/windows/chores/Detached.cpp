/*
 * Starts a program with no console and in a process group of its own, at idle priority if asked.
 */
#include "platform/chores/Detached.h"

#include <windows.h>

#include "platform/windows/CommandLine.h"

namespace platform {

bool StartDetached(const std::vector<std::string>& argv, bool idlePriority) {
    // An empty argv or an empty program name fails before anything is started.
    if (argv.empty() || argv.front().empty()) return false;
    const DWORD flags =
        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | (idlePriority ? IDLE_PRIORITY_CLASS : 0);
    return detail::StartWithCommandLine(detail::CommandLineOf(argv), nullptr, flags, false, nullptr,
                                        nullptr) == 0;
}

}  // namespace platform
