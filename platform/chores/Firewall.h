// Public. Firewall registration of the launcher's executable.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Desktop Linux has no per-application firewall list to join: incoming connections of the
// launcher are local, so there is nothing to register. Always reports success.
inline bool AuthorizeFirewall(std::string_view /*name*/, const std::filesystem::path& /*exe*/) {
    return true;
}

}  // namespace platform
