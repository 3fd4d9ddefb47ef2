// Public. Opening a web address in the user's browser. Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The address a browser is given: an http or https address as it is; one without a scheme
// ("www.example.com/news", "example.com:8080") with "http://" put before it. Empty for every
// other address: other schemes ("file:", "javascript:"), paths and blank text.
std::string WebAddress(std::string_view url);

// The programs tried in order: xdg-open, sensible-browser, x-www-browser, then each entry of
// the colon-separated $BROWSER.
std::vector<std::string> BrowserCommands();

// Starts the first of `openers` (searched on PATH) that can be started, detached, with the web
// address as its one argument (never parsed by a shell). False when the address is refused or
// none of them could be started.
bool OpenURL(std::string_view url, const std::vector<std::string>& openers = BrowserCommands());

}  // namespace platform
