// torvane-gameclient: a stand-in game client for the micro-client service.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/microclient/GameFileName.h"
#include "sim/gameclient/StandInClient.h"

namespace {

constexpr std::string_view kUsage =
    "usage: torvane-gameclient --game DIR --reference DIR (--script FILE | --all LIBRARY:COUNT)\n"
    "       [--host 127.0.0.128] [--port 10555] [--seed N] [--pak-list FILE]\n"
    "       [--key-library PATH] [--timeout-s N] [--wait-for-close]\n"
    "Connects to the micro-client service, asks for the images, files and sounds of the\n"
    "script (or every image of LIBRARY in random order), reloads and confirms every library\n"
    "the service names, and checks what arrives against the reference folder (the complete\n"
    "client). Prints a summary; exits 0 when everything arrived correct, 1 otherwise.\n";

using torvane::sim::TStandInOptions;

// "Data\X.pak|password" lines: the PAK passwords of both folders' libraries.
void LoadPakPasswords(const std::string& list, const TStandInOptions& options) {
    std::ifstream in(list);
    if (!in) throw std::runtime_error("cannot read " + list);
    auto& passwords = torvane::TWMImageLibManager::Instance().FPassWordList;
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::string name = line.substr(0, bar), password = line.substr(bar + 1);
        for (const auto& dir : {options.GameDir, options.ReferenceDir})
            if (auto path = torvane::GameFilePath(dir, name))
                passwords[torvane::UpperAscii(path->string())] = password;
    }
}

TStandInOptions Parse(int argc, char** argv) {
    TStandInOptions options;
    std::string script, all, pakList, keyLibrary;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--wait-for-close") {
            options.WaitForClose = true;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--game")
            options.GameDir = value;
        else if (arg == "--reference")
            options.ReferenceDir = value;
        else if (arg == "--script")
            script = value;
        else if (arg == "--all")
            all = value;
        else if (arg == "--host")
            options.Host = value;
        else if (arg == "--port")
            options.Port = static_cast<std::uint16_t>(std::stoi(value));
        else if (arg == "--seed")
            seed = static_cast<std::uint32_t>(std::stoul(value));
        else if (arg == "--pak-list")
            pakList = value;
        else if (arg == "--key-library")
            keyLibrary = value;
        else if (arg == "--timeout-s")
            options.Timeout = std::chrono::seconds(std::stoi(value));
        else
            throw std::invalid_argument("unknown option " + std::string(arg));
    }
    if (options.GameDir.empty() || options.ReferenceDir.empty() || script.empty() == all.empty())
        throw std::invalid_argument(
            "--game, --reference and one of --script or --all are required");
    if (!script.empty()) options.Requests = torvane::sim::ReadClientScript(script);
    if (!all.empty()) {
        const auto colon = all.rfind(':');
        if (colon == std::string::npos) throw std::invalid_argument("--all wants LIBRARY:COUNT");
        options.Requests = torvane::sim::EveryImageShuffled(all.substr(0, colon),
                                                            std::stoi(all.substr(colon + 1)), seed);
    }
    if (!keyLibrary.empty() && !torvane::BindImageKeyLibrary(keyLibrary))
        throw std::runtime_error("cannot load the image key library " + keyLibrary);
    if (!pakList.empty()) LoadPakPasswords(pakList, options);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    try {
        const auto report = torvane::sim::RunStandInClient(Parse(argc, argv));
        std::cout << "asked " << report.Asked << ", correct " << report.Correct << ", wrong "
                  << report.Wrong << ", missing " << report.Missing << ", reloads "
                  << report.Refreshes << ", files ready " << report.FilesReady
                  << ", closing notice " << (report.LauncherClosed ? "yes" : "no") << ", "
                  << report.Elapsed.count() << " ms\n";
        for (const auto& problem : report.Problems) std::cout << "  " << problem << "\n";
        return report.Passed() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "torvane-gameclient: " << error.what() << "\n" << kUsage;
        return 2;
    }
}
