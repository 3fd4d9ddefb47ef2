// Public. Opening a web address with the system's URL handler. Safe from any thread.
#pragma once

#include <string_view>

namespace platform {

// True for the addresses the launcher hands to a browser: http and https.
bool IsWebAddress(std::string_view url);

// Starts `opener url` detached without waiting for it (the address is one argument, never parsed by
// a shell); without an opener, the system's handler: xdg-open on Linux, the shell's default
// browser on Windows. Returns false for addresses other than web addresses and when the start
// fails.
bool OpenURL(std::string_view url, std::string_view opener = {});

}  // namespace platform
