// Public. The desktop shortcut, as a desktop entry file on the user's desktop.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The user's folder of the given role; "Desktop" is XDG_DESKTOP_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop. Empty for unknown roles or no home.
std::filesystem::path GetShellFolder(std::string_view name);

// Writes `<desktop>/<name>.desktop` starting `target` in its folder. An existing file of that
// name is left alone. Throws std::runtime_error when the file cannot be written.
void CreateDesktopShortcut(const std::filesystem::path& target, std::string_view name,
                           const std::filesystem::path& desktop = GetShellFolder("Desktop"));

// `path` as one argument of a desktop entry's Exec key (quoted and escaped as needed).
std::string DesktopExecArgument(std::string_view path);

}  // namespace platform
