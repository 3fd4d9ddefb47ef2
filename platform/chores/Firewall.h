// Public. Firewall registration of the launcher's executable.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Windows: enters `exe` under `name` in the firewall's list of authorised programs (all
// networks, any IP version, enabled), replacing an entry for that file. Linux: desktop systems
// keep no per-program firewall list, and the launcher's incoming connections are local, so
// there is nothing to register. False when the entry could not be made (no firewall service,
// no rights); callers go on without it.
bool AuthorizeFirewall(std::string_view name, const std::filesystem::path& exe);

}  // namespace platform
