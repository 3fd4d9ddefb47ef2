// Public. The player's client settings: their file (the launcher title + ".ini" in the user's
// settings folder, section "客户端"), the runner of a client the system cannot start itself,
// and the two skin controls that change the display settings. Main thread only (they edit the
// launcher-wide state).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "launcher/core/LauncherState.h"

namespace torvane {

inline constexpr std::string_view kClientSection = "客户端";
inline constexpr std::string_view kResolutionKey = "分辨率";
inline constexpr std::string_view kWindowKey = "窗口化";
inline constexpr std::string_view kVSyncKey = "垂直同步";
inline constexpr std::string_view kAccel3DKey = "3D加速";
inline constexpr std::string_view kHighQualityKey = "高画质";
// Optional: the program that runs a client this system cannot start by itself, e.g. "wine".
// The player's choice here overrides the operator's packed into the launcher.
inline constexpr std::string_view kRunnerKey = "Runner";
// The runner when neither the player nor the operator names one: the usual way to run a
// Windows client elsewhere.
inline constexpr std::string_view kDefaultClientRunner = "wine";

// <user settings folder>/<title>.ini (platform::UserSettingsDir); a "/" in the title becomes
// "_" so the name stays in that folder.
std::filesystem::path SettingsFileName(std::string_view title);

// Where the file used to live: <user temporary folder>/<title>.ini, which may be cleared at a
// restart.
std::filesystem::path EarlierSettingsFileName(std::string_view title);

// SettingsFileName(title), after moving a file left at the earlier place there when the new
// place has none yet (once: the earlier file is gone afterwards). A move that fails is logged
// and the earlier file stays. Throws std::runtime_error when there is no settings folder.
std::filesystem::path PlayerSettingsFile(std::string_view title);

// Reads the file if it exists: a resolution found in `displayModes` ("%dx%d" texts) sets
// ScreenWidth and ScreenHeight, any other is ignored; each flag present sets its state.
// A missing key leaves its state as it was. Throws std::runtime_error for an unreadable file.
void LoadClientSettings(TLauncherState& state, const std::filesystem::path& file,
                        std::span<const std::string> displayModes);

// Writes the five keys, keeping whatever else the file holds. Throws std::system_error
// naming the file when it cannot be written.
void SaveClientSettings(const TLauncherState& state, const std::filesystem::path& file);

// The runner the file names; empty when none (or no file).
std::string ReadClientRunner(const std::filesystem::path& file);

// The runner of a client the system cannot start itself: the player's, else the operator's,
// else kDefaultClientRunner.
std::string ChooseClientRunner(std::string_view playerRunner, std::string_view operatorRunner);

// The skin's window-mode box: checked means windowed, so WindowFlag is its inverse.
void WinCheckboxOnClick(TLauncherState& state, bool checked);
// The skin's resolution box: "1024*768" sets the resolution; any other text is ignored.
void FPLOnChange(TLauncherState& state, std::string_view boxText);

}  // namespace torvane
