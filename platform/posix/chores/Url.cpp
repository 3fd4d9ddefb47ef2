/*
 * Opens a web address by trying a list of opener commands in order until one starts. The list
 * holds the common desktop openers followed by the entries of $BROWSER.
 */
#include "platform/chores/Url.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/chores/Detached.h"

namespace platform {

std::vector<std::string> BrowserCommands() {
    std::vector<std::string> commands{"xdg-open", "sensible-browser", "x-www-browser"};
    const char* browser = std::getenv("BROWSER");
    std::string_view list = browser == nullptr ? "" : browser;
    // $BROWSER is a colon-separated list; each entry is trimmed of blanks and tabs and empty
    // entries are dropped, so "firefox: :lynx" adds firefox and lynx after the three defaults.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        std::string_view entry = list.substr(0, colon);
        const std::size_t first = entry.find_first_not_of(" \t");
        entry = first == std::string_view::npos
                    ? std::string_view{}
                    : entry.substr(first, entry.find_last_not_of(" \t") - first + 1);
        if (!entry.empty()) commands.emplace_back(entry);
        list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
    }
    return commands;
}

bool OpenURL(std::string_view url, const std::vector<std::string>& openers) {
    const std::string address = WebAddress(url);
    if (address.empty()) return false;
    // any_of stops at the first opener that StartDetached reports as started; an empty result from
    // WebAddress opens nothing.
    return std::any_of(openers.begin(), openers.end(), [&](const std::string& opener) {
        return StartDetached({opener, address}, false);
    });
}

}  // namespace platform
