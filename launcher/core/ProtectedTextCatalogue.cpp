/*
 * Parses the catalogue one trimmed line at a time, skipping blank lines and lines starting with
 * '#'. Each remaining line must read "Name = text", where Name is an identifier and text is taken
 * as written, or unescaped when it starts with a quote. Names must be unique, and entries keep
 * file order. Every failure throws TCatalogueError carrying the line number, counted from 1.
 */
#include "launcher/core/ProtectedTextCatalogue.h"

#include <algorithm>
#include <set>

#include "launcher/core/TextLines.h"

namespace torvane {
namespace {

// Marked noreturn so callers can use it as a guard, as in Unquote's default branch.
[[noreturn]] void Fail(int line, const std::string& reason) {
    throw TCatalogueError("protected-text catalogue line " + std::to_string(line) + ": " + reason);
}

// Accepts only ASCII letters, digits and '_', with no leading digit; an empty name fails.
bool IsIdentifier(std::string_view name) {
    auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
           std::all_of(name.begin(), name.end(), isWordChar);
}

// Called only for a value starting with '"'; a lone quote has size 1 and fails the check.
std::string Unquote(std::string_view quoted, int line) {
    if (quoted.size() < 2 || quoted.back() != '"') Fail(line, "a quoted text must end with \"");
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"') Fail(line, "write \\\" for a quote inside a quoted text");
        if (inner[i] != '\\') {
            text += inner[i];
            continue;
        }
        // The pre-increment moves to the character after the backslash, so "\n" becomes a newline
        // and "\q" fails.
        if (++i == inner.size()) Fail(line, "a quoted text ends in a lone backslash");
        switch (inner[i]) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            default:
                Fail(line, std::string("unknown escape \\") + inner[i]);
        }
    }
    return text;
}

TProtectedTextEntry ParseEntry(std::string_view content, int line) {
    // Splits at the first '=', so "kA = x=y" gives the text "x=y".
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) Fail(line, "expected kName = text");
    TProtectedTextEntry entry;
    entry.Name = TrimBlanks(content.substr(0, equals));
    if (!IsIdentifier(entry.Name)) Fail(line, "\"" + entry.Name + "\" is not a valid name");
    const std::string_view value = TrimBlanks(content.substr(equals + 1));
    // Unquoted text keeps backslashes and inner blanks literally.
    entry.Text = value.starts_with('"') ? Unquote(value, line) : std::string(value);
    entry.Line = line;
    return entry;
}

}  // namespace

std::vector<TProtectedTextEntry> ParseProtectedTextCatalogue(std::string_view content) {
    std::vector<TProtectedTextEntry> entries;
    // Duplicate names are detected with exact, case-sensitive comparison.
    std::set<std::string, std::less<>> names;
    ForEachTrimmedLine(content, [&](std::string_view text, int line) {
        // Lines arrive trimmed, so an indented '#' line is also a comment.
        if (text.empty() || text.starts_with('#')) return;
        TProtectedTextEntry entry = ParseEntry(text, line);
        if (!names.insert(entry.Name).second) Fail(line, entry.Name + " is given twice");
        entries.push_back(std::move(entry));
    });
    return entries;
}

}  // namespace torvane
