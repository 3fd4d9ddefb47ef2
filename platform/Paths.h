// Public. Where the running program and its temporary files live.
// All functions are safe to call from any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The running executable, resolved through /proc/self/exe.
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableDir();

// $TMPDIR when set; otherwise a folder private to the user, /tmp/torvane-<uid>,
// created with mode 0700 on first use. Throws std::runtime_error when that folder
// cannot be made or is not a directory owned by the user and closed to others.
std::filesystem::path UserTempDir();

// Where a user's settings of this program survive a restart: $XDG_CONFIG_HOME/torvane
// when that is an absolute path, otherwise $HOME/.config/torvane; created with mode 0700
// on first use. Throws std::runtime_error when neither variable names a usable place or
// the folder cannot be made.
std::filesystem::path UserSettingsDir();

// Creates a new empty file named <prefix><8 hex digits>.tmp in UserTempDir() and
// returns its path; the name is never one that already existed (O_EXCL).
// Throws std::invalid_argument for a prefix holding '/', std::runtime_error on failure.
std::filesystem::path UniqueTempFileName(std::string_view prefix);

}  // namespace platform
