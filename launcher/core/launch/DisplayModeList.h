// Public. Resolution texts: the display-mode list of the settings dialog ("%dx%d") and the
// resolution table of the skin's box ("%d*%d"). Pure functions, safe from any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/DisplayModes.h"

namespace torvane {

// The modes wider than 640 pixels, each size once, sorted by width and then height, as
// "%dx%d" texts.
std::vector<std::string> DisplayModeTexts(std::span<const platform::DisplayMode> modes);

// The list used when the display reports no mode.
std::vector<std::string> FallbackDisplayModeTexts();

// Splits "1024x768" (separator 'x') or "1024*768" ('*') into its two positive numbers;
// nothing for any other text.
std::optional<platform::DisplayMode> ParseResolution(std::string_view text, char separator);

struct TResolution {
    std::string_view text;  // as the skin's resolution box shows it
    int width, height;
};

// The skin's resolution table, index 0 to 16.
std::span<const TResolution> ResolutionTable();

}  // namespace torvane
