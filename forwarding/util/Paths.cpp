/*
 * Answers the executable's folder and the per-user data folder, each as an empty text when it is
 * unknown; an unset variable counts as empty.
 */
#include "forwarding/util/Paths.h"

#include <exception>

#include "platform/Environment.h"
#include "platform/Paths.h"

namespace morvex {

namespace {
std::string environment(const char* name) {
    return platform::GetEnvironment(name).value_or("");
}
}  // namespace

std::string exeFolder() {
    try {
        return platform::ExecutableDir().string();
    } catch (const std::exception&) {
        return {};  // the system cannot name it: callers treat that as no folder
    }
}

std::string appDataFolder() {
    // The variables are tried in order and the first non-empty one wins; only HOME gets
    // "/.local/share" appended.
    if (auto appData = environment("APPDATA"); !appData.empty()) return appData;
    if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return xdg;
    if (auto home = environment("HOME"); !home.empty()) return home + "/.local/share";
    return {};
}

}  // namespace morvex
