// Internal. Folders the library uses, as UTF-8 texts (converted to the ANSI
// code page only where a text leaves the library in it). Safe from any thread.
#pragma once

#include <string>

namespace morvex {

// The folder of the process's executable file, without a trailing delimiter.
std::string exeFolder();

// The per-user application data folder: %APPDATA% when set and not empty,
// otherwise $XDG_DATA_HOME, otherwise $HOME/.local/share. Empty when none is known.
std::string appDataFolder();

}  // namespace morvex
