// Public. The one place where a name of a file inside the game folder (from a version
// package, a server list, a client request, an update item or an embedded-file record)
// becomes a path on disk or a path on a site.
//
// Names are UTF-8 text in memory. "\" and "/" both separate folders. On disk an element is
// matched against what exists without regard to ASCII letter case, so an installation's
// "Data" is used for "data\x"; an element that does not exist is taken as written. A name
// never leads out of the game folder: absolute names, drive letters, ":" , NUL and "."/".."
// elements are refused. On a site a name is sent as the bytes of the system code page.
//
// All functions are pure or read the file system only; safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

// A folder or file name from outside data that would leave the game folder.
class EUnsafePath : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- The text of a name

inline bool IsPathDelimiter(char c) {
    return c == '\\' || c == '/';
}

// ASCII letters only; other bytes (UTF-8 or code page) stay as they are.
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Position of the extension's dot, or npos when the last element has none.
std::size_t ExtensionPos(std::string_view name);
// The extension with its dot ("" when there is none).
std::string ExtractFileExt(std::string_view name);
std::string ChangeFileExt(std::string_view name, std::string_view extension);
// The last element of name (after its last delimiter).
std::string_view FileNamePart(std::string_view name);

// name with every "\" turned into "/".
std::string ToSlashes(std::string_view name);
// ToSlashes(text) with a trailing "/" added when missing.
std::string WithTrailingDelimiter(std::string_view text);
// text as written with the system's delimiter ("\" on Windows, "/" elsewhere) added unless it
// ends with "\" or "/" already or is empty.
std::string WithFolderDelimiter(std::string text);

// The form under which tables keep names: delimiters as "\", ASCII upper-cased. Two names
// with the same key name the same game file.
std::string GameNameKey(std::string_view name);
// Where prefix first occurs in text at the start of an element, both compared by their
// keys, or npos.
std::size_t FindGameNamePrefix(std::string_view text, std::string_view prefix);

// True for a relative name that stays in its folder: not empty, no leading or trailing
// delimiter, no empty, "." or ".." element, no ":" and no NUL.
bool IsSafeRelativeName(std::string_view name);
// Like IsSafeRelativeName, but empty elements (doubled or trailing delimiters) are allowed.
bool StaysInGameFolder(std::string_view name);
// name with "/" delimiters when it stays in its folder (a trailing "/" is kept, naming a
// folder). Throws EUnsafePath.
std::string SafeRelativeName(std::string_view name);

// ---- Paths on disk

// The place of name under gameDir, matched against what exists (see above), or nothing
// when the name would leave the game folder.
std::optional<std::filesystem::path> GameFilePath(const std::filesystem::path& gameDir,
                                                  std::string_view name);
// gameDir + resourceDir, resolved like GameFilePath; gameDir itself for an empty one.
// Throws EUnsafePath.
std::filesystem::path ResourceFolder(const std::filesystem::path& gameDir,
                                     std::string_view resourceDir);
// The folder of an update item or an embedded-file record as NativeFolderText writes it: a
// leading "$" stands for resourceDir, a leading ".\" is dropped, the rest is relative to
// homeDir and resolved like GameFilePath. Throws EUnsafePath.
std::string ResolveGameFolder(std::string_view homeDir, std::string_view resourceDir,
                              std::string_view folder);

// A path as the system writes it, for scripts, logs, the game client and name tables: every
// "/" a "\" on Windows, unchanged on Linux.
std::string NativePathText(std::string_view path);
// NativePathText(folder) ending in the system's delimiter ("" stays empty).
std::string NativeFolderText(std::string_view folder);

// ---- Names on the wire

// The name as bytes of the system code page, for a site or a game client that names files
// that way; a name the code page cannot write is kept as UTF-8.
std::string CodePageName(std::string_view utf8Name);
// A site path for name: code-page bytes, "\" as "/", every byte outside the unreserved
// characters and "/" percent-encoded.
std::string SitePathOf(std::string_view utf8Name);

}  // namespace torvane
