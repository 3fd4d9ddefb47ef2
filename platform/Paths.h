// Public. Where the running program and its temporary files live.
// All functions are safe to call from any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The running executable (/proc/self/exe; the module file name on Windows).
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableDir();

// Linux: $TMPDIR when set; otherwise a folder private to the user, /tmp/torvane-<uid>,
// created with mode 0700 on first use. Throws std::runtime_error when that folder
// cannot be made or is not a directory owned by the user and closed to others.
// Windows: the user's temporary folder (GetTempPathW: TMP, TEMP, the profile's), without
// the trailing delimiter.
std::filesystem::path UserTempDir();

// Where a user's settings of this program survive a restart. Linux: $XDG_CONFIG_HOME/torvane
// when that is an absolute path, otherwise $HOME/.config/torvane; created with mode 0700 on
// first use. Windows: %APPDATA%\torvane. Throws std::runtime_error when no usable place is
// named or the folder cannot be made.
std::filesystem::path UserSettingsDir();

// Creates a new empty file in UserTempDir() and returns its path; the name is never one that
// already existed. Linux: <prefix><8 hex digits>.tmp (O_EXCL). Windows: the system's unique
// temporary name (GetTempFileNameW: the prefix's first three characters, up to four hex
// digits, ".tmp"). Throws std::invalid_argument for a prefix holding a folder delimiter,
// std::runtime_error on failure.
std::filesystem::path UniqueTempFileName(std::string_view prefix);

}  // namespace platform
