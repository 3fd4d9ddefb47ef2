/*
 * Both queries return empty here, since POSIX systems have neither drive roots nor a machine
 * registry.
 */
#include "platform/chores/SystemDrives.h"

namespace platform {

std::vector<std::string> LogicalDriveRoots() {
    return {};
}

std::string ReadMachineRegistryText(std::string_view /*key*/, std::string_view /*value*/) {
    return {};
}

}  // namespace platform
