#include "platform/chores/Firewall.h"

namespace platform {

bool AuthorizeFirewall(std::string_view /*name*/, const std::filesystem::path& /*exe*/) {
    return true;
}

}  // namespace platform
