/*
 * Turns names of files inside the game folder into disk paths and site paths, and refuses names
 * that would leave that folder. The text helpers (ASCII case, extensions, delimiters, name keys)
 * work on bytes only and never touch the disk. StaysInGameFolder and IsSafeRelativeName guard the
 * path builders, which throw EUnsafePath or return nothing on refusal. GameFilePath,
 * ResourceFolder and ResolveGameFolder all go through ResolveElements, which matches each element
 * against the disk, ignoring ASCII case, until one is missing. SitePathOf converts to the code
 * page, turns delimiters into slashes and then percent-encodes.
 */
#include "common/GameFolderNames.h"

#include <algorithm>
#include <vector>

#include "platform/CodePage.h"
#include "platform/StoredSpelling.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The elements of name between its delimiters, empty ones included.
std::vector<std::string_view> Elements(std::string_view name) {
    std::vector<std::string_view> elements;
    std::size_t start = 0;
    // Splitting "a\b/" gives "a", "b" and a final empty element, and an empty name gives a single
    // empty element. Callers rely on these empty elements to spot doubled or trailing delimiters.
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsPathDelimiter(name[end])) ++end;
        elements.push_back(name.substr(start, end - start));
        if (end == name.size()) return elements;
        start = end + 1;
    }
}

bool HasForbiddenByte(std::string_view name) {
    return name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos;
}

// The entry of folder named element ignoring ASCII case, as the folder spells it: the one the
// file system opens for element wins, and of several others the smallest, so the choice
// does not depend on the directory's order.
std::optional<fs::path> MatchInFolder(const fs::path& folder, std::string_view element) {
    // StoredSpelling is asked first. Only when it finds nothing is the folder listed, and a
    // listing error just ends the search with whatever was found so far.
    if (std::optional<fs::path> stored =
            platform::StoredSpelling(folder, fs::path(std::string(element))))
        return folder / *stored;
    std::optional<fs::path> best;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path candidate = it->path().filename();
        if (!SameTextAscii(candidate.string(), element)) continue;
        // Paths compare by their characters, so among case variants the smallest wins: "DATA" is
        // chosen before "Data" because 'A' sorts before 'a'.
        if (!best || candidate < best->filename()) best = it->path();
    }
    return best;
}

// gameDir followed by the non-empty elements of relative, each matched on disk while the
// folders so far exist. REQUIRES: StaysInGameFolder(relative).
fs::path ResolveElements(const fs::path& gameDir, std::string_view relative) {
    fs::path path = gameDir;
    bool onDisk = true;
    for (std::string_view element : Elements(relative)) {
        if (element.empty()) continue;
        // Once an element is missing, the folders below it cannot exist, so later elements are
        // added as written, with no listing. For "Data/New/x" with no New, the result is
        // gameDir/Data/New/x, with Data spelled as it is on disk.
        std::optional<fs::path> match = onDisk ? MatchInFolder(path, element) : std::nullopt;
        onDisk = match.has_value();
        path = match ? *match : path / fs::path(std::string(element));
    }
    return path;
}

// Keeps a leading pair, which opens a network name on Windows ("//server/share").
std::string CollapseDelimiters(std::string_view text) {
    std::string result;
    for (char c : text) {
        // The size check keeps the first two slashes: "//srv//a" becomes "//srv/a", "a//b" becomes
        // "a/b", and "///" becomes "//".
        if (c == '/' && result.size() > 1 && result.back() == '/') continue;
        result += c;
    }
    return result;
}

std::string PercentEncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        // Unreserved characters and "/" pass through unchanged. Any other byte, including each
        // byte of a multi-byte character, becomes %XX; a space (32) becomes "%20".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

}  // namespace

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::size_t ExtensionPos(std::string_view name) {
    // Scans backwards and stops at the first delimiter, so a dot in a folder name is never taken
    // as the extension. "a.b\c" has no extension, and "c.tar.gz" gives the last dot.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.') return i;
        if (IsPathDelimiter(name[i])) break;
    }
    return std::string_view::npos;
}

std::string ExtractFileExt(std::string_view name) {
    const auto pos = ExtensionPos(name);
    return pos == std::string_view::npos ? std::string() : std::string(name.substr(pos));
}

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    const auto pos = ExtensionPos(name);
    std::string out(pos == std::string_view::npos ? name : name.substr(0, pos));
    out.append(extension);
    return out;
}

std::string_view FileNamePart(std::string_view name) {
    const std::size_t delimiter = name.find_last_of("\\/");
    return delimiter == std::string_view::npos ? name : name.substr(delimiter + 1);
}

