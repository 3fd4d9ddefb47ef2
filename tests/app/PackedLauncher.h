// Packs the launcher program with the default skin, the built-in server list and the given
// title into a game folder (made with data and Map), as an operator would. For tests and
// benchmarks that run the real program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/chores/Scripts.h"

namespace torvane::test {

inline std::filesystem::path PackLauncher(const std::filesystem::path& game,
                                          const std::string& title) {
    namespace fs = std::filesystem;
    fs::create_directories(game / "data");
    fs::create_directories(game / "Map");
    std::ifstream example(TORVANE_SETTINGS_EXAMPLE);
    fs::path settingsFile = game.parent_path() / "settings.ini";
    std::ofstream settings(settingsFile);
    for (std::string line; std::getline(example, line);) {
        line = std::regex_replace(line, std::regex("^Title = .*"), "Title = " + title);
        line = std::regex_replace(line, std::regex("^ListUrl = .*"), "ListUrl = local");
        line = std::regex_replace(line, std::regex("^ShieldEnabled = .*"), "ShieldEnabled = 0");
        settings << line << "\n";
    }
    settings.close();
    fs::path packed = game / "登录器";
    std::string command = platform::ShellQuote(TORVANE_PACK) + " --settings " +
                          platform::ShellQuote(settingsFile.string()) + " --launcher " +
                          platform::ShellQuote(TORVANE_LAUNCHER) + " --out " +
                          platform::ShellQuote(packed.string()) + " --skin " +
                          platform::ShellQuote(TORVANE_DEFAULT_SKIN_DIR);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("torvane-pack failed");
    return packed;
}

}  // namespace torvane::test
