/*
 * Builds the list of folders in which to search for an installed game. If the platform reports
 * logical drive roots, those are returned unchanged. Otherwise the candidates are the drive
 * folders of each Wine prefix, followed by the mount points listed in /proc/self/mounts with
 * pseudo, memory and optical file systems and system trees left out. Candidates that resolve to
 * the same real path are reduced to the first one, so Wine drives come before mount points.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "launcher/serverlist/HomeSearch.h"
#include "platform/chores/SystemDrives.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// File systems that hold no installed games: pseudo, memory and optical ones.
const std::set<std::string, std::less<>> kPassedOverTypes{
    "proc",       "sysfs",       "devtmpfs",       "devpts",   "tmpfs",   "cgroup",
    "cgroup2",    "securityfs",  "debugfs",        "tracefs",  "mqueue",  "hugetlbfs",
    "pstore",     "bpf",         "autofs",         "configfs", "fusectl", "binfmt_misc",
    "nsfs",       "ramfs",       "squashfs",       "iso9660",  "udf",     "efivarfs",
    "rpc_pipefs", "fuse.portal", "fuse.gvfsd-fuse"};

// Mount tables write space, tab, newline and backslash as three octal digits.
std::string DecodeMountField(std::string_view field) {
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs a backslash followed by three octal digits, so "/mnt/my\040disk" gives
        // "/mnt/my disk" (octal 40 is 32, a space); a backslash without three octal digits after
        // it is copied as is.
        bool escaped = field[i] == '\\' && i + 3 < field.size();
        for (std::size_t k = 1; escaped && k <= 3; ++k) {
            escaped = field[i + k] >= '0' && field[i + k] <= '7';
        }
        if (escaped) {
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

// Lists entries of prefix/dosdevices named by one lower-case letter and a colon, such as "c:". The
// std::set returns them sorted and without duplicates. Only entries that are folders are kept, and
// each one ends with a delimiter. An error while listing ends the listing quietly.
std::vector<std::string> PrefixDrives(const fs::path& prefix) {
    std::vector<std::string> drives;
    std::error_code error;
    std::set<std::string> names;
    for (fs::directory_iterator it(prefix / "dosdevices", error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z') {
            names.insert(name);
        }
    }
    for (const std::string& name : names) {
        if (fs::is_directory(prefix / "dosdevices" / name, error)) {
            drives.push_back(WithDelimiter((prefix / "dosdevices" / name).string()));
        }
    }
    return drives;
}

// Reads the whole file as bytes; a file that cannot be opened gives empty text and so no mount
// points.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Each line must give device, mount point and type separated by white space; a line with fewer
// fields is skipped. The type is checked before the point is decoded.
std::vector<std::string> MountPointsFrom(std::string_view mountsTable) {
    std::vector<std::string> points;
    std::istringstream lines{std::string(mountsTable)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type) || kPassedOverTypes.count(type) != 0) continue;
        point = DecodeMountField(point);
        // A plain text prefix test, so any point whose path starts with one of these four strings
        // is dropped.
        if (point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 ||
            point.rfind("/dev", 0) == 0 || point.rfind("/run", 0) == 0) {
            continue;
        }
        points.push_back(WithDelimiter(point));
    }
    return points;
}

// WINEPREFIX is checked first, then HOME/.wine. An unset or empty variable is skipped. A path is
// kept only if it is a folder and is not already in the list, compared as written.
std::vector<fs::path> WinePrefixes() {
    std::vector<fs::path> prefixes;
    std::error_code error;
    for (const char* variable : {"WINEPREFIX", "HOME"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        fs::path prefix = std::string(variable) == "HOME" ? fs::path(value) / ".wine" : value;
        if (fs::is_directory(prefix, error) &&
            std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) {
            prefixes.push_back(prefix);
        }
    }
    return prefixes;
}

std::vector<std::string> GetSearchDrives() {
    // A system with drive letters names its file systems itself.
    std::vector<std::string> roots = platform::LogicalDriveRoots();
    // On such a system Wine prefixes and mount points are not consulted at all.
    if (!roots.empty()) return roots;
    std::vector<std::string> candidates;
    for (const fs::path& prefix : WinePrefixes()) {
        std::vector<std::string> drives = PrefixDrives(prefix);
        candidates.insert(candidates.end(), drives.begin(), drives.end());
    }
    std::vector<std::string> mounts = MountPointsFrom(ReadText("/proc/self/mounts"));
    candidates.insert(candidates.end(), mounts.begin(), mounts.end());

    std::vector<std::string> drives;
    std::set<fs::path> seen;
    std::error_code error;
    for (const std::string& drive : candidates) {
        // Two spellings of one folder meet here. For example, when a prefix's drive z: leads to
        // the root folder, the later mount point "/" resolves to the same path and is dropped. A
        // candidate that cannot be resolved is dropped too.
        fs::path real = fs::weakly_canonical(drive, error);
        if (!error && seen.insert(real).second) drives.push_back(drive);
    }
    return drives;
}

}  // namespace torvane
