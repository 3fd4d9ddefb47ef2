// Internal. Folders the library uses.
#pragma once

#include <string>

namespace morvex {

// The per-user application data folder: $APPDATA when set and not empty,
// otherwise $XDG_DATA_HOME, otherwise $HOME/.local/share. Empty when none is known.
std::string appDataFolder();

}  // namespace morvex
