/*
 * Turns the platform's display modes into sorted, deduplicated "WxH" texts, with a two-entry
 * fallback list. It parses "W<sep>H" texts back into modes and exposes a fixed table of 17
 * resolutions labelled with '*'. The 'x' texts match what the settings file stores, and the '*'
 * labels match the skin's resolution box.
 */
#include "launcher/core/launch/DisplayModeList.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace torvane {
namespace {

constexpr std::array<TResolution, 17> kResolutions{{
    {"800*600", 800, 600},
    {"900*600", 900, 600},
    {"1024*768", 1024, 768},
    {"1152*864", 1152, 864},
    {"1280*600", 1280, 600},
    {"1280*720", 1280, 720},
    {"1280*768", 1280, 768},
    {"1280*800", 1280, 800},
    {"1280*960", 1280, 960},
    {"1280*1024", 1280, 1024},
    {"1360*768", 1360, 768},
    {"1366*768", 1366, 768},
    {"1400*1050", 1400, 1050},
    {"1440*900", 1440, 900},
    {"1600*900", 1600, 900},
    {"1680*1050", 1680, 1050},
    {"1920*1080", 1920, 1080},
}};

// The whole text must be a positive decimal number: "0", "-3", " 5", "5a" and values too large for
// int all give nullopt.
std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string ModeText(const platform::DisplayMode& mode) {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height);
}

}  // namespace

std::vector<std::string> DisplayModeTexts(std::span<const platform::DisplayMode> modes) {
    std::vector<platform::DisplayMode> kept;
    for (const platform::DisplayMode& mode : modes) {
        // Modes 640 wide or narrower are dropped, so 640x480 never appears; repeated modes are
        // kept once.
        if (mode.width > 640 && std::find(kept.begin(), kept.end(), mode) == kept.end()) {
            kept.push_back(mode);
        }
    }
    // Width first, then height: 1280x720 sorts before 1280x1024, which sorts before 1366x768.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    std::vector<std::string> texts;
    for (const platform::DisplayMode& mode : kept) texts.push_back(ModeText(mode));
    return texts;
}

std::vector<std::string> FallbackDisplayModeTexts() {
    return {"800x600", "1024x768"};
}

std::optional<platform::DisplayMode> ParseResolution(std::string_view text, char separator) {
    // Splits at the first separator, so "1024x768x2" fails because "768x2" is not a number.
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const auto width = PositiveNumber(text.substr(0, at));
    const auto height = PositiveNumber(text.substr(at + 1));
    if (!width || !height) return std::nullopt;
    return platform::DisplayMode{*width, *height};
}

std::span<const TResolution> ResolutionTable() {
    return kResolutions;
}

}  // namespace torvane
