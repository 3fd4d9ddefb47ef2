// torvane-gameclient: a stand-in game client for the micro-client service.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/microclient/GameFileName.h"
#include "sim/gameclient/StandInClient.h"

namespace {

constexpr std::string_view kUsage =
    "usage: torvane-gameclient --game DIR --reference DIR\n"
    "       (--script FILE | --all LIBRARY:COUNT | --random N --package FILE --password PW)\n"
    "       [--host 127.0.0.128] [--port 10555] [--seed N] [--pak-list FILE]\n"
    "       [--key-library PATH] [--timeout-s N] [--wait-for-close]\n"
    "Connects to the micro-client service, asks for the images, files and sounds of the\n"
    "script (or every image of LIBRARY in random order, or N images drawn at random over\n"
    "the libraries of a version package), reloads and confirms every library\n"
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

struct TSources {
    std::string script, all, package, password, pakList, keyLibrary;
    int random = 0;
    std::uint32_t seed = 1;
};

std::vector<torvane::sim::TClientRequest> Requests(const TSources& from) {
    if (!from.script.empty()) return torvane::sim::ReadClientScript(from.script);
    if (from.random > 0)
        return torvane::sim::RandomImagesOfPackage(from.package, from.password, from.random,
                                                   from.seed);
    const auto colon = from.all.rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("--all wants LIBRARY:COUNT");
    return torvane::sim::EveryImageShuffled(from.all.substr(0, colon),
                                            std::stoi(from.all.substr(colon + 1)), from.seed);
}

TStandInOptions Parse(int argc, char** argv) {
    TStandInOptions options;
    TSources from;
    const std::map<std::string_view, std::function<void(const std::string&)>> takes = {
        {"--game", [&](auto& v) { options.GameDir = v; }},
        {"--reference", [&](auto& v) { options.ReferenceDir = v; }},
        {"--host", [&](auto& v) { options.Host = v; }},
        {"--port", [&](auto& v) { options.Port = static_cast<std::uint16_t>(std::stoi(v)); }},
        {"--timeout-s", [&](auto& v) { options.Timeout = std::chrono::seconds(std::stoi(v)); }},
        {"--script", [&](auto& v) { from.script = v; }},
        {"--all", [&](auto& v) { from.all = v; }},
        {"--random", [&](auto& v) { from.random = std::stoi(v); }},
        {"--package", [&](auto& v) { from.package = v; }},
        {"--password", [&](auto& v) { from.password = v; }},
        {"--seed", [&](auto& v) { from.seed = static_cast<std::uint32_t>(std::stoul(v)); }},
        {"--pak-list", [&](auto& v) { from.pakList = v; }},
        {"--key-library", [&](auto& v) { from.keyLibrary = v; }},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--wait-for-close") {
            options.WaitForClose = true;
            continue;
        }
        const auto take = takes.find(arg);
        if (take == takes.end()) throw std::invalid_argument("unknown option " + std::string(arg));
        if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
        take->second(argv[++i]);
    }
    const int sources = !from.script.empty() + !from.all.empty() + (from.random > 0);
    if (options.GameDir.empty() || options.ReferenceDir.empty() || sources != 1)
        throw std::invalid_argument(
            "--game, --reference and one of --script, --all or --random are required");
    options.Requests = Requests(from);
    if (!from.keyLibrary.empty() && !torvane::BindImageKeyLibrary(from.keyLibrary))
        throw std::runtime_error("cannot load the image key library " + from.keyLibrary);
    if (!from.pakList.empty()) LoadPakPasswords(from.pakList, options);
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
