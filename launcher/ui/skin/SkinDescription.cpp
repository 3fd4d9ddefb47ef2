/*
 * Parses and writes the line-based skin description and reads typed values out of an entry.
 * ParseSkinDescription scans the text line by line. A header opens a new control entry, except
 * [Form], which always continues the single form entry. Each Key=Value pair is appended in order,
 * duplicates included. The typed readers all go through Text, so the last duplicate wins.
 * FormatSkinDescription writes the form and then the controls in stored order, so comments and
 * problem lines are not written back.
 */
#include "launcher/ui/skin/SkinDescription.h"

#include <charconv>

namespace torvane {
namespace {

// The trailing '\r' is trimmed so CRLF files parse like LF files.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole string must be hex digits: an empty string, "0x" prefixes and stray characters fail,
// and more than eight significant digits overflow and fail.
std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> TSkinEntry::Text(std::string_view key) const {
    // Searches from the back, so the last value given for a key wins.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        if (it->first == key) return it->second;
    }
    return std::nullopt;
}

// Only a plain decimal that fills the whole value is accepted, with an optional '-'. "12px", "+5"
// and values outside the int32 range give nullopt.
std::optional<std::int32_t> TSkinEntry::Integer(std::string_view key) const {
    std::optional<std::string> text = Text(key);
    if (!text) return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

// Only these six spellings count: "TRUE" or "yes" give nullopt. A missing key compares unequal to
// every string and also gives nullopt.
std::optional<bool> TSkinEntry::Boolean(std::string_view key) const {
    std::optional<std::string> text = Text(key);
    if (text == "true" || text == "True" || text == "1") return true;
    if (text == "false" || text == "False" || text == "0") return false;
    return std::nullopt;
}

std::optional<std::uint32_t> TSkinEntry::Color(std::string_view key) const {
    std::optional<std::string> text = Text(key);
    if (!text || text->empty() || text->front() != '#') return std::nullopt;
    std::string_view digits = std::string_view(*text).substr(1);
    std::optional<std::uint32_t> value = ParseHex(digits);
    if (!value) return std::nullopt;
    // "#FF8000" becomes 0xFFFF8000, which is opaque. "#80FF8000" keeps its alpha of 0x80. Any
    // other digit count gives nullopt.
    if (digits.size() == 6) return 0xFF000000u | *value;
    if (digits.size() == 8) return *value;
    return std::nullopt;
}

TSkinDescription ParseSkinDescription(std::string_view text) {
    TSkinDescription description;
    description.form.name = kFormSection;
    TSkinEntry* current = nullptr;
    std::size_t start = 0;
    // The `<=` lets a last line without a trailing newline be processed. Text that ends in '\n'
    // gives one extra pass with an empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // "[]" gives a control with an empty name. A lone "[" fails this test and falls through to
        // the problems list.
        if (line.front() == '[' && line.back() == ']') {
            std::string name(Trim(line.substr(1, line.size() - 2)));
            if (name == kFormSection) {
                current = &description.form;
            } else {
                description.controls.push_back(TSkinEntry{name, {}});
                current = &description.controls.back();
            }
            continue;
        }
        std::size_t equals = line.find('=');
        // Pairs that come before the first section have no entry to go into, so they are logged as
        // problems.
        if (equals == std::string_view::npos || current == nullptr) {
            description.problems.push_back(std::string(line));
            continue;
        }
        // The split is at the first '=', so a value may itself contain '='. For example,
        // "URL=a?b=c" gives the key URL and the value "a?b=c".
        current->values.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return description;
}

std::string FormatSkinDescription(const TSkinDescription& description) {
    std::string text;
    // Values are written exactly as stored, with no escaping, and each section is followed by a
    // blank line.
    auto append = [&text](const TSkinEntry& entry) {
        text += "[" + entry.name + "]\n";
        for (const auto& [key, value] : entry.values) text += key + "=" + value + "\n";
        text += "\n";
    };
    append(description.form);
    for (const TSkinEntry& control : description.controls) append(control);
    return text;
}

}  // namespace torvane
