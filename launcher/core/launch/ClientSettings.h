// Public. The client display settings: their file (the launcher title + ".ini" in the user's
// temporary folder, section "客户端"), and the two skin controls that change them. Main thread
// only (they edit the launcher-wide state).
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
inline constexpr std::string_view kRunnerKey = "Runner";

// <user temporary folder>/<title>.ini; a "/" in the title becomes "_" so the name stays in
// that folder.
std::filesystem::path SettingsFileName(std::string_view title);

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

// The skin's window-mode box: checked means windowed, so WindowFlag is its inverse.
void WinCheckboxOnClick(TLauncherState& state, bool checked);
// The skin's resolution box: "1024*768" sets the resolution; any other text is ignored.
void FPLOnChange(TLauncherState& state, std::string_view boxText);

}  // namespace torvane
