// Public. The desktop shortcut: a desktop entry file on Linux, a shell link (".lnk") on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The user's folder of the given role. Linux: "Desktop" is XDG_DESKTOP_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop; empty for unknown roles or no home.
// Windows: the value of that name under Explorer's "Shell Folders" key of the user; empty
// when there is none.
std::filesystem::path GetShellFolder(std::string_view name);

// Writes `<desktop>/<name>.desktop` (Windows: `<name>.lnk`) starting `target` in its folder. An
// existing file of that name is left alone. Throws std::runtime_error when the file cannot be
// written.
void CreateDesktopShortcut(const std::filesystem::path& target, std::string_view name,
                           const std::filesystem::path& desktop = GetShellFolder("Desktop"));

// Linux: `path` as one argument of a desktop entry's Exec key (quoted and escaped as needed).
std::string DesktopExecArgument(std::string_view path);

}  // namespace platform
