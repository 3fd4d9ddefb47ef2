// Public, header-only: file-name text helpers shared by the libraries, the part merge, the
// version package and the operator's tools. Names use "\" or "/" as path delimiters.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

inline bool IsPathDelimiter(char c) {
    return c == '\\' || c == '/';
}

// Upper-cases ASCII letters only; other bytes (UTF-8 or ANSI) stay as they are.
inline std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

inline std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Position of the extension's dot, or npos when the last path element has none.
inline std::size_t ExtensionPos(std::string_view name) {
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.') return i;
        if (IsPathDelimiter(name[i])) break;
    }
    return std::string_view::npos;
}

// The extension with its dot ("" when there is none).
inline std::string ExtractFileExt(std::string_view name) {
    const auto pos = ExtensionPos(name);
    return pos == std::string_view::npos ? std::string() : std::string(name.substr(pos));
}

inline std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    const auto pos = ExtensionPos(name);
    std::string out(pos == std::string_view::npos ? name : name.substr(0, pos));
    out.append(extension);
    return out;
}

// True for a relative name that stays under its base folder: no leading delimiter, no drive
// letter, no "." or ".." element, no empty element, no NUL.
inline bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || IsPathDelimiter(name.front()) || IsPathDelimiter(name.back())) return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsPathDelimiter(name[end])) ++end;
        const auto element = name.substr(start, end - start);
        if (element.empty() || element == "." || element == "..") return false;
        start = end + 1;
    }
    return true;
}

// The name with "\" turned into "/", for use as a path on this system.
inline std::string ToSlashes(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace torvane
