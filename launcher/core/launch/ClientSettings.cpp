#include "launcher/core/launch/ClientSettings.h"

#include <algorithm>

#include "launcher/core/launch/DisplayModeList.h"
#include "launcher/core/launch/IniFile.h"
#include "platform/Paths.h"

namespace torvane {
namespace {

void ApplyResolution(TLauncherState& state, std::string_view text, char separator) {
    if (const auto mode = ParseResolution(text, separator)) {
        state.ScreenWidth = mode->width;
        state.ScreenHeight = mode->height;
    }
}

const char* Flag(bool value) {
    return value ? "1" : "0";
}

}  // namespace

std::filesystem::path SettingsFileName(std::string_view title) {
    std::string name(title);
    std::replace(name.begin(), name.end(), '/', '_');
    return platform::UserTempDir() / (name + ".ini");
}

void LoadClientSettings(TLauncherState& state, const std::filesystem::path& file,
                        std::span<const std::string> displayModes) {
    const TIniFile ini = TIniFile::Load(file);
    if (const auto resolution = ini.Read(kClientSection, kResolutionKey)) {
        const bool offered =
            std::find(displayModes.begin(), displayModes.end(), *resolution) != displayModes.end();
        if (!resolution->empty() && offered) ApplyResolution(state, *resolution, 'x');
    }
    state.WindowFlag = ini.ReadBool(kClientSection, kWindowKey, state.WindowFlag);
    state.VSync = ini.ReadBool(kClientSection, kVSyncKey, state.VSync);
    state.Accel3D = ini.ReadBool(kClientSection, kAccel3DKey, state.Accel3D);
    state.HighQuality = ini.ReadBool(kClientSection, kHighQualityKey, state.HighQuality);
}

void SaveClientSettings(const TLauncherState& state, const std::filesystem::path& file) {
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

void WinCheckboxOnClick(TLauncherState& state, bool checked) {
    state.WindowFlag = !checked;
}

void FPLOnChange(TLauncherState& state, std::string_view boxText) {
    ApplyResolution(state, boxText, '*');
}

}  // namespace torvane
