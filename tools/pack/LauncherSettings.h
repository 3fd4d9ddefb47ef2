// The operator's launcher settings file (docs/formats/settings.md): one line
// `Name = value` for every setting of the configuration record. Pure functions.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "launcher/core/LauncherConfig.h"

namespace torvane {

// The message names the line and the setting at fault.
class TSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses settings text (UTF-8) into a record; texts are converted to the ANSI code
// page (platform::AnsiCodePage()). SkinSize and SkinOffset stay zero: the packer
// fills them. Throws TSettingsError.
TLauncherConfig ParseLauncherSettings(std::string_view content);

// Reads and parses a settings file. Throws TSettingsError.
TLauncherConfig ReadLauncherSettings(const std::filesystem::path& path);

}  // namespace torvane