std::string ToSlashes(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string WithTrailingDelimiter(std::string_view text) {
    std::string result = ToSlashes(text);
    // An empty text becomes "/".
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string WithFolderDelimiter(std::string text) {
    // Unlike WithTrailingDelimiter, this keeps "\" as written and leaves an empty text empty.
    if (!text.empty() && !IsPathDelimiter(text.back()))
        text += static_cast<char>(fs::path::preferred_separator);
    return text;
}

std::string GameNameKey(std::string_view name) {
    std::string key = UpperCaseAscii(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::size_t FindGameNamePrefix(std::string_view text, std::string_view prefix) {
    const std::string key = GameNameKey(text), prefixKey = GameNameKey(prefix);
    // Later matches are also tried, because the first one may sit inside an element. For "DATA" in
    // "MYDATA\DATA\x", position 2 is skipped and 7 is returned. The match need not end at an
    // element boundary, so "DATA" is found in "DATA2\x" at 0.
    for (std::size_t at = key.find(prefixKey); at != std::string::npos;
         at = key.find(prefixKey, at + 1)) {
        if (at == 0 || key[at - 1] == '\\') return at;
    }
    return std::string::npos;
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || HasForbiddenByte(name)) return false;
    for (std::string_view element : Elements(name)) {
        // Empty elements are refused here, so any leading, trailing or doubled delimiter makes the
        // name unsafe.
        if (element.empty() || element == "." || element == "..") return false;
    }
    return true;
}

bool StaysInGameFolder(std::string_view name) {
    // A leading delimiter means an absolute name and is refused, as is a drive letter through its
    // ":". Empty elements further on are allowed.
    if (name.empty() || IsPathDelimiter(name.front()) || HasForbiddenByte(name)) return false;
    for (std::string_view element : Elements(name)) {
        if (element == "." || element == "..") return false;
    }
    return true;
}

std::string SafeRelativeName(std::string_view name) {
    if (!StaysInGameFolder(name))
        throw EUnsafePath("name \"" + std::string(name) + "\" leaves its folder");
    const std::string relative = ToSlashes(name);
    // Only a trailing delimiter (a folder entry) may leave an empty element.
    const std::string_view inner =
        std::string_view(relative).substr(0, relative.size() - (relative.back() == '/'));
    if (!IsSafeRelativeName(inner))
        throw EUnsafePath("name \"" + std::string(name) + "\" has an empty element");
    return relative;
}

std::optional<fs::path> GameFilePath(const fs::path& gameDir, std::string_view name) {
    if (!StaysInGameFolder(name)) return std::nullopt;
    return ResolveElements(gameDir, name);
}

fs::path ResourceFolder(const fs::path& gameDir, std::string_view resourceDir) {
    if (resourceDir.empty()) return gameDir;
    std::optional<fs::path> folder = GameFilePath(gameDir, resourceDir);
    if (!folder)
        throw EUnsafePath("resource folder \"" + std::string(resourceDir) +
                          "\" leaves the game folder");
    return *folder;
}

std::string ResolveGameFolder(std::string_view homeDir, std::string_view resourceDir,
                              std::string_view folder) {
    std::string relative = WithTrailingDelimiter(folder);
    // "$\Data" with resourceDir "Res" becomes "Res//Data/". ResolveElements later skips its empty
    // element.
    if (relative.starts_with('$')) {
        relative = WithTrailingDelimiter(resourceDir) + relative.substr(1);
    } else if (relative.size() > 1 && relative.starts_with("./")) {
        relative.erase(0, 2);
    }
    // Leading delimiters name the game folder itself ("\" is its root).
    relative.erase(0, relative.find_first_not_of('/'));
    const std::string home = WithTrailingDelimiter(homeDir);
    if (relative.empty()) return NativeFolderText(CollapseDelimiters(home));
    if (!StaysInGameFolder(relative))
        throw EUnsafePath("folder \"" + std::string(folder) + "\" leaves the game folder");
    // The resolved path is turned to slashes first, so CollapseDelimiters can join doubled
    // delimiters from either kind before the text is made native.
    return NativeFolderText(
        CollapseDelimiters(ToSlashes(ResolveElements(home, relative).string())));
}

std::string NativePathText(std::string_view path) {
    return fs::path(path).make_preferred().string();
}

std::string NativeFolderText(std::string_view folder) {
    std::string text = NativePathText(folder);
    constexpr char kDelimiter = static_cast<char>(fs::path::preferred_separator);
    if (!text.empty() && text.back() != kDelimiter) text += kDelimiter;
    return text;
}

std::string CodePageName(std::string_view utf8Name) {
    try {
        // A name the code page cannot write is kept as its UTF-8 bytes instead of failing.
        return platform::Utf8ToAnsi(utf8Name);
    } catch (const platform::ConversionError&) {
        return std::string(utf8Name);
    }
}

std::string SitePathOf(std::string_view utf8Name) {
    // The conversion comes first, so the percent-encoded bytes are those of the code page.
    return PercentEncodePath(ToSlashes(CodePageName(utf8Name)));
}

}  // namespace torvane
