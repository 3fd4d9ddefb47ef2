/*
 * Finds the player's settings file, moving it once from the temporary folder to the settings
 * folder, then loads and saves the five display keys of the client section in TLauncherState. It
 * also reads the player's optional runner and picks between player, operator and default runners.
 * Loading leaves a state unchanged when its key is missing or invalid. Saving loads the file first
 * so other keys survive. Two skin handlers update the window flag and the resolution.
 */
#include "launcher/core/launch/ClientSettings.h"

#include <algorithm>

#include "launcher/core/launch/DisplayModeList.h"
#include "launcher/core/launch/IniFile.h"
#include "launcher/log/Log.h"
#include "platform/Paths.h"

namespace torvane {
namespace {

// A text that does not parse leaves width and height as they were.
void ApplyResolution(TLauncherState& state, std::string_view text, char separator) {
    if (const auto mode = ParseResolution(text, separator)) {
        state.ScreenWidth = mode->width;
        state.ScreenHeight = mode->height;
    }
}

const char* Flag(bool value) {
    return value ? "1" : "0";
}

std::string SettingsFileLeafName(std::string_view title) {
    std::string name(title);
    // "A/B" becomes "A_B.ini", so the name cannot climb into a subfolder.
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".ini";
}

}  // namespace

std::filesystem::path SettingsFileName(std::string_view title) {
    return platform::UserSettingsDir() / SettingsFileLeafName(title);
}

std::filesystem::path EarlierSettingsFileName(std::string_view title) {
    return platform::UserTempDir() / SettingsFileLeafName(title);
}

std::filesystem::path PlayerSettingsFile(std::string_view title) {
    namespace fs = std::filesystem;
    const fs::path file = SettingsFileName(title);
    std::error_code error;
    // An error while checking counts as absence and falls through to the migration.
    if (fs::exists(file, error)) return file;
    fs::path earlier;
    try {
        earlier = EarlierSettingsFileName(title);
    } catch (const std::exception&) {
        return file;  // no temporary folder, so nothing was ever kept there
    }
    // Both names can coincide when both folders resolve to the same place; moving a file onto
    // itself is skipped.
    if (!fs::is_regular_file(earlier, error) || earlier == file) return file;
    fs::rename(earlier, file, error);
    // If the copy succeeds but the removal fails, error is still set and the move is logged below.
    if (error) {  // another file system: copy, then remove
        error.clear();
        if (fs::copy_file(earlier, file, error)) fs::remove(earlier, error);
    }
    // A failed move is not fatal: the caller gets the new path and loads defaults from a file that
    // may not exist.
    if (error) {
        TLogger::AddLog("cannot move the settings file " + earlier.string() + " to " +
                            file.string() + ": " + error.message(),
                        llWarning);
    }
    return file;
}

void LoadClientSettings(TLauncherState& state, const std::filesystem::path& file,
                        std::span<const std::string> displayModes) {
    const TIniFile ini = TIniFile::Load(file);
    // The stored text must equal an offered mode exactly, such as "1024x768"; otherwise the
    // current resolution stays.
    if (const auto resolution = ini.Read(kClientSection, kResolutionKey)) {
        const bool offered =
            std::find(displayModes.begin(), displayModes.end(), *resolution) != displayModes.end();
        if (!resolution->empty() && offered) ApplyResolution(state, *resolution, 'x');
    }
    // Each flag's current state is the default, so a missing key changes nothing.
    state.WindowFlag = ini.ReadBool(kClientSection, kWindowKey, state.WindowFlag);
    state.VSync = ini.ReadBool(kClientSection, kVSyncKey, state.VSync);
    state.Accel3D = ini.ReadBool(kClientSection, kAccel3DKey, state.Accel3D);
    state.HighQuality = ini.ReadBool(kClientSection, kHighQualityKey, state.HighQuality);
}

void SaveClientSettings(const TLauncherState& state, const std::filesystem::path& file) {
    // Loading before writing keeps other sections and keys; the resolution is written as for
    // example "1280x720".
    TIniFile ini = TIniFile::Load(file);
    ini.Write(kClientSection, kResolutionKey,
              std::to_string(state.ScreenWidth) + "x" + std::to_string(state.ScreenHeight));
    ini.Write(kClientSection, kWindowKey, Flag(state.WindowFlag));
    ini.Write(kClientSection, kVSyncKey, Flag(state.VSync));
    ini.Write(kClientSection, kAccel3DKey, Flag(state.Accel3D));
    ini.Write(kClientSection, kHighQualityKey, Flag(state.HighQuality));
    ini.Save(file);
}

std::string ReadClientRunner(const std::filesystem::path& file) {
    return TIniFile::Load(file).Read(kClientSection, kRunnerKey).value_or("");
}

// The player's runner wins, then the operator's; only when both are empty is the default used.
std::string ChooseClientRunner(std::string_view playerRunner, std::string_view operatorRunner) {
    if (!playerRunner.empty()) return std::string(playerRunner);
    if (!operatorRunner.empty()) return std::string(operatorRunner);
    return std::string(kDefaultClientRunner);
}

void WinCheckboxOnClick(TLauncherState& state, bool checked) {
    state.WindowFlag = !checked;
}

// The skin lists sizes with '*', as in "1024*768", while the file uses 'x'.
void FPLOnChange(TLauncherState& state, std::string_view boxText) {
    ApplyResolution(state, boxText, '*');
}

}  // namespace torvane
