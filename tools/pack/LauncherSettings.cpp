/*
 * Parses `Name = value` lines into a TLauncherConfig. Each name is looked up in the launcher's
 * field table, and the field's kind picks the parser. Texts are converted to the ANSI code page
 * and checked against the field's byte capacity, booleans and bytes are stored as single bytes,
 * and file-span fields are refused. A set of the names seen rejects repeats, and once all lines
 * are read it is used to report any required setting that never appeared.
 */
#include "tools/pack/LauncherSettings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "launcher/core/LauncherConfigFields.h"
#include "launcher/core/TextLines.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// ASCII-only folding that does not depend on the locale, so "TRUE" and "Yes" both match.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

[[noreturn]] void Fail(int line, std::string_view field, const std::string& reason) {
    std::string message = "line " + std::to_string(line) + ": ";
    if (!field.empty()) message += std::string(field) + ": ";
    throw TSettingsError(message + reason);
}

void SetText(TLauncherConfig& config, const TConfigField& field, std::string_view value, int line) {
    std::string ansi;
    try {
        ansi = platform::Utf8ToAnsi(value);
    } catch (const platform::ConversionError&) {
        Fail(line, field.Name,
             "text cannot be written in the code page " + platform::AnsiCodePage());
    }
    // The limit is measured in code-page bytes after conversion, not in the UTF-8 bytes of the
    // input.
    if (ansi.size() > field.Capacity)
        Fail(line, field.Name,
             "text takes " + std::to_string(ansi.size()) + " bytes in " + platform::AnsiCodePage() +
                 ", the field holds at most " + std::to_string(field.Capacity));
    SetTextField(config, field, ansi);
}

std::uint8_t ParseBoolean(std::string_view value, std::string_view field, int line) {
    const std::string lower = Lower(value);
    if (lower == "1" || lower == "true" || lower == "yes") return 1;
    if (lower == "0" || lower == "false" || lower == "no") return 0;
    Fail(line, field, "expected 1 or 0 (true/false, yes/no), got \"" + std::string(value) + "\"");
}

std::uint8_t ParseByte(std::string_view value, std::string_view field, int line) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars into an unsigned rejects "-1", "+5" and leading blanks; the end check rejects
    // "12abc" and "0x10"; "300" parses but is above 255.
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() || number > 255)
        Fail(line, field,
             "expected a whole number from 0 to 255, got \"" + std::string(value) + "\"");
    return static_cast<std::uint8_t>(number);
}

void ApplySetting(TLauncherConfig& config, const TConfigField& field, std::string_view value,
                  int line) {
    switch (field.Kind) {
        case TConfigFieldKind::kText:
            return SetText(config, field, value, line);
        case TConfigFieldKind::kBoolean:
            return SetByteField(config, field, ParseBoolean(value, field.Name, line));
        case TConfigFieldKind::kByte:
            return SetByteField(config, field, ParseByte(value, field.Name, line));
        case TConfigFieldKind::kFileSpan:
            Fail(line, field.Name, "is filled in by torvane-pack and cannot be set");
    }
}

void RequireEverySetting(const std::set<std::string_view>& given) {
    for (const TConfigField& field : LauncherConfigFields())
        if (field.Kind != TConfigFieldKind::kFileSpan && !field.Optional &&
            !given.contains(field.Name))
            throw TSettingsError(std::string(field.Name) + ": setting is missing");
}

}  // namespace

TLauncherConfig ParseLauncherSettings(std::string_view content) {
    TLauncherConfig config{};
    std::set<std::string_view> given;
    ForEachTrimmedLine(content, [&](std::string_view text, int line) {
        if (text.empty() || text.starts_with('#') || text.starts_with(';')) return;
        // Only the first '=' splits the line, so "Url = a?b=c" gives the value "a?b=c".
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) Fail(line, {}, "expected Name = value");
        const std::string_view name = TrimBlanks(text.substr(0, equals));
        const TConfigField* field = FindLauncherConfigField(name);
        if (!field) Fail(line, {}, "unknown setting \"" + std::string(name) + "\"");
        // Repeats are keyed by the table entry's Name, not by the text as typed.
        if (!given.insert(field->Name).second) Fail(line, field->Name, "setting is given twice");
        ApplySetting(config, *field, TrimBlanks(text.substr(equals + 1)), line);
    });
    // An optional setting that is left out keeps its zero from config{}, and any other missing
    // setting fails here after every line has passed.
    RequireEverySetting(given);
    return config;
}

TLauncherConfig ReadLauncherSettings(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TSettingsError("cannot open settings file " + path.string());
    std::ostringstream content;
    // The whole file is read in binary mode, so line endings reach ForEachTrimmedLine unchanged.
    content << file.rdbuf();
    try {
        return ParseLauncherSettings(content.str());
    } catch (const TSettingsError& error) {
        throw TSettingsError(path.string() + ": " + error.what());
    }
}

}  // namespace torvane
