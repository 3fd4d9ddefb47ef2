// Public. Folders and files under the game folder named by outside data (update items,
// embedded-file records, archive entries). Pure functions, safe from any thread.
//
// Outside data writes '\' as the delimiter; it is read as '/'. A name that is absolute
// (after its leading delimiters are dropped) or that climbs with ".." is refused, so
// nothing resolved here leaves the game folder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

// A folder or file name from outside data that would leave the game folder.
class EUnsafePath : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `text` with every '\' turned into '/' and a trailing '/' added when missing.
std::string WithTrailingDelimiter(std::string_view text);

// The target folder of `folder` (ending in '/'): a leading "$" stands for `resourceDir`,
// a leading ".\" is dropped, the rest is relative to `homeDir`; doubled delimiters are
// made single. Throws EUnsafePath when `folder` (or `resourceDir`) climbs with "..".
std::string ResolveGameFolder(std::string_view homeDir, std::string_view resourceDir,
                              std::string_view folder);

// The file-name part of `name` (after its last '\' or '/').
std::string_view FileNamePart(std::string_view name);

// Checks a relative name inside a folder ("a/b.txt"): not empty, not absolute, no ".."
// or "." steps. Returns it with '/' delimiters. Throws EUnsafePath.
std::string SafeRelativeName(std::string_view name);

}  // namespace torvane
