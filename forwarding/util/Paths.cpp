#include "forwarding/util/Paths.h"

#include <cstdlib>

namespace morvex {

namespace {
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
}  // namespace

std::string appDataFolder() {
    if (auto appData = environment("APPDATA"); !appData.empty()) return appData;
    if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return xdg;
    if (auto home = environment("HOME"); !home.empty()) return home + "/.local/share";
    return {};
}

}  // namespace morvex
