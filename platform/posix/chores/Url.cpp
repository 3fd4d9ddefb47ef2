#include "platform/chores/Url.h"

#include <string>

#include "platform/chores/Detached.h"

namespace platform {

bool OpenURL(std::string_view url, std::string_view opener) {
    if (!IsWebAddress(url)) return false;
    if (opener.empty()) opener = "xdg-open";
    return StartDetached({std::string(opener), std::string(url)}, false);
}

}  // namespace platform
