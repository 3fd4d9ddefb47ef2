/*
 * Turns folder and file names from outside data into paths under the game folder. Each name first
 * has '\' rewritten to '/' and is then checked step by step for ".." (and, for file names, "." and
 * empty steps) before it is used. ResolveGameFolder and SafeRelativeName throw EUnsafePath rather
 * than return a path that climbs out. Everything here is string work and touches no file system.
 */
#include "launcher/update/GamePaths.h"

#include <algorithm>

namespace torvane {
namespace {

std::string Slashed(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// Keeps only the first '/' of each run, so "/g/res//data/" becomes "/g/res/data/".
std::string CollapseDelimiters(std::string text) {
    std::string result;
    for (char c : text) {
        if (c == '/' && !result.empty() && result.back() == '/') continue;
        result += c;
    }
    return result;
}

// Only a step exactly equal to ".." counts, so "a..b" passes. Running while start <= size also
// checks the step after the last '/'. For "a/.." it tests "a", then "..".
bool ClimbsOut(std::string_view relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string WithTrailingDelimiter(std::string_view text) {
    std::string result = Slashed(text);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string ResolveGameFolder(std::string_view homeDir, std::string_view resourceDir,
                              std::string_view folder) {
    std::string relative = WithTrailingDelimiter(folder);
    // With homeDir "/g", resourceDir "res" and folder "$\data": relative is "$/data/", becomes
    // "res//data/", and is returned as "/g/res/data/".
    if (relative.starts_with('$')) {
        relative = WithTrailingDelimiter(resourceDir) + relative.substr(1);
    } else if (relative.size() > 1 && relative.starts_with("./")) {
        relative.erase(0, 2);
    }
    // The check runs after "$" was replaced, so a ".." inside resourceDir is refused as well;
    // homeDir is not checked.
    if (ClimbsOut(relative))
        throw EUnsafePath("folder \"" + std::string(folder) + "\" leaves the game folder");
    // A folder such as "\x" gives "/g//x/", which collapses to "/g/x/" and stays under homeDir.
    return CollapseDelimiters(WithTrailingDelimiter(homeDir) + relative);
}

std::string_view FileNamePart(std::string_view name) {
    // Either delimiter counts. A name without one is returned whole, and a trailing delimiter
    // gives an empty part.
    std::size_t delimiter = name.find_last_of("\\/");
    return delimiter == std::string_view::npos ? name : name.substr(delimiter + 1);
}

std::string SafeRelativeName(std::string_view name) {
    std::string relative = Slashed(name);
    bool unsafe = relative.empty() || relative.front() == '/' || ClimbsOut(relative);
    std::size_t start = 0;
    // A trailing '/' leaves a final empty step at end == size, which is allowed, so "a/b/" passes
    // and "a//b" does not.
    while (!unsafe && start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string_view step = std::string_view(relative).substr(start, end - start);
        // An empty step is a doubled or trailing delimiter; "." names the folder itself.
        unsafe = step == "." || (step.empty() && end != relative.size());
        start = end + 1;
    }
    if (unsafe) throw EUnsafePath("name \"" + std::string(name) + "\" leaves its folder");
    return relative;
}

}  // namespace torvane
