/*
 * Finds the user's desktop folder and writes freedesktop launcher files for it. The desktop
 * location comes from user-dirs.dirs, with HOME/Desktop as the fallback. When the shortcut is
 * written, the Exec value is quoted for the launcher's argument rules and then escaped as a string
 * value.
 */
#include "platform/chores/Desktop.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace platform {
namespace {

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables are both treated as absent.
    return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                              : std::filesystem::path();
}

// Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs.
std::filesystem::path DesktopFromUserDirs(const std::filesystem::path& home) {
    std::filesystem::path config = EnvPath("XDG_CONFIG_HOME");
    if (config.empty()) config = home / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // Only lines that begin exactly with the key and end with a quote count, so the earlier
        // check also keeps empty lines away from back().
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // A leading $HOME is replaced by the home folder, e.g. "$HOME/Desktop" becomes
        // "/home/u/Desktop"; the first matching line wins.
        if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
        return value;
    }
    return {};
}

// Escapes a text for a desktop entry string value.
std::string EscapeValue(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::filesystem::path GetShellFolder(std::string_view name) {
    std::filesystem::path home = EnvPath("HOME");
    // Only the desktop folder is known; other names give an empty path.
    if (name != "Desktop" || home.empty()) return {};
    std::filesystem::path desktop = DesktopFromUserDirs(home);
    return desktop.empty() ? home / "Desktop" : desktop;
}

std::string DesktopExecArgument(std::string_view path) {
    std::string quoted = "\"";
    for (char c : path) {
        // Inside double quotes, these four characters need a backslash. A percent sign is doubled
        // so that it is not read as a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    // The quoted argument is escaped a second time as a string value, so "a$b" becomes "a\\$b" in
    // the file.
    return EscapeValue(quoted + "\"");
}

void CreateDesktopShortcut(const std::filesystem::path& target, std::string_view name,
                           const std::filesystem::path& desktop) {
    std::filesystem::path file = desktop / (std::string(name) + ".desktop");
    // An existing shortcut is left unchanged.
    if (std::filesystem::exists(file)) return;
    std::filesystem::create_directories(desktop);
    std::ofstream out(file, std::ios::binary);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << EscapeValue(name) << "\n"
        << "Comment=" << EscapeValue(name) << "\n"
        << "Exec=" << DesktopExecArgument(target.string()) << "\n"
        << "Path=" << EscapeValue(target.parent_path().string()) << "\n"
        << "Icon=" << EscapeValue(target.string()) << "\n"
        << "Terminal=false\n";
    out.flush();
    if (!out) throw std::runtime_error("cannot write the shortcut " + file.string());
    // The owner execute bit is added and the other permission bits are kept.
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
}

}  // namespace platform
