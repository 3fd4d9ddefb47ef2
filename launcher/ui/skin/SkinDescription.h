// Public. The readable description of a skin: the main window and each control, one section
// per entry, one "Key=Value" per line, in the order the controls are created:
//
//   [Form]                      the main window: Width, Height, Caption, TransparentColor,
//   Width=867                   AlphaBlend, AlphaBlendValue, Font*, Color
//   [StartButton]               any other section is a control, named by its header
//   Class=TuStartBtton          one of the skin control classes
//   Left=700                    Left, Top, Width, Height, Visible, Caption, Font, FontSize,
//   Picture=start.png           FontBold, FontColor, Color, BackgroundColor, BarColor,
//                               Transparent, Picture, PictureHot, PictureDown,
//                               PictureDisabled, URL, URLKind
//
// Lines starting with ";" or "#" are comments. Colours are "#RRGGBB" or "#AARRGGBB". Texts are
// UTF-8. Values are kept as text; the typed readers below convert them, so one broken value
// costs only that value. Shared by the launcher and the skin tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane {

inline constexpr std::string_view kSkinDescriptionName = "skin.ini";
inline constexpr std::string_view kFormSection = "Form";

// The control classes a skin may use (the "Class" value of a control entry).
inline constexpr std::string_view kSkinControlClasses[] = {
    "TuImageButton",    "TuURLButton",        "TuStartBtton",
    "TuMinimizeButton", "TuCloseButton",      "TuConfigButton",
    "TuRegisterButton", "TuChangePassButton", "TuGetBackPassButton",
    "TuWebBrowser",     "TuCurProgressBar",   "TuAllProgressBar",
    "TuLable",          "TuInfLable",         "TuImage",
    "TuTreeView",       "TuServerCombobox",   "TuFplCombobox",
    "TuWindowCheckBox"};
// Keys whose value names a picture file of the skin.
inline constexpr std::string_view kSkinPictureKeys[] = {"Picture", "PictureHot", "PictureDown",
                                                        "PictureDisabled"};

struct TSkinEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;

    // The last value given for `key`, if any.
    std::optional<std::string> Text(std::string_view key) const;
    std::optional<std::int32_t> Integer(std::string_view key) const;
    std::optional<bool> Boolean(std::string_view key) const;
    // 0xAARRGGBB; "#RRGGBB" is opaque.
    std::optional<std::uint32_t> Color(std::string_view key) const;
};

struct TSkinDescription {
    TSkinEntry form;
    std::vector<TSkinEntry> controls;
    // Lines that were neither a section, a comment nor a "Key=Value" pair, for the log.
    std::vector<std::string> problems;
};

TSkinDescription ParseSkinDescription(std::string_view text);
std::string FormatSkinDescription(const TSkinDescription& description);

}  // namespace torvane
